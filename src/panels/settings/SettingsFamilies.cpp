/*
 * Implements three kinds of settings page on top of SettingsPage, which differ in how a change
 * reaches the device. KrSettingsPage writes into the user data and sends the whole system block,
 * gathering fader and knob moves on a timer. MicSettingsPage sends moves as control changes or as
 * the block, depending on its profile, and may use the timer to poll the CPU load.
 * Tvb550SettingsPage sends control changes at once and stores values only on commit. In all three,
 * showValues displays stored values, while commitValues and restoreSaved settle or undo the edits.
 */
#include "panels/settings/SettingsPage.h"

#include "app/LanguageManager.h"
#include "panels/settings/SettingsRules.h"
#include "protocol/MicSystemSettings.h"
#include "protocol/BootPictureSystemSettings.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataBase.h"
#include "protocol/tvb550/UserData.h"
#include "transport/NotificationId.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"
#include "widgets/PelToggle.h"

using settingslayout::Ctl;
using namespace settingsrules;

namespace
{
constexpr int midiChannel = 1;
constexpr int cpuPollMs = 1000;
constexpr int defaultLevel = 50;
constexpr int defaultKnob = 50;
constexpr int tvbDefaultLevel = 12;

// Controller-table entries of the settings that go as control changes.
constexpr int entryMicVolume = 86;
// The four entries from microphone volume to aux in must stay consecutive and in this order,
// because MicSettingsPage::otherNotification adds 0 to 3 to the first one: 86 + 2 = 88 belongs to
// the gate decay knob.
constexpr int entryGateThreshold = 87;
constexpr int entryGateDecay = 88;
constexpr int entryAuxIn = 89;
constexpr int entryRecording = 90;
constexpr int entryPlayback = 91;
constexpr int micHoldMs = 5;

// TVB-550 controllers.
constexpr int tvbRoutingCc = 67;
constexpr int tvbRecordingCc = 68;
constexpr int tvbPlaybackCc = 69;
constexpr int tvbHoldMs = 20;

// Bytes of the KR system block the families name.
struct Mic : MicSystemSettings<Mic>
{
};
// Mic is an empty type that only gives access to the byte positions declared in the settings
// templates; no object of it is needed.
constexpr int dryWetByte = BootPictureSystemSettings<Mic>::systemDryWet;

// Without an engine the value is dropped silently. Callers get no result, so what they store in
// the user data does not show that anything was sent.
void sendControl (int controller, int value, int holdMs)
{
    if (auto* engine = PelMidi::getInstance()->engine)
        engine->sendControlChange (midiChannel, controller, value, false, holdMs, true);
}

/** Notification 31's int: controller x 256 + value. */
std::pair<int, int> controllerAndValue (const void* data, int size)
{
    // Missing or short data gives controller -1, which no unpacked controller can equal, as those
    // lie between 0 and 255.
    if (data == nullptr || size < (int) sizeof (int))
        return { -1, 0 };
    const int packed = *static_cast<const int*> (data);
    // Example: 17164 is 67 x 256 + 12, so the shift gives controller 67 and the mask gives value
    // 12.
    return { (packed >> 8) & 0xff, packed & 0xff };
}
} // namespace

//==============================================================================
KrSettingsPage::KrSettingsPage (const settingslayout::Profile& p, PelMidiTransmissionBase& protocolObject)
    : SettingsPage (p), protocol (protocolObject), state (protocolObject.getUserData())
{
    // build() is called here and not in the base constructor: only in this body are protocol and
    // state bound and do virtual calls reach this class's overrides.
    build();
}

// The preferences are saved in this destructor because the base destructor could no longer reach
// the override, and state would be gone with this part of the object.
KrSettingsPage::~KrSettingsPage() { savePreferences(); }

// Takes the values that restoreSaved writes back. A setting added to the page has to appear in
// both methods, or cancelling will not undo it.
void KrSettingsPage::saveCopy()
{
    saved.recording = state.getUsbRecordingLevel();
    saved.playback = state.getUsbPlaybackLevel();
    saved.routing = state.getSystemRoutingMode();
    saved.dryWet = state.getSystemByte (dryWetByte);
    saved.loopback = state.getSystemLoopback();
    saved.outputPair34 = state.getSystemOutputPair34();
    saved.wetSync = state.getSystemWetSyncInput34();
}

void KrSettingsPage::showValues()
{
    showLevels (state.getUsbRecordingLevel(), state.getUsbPlaybackLevel());

    // All four dependent toggles start disabled and the switch enables those of the current mode.
    // A mode outside the three therefore leaves them all disabled and the mode toggles untouched.
    // The states are set without notification, so that showing values does not count as a click
    // and send the block.
    for (auto id : { Ctl::loopbackToggle, Ctl::wetSyncToggle, Ctl::outputPair12Toggle, Ctl::outputPair34Toggle })
        setEnabledControl (id, false);

    switch (state.getSystemRoutingMode())
    {
        case krNormal:
            setEnabledControl (Ctl::loopbackToggle, true);
            setOn (Ctl::normalToggle, true, juce::dontSendNotification);
            break;
        case krReamp:
            setEnabledControl (Ctl::outputPair12Toggle, true);
            setEnabledControl (Ctl::outputPair34Toggle, true);
            setOn (Ctl::reampToggle, true, juce::dontSendNotification);
            break;
        case krDryOut:
            setEnabledControl (Ctl::wetSyncToggle, true);
            setOn (Ctl::dryOutToggle, true, juce::dontSendNotification);
            break;
        default: break;
    }

    const bool pair34 = state.getSystemOutputPair34();
    setOn (Ctl::loopbackToggle, state.getSystemLoopback(), juce::dontSendNotification);
    setOn (Ctl::wetSyncToggle, state.getSystemWetSyncInput34(), juce::dontSendNotification);
    setOn (Ctl::outputPair12Toggle, ! pair34, juce::dontSendNotification);
    setOn (Ctl::outputPair34Toggle, pair34, juce::dontSendNotification);
    knob (Ctl::dryWetKnob)->setValue (state.getSystemByte (dryWetByte), false);
}

// Both faders are stored whichever one moved, so the argument is not needed. The send is left to
// the timer, since a drag can report many positions in a short time.
void KrSettingsPage::levelMoved (PelSettingVolumeComponent*)
{
    state.setUsbRecordingLevel ((uint8_t) slider (Ctl::recordingSlider)->getValue());
    state.setUsbPlaybackLevel ((uint8_t) slider (Ctl::playbackSlider)->getValue());
    schedulePending();
}

void KrSettingsPage::knobMoved (Ctl id, int value)
{
    if (id != Ctl::dryWetKnob)
        return;
    state.setSystemByte (dryWetByte, (uint8_t) value);
    schedulePending();
}

void KrSettingsPage::toggleClicked (Ctl id)
{
    // Enables the listed toggles and disables the rest of the four, so each mode names only what
    // it allows: Re-amp keeps the two output pairs and blocks loopback and wet sync.
    auto enableOnly = [this] (std::initializer_list<Ctl> enabled) {
        for (auto c : { Ctl::loopbackToggle, Ctl::wetSyncToggle, Ctl::outputPair12Toggle, Ctl::outputPair34Toggle })
            setEnabledControl (c, std::find (enabled.begin(), enabled.end(), c) != enabled.end());
    };

    switch (id)
    {
        case Ctl::normalToggle:
            enableOnly ({ Ctl::loopbackToggle });
            // This asks for a notification, unlike showValues, because within this method only the
            // wetSyncToggle case writes the stored flag. A silent change would clear the picture
            // but leave the flag set in the next block. The same holds for the other dependent
            // toggles changed below.
            setOn (Ctl::wetSyncToggle, false, juce::sendNotificationSync);
            state.setSystemRoutingMode (krNormal);
            break;
        case Ctl::reampToggle:
            enableOnly ({ Ctl::outputPair12Toggle, Ctl::outputPair34Toggle });
            setOn (Ctl::loopbackToggle, false, juce::sendNotificationSync);
            setOn (Ctl::wetSyncToggle, false, juce::sendNotificationSync);
            setOn (Ctl::outputPair12Toggle, true, juce::sendNotificationSync);
            state.setSystemRoutingMode (krReamp);
            break;
        case Ctl::dryOutToggle:
            enableOnly ({ Ctl::wetSyncToggle });
            setOn (Ctl::loopbackToggle, false, juce::sendNotificationSync);
            state.setSystemRoutingMode (krDryOut);
            break;
        case Ctl::loopbackToggle: state.setSystemLoopback (isOn (Ctl::loopbackToggle)); break;
        case Ctl::wetSyncToggle: state.setSystemWetSyncInput34 (isOn (Ctl::wetSyncToggle)); break;
        case Ctl::outputPair12Toggle: state.setSystemOutputPair34 (false); break;
        case Ctl::outputPair34Toggle: state.setSystemOutputPair34 (true); break;
        default: return;
    }
    // The mode is stored after the dependent toggles have been changed, so this block carries the
    // new mode together with their new values. Ids without a case have returned above and send
    // nothing.
    protocol.setSystemSet();
}

void KrSettingsPage::tick() { sendPending(); }

void KrSettingsPage::schedulePending()
{
    // Moves are gathered for one timer period; the page keeps no timer while nothing waits.
    ++pendingSends;
    // A running timer is not restarted. Restarting it on every move would put off the send until
    // the drag pauses; this way a long drag still updates the device once per period.
    if (! isTimerRunning())
        startTimer (pendingTimerMs);
}

// Makes the timer a single shot by stopping it first. The counter matters only as zero or not: ten
// moves within a period leave it at 10 and cause one block, which is enough because the user data
// already holds the latest values.
void KrSettingsPage::sendPending()
{
    stopTimer();
    if (pendingSends == 0)
        return;
    pendingSends = 0;
    protocol.setSystemSet();
}

// Puts the whole copy back into the user data before the single send, so the device never receives
// a mix of old and new settings from here. A timer still running finds the counter at zero on its
// next tick and just stops.
void KrSettingsPage::restoreSaved()
{
    state.setUsbRecordingLevel (saved.recording);
    state.setUsbPlaybackLevel (saved.playback);
    state.setSystemRoutingMode (saved.routing);
    state.setSystemByte (dryWetByte, saved.dryWet);
    state.setSystemLoopback (saved.loopback);
    state.setSystemOutputPair34 (saved.outputPair34);
    state.setSystemWetSyncInput34 (saved.wetSync);
    pendingSends = 0; // the block below carries the restored values
    protocol.setSystemSet();
}

// Toggles have sent their block at the click, so only waiting moves are left to settle here; with
// none waiting nothing is sent.
void KrSettingsPage::commitValues()
{
    // A fader or knob move within the last timer period has not reached the device yet.
    sendPending();
}

// Nothing here writes to the user data or sends, so the reset depends on the notifications
// reaching toggleClicked, levelMoved and knobMoved. Normal comes first because its case enables
// the loopback toggle that is cleared next.
void KrSettingsPage::resetValues()
{
    setOn (Ctl::normalToggle, true, juce::sendNotificationSync);
    setOn (Ctl::loopbackToggle, false, juce::sendNotificationSync);
    slider (Ctl::recordingSlider)->setValue (defaultLevel, true);
    slider (Ctl::playbackSlider)->setValue (defaultLevel, true);
    knob (Ctl::dryWetKnob)->setValue ((float) defaultKnob, true);
}

void KrSettingsPage::otherNotification (int id, void*, int)
{
    if (id != NOTIFY_CPU_LOAD)
        return;
    // The labels are looked up with a null check because a profile of this family need not have
    // them. This page only shows loads that arrive and does not request any itself.
    if (auto* l = label (Ctl::cpu1Label))
        l->setText (juce::String::formatted ("CPU1:%d%%", state.getCpuLoad1()), juce::dontSendNotification);
    if (auto* l = label (Ctl::cpu2Label))
        l->setText (juce::String::formatted ("CPU2:%d%%", state.getCpuLoad2()), juce::dontSendNotification);
}

uint8_t* KrSettingsPage::preferences() { return state.getAppPreferences()->bytes; }
void KrSettingsPage::savePreferences() { state.saveAppPreferences(); }
juce::String KrSettingsPage::firmwareVersion() { return state.getFirmwareVersion(); }

//==============================================================================
MicSettingsPage::MicSettingsPage (const settingslayout::Profile& p, PelMidiTransmissionBase& protocolObject)
    : SettingsPage (p), protocol (protocolObject), state (protocolObject.getUserData())
{
    // After build() the first CPU request goes out at once, so the labels need not wait a full
    // timer period; tick repeats it every 1000 ms. Profiles that do not poll start no timer here.
    build();
    if (profile.pollsCpu)
    {
        protocol.getCPU();
        startTimer (cpuPollMs);
    }
}

// Saved here for the same reason as in KrSettingsPage: the override and the state reference are
// still usable at this point.
MicSettingsPage::~MicSettingsPage() { savePreferences(); }

// Looks up the controller number assigned to a table entry. The length check and the read happen
// under one lock, so they belong to the same table. An entry beyond the model's table gives -1,
// which callers must test before use; a negative entry is not checked for.
int MicSettingsPage::controllerAt (int entry) const
{
    const juce::ScopedLock sl (state.getLock());
    if (entry >= state.getModel().midiTableSize)
        return -1;
    return state.getMidiCCTable()[entry];
}

// A model whose table lacks the entry gets no message. The caller stores the value in the user
// data regardless, so it can still travel with the system block.
void MicSettingsPage::sendTableControl (int entry, int value)
{
    const auto controller = controllerAt (entry);
    if (controller >= 0)
        sendControl (controller, value, micHoldMs);
}

void MicSettingsPage::saveCopy()
{
    saved.recording = state.getUsbRecordingLevel();
    saved.playback = state.getUsbPlaybackLevel();
    saved.routing = state.getSystemRoutingMode();
    saved.loopback = state.getSystemLoopback();
    // The microphone bytes are read only for profiles with these knobs; otherwise the saved fields
    // keep their initial values, and restoreSaved skips them under the same condition.
    if (profile.hasMicKnobs)
    {
        saved.micVolume = state.getSystemByte (Mic::systemMicVolume);
        saved.gateThreshold = state.getSystemByte (Mic::systemMicGateThreshold);
        saved.gateDecay = state.getSystemByte (Mic::systemMicGateDecay);
        saved.auxIn = state.getSystemByte (Mic::systemAuxInVolume);
    }
}

void MicSettingsPage::showValues()
{
    showLevels (state.getUsbRecordingLevel(), state.getUsbPlaybackLevel());

    // The knobs are filled from the saved copy, not from the user data as the faders are, so
    // saveCopy has to run before this method.
    if (profile.hasMicKnobs)
    {
        knob (Ctl::micVolumeKnob)->setValue (saved.micVolume, false);
        knob (Ctl::gateThresholdKnob)->setValue (saved.gateThreshold, false);
        knob (Ctl::gateDecayKnob)->setValue (saved.gateDecay, false);
        knob (Ctl::auxInVolumeKnob)->setValue (saved.auxIn, false);
    }

    if (profile.hasRouting)
    {
        // Loopback is offered in Normal mode alone: it is hidden first and shown again by that
        // case. A profile without routing skips this and leaves the toggle's visibility as it is.
        setShown (Ctl::loopbackToggle, false);
        switch (state.getSystemRoutingMode())
        {
            case krNormal:
                setShown (Ctl::loopbackToggle, true);
                setOn (Ctl::normalToggle, true, juce::dontSendNotification);
                break;
            case krReamp: setOn (Ctl::reampToggle, true, juce::dontSendNotification); break;
            case krDryOut: setOn (Ctl::dryOutToggle, true, juce::dontSendNotification); break;
            default: break;
        }
    }
    setOn (Ctl::loopbackToggle, state.getSystemLoopback(), juce::dontSendNotification);
    // The label copies the toggle's visibility instead of testing the mode again, so the two
    // cannot disagree, also for profiles without routing.
    setShown (Ctl::loopbackLabel, find (Ctl::loopbackToggle)->isVisible());
}

// Profiles that send the block store both faders and send at every move, without the gathering
// timer of KrSettingsPage. The others send one control change for the fader that moved and store
// its value, which commitValues later sends in the block.
void MicSettingsPage::levelMoved (PelSettingVolumeComponent* s)
{
    if (profile.slidersSendBlock)
    {
        state.setUsbRecordingLevel ((uint8_t) slider (Ctl::recordingSlider)->getValue());
        state.setUsbPlaybackLevel ((uint8_t) slider (Ctl::playbackSlider)->getValue());
        protocol.setSystemSet();
        return;
    }

    const auto v = s->getValue();
    if (s == slider (Ctl::recordingSlider))
    {
        sendTableControl (entryRecording, v);
        state.setUsbRecordingLevel ((uint8_t) v);
    }
    else
    {
        sendTableControl (entryPlayback, v);
        state.setUsbPlaybackLevel ((uint8_t) v);
    }
}

void MicSettingsPage::knobMoved (Ctl id, int value)
{
    struct KnobRow
    {
        Ctl knob;
        int byte;
        int entry;
    };
    // Ties each knob to its byte in the system block and to its controller-table entry. A gate
    // threshold of 30, for example, is stored in its byte and sent on whatever controller entry 87
    // holds. An id that is not listed changes nothing.
    static const KnobRow knobs[] = { { Ctl::micVolumeKnob, Mic::systemMicVolume, entryMicVolume },
                                     { Ctl::gateThresholdKnob, Mic::systemMicGateThreshold, entryGateThreshold },
                                     { Ctl::gateDecayKnob, Mic::systemMicGateDecay, entryGateDecay },
                                     { Ctl::auxInVolumeKnob, Mic::systemAuxInVolume, entryAuxIn } };
    for (const auto& k : knobs)
    {
        if (k.knob != id)
            continue;
        state.setSystemByte (k.byte, (uint8_t) value);
        sendTableControl (k.entry, value);
    }
}

void MicSettingsPage::toggleClicked (Ctl id)
{
    uint8_t mode = 0;
    switch (id)
    {
        case Ctl::reampToggle:
        case Ctl::dryOutToggle:
            setShown (Ctl::loopbackToggle, false);
            setShown (Ctl::loopbackLabel, false);
            // The notification is wanted here: the loopbackToggle case is the one that stores the
            // cleared flag. Hiding the toggle alone would leave loopback set in the user data
            // while another mode is active.
            setOn (Ctl::loopbackToggle, false, juce::sendNotificationSync);
            mode = id == Ctl::reampToggle ? krReamp : krDryOut;
            break;
        case Ctl::normalToggle:
            setShown (Ctl::loopbackToggle, true);
            setShown (Ctl::loopbackLabel, true);
            mode = krNormal;
            break;
        case Ctl::loopbackToggle:
            state.setSystemLoopback (isOn (Ctl::loopbackToggle));
            protocol.setSystemSet();
            // Returns early because mode is still 0 here and would overwrite the stored routing
            // mode below.
            return;
        default: return;
    }
    state.setSystemRoutingMode (mode);
    protocol.setSystemSet();
}

// Undoes all edits with one block, even those that went out as separate control changes, because
// the user data holds every restored value by the time of the send.
void MicSettingsPage::restoreSaved()
{
    state.setUsbRecordingLevel (saved.recording);
    state.setUsbPlaybackLevel (saved.playback);
    state.setSystemRoutingMode (saved.routing);
    state.setSystemLoopback (saved.loopback);
    if (profile.hasMicKnobs)
    {
        state.setSystemByte (Mic::systemMicVolume, saved.micVolume);
        state.setSystemByte (Mic::systemMicGateThreshold, saved.gateThreshold);
        state.setSystemByte (Mic::systemMicGateDecay, saved.gateDecay);
        state.setSystemByte (Mic::systemAuxInVolume, saved.auxIn);
    }
    protocol.setSystemSet();
}

void MicSettingsPage::commitValues()
{
    // Where faders send the block, each move has already delivered it. Elsewhere they went out as
    // control changes, so the block is sent once now with the stored values.
    if (! profile.slidersSendBlock)
        protocol.setSystemSet();
}

// As in KrSettingsPage, the reset works through the notifications and the usual handlers. The gate
// threshold goes to 0 while the other three knobs go to 50.
void MicSettingsPage::resetValues()
{
    setOn (Ctl::normalToggle, true, juce::sendNotificationSync);
    setOn (Ctl::loopbackToggle, false, juce::sendNotificationSync);
    slider (Ctl::recordingSlider)->setValue (defaultLevel, true);
    slider (Ctl::playbackSlider)->setValue (defaultLevel, true);
    if (! profile.hasMicKnobs)
        return;
    knob (Ctl::micVolumeKnob)->setValue ((float) defaultKnob, true);
    knob (Ctl::gateThresholdKnob)->setValue (0.0f, true);
    knob (Ctl::gateDecayKnob)->setValue ((float) defaultKnob, true);
    knob (Ctl::auxInVolumeKnob)->setValue ((float) defaultKnob, true);
}

void MicSettingsPage::otherNotification (int id, void* data, int size)
{
    if (id == NOTIFY_MIDI_CC_RECEIVED && profile.hasMicKnobs)
    {
        const auto [controller, value] = controllerAndValue (data, size);
        const Ctl knobs[] = { Ctl::micVolumeKnob, Ctl::gateThresholdKnob, Ctl::gateDecayKnob, Ctl::auxInVolumeKnob };
        for (int i = 0; i < 4; ++i)
        {
            // Both sides can be -1, from bad data and from an entry the model lacks, so the first
            // test keeps them from matching each other. With i = 1 the lookup uses entry 87 and a
            // match moves the gate threshold knob.
            if (controller >= 0 && controller == controllerAt (entryMicVolume + i))
            {
                // The knob is set with false, as in showValues; a change reported as a user's move
                // would send the same controller back to the device.
                knob (knobs[i])->setValue ((float) value, false);
                break;
            }
        }
    }
    else if (id == NOTIFY_CPU_LOAD && profile.pollsCpu)
    {
        // The labels are used without a null check, so a profile with pollsCpu set must also lay
        // out both CPU labels.
        label (Ctl::cpu1Label)->setText (juce::translate ("CPU1") + juce::String::formatted (":%d%%", state.getCpuLoad1()),
                                         juce::dontSendNotification);
        label (Ctl::cpu2Label)->setText (juce::translate ("CPU2") + juce::String::formatted (":%d%%", state.getCpuLoad2()),
                                         juce::dontSendNotification);
    }
}

void MicSettingsPage::tick()
{
    if (profile.pollsCpu)
        protocol.getCPU();
}

uint8_t* MicSettingsPage::preferences() { return state.getAppPreferences()->bytes; }
void MicSettingsPage::savePreferences() { state.saveAppPreferences(); }
juce::String MicSettingsPage::firmwareVersion() { return state.getFirmwareVersion(); }

//==============================================================================
Tvb550SettingsPage::Tvb550SettingsPage() : SettingsPage (settingslayout::tvb550Profile()) { build(); }

Tvb550SettingsPage::~Tvb550SettingsPage() { savePreferences(); }

// The device keeps mode and loopback in one number, so the fourth mode ticks two toggles. It
// returns early to skip the line at the end that clears Loopback for the other three modes; an
// unknown mode changes no toggle.
void Tvb550SettingsPage::showValues()
{
    auto* data = UserData::getInstance();
    showLevels (data->getUsbRecordingLevel(), data->getUsbPlaybackLevel());

    switch (data->getSystemRoutingMode())
    {
        case tvbNormal: setOn (Ctl::normalToggle, true, juce::dontSendNotification); break;
        case tvbReamp: setOn (Ctl::reampToggle, true, juce::dontSendNotification); break;
        case tvbDryOut: setOn (Ctl::dryOutToggle, true, juce::dontSendNotification); break;
        case tvbNormalLoopback:
            setOn (Ctl::normalToggle, true, juce::dontSendNotification);
            setOn (Ctl::loopbackToggle, true, juce::dontSendNotification);
            return;
        default: return;
    }
    setOn (Ctl::loopbackToggle, false, juce::dontSendNotification);
}

// Only the device hears the move. The stored level stays as it was until commitValues, which is
// what lets restoreSaved go back to it.
void Tvb550SettingsPage::levelMoved (PelSettingVolumeComponent* s)
{
    sendControl (s == slider (Ctl::recordingSlider) ? tvbRecordingCc : tvbPlaybackCc, s->getValue(), tvbHoldMs);
}

void Tvb550SettingsPage::toggleClicked (Ctl id)
{
    if (! isOn (id))
        return; // the toggle its radio group turned off, or Loopback unticked
    switch (id)
    {
        case Ctl::reampToggle:
            setOn (Ctl::loopbackToggle, false, juce::dontSendNotification);
            sendControl (tvbRoutingCc, tvbReamp, tvbHoldMs);
            break;
        case Ctl::normalToggle: sendControl (tvbRoutingCc, tvbNormal, tvbHoldMs); break;
        case Ctl::dryOutToggle:
            setOn (Ctl::loopbackToggle, false, juce::dontSendNotification);
            sendControl (tvbRoutingCc, tvbDryOut, tvbHoldMs);
            break;
        case Ctl::loopbackToggle:
            // Loopback exists only as a variant of Normal, so Normal is ticked along with it. This
            // is done silently, because a notification would run the normalToggle case and send
            // plain Normal as well.
            setOn (Ctl::normalToggle, true, juce::dontSendNotification);
            sendControl (tvbRoutingCc, tvbNormalLoopback, tvbHoldMs);
            break;
        default: break;
    }
}

// Stores what the toggles and faders show and sends all three values, changed or not. The current
// mode is passed along with the four toggle states. Each send reads the value back from UserData,
// so the device receives exactly what was stored.
void Tvb550SettingsPage::commitValues()
{
    auto* data = UserData::getInstance();
    data->setSystemRoutingMode (tvb550RoutingFromToggles (isOn (Ctl::reampToggle), isOn (Ctl::normalToggle),
                                                          isOn (Ctl::dryOutToggle), isOn (Ctl::loopbackToggle),
                                                          data->getSystemRoutingMode()));
    sendControl (tvbRoutingCc, data->getSystemRoutingMode(), tvbHoldMs);
    data->setUsbRecordingLevel (slider (Ctl::recordingSlider)->getValue());
    data->setUsbPlaybackLevel (slider (Ctl::playbackSlider)->getValue());
    sendControl (tvbRecordingCc, data->getUsbRecordingLevel(), tvbHoldMs);
    sendControl (tvbPlaybackCc, data->getUsbPlaybackLevel(), tvbHoldMs);
}

// No separate copy is needed: this class writes the stored values in commitValues alone, so
// sending them again returns the device to the state before the edits.
void Tvb550SettingsPage::restoreSaved()
{
    auto* data = UserData::getInstance();
    sendControl (tvbRecordingCc, data->getUsbRecordingLevel(), tvbHoldMs);
    sendControl (tvbPlaybackCc, data->getUsbPlaybackLevel(), tvbHoldMs);
    sendControl (tvbRoutingCc, data->getSystemRoutingMode(), tvbHoldMs);
}

// The faders go to 12 here, not to the 50 used by the other two families. The sends again depend
// on the notifications reaching toggleClicked and levelMoved.
void Tvb550SettingsPage::resetValues()
{
    setOn (Ctl::normalToggle, true, juce::sendNotificationSync);
    slider (Ctl::recordingSlider)->setValue (tvbDefaultLevel, true);
    slider (Ctl::playbackSlider)->setValue (tvbDefaultLevel, true);
}

void Tvb550SettingsPage::otherNotification (int id, void* data, int size)
{
    if (id != NOTIFY_MIDI_CC_RECEIVED)
        return;
    // Only the controller number decides; the value is not used, since refreshAll updates the page
    // as a whole. Data that cannot be unpacked gives -1 and matches none of the three.
    const auto controller = controllerAndValue (data, size).first;
    if (controller == tvbRoutingCc || controller == tvbRecordingCc || controller == tvbPlaybackCc)
        refreshAll();
}

uint8_t* Tvb550SettingsPage::preferences() { return UserData::getInstance()->getAppPreferences(); }
void Tvb550SettingsPage::savePreferences() { UserData::getInstance()->saveAppPreferences(); }
