#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The value bubble: a speech bubble next to a control with one line of text, in the
    current language's font at height 18. It goes away 1000 ms after its last text
    (CommonCode deletes it). Message thread. */
class PelTipsComponent : public juce::BubbleComponent,
                         private juce::Timer
{
public:
    /** A bubble pointing at owner, allowed on the sides given by placement
        (juce::BubbleComponent flags). */
    PelTipsComponent (juce::Component* owner, int placement);
    ~PelTipsComponent() override;

    /** Shows text: places the bubble 15 pixels from the owner with a 10-pixel arrow,
        repaints and restarts the 1000 ms timer. */
    void setText (const juce::String& newText);

    /** The text shown. */
    const juce::String& getText() const noexcept { return text; }

    /** The component the bubble points at (null once it was deleted). */
    juce::Component* getOwner() const noexcept { return owner.getComponent(); }

    /** The drawn bubble, arrow aside, in the parent's coordinates (the component's bounds
        keep a margin for the arrow on every side). */
    juce::Rectangle<int> getBubbleArea() const;

    /** The font the text is drawn with. */
    const juce::Font& getFont() const noexcept { return font; }

    /** How long a bubble stays after its last text. */
    static constexpr int lifetimeMs = 1000;

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> owner;
    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelTipsComponent)
};
