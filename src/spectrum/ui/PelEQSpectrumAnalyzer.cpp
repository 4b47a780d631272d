/*
 * Draws the equaliser's band curves and their sum over a dB and frequency grid. The component
 * checks a band's parameters, designs its biquad and stores it in the plot, which evaluates it
 * once per pixel column of the plot area in use. Painting then adds the bands, fits the dB axis in
 * automatic range mode and converts the values to points before grid and curves are drawn. The
 * plot area has to be laid out before responses are computed, because its width sets their length,
 * and no curve appears until every band has a response.
 */
#include "spectrum/ui/PelEQSpectrumAnalyzer.h"

#include <cmath>
#include <vector>

#include "app/UiConstants.h"
#include "spectrum/SpectrumCurve.h"
#include "spectrum/ui/PlotGridPainter.h"

namespace
{
constexpr int kLeastDrawableSize = 10;
// Points are stored flat as x, y, x, y, so point c starts at element 2c.
constexpr int kFloatsPerPoint = 2;
constexpr int kParametersPerBand = 3;
// The range mode in which updateCurves takes both limits from the sum curve. The dB setters of the
// component act in mode 1 alone.
constexpr int kAutomaticRange = 2;
constexpr int kAlternateLayout = 2;
constexpr float kBandCurveThickness = 1.5f;
constexpr float kSumCurveThickness = 2.0f;
constexpr float kBorderThickness = 1.0f;

/** Q below this would make the designs blow up; the editor itself never goes below 0.2. */
constexpr float kLeastQ = 0.01f;

// Indexed by band number.
const juce::Colour bandCurveColours[spectrum::eqBandCount] = { juce::Colour (0xfff45c2a), juce::Colour (0xff50e3c2),
                                                               juce::Colour (0xff900ffe) };
const juce::Colour sumCurveColour (0xffd9d726);

// Element i is the default for colour id backgroundColourId + i. The order must follow the ids,
// since the static_assert in the constructor compares just the counts.
const juce::Colour defaultColours[] = {
    juce::Colour (0xff7f7f7f), // background
    juce::Colour (0xff000000), // plot area
    juce::Colour (0xff66ff66), // curve
    juce::Colour (0xffffffff), // grid
    juce::Colour (0xffffffff), // dB labels
    juce::Colour (0xffffffff), // frequency labels
    juce::Colour (0xff000000), // border
};

bool isBand (int band) noexcept
{
    return band >= 0 && band < spectrum::eqBandCount;
}

/** Element i of a list, 0 when the list does not hold it. */
float elementOrZero (const juce::Array<float>& list, int i) noexcept
{
    // Guards the upper end only, so i must not be negative.
    return i < list.size() ? list.getUnchecked (i) : 0.0f;
}
} // namespace

//==============================================================================
EQSpectrumPlot::EQSpectrumPlot (PelEQSpectrumAnalyzer* ownerAnalyzer)
    : owner (ownerAnalyzer),
      labelTypeface (typefacePlain.get())
{
}

// Sets the font height before measuring, because both widths depend on it. twentyKWidth may be
// null when the caller has no use for it.
void EQSpectrumPlot::measureLabels (int componentHeight, int* twentyKWidth)
{
    labelHeight = fontHeight = (float) spectrum::labelHeightFor (componentHeight);
    const auto font = plotLabelFont (labelTypeface, fontHeight);
    labelWidth = (float) font.getStringWidth ("-88");
    if (twentyKWidth != nullptr)
        *twentyKWidth = font.getStringWidth ("20 K");
}

// Labels are measured first because the plot area is what remains after making room for them.
// Without an owner the plot behaves as if labels were switched on.
void EQSpectrumPlot::layout (int width, int height)
{
    int twentyK = 0;
    measureLabels (height, &twentyK);
    const auto showLabels = owner == nullptr || owner->getShowLabels();
    mainArea = spectrum::layoutPlotArea (width, height, margin, labelHeight, (int) labelWidth, twentyK, showLabels);
    valid = true;
}

// Copies the main area, so layout() must have run for the current size beforehand. In other layout
// modes the alternate area keeps its previous value.
void EQSpectrumPlot::layoutAlternateArea (int, int height)
{
    if (owner == nullptr || owner->getLayoutMode() != kAlternateLayout)
        return;
    measureLabels (height, nullptr);
    alternateArea = mainArea;
}

spectrum::PlotArea EQSpectrumPlot::getAreaInUse() const noexcept
{
    // The condition groups as (no owner or mode 1), so every mode other than 1 uses the alternate
    // area, including modes for which layoutAlternateArea does nothing.
    return owner == nullptr || owner->getLayoutMode() == 1 ? mainArea : alternateArea;
}

// Holds until the next layout(), which computes the main area anew.
void EQSpectrumPlot::setPlotArea (int x, int y, int width, int height)
{
    mainArea = { x, y, width, height };
    valid = true;
}

// Also marks the plot valid; until an axis or area has been set, updateCurves does nothing.
void EQSpectrumPlot::setAxisRange (float lowestFrequency, float lowestDecibels, float frequencySpan, float decibelSpan)
{
    axis = { lowestFrequency, lowestDecibels, frequencySpan, decibelSpan };
    valid = true;
}

void EQSpectrumPlot::setTypefaceData (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return;
    // If no typeface can be made from the data, the current one stays in use.
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
        labelTypeface = typeface;
}

// Stores the clamp range of the sum curve and leaves the axis as it is; resetAxis carries the new
// limits over to it.
void EQSpectrumPlot::setLimits (float lower, float upper) noexcept
{
    lowerLimit = lower;
    upperLimit = upper;
}

// Returns null both for a band number out of range and for a band that has not been designed yet.
// The pointer refers to the stored set, so a later storeBand for that band changes what it shows.
const spectrum::BiquadCoefficients* EQSpectrumPlot::getCoefficients (int band) const noexcept
{
    return isBand (band) && bandDesigned[(size_t) band] ? &bandCoefficients[(size_t) band] : nullptr;
}

// Stores the design without evaluating it; updateResponse has to follow before the curve can
// change.
void EQSpectrumPlot::storeBand (int band, const spectrum::BiquadCoefficients& coefficients, float rate)
{
    if (! isBand (band))
        return;
    bandCoefficients[(size_t) band] = coefficients;
    bandSampleRates[(size_t) band] = rate;
    bandDesigned[(size_t) band] = true;
}

// Band -1 recomputes all bands; any other number out of range is ignored.
void EQSpectrumPlot::updateResponse (int band)
{
    const auto n = getAreaInUse().width;
    if (isBand (band))
        updateBandResponse (band, n);
    else if (band == -1)
        for (int b = 0; b < spectrum::eqBandCount; ++b)
            updateBandResponse (b, n);
}

void EQSpectrumPlot::updateBandResponse (int band, int n)
{
    const auto* coefficients = getCoefficients (band);
    if (coefficients == nullptr)
        return;

    auto& response = bandResponses[(size_t) band];
    // The old response is dropped before the width is checked. With no width it stays empty, and
    // updateCurves then builds no curves at all instead of using stale values.
    response.clearQuick();
    if (n < 1)
        return;
    response.resize (n);
    computeMagnitudeResponse (*coefficients, response.getRawDataPointer(), n, bandSampleRates[(size_t) band]);
}

void EQSpectrumPlot::computeMagnitudeResponse (const spectrum::BiquadCoefficients& coefficients, float* output, int n,
                                               float rate) const
{
    if (n < 1)
        return;

    // Each column is evaluated at the frequency the drawn axis gives it, so a band's peak
    // sits on its frequency.
    const auto lowest = (double) axis.lowestFrequency;
    // The range depends on the frequency half of the axis alone. Automatic ranging changes just
    // the dB half, so it does not make stored responses outdated.
    const auto highest = (double) axis.lowestFrequency + (double) axis.frequencySpan;
    spectrum::computeMagnitudeResponse (coefficients, output, n, rate, lowest, highest);
}

juce::String EQSpectrumPlot::formatFrequencyLabel (int hertz)
{
    return spectrum::formatFrequencyLabel (hertz);
}

float EQSpectrumPlot::niceStep (float span, float pixels, float spacing)
{
    return spectrum::niceStep (span, pixels, spacing);
}

bool EQSpectrumPlot::hasLeadingOne (int n)
{
    return spectrum::hasLeadingOne (n);
}

// Rebuilds the point lists from the stored responses; paint calls it each time, so the responses
// themselves are not recomputed there.
void EQSpectrumPlot::updateCurves()
{
    if (! valid)
        return;
    // Cleared before the early returns below, so that paintCurves draws no line segments when
    // there is nothing valid to show.
    pointCount = 0;

    const auto area = getAreaInUse();
    if (area.width < kLeastDrawableSize || area.height < kLeastDrawableSize)
        return;
    for (const auto& response : bandResponses)
        if (response.isEmpty())
            return;

    // Filters in series multiply their magnitudes, which in decibels is a sum.
    std::vector<float> sums ((size_t) area.width, 0.0f);
    for (int i = 0; i < area.width; ++i)
        for (const auto& response : bandResponses)
            sums[(size_t) i] += elementOrZero (response, i);

    if (owner != nullptr && owner->getRangeMode() == kAutomaticRange)
    {
        // Both limits start at 0, so 0 dB is part of the automatic range even if the whole sum
        // lies on one side of it.
        upperLimit = 0.0f;
        lowerLimit = 0.0f;
        for (auto s : sums)
        {
            upperLimit = juce::jmax (upperLimit, s);
            lowerLimit = juce::jmin (lowerLimit, s);
        }
        // Rounds outwards to whole decibels. A sum between -2.6 and 4.3 gives a floor of -3 and a
        // span of 5 + 3 = 8, so the axis runs from -3 to 5. floorDb is never positive, which is
        // why its absolute value can be added.
        const auto floorDb = std::floor (lowerLimit);
        setAxisRange (spectrum::kAxisLowestFrequency, floorDb, spectrum::kAxisFrequencySpan,
                      std::ceil (upperLimit) + std::abs (floorDb));
    }

    // Counts floats, not points: a width of 300 gives 600.
    pointCount = (int) (2.0f * (float) area.width);
    sumPoints.clearQuick();
    for (auto& points : bandPoints)
        points.clearQuick();

    // A span of 0 gives a scale of 0 here in place of a division by zero.
    const auto scale = axis.decibelSpan != 0.0f ? (float) area.height / axis.decibelSpan : 0.0f;
    const auto bottom = (float) (area.y + area.height);
    for (int i = 0; i < area.width; ++i)
    {
        const auto x = (float) (area.x + i);
        // Only the sum is clamped to the limits; band values go into their points as they are.
        // jlimit needs lower <= upper, which the component's setters keep by holding the two on
        // either side of 0.
        const auto v = juce::jlimit (lowerLimit, upperLimit, sums[(size_t) i]);
        sumPoints.add (x);
        // Pixel y grows downwards, hence the subtraction from the bottom edge. With the bottom at
        // 210, a height of 200 and an axis of -20 to 20 dB, the scale is 5 and 0 dB lands on 210 -
        // 20 x 5 = 110.
        sumPoints.add (bottom - (v - axis.lowestDecibels) * scale);
        for (size_t j = 0; j < bandPoints.size(); ++j)
        {
            bandPoints[j].add (x);
            bandPoints[j].add (bottom - (elementOrZero (bandResponses[j], i) - axis.lowestDecibels) * scale);
        }
    }
}

// Collects area, axis, fonts and switches into one style for the shared grid painter. Without an
// owner the switches are on and the colours stay at the style's own defaults.
void EQSpectrumPlot::paintGrid (juce::Graphics& g)
{
    const auto showLabels = owner == nullptr || owner->getShowLabels();

    PlotGridStyle style;
    style.area = getAreaInUse();
    style.axis = axis;
    style.sizes = getLabelSizes();
    style.fontHeight = fontHeight;
    style.gridSpacing = gridSpacing;
    style.typeface = labelTypeface;
    style.fillArea = owner == nullptr || owner->getFillPlotArea();
    style.showLabels = showLabels;
    style.showGrid = owner == nullptr || owner->getShowGrid();
    if (owner != nullptr)
    {
        style.areaColour = owner->getPlotColour (PelEQSpectrumAnalyzer::plotAreaColourId);
        style.decibelLabelColour = owner->getPlotColour (PelEQSpectrumAnalyzer::decibelLabelColourId);
        style.frequencyLabelColour = owner->getPlotColour (PelEQSpectrumAnalyzer::frequencyLabelColourId);
        style.gridColour = owner->getPlotColour (PelEQSpectrumAnalyzer::gridColourId);
    }
    paintPlotGrid (g, style);
}

// Uses the points left by the last updateCurves, so that call must come first.
void EQSpectrumPlot::paintCurves (juce::Graphics& g)
{
    const auto area = getAreaInUse();
    if (area.width < kLeastDrawableSize || area.height < kLeastDrawableSize)
        return;

    const auto pointAt = [] (const juce::Array<float>& points, int c)
    {
        return juce::Point<float> (elementOrZero (points, kFloatsPerPoint * c),
                                   elementOrZero (points, kFloatsPerPoint * c + 1));
    };

    // The band curves leave out their last column, the sum curve draws it.
    for (size_t j = 0; j < bandPoints.size(); ++j)
    {
        juce::Path path;
        path.startNewSubPath (pointAt (bandPoints[j], 0));
        // With 600 floats this ends at point 298, while the sum loop below, using <=, reaches
        // point 299.
        for (int c = 1; kFloatsPerPoint * c < pointCount - kFloatsPerPoint; ++c)
            path.lineTo (pointAt (bandPoints[j], c));
        g.setColour (bandCurveColours[j]);
        g.strokePath (path, juce::PathStrokeType (kBandCurveThickness));
    }

    juce::Path sum;
    sum.startNewSubPath (pointAt (sumPoints, 0));
    for (int c = 1; kFloatsPerPoint * c <= pointCount - kFloatsPerPoint; ++c)
        sum.lineTo (pointAt (sumPoints, c));
    g.setColour (sumCurveColour);
    g.strokePath (sum, juce::PathStrokeType (kSumCurveThickness));
}

//==============================================================================
PelEQSpectrumAnalyzer::PelEQSpectrumAnalyzer (const juce::String& componentName)
    : juce::Component (componentName),
      plot (this)
{
    static_assert (std::size (defaultColours) == kColourCount, "one default per colour id");
    std::copy (std::begin (defaultColours), std::end (defaultColours), colours.begin());
    // Gives the plot an axis built from its initial limits, which also makes it valid.
    resetAxis();
}

PelEQSpectrumAnalyzer::~PelEQSpectrumAnalyzer() = default;

void PelEQSpectrumAnalyzer::setPlotColour (int colourId, juce::Colour colour)
{
    // An id outside the table changes no colour.
    const auto index = colourId - backgroundColourId;
    if (index >= 0 && index < kColourCount)
        colours[(size_t) index] = colour;
    repaint();
}

juce::Colour PelEQSpectrumAnalyzer::getPlotColour (int colourId) const noexcept
{
    const auto index = colourId - backgroundColourId;
    // An unknown id yields the default colour, which is transparent black.
    return index >= 0 && index < kColourCount ? colours[(size_t) index] : juce::Colour();
}

// The lower limit is at or below 0, so its absolute value plus the upper limit is the full span:
// -20 and 15 give 35.
void PelEQSpectrumAnalyzer::resetAxis()
{
    plot.setAxisRange (spectrum::kAxisLowestFrequency, plot.getLowerLimit(), spectrum::kAxisFrequencySpan,
                       std::abs (plot.getLowerLimit()) + plot.getUpperLimit());
}

void PelEQSpectrumAnalyzer::setMinDecibels (float value)
{
    // In automatic mode the next updateCurves would overwrite the limit, so the call is ignored
    // there. A non-finite value would spoil the axis arithmetic.
    if (rangeMode != 1 || ! std::isfinite (value))
        return;
    // Capping at 0 keeps 0 dB on the axis and the limits in order; setMaxDecibels does the same
    // from the other side.
    plot.setLimits (juce::jmin (value, 0.0f), plot.getUpperLimit());
    resetAxis();
}

void PelEQSpectrumAnalyzer::setMaxDecibels (float value)
{
    if (rangeMode != 1 || ! std::isfinite (value))
        return;
    plot.setLimits (plot.getLowerLimit(), juce::jmax (value, 0.0f));
    resetAxis();
}

float PelEQSpectrumAnalyzer::getMinDecibels() const noexcept
{
    return plot.getLowerLimit();
}

float PelEQSpectrumAnalyzer::getMaxDecibels() const noexcept
{
    return plot.getUpperLimit();
}

// Callers must have checked that three parameters are present. The third is Q, raised to kLeastQ
// if smaller; the first two go to the designer unchanged.
spectrum::BiquadCoefficients PelEQSpectrumAnalyzer::design (int band, const juce::Array<float>& parameters) const
{
    const auto q = juce::jmax (kLeastQ, parameters[2]);
    return spectrum::designEqBand (band, parameters[0], parameters[1], q, gainTables);
}

// Incomplete parameter lists leave the band as it was, and elements after the third are ignored.
// Band -1, which updateResponse takes as all bands, is rejected because one parameter set
// describes one band.
void PelEQSpectrumAnalyzer::setBandFilter (int band, const juce::Array<float>& parameters)
{
    if (band == -1 || parameters.size() < kParametersPerBand)
        return;
    // One NaN or infinity would spread through the coefficients into the band's whole curve and
    // into the sum.
    for (int i = 0; i < kParametersPerBand; ++i)
        if (! std::isfinite (parameters[i]))
            return;

    // The design must be stored before updateResponse, which evaluates the stored coefficients.
    if (isBand (band))
        plot.storeBand (band, design (band, parameters), spectrum::kEqSampleRate);

    plot.updateResponse (band);
    resized();
    repaint();
}

void PelEQSpectrumAnalyzer::updateAllBands (const juce::Array<juce::Array<float>>&) { }

// Like the two shelf versions below, hands the design to the caller and leaves the plot untouched.
// With fewer than three parameters out keeps its previous content.
void PelEQSpectrumAnalyzer::designPeakingFilter (const juce::Array<float>& parameters,
                                                 spectrum::BiquadCoefficients& out) const
{
    if (parameters.size() >= kParametersPerBand)
        out = design (spectrum::eqPeaking, parameters);
}

void PelEQSpectrumAnalyzer::designLowShelfFilter (const juce::Array<float>& parameters,
                                                  spectrum::BiquadCoefficients& out) const
{
    if (parameters.size() >= kParametersPerBand)
        out = design (spectrum::eqLowShelf, parameters);
}

void PelEQSpectrumAnalyzer::designHighShelfFilter (const juce::Array<float>& parameters,
                                                   spectrum::BiquadCoefficients& out) const
{
    if (parameters.size() >= kParametersPerBand)
        out = design (spectrum::eqHighShelf, parameters);
}

// Takes effect in the alternate layout mode, after resized() has laid out the main area for the
// current size.
void PelEQSpectrumAnalyzer::layoutAlternateArea()
{
    plot.layoutAlternateArea (getWidth(), getHeight());
}

void PelEQSpectrumAnalyzer::paint (juce::Graphics& g)
{
    // With the background switched off the fill colour is fully transparent, so the fill leaves
    // what lies behind visible.
    g.setColour (fillBackground ? getPlotColour (backgroundColourId) : juce::Colour (0x00000000));
    g.fillRect (getLocalBounds());

    if (drawBorder)
    {
        g.setColour (getPlotColour (borderColourId));
        g.drawRect (getLocalBounds(), (int) kBorderThickness);
    }

    // Must come before paintGrid: in automatic range mode it replaces the dB axis, and the grid
    // would otherwise show lines and labels of the previous range.
    plot.updateCurves();
    plot.paintGrid (g);
    g.setColour (getPlotColour (curveColourId));
    plot.paintCurves (g);
}

// Also called directly by setBandFilter, so it must work without an actual size change.
void PelEQSpectrumAnalyzer::resized()
{
    plot.layout (getWidth(), getHeight());
}
