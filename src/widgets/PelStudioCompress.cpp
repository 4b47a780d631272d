/*
 * Turns device values into two small displays: a compressor transfer curve and a master-volume
 * bar. For the curve, a controller-change notification leads to re-reading three raw values,
 * WidgetMath converts them to decibels and then pixels, and painting just strokes the cached
 * points. For the bar, the fractional thumb position is the working state: setting a volume or
 * dragging moves it, and the value shown, stored and sent is computed back from it. The value
 * range is chosen when a volume is set, so later drags depend on that call. Calls that reach
 * outside are followed by a check that the component still exists.
 */
#include "widgets/PelStudioCompress.h"

#include <cstring>

namespace
{
constexpr int midiChannel = 1;
constexpr int holdMs = 5;

constexpr int drawWidth = 282;
constexpr int drawHeight = 274;
constexpr int drawX = 70;
constexpr int drawY = 69;
constexpr int compressWidth = 390;
constexpr int compressHeight = 407;
// Positions in the model's controller table, not controller numbers: getControllerAt turns them
// into the number that is compared or read.
constexpr int thresholdEntry = 14;
constexpr int ratioEntry = 15;
constexpr int gainEntry = 16;
const juce::Colour curveColour (0xff0a558f);
const juce::Colour markerColour (0xff1a6aa8);
constexpr float curveThickness = 1.5f;
// Far larger than half a dot's 10-pixel side; JUCE limits a corner to half the side, so the
// rounded rectangle comes out as a circle.
constexpr float markerCorner = 200.0f;

constexpr int volumeWidth = 84;
constexpr int volumeHeight = 33;
constexpr int volumeThumbWidth = 15;
constexpr int volumeThumbHeight = 16;
constexpr float volumeThumbTop = 8.0f;
constexpr float volumeMiddle = 50.0f;
constexpr float tvbVolumeMax = 99.0f;
constexpr float kr58VolumeMax = 100.0f;
// Sent as the controller number itself, whereas volumeEntry has to go through the controller table
// first.
constexpr int tvbVolumeController = 64;
constexpr int volumeEntry = 77;
constexpr int bubbleBelow = 2;
constexpr float trackX = 3.0f;
constexpr float trackY = 13.0f;
constexpr float trackHeight = 5.0f;
constexpr float trackCorner = 4.5f;
constexpr float gradientTop = 8.0f;
constexpr float gradientBottom = 20.0f;
const juce::Colour trackTopColour (0xffc8f5b1);
const juce::Colour trackBottomColour (0xff52e6cb);

// Models whose compressor display reads device state.
bool readsCompressor (int type)
{
    return type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2 || type == DEVICE_TYPE_KR916;
}
} // namespace

//==============================================================================
PelStudioCompressDrawComponent::PelStudioCompressDrawComponent()
{
    setSize (drawWidth, drawHeight);
}

PelStudioCompressDrawComponent::~PelStudioCompressDrawComponent() = default;

// The order here is ratio, threshold, gain, but compressorSettings takes threshold first. All are
// ints, so a swapped pair compiles without complaint. Raw 50 for all three becomes a threshold of
// -20 dB, a ratio of 11 and a gain of 20 dB.
void PelStudioCompressDrawComponent::setValues (int ratio, int threshold, int gain)
{
    const auto settings = WidgetMath::compressorSettings (threshold, ratio, gain);
    // The points are stored in pixels of the size at this moment, so they fit until the size
    // changes and need another setValues after that.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    curve.clearQuick();
    for (const auto& p : WidgetMath::compressorCurve (settings))
        curve.add (WidgetMath::compressorPixel (p, w, h, pointRadius));

    markers.clearQuick();
    for (const auto& p : WidgetMath::compressorMarkers (settings))
        markers.add (WidgetMath::compressorPixel (p, w, h, pointRadius));

    repaint();
}

void PelStudioCompressDrawComponent::paint (juce::Graphics& g)
{
    g.setColour (curveColour);
    // Starts at 1 because each segment joins a point to the one before it; with an empty curve, as
    // before the first setValues, nothing is drawn.
    for (int i = 1; i < curve.size(); ++i)
        g.drawLine ({ curve.getReference (i - 1), curve.getReference (i) }, curveThickness);

    g.setColour (markerColour);
    for (const auto& m : markers)
        g.fillRoundedRectangle (m.x - pointRadius, m.y - pointRadius, 2.0f * pointRadius, 2.0f * pointRadius,
                                markerCorner);
}

//==============================================================================
PelStudioCompressComponent::PelStudioCompressComponent()
    : drawComponent (std::make_unique<PelStudioCompressDrawComponent>())
{
    drawComponent->setTopLeftPosition (drawX, drawY);
    addAndMakeVisible (*drawComponent);
    setSize (compressWidth, compressHeight);
    // Registered last, when the plot that a notification would redraw already exists.
    juce::PelMessageManager::getInstance()->addListener (this);
}

PelStudioCompressComponent::~PelStudioCompressComponent()
{
    // Asking without creating keeps a late destruction from bringing the message manager back just
    // to leave it.
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->removeListener (this);
}

// Models that readsCompressor refuses, or that have no state, keep the values read last. Before
// any read these are zeros, which plot as threshold -40 dB, ratio 2 and no gain.
void PelStudioCompressComponent::updateFromPreset()
{
    const auto type = WidgetServices::get().getDeviceType();
    if (auto* state = readsCompressor (type) ? WidgetServices::get().getModelState (type) : nullptr)
    {
        thresholdValue = state->getCurrentPresetValueByMidiCC (state->getControllerAt (thresholdEntry), false);
        ratioValue = state->getCurrentPresetValueByMidiCC (state->getControllerAt (ratioEntry), false);
        gainValue = state->getCurrentPresetValueByMidiCC (state->getControllerAt (gainEntry), false);
    }

    drawComponent->setValues (ratioValue, thresholdValue, gainValue);
}

void PelStudioCompressComponent::handleNotification (int id, void* data, int)
{
    if (id != NOTIFY_PARAMETER_CC_CHANGED || data == nullptr)
        return;

    // Only the models whose tables hold the compressor: another model's table would match
    // unrelated controllers.
    const auto type = WidgetServices::get().getDeviceType();
    auto* state = readsCompressor (type) ? WidgetServices::get().getModelState (type) : nullptr;
    if (state == nullptr)
        return;

    // Copied out bytewise, so data needs no int alignment, but it must point to at least sizeof
    // (int) readable bytes.
    int payload = 0;
    std::memcpy (&payload, data, sizeof (payload));
    // The controller number sits in bits 8 to 15: a payload of 0x1540 gives 0x15, which is 21. The
    // low byte is not used, since updateFromPreset reads the values from the device state.
    const auto controller = (payload >> 8) & 0xff;

    // Becomes null if an update leads to this component being deleted, which keeps the remaining
    // entries from calling into it.
    const juce::Component::SafePointer<PelStudioCompressComponent> self (this);
    for (auto entry : { thresholdEntry, ratioEntry, gainEntry })
        if (self != nullptr && state->getControllerAt (entry) == controller)
            updateFromPreset();
}

//==============================================================================
PelVolumeComponent::PelVolumeComponent()
    : maxX ((float) (volumeWidth - volumeThumbWidth)),
      barImage (loadWidgetImage ("ToolBar_Volume_Bar_bg_png")),
      thumbNormal (loadWidgetImage ("ToolBar_Volume_Button_n_png")),
      thumbOver (loadWidgetImage ("ToolBar_Volume_Button_m_png")),
      thumbDown (loadWidgetImage ("ToolBar_Volume_Button_d_png")),
      thumb (std::make_unique<juce::ImageComponent>())
{
    // Lets the mouse events pass through the thumb to this component, whose handlers do the hit
    // test and the dragging in their own coordinates.
    thumb->setInterceptsMouseClicks (false, false);
    thumb->setImage (thumbNormal);
    thumb->setBounds (0, (int) volumeThumbTop, volumeThumbWidth, volumeThumbHeight);
    addAndMakeVisible (*thumb);
    setSize (volumeWidth, volumeHeight);
}

PelVolumeComponent::~PelVolumeComponent() = default;

// Other models keep the range that is already set, at first 0..100. setVolume runs this before
// placing the thumb, and applyVolume converts with the range left here.
void PelVolumeComponent::setRangeForModel()
{
    const auto type = WidgetServices::get().getDeviceType();
    if (type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2)
    {
        rangeMin = 0.0f;
        rangeMax = kr58VolumeMax;
    }
    else if (type == DEVICE_TYPE_TVB550)
    {
        rangeMin = 0.0f;
        rangeMax = tvbVolumeMax;
    }
}

void PelVolumeComponent::setVolume (float volume)
{
    setRangeForModel();
    thumbX = WidgetMath::volumeThumbX (volume, rangeMin, rangeMax, minX, maxX);
    // Only the drawn position is cut to whole pixels; thumbX keeps its fraction so that the value
    // survives the way back. Volume 50 in 0..100 gives 34.5 of 69 pixels, which reads back as 50,
    // while a stored 34 would read back as 49.
    thumb->setTopLeftPosition ((int) thumbX, thumb->getY());
    repaint();
}

void PelVolumeComponent::applyVolume()
{
    auto& services = WidgetServices::get();
    const auto v = (juce::uint8) WidgetMath::volumeValueAt (thumbX, rangeMin, rangeMax, minX, maxX);
    // Comes before the state lookup, so the bubble also appears for a model that has no state. The
    // scale is centred on 50, which shows as 0.00dB.
    services.showTips (this, WidgetMath::formatTwoDecimals (WidgetMath::volumeDecibels (v), "dB"), bubbleBelow);

    const auto type = services.getDeviceType();
    auto* state = services.getModelState (type);
    if (state == nullptr)
        return;

    // Stays -1 for models without a known volume controller; the check below then returns before
    // anything is stored or sent.
    int controller = -1;
    if (type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2)
        controller = state->getControllerAt (volumeEntry);
    else if (type == DEVICE_TYPE_TVB550)
        controller = tvbVolumeController;
    if (controller < 0)
        return;

    // If storing the volume leads to this component being deleted, the pointer turns null and the
    // send is skipped.
    const juce::Component::SafePointer<PelVolumeComponent> self (this);
    state->setMasterVolume (v);
    if (self != nullptr)
        services.sendControlChange (midiChannel, controller, v, false, holdMs, true);
}

// Uses the same truncated position as the drawn thumb, so the hit area matches the picture: with
// thumbX 34.5 it covers x 34 to 48 and y 8 to 23.
bool PelVolumeComponent::thumbContains (juce::Point<int> p) const
{
    return juce::Rectangle<int> ((int) thumbX, (int) thumbY, thumb->getWidth(), thumb->getHeight()).contains (p);
}

void PelVolumeComponent::mouseMove (const juce::MouseEvent& e)
{
    thumb->setImage (thumbContains (e.getPosition()) ? thumbOver : thumbNormal);
}

void PelVolumeComponent::mouseEnter (const juce::MouseEvent&) { applyVolume(); }

void PelVolumeComponent::mouseDown (const juce::MouseEvent& e)
{
    // Decided once for each press: one that starts on the track beside the thumb makes mouseDrag
    // ignore the whole gesture. mouseUp leaves the flag alone, as the next press sets it again.
    dragging = thumbContains (e.getPosition());
    if (dragging)
        thumb->setImage (thumbDown);
}

void PelVolumeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Centres the thumb on the mouse and keeps it within 0..69. Mouse x 50 less half the thumb, 7,
    // gives 43, and applyVolume turns that into 62 in a 0..100 range.
    thumbX = WidgetMath::dragThumbPosition (e.getPosition().x, thumb->getWidth(), minX, maxX);
    thumb->setTopLeftPosition ((int) thumbX, thumb->getY());

    // applyVolume calls out to the services and the device state, so the component may be gone
    // when it returns.
    const juce::Component::SafePointer<PelVolumeComponent> self (this);
    applyVolume();
    if (self != nullptr)
        repaint();
}

// Replaces the pressed picture by the hover or normal one, depending on where the button was
// released.
void PelVolumeComponent::mouseUp (const juce::MouseEvent& e) { mouseMove (e); }

void PelVolumeComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // setVolume only moves the thumb; applyVolume has to follow it to show, store and send the new
    // position.
    setVolume (volumeMiddle);
    applyVolume();
}

void PelVolumeComponent::paint (juce::Graphics& g)
{
    if (barImage.isValid())
        g.drawImage (barImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // The fill starts at x 3 and is as wide as the thumb's x, so its right end lies beneath the
    // 15-pixel thumb, which is painted over it as a child.
    const auto fillWidth = (float) thumb->getX();
    if (fillWidth > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (trackTopColour, 0.0f, gradientTop, trackBottomColour, 0.0f,
                                                 gradientBottom, false));
        g.fillRoundedRectangle (trackX, trackY, fillWidth, trackHeight, trackCorner);
    }
}
