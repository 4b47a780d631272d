/*
 * Builds the two-fader panel and turns mouse gestures into stored and transmitted controller
 * values. A drag or double click first moves a thumb, then thumbMoved reads the value back from
 * the thumb's y position, passes it to storeAndSend and shows the bubble. Values coming from the
 * owner take the other direction through placeAtRaw or setBranchMode and stop at the picture, so
 * they are not echoed to the device. The thumb position is the sole record of a fader's value
 * here. Storing may destroy the panel, so code that runs after it checks a SafePointer first.
 */
#include "widgets/PelSendReturn.h"

#include "widgets/WidgetLabels.h"
#include "widgets/WidgetMath.h"
#include "widgets/WidgetServices.h"

namespace
{
// Both limits apply to the thumb's top edge, not its centre, which leaves 212 pixels of travel.
constexpr float travelTopY = 33.0f;
constexpr float travelBottomY = 245.0f;
constexpr int thumbWidth = 30;
constexpr int thumbHeight = 61;
constexpr int labelY = 304;
constexpr int labelWidth = 100;
constexpr int labelHeight = 23;
constexpr int toggleX = 318;
constexpr int toggleY = 160;
constexpr int toggleSide = 60;
constexpr int switchLabelX = 298;
constexpr int serialLabelY = 240;
constexpr int branchLabelY = 120;
// These are positions in the device state's controller table; storeAndSend looks up the controller
// number to send from them.
constexpr int sendEntry = 72;
constexpr int returnEntry = 73;
constexpr int modeEntry = 74;
constexpr int bubbleLeft = 4;
constexpr int midiChannel = 1;
constexpr int holdMs = 5;

// Panels keep a reference to their description, so these objects must outlive them; namespace
// scope ensures that.
const SendReturnModel sharedSendReturn { 377, 355, "SendReturn_Bg.png", 117, 258, 82, 223, false, DEVICE_TYPE_NONE };
const SendReturnModel kr58SendReturn { 426, 355, "SendReturn_Bg_KR58.png", 107, 220, 72, 185, true, DEVICE_TYPE_KR58 };
const SendReturnModel kr58Mk2SendReturn { 426, 355, "SendReturn_Bg_KR58.png", 107, 220, 72, 185, true,
                                     DEVICE_TYPE_KR58MK2 };

// Bounds are relative to the panel, as are the mouse positions passed in, so no conversion is
// needed.
bool thumbHit (const juce::Component* c, juce::Point<int> p) { return c != nullptr && c->getBounds().contains (p); }

// The models whose editors place the shared panel, and only those, have somewhere to store.
int modelToStoreInto (const SendReturnModel& m)
{
    // A fixed type wins over the connected device, so the KR58 and KR58MK2 panels store into their
    // own model's state whatever is connected.
    if (m.fixedDeviceType != DEVICE_TYPE_NONE)
        return m.fixedDeviceType;

    const auto type = WidgetServices::get().getDeviceType();
    if (type == DEVICE_TYPE_KR580MK2 || type == DEVICE_TYPE_KR916 || type == DEVICE_TYPE_KR212)
        return type;
    return DEVICE_TYPE_NONE;
}
} // namespace

PelSendReturnPanel::PelSendReturnPanel (const SendReturnModel& m)
    : model (m),
      travelTop (travelTopY),
      travelBottom (travelBottomY),
      thumbNormalImage (loadWidgetImage ("SendReturn_Slider_normal.png")),
      thumbOverImage (loadWidgetImage ("SendReturn_Slider_over.png")),
      thumbDownImage (loadWidgetImage ("SendReturn_Slider_down.png")),
      background (std::make_unique<juce::ImageComponent>())
{
    background->setImage (loadWidgetImage (model.backgroundPicture));
    // The picture and the thumbs let clicks through, so the panel receives the mouse events itself
    // and does its own hit testing.
    background->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*background);

    auto makeThumb = [this] (int x)
    {
        auto t = std::make_unique<juce::ImageComponent>();
        t->setInterceptsMouseClicks (false, false);
        t->setImage (thumbNormalImage);
        // Thumbs start at the top of the travel, the position for 100, until the owner sets a
        // value.
        t->setBounds (x, (int) travelTop, thumbWidth, thumbHeight);
        addAndMakeVisible (*t);
        return t;
    };
    // The faders slide in grooves along their travel (centre line).
    slots = std::make_unique<TravelSlots>();
    // Added after the background and before the thumbs, because JUCE paints children in the order
    // they were added.
    addAndMakeVisible (*slots);
    // Half a thumb is added to turn top-left positions into centres: a thumb at x 117 gets a
    // groove at x 132 running from y 63.5 to 275.5.
    for (auto x : { model.sendThumbX, model.returnThumbX })
        slots->addSlot ({ (float) x + thumbWidth * 0.5f, travelTop + thumbHeight * 0.5f },
                        { (float) x + thumbWidth * 0.5f, travelBottom + thumbHeight * 0.5f });

    sendThumb = makeThumb (model.sendThumbX);
    returnThumb = makeThumb (model.returnThumbX);

    const auto english = WidgetLabels::isEnglish();
    auto makeLabel = [this] (const char* key, const char* text, juce::Rectangle<int> bounds, bool latin)
    {
        auto l = WidgetLabels::make (key, text, juce::Justification::centred);
        l->setFont (WidgetLabels::captionFont (latin));
        l->setBounds (bounds);
        addAndMakeVisible (*l);
        return l;
    };

    sendLabel = makeLabel ("SR_SEND", "SEND", { model.sendLabelX, labelY, labelWidth, labelHeight }, english);
    returnLabel = makeLabel ("SR_RETURN", "RETURN", { model.returnLabelX, labelY, labelWidth, labelHeight }, english);

    if (model.hasModeSwitch)
    {
        modeToggle = std::make_unique<PelToggle> (juce::String());
        modeToggle->setDrawMode (PelToggle::drawnFromPictures);
        modeToggle->setImages (loadWidgetImage ("SendReturn_Toggle_Down.png"),
                               loadWidgetImage ("SendReturn_Toggle_Up.png"));
        modeToggle->addListener (this);
        modeToggle->setBounds (toggleX, toggleY, toggleSide, toggleSide);
        addAndMakeVisible (*modeToggle);

        // The switch captions keep the Latin copy until the label registry refreshes them.
        serialLabel = makeLabel ("SR_SERIAL", "SERIAL", { switchLabelX, serialLabelY, labelWidth, labelHeight }, true);
        branchLabel = makeLabel ("SR_BRANCH", "BRANCH", { switchLabelX, branchLabelY, labelWidth, labelHeight }, true);
    }

    // setSize calls resized(), which dereferences background and slots, so both must exist by now.
    setSize (model.width, model.height);
    WidgetServices::get().addLabels (this);
}

PelSendReturnPanel::~PelSendReturnPanel()
{
    WidgetServices::get().removeLabels (this);
    if (modeToggle != nullptr)
        modeToggle->removeListener (this);
}

void PelSendReturnPanel::resized()
{
    background->setBounds (0, 0, getWidth(), getHeight());
    slots->setBounds (0, 0, getWidth(), getHeight());
}

void PelSendReturnPanel::setSendValue (int raw) { placeAtRaw (*sendThumb, raw); }
void PelSendReturnPanel::setReturnValue (int raw) { placeAtRaw (*returnThumb, raw); }

void PelSendReturnPanel::setBranchMode (int value)
{
    // Without dontSendNotification this would reach buttonClicked and send the owner's value back
    // out.
    if (modeToggle != nullptr)
        modeToggle->setToggleState (value != 0, juce::dontSendNotification);
}

void PelSendReturnPanel::placeAtRaw (juce::ImageComponent& thumb, int raw)
{
    // Screen y grows downwards, so the value is inverted: raw 100 gives proportion 0 at y 33, raw
    // 50 gives 0.5 at y 139, raw 0 gives 1 at y 245.
    const auto p = WidgetMath::proportionOf (0.0, 100.0, 100 - raw);
    thumb.setTopLeftPosition (thumb.getX(), WidgetMath::travelPosition (p, travelTop, travelBottom));
}

void PelSendReturnPanel::storeAndSend (int entry, int value)
{
    auto& services = WidgetServices::get();
    auto* state = services.getModelState (modelToStoreInto (model));
    // With no state there is no controller table to consult, so nothing is stored or sent.
    if (state == nullptr)
        return;

    const auto controller = state->getControllerAt (entry);
    // Storing can lead to this panel being deleted; in that case the control change is skipped
    // too.
    const juce::Component::SafePointer<PelSendReturnPanel> self (this);
    state->setCurrentPresetMidiCCValue (controller, (juce::uint8) value);
    if (self == nullptr)
        return;

    services.sendControlChange (midiChannel, controller, value, false, holdMs, true);
}

void PelSendReturnPanel::thumbMoved (juce::ImageComponent& thumb)
{
    // The value comes from the thumb's whole-pixel position, so callers must move the thumb before
    // calling this.
    const auto p = WidgetMath::travelProportion ((float) thumb.getY(), travelTop, travelBottom);
    const auto value = WidgetMath::truncateValue (WidgetMath::sendReturnValue (p));
    const auto shown = WidgetMath::sendReturnDecibels (p);

    const juce::Component::SafePointer<PelSendReturnPanel> self (this);
    // The thumb's identity selects the table entry, so anything other than the send thumb counts
    // as RETURN.
    storeAndSend (&thumb == sendThumb.get() ? sendEntry : returnEntry, value);
    // The bubble appears even if storeAndSend found no state, but not once the panel is gone,
    // since the thumb reference would then dangle.
    if (self != nullptr)
        WidgetServices::get().showTips (&thumb, WidgetMath::formatTwoDecimals (shown, "dB"), bubbleLeft);
}

void PelSendReturnPanel::showHover (juce::Point<int> p)
{
    for (auto* t : { sendThumb.get(), returnThumb.get() })
        t->setImage (thumbHit (t, p) ? thumbOverImage : thumbNormalImage);
}

void PelSendReturnPanel::mouseMove (const juce::MouseEvent& e) { showHover (e.getPosition()); }

void PelSendReturnPanel::mouseDown (const juce::MouseEvent& e)
{
    for (auto* t : { sendThumb.get(), returnThumb.get() })
    {
        if (thumbHit (t, e.getPosition()))
        {
            // Pressing just selects the thumb; no value changes until a drag or double click
            // follows.
            draggedThumb = t;
            t->setImage (thumbDownImage);
        }
    }
}

void PelSendReturnPanel::mouseDrag (const juce::MouseEvent& e)
{
    // Matching against the owned thumbs recovers the ImageComponent type. A drag begun off the
    // thumbs leaves draggedThumb null, which matches neither, and is ignored.
    auto* thumb = draggedThumb == sendThumb.get()     ? sendThumb.get()
                  : draggedThumb == returnThumb.get() ? returnThumb.get()
                                                      : nullptr;
    if (thumb == nullptr)
        return;

    const auto y = WidgetMath::dragThumbPosition (e.getPosition().y, thumb->getHeight(), travelTop, travelBottom);
    thumb->setTopLeftPosition (thumb->getX(), (int) y);
    thumbMoved (*thumb);
}

void PelSendReturnPanel::mouseUp (const juce::MouseEvent& e)
{
    // Replaces the pressed picture with the lit or plain one, depending on where the button was
    // released.
    showHover (e.getPosition());
    draggedThumb = nullptr;
}

void PelSendReturnPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<PelSendReturnPanel> self (this);
    for (auto* t : { sendThumb.get(), returnThumb.get() })
    {
        // Handling the previous thumb may have deleted the panel, and the pointers copied into the
        // loop's list with it, so this check precedes any use of t.
        if (self == nullptr)
            return;

        if (thumbHit (t, e.getPosition()))
        {
            // Moves the thumb to y 139 for the default of 50; thumbMoved then derives the value
            // from there, as it does for a drag.
            placeAtRaw (*t, (int) defaultValue);
            thumbMoved (*t);
        }
    }
}

void PelSendReturnPanel::buttonClicked (juce::Button* button)
{
    if (modeToggle == nullptr || button != modeToggle.get())
        return;

    // The button has already flipped when this runs, so its state is the new one: 1 for BRANCH, 0
    // for SERIAL.
    storeAndSend (modeEntry, modeToggle->getToggleState() ? 1 : 0);
}

// The subclasses differ from the base in the description they pass and, for the two with a switch,
// in exposing setBranchMode.
PelSendReturnComponent::PelSendReturnComponent() : PelSendReturnPanel (sharedSendReturn) {}
PelSendReturnComponentKR58::PelSendReturnComponentKR58() : PelSendReturnPanel (kr58SendReturn) {}
PelSendReturnComponentKR58MK2::PelSendReturnComponentKR58MK2() : PelSendReturnPanel (kr58Mk2SendReturn) {}
