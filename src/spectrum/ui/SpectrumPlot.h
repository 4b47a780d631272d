#pragma once

#include <juce_graphics/juce_graphics.h>

#include "spectrum/FFTHelper.h"

class PelSpectrumComponent;

/** The plot inside PelSpectrumComponent: the plot area, the two axes, the dB value of every FFT
    bin of the displayed impulse response and the label settings. It lays the plot out, paints
    the grid with its labels, builds the curve and reduces the spectrum to the curve columns the
    cabinet pages send to the device and store. Callers read x, y, width and height and may
    replace labelTypeface. Message thread only. */
class SpectrumPlot
{
public:
    /** An empty plot (no area, no spectrum) belonging to owner, whose cut curves and level
        shape the drawn curve. */
    explicit SpectrumPlot (PelSpectrumComponent* owner);
    ~SpectrumPlot();

    SpectrumPlot (const SpectrumPlot&) = delete;
    SpectrumPlot& operator= (const SpectrumPlot&) = delete;

    /** Places the plot area in a component of width x height: label and font height become
        height / 16, the dB label column the width of "-88"; refills the owner's cut curves at
        the new width. */
    void layout (int componentWidth, int componentHeight);

    /** Stores the dB values of the first count / 2 bins and sets both axes: 20 Hz to 22 kHz,
        -60 dB up to the first of 20, 30 ... dB at or above the loudest bin. */
    void setSpectrum (const Complex* spectrum, int count, float nyquistFrequency);

    /** Fills the plot area, draws the dB and frequency labels and strokes the grid. */
    void paintGrid (juce::Graphics& g);

    /** The curve columns: width values from 0 to height, one per column of a logarithmic axis
        from 20 Hz to 22 kHz (the loudest bin of each, empty columns filled, scaled over a range
        that holds 0 dB). Level and cut curves play no part; x and y neither. The cabinet pages
        pass width 600 and height 305. */
    juce::Array<juce::int16> getCurveColumns (int x, int y, int width, int height) const;

    /** The label text of a frequency: "%d", "%d K", "%d M" ... */
    static juce::String formatFrequencyLabel (int hertz);

    /** Sets the plot area directly and refills the owner's cut curves at its width. */
    void setPlotArea (int x, int y, int width, int height);

    /** The dB grid step for span dB over pixels with at least spacing pixels between lines. */
    static float niceStep (float span, float pixels, float spacing);

    /** True for 10, 100, 1000 ...-like numbers: n >= 10 with leading digit 1. */
    static bool hasLeadingOne (int n);

    /** Rebuilds curvePath from the spectrum, the owner's level and cut curves: per column the
        loudest bin, smoothed through the column points. Returns it unchanged while not valid. */
    juce::Path buildCurvePath();

    /** Appends the smoothed line through the (x, y) pairs of points to path (when valid):
        quadratic ends, cubic segments between, tangents a quarter of the neighbours' distance.
        The line stops before the last point once there are four or more. */
    void addSmoothPath (const float* points, int floatCount, juce::Path& path) const;

    /** The typeface the last layout measured its labels with. */
    const juce::Typeface::Ptr& getMeasuredTypeface() const noexcept { return measuredTypeface; }

    int x = 0; ///< plot area in component coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    float minFrequency = 0.0f; ///< left end of the frequency axis, Hz
    float minDecibels = 0.0f; ///< bottom of the dB axis
    float frequencySpan = 0.0f; ///< width of the frequency axis, Hz
    float decibelSpan = 0.0f; ///< height of the dB axis, dB
    juce::HeapBlock<float> decibels; ///< dB per FFT bin; the first binCount are valid
    int binCount = 0;
    bool valid = false; ///< set by layout and by a spectrum
    juce::Path curvePath;
    float nyquist = 0.0f; ///< frequency of binCount bins, Hz
    float labelHeight = 14.0f;
    float labelWidth = 20.0f;
    float margin = 5.0f;
    float fontHeight = 12.0f;
    float gridSpacing = 20.0f; ///< least distance between dB lines, pixels
    juce::Typeface::Ptr labelTypeface; ///< typeface of all labels; owners may replace it
    PelSpectrumComponent* owner = nullptr;
    juce::Colour labelColour { 0xffffffff };

private:
    juce::Typeface::Ptr measuredTypeface;
};
