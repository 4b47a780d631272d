#include "spectrum/ui/PelSpectrumComponent.h"

#include <BinaryData.h>

#include "spectrum/SpectrumCurve.h"

namespace
{
const juce::Colour initialCurveColour (0xff44db97);
const juce::Colour initialLabelColour (0xffffffff);
constexpr float kCurveThickness = 2.0f;
constexpr int kLabelFontDivisor = 8;
constexpr int kLevelMaximum = 100;
} // namespace

PelSpectrumComponent::PelSpectrumComponent()
    : fft (FFTHelper::kImpulseTaps, FFTHelper::kTransformSize),
      plot (this),
      curveColour (initialCurveColour)
{
    plot.labelColour = initialLabelColour;
    labelFont = juce::Font (
        juce::Typeface::createSystemTypefaceFor (BinaryData::Plain_ttf, (size_t) BinaryData::Plain_ttfSize));
    setIRSamples (irSamples);
    plot.owner = this;
}

PelSpectrumComponent::~PelSpectrumComponent() = default;

void PelSpectrumComponent::setIRSamples (const float* samples)
{
    if (samples != irSamples)
        std::copy (samples, samples + kSampleCount, irSamples);

    plot.setSpectrum (fft.forwardTransform (irSamples), FFTHelper::kTransformSize, spectrum::kImpulseNyquist);
    repaint();
}

void PelSpectrumComponent::setLevelAndCuts (int newLevel, int newLowCutIndex, int newHighCutIndex)
{
    level = (juce::uint8) juce::jlimit (0, kLevelMaximum, newLevel);
    lowCutIndex = (juce::uint8) juce::jlimit (0, spectrum::kCutTableRows - 1, newLowCutIndex);
    highCutIndex = (juce::uint8) juce::jlimit (0, spectrum::kCutTableRows - 1, newHighCutIndex);

    // Always from the stored rows: a curve that kept only what changed would show no cut
    // after a resize or for the rows the display starts with.
    fillCutCurves();
    repaint();
}

void PelSpectrumComponent::resetToImpulse()
{
    std::fill (std::begin (irSamples), std::end (irSamples), 0.0f);
    irSamples[0] = 1.0f;
    setIRSamples (irSamples);
}

void PelSpectrumComponent::setTextColour (juce::Colour colour)
{
    plot.labelColour = colour;
}

void PelSpectrumComponent::setCurveColour (juce::Colour colour)
{
    curveColour = colour;
}

void PelSpectrumComponent::setFontData (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, size))
    {
        const auto height = labelFont.getHeight();
        labelFont = juce::Font (typeface);
        labelFont.setHeight (height);
    }
}

void PelSpectrumComponent::paint (juce::Graphics& g)
{
    // The pages replace the label typeface after placing the display: measure the labels
    // again with the one that will draw them.
    if (plot.labelTypeface != plot.getMeasuredTypeface())
        resized();

    plot.paintGrid (g);

    g.setColour (curveColour);
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (plot.x, plot.y, plot.width, plot.height);
    g.strokePath (plot.buildCurvePath(), juce::PathStrokeType (kCurveThickness));
}

void PelSpectrumComponent::resized()
{
    plot.layout (getWidth(), getHeight());
    labelFont.setHeight ((float) (plot.height / kLabelFontDivisor));
}

void PelSpectrumComponent::fillCutCurves()
{
    // The table columns stand for a 600-column axis; a plot of another width takes each
    // column's value at its own frequency, so a cut shows where it acts.
    const auto columns = juce::jmax (0, plot.width);
    const auto fill = [columns] (juce::Array<float>& curve, const float* row)
    {
        curve.resize (columns);
        spectrum::cutCurveForWidth (row, columns, curve.getRawDataPointer());
    };
    fill (lowCutCurve, spectrum::lowCutResponseRow (lowCutIndex));
    fill (highCutCurve, spectrum::highCutResponseRow (highCutIndex));
}
