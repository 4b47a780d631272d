/*
 * Draws a plot's grid from a PlotGridStyle and keeps no state between calls. plotLabelFont builds
 * the label font, which paintPlotGrid uses both to measure the frequency labels and to draw the
 * text. Line positions come from the spectrum helpers; this code turns them into text and one
 * path, stroked at the end.
 */
#include "spectrum/ui/PlotGridPainter.h"

juce::Font plotLabelFont (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    font.setHeight (height);
    return font;
}

void paintPlotGrid (juce::Graphics& g, const PlotGridStyle& style)
{
    const auto& area = style.area;
    const auto font = plotLabelFont (style.typeface, style.fontHeight);
    g.setFont (font);

    if (style.fillArea)
    {
        g.setColour (style.areaColour);
        g.fillRect (area.x, area.y, area.width, area.height);
    }

    // The outline, dB lines and frequency lines share one path, so showGrid switches the frame off
    // together with the lines, and the stroke lies over the fill and labels.
    juce::Path grid;
    grid.addRectangle ((float) area.x, (float) area.y, (float) area.width, (float) area.height);

    const auto right = (float) (area.x + area.width);
    g.setColour (style.decibelLabelColour);
    for (const auto& line : spectrum::decibelLines (area, style.axis, style.sizes, style.gridSpacing))
    {
        grid.startNewSubPath ((float) area.x, line.y);
        grid.lineTo (right, line.y);
        if (style.showLabels)
            g.drawText (line.text, line.boxLeft, line.boxTop, line.boxWidth, line.boxHeight,
                        juce::Justification::centredRight, true);
    }

    auto frequencies = spectrum::frequencyGrid (
        area, style.axis, [&font] (const juce::String& text) { return font.getStringWidthFloat (text); });
    const auto bottom = (float) (area.y + area.height);
    for (auto x : frequencies.lineX)
    {
        grid.startNewSubPath (x, (float) area.y);
        grid.lineTo (x, bottom);
    }

    // Only the labels are thinned, so a dropped label leaves the grid lines as they are. A label
    // at x 100 with width 30 gets a box from 85 to 115.
    spectrum::thinFrequencyLabels (frequencies.labels, frequencies.decades, style.sizes.margin);
    g.setColour (style.frequencyLabelColour);
    if (style.showLabels)
        for (const auto& label : frequencies.labels)
            g.drawText (spectrum::frequencyLineLabel ((int) label.frequency),
                        juce::Rectangle<float> (label.x - label.width * 0.5f, bottom + style.sizes.margin, label.width,
                                                style.sizes.labelHeight),
                        juce::Justification::centred, true);

    if (style.showGrid)
    {
        g.setColour (style.gridColour);
        g.strokePath (grid, juce::PathStrokeType (1.0f));
    }
}
