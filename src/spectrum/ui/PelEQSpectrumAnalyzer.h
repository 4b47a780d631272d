#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "spectrum/EqResponse.h"
#include "spectrum/PlotGrid.h"

class PelEQSpectrumAnalyzer;

/** The plot of the equaliser display: plot areas, axes, the three band responses (one dB value
    per plot column) and the curves built from them. Message thread only. */
class EQSpectrumPlot
{
public:
    /** An empty plot of owner: no area, no responses, a -60 .. +60 dB range. */
    explicit EQSpectrumPlot (PelEQSpectrumAnalyzer* owner);

    EQSpectrumPlot (const EQSpectrumPlot&) = delete;
    EQSpectrumPlot& operator= (const EQSpectrumPlot&) = delete;

    /** Places the main plot area for a component of width x height (with labels: room for the
        dB column and the frequency labels; without: a margin on every side). */
    void layout (int width, int height);

    /** Layout mode 2 only: label sizes for the height, and the alternate area becomes a copy of
        the main one. */
    void layoutAlternateArea (int width, int height);

    /** Sums the band responses and builds the curve points in the plot area in use (nothing
        until all three bands have a response). In range mode 2 the dB axis follows the sum. */
    void updateCurves();

    /** Plot-area fill, labels and grid lines, with the owner's colours and switches. */
    void paintGrid (juce::Graphics& g);

    /** The three band curves (fixed colours, 1.5 wide) and their sum (2 wide). */
    void paintCurves (juce::Graphics& g);

    /** Recomputes the response of band (0 .. 2; -1 all) at the width of the area in use. */
    void updateResponse (int band);

    /** Recomputes one band's response over n columns from its stored coefficients. */
    void updateBandResponse (int band, int n);

    /** The response of coefficients over n columns at rate, one value per column of the
        plot's frequency axis. */
    void computeMagnitudeResponse (const spectrum::BiquadCoefficients& coefficients, float* output, int n,
                                   float rate) const;

    /** Shared label and grid rules. */
    static juce::String formatFrequencyLabel (int hertz);
    static float niceStep (float span, float pixels, float spacing);
    static bool hasLeadingOne (int n);

    void setPlotArea (int x, int y, int width, int height);
    void setAxisRange (float lowestFrequency, float lowestDecibels, float frequencySpan, float decibelSpan);
    /** A typeface made from font data in memory replaces the label typeface. */
    void setTypefaceData (const void* data, int size);
    void setOwner (PelEQSpectrumAnalyzer* newOwner) noexcept { owner = newOwner; }

    /** The main plot area, the one the owner places its band markers on. */
    spectrum::PlotArea getPlotArea() const noexcept { return mainArea; }
    /** The area the plot draws in: the main one in layout mode 1, else the alternate one. */
    spectrum::PlotArea getAreaInUse() const noexcept;
    /** The axes: frequency from lowestFrequency over frequencySpan, dB from lowestDecibels. */
    const spectrum::PlotAxis& getAxis() const noexcept { return axis; }
    bool isValid() const noexcept { return valid; }

    float getUpperLimit() const noexcept { return upperLimit; }
    float getLowerLimit() const noexcept { return lowerLimit; }
    void setLimits (float lower, float upper) noexcept;

    /** The band's coefficients as last designed, or null when it has none. */
    const spectrum::BiquadCoefficients* getCoefficients (int band) const noexcept;
    /** Stores a band's design and rate (bands 0 .. 2). */
    void storeBand (int band, const spectrum::BiquadCoefficients& coefficients, float rate);

    /** A band's response, one dB value per column (empty until designed). */
    const juce::Array<float>& getBandResponse (int band) const noexcept { return bandResponses[(size_t) band]; }
    /** Curve points as x, y pairs; the point count is twice the width once built. */
    const juce::Array<float>& getSumPoints() const noexcept { return sumPoints; }
    const juce::Array<float>& getBandPoints (int band) const noexcept { return bandPoints[(size_t) band]; }
    int getPointCount() const noexcept { return pointCount; }

    spectrum::LabelSizes getLabelSizes() const noexcept { return { labelHeight, labelWidth, margin }; }
    float getFontHeight() const noexcept { return fontHeight; }
    const juce::Typeface::Ptr& getLabelTypeface() const noexcept { return labelTypeface; }

    /** The alternate plot area's four values. */
    spectrum::PlotArea alternateArea { 0, 0, 0, kInitialAlternateHeight };

private:
    static constexpr int kInitialAlternateHeight = 20;

    /** Label and font height for a component height, and the dB column's width. */
    void measureLabels (int componentHeight, int* twentyKWidth);

    PelEQSpectrumAnalyzer* owner = nullptr;
    spectrum::PlotArea mainArea;
    spectrum::PlotAxis axis;
    bool valid = false;
    float upperLimit = 60.0f;
    float lowerLimit = -60.0f;
    int pointCount = 0;
    juce::Array<float> sumPoints;
    std::array<juce::Array<float>, spectrum::eqBandCount> bandResponses;
    std::array<juce::Array<float>, spectrum::eqBandCount> bandPoints;
    std::array<spectrum::BiquadCoefficients, spectrum::eqBandCount> bandCoefficients {};
    std::array<bool, spectrum::eqBandCount> bandDesigned {};
    std::array<float, spectrum::eqBandCount> bandSampleRates {};
    float labelHeight = 14.0f;
    float labelWidth = 20.0f;
    float margin = 5.0f;
    float fontHeight = 12.0f;
    float gridSpacing = 20.0f;
    juce::Typeface::Ptr labelTypeface;
};

/** The response display of the three-band parametric equaliser editor: each band (0 low shelf,
    1 peaking, 2 high shelf at 48 kHz) as a curve over a dB axis and a logarithmic frequency
    axis from 20 Hz to 22 kHz, with the curve of their sum. It only displays; it takes no
    mouse input. Message thread only. */
class PelEQSpectrumAnalyzer : public juce::Component
{
public:
    /** Colour ids for setPlotColour. */
    enum ColourIds
    {
        backgroundColourId = 0x1000450, ///< the component, when the background is filled
        plotAreaColourId = 0x1000451, ///< the plot area, when it is filled
        curveColourId = 0x1000452, ///< selected before the curves (each has its own)
        gridColourId = 0x1000453, ///< grid lines
        decibelLabelColourId = 0x1000454, ///< dB axis labels
        frequencyLabelColourId = 0x1000455, ///< frequency axis labels
        borderColourId = 0x1000456 ///< the one-pixel frame
    };

    /** A display with the default colours, all switches on, a -60 .. +60 dB range and no bands. */
    explicit PelEQSpectrumAnalyzer (const juce::String& componentName);
    ~PelEQSpectrumAnalyzer() override;

    /** Stores the colour of a ColourIds value and repaints (an unknown id only repaints). */
    void setPlotColour (int colourId, juce::Colour colour);
    /** The stored colour of a ColourIds value (transparent black for an unknown id). */
    juce::Colour getPlotColour (int colourId) const noexcept;

    /** Range mode 1 only: the bottom of the dB range (at most 0); resets the axis. No repaint. */
    void setMinDecibels (float value);
    /** Range mode 1 only: the top of the dB range (at least 0); resets the axis. No repaint. */
    void setMaxDecibels (float value);
    float getMinDecibels() const noexcept;
    float getMaxDecibels() const noexcept;

    /** Designs band (0 .. 2) from {frequency Hz, gain step 0 .. 100, Q}, recomputes its
        response, lays out and repaints. Band -1 does nothing; lists of fewer than three
        values or non-finite values are ignored; Q is kept above a small minimum. */
    void setBandFilter (int band, const juce::Array<float>& parameters);
    /** Does nothing: the display keeps the responses of the earlier setBandFilter calls. */
    void updateAllBands (const juce::Array<juce::Array<float>>& parameters);

    /** The band designs on their own ({frequency, gain step, Q}). */
    void designPeakingFilter (const juce::Array<float>& parameters, spectrum::BiquadCoefficients& out) const;
    void designLowShelfFilter (const juce::Array<float>& parameters, spectrum::BiquadCoefficients& out) const;
    void designHighShelfFilter (const juce::Array<float>& parameters, spectrum::BiquadCoefficients& out) const;

    /** Properties: a set only stores the value (no layout, no repaint). */
    virtual float getLineThickness() const { return lineThickness; }
    virtual void setLineThickness (float value) { lineThickness = value; }
    virtual bool getFillBackground() const { return fillBackground; }
    virtual void setFillBackground (bool value) { fillBackground = value; }
    virtual bool getFillPlotArea() const { return fillPlotArea; }
    virtual void setFillPlotArea (bool value) { fillPlotArea = value; }
    virtual bool getShowGrid() const { return showGrid; }
    virtual void setShowGrid (bool value) { showGrid = value; }
    virtual bool getShowLabels() const { return showLabels; }
    virtual void setShowLabels (bool value) { showLabels = value; }
    virtual bool getDrawBorder() const { return drawBorder; }
    virtual void setDrawBorder (bool value) { drawBorder = value; }
    virtual int getLayoutMode() const { return layoutMode; }
    virtual void setLayoutMode (int value) { layoutMode = value; }
    virtual int getRangeMode() const { return rangeMode; }
    virtual void setRangeMode (int value) { rangeMode = value; }

    /** The alternate plot area (used in layout mode 2). */
    void setAlternateAreaX (int value) { plot.alternateArea.x = value; }
    void setAlternateAreaY (int value) { plot.alternateArea.y = value; }
    void setAlternateAreaWidth (int value) { plot.alternateArea.width = value; }
    void setAlternateAreaHeight (int value) { plot.alternateArea.height = value; }
    int getAlternateAreaX() const { return plot.alternateArea.x; }
    int getAlternateAreaY() const { return plot.alternateArea.y; }
    int getAlternateAreaWidth() const { return plot.alternateArea.width; }
    int getAlternateAreaHeight() const { return plot.alternateArea.height; }
    /** Layout mode 2 only: the alternate area becomes a copy of the main one. */
    void layoutAlternateArea();

    /** The plot: its main area and axis place the owner's band markers. */
    EQSpectrumPlot& getPlot() noexcept { return plot; }
    const EQSpectrumPlot& getPlot() const noexcept { return plot; }

    /** The amplitude tables of the gain steps. */
    const spectrum::EqGainTables& getGainTables() const noexcept { return gainTables; }

    /** Background, frame, grid and labels, then the curves. */
    void paint (juce::Graphics& g) override;
    /** Lays the plot out for the new size. */
    void resized() override;

private:
    static constexpr int kColourCount = 7;

    void resetAxis();
    spectrum::BiquadCoefficients design (int band, const juce::Array<float>& parameters) const;

    EQSpectrumPlot plot;
    std::array<juce::Colour, kColourCount> colours;
    float lineThickness = 1.5f;
    bool fillBackground = true;
    bool fillPlotArea = true;
    bool showGrid = true;
    bool showLabels = true;
    bool drawBorder = true;
    int layoutMode = 1;
    int rangeMode = 1;
    spectrum::EqGainTables gainTables;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelEQSpectrumAnalyzer)
};
