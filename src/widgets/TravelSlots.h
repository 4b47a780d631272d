#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The grooves the picture thumbs of the patch level and send/return panels slide in,
    drawn in code along each thumb's travel (centre line from the first to the last
    position), with ticks at every quarter. Takes no mouse clicks. Message thread only. */
class TravelSlots : public juce::Component
{
public:
    TravelSlots();

    /** Adds a groove from one centre point to the other (horizontal or vertical). */
    void addSlot (juce::Point<float> from, juce::Point<float> to);

    /** Draws one groove and its ticks (also used by panels that paint their own). */
    static void drawSlot (juce::Graphics&, juce::Point<float> from, juce::Point<float> to);

    void paint (juce::Graphics&) override;

private:
    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> slots;
};
