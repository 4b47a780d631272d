/*
 * Turns a transformed impulse response into the curve on screen and into columns for the pages.
 * setSpectrum stores dB values and the axes, while layout or setPlotArea sets the pixel area and
 * has the owner refill its cut curves to match. buildCurvePath needs both: it adds the owner's
 * level and cuts to each column's value and hands the points to addSmoothPath. getCurveColumns
 * reads the same dB values but ignores the pixel area.
 */
#include "spectrum/ui/SpectrumPlot.h"

#include <vector>

#include "spectrum/PlotGrid.h"
#include "spectrum/SpectrumCurve.h"
#include "spectrum/ui/PelSpectrumComponent.h"
#include "spectrum/ui/PlotGridPainter.h"

namespace
{
const juce::Colour plotAreaColour (0xff333333);
const juce::Colour gridLineColour (0xff808080);
constexpr float kInitialFontHeight = 12.0f;
constexpr float kTangentShare = 0.25f;
constexpr int kFloatsPerPoint = 2;
constexpr int kPointsForCurves = 3;

struct Point
{
    float x, y;
};
} // namespace

// Only stores the owner pointer: the owner is still being constructed when its plot member is
// initialised.
SpectrumPlot::SpectrumPlot (PelSpectrumComponent* ownerComponent)
    : decibels ((size_t) FFTHelper::kTransformSize, true),
      labelTypeface (juce::Font (kInitialFontHeight).getTypefacePtr()),
      owner (ownerComponent)
{
}

SpectrumPlot::~SpectrumPlot() = default;

void SpectrumPlot::layout (int componentWidth, int componentHeight)
{
    fontHeight = labelHeight = (float) spectrum::labelHeightFor (componentHeight);
    const auto font = plotLabelFont (labelTypeface, fontHeight);
    const auto minus88 = font.getStringWidth ("-88");
    const auto twentyK = font.getStringWidth ("20 K");
    labelWidth = (float) minus88;

    const auto area =
        spectrum::layoutPlotArea (componentWidth, componentHeight, margin, labelHeight, minus88, twentyK, true);
    x = area.x;
    y = area.y;
    width = area.width;
    height = area.height;
    valid = true;
    // PelSpectrumComponent::paint compares this with labelTypeface and lays out again when they
    // differ; recording it here ends that cycle.
    measuredTypeface = labelTypeface;

    // Must follow the width assignment, because fillCutCurves sizes both curves from the plot's
    // width.
    if (owner != nullptr)
        owner->fillCutCurves();
}

void SpectrumPlot::setSpectrum (const Complex* spectrum, int count, float nyquistFrequency)
{
    minFrequency = spectrum::kAxisLowestFrequency;
    minDecibels = spectrum::kBottomDecibels;
    frequencySpan = spectrum::kAxisFrequencySpan;
    decibelSpan = spectrum::kLowestTopDecibels - spectrum::kBottomDecibels;
    valid = true;
    // The axes are already usable here, so the grid can be painted without a spectrum. Earlier dB
    // values and binCount stay as they were.
    if (count <= 0 || spectrum == nullptr)
        return;

    // The decibels buffer holds kTransformSize values, so a larger count would write past its end.
    count = juce::jmin (count, FFTHelper::kTransformSize);
    const auto peak = spectrum::decibelsOfSpectrum (spectrum, count, decibels.get());
    // The transform of real samples mirrors its lower half, so only count / 2 bins carry
    // information.
    binCount = count / 2;
    nyquist = nyquistFrequency;
    decibelSpan = spectrum::topDecibelsForPeak (peak) - spectrum::kBottomDecibels;
}

void SpectrumPlot::paintGrid (juce::Graphics& g)
{
    PlotGridStyle style;
    style.area = { x, y, width, height };
    style.axis = { minFrequency, minDecibels, frequencySpan, decibelSpan };
    style.sizes = { labelHeight, labelWidth, margin };
    style.fontHeight = fontHeight;
    style.gridSpacing = gridSpacing;
    style.typeface = labelTypeface;
    style.areaColour = plotAreaColour;
    style.decibelLabelColour = style.frequencyLabelColour = labelColour;
    style.gridColour = gridLineColour;
    paintPlotGrid (g, style);
}

juce::Array<juce::int16> SpectrumPlot::getCurveColumns (int, int, int columns, int columnHeight) const
{
    // Uses the caller's columns and columnHeight, not the plot's own size, so resizing the display
    // does not change the result.
    return spectrum::curveColumns (decibels.get(), binCount, nyquist, minFrequency, frequencySpan, columns,
                                   columnHeight);
}

juce::String SpectrumPlot::formatFrequencyLabel (int hertz)
{
    return spectrum::formatFrequencyLabel (hertz);
}

void SpectrumPlot::setPlotArea (int areaX, int areaY, int areaWidth, int areaHeight)
{
    x = areaX;
    y = areaY;
    width = areaWidth;
    height = areaHeight;
    // Label sizes and measuredTypeface stay untouched, and the next layout call replaces this
    // area.
    valid = true;
    if (owner != nullptr)
        owner->fillCutCurves();
}

float SpectrumPlot::niceStep (float span, float pixels, float spacing)
{
    return spectrum::niceStep (span, pixels, spacing);
}

bool SpectrumPlot::hasLeadingOne (int n)
{
    return spectrum::hasLeadingOne (n);
}

juce::Path SpectrumPlot::buildCurvePath()
{
    if (! valid)
        return curvePath;
    curvePath.clear();
    // Before the first spectrum binCount is 0, so this return also keeps the initial decibelSpan
    // of 0 out of the division below.
    if (width <= 0 || binCount <= 0)
        return curvePath;

    const auto columns = (size_t) width;
    std::vector<float> values (columns);
    std::unique_ptr<bool[]> hasBin (new bool[columns]);
    spectrum::scanColumns (decibels.get(), binCount, nyquist, minFrequency, frequencySpan, width, values.data(),
                           hasBin.get());

    const auto x0 = (float) x, y0 = (float) y;
    const auto scaleY = (float) ((double) height / (double) decibelSpan);
    const auto levelOffset = spectrum::levelOffsetDecibels (owner != nullptr ? owner->level : 0);
    const juce::Array<float> none;
    const auto& lowCut = owner != nullptr ? owner->lowCutCurve : none;
    const auto& highCut = owner != nullptr ? owner->highCutCurve : none;

    std::vector<float> points;
    points.reserve (columns * kFloatsPerPoint);
    for (int k = 0; k < width; ++k)
    {
        // A column without a bin adds no point; the smoothed line spans the gap between its
        // neighbours.
        if (! hasBin[(size_t) k])
            continue;

        const auto value = (float) ((double) values[(size_t) k] + levelOffset);
        // The size check covers a missing owner and a cut curve shorter than the plot: such
        // columns get 0 dB of cut.
        const auto lc = k < lowCut.size() ? lowCut.getUnchecked (k) : 0.0f;
        const auto hc = k < highCut.size() ? highCut.getUnchecked (k) : 0.0f;
        const auto total = hc + (lc + value);
        // Pixel y grows downwards, so the dB offset is subtracted from the bottom edge. With
        // height 320, y0 10 and a span of 80 dB from -60, scaleY is 4 and 0 dB lands at 330 - 240
        // = 90. Values off the axis are not clamped; the owner's paint clips them.
        const auto py = ((float) height + y0) - (total - minDecibels) * scaleY;
        if (! std::isfinite (py))
            continue; // an overflowing bin has no place on the plot
        points.push_back ((float) k + x0);
        points.push_back (py);
    }

    addSmoothPath (points.data(), (int) points.size(), curvePath);
    return curvePath;
}

void SpectrumPlot::addSmoothPath (const float* points, int floatCount, juce::Path& path) const
{
    if (! valid)
        return;

    const auto m = floatCount / kFloatsPerPoint;
    const auto p = [points] (int i) { return Point { points[kFloatsPerPoint * i], points[kFloatsPerPoint * i + 1] }; };
    const auto tangent = [&p] (int before, int after)
    {
        // The x values must differ or the slope divides by zero; buildCurvePath ensures this with
        // at most one point per column. From (0, 10) to (2, 18) the result is (0.5, 2).
        const auto a = p (before), b = p (after);
        const float d = (b.x - a.x) * kTangentShare;
        const float s = (a.y - b.y) / (a.x - b.x);
        return Point { d, d * s };
    };

    if (m <= 0)
        return;
    path.startNewSubPath (p (0).x, p (0).y);
    if (m < kPointsForCurves)
    {
        // Too few points for tangents: a straight line.
        if (m == 2)
            path.lineTo (p (1).x, p (1).y);
        return;
    }

    auto previousTangent = tangent (0, 2);
    path.quadraticTo (p (1).x - previousTangent.x, p (1).y - previousTangent.y, p (1).x, p (1).y);

    auto lastRead = 2;
    // Each pass draws from point j - 2 to j - 1 and reads point j only for the tangent at j - 1.
    // That tangent is carried over, so adjoining segments meet without a kink.
    for (int j = 3; j <= m - 2; ++j)
    {
        const auto t = tangent (j - 2, j);
        const auto from = p (j - 2), to = p (j - 1);
        path.cubicTo (from.x + previousTangent.x, from.y + previousTangent.y, to.x - t.x, to.y - t.y, to.x, to.y);
        previousTangent = t;
        lastRead = j;
    }

    const auto last = p (lastRead);
    path.quadraticTo (last.x - previousTangent.x, last.y - previousTangent.y, last.x, last.y);
}
