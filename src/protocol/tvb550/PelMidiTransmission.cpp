/*
 * Runs the exchanges with the device: the start-up read-out, preset writes and swaps, impulse
 * response transfers, and preset import and export. Requests leave through send with a checker
 * that returns 0 to accept a reply and -1 to pass it over, while messages delivered to the
 * listener are sorted by length. Both routes store what they learn in UserData and then post
 * notifications after a delay. Imports and exports run as chains: a step is parked in pendingStep,
 * taken once by an acknowledgement or end packet, and parks the next one. currentSlot,
 * exportSlots, downloadedBlock and importTransfer carry the chain's state between steps, and a
 * currentSlot of -1 means no chain is under way.
 */
#include "protocol/tvb550/PelMidiTransmission.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/core/AppInfo.h"
#include "app/core/CommonText.h"
#include "app/core/ModelerConfig.h"
#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "protocol/IRWavFile.h"
#include "protocol/TransferReports.h"
#include "protocol/tvb550/IRPacketBuilder.h"
#include "protocol/tvb550/Tvb550Sysex.h"
#include "protocol/tvb550/UserData.h"
#include "spectrum/IRNormalizer.h"
#include "transport/NotificationId.h"
#include "transport/WavConverter.h"

using namespace tvb550;

namespace
{
/** Controllers the device sends (and the program sends back on channel 1). */
enum Controller : int
{
    // Upper bound of the module controllers rather than a controller of its own, which is why it
    // shares the value 10 with CC_MICROPHONE.
    CC_LAST_MODULE = 10,
    CC_CABINET = 9,
    CC_MICROPHONE = 10,
    CC_FIRST_PARAMETER = 11,
    CC_LAST_PARAMETER = 58,
    CC_MIC_POSITION = 59,
    CC_SELECT_PRESET = 60,
    CC_TOGGLE = 62,
    CC_SELECTED_MODULE = 66,
    CC_ROUTING_MODE = 67,
    CC_USB_RECORDING = 68,
    CC_USB_PLAYBACK = 69,
    CC_CABINET_LEVEL = 71,
    CC_FACTORY_RESTORE = 72,
    CC_BYTE_99 = 73,
    CC_EXTRA_PARAMETER = 74
};

// The low four bits of a MIDI status byte hold the channel, so masking them off matches a control
// change on any channel: 0xB3 & 0xF0 gives 0xB0.
constexpr uint8_t statusMask = 0xF0;
constexpr uint8_t controlChangeStatus = 0xB0;

/** Positions in the device's module messages. */
constexpr int moduleAt = 9;
constexpr int moduleStateAt = 10;
// Start of a block of UserData::moduleGroupSize bytes that is copied into the preset as a whole.
constexpr int moduleGroupAt = 11;
constexpr int lastEffectModule = 8;

// The amp message also carries cabinet and microphone bytes after the state, so its group starts
// at 12, where a module message has it at 11.
constexpr int ampStateAt = 9;
constexpr int ampCabinetAt = 10;
constexpr int ampMicrophoneAt = 11;
constexpr int ampGroupAt = 12;
constexpr int ampMicPositionAt = 19;
// Unlike its neighbours this is a position in the preset, not in the message: the group read from
// message byte 12 lands at preset byte 25.
constexpr int ampPresetGroupAt = 25;

constexpr int tempoHighAt = 9;
constexpr int tempoLowAt = 10;

constexpr int versionParts = 4;

const uint8_t* bytesOf (const juce::MidiMessage& m) noexcept { return m.getRawData(); }
int sizeOf (const juce::MidiMessage& m) noexcept { return m.getRawDataSize(); }

bool isReply (const juce::MidiMessage& m, int length, uint8_t command) noexcept
{
    return isMessage (bytesOf (m), sizeOf (m), length, command);
}

/** The text of the device-information reply: every non-zero byte one character. */
juce::String deviceText (const uint8_t* at, int length)
{
    // A zero in the middle is skipped and does not end the text, so the bytes 'A', 0, 'B' give
    // "AB". The length is fixed by the caller; no terminator is needed.
    juce::String text;
    for (int i = 0; i < length; ++i)
        if (at[i] != 0)
            text << juce::String::charToString (static_cast<juce::juce_wchar> (at[i]));
    return text;
}

// User slots and preset slots both count from 0. The all-preset import and export are held to the
// user slots, while single-slot operations accept the whole preset range.
bool isUserSlot (int slot) noexcept { return slot >= 0 && slot < UserData::userPresetCount; }
bool isPresetSlot (int slot) noexcept { return slot >= 0 && slot < UserData::presetCount; }

juce::File irExportFolder()
{
    // Falls back to the documents folder when the desktop path is not an existing directory.
    auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    if (desktop.isDirectory())
        return desktop;
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

/** True when a preset file was read; a file of another product or version says so in a hint,
    one that is no preset file at all is passed over without a word. */
bool acceptRead (pelpreset::Status status)
{
    switch (status)
    {
        case pelpreset::Status::notAPresetFile:
            return false;
        case pelpreset::Status::wrongProduct:
            UiServices::get().showHints (MAROVISTA_PRESET_ERROR_PRODUCT);
            return false;
        case pelpreset::Status::wrongVersion:
            UiServices::get().showHints (MAROVISTA_PRESET_ERROR_VERSION);
            return false;
        case pelpreset::Status::ok:
            break;
    }
    return true;
}
} // namespace

//==============================================================================
PelMidiTransmission::PelMidiTransmission()
    : anchor (std::make_shared<Anchor> (Anchor { this })),
      fft (std::make_unique<FFTHelper> (FFTHelper::kImpulseTaps, FFTHelper::kTransformSize))
{
    UserData::getInstance();

    for (auto& r : presetRecords)
        r = pelpreset::emptyRecord();

    // The image is a head of allHeadSize bytes followed by one record per user slot, so record 2
    // starts at allHeadSize + 2 * recordSize. Filling it with empty records gives it a readable
    // layout before any file has been imported; the head stays zero.
    allPresetImage.assign (static_cast<size_t> (pelpreset::allPresetDataSize), 0);
    for (int i = 0; i < pelpreset::userSlots; ++i)
    {
        const auto empty = pelpreset::emptyRecord();
        std::memcpy (allPresetImage.data() + pelpreset::allHeadSize + static_cast<size_t> (i) * pelpreset::recordSize,
                     empty.data(), empty.size());
    }
}

PelMidiTransmission::~PelMidiTransmission()
{
    // Tasks already handed to later or to a file dialog keep the anchor alive and test this
    // pointer before they touch the object, so clearing it turns them into no-ops.
    anchor->object = nullptr;

    // The hub may already be gone at shutdown, and asking for it in the usual way would create it
    // again just to take a listener off.
    if (auto* hub = PelMidi::getInstanceWithoutCreating())
    {
        hub->removeListener (this);

        // Queued requests carry checkers bound to this object.
        if (hub->engine != nullptr)
            hub->engine->clearQueue();
    }
}

// Hands one message to the engine together with its checker and completion. An empty message or a
// hub without an engine makes this return without calling the completion, so a caller must not
// count on hearing back in those two cases.
void PelMidiTransmission::send (const std::vector<uint8_t>& message, const Checker& checker,
                                const Completion& completion, int timeoutMs)
{
    if (message.empty())
        return;

    auto* hub = PelMidi::getInstance();
    if (hub->engine == nullptr)
        return;

    hub->engine->sendSysEx (message.data(), static_cast<int> (message.size()), checker, completion, wakeSendThread,
                            timeoutMs);
}

// Wraps a member function as a checker. The result holds a plain this pointer and not the anchor,
// so it must not outlive the object; the destructor clears the engine's queue for that reason.
PelMidiTransmission::Checker
    PelMidiTransmission::bindChecker (int (PelMidiTransmission::*member) (const juce::MidiMessage&, const SendData*))
{
    return [this, member] (const juce::MidiMessage& reply, const SendData* request) { return (this->*member) (reply, request); };
}

// Runs a task after a delay, provided this object still exists by then. The task gets the object
// as an argument, so it can reach members without capturing this and without making the check
// itself.
void PelMidiTransmission::later (int delayMs, std::function<void (PelMidiTransmission&)> task)
{
    protocolbus::later (delayMs, [a = anchor, task = std::move (task)] {
        if (a->object != nullptr)
            task (*a->object);
    });
}

// Posts the notifications in the order given once the delay has passed. It touches no member, so
// unlike later it needs no anchor and still delivers when this object has gone.
void PelMidiTransmission::postAfter (int delayMs, std::vector<int> ids)
{
    protocolbus::later (delayMs, [ids = std::move (ids)] {
        for (auto id : ids)
            protocolbus::post (id);
    });
}

PelMidiTransmission::TransferPtr PelMidiTransmission::transferFor (const juce::String& operation,
                                                                 std::function<void (PelMidiTransmission&)> onFailed)
{
    return transferreports::openOrReported (anchor, operation, std::move (onFailed));
}

PelMidiTransmission::TransferPtr PelMidiTransmission::newTransfer (const juce::String& operation,
                                                                 std::function<void (PelMidiTransmission&)> onFailed)
{
    return transferreports::reported (anchor, operation, std::move (onFailed));
}

void PelMidiTransmission::setPendingStep (Step step)
{
    const juce::ScopedLock sl (transferLock);
    pendingStep = std::move (step);
}

// Swapping with an empty step takes the pending one out under the lock, so two callers can't both
// get it. The caller runs the step after the lock has been released, which matters because a step
// may park its successor.
PelMidiTransmission::Step PelMidiTransmission::takePendingStep()
{
    const juce::ScopedLock sl (transferLock);
    Step step;
    std::swap (step, pendingStep);
    return step;
}

bool PelMidiTransmission::hasPendingStep() const
{
    const juce::ScopedLock sl (transferLock);
    return pendingStep != nullptr;
}

//==============================================================================
void PelMidiTransmission::registerListener()
{
    PelMidi::getInstance()->addListener (this);
}

void PelMidiTransmission::startUpReadOut (const juce::String& portName, Completion onCurrentPreset)
{
    // Anything an earlier connection left queued or armed belongs to another read-out.
    if (auto* engine = PelMidi::getInstance()->engine)
        engine->clearQueue();

    // A leftover step could otherwise be set off by a reply in the new read-out. With currentSlot
    // at -1, an import step that was already on its way finds its chain ended and stops.
    setPendingStep ({});
    currentSlot = -1;

    UserData::getInstance()->initPresetData (portName);

    // The listener is in place before the first request is queued, so messages that arrive during
    // the read-out are handled as well.
    registerListener();

    // One transfer: a device that stops answering ends the read-out at its first give-up.
    const TransferScope scope (transferreports::readOut (onCurrentPreset));
    getDeviceInfo ({});
    getDeviceState ({});
    getAllPreset();
    // Queued last and the only one of these requests that carries the caller's completion: by then
    // the requests for the stored presets stand ahead of it.
    getCurrentPreset (std::move (onCurrentPreset));
}

//==============================================================================
void PelMidiTransmission::getDeviceInfo (Completion completion)
{
    send (deviceInfoQuery(), bindChecker (&PelMidiTransmission::getDeviceInfoCheck), completion);
}

int PelMidiTransmission::getDeviceInfoCheck (const juce::MidiMessage& reply, const SendData*)
{
    // The length alone decides whether the reply is accepted. Within that length the kind byte
    // decides whether a name and firmware version are stored; with another kind the request still
    // counts as answered and the stored texts stay as they were.
    if (sizeOf (reply) != deviceInfoReplyLength)
        return -1;

    const auto* b = bytesOf (reply);
    if (b[kindAt] == identityReplyKind)
    {
        auto* state = UserData::getInstance();
        state->setDeviceName (deviceText (b + deviceInfoNameAt, deviceInfoNameLength));
        state->setFirmwareVersion (deviceText (b + deviceInfoFirmwareAt, deviceInfoFirmwareLength));
    }

    return 0;
}

void PelMidiTransmission::getDeviceState (Completion completion)
{
    send (getDeviceStateRequest(), bindChecker (&PelMidiTransmission::getDeviceStateCheck), completion);
}

int PelMidiTransmission::getDeviceStateCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, deviceStateReplyLength, CMD_DEVICE_STATE_REPLY))
        return -1;

    UserData::getInstance()->setDeviceState (bytesOf (reply) + deviceStateAt);
    return 0;
}

// Queues one request per preset slot. The replies share one checker, which tells them apart by
// comparing the slot byte of the reply with the one in the request.
void PelMidiTransmission::getAllPreset()
{
    for (int i = 0; i < UserData::presetCount; ++i)
        send (getPresetRequest (i), bindChecker (&PelMidiTransmission::getPresetCheck), {});
}

int PelMidiTransmission::getPresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, presetMessageLength, CMD_PRESET_REPLY))
        return -1;

    const auto* b = bytesOf (reply);

    // A late reply to an earlier request must not be taken for this one's.
    if (request != nullptr && sizeOf (request->message) > presetSlotAt
        && bytesOf (request->message)[presetSlotAt] != b[presetSlotAt])
        return -1;

    UserData::getInstance()->setPresetData (b[presetSlotAt], b + presetBytesAt);
    return 0;
}

void PelMidiTransmission::getCurrentPreset (Completion completion)
{
    send (getCurrentPresetRequest(), bindChecker (&PelMidiTransmission::getCurrentPresetCheck), completion);
}

int PelMidiTransmission::getCurrentPresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, presetMessageLength, CMD_CURRENT_PRESET))
        return -1;

    UserData::getInstance()->setCurrentPresetData (bytesOf (reply) + presetBytesAt);

    // Called here, after the data has been stored, so that a completion reading UserData finds the
    // new current preset.
    if (request != nullptr && request->completion)
        request->completion (statusDone, nullptr, 0);

    return 0;
}

// Asks the device to swap two slots and changes nothing in UserData itself. The completion, called
// from the checker, is the place for the caller to swap its own copies. A slot out of range
// returns without calling it.
void PelMidiTransmission::switchPreset (int a, int b, Completion completion)
{
    if (! isPresetSlot (a) || ! isPresetSlot (b))
        return;

    const TransferScope scope (transferFor ("Preset swap"));
    send (swapPresetsRequest (a, b), bindChecker (&PelMidiTransmission::switchPresetCheck), completion);
}

int PelMidiTransmission::switchPresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, swapMessageLength, CMD_SWAP_PRESETS))
        return -1;

    // The caller's copies follow the device's acknowledgement.
    if (request != nullptr && request->completion)
        request->completion (statusDone, nullptr, 0);
    postAfter (handOverMs, { NOTIFY_PRESET_LIST_CHANGED });
    return 0;
}

void PelMidiTransmission::sendSavePreset (const uint8_t* preset, int slot, bool sameSlot, Completion completion)
{
    if (preset == nullptr || ! isPresetSlot (slot))
        return;

    const TransferScope scope (transferFor ("Preset save"));
    send (writePresetRequest (slot, preset), bindChecker (&PelMidiTransmission::sendSavePresetCheck), completion);

    auto* state = UserData::getInstance();
    // A valid short name on the current preset, or a custom cabinet in the configuration, counts
    // as using a user impulse response. When such a preset is saved to another slot, a second
    // request names both the current slot and the target; saving to the same slot needs none.
    const bool usesUserIR = state->isCurrentPresetShortNameValid() || ModelerConfig::getInstance()->isCustomCabinet();

    if (! sameSlot && usesUserIR)
        send (irSlotSavedRequest (state->getCurrentPresetIndex(), slot), {}, {});
}

int PelMidiTransmission::sendSavePresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    // The acknowledgement has the length requestLength. The same command in a message of
    // presetMessageLength carries a whole preset and is dealt with in handlePresetMessage.
    if (! isReply (reply, requestLength, CMD_WRITE_PRESET))
        return -1;

    // A caller that reports the save waits for this acknowledgement.
    if (request != nullptr && request->completion)
        request->completion (statusDone, nullptr, 0);

    postAfter (handOverMs, { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED,
                             NOTIFY_PRESET_LIST_SCROLL });
    return 0;
}

void PelMidiTransmission::sendLoadPreset (const uint8_t* preset, int slot)
{
    if (preset == nullptr || ! isPresetSlot (slot))
        return;

    auto* state = UserData::getInstance();

    // The device only stores the preset into the slot: the current preset changes only when
    // that slot is the current one.
    const bool intoCurrent = slot == state->getCurrentPresetIndex();

    // The current preset goes back when the device never takes this one (an import puts
    // back its whole slot instead).
    std::function<void (PelMidiTransmission&)> onFailed;
    // The copy of the current preset is taken while the handler is built, which has to happen
    // before setCurrentPresetData below overwrites it. For any other slot there is nothing to undo
    // here and the handler stays empty.
    if (intoCurrent)
        onFailed = [previous = state->getCurrentPresetCopy()] (PelMidiTransmission&) {
            UserData::getInstance()->setCurrentPresetData (previous.data());
            protocolbus::post (NOTIFY_PRESET_REFRESH);
        };
    const TransferScope scope (transferFor ("Preset load", std::move (onFailed)));
    // Remembered for afterPresetLoaded, which reads and clears it to decide whether the display of
    // the current preset needs a refresh. The current preset is replaced before the device has
    // answered, hence the failure handler above.
    loadedIntoCurrent = intoCurrent;
    if (intoCurrent)
        state->setCurrentPresetData (preset);
    send (writePresetRequest (slot, preset), bindChecker (&PelMidiTransmission::sendLoadPresetCheck), {});
}

int PelMidiTransmission::sendLoadPresetCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, requestLength, CMD_WRITE_PRESET))
        return -1;

    // The follow-up may queue the next record's messages, so it is put off until this checker has
    // returned and the current request is settled.
    later (loadAckStepDelayMs, [] (PelMidiTransmission& self) { self.afterPresetLoaded(); });
    return 0;
}

void PelMidiTransmission::afterPresetLoaded()
{
    // The device has the record: a later failure leaves this slot as it is now.
    importSnapshot.valid = false;

    for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL })
        protocolbus::post (id);

    // Read and cleared in one go, so a later load into another slot does not inherit the flag.
    const bool currentChanged = std::exchange (loadedIntoCurrent, false);
    // A single import ends here with a hint. It has no next record, so neither the pending step
    // nor the progress count is touched.
    if (singleImport)
    {
        protocolbus::post (NOTIFY_PRESET_REFRESH);
        UiServices::get().showHints (HINT_LOAD_PRESET);
        return;
    }

    // An all-preset import shows the current preset again once its own slot was written.
    if (currentChanged)
        protocolbus::post (NOTIFY_PRESET_REFRESH);

    // During an all-preset import the step is importAllPresetLogic, which parks itself again
    // before it loads the next record. Taking it out here therefore does not break the chain.
    if (auto step = takePendingStep())
        step();

    UiServices::get().progressAdd();
}

// Gives the current preset a new impulse response name and tells the device. The current preset is
// changed in both cases; with stored set, the name is also copied from there to the slot, so
// setCurrentPresetShortName has to come first. The range check covers the message to the device,
// and the notification is posted either way.
void PelMidiTransmission::setPresetName (const juce::String& name, int slot, bool stored)
{
    uint8_t encoded[UserData::encodedIRNameSize] {};
    UserData::encodePresetIRName (name, encoded);

    auto* state = UserData::getInstance();
    state->setCurrentPresetShortName (encoded);
    if (stored)
        state->copyCurrentPresetIRNameTo (slot);

    if (isPresetSlot (slot))
        send (irNameRequest (stored, slot, encoded), {}, {});

    protocolbus::post (NOTIFY_IR_NAME_CHANGED);
}

void PelMidiTransmission::setBPM (int high, int low)
{
    send (tempoRequest (high, low), {}, {});
}

void PelMidiTransmission::setMarovistaVersion()
{
    const auto parts = CommonText::splitString (AppInfo::version, ".");
    if (parts.size() != versionParts)
        return;

    send (versionMessage (parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(), parts[3].getIntValue()),
          bindChecker (&PelMidiTransmission::setMarovistaVersionCheck), {});
}

int PelMidiTransmission::setMarovistaVersionCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (sizeOf (reply) != versionReplyLength)
        return -1;

    // A verdict byte of 0 is a refusal and any other value an acceptance. The error state is set
    // both ways, so an acceptance clears an earlier refusal, but only a refusal is announced.
    const bool refused = bytesOf (reply)[versionVerdictAt] == 0;
    UiServices::setConnectError (refused);
    if (refused)
        postAfter (handOverMs, { NOTIFY_CONNECT_ERROR });
    return 0;
}

//==============================================================================
void PelMidiTransmission::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* b = bytesOf (message);
    const int size = sizeOf (message);

    // The length picks the handler, and only control changes are checked further here, by their
    // status byte. Messages of other lengths are ignored. The handlers get a pointer into the
    // message and must copy what they need before they return.
    switch (size)
    {
        case irPacketLength:
            handleIRPacket (message);
            return;

        case tempoMessageLength:
            UserData::getInstance()->setCurrentPresetBpm (b[tempoHighAt], b[tempoLowAt]);
            postAfter (handOverMs, { NOTIFY_TEMPO_CHANGED });
            return;

        case moduleMessageLength:
            handleModuleMessage (b);
            return;

        case ampMessageLength:
            handleAmpMessage (b);
            return;

        case presetMessageLength:
            handlePresetMessage (b);
            return;

        case controlChangeLength:
            if ((b[0] & statusMask) == controlChangeStatus)
            {
                // Controller and value are copied out because the task runs after this callback
                // has returned, when the message may no longer exist.
                const int controller = b[1], value = b[2];
                later (handOverMs, [controller, value] (PelMidiTransmission& self) { self.handleControlChange (controller, value); });
            }
            return;

        default:
            return;
    }
}

void PelMidiTransmission::handleModuleMessage (const uint8_t* m)
{
    auto* state = UserData::getInstance();
    const int module = m[moduleAt];

    {
        // The preset is written through a raw pointer, so the lock is held until the state byte
        // and the group are both in place. Otherwise a reader taking the same lock could see a new
        // state with old parameters.
        const juce::ScopedLock sl (state->getLock());
        state->setSelectedModule (module);

        // Keeps the writes inside the preset whatever number the device sends. Module 3, for
        // example, has its state at preset[3] and its group at FIRST_MODULE_GROUP + 2 *
        // moduleGroupSize. The amp is left out because its message has another layout and its own
        // handler.
        if (module >= 1 && module <= lastEffectModule && module != UserData::AMP_MODULE)
        {
            auto* preset = state->getCurrentPreset();
            preset[module] = m[moduleStateAt];
            std::memcpy (preset + UserData::FIRST_MODULE_GROUP + UserData::moduleGroupSize * (module - 1),
                         m + moduleGroupAt, UserData::moduleGroupSize);
        }
    }

    // A non-zero state marks the slot as held; a zero state leaves the slot's mark as it was.
    if (m[moduleStateAt] != 0)
        state->setModuleSlotState (module, UserData::moduleHeld);

    postAfter (handOverMs, { NOTIFY_PRESET_REFRESH });
}

// Works like handleModuleMessage, but one message also brings cabinet, microphone and microphone
// position. They are written under a single lock so that they change together.
void PelMidiTransmission::handleAmpMessage (const uint8_t* m)
{
    auto* state = UserData::getInstance();

    {
        const juce::ScopedLock sl (state->getLock());
        state->setSelectedModule (UserData::AMP_MODULE);

        auto* preset = state->getCurrentPreset();
        preset[UserData::AMP_MODULE] = m[ampStateAt];
        preset[UserData::CABINET_SELECTION] = m[ampCabinetAt];
        preset[UserData::MICROPHONE_SELECTION] = m[ampMicrophoneAt];
        std::memcpy (preset + ampPresetGroupAt, m + ampGroupAt, UserData::moduleGroupSize);
        preset[UserData::MIC_POSITION] = m[ampMicPositionAt];
    }

    if (m[ampStateAt] != 0)
        state->setModuleSlotState (UserData::AMP_MODULE, UserData::moduleHeld);

    postAfter (handOverMs, { NOTIFY_PRESET_REFRESH });
}

void PelMidiTransmission::handlePresetMessage (const uint8_t* m)
{
    auto* state = UserData::getInstance();

    // The two commands differ in what they move: CMD_CURRENT_PRESET also changes which slot is
    // current, while CMD_WRITE_PRESET fills the named slot and the current preset but leaves the
    // current index alone. Other commands return before the notifications.
    switch (m[commandAt])
    {
        case CMD_CURRENT_PRESET:
            state->setCurrentPresetIndex (m[presetSlotAt]);
            state->setCurrentPresetData (m + presetBytesAt);
            break;

        case CMD_WRITE_PRESET:
            state->setPresetData (m[presetSlotAt], m + presetBytesAt);
            state->setCurrentPresetData (m + presetBytesAt);
            break;

        default:
            return;
    }

    postAfter (handOverMs, { NOTIFY_PRESET_REFRESH, NOTIFY_PRESET_LIST_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED,
                             NOTIFY_PRESET_LIST_SCROLL });
}

void PelMidiTransmission::handleControlChange (int controller, int value)
{
    auto* state = UserData::getInstance();

    // Controllers up to 10 go to the module states, and 11 to 58 as well as 74 to the parameters.
    // The rest match neither range and depend on the switch below: 59, for instance, sets only the
    // microphone position.
    if (controller <= CC_LAST_MODULE)
        state->setModuleState (controller, value);
    else if ((controller >= CC_FIRST_PARAMETER && controller <= CC_LAST_PARAMETER) || controller == CC_EXTRA_PARAMETER)
        state->setParameterValue (controller, value);

    switch (controller)
    {
        case CC_CABINET:
        case CC_MICROPHONE:
            state->setModuleState (controller, value);
            break;
        case CC_MIC_POSITION:
            state->setCurrentPresetCabMicPosition (value);
            break;
        case CC_SELECT_PRESET:
            // The lists and the display are refreshed only when selectPreset reports success. The
            // notifications go out directly, since this method already runs after the hand-over
            // delay.
            if (state->selectPreset (value))
                for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH, NOTIFY_PRESET_LIST_REFRESH,
                                NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL })
                    protocolbus::post (id);
            break;
        case CC_TOGGLE:
            state->setDeviceStateByte1 (value);
            break;
        case CC_SELECTED_MODULE:
            state->setSelectedModule (value);
            break;
        case CC_ROUTING_MODE:
            state->setSystemRoutingMode (value);
            break;
        case CC_USB_RECORDING:
            state->setUsbRecordingLevel (value);
            break;
        case CC_USB_PLAYBACK:
            state->setUsbPlaybackLevel (value);
            break;
        case CC_CABINET_LEVEL:
            state->setCurrentPresetCabLevel (value);
            break;
        case CC_FACTORY_RESTORE:
            state->restoreUserPresetsFromFactory();
            break;
        case CC_BYTE_99:
            state->setCurrentPresetByte99 (value);
            break;
        default:
            break;
    }

    // Sent for any controller, including those the switch does not know, with controller and value
    // packed into one integer.
    protocolbus::postInt (NOTIFY_MIDI_CC_RECEIVED, packControllerValue (controller, value));
}

//==============================================================================
void PelMidiTransmission::importIR (juce::String& result, Completion completion, int slot, const juce::File& wavFile)
{
    // Set to the error first, so that each early return below reports a failure without further
    // work. It is replaced for a wrong sample rate and cleared once the upload has been queued.
    result = fileFormatError;

    if (! isPresetSlot (slot))
        return;

    WavConverter converter;
    // The converter limits the length and delivers one channel at the rate and bit depth that
    // readIRWav is given next, so longer or stereo files can be imported too.
    converter.setMaxOutputSamples (irwav::sampleCount);
    const auto converted = converter.convertToTemporaryFile (wavFile.getFullPathName(), irwav::sampleRate,
                                                             irwav::bitsPerSample, 1);
    if (converted == juce::File())
        return;

    juce::MemoryBlock bytes;
    const bool read = converted.loadFileAsData (bytes);
    // Deleted before the read result is looked at, so the temporary file goes away whether or not
    // it could be read.
    converted.deleteFile();
    if (! read)
        return;

    std::array<float, irwav::sampleCount> samples {};
    const int got = irwav::readIRWav (bytes.getData(), bytes.getSize(), samples.data());

    // The return value is either the number of samples read or a code such as readWrongRate, which
    // gets its own message. Any other value than the full sample count keeps the format error.
    if (got == irwav::readWrongRate)
    {
        result = sampleRateError;
        return;
    }

    // A silent file has no level to normalise to: there is nothing to upload.
    if (got != irwav::sampleCount || ! normalizeImpulseResponse (*fft, samples.data(), irwav::sampleCount))
        return;

    loadImportedIR (std::move (completion), slot, samples.data());
    // An empty result means that the packets were queued, not that the device has stored them.
    // That is reported later by NOTIFY_IR_UPLOADED or, on failure, by the completion.
    result = {};
}

// Splits one impulse response into packets and queues each as a request of its own with the same
// checker. The last packet may be given a different time limit, because the acknowledgement it
// waits for is the one that ends the transfer.
void PelMidiTransmission::queueTransfer (const float* samples, int slot, const Checker& checker,
                                         const Completion& completion, int lastPacketTimeoutMs)
{
    if (samples == nullptr || ! isPresetSlot (slot))
        return;

    // Every packet carries the completion, which the engine tells of the packet it gives up;
    // an unplug drops them without it, so the upload's failure tells it then.
    const auto once = transferreports::failureToldOnce (completion);
    const TransferScope scope (transferFor ("Impulse response upload", [once] (PelMidiTransmission&) {
        if (once)
            once (statusFailed, nullptr, 0);
    }));
    std::vector<uint8_t> transfer;
    IRPacketBuilder::getInstance()->buildTransfer (transfer, {}, samples, slot, IRPacketBuilder::sampleCount);

    // The buffer holds packets back to back. With 3 * packetLength bytes the loop sends three
    // messages, and the one at i = 2 gets lastPacketTimeoutMs. Each message is a copy, so the
    // buffer may go when this method returns.
    const int packets = static_cast<int> (transfer.size()) / IRPacketBuilder::packetLength;
    for (int i = 0; i < packets; ++i)
    {
        const auto* first = transfer.data() + static_cast<size_t> (i) * IRPacketBuilder::packetLength;
        send ({ first, first + IRPacketBuilder::packetLength }, checker, once,
              i == packets - 1 ? lastPacketTimeoutMs : requestTimeoutMs);
    }
}

void PelMidiTransmission::loadImportedIR (Completion completion, int slot, const float* samples)
{
    queueTransfer (samples, slot, bindChecker (&PelMidiTransmission::importIR_Check), completion, endPacketTimeoutMs);
}

// Upload used for preset records. Its checker posts no NOTIFY_IR_UPLOADED, as the preset write
// that loadRecord queues afterwards brings its own notifications.
void PelMidiTransmission::loadIR (const float* samples, int slot)
{
    queueTransfer (samples, slot, bindChecker (&PelMidiTransmission::loadIR_Check), {}, requestTimeoutMs);
}

int PelMidiTransmission::importIR_Check (const juce::MidiMessage& reply, const SendData*)
{
    if (sizeOf (reply) != irAckLength)
        return -1;

    const auto flag = bytesOf (reply)[irAckFlagAt];
    // Stored means that the whole response has arrived, and only then is the upload announced.
    // Following means that the device expects more packets, which settles this one alone. Any
    // other flag is not accepted as an answer.
    if (flag == irAckStored)
    {
        postAfter (handOverMs, { NOTIFY_IR_UPLOADED });
        return 0;
    }

    return flag == irAckFollowing ? 0 : -1;
}

int PelMidiTransmission::loadIR_Check (const juce::MidiMessage& reply, const SendData*)
{
    if (sizeOf (reply) != irAckLength)
        return -1;

    const auto flag = bytesOf (reply)[irAckFlagAt];
    return flag == irAckStored || flag == irAckFollowing ? 0 : -1;
}

void PelMidiTransmission::getIR (Completion, int slot)
{
    requestDownload (slot, [this] { exportIRWavFile(); });
}

void PelMidiTransmission::requestDownload (int slot, Step afterDownload)
{
    if (! isPresetSlot (slot))
        return;

    // The step is in place before the request leaves: the end packet may come back before
    // this thread runs again.
    {
        const juce::ScopedLock sl (transferLock);
        pendingStep = std::move (afterDownload);
        // Data packets are placed by their offset, so a packet that never arrives leaves a gap.
        // Clearing first makes that gap silence and not samples from the slot downloaded before.
        irBuffer.fill (0);
        irSlot = slot;
    }

    // The request waits for the end packet: a device that stops sending ends the download
    // at the give-up time (the resend interval is no shorter, so the request goes out once).
    const TransferScope scope (transferFor ("Impulse response download", [] (PelMidiTransmission& self) { self.setPendingStep ({}); }));
    send (IRPacketBuilder::buildDownloadRequest (slot), bindChecker (&PelMidiTransmission::downloadCheck), {},
          endPacketTimeoutMs);
}

int PelMidiTransmission::downloadCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (IRPacketBuilder::classify (bytesOf (reply), sizeOf (reply)) != IRPacketBuilder::PacketKind::end)
        return -1;

    // The end packet settles the request and also sets off the parked step. Should the listener
    // deliver the same packet too, the step has already been taken and the second pass does
    // nothing.
    handleIRPacket (reply);
    return 0;
}

void PelMidiTransmission::handleIRPacket (const juce::MidiMessage& message)
{
    const auto* p = bytesOf (message);

    switch (IRPacketBuilder::classify (p, sizeOf (message)))
    {
        case IRPacketBuilder::PacketKind::data:
        {
            const auto packet = IRPacketBuilder::decodeDataPacket (p);

            // The offset comes from the device: a packet that would reach past the buffer
            // is dropped like one whose sum is wrong.
            if (! packet.sumMatches || packet.offset + IRPacketBuilder::dataBytesPerPacket > irBufferSize)
                return;

            // Each packet carries its own offset, so the order of arrival does not matter. The
            // lock is shared with requestDownload, which clears the buffer.
            const juce::ScopedLock sl (transferLock);
            std::memcpy (irBuffer.data() + packet.offset, packet.bytes.data(), packet.bytes.size());
            return;
        }

        case IRPacketBuilder::PacketKind::end:
        {
            Step step;
            std::array<uint8_t, pelpreset::sampleBlockBytes> block {};

            {
                // The step and the samples are taken under one lock, so they belong to the same
                // download even if a new one starts before the delayed task runs.
                const juce::ScopedLock sl (transferLock);
                std::swap (step, pendingStep);
                std::memcpy (block.data(), irBuffer.data(), block.size());
            }

            // An end packet with no step parked belongs to no download that anyone waits for and
            // is dropped. Otherwise downloadedBlock is set immediately before the step runs, so
            // the step reads its own samples. Going through later also makes steps that capture
            // this valid, as they run only while the object exists.
            if (step)
                later (handOverMs, [step = std::move (step), block] (PelMidiTransmission& self) {
                    self.downloadedBlock = block;
                    step();
                });
            return;
        }

        default:
            return;
    }
}

void PelMidiTransmission::exportIRWavFile()
{
    int slot = 0;
    {
        const juce::ScopedLock sl (transferLock);
        slot = irSlot;
    }

    auto name = UserData::getInstance()->getPresetIRName (slot);
    if (name.isEmpty())
        name = "ir";

    const auto initial = irExportFolder().getChildFile (exportnames::legalBaseName (name, "ir") + ".wav");

    // The dialog answers later, perhaps after another download has replaced downloadedBlock or
    // after this object has gone. The callback therefore owns a copy of the samples and checks the
    // anchor first. Cancelling gives an empty file: nothing is written, but the cabinet refresh is
    // still posted.
    UiServices::get().chooseFileToSave (saveIRTitle, initial, {}, [a = anchor, block = downloadedBlock] (const juce::File& chosen) {
        if (a->object == nullptr)
            return;

        if (chosen != juce::File())
        {
            // Any case of ".wav" is taken as typed; a name without it gets it.
            const auto target = chosen.hasFileExtension (".wav") ? chosen : chosen.getSiblingFile (chosen.getFileName() + ".wav");
            std::array<float, irwav::sampleCount> samples {};
            irwav::samplesFromBytes (block.data(), samples.data());
            if (! irwav::writeUserIRWavFile (target, samples.data()))
                a->object->reportWriteFailure (target);
        }

        protocolbus::post (NOTIFY_CABINET_REFRESH);
    });
}

//==============================================================================
void PelMidiTransmission::reportWriteFailure (const juce::File& file)
{
    UiServices::get().showWriteError (file);
}

// Prepares an export and returns false, after telling the user, when the target folder is
// unusable. It empties exportSlots, so callers have to fill the list after this call and not
// before.
bool PelMidiTransmission::startExport()
{
    exportSlots.clear();
    exportNames.clear();

    // createDirectory also succeeds for a folder that already exists, so this covers both new and
    // existing targets. An empty path is refused before it is tried.
    if (exportFolder != juce::File() && exportFolder.createDirectory())
        return true;

    // Nothing can be written there: say so at once rather than after every download.
    reportWriteFailure (exportFolder);
    UiServices::get().closeOverlay();
    return false;
}

void PelMidiTransmission::exportAllPreset (const juce::String& folderPath)
{
    exportFolder = exportnames::folderFromPath (folderPath);
    if (! startExport())
        return;

    exportSlots.clear();
    for (int slot = 0; slot < pelpreset::userSlots; ++slot)
        exportSlots.add (slot);

    exportAllPresetLogic();
}

// Handles one slot per call and schedules itself for the next, so the message thread of the chain
// is never blocked by a whole export. Records are gathered in presetRecords, and the single file
// is written by the call that finds no slots left.
void PelMidiTransmission::exportAllPresetLogic()
{
    auto* state = UserData::getInstance();

    if (exportSlots.isEmpty())
    {
        currentSlot = -1;
        const auto file = exportFolder.getChildFile (pelpreset::allPresetFileName);
        if (! pelpreset::writeAllPresetFile (file, pelpreset::makeAllPresetData (presetRecords)))
            reportWriteFailure (file);
        return;
    }

    currentSlot = exportSlots.removeAndReturn (0);

    // A valid short name means that the slot has an impulse response to fetch, so the record can
    // be made only after the download. Other slots get a record without samples at once.
    if (state->isPresetShortNameValid (currentSlot))
    {
        const TransferScope scope (transferFor ("Preset export", [] (PelMidiTransmission& self) { self.abandonExport(); }));
        requestDownload (currentSlot, [this] { exportAllPresetAndIRFile(); });
        return;
    }

    if (const auto preset = state->getPresetDataCopy (currentSlot))
        presetRecords[static_cast<size_t> (currentSlot)] = pelpreset::makeRecord (currentSlot, preset->data(), nullptr);

    later (handOverMs, [] (PelMidiTransmission& self) {
        self.exportAllPresetLogic();
        UiServices::get().progressAdd();
    });
}

void PelMidiTransmission::exportAllPresetAndIRFile()
{
    // abandonExport cannot recall a step that has already been handed to later. Such a step finds
    // currentSlot at -1 here and stops, and the chain is not restarted.
    if (! isUserSlot (currentSlot))
        return;

    if (const auto preset = UserData::getInstance()->getPresetDataCopy (currentSlot))
        presetRecords[static_cast<size_t> (currentSlot)] =
            pelpreset::makeRecord (currentSlot, preset->data(), downloadedBlock.data());

    later (exportStepDelayMs, [] (PelMidiTransmission& self) {
        self.exportAllPresetLogic();
        UiServices::get().progressAdd();
    });
}

// Writes one file per chosen slot, where exportAllPreset gathers its slots into a single file. A
// failed write is reported, but the remaining slots are still exported.
void PelMidiTransmission::exportPreset (const juce::String& folderPath, const juce::Array<int>& slots)
{
    exportFolder = exportnames::folderFromPath (folderPath);
    if (! startExport())
        return;

    exportSlots = slots;
    exportPresetLogic();
}

void PelMidiTransmission::exportPresetLogic()
{
    currentSlot = -1;
    if (exportSlots.isEmpty())
        return;

    // Taken from the end of the list: slots 2, 5 and 7 are exported as 7, 5, 2.
    currentSlot = exportSlots.removeAndReturn (exportSlots.size() - 1);

    // A slot out of range writes nothing but still goes through the step below, so the progress
    // count advances once for it too.
    if (isPresetSlot (currentSlot))
    {
        if (UserData::getInstance()->isPresetShortNameValid (currentSlot))
        {
            const TransferScope scope (transferFor ("Preset export", [] (PelMidiTransmission& self) { self.abandonExport(); }));
            requestDownload (currentSlot, [this] { exportPresetAndIRFile(); });
            return;
        }

        writeExportedPreset (currentSlot, nullptr);
    }

    later (exportStepDelayMs, [] (PelMidiTransmission& self) {
        self.exportPresetLogic();
        UiServices::get().progressAdd();
    });
}

void PelMidiTransmission::exportPresetAndIRFile()
{
    if (! isPresetSlot (currentSlot))
        return;

    writeExportedPreset (currentSlot, downloadedBlock.data());

    later (exportStepDelayMs, [] (PelMidiTransmission& self) {
        self.exportPresetLogic();
        UiServices::get().progressAdd();
    });
}

void PelMidiTransmission::writeExportedPreset (int slot, const uint8_t* samples)
{
    auto* state = UserData::getInstance();
    const auto preset = state->getPresetDataCopy (slot);
    // Without preset data there is nothing to write; the caller carries on with the next slot.
    if (! preset)
        return;

    const auto numberText = UserData::getPresetNumberText (slot);
    const auto base = exportNames.claim (exportnames::legalBaseName (state->getPresetName (slot), numberText), numberText);
    const auto file = exportFolder.getChildFile (base + pelpreset::extension);

    if (! pelpreset::writeSingleFile (file, pelpreset::makeRecord (slot, preset->data(), samples)))
        reportWriteFailure (file);
}

void PelMidiTransmission::abandonExport()
{
    // Files of slots finished before stay; the all-preset file is not written.
    setPendingStep ({});
    exportSlots.clear();
    currentSlot = -1;
}

//==============================================================================
void PelMidiTransmission::importPreset (int slot, const juce::File& file)
{
    if (! isPresetSlot (slot))
        return;

    // Tells afterPresetLoaded to finish with a hint and not look for a next record, and
    // abandonImport to leave the overlay alone.
    singleImport = true;

    const auto read = pelpreset::readSingleFile (file);
    if (! acceptRead (read.status))
        return;

    // Opened before loadRecord so that the sample packets and the preset write belong to one
    // transfer with one failure handler, which restores the slot.
    importTransfer = newImportTransfer();
    const TransferScope scope (importTransfer);
    loadRecord (read.record.data(), slot);
}

void PelMidiTransmission::importAllPreset (const juce::File& file)
{
    auto read = pelpreset::readAllPresetFile (file);
    if (! acceptRead (read.status))
        return;

    // Replaced only after the file was accepted, so a rejected file leaves the earlier image
    // untouched.
    allPresetImage = std::move (read.data);
    // During an import this counts records in the image, not target slots; the target is read from
    // each record.
    currentSlot = 0;
    importTransfer = newImportTransfer();
    UiServices::get().showPresetProgressPanel (UserData::userPresetCount, 1);
    importAllPresetLogic();
}

void PelMidiTransmission::importAllPresetLogic()
{
    singleImport = false;

    // A step left over from an import that has ended does nothing.
    if (currentSlot < 0)
    {
        setPendingStep ({});
        return;
    }

    // Parked before the record is sent, because the acknowledgement takes the step to continue the
    // chain. The later scope puts each record under the same import transfer.
    setPendingStep ([this] { importAllPresetLogic(); });
    const TransferScope scope (importTransfer);

    // Records that cannot be written are passed over within one call. If records 0 and 1 name no
    // user slot and record 2 does, the progress advances twice, record 2 is loaded, and
    // currentSlot is 3 for the next call.
    while (currentSlot < pelpreset::userSlots)
    {
        const auto* record = pelpreset::allPresetRecord (allPresetImage, currentSlot++);
        const int target = record != nullptr ? pelpreset::recordSlot (record) : -1;

        // Records name their own target; only the user slots may be written.
        if (! isUserSlot (target))
        {
            UiServices::get().progressAdd();
            continue;
        }

        loadRecord (record, target);
        return;
    }

    // Reached when no record is left. It also removes the step parked above, which would otherwise
    // wait for an acknowledgement that belongs to something else.
    endImport();
}

// Writes one record to a slot, in UserData at once and on the device through queued messages. The
// record pointer is used only during the call.
void PelMidiTransmission::loadRecord (const uint8_t* record, int slot)
{
    auto* state = UserData::getInstance();
    // The snapshot has to be taken before setPresetData below overwrites the slot. It stays valid
    // until the device acknowledges the preset or a failure uses it up.
    importSnapshot.valid = true;
    importSnapshot.slot = slot;
    importSnapshot.preset = state->getPresetDataCopy (slot);
    importSnapshot.current = state->getCurrentPresetCopy();

    UserData::getInstance()->setPresetData (slot, pelpreset::recordPreset (record));

    if (pelpreset::recordHasIR (record))
    {
        std::array<float, irwav::sampleCount> samples {};
        irwav::samplesFromBytes (pelpreset::recordSamples (record), samples.data());
        // The samples are queued ahead of the preset. The preset's acknowledgement moves the
        // import on, so it must not come before the samples of the same slot have been dealt with.
        loadIR (samples.data(), slot);
    }

    sendLoadPreset (pelpreset::recordPreset (record), slot);
}

void PelMidiTransmission::abandonImport()
{
    // Only an all-preset import has a progress panel to close. The test must precede endImport,
    // which sets currentSlot to -1.
    if (! singleImport && currentSlot >= 0)
        UiServices::get().closeOverlay();

    endImport();
}

void PelMidiTransmission::endImport()
{
    currentSlot = -1;
    importTransfer = nullptr;
    setPendingStep ({});
}

PelMidiTransmission::TransferPtr PelMidiTransmission::newImportTransfer()
{
    // A record the device never acknowledges ends the import and puts its slot back.
    return newTransfer ("Preset import", [] (PelMidiTransmission& self) {
        // The slot is put back first, from the snapshot; abandonImport then clears the chain's
        // state and releases the transfer.
        self.restoreImportedSlot();
        self.abandonImport();
    });
}

void PelMidiTransmission::restoreImportedSlot()
{
    // Taking the snapshot out leaves an invalid one behind, so a second failure restores nothing.
    // The same check covers a failure after the device has accepted the record, since
    // afterPresetLoaded marks the snapshot invalid.
    auto snapshot = std::exchange (importSnapshot, SlotSnapshot {});
    if (! snapshot.valid)
        return;

    auto* state = UserData::getInstance();
    if (snapshot.preset)
        state->setPresetData (snapshot.slot, snapshot.preset->data());
    // The current preset is restored whichever slot was written, because loading into the current
    // slot replaces it before the device answers. For another slot this puts back the copy taken
    // when the record was loaded.
    state->setCurrentPresetData (snapshot.current.data());
    protocolbus::post (NOTIFY_PRESET_LIST_CHANGED);
    protocolbus::post (NOTIFY_PRESET_REFRESH);
}
