#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/WidgetMath.h"
#include "widgets/WidgetServices.h"

#include "transport/PelMessageManager.h"

/** The plot of the compressor's transfer curve (282 x 274): the curve as a 1.5-pixel line
    and the threshold and end markers as dots. Message thread only. */
class PelStudioCompressDrawComponent : public juce::Component
{
public:
    PelStudioCompressDrawComponent();
    ~PelStudioCompressDrawComponent() override;

    /** Rebuilds the curve and markers from raw values 0..100 and repaints. */
    void setValues (int ratio, int threshold, int gain);

    /** The curve and markers in pixels of this component. */
    const juce::Array<juce::Point<float>>& getCurve() const noexcept { return curve; }
    const juce::Array<juce::Point<float>>& getMarkers() const noexcept { return markers; }

    void paint (juce::Graphics&) override;

private:
    juce::Array<juce::Point<float>> markers;
    juce::Array<juce::Point<float>> curve;
    float pointRadius = 5.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelStudioCompressDrawComponent)
};

/** The studio compressor display (390 x 407): follows the compressor's threshold, ratio and
    gain (controller table entries 14, 15, 16) through notification 32 and draws the curve.
    Reads KR58, KR58MK2 and KR916 device state. Message thread only. */
class PelStudioCompressComponent : public juce::Component, public juce::PelMessageManagerListener
{
public:
    /** Builds the plot and goes on the bus until destroyed. */
    PelStudioCompressComponent();
    ~PelStudioCompressComponent() override;

    /** Reads the three values of the connected model and redraws. */
    void updateFromPreset();

    /** The plot (for tests and layout checks). */
    const PelStudioCompressDrawComponent& getDrawComponent() const noexcept { return *drawComponent; }

    /** Notification 32 for one of the three controllers redraws (message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    std::unique_ptr<PelStudioCompressDrawComponent> drawComponent;
    int ratioValue = 0, thresholdValue = 0, gainValue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelStudioCompressComponent)
};

/** The toolbar master-volume bar (84 x 33): a thumb on a track with a green fill up to it.
    Dragging, double-clicking (to the middle) and entering it store and send the volume and
    show it in decibels in the bubble below. Message thread only. */
class PelVolumeComponent : public juce::Component
{
public:
    PelVolumeComponent();
    ~PelVolumeComponent() override;

    /** Moves the thumb to a volume (range 0..100 on KR58 and KR58MK2, 0..99 on the
        TVB-550); nothing is stored or sent. */
    void setVolume (float volume);

    /** The volume at the thumb, shown in the bubble, stored and sent for the connected
        model. */
    void applyVolume();

    /** The thumb (for layout checks). */
    const juce::Component& getThumb() const noexcept { return *thumb; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void setRangeForModel();
    bool thumbContains (juce::Point<int>) const;

    bool dragging = false;
    float thumbX = 0.0f, thumbY = 8.0f;
    float minX = 0.0f, maxX;
    float rangeMin = 0.0f, rangeMax = 100.0f;
    juce::Image barImage, thumbNormal, thumbOver, thumbDown;
    std::unique_ptr<juce::ImageComponent> thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelVolumeComponent)
};
