/*
 * Draws a rounded plate with the component's own name centred on it. The constructor stores the
 * class name as that name and paint reads it back, so a later setName changes the text.
 */
#include "panels/PlaceholderPanel.h"

namespace
{
const juce::Colour plateColour { 0xff2a3540 };
const juce::Colour edgeColour { 0xff4a5866 };
const juce::Colour textColour { 0xff9aa7b4 };
constexpr float textHeight = 16.0f;
constexpr float cornerRadius = 6.0f;
constexpr int plateMargin = 8;
} // namespace

PlaceholderPanel::PlaceholderPanel (const juce::String& className, int width, int height)
{
    setName (className);
    setSize (width, height);
}

void PlaceholderPanel::paint (juce::Graphics& g)
{
    const auto plate = getLocalBounds().reduced (plateMargin).toFloat();
    g.setColour (plateColour.withAlpha (0.85f));
    g.fillRoundedRectangle (plate, cornerRadius);
    g.setColour (edgeColour);
    g.drawRoundedRectangle (plate, cornerRadius, 1.0f);
    g.setColour (textColour);
    g.setFont (textHeight);
    // Twice the plate margin keeps the text 8 pixels inside the plate's edge.
    g.drawFittedText (getName(), getLocalBounds().reduced (plateMargin * 2), juce::Justification::centred, 2);
}
