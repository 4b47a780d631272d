#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PelListenerList.h"

/** A picture button whose normal, over and down pictures follow the interface language.
    Registered with the language registry from construction to destruction.
    Message thread only. */
class PelButtonLanguage : public juce::ImageButton
{
public:
    /** Creates the button and registers it for language changes. */
    explicit PelButtonLanguage (const juce::String& componentName);
    ~PelButtonLanguage() override;

    /** Stores the base names and ending and shows normal/over/down + ending, rescaled with
        the button (proportions kept); the button's size is left alone. */
    void setImageNames (const juce::String& normal, const juce::String& over, const juce::String& down,
                        const juce::String& languageSuffix);

    /** Reloads the three pictures with the current language's ending.
        Called by the language registry on the message thread. */
    void updateLanguage();

    /** The ending in use. */
    const juce::String& getLanguageSuffix() const noexcept { return languageSuffix; }

private:
    void applyPictures();

    juce::String normalImageName, overImageName, downImageName, languageSuffix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelButtonLanguage)
};

/** A picture button that shows its translated hint text in the value bubble (below it)
    when the mouse enters. Message thread only. */
class PelImageButton : public juce::ImageButton
{
public:
    /** Creates the button with a hint text (a language key). */
    PelImageButton (const juce::String& componentName, const juce::String& tipText);
    ~PelImageButton() override;

    /** Replaces the hint text. */
    void setTipText (const juce::String& text) { tipText = text; }

    /** The hint text. */
    const juce::String& getTipText() const noexcept { return tipText; }

    /** Where the bubble may go (juce::BubbleComponent placement flags; below unless set).
        A button that opens something under itself puts its hint beside itself, so the hint
        does not cover what it explains. */
    void setTipPlacement (int placement) noexcept { tipPlacement = placement; }

    /** The sides the bubble may take. */
    int getTipPlacement() const noexcept { return tipPlacement; }

    void mouseEnter (const juce::MouseEvent&) override;

private:
    juce::String tipText;
    int tipPlacement = juce::BubbleComponent::below;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelImageButton)
};

/** A 50 x 50 button with three pictures: every release advances it to its next picture
    (after the last comes the first) and tells its listeners. Message thread only. */
class PelPlistButton : public juce::Component
{
public:
    /** Hears the button being clicked. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The button advanced to its next state (message thread). */
        virtual void plistButtonClicked (PelPlistButton* button) = 0;
    };

    /** A 50 x 50 button in state 0 without pictures. */
    PelPlistButton();
    ~PelPlistButton() override;

    /** Replaces the pictures by exactly these three (states 0, 1, 2); the state and the
        shown picture are not changed. */
    void setImages (juce::Image state0, juce::Image state1, juce::Image state2);

    /** Sizes the button and its picture together. */
    void setButtonSize (int width, int height);

    /** Shows picture index when 0 <= index < number of pictures; otherwise nothing changes.
        No listener is called. */
    void setState (juce::int16 index);

    /** The index of the shown picture. */
    juce::int16 getState() const noexcept { return state; }

    /** Number of pictures (0 or 3). */
    int getNumImages() const noexcept { return images.size(); }

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    juce::int16 state = 0;
    juce::Array<juce::Image> images;
    PelListenerList<Listener> listeners;
    std::unique_ptr<juce::ImageComponent> imageView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelPlistButton)
};

/** A text button with a child picture button: draw mode 1 paints an ordinary text button,
    draw mode 2 leaves the drawing to the child, which covers the button. No panel creates
    one. Message thread only. */
class PelButton : public juce::TextButton
{
public:
    /** Creates the button with a name and a tooltip. */
    PelButton (const juce::String& name, const juce::String& tooltip);
    ~PelButton() override;

    /** 1 text button, 2 the child picture button. */
    virtual int getDrawMode() const { return drawMode; }
    virtual void setDrawMode (int mode);

    /** The child picture button. */
    juce::ImageButton& getImageButton() noexcept { return *imageButton; }

    void resized() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::ImageButton> imageButton;
    int drawMode = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelButton)
};

/** A plain label with a name and a text. No panel creates one. */
class PelLabel : public juce::Label
{
public:
    /** Creates the label. */
    PelLabel (const juce::String& name, const juce::String& text) : juce::Label (name, text) {}
};
