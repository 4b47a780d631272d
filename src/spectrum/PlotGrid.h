#pragma once

#include <functional>
#include <vector>

#include <juce_core/juce_core.h>

/** Layout and grid arithmetic shared by the impulse-response plot and the equaliser plot:
    where the plot area goes, which dB and frequency lines are drawn, which frequency labels
    survive. Pure functions; the text widths come from the caller's font. Any thread. */
namespace spectrum
{
/** A plot area in component pixels. */
struct PlotArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator== (const PlotArea& o) const noexcept
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

/** The two axes: frequency from lowestFrequency over frequencySpan (log), dB from
    lowestDecibels over decibelSpan (linear). */
struct PlotAxis
{
    float lowestFrequency = 0.0f;
    float lowestDecibels = 0.0f;
    float frequencySpan = 0.0f;
    float decibelSpan = 0.0f;
};

/** Label sizes of a plot. */
struct LabelSizes
{
    float labelHeight = 14.0f; ///< height of a label box, also the font height after layout
    float labelWidth = 20.0f; ///< width of the dB label column
    float margin = 5.0f; ///< gap between labels and plot, and between frequency labels
};

/** The label font height (and label height) for a component height: one sixteenth, truncated. */
int labelHeightFor (int componentHeight) noexcept;

/** The plot area for a component of width x height. With labels: room for the dB column
    (minus88Width, the width of "-88") on the left, half of "20 K" (twentyKWidth) on the
    right, half a label above and one and a half below; without: margin on every side. */
PlotArea layoutPlotArea (int width, int height, float margin, float labelHeight, int minus88Width, int twentyKWidth,
                         bool showLabels) noexcept;

/** The first of 5, 10, 20, 50 ... 50000 strictly greater than span / pixels x spacing; 50000
    when none is. */
float niceStep (float span, float pixels, float spacing) noexcept;

/** True when n >= 10 and its leading decimal digit is 1. */
bool hasLeadingOne (int n) noexcept;

/** "%d", "%d K", "%d M", "%d G" or "%d T" by the number of times hertz divides by 1000. */
juce::String formatFrequencyLabel (int hertz);

/** The text under a frequency line: as formatFrequencyLabel, with " Hz" after 20. */
juce::String frequencyLineLabel (int hertz);

/** One horizontal grid line and its label. */
struct DecibelLine
{
    float y = 0.0f; ///< line position
    juce::String text; ///< "dB" on the top line, else the value
    int boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0; ///< the label box
};

/** The dB lines from the top of the axis downwards, one step apart (niceStep with
    gridSpacing); the bottom edge gets none. Nothing for an area without height. */
std::vector<DecibelLine> decibelLines (const PlotArea& area, const PlotAxis& axis, const LabelSizes& sizes,
                                       float gridSpacing);

/** A frequency label candidate: frequency, centre x, text width and a spare 0. */
struct FrequencyLabel
{
    float frequency = 0.0f;
    float x = 0.0f;
    float width = 0.0f;
    float spare = 0.0f;

    bool operator== (const FrequencyLabel& o) const noexcept
    {
        return frequency == o.frequency && x == o.x && width == o.width && spare == o.spare;
    }
};

/** The frequency lines and their label candidates. */
struct FrequencyGrid
{
    std::vector<float> lineX; ///< x of every vertical line drawn
    std::vector<FrequencyLabel> labels; ///< one per line drawn
    std::vector<FrequencyLabel> decades; ///< frequencies with leading digit 1, drawn or not
};

/** Lines at 10, 20 ... 90, 100, 200 ... up to below the top of the axis, kept where they lie
    at or right of the plot's left edge (less a pixel). textWidth measures a label's text. */
FrequencyGrid frequencyGrid (const PlotArea& area, const PlotAxis& axis,
                             const std::function<float (const juce::String&)>& textWidth);

/** Whether two labels collide: twice their distance is less than their widths plus two margins. */
bool labelsCollide (const FrequencyLabel& a, const FrequencyLabel& b, float margin) noexcept;

/** Thins the labels in place: first every label colliding with a decade label (other than
    itself), then, left to right, each label colliding with the one kept before it. */
void thinFrequencyLabels (std::vector<FrequencyLabel>& labels, const std::vector<FrequencyLabel>& decades,
                          float margin);

/** The x of a frequency on the axis over the area: logarithmic from the axis' lowest
    frequency to its top. */
float xForFrequency (const PlotArea& area, const PlotAxis& axis, float hertz) noexcept;
} // namespace spectrum
