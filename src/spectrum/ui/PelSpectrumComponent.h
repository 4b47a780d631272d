#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "spectrum/FFTHelper.h"
#include "spectrum/ui/SpectrumPlot.h"

/** The frequency-response display of a cabinet page: the magnitude spectrum of the current
    2,048-sample impulse response on a logarithmic axis from 20 Hz to 22 kHz, moved by the
    cabinet level and bent by the selected low-cut and high-cut responses, over the grid of its
    SpectrumPlot. It keeps the impulse response it shows, and its plot gives the curve columns
    the pages send to the device. It paints no background of its own. Message thread only. */
class PelSpectrumComponent : public juce::Component
{
public:
    /** Number of impulse-response samples shown. */
    static constexpr int kSampleCount = FFTHelper::kImpulseTaps;

    /** An empty display: all-zero samples (no curve visible), curve colour 0xff44db97, white
        labels, level and cut indices 0. */
    PelSpectrumComponent();
    ~PelSpectrumComponent() override;

    /** Copies 2,048 samples (in the caller's order), transforms them, stores their dB spectrum
        and axes in the plot, and repaints. */
    void setIRSamples (const float* samples);

    /** Stores the cabinet level (0 .. 100, 50 is 0 dB; above 100 counts as 100) and the low-cut
        and high-cut rows (0 .. 100, kept in that range), fills both cut curves from the rows
        (spread over the plot's columns) and repaints. Parameters are ints so any caller's fader values fit. */
    void setLevelAndCuts (int newLevel, int newLowCutIndex, int newHighCutIndex);

    /** Shows a unit impulse (1.0 then 2,047 zeros): a flat 0 dB response. */
    void resetToImpulse();

    /** The 2,048 samples shown, in the order they were given (for the caller to copy). */
    float* getIRSamples() noexcept { return irSamples; }
    const float* getIRSamples() const noexcept { return irSamples; }

    /** The plot: its area (x, y, width, height), labelTypeface and getCurveColumns. */
    SpectrumPlot& getPlot() noexcept { return plot; }
    const SpectrumPlot& getPlot() const noexcept { return plot; }

    /** Colour of the axis labels; no repaint. */
    void setTextColour (juce::Colour colour);
    /** Colour of the curve; no repaint. */
    void setCurveColour (juce::Colour colour);

    /** Makes the component's own font from font data in memory (its height follows the plot
        height / 8). The labels keep the plot's labelTypeface. */
    void setFontData (const void* data, size_t size);

    /** What was last set, for the pages and for checks. */
    int getLevel() const noexcept { return level; }
    int getLowCutIndex() const noexcept { return lowCutIndex; }
    int getHighCutIndex() const noexcept { return highCutIndex; }
    juce::Colour getCurveColour() const noexcept { return curveColour; }
    const juce::Font& getLabelFont() const noexcept { return labelFont; }
    const juce::Array<float>& getLowCutCurve() const noexcept { return lowCutCurve; }
    const juce::Array<float>& getHighCutCurve() const noexcept { return highCutCurve; }

    /** Grid, labels, then the curve clipped to the plot area, 2 pixels wide. */
    void paint (juce::Graphics& g) override;
    /** Lays the plot out for the new size and refills the cut curves. */
    void resized() override;

private:
    friend class SpectrumPlot;

    /** Sizes both cut curves to the plot width and fills them from the stored rows, each
        plot column at its own frequency. */
    void fillCutCurves();

    float irSamples[kSampleCount] {};
    juce::Array<float> lowCutCurve;
    juce::Array<float> highCutCurve;
    FFTHelper fft;
    SpectrumPlot plot;
    juce::Font labelFont;
    juce::Colour curveColour;
    juce::uint8 level = 0;
    juce::uint8 lowCutIndex = 0;
    juce::uint8 highCutIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelSpectrumComponent)
};
