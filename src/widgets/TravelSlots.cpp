/*
 * Draws the grooves that thumbs slide in, each from a pair of centre points. addSlot stores a pair
 * and asks for a repaint, and paint hands each pair to drawSlot. As drawSlot is static and uses no
 * stored state, it can also draw into another component's graphics context.
 */
#include "widgets/TravelSlots.h"

namespace
{
constexpr float grooveWidth = 6.0f;
constexpr float grooveOverhang = 4.0f;
constexpr float tickLength = 7.0f;
constexpr float tickGap = 10.0f;
constexpr int tickCount = 5;
const juce::Colour grooveDark (0xff0c0e11);
const juce::Colour grooveLight (0x33ffffff);
const juce::Colour tickColour (0x66dddddd);
} // namespace

TravelSlots::TravelSlots() { setInterceptsMouseClicks (false, false); }

void TravelSlots::addSlot (juce::Point<float> from, juce::Point<float> to)
{
    slots.emplace_back (from, to);
    repaint();
}

void TravelSlots::drawSlot (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    // A tie counts as horizontal, which includes two equal points.
    const bool horizontal = std::abs (to.x - from.x) >= std::abs (to.y - from.y);
    // The two points span a rectangle with no thickness, and expanding gives it its body: (10, 50)
    // to (110, 50) becomes x 6 to 114 and y 47 to 53.
    auto groove = juce::Rectangle<float> (from, to).expanded (horizontal ? grooveOverhang : grooveWidth * 0.5f,
                                                              horizontal ? grooveWidth * 0.5f : grooveOverhang);
    g.setColour (grooveDark);
    g.fillRoundedRectangle (groove, grooveWidth * 0.5f);
    g.setColour (grooveLight);
    // The light edge stops 3 pixels short of both ends, where the corners are round.
    if (horizontal)
        g.drawHorizontalLine ((int) groove.getBottom(), groove.getX() + grooveWidth * 0.5f,
                              groove.getRight() - grooveWidth * 0.5f);
    else
        g.drawVerticalLine ((int) groove.getRight(), groove.getY() + grooveWidth * 0.5f,
                            groove.getBottom() - grooveWidth * 0.5f);

    g.setColour (tickColour);
    for (int i = 0; i < tickCount; ++i)
    {
        // Dividing by tickCount - 1 puts ticks on both end points: a travel from 10 to 110 gets
        // them at 10, 35, 60, 85 and 110.
        const auto p = from + (to - from) * ((float) i / (float) (tickCount - 1));
        if (horizontal)
            g.fillRect (p.x - 0.5f, p.y + tickGap, 1.0f, tickLength);
        else
            g.fillRect (p.x - tickGap - tickLength, p.y - 0.5f, tickLength, 1.0f);
    }
}

void TravelSlots::paint (juce::Graphics& g)
{
    for (const auto& [from, to] : slots)
        drawSlot (g, from, to);
}
