#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Holds the main window and every overlay, and scales them all by the zoom. Message thread. */
class MagnifierComponent : public juce::Component
{
public:
    MagnifierComponent() = default;

    /** Stores the scale and makes the component's transform a uniform scale by it. */
    void setScale (float newScale)
    {
        scale = newScale;
        setTransform (juce::AffineTransform::scale (scale, scale));
    }

    /** The current zoom scale (1.0 at start). */
    float getScale() const noexcept { return scale; }

private:
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagnifierComponent)
};

/** Translucent cover over the title bar, shown while an overlay must lock the toolbar. */
class BlackComponent : public juce::Component
{
public:
    BlackComponent() = default;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (coverColour)); }

    /** The cover's colour. */
    static constexpr juce::uint32 coverColour = 0x70000000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlackComponent)
};
