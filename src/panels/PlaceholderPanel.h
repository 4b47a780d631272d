#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Stand-in for a panel whose real content is built elsewhere: a component with the panel's
    class name as its name, drawn as a dim plate that says which panel it is. The shell
    creates, places, sizes and deletes it exactly as the real panel, so replacing one only
    changes what is inside the class. Message thread. */
class PlaceholderPanel : public juce::Component
{
public:
    /** Content size of a toolbar panel or overlay (the top window's base size). */
    static constexpr int fullWidth = 980;
    static constexpr int fullHeight = 768;

    /** Size a signal-chain editor gives itself (right of the side list). */
    static constexpr int editorWidth = 734;
    static constexpr int editorHeight = 735;

    /** Size a preset side list gives itself. */
    static constexpr int sideListWidth = 246;
    static constexpr int sideListHeight = 735;

    /** A panel named after its class, of the given size. */
    PlaceholderPanel (const juce::String& className, int width, int height);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderPanel)
};
