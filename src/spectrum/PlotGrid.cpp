/*
 * Works out the geometry of a decibel against log-frequency plot: the plot rectangle, the
 * horizontal and vertical grid lines, and the labels beside them. The rectangle from
 * layoutPlotArea is the input for both grid builders and for xForFrequency, which uses the same
 * log mapping as frequencyGrid so that other items line up with the vertical lines. frequencyGrid
 * returns labels without regard to overlap, together with a separate list of decades;
 * thinFrequencyLabels then takes both and removes labels that would collide. No state is kept
 * between calls.
 */
#include "spectrum/PlotGrid.h"

#include <cmath>

namespace spectrum
{
namespace
{
constexpr int kLabelHeightDivisor = 16;
constexpr double kHalf = 0.5;
constexpr double kLabelRowsBelow = 1.5;
constexpr float kNiceSteps[] = { 5.0f,    10.0f,   20.0f,   50.0f,    100.0f,   200.0f,  500.0f,
                                 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f, 50000.0f };
constexpr int kDecimal = 10;
constexpr int kFirstGridFrequency = 10;
constexpr unsigned kThousand = 1000;
constexpr int kUnitLabelFrequency = 20;
const char* const kThousandsFormats[] = { "%d", "%d K", "%d M", "%d G", "%d T" };
} // namespace

int labelHeightFor (int componentHeight) noexcept
{
    return componentHeight / kLabelHeightDivisor;
}

PlotArea layoutPlotArea (int width, int height, float margin, float labelHeight, int minus88Width, int twentyKWidth,
                         bool showLabels) noexcept
{
    PlotArea area;
    if (showLabels)
    {
        // Labels take space on the left for the decibel text, half a row above and one row below.
        // With height 400, label height 20 and margin 5, y is 15 and the area is 360 high, leaving
        // 25 pixels underneath for a row and a margin.
        area.x = (int) (margin + (float) minus88Width);
        area.y = (int) ((double) labelHeight * kHalf + (double) margin);
        area.width = (int) ((double) width - (double) margin - (double) minus88Width - (double) (twentyKWidth / 2));
        area.height =
            (int) ((double) height - (double) labelHeight * kLabelRowsBelow - (double) margin - (double) margin);
    }
    else
    {
        area.x = area.y = (int) margin;
        area.width = (int) ((double) width - 2.0 * (double) margin);
        area.height = (int) ((double) height - 2.0 * (double) margin);
    }
    return area;
}

float niceStep (float span, float pixels, float spacing) noexcept
{
    // This is the amount of span that covers the requested spacing in pixels. A span of 90 over
    // 300 pixels with spacing 30 gives 9, so the step is 10; the comparison is strict, so a target
    // of exactly 10 gives 20.
    const auto target = span / pixels * spacing;
    for (auto step : kNiceSteps)
        if (step > target)
            return step;
    return kNiceSteps[std::size (kNiceSteps) - 1];
}

bool hasLeadingOne (int n) noexcept
{
    if (n < kDecimal)
        return false;
    while (n > kDecimal - 1)
        n /= kDecimal;
    return n == 1;
}

juce::String formatFrequencyLabel (int hertz)
{
    auto v = (unsigned) hertz;
    size_t divisions = 0;
    // Integer division drops the remainder, so 1500 becomes "1 K". The second condition keeps the
    // index inside the format table.
    while (v >= kThousand && divisions + 1 < std::size (kThousandsFormats))
    {
        v /= kThousand;
        ++divisions;
    }
    return juce::String::formatted (kThousandsFormats[divisions], (int) v);
}

juce::String frequencyLineLabel (int hertz)
{
    auto text = formatFrequencyLabel (hertz);
    if (hertz == kUnitLabelFrequency)
        text << " Hz";
    return text;
}

std::vector<DecibelLine> decibelLines (const PlotArea& area, const PlotAxis& axis, const LabelSizes& sizes,
                                       float gridSpacing)
{
    std::vector<DecibelLine> lines;
    if (area.height <= 0 || ! std::isfinite (axis.decibelSpan) || ! std::isfinite (axis.lowestDecibels))
        return lines;

    const auto pxPerDb = (float) area.height / axis.decibelSpan;
    const auto topDb = (int) (axis.decibelSpan + axis.lowestDecibels);
    const auto x0 = (float) area.x, y0 = (float) area.y;
    const auto step = niceStep (axis.decibelSpan, (float) area.height, gridSpacing);

    auto d = 0.0f;
    auto k = 0;
    // Lines run downwards from the top edge, where the unit replaces the number. With span 90,
    // lowest -90 and step 10 the texts are dB, -10, and so on to -80; the bottom edge itself gets
    // no line.
    while (d < axis.decibelSpan)
    {
        DecibelLine line;
        line.y = y0 + d * pxPerDb;
        line.boxLeft = (int) (x0 - sizes.labelWidth - sizes.margin);
        line.boxTop = (int) (d * pxPerDb - sizes.labelHeight * 0.5f + y0);
        line.boxWidth = (int) sizes.labelWidth;
        line.boxHeight = (int) sizes.labelHeight;
        line.text = k == 0 ? juce::String ("dB") : juce::String (topDb - k);
        lines.push_back (std::move (line));

        k = (int) (d + step);
        d = (float) k;
    }
    return lines;
}

FrequencyGrid frequencyGrid (const PlotArea& area, const PlotAxis& axis,
                             const std::function<float (const juce::String&)>& textWidth)
{
    FrequencyGrid grid;
    const auto top = axis.lowestFrequency + axis.frequencySpan;
    // The logarithms need a positive lowest frequency, and the negated comparison also rejects
    // NaN. An infinite top would keep the loop below from ending normally.
    if (! (axis.lowestFrequency > 0.0f) || ! std::isfinite (top))
        return grid;

    const auto l0 = (float) std::log10 ((double) axis.lowestFrequency);
    const auto l1 = (float) std::log10 ((double) top);
    const auto pxPerDecade = (float) area.width / (l1 - l0);
    const auto x0 = (float) area.x;

    int f = kFirstGridFrequency, fstep = kFirstGridFrequency;
    while ((float) f < top)
    {
        // Raising the step on reaching a decade gives 10, 20 to 90, then 100, 200 and so on.
        if (f >= kDecimal * fstep)
            fstep *= kDecimal;

        const auto xf = (float) ((std::log10 ((double) f) - (double) l0) * (double) pxPerDecade + (double) x0);
        const FrequencyLabel entry { (float) f, xf, textWidth (frequencyLineLabel (f)), 0.0f };

        if (xf + 1.0f >= x0)
        {
            grid.lineX.push_back (xf);
            grid.labels.push_back (entry);
        }
        // Decades are recorded even when they lie left of the plot, so an undrawn one can still
        // displace a nearby label during thinning.
        if (hasLeadingOne (f))
            grid.decades.push_back (entry);

        f += fstep;
    }
    return grid;
}

bool labelsCollide (const FrequencyLabel& a, const FrequencyLabel& b, float margin) noexcept
{
    // Labels are centred on x, so they need half of each width plus the margin between centres;
    // both sides are doubled to avoid halving. Widths 30 and 20 with margin 4 collide below 29
    // pixels.
    return 2.0f * std::abs (a.x - b.x) < a.width + b.width + 2.0f * margin;
}

void thinFrequencyLabels (std::vector<FrequencyLabel>& labels, const std::vector<FrequencyLabel>& decades, float margin)
{
    // Decades go first so that they win over their neighbours. After an erase the index stays put,
    // because the next label has moved into that position.
    for (const auto& decade : decades)
    {
        for (size_t i = 0; i < labels.size();)
        {
            if (! (labels[i] == decade) && labelsCollide (decade, labels[i], margin))
                labels.erase (labels.begin() + (std::ptrdiff_t) i);
            else
                ++i;
        }
    }

    // This pass compares neighbours only, so labels must be in x order, as frequencyGrid produces
    // them. The left label of a colliding pair stays and is tested against the next one.
    for (size_t i = 0; i + 1 < labels.size();)
    {
        if (labelsCollide (labels[i], labels[i + 1], margin))
            labels.erase (labels.begin() + (std::ptrdiff_t) (i + 1));
        else
            ++i;
    }
}

float xForFrequency (const PlotArea& area, const PlotAxis& axis, float hertz) noexcept
{
    const auto l0 = std::log10 ((double) axis.lowestFrequency);
    const auto l1 = std::log10 ((double) (axis.lowestFrequency + axis.frequencySpan));
    // The result is not clamped to the area, and hertz must be positive. For 20 to 20000 Hz with x
    // 40 and width 300, 200 Hz lands at 140.
    return (float) ((double) area.x + (std::log10 ((double) hertz) - l0) * (double) area.width / (l1 - l0));
}
} // namespace spectrum
