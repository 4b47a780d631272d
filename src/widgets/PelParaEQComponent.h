#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "spectrum/ui/PelEQSpectrumAnalyzer.h"
#include "widgets/WidgetMath.h"

/** The parametric equaliser editor (580 x 300): the response plot with one draggable point
    per band (low, middle, high) and, for the band last pressed, two bracket lines that show
    and set its Q. Moving a point sets the band's frequency (horizontally) and gain
    (vertically); a bracket line or the wheel sets the Q. Each change sends three control
    changes (frequency, gain, Q) and then stores them, on KR58 and KR58MK2; on other models
    the points move but nothing is read or sent. Message thread only. */
class PelParaEQComponent : public juce::Component
{
public:
    /** The bands. */
    enum Band
    {
        lowBand = 0,
        middleBand = 1,
        highBand = 2,
        noBand = -1
    };

    /** What a band holds. */
    struct BandState
    {
        float frequency = 0.0f;   ///< Hz
        float gain = 0.0f;        ///< dB
        float q = 1.0f;
    };

    PelParaEQComponent();
    ~PelParaEQComponent() override;

    /** Re-reads all three bands from the current preset (KR58, KR58MK2) without sending,
        then deselects. */
    void updateFromPreset();

    /** Re-reads the band whose three controllers include cc and selects it. send is
        passed on to applyBand (every caller passes false). */
    void updateBandFromPreset (juce::uint8 cc, bool send);

    /** Works out the band's three values, sends and stores them when send is set, and hands
        the band to the response plot. */
    void applyBand (int band, bool send);

    /** A band's current values and its three parameter values (0..100) as last computed. */
    const BandState& getBand (int band) const noexcept { return bands[(size_t) band].state; }
    juce::Array<int> getBandValues (int band) const;

    /** The response plot the editor sits on. */
    const PelEQSpectrumAnalyzer& getAnalyzer() const noexcept { return *analyzer; }

    /** The frequency axis of the response plot's area in panel coordinates. */
    const WidgetMath::EqAxis& getAxis() const noexcept { return axis; }

    /** The selected band, or noBand. */
    int getSelectedBand() const noexcept { return selectedBand; }

    /** Children, for tests and layout checks. */
    const juce::Component& getPoint (int band) const noexcept { return *bands[(size_t) band].point; }
    const juce::Component& getLeftBracket() const noexcept { return *qSideLeft; }
    const juce::Component& getRightBracket() const noexcept { return *qSideRight; }
    const juce::Component& getQShading() const noexcept { return *qCenter; }

    /** The band parameters last handed to the response plot: {Hz, gain value, Q}. */
    const juce::Array<float>& getBandParameters (int band) const noexcept { return bandParameters.getReference (band); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    struct BandView
    {
        BandState state;
        juce::Range<float> xRange;
        int firstEntry = 0;
        int gainValue = 0;
        int frequencyValue = 0;
        int qValue = 0;
        juce::Image normalImage, overImage, downImage, sideImage, centerImage;
        std::unique_ptr<juce::ImageComponent> point;
    };

    void selectBand (int band);
    void deselect();
    void placeQMarkers (const juce::Component& point, float q);
    void setQFromSideLine (int x, int band, const juce::Component& line);
    void showPointHover (juce::Point<int>);
    int bandOfPoint (const juce::Component*) const;

    std::array<BandView, 3> bands;
    juce::Component* draggedComponent = nullptr;
    int selectedBand = noBand;
    juce::Array<juce::Array<float>> bandParameters;
    float qInnerOffset = 10.0f;
    float qOuterOffset = 33.0f;
    WidgetMath::EqAxis axis;
    std::unique_ptr<PelEQSpectrumAnalyzer> analyzer;
    std::unique_ptr<juce::ImageComponent> qSideLeft, qCenter, qSideRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelParaEQComponent)
};
