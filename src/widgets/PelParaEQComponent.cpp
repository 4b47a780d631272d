/*
 * Edits three equaliser bands with the mouse and keeps the plot, the device and the stored preset
 * in step. The panel finds the point or bracket line under the pointer, turns its position into
 * frequency, gain or Q in the band's state, and passes the band to applyBand(). That method
 * derives the three 0..100 values, sends and stores them where there is a model state, and feeds
 * the response plot. Reading back from the preset takes the same path with sending off. The
 * frequency conversions depend on the axis that resized() fills.
 */
#include "widgets/PelParaEQComponent.h"

#include "widgets/WidgetServices.h"

namespace
{
constexpr int eqWidth = 580;
constexpr int eqHeight = 300;
constexpr float plotBottomDecibels = -25.0f;
constexpr float plotTopDecibels = 25.0f;
const juce::Colour plotLabelColour (0xff4aa5c5);
const juce::Colour plotGridColour (0xff4c4c4c);
constexpr float pointTop = 61.0f;
constexpr float pointBottom = 220.0f;
constexpr int midiChannel = 1;
constexpr int holdMs = 5;
constexpr int parametersPerBand = 3;

struct BandDesign
{
    // Limits for the left edge of the point, in panel pixels. The 0..100 frequency value is a
    // proportion of this span, so changing a limit changes the frequency that a stored value
    // stands for.
    float xStart, xEnd;
    // Index into the model state's controller table. Frequency, gain and Q take this entry and the
    // next two, so the low band uses 32, 33 and 34.
    int firstEntry;
    juce::Rectangle<int> pointBounds;
    const char* name;
};

// Rows are indexed by band number, so their order must match the Band enum, with one row for each
// element of bands.
const BandDesign bandDesigns[] = {
    { 51.5f, 283.25f, 32, { 112, 136, 10, 10 }, "Low" },
    { 252.0f, 466.441986f, 35, { 264, 128, 10, 10 }, "Middle" },
    { 359.15f, 500.978f, 38, { 448, 144, 10, 10 }, "High" },
};

const juce::Rectangle<int> leftBracketBounds (56, 15, 3, 261);
const juce::Rectangle<int> shadingBounds (88, 15, 20, 261);
const juce::Rectangle<int> rightBracketBounds (152, 15, 3, 261);

bool readsDevice (int type) { return type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2; }

// Null on a model this editor does not read, and also when the service has no state for the model,
// so callers test the result.
WidgetModelState* deviceState()
{
    auto& services = WidgetServices::get();
    const auto type = services.getDeviceType();
    return readsDevice (type) ? services.getModelState (type) : nullptr;
}
} // namespace

PelParaEQComponent::PelParaEQComponent()
    : analyzer (std::make_unique<PelEQSpectrumAnalyzer> (juce::String())),
      qSideLeft (std::make_unique<juce::ImageComponent>()),
      qCenter (std::make_unique<juce::ImageComponent>()),
      qSideRight (std::make_unique<juce::ImageComponent>())
{
    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto& d = bandDesigns[i];
        auto& b = bands[i];
        const juce::String name (d.name);
        b.xRange = { d.xStart, d.xEnd };
        b.firstEntry = d.firstEntry;
        b.normalImage = loadWidgetImage ("ParaEQ_Button_" + name + "_Normal_png");
        b.overImage = loadWidgetImage ("ParaEQ_Button_" + name + "_Over_png");
        b.downImage = b.overImage;
        b.sideImage = loadWidgetImage ("ParaEQ_Q_" + name + "_Side_png");
        b.centerImage = loadWidgetImage ("ParaEQ_Q_" + name + "_Center_png");
        b.point = std::make_unique<juce::ImageComponent>();
        b.point->setBounds (d.pointBounds);
        b.point->setImage (b.normalImage);
        bandParameters.add ({});
    }

    qSideLeft->setBounds (leftBracketBounds);
    qCenter->setBounds (shadingBounds);
    qCenter->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    qSideRight->setBounds (rightBracketBounds);

    analyzer->setFillBackground (false);
    analyzer->setDrawBorder (false);
    analyzer->setMinDecibels (plotBottomDecibels);
    analyzer->setMaxDecibels (plotTopDecibels);
    analyzer->setPlotColour (PelEQSpectrumAnalyzer::decibelLabelColourId, plotLabelColour);
    analyzer->setPlotColour (PelEQSpectrumAnalyzer::frequencyLabelColourId, plotLabelColour);
    analyzer->setPlotColour (PelEQSpectrumAnalyzer::gridColourId, plotGridColour);

    addAndMakeVisible (*analyzer);
    addAndMakeVisible (*qSideLeft);
    addAndMakeVisible (*qCenter);
    addAndMakeVisible (*qSideRight);
    for (auto& b : bands)
        addAndMakeVisible (*b.point);

    // With clicks passing through the children, the panel receives the mouse events in its own
    // coordinates and can compare them with the children's bounds.
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);

    // Runs resized(), which uses the analyzer and sets the axis, so the children must be built by
    // now.
    setSize (eqWidth, eqHeight);
}

PelParaEQComponent::~PelParaEQComponent() = default;

juce::Array<int> PelParaEQComponent::getBandValues (int band) const
{
    const auto& b = bands[(size_t) band];
    return { b.frequencyValue, b.gainValue, b.qValue };
}

void PelParaEQComponent::resized()
{
    analyzer->setBounds (0, 0, getWidth(), getHeight());

    // The points sit on the response plot's own frequency axis (the plot covers the panel,
    // so its coordinates are the panel's).
    const auto area = analyzer->getPlot().getPlotArea();
    axis.left = (float) area.x;
    axis.width = (float) juce::jmax (1, area.width);
}

void PelParaEQComponent::updateFromPreset()
{
    // One controller per band is enough, because updateBandFromPreset() reads the whole band.
    // These entries must equal the firstEntry values in bandDesigns.
    if (auto* state = deviceState())
        for (auto entry : { 32, 35, 38 })
            updateBandFromPreset (state->getControllerAt (entry), false);

    deselect();
}

void PelParaEQComponent::updateBandFromPreset (juce::uint8 cc, bool send)
{
    auto* state = deviceState();
    if (state == nullptr)
        return;

    int band = noBand;
    for (int i = 0; i < (int) bands.size() && band == noBand; ++i)
    {
        const auto first = bands[(size_t) i].firstEntry;
        // Compares controller numbers, not table entries. The test takes a band's three numbers to
        // lie in one ascending run; the first band that matches wins.
        if (state->getControllerAt (first) <= cc && cc <= state->getControllerAt (first + parametersPerBand - 1))
            band = i;
    }
    if (band == noBand)
        return;

    auto& b = bands[(size_t) band];
    const auto frequencyValue = state->getCurrentPresetValueByMidiCC (state->getControllerAt (b.firstEntry), false);
    const auto gainValue = state->getCurrentPresetValueByMidiCC (state->getControllerAt (b.firstEntry + 1), false);
    const auto qValue = state->getCurrentPresetValueByMidiCC (state->getControllerAt (b.firstEntry + 2), false);

    b.gainValue = gainValue;
    b.state.q = WidgetMath::eqQForValue (qValue);
    b.state.gain = WidgetMath::eqGainForValue (gainValue);
    const auto x = (float) WidgetMath::valueAt (b.xRange.getStart(), b.xRange.getEnd(),
                                                WidgetMath::proportionOf (0.0, 100.0, frequencyValue));
    b.state.frequency = axis.frequencyForX (x);

    // With send set, applyBand() stores into the model state, which may end with this panel
    // deleted, so the members below are touched only if it still exists.
    const juce::Component::SafePointer<PelParaEQComponent> self (this);
    applyBand (band, send);
    if (self == nullptr)
        return;

    b.point->setTopLeftPosition ((int) axis.xForFrequency (b.state.frequency), WidgetMath::eqPointYForGain (b.state.gain));
    selectBand (band);
}

void PelParaEQComponent::applyBand (int band, bool send)
{
    if (! juce::isPositiveAndBelow (band, (int) bands.size()))
        return;

    auto& b = bands[(size_t) band];
    const auto x = b.xRange.clipValue (axis.xForFrequency (b.state.frequency));
    b.frequencyValue = WidgetMath::truncateValue (
        100.0 * WidgetMath::proportionOf (b.xRange.getStart(), b.xRange.getEnd(), x));
    b.gainValue = WidgetMath::eqValueForGain (b.state.gain);
    b.qValue = WidgetMath::eqValueForQ (b.state.q);

    if (send)
    {
        if (auto* state = deviceState())
        {
            // The three messages go out before the first store. Controller numbers and values are
            // held in locals, so the store loop can stop without reading the band again once a
            // store has deleted the panel.
            const int values[parametersPerBand] = { b.frequencyValue, b.gainValue, b.qValue };
            juce::uint8 controllers[parametersPerBand];
            for (int i = 0; i < parametersPerBand; ++i)
            {
                controllers[i] = state->getControllerAt (b.firstEntry + i);
                WidgetServices::get().sendControlChange (midiChannel, controllers[i], values[i], false, holdMs, true);
            }

            const juce::Component::SafePointer<PelParaEQComponent> self (this);
            for (int i = 0; i < parametersPerBand && self != nullptr; ++i)
                state->setCurrentPresetMidiCCValue (controllers[i], (juce::uint8) values[i]);
            if (self == nullptr)
                return;
        }
    }

    // Runs without a model state too, so the plot follows the points even when nothing was sent.
    auto& parameters = bandParameters.getReference (band);
    // Mixed units: frequency in Hz and Q as it is, but gain as its 0..100 value rather than in dB.
    const float newParameters[parametersPerBand] = { b.state.frequency, (float) b.gainValue, b.state.q };
    for (int i = 0; i < parametersPerBand; ++i)
    {
        // The first call for a band finds an empty list and appends; later calls overwrite, so the
        // list stays at three entries.
        if (i < parameters.size())
            parameters.set (i, newParameters[i]);
        else
            parameters.add (newParameters[i]);
    }
    analyzer->setBandFilter (band, parameters);
}

void PelParaEQComponent::selectBand (int band)
{
    selectedBand = band;
    const auto& b = bands[(size_t) band];
    qSideLeft->setImage (b.sideImage);
    qSideRight->setImage (b.sideImage);
    qCenter->setImage (b.centerImage);
    placeQMarkers (*b.point, b.state.q);
}

// Takes the pictures away but leaves the markers' bounds, so hit tests can still find the lines;
// mouseDrag() and mouseMove() therefore also check selectedBand.
void PelParaEQComponent::deselect()
{
    selectedBand = noBand;
    qSideLeft->setImage ({});
    qSideRight->setImage ({});
    qCenter->setImage ({});
}

// Mirrors the left line about the point's centre. With a 10 pixel wide point at x 264 the centre
// is 269; if the Q puts the left line at 240, the right one, 3 pixels wide, goes to 538 - 240 - 3
// = 295. The shading starts at 243 and is 295 - 240 = 55 wide, ending at the right line's outer
// edge, 298.
void PelParaEQComponent::placeQMarkers (const juce::Component& point, float q)
{
    const auto cx = (float) point.getX() + (float) point.getWidth() * 0.5f;
    const auto left = WidgetMath::eqLeftBracketX (cx, q);

    qSideLeft->setTopLeftPosition ((int) left, qSideLeft->getY());
    qCenter->setTopLeftPosition ((int) (left + (float) qSideLeft->getWidth()), qCenter->getY());
    qSideRight->setTopLeftPosition ((int) (2.0f * cx - left - (float) qSideRight->getWidth()), qSideRight->getY());
    qCenter->setSize (qSideRight->getX() - qSideLeft->getX(), qCenter->getHeight());
}

void PelParaEQComponent::setQFromSideLine (int x, int band, const juce::Component& line)
{
    auto& b = bands[(size_t) band];
    const auto cx = (float) b.point->getX() + (float) b.point->getWidth() * 0.5f;

    if (&line == qSideLeft.get())
        b.state.q = WidgetMath::eqQForLeftBracket ((float) x, cx);
    else if (&line == qSideRight.get())
        b.state.q = WidgetMath::eqQForRightBracket ((float) x, cx);
    else
        return;

    // Markers are placed from the new Q, so both lines move together whichever was dragged. This
    // comes before applyBand(), after which the panel may be gone.
    placeQMarkers (*b.point, b.state.q);
    applyBand (band, true);
}

int PelParaEQComponent::bandOfPoint (const juce::Component* c) const
{
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].point.get() == c)
            return (int) i;
    return noBand;
}

void PelParaEQComponent::showPointHover (juce::Point<int> p)
{
    for (auto& b : bands)
        b.point->setImage (b.point->getBounds().contains (p) ? b.overImage : b.normalImage);
}

void PelParaEQComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Lines are tested before points, so where they overlap the line is taken; among overlapping
    // points the lowest band wins.
    if (qSideLeft->getBounds().contains (p))
    {
        draggedComponent = qSideLeft.get();
        return;
    }
    if (qSideRight->getBounds().contains (p))
    {
        draggedComponent = qSideRight.get();
        return;
    }

    for (size_t i = 0; i < bands.size(); ++i)
    {
        auto& b = bands[i];
        if (b.point->getBounds().contains (p))
        {
            draggedComponent = b.point.get();
            b.point->setImage (b.downImage);
            selectBand ((int) i);
            return;
        }
    }

    deselect();
}

void PelParaEQComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedComponent == nullptr)
        return;

    if (draggedComponent == qSideLeft.get() || draggedComponent == qSideRight.get())
    {
        if (selectedBand != noBand)
            setQFromSideLine (e.getPosition().x - draggedComponent->getWidth() / 2, selectedBand, *draggedComponent);
        return;
    }

    const auto band = bandOfPoint (draggedComponent);
    if (band == noBand)
        return;

    auto& b = bands[(size_t) band];
    auto& point = *b.point;
    // The pointer holds the point's middle, so half its size comes off. In the low band, pointer x
    // 300 gives 295, clipped to 283.25; the picture goes to 283, while the frequency is worked out
    // from 283.25.
    const auto px = b.xRange.clipValue ((float) (e.getPosition().x - point.getWidth() / 2));
    const auto py = juce::jlimit (pointTop, pointBottom, (float) (e.getPosition().y - point.getHeight() / 2));
    point.setTopLeftPosition ((int) px, (int) py);

    // Every band's frequency follows the point's left edge, the edge it is placed by when
    // the band is read back, so a dragged point stays where it was dropped.
    b.state.gain = WidgetMath::eqGainForPointY (py);
    b.state.frequency = axis.frequencyForX (px);

    const juce::Component::SafePointer<PelParaEQComponent> self (this);
    applyBand (band, true);
    if (self != nullptr)
        placeQMarkers (point, b.state.q);
}

void PelParaEQComponent::mouseUp (const juce::MouseEvent& e)
{
    showPointHover (e.getPosition());
    draggedComponent = nullptr;
}

void PelParaEQComponent::mouseMove (const juce::MouseEvent& e)
{
    if (draggedComponent != nullptr)
        return;

    const auto p = e.getPosition();
    showPointHover (p);

    const auto onLine = selectedBand != noBand
                        && (qSideLeft->getBounds().contains (p) || qSideRight->getBounds().contains (p));
    setMouseCursor (onLine ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void PelParaEQComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (selectedBand == noBand)
        return;

    // The wheel acts as a drag of the left line by the step, starting from its whole-pixel
    // position; the right line follows by mirroring.
    setQFromSideLine (qSideLeft->getX() + WidgetMath::wheelStep (wheel.deltaY), selectedBand, *qSideLeft);
}
