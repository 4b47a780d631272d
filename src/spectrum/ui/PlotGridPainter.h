#pragma once

#include <juce_graphics/juce_graphics.h>

#include "spectrum/PlotGrid.h"

/** How one plot paints its grid: area, axes, label sizes and the colours and switches of its
    owner. */
struct PlotGridStyle
{
    spectrum::PlotArea area;
    spectrum::PlotAxis axis;
    spectrum::LabelSizes sizes;
    float fontHeight = 12.0f;
    float gridSpacing = 20.0f;
    juce::Typeface::Ptr typeface;

    bool fillArea = true;
    juce::Colour areaColour;
    bool showLabels = true;
    juce::Colour decibelLabelColour;
    juce::Colour frequencyLabelColour;
    bool showGrid = true;
    juce::Colour gridColour;
};

/** A font of typeface at height (the default sans-serif one when typeface is null). */
juce::Font plotLabelFont (const juce::Typeface::Ptr& typeface, float height);

/** Paints, in this order: the plot-area fill, the dB labels, the thinned frequency labels and
    the grid (the area's outline, the dB lines and the frequency lines). Message thread. */
void paintPlotGrid (juce::Graphics& g, const PlotGridStyle& style);
