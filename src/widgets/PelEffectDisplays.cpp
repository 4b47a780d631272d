/*
 * Implements four small effect displays that turn parameter values into pictures. The tube and the
 * light column listen on the message bus: a controller change is unpacked by a shared helper,
 * matched against their controllers and shown. The harmonist display and the wah pedal work the
 * other way, turning clicks, drags and wheel moves into new values that are sent to the device or
 * reported to listeners. The tube and the harmonist display find their controller through the
 * component ID, which therefore has to be set before they are used. The tube and the pedal also
 * need setImages() first, as they show no frame without it.
 */
#include "widgets/PelEffectDisplays.h"

#include "widgets/WidgetMath.h"

#include <cstring>

namespace
{
constexpr int midiChannel = 1;
constexpr int holdMs = 5;

constexpr int tubeWidth = 41;
constexpr int tubeHeight = 61;

constexpr int harmonistWidth = 51;
constexpr int harmonistHeight = 79;
// The buttons start where the panel ends, at y = 61, and their 18 pixels complete the full height
// of 79.
constexpr int harmonistPanelHeight = 61;
const juce::Rectangle<int> harmonistLeftButton (0, 61, 26, 18);
const juce::Rectangle<int> harmonistRightButton (27, 61, 26, 18);
// Also places the pedal picture of PelWahComponent, so a change here moves both displays.
const juce::Rectangle<int> ledBounds (5, 15, 42, 32);
constexpr int keyCount = 12;

// The array index is the key value sent to the device, so the order of both tables ties each value
// to its picture: key 0 shows the first entry, key 11 the last.
const char* const kr58KeyPictures[keyCount] = {
    "Harmonist_LED_KR58_1_png", "Harmonist_LED_KR58_2_png", "Harmonist_LED_KR58_3_png",
    "Harmonist_LED_KR58_4_png", "Harmonist_LED_KR58_5_png", "Harmonist_LED_KR58_6_png",
    "Harmonist_LED_KR58_7_png", "Harmonist_LED_KR58_8_png", "Harmonist_LED_KR58_9_png",
    "Harmonist_LED_KR58_10_png", "Harmonist_LED_KR58_11_png", "Harmonist_LED_KR58_12_png",
};
const char* const noteKeyPictures[keyCount] = {
    "Harmonist_LED_1_C_png",  "Harmonist_LED_2_C_J_png", "Harmonist_LED_3_D_png",   "Harmonist_LED_4_Eb_png",
    "Harmonist_LED_5_E_png",  "Harmonist_LED_6_F_png",   "Harmonist_LED_7_F_J_png", "Harmonist_LED_8_G_png",
    "Harmonist_LED_9_Ab_png", "Harmonist_LED_10_A_png",  "Harmonist_LED_11_Bb_png", "Harmonist_LED_12_B_png",
};

constexpr int wahWidth = 51;
constexpr int wahHeight = 61;
constexpr double wahRangeMax = 100.0;

constexpr int lightCount = 9;
constexpr int lightSide = 18;
constexpr int lightColumnHeight = 189;
// Top edges from top to bottom, with steps of 21 or 22 pixels. The last light ends at 171 + 18 =
// 189, the column height.
const int lightY[lightCount] = { 0, 21, 43, 64, 85, 107, 128, 149, 171 };
constexpr int middleLight = 4;
constexpr const char* lightOff = "__Light_Close_png";
constexpr const char* lightOn = "__Light_Open_png";

// Unpacks a controller change: the controller is in bits 8 to 15 and the value in bits 0 to 7, so
// 0x0b40 gives controller 11 and value 64. On false both outputs stay untouched. The data must
// hold at least one int, because its size is not checked here.
bool readControllerChange (int id, const void* data, int& controller, int& value)
{
    if (id != NOTIFY_PARAMETER_CC_CHANGED || data == nullptr)
        return false;

    int payload = 0;
    std::memcpy (&payload, data, sizeof (payload));
    controller = (payload >> 8) & 0xff;
    value = payload & 0xff;
    return true;
}

bool isKr58Family (int type) { return type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2; }

juce::Array<juce::Image> loadFrames (double frameCount, const juce::String& nameFormat,
                                     juce::NormalisableRange<double>& frameRange, juce::Component& owner)
{
    juce::Array<juce::Image> frames;
    // The range ends at the last frame index, so 21 frames give 20. A count of 0 gives -1, no
    // frames, and an owner that keeps its size.
    frameRange.end = frameCount - 1.0;
    const auto count = (int) frameCount;
    for (int i = 0; i < count; ++i)
    {
        auto picture = loadWidgetImage (formatFrameName (nameFormat, i));
        // Repeated for each frame, so the last picture decides the owner's final size.
        owner.setSize (picture.getWidth() / 2, picture.getHeight() / 2);
        frames.add (picture);
    }
    return frames;
}
} // namespace

//==============================================================================
ControlId ControlId::parse (const juce::String& componentId)
{
    // "3 17" gives module 3 and parameter 17. Without a space the whole text is read as the module
    // and the parameter is 0. Text after a second space is ignored.
    ControlId id;
    id.module = componentId.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    const auto rest = componentId.fromFirstOccurrenceOf (" ", false, false);
    id.parameter = rest.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    return id;
}

juce::String formatFrameName (const juce::String& pattern, int frame)
{
    const auto percent = pattern.indexOfChar ('%');
    if (percent < 0)
        return pattern;

    // One field of the form %[0][width]d, nothing else for printf to read.
    auto i = percent + 1;
    // A leading 0 selects zero padding and is not part of the width: in "%04d" the width is 4, and
    // frame 12 becomes "0012". With "%4d" the padding is spaces.
    const auto zeroPad = pattern[i] == '0';
    if (zeroPad)
        ++i;
    int width = 0;
    while (juce::CharacterFunctions::isDigit (pattern[i]))
        width = width * 10 + (pattern[i++] - '0');
    // Also catches a pattern that ends right after the percent sign or the digits, where the
    // character read is the terminating null.
    if (pattern[i] != 'd' && pattern[i] != 'i')
        return {};

    const auto tail = pattern.substring (i + 1);
    if (tail.containsChar ('%'))
        return {};

    constexpr int widestField = 16;
    auto number = juce::String (frame);
    if (width > widestField)
        return {};
    // Padding only lengthens: a number wider than the field is kept whole.
    if (number.length() < width)
        number = juce::String::repeatedString (zeroPad ? "0" : " ", width - number.length()) + number;

    return pattern.substring (0, percent) + number + tail;
}

//==============================================================================
PelAmpTubeComponent::PelAmpTubeComponent() : tubeImage (std::make_unique<juce::ImageComponent>())
{
    juce::PelMessageManager::getInstance()->addListener (this);
    addAndMakeVisible (*tubeImage);
    setSize (tubeWidth, tubeHeight);
}

PelAmpTubeComponent::~PelAmpTubeComponent()
{
    // Does not create the bus again if it is already gone at shutdown.
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->removeListener (this);
}

void PelAmpTubeComponent::setImages (double frameCount, const juce::String& nameFormat)
{
    frames = loadFrames (frameCount, nameFormat, frameRange, *this);
}

int PelAmpTubeComponent::controllerNumber (WidgetModelState& state) const
{
    // The ID is parsed on every call, so a component ID changed later takes effect at the next
    // update.
    const auto id = ControlId::parse (getComponentID());
    return state.getMidiCCNumber (id.module, (juce::uint8) id.parameter);
}

void PelAmpTubeComponent::updateFromPreset()
{
    // On other models, or without a model state, the method returns early and the last picture
    // stays.
    const auto type = WidgetServices::get().getDeviceType();
    auto* state = isKr58Family (type) ? WidgetServices::get().getModelState (type) : nullptr;
    if (state == nullptr)
        return;

    const auto v = state->getCurrentPresetValueByMidiCC ((juce::uint8) controllerNumber (*state), false);
    const auto index = WidgetMath::frameForValue (v, frameRange.end);
    // An index outside the loaded frames, as when setImages() has not run, becomes -1. The picture
    // is then an empty image and the child shrinks to 0 x 0.
    currentFrame = juce::isPositiveAndBelow (index, frames.size()) ? index : -1;

    const auto picture = currentFrame >= 0 ? frames.getReference (currentFrame) : juce::Image();
    tubeImage->setImage (picture);
    tubeImage->setSize (picture.getWidth() / 2, picture.getHeight() / 2);
}

void PelAmpTubeComponent::handleNotification (int id, void* data, int)
{
    int controller = 0, value = 0;
    if (! readControllerChange (id, data, controller, value))
        return;

    const auto type = WidgetServices::get().getDeviceType();
    auto* state = isKr58Family (type) ? WidgetServices::get().getModelState (type) : nullptr;
    // The payload carries 8 bits of controller number, so the looked-up number is cut to 8 bits
    // for the comparison. The value in the message is not used: updateFromPreset() reads the
    // preset, which must already hold the new value.
    if (state != nullptr && controller == (controllerNumber (*state) & 0xff))
        updateFromPreset();
}

void PelAmpTubeComponent::resized()
{
    tubeImage->setBounds (0, 0, proportionOfWidth (1.0f), proportionOfHeight (1.0f));
}

//==============================================================================
PelHarmonyLEDComponent::PelHarmonyLEDComponent (int type)
    : deviceType (type),
      background (std::make_unique<juce::ImageComponent>()),
      leftButton (std::make_unique<juce::ImageButton>()),
      rightButton (std::make_unique<juce::ImageButton>()),
      ledImage (std::make_unique<juce::ImageComponent>())
{
    // A type in neither group loads no key pictures. ledImages then stays empty, and indexing it
    // yields a null image, so the LED is blank.
    const char* const* names = isKr58Family (deviceType) ? kr58KeyPictures
                               : (deviceType == DEVICE_TYPE_TVB550 || deviceType == DEVICE_TYPE_KR916
                                  || deviceType == DEVICE_TYPE_KR212 || deviceType == DEVICE_TYPE_KR580MK2)
                                   ? noteKeyPictures
                                   : nullptr;
    if (names != nullptr)
        for (int i = 0; i < keyCount; ++i)
            ledImages.add (loadWidgetImage (names[i]));

    background->setImage (loadWidgetImage ("_Harmonist_LED_BG_png"));
    background->setBounds (0, 0, harmonistWidth, harmonistPanelHeight);

    const auto clear = juce::Colours::transparentBlack;
    auto setUp = [clear] (juce::ImageButton& b, const char* normal, const char* down)
    {
        const auto n = loadWidgetImage (normal);
        // The normal picture also serves as the mouse-over picture. The final alpha threshold of 0
        // makes the whole button rectangle clickable, transparent pixels included.
        b.setImages (false, true, true, n, 1.0f, clear, n, 1.0f, clear, loadWidgetImage (down), 1.0f, clear, 0.0f);
    };
    setUp (*leftButton, "Harmonist_Button_Left_n_png", "Harmonist_Button_Left_d_png");
    setUp (*rightButton, "Harmonist_Button_Right_n_png", "Harmonist_Button_Right_d_png");
    leftButton->setBounds (harmonistLeftButton);
    rightButton->setBounds (harmonistRightButton);
    ledImage->setBounds (ledBounds);
    ledImage->setImage (ledImages[keyIndex]);

    // The background is added first so that it lies behind the buttons and the LED.
    addAndMakeVisible (*background);
    addAndMakeVisible (*leftButton);
    addAndMakeVisible (*rightButton);
    addAndMakeVisible (*ledImage);
    leftButton->addListener (this);
    rightButton->addListener (this);
    setSize (harmonistWidth, harmonistHeight);
}

PelHarmonyLEDComponent::~PelHarmonyLEDComponent()
{
    leftButton->removeListener (this);
    rightButton->removeListener (this);
}

void PelHarmonyLEDComponent::setKey (int index)
{
    keyIndex = juce::jlimit (minKey, maxKey, index);
    ledImage->setImage (ledImages[keyIndex]);
}

void PelHarmonyLEDComponent::setActive (bool on)
{
    setEnabled (on);
    // isEnabled() also depends on the parents, so under a disabled parent the LED stays hidden
    // even when on is true. Visibility is worked out only at this call.
    ledImage->setVisible (isEnabled());
}

void PelHarmonyLEDComponent::buttonClicked (juce::Button* button)
{
    auto& services = WidgetServices::get();
    auto* state = services.getModelState (deviceType);

    // The TVB-550 keeps the number given to setCCNumber(). Other models look it up on each click,
    // and without a model state they keep the number they had.
    if (deviceType != DEVICE_TYPE_TVB550 && state != nullptr)
    {
        const auto id = ControlId::parse (getComponentID());
        ccNumber = state->getMidiCCNumber (id.module, (juce::uint8) id.parameter);
    }

    int k = 0;
    if (button == leftButton.get())
        k = keyIndex - 1;
    else if (button == rightButton.get())
        k = keyIndex + 1;
    else
        return;

    // setKey() would limit the key, but k itself is sent and stored below. Without this check, a
    // right click at key 11 would send 12.
    if (k < minKey || k > maxKey)
        return;

    setKey (k);
    services.sendControlChange (midiChannel, ccNumber, k, false, holdMs, true);
    if (state != nullptr)
        state->setCurrentPresetMidiCCValue ((juce::uint8) ccNumber, (juce::uint8) k);
}

//==============================================================================
PelWahComponent::PelWahComponent()
    : background (std::make_unique<juce::ImageComponent>()), pedalImage (std::make_unique<juce::ImageComponent>())
{
    background->setBounds (0, 0, wahWidth, wahHeight);
    pedalImage->setBounds (ledBounds);
    for (auto* child : { background.get(), pedalImage.get() })
    {
        // Lets presses and drags on the pictures reach this component, which handles them.
        child->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*child);
    }
    setSize (wahWidth, wahHeight);
}

PelWahComponent::~PelWahComponent() = default;

void PelWahComponent::setImages (double frameCount, const juce::String& nameFormat)
{
    frames = loadFrames (frameCount, nameFormat, frameRange, *this);
}

void PelWahComponent::setValue (int newValue, bool notify)
{
    // Stored without limiting and before the listeners run, so they read the new position from
    // getValue(). The mouse handlers keep it within 0 to 100; other callers must do so themselves.
    value = newValue;
    const auto index = WidgetMath::frameForValue (value, frameRange.end);
    currentFrame = juce::isPositiveAndBelow (index, frames.size()) ? index : -1;

    const auto picture = currentFrame >= 0 ? frames.getReference (currentFrame) : juce::Image();
    pedalImage->setImage (picture);
    pedalImage->setSize (picture.getWidth() / 2, picture.getHeight() / 2);

    if (notify)
        listeners.call (*this, [this] (Listener& l) { l.wahValueChanged (this); });
}

void PelWahComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    mouseDownPosition = e.position;
    // Each drag event is computed from this starting value and the press position, so the cut to
    // whole numbers in mouseDrag() does not add up over a long drag.
    dragStartValue = dragValue = value;
}

void PelWahComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto atPress = WidgetMath::proportionOf (0.0, wahRangeMax, dragStartValue);
    dragValue = WidgetMath::valueAt (0.0, wahRangeMax,
                                     WidgetMath::linearDragProportion (atPress, mouseDownPosition, e.position));
    // The cast drops the fraction. One pixel is worth half a position, so successive events can
    // report the same value.
    setValue ((int) dragValue, true);
}

void PelWahComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Limited here because setValue() does not do it. At either end, a further wheel step still
    // notifies with the unchanged position.
    const auto v = juce::jlimit (0.0, wahRangeMax, (double) value + WidgetMath::wheelStep (wheel.deltaY));
    setValue ((int) v, true);
}

//==============================================================================
PelWahmmyLightComponent::PelWahmmyLightComponent()
{
    juce::PelMessageManager::getInstance()->addListener (this);

    for (int i = 0; i < lightCount; ++i)
    {
        auto light = std::make_unique<juce::ImageComponent>();
        light->setBounds (0, lightY[i], lightSide, lightSide);
        addAndMakeVisible (*light);
        // The plain pointer is taken before the move below empties light. Ownership goes to the
        // lights vector, and the arrays only refer to it.
        allLights.add (light.get());
        lights.push_back (std::move (light));
        lit.add (false);
    }

    // Both columns start at the middle light and run outward, 4 to 0 and 4 to 8, so each holds
    // five lights and shares the middle one.
    for (int i = middleLight; i >= 0; --i)
        upLights.add (allLights[i]);
    for (int i = middleLight; i < lightCount; ++i)
        downLights.add (allLights[i]);

    setSize (lightSide, lightColumnHeight);
}

PelWahmmyLightComponent::~PelWahmmyLightComponent()
{
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->removeListener (this);
}

void PelWahmmyLightComponent::setLevel (int newLevel)
{
    level = newLevel;
    refreshLights();
}

void PelWahmmyLightComponent::setMode (int newMode)
{
    mode = newMode;
    refreshLights();
}

void PelWahmmyLightComponent::refreshLights()
{
    const auto dark = loadWidgetImage (lightOff);
    const auto bright = loadWidgetImage (lightOn);
    // Everything goes dark first, so lights from a higher level or the other direction do not
    // remain lit.
    for (int i = 0; i < lightCount; ++i)
    {
        allLights[i]->setImage (dark);
        lit.set (i, false);
    }

    const auto& column = mode != 0 ? upLights : downLights;
    // The count must not exceed 5, since column[i] is null past the end. With 3 lights and a mode
    // other than 0, lights 4, 3 and 2 are lit.
    const auto n = WidgetMath::wahLightCount (level);
    for (int i = 0; i < n; ++i)
    {
        column[i]->setImage (bright);
        // The column counts from the middle, while lit counts from the top, so the position is
        // looked up in allLights.
        lit.set (allLights.indexOf (column[i]), true);
    }
}

juce::Array<bool> PelWahmmyLightComponent::getLitLights() const { return lit; }

void PelWahmmyLightComponent::handleNotification (int id, void* data, int)
{
    int controller = 0, value = 0;
    if (! readControllerChange (id, data, controller, value))
        return;

    // If both numbers are equal, as with the default of 0, the value is taken as the level. Other
    // controllers change nothing, and the refresh repeats the stored state.
    if (controller == levelCCNumber)
        level = value;
    else if (controller == modeCCNumber)
        mode = value;

    refreshLights();
}
