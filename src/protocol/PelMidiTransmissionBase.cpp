/*
 * Holds the MIDI conversation with one device: it queues requests, checks the replies and copies
 * what they carry into the store behind getUserData(), then posts notifications for the interface.
 * Each request goes to the engine through send() or sendChunk(), mostly with a bound checker that
 * returns -1 for a message that is not its reply and 0 once it has dealt with one.
 * startUpReadOut() opens the conversation, and messages the device sends by itself enter through
 * handleIncomingMidiMessage(). Work put off until later reaches the object through a shared
 * anchor, which detachFromDevice() empties before the object goes.
 */
#include "protocol/PelMidiTransmissionBase.h"

#include <algorithm>
#include <utility>

#include "app/core/AppInfo.h"
#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "protocol/ProtocolMessages.h"
#include "protocol/ReplyChecks.h"
#include "protocol/TransferReports.h"
#include "spectrum/FFTHelper.h"
#include "transport/NotificationId.h"

using namespace sysex;
using namespace replychecks;

namespace
{
// Positions in replies and device notifications (byte 0 is F0); b6 and b7 come with replychecks.
constexpr int b8 = 8;
constexpr int b9 = 9;
constexpr int b10 = 10;

constexpr int deviceInfoFirmwareAt = 4;
constexpr int deviceInfoFirmwareLength = 32;
constexpr int deviceInfoNameAt = 36;
constexpr int deviceInfoNameLength = 8;
constexpr int generationSlotCountAt = 28;
constexpr int generationSecondCountAt = 29;

constexpr int irEntryWireLength = wordsWireLength (IREntry::size);
constexpr int pedalTypeAt = 13;
// The module order runs from b6 up to this byte, and the flag byte follows it directly.
// getModuleLinkCheck() uses both positions to work out how long a reply must be.
constexpr int moduleOrderEndsAt = 17;
constexpr int moduleLinkFlagsAt = 18;

constexpr int neuralInfoRequestKind = 4;
constexpr int neuralInfoRequestAlternateKind = 2;
// A neural slot reply carries one packed block of a chunk header and a full payload; the slot's
// name stands at the start of the payload.
constexpr int neuralBlockSize = ChunkHeader::size + maxChunkData;
constexpr int neuralNameAt = ChunkHeader::size;
constexpr int neuralNameLength = 32;

/** Program changes are taken on MIDI channel 1 only. */
constexpr uint8_t programChangeChannel1 = 0xC0;
constexpr uint8_t controlChangeStatus = 0xB0;
// Masks off the channel, so control changes are taken on every channel: 0xB3 & 0xF0 is 0xB0.
constexpr uint8_t statusMask = 0xF0;

/** Controllers whose change makes a model with a module link read it again. */
constexpr uint8_t moduleLinkControllers[] = { 1, 2, 6, 8 };
} // namespace

//==============================================================================
PelMidiTransmissionBase::PelMidiTransmissionBase (const DeviceModel& m)
    : model (m), anchor (std::make_shared<Anchor> (Anchor { this })),
      irSamples (static_cast<size_t> (irdata::sampleCount), 0.0f),
      irCurve (static_cast<size_t> (irdata::curveCount), 0),
      irFft (std::make_unique<FFTHelper> (FFTHelper::kImpulseTaps, FFTHelper::kTransformSize))
{
    // Only presets sent in several parts need the shared assembly buffer; a preset of one part is
    // unpacked into a local vector by its checker.
    if (model.partsPerPreset > 1)
    {
        presetAssemblyBuffer.assign (static_cast<size_t> (model.presetSize()), 0);
        // Part p begins at p * partSize, here and in assemblePart(). Each part starts out as a
        // copy of the default part where the model asks for it, and as zeros otherwise.
        if (model.factoryDefaultPreset)
            for (int p = 0; p < model.partsPerPreset; ++p)
                std::copy (presetlayout::kr58DefaultPart().begin(), presetlayout::kr58DefaultPart().end(),
                           presetAssemblyBuffer.begin() + p * model.partSize);
    }
}

PelMidiTransmissionBase::~PelMidiTransmissionBase()
{
    // Too late to be safe here (the per-model part is gone already); the per-model
    // destructors detach first. This only keeps a forgotten one from leaving checkers behind.
    jassert (detached);
    detachFromDevice();
}

// Cuts every tie to the device and may be called more than once. The anchor is emptied first, so
// tasks already waiting in later() do nothing; then no new messages come in, and last the queued
// checkers go. The hub is looked up without creating it, so that shutting down does not start a
// new one.
void PelMidiTransmissionBase::detachFromDevice()
{
    if (detached)
        return;

    detached = true;
    anchor->object = nullptr;

    if (auto* hub = PelMidi::getInstanceWithoutCreating())
    {
        hub->removeListener (this);

        // Queued requests carry checkers bound to this object; the queue lock also waits
        // for a checker that is running.
        if (hub->engine != nullptr)
            hub->engine->clearQueue();
    }
}

bool PelMidiTransmissionBase::deviceConnected()
{
    auto* hub = PelMidi::getInstanceWithoutCreating();
    return hub != nullptr && hub->engine != nullptr && hub->engine->isConnected();
}

// Queues one message. When it is dropped by one of the early returns, neither the checker nor the
// completion is called, so a caller must not count on hearing back.
void PelMidiTransmissionBase::send (const Bytes& message, const Checker& checker, const Completion& completion)
{
    if (message.empty())
        return;

    // Requests go through the hub the main window made; without one they are dropped (a
    // checker called on its own must not start an engine).
    auto* hub = PelMidi::getInstanceWithoutCreating();
    if (hub == nullptr || hub->engine == nullptr)
        return;

    hub->engine->sendSysEx (message.data(), static_cast<int> (message.size()), checker, completion, wakeSendThread,
                            requestTimeoutMs);
}

// The function returned holds a plain this pointer. It may sit in the engine's queue only while
// the object lives, which is why detachFromDevice() clears that queue.
PelMidiTransmissionBase::Checker
    PelMidiTransmissionBase::bindChecker (int (PelMidiTransmissionBase::*member) (const juce::MidiMessage&, const SendData*))
{
    return [this, member] (const juce::MidiMessage& reply, const SendData* request) { return (this->*member) (reply, request); };
}

// Bound to a plain this pointer like bindChecker(), with the same limit on its lifetime. It also
// turns the engine's unsigned size into the int that the member functions take.
PelMidiTransmissionBase::Completion PelMidiTransmissionBase::bindCompletion (void (PelMidiTransmissionBase::*member) (int, void*, int))
{
    return [this, member] (int status, void* data, unsigned int size) { (this->*member) (status, data, static_cast<int> (size)); };
}

// Runs a task on this object after a delay. The lambda keeps the anchor alive, not the object, and
// looks at the pointer only when the time comes, so a task that outlasts detachFromDevice() is
// skipped.
void PelMidiTransmissionBase::later (int delayMs, std::function<void (PelMidiTransmissionBase&)> task)
{
    protocolbus::later (delayMs, [a = anchor, task = std::move (task)] {
        if (a->object != nullptr)
            task (*a->object);
    });
}

// Posts the ids in the order given. Nothing of this object is captured, so these notifications
// still go out after a detach; work that touches members belongs in later() instead.
void PelMidiTransmissionBase::postAfter (int delayMs, std::vector<int> ids)
{
    protocolbus::later (delayMs, [ids = std::move (ids)] {
        for (auto id : ids)
            protocolbus::post (id);
    });
}

PelMidiTransmissionBase::TransferPtr PelMidiTransmissionBase::transferFor (const juce::String& operation,
                                                                         std::function<void (PelMidiTransmissionBase&)> onFailed,
                                                                         bool pageReports)
{
    return transferreports::openOrReported (anchor, operation, std::move (onFailed), pageReports);
}

PelMidiTransmissionBase::TransferPtr PelMidiTransmissionBase::newTransfer (const juce::String& operation,
                                                                         std::function<void (PelMidiTransmissionBase&)> onFailed)
{
    return transferreports::reported (anchor, operation, std::move (onFailed));
}

// Unpacks one part into the shared buffer and returns true once the preset is whole. Each part
// sets its bit in assemblyParts: with three parts the mask goes 1, 3, 7 and the last part
// completes it. If part 1 is missing, the mask ends at 5 and the result is false. The caller must
// have checked that part is below partsPerPreset, because it selects both the bit and the place in
// the buffer.
bool PelMidiTransmissionBase::assemblePart (int key, int part, const uint8_t* wire)
{
    // Part 0 or another key begins a new set. The buffer is not cleared, so bytes of an earlier
    // preset may remain in it; restarting the mask is what keeps them from being passed off as
    // part of this one.
    if (part == 0 || key != assemblyKey)
    {
        assemblyKey = key;
        assemblyParts = 0;
    }

    wordsFrom7Bit (wire, presetAssemblyBuffer.data() + part * model.partSize, model.partSize);
    assemblyParts |= 1u << part;

    const uint32_t all = (1u << model.partsPerPreset) - 1;
    return part == model.partsPerPreset - 1 && assemblyParts == all;
}

//==============================================================================
void PelMidiTransmissionBase::registerListener()
{
    PelMidi::getInstance()->addListener (this);
}

void PelMidiTransmissionBase::startUpReadOut (const juce::String& portName, Completion onCurrentPreset)
{
    // A read-out of an earlier identification may still be queued: drop it before the
    // store is rebuilt, so no reply of it lands in the new one.
    if (auto* engine = PelMidi::getInstance()->engine)
        engine->clearQueue();

    // The store is set up before the listener is registered, since incoming notifications write
    // straight into it.
    getUserData().initPresetData (portName);

    registerListener();

    // One transfer: a device that stops answering ends the read-out at its first give-up
    // with the engine's connection alert, instead of one alert per remaining request.
    const TransferScope scope (transferreports::readOut (onCurrentPreset));

    // These calls only queue requests; the store fills as the replies arrive. All of them fall
    // within the scope above, so they belong to the one read-out transfer.
    getDeviceInfo();
    setMarovistaVersion();
    getSystemSet();
    getDeviceState();
    getMidiSet();
    getLoopSet();
    getDrumSet();
    getAllIRCrcAndName();
    getAllPreset();
    getAllCollectionIRCrcAndName();

    // The reply to the generation request asks for all slot names again with the counts it brings.
    // The second call here works with the counts the store holds at this moment.
    if (model.hasNeuralSlots)
    {
        getBlackBoxGen();
        getAllBlackBoxInfo();
    }

    // Queued after all the requests above, so the caller's completion comes late in the read-out.
    // The completion may be moved from only here, because the transfer scope has already made use
    // of it.
    getCurrentPreset (std::move (onCurrentPreset));
}

// Completion for reads of the current preset: closes the overlay and has the interface redraw. A
// status other than done changes nothing here. The delayed part captures nothing of the object and
// so needs no anchor.
void PelMidiTransmissionBase::afterMidiDataComming (int status, void*, int)
{
    if (status != statusDone)
        return;

    protocolbus::later (protocolbus::handOverMs, [] {
        UiServices::get().closeOverlay();
        for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                        NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH })
            protocolbus::post (id);
        protocolbus::postByte (NOTIFY_CONNECTION_STATE, 1);
    });
}

//==============================================================================
void PelMidiTransmissionBase::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* m = bytesOf (message);
    const int size = sizeOf (message);

    // The exact length is tested before the bytes are read. Notifications are handled at once on
    // the calling thread, while program and control changes are passed on through later() with
    // their data bytes copied, because the message is only lent for this call.
    if (size == notificationLength && m[commandIndex] == CMD_NOTIFICATION && m[subCommandIndex] == SUB_DATA)
        handleDeviceNotification (m);
    else if (size == 2 && m[0] == programChangeChannel1)
        later (protocolbus::handOverMs, [n = m[1]] (PelMidiTransmissionBase& self) { self.handleProgramChange (n); });
    else if (size == 3 && (m[0] & statusMask) == controlChangeStatus)
        later (protocolbus::handOverMs,
               [cc = m[1], v = m[2]] (PelMidiTransmissionBase& self) { self.handleControlChange (cc, v); });
}

// Sorts a device notification by command and sub-command. The caller has checked its length, and
// the fixed positions read below depend on that. Most notifications only say that something
// changed, and the answer is a fresh read; looper and drum notifications bring their values with
// them.
void PelMidiTransmissionBase::handleDeviceNotification (const uint8_t* m)
{
    auto& state = getUserData();
    const uint8_t command = m[6];
    const uint8_t sub = m[7];

    switch (command)
    {
        case CMD_TEMPO:
            if (sub == SUB_GET)
                getBPM();
            break;

        case CMD_PRESET:
            // A preset was stored on the device in slot b8.
            if ((sub == SUB_GET || (sub == SUB_DATA && model.presetStoredOnDataSub)) && m[b8] < model.presetCount)
            {
                // Set before the read is queued, because getCurrentPresetSavePreset() takes the
                // target slot from this member when the read completes. The preset has just been
                // stored, so it no longer counts as edited.
                saveTargetPreset = m[b8];
                state.setCurrentPresetEdited (0);
                getCurrentPreset (bindCompletion (&PelMidiTransmissionBase::getCurrentPresetSavePreset));
                getIRCrcAndName (m[b8]);
            }
            break;

        case CMD_CURRENT_PRESET:
            if (sub == SUB_GET)
            {
                // Number and flag must be in the store before the read is queued:
                // getCurrentPresetResetPreset() decides by them whether the impulse response has
                // to be read again.
                state.setCurrentPresetNumber (m[b8]);
                state.setPresetFlag (m[b9] != 0 ? 1 : 0);
                state.setCurrentPresetEdited (m[b10] != 0 ? 1 : 0);
                getCurrentPreset (bindCompletion (&PelMidiTransmissionBase::getCurrentPresetResetPreset));
            }
            else if (sub == SUB_DATA)
            {
                // Both copies are read again: the stored preset when the slot exists on this
                // model, and the current preset in any case.
                if (m[b8] < model.presetCount)
                    getPreset (m[b8]);
                getCurrentPreset (bindCompletion (&PelMidiTransmissionBase::getCurrentPresetResetPreset));
            }
            break;

        case CMD_MODULE_LINK:
            if (sub == SUB_GET && model.hasModuleLink)
                getModuleLink();
            break;

        case CMD_PEDAL:
            if (sub == SUB_GET && model.hasPedalSet)
                getPedalSet();
            break;

        // Some models report a changed system block with the acknowledge sub-command, so it counts
        // as a change only where the model says so.
        case CMD_SYSTEM:
            if (sub == SUB_GET || (sub == SUB_ACK && model.systemChangedOnAckSub))
                getSystemSet();
            break;

        case CMD_LOOPER:
            if (sub == SUB_ACK)
            {
                // The whole looper block is in the notification, so no request follows.
                state.setLooperBytes (0, m + b8, UserDataBase::looperBlockSize);
                postAfter (protocolbus::handOverMs, { NOTIFY_DRUM_LOOP_CHANGED });
            }
            break;

        case CMD_DRUM:
            if (sub == SUB_ACK)
            {
                // The notification leaves out the first three drum bytes: m[b8] is stored as drum
                // byte 3, and bytes 0 to 2 keep their values. getDrumSetCheck() stores the full
                // block from byte 0.
                constexpr int firstReported = 3;
                state.setDrumBytes (firstReported, m + b8, UserDataBase::drumBlockSize - firstReported);
                postAfter (protocolbus::handOverMs, { NOTIFY_DRUM_LOOP_CHANGED });
            }
            break;

        case CMD_COLLECTION_ENTRY:
            // The device applied collection slot b8 to its current preset. A slot known to hold
            // nothing, or whose samples the program does not hold, gives no record to copy: the
            // preset's entry is read from the device instead (and its response fetched anew
            // when the slot holds one).
            if (sub == SUB_GET && m[b8] < model.collectionSlots)
            {
                if (state.holdsCollectionIR (m[b8]))
                    state.copyCollectionIRToCurrentPreset (m[b8]);
                else
                {
                    // With the cached file gone, the entry reply finds no record it could keep for
                    // this preset. For an empty slot the file is left to getIRCrcAndNameCheck(),
                    // which deletes it when the entry says there is no response.
                    if (state.getCollectionIREntryCopy (m[b8]).hasResponse())
                        state.deletePresetIRFile (state.getCurrentPresetIndex());
                    getIRCrcAndName (state.getCurrentPresetIndex());
                }
            }
            break;

        case CMD_FACTORY_RESTORE:
            // Byte b9 tells the two stages apart: 0 opens the restore panel, after closing any
            // panel that is open, and 1 finishes it.
            if (sub == SUB_ACK && m[b9] == 0)
                protocolbus::later (protocolbus::handOverMs, [] {
                    UiServices::get().closeOpenPanel();
                    UiServices::get().showRestorePanel();
                });
            else if (sub == SUB_ACK && m[b9] == 1)
                protocolbus::later (protocolbus::handOverMs, [] { UiServices::get().finishRestorePanel(); });
            break;

        default:
            break;
    }
}

// Follows a preset change made on the device. Numbers beyond the model's presets are ignored,
// which also keeps n a valid slot for the calls below.
void PelMidiTransmissionBase::handleProgramChange (uint8_t n)
{
    if (n >= model.presetCount)
        return;

    auto& state = getUserData();
    // While the preset flag is set, the entry and cached response of the slot are not relied on:
    // both are dropped and the entry is read from the device again.
    if (state.getPresetFlag() != 0)
    {
        state.clearPresetIREntry (n);
        state.deletePresetIRFile (n);
        getIRCrcAndName (n);
    }

    // Notifications go out only when selectPreset() reports success.
    if (state.selectPreset (n))
        for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_LIST_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED,
                        NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH })
            protocolbus::post (id);
}

// Applies a controller received from the device. The MIDI table gives the controller number for
// each function, so the number is looked up in a copy of the table to find what it stands for on
// this device.
void PelMidiTransmissionBase::handleControlChange (uint8_t cc, uint8_t v)
{
    auto& state = getUserData();
    const auto table = state.getMidiCCTableCopy();
    // The index is checked against the size of the table, so a model row that points past a
    // shorter table simply does not match.
    const auto tableHas = [&table, cc] (int entry) { return entry < static_cast<int> (table.size()) && table[static_cast<size_t> (entry)] == cc; };

    // The first switchCount table entries belong to switches. One match is enough to hold back the
    // tips, so the search stops there.
    for (int i = 0; i < model.switchCount; ++i)
        if (tableHas (i))
        {
            UiServices::get().suppressTips();
            break;
        }

    if (model.moduleLinkOnChangeControllers && std::find (std::begin (moduleLinkControllers), std::end (moduleLinkControllers), cc) != std::end (moduleLinkControllers))
        getModuleLink();

    // Done for each controller, whether or not the table lists it, and before any action from the
    // rows below.
    state.setCurrentPresetMidiCCValue (cc, v);

    // Only the first matching row acts, because the break after the switch leaves the loop. If two
    // table entries share a controller number, the order of the model's rows decides which one
    // counts.
    for (const auto& row : model.incomingEntries)
    {
        if (! tableHas (row.entry))
            continue;

        using Action = DeviceModel::IncomingAction;
        switch (row.action)
        {
            case Action::none:
                break;
            case Action::selectModule:
                state.setSelectedModule (v);
                break;
            case Action::scene:
                state.setCurrentSceneIndex (v);
                protocolbus::post (NOTIFY_SCENE_CHANGED);
                break;
            case Action::drumByte:
                state.setDrumBytes (row.index, &v, 1);
                break;
            case Action::looperByte:
                state.setLooperBytes (row.index, &v, 1);
                break;
            case Action::looperState:
                protocolbus::post (NOTIFY_DRUM_LOOP_CHANGED);
                state.setLooperBytes (row.index, &v, 1);
                break;
            case Action::pedalSettings:
                protocolbus::post (NOTIFY_PEDAL_SETTINGS_CHANGED);
                break;
            case Action::systemByte:
                state.setSystemByte (row.index, v);
                break;
        }
        break;
    }

    // Packs controller and value into one integer: controller 7 with value 100 is posted as 1892.
    // Values stay below 128, so dividing by 256 gives the controller and the remainder gives the
    // value.
    protocolbus::postInt (NOTIFY_MIDI_CC_RECEIVED, cc * 256 + v);
    protocolbus::postInt (NOTIFY_PARAMETER_CC_CHANGED, cc * 256 + v);
}

//==============================================================================
void PelMidiTransmissionBase::getDeviceInfo()
{
    send (buildQuery (queryDeviceInfo), bindChecker (&PelMidiTransmissionBase::getDeviceInfoCheck));
}

// This reply is known by its length alone. The firmware text takes bytes 4 to 35 and the device
// name bytes 36 to 43.
int PelMidiTransmissionBase::getDeviceInfoCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (sizeOf (reply) != deviceInfoReplyLength)
        return -1;

    const auto* m = bytesOf (reply);
    auto& state = getUserData();
    state.setDeviceName (krmessages::textFromBytes (m + deviceInfoNameAt, deviceInfoNameLength));
    state.setFirmwareVersion (krmessages::textFromBytes (m + deviceInfoFirmwareAt, deviceInfoFirmwareLength));
    return 0;
}

void PelMidiTransmissionBase::setMarovistaVersion()
{
    send (krmessages::applicationVersion (AppInfo::version), bindChecker (&PelMidiTransmissionBase::setMarovistaVersionCheck));
}

int PelMidiTransmissionBase::setMarovistaVersionCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_APP_VERSION, SUB_ACK, lengthFor (b6)))
        return -1;

    // A zero byte means that the device refuses this application version. An accepting reply
    // clears the error flag, so a refusal from an earlier connection does not linger. The checker
    // returns 0 in both cases, since the reply itself was understood.
    const bool refused = bytesOf (reply)[b6] == 0;
    UiServices::setConnectError (refused);
    if (refused)
        postAfter (protocolbus::handOverMs, { NOTIFY_CONNECT_ERROR });
    return 0;
}

void PelMidiTransmissionBase::getDeviceState()
{
    send (buildPlainRequest (CMD_DEVICE_STATE), bindChecker (&PelMidiTransmissionBase::getDeviceStateCheck));
}

int PelMidiTransmissionBase::getDeviceStateCheck (const juce::MidiMessage& reply, const SendData*)
{
    // The expected length follows from the number of state bytes, counted from b6: four bytes end
    // at b9, and a fifth, the edited flag, ends at b10.
    if (! isReply (reply, CMD_DEVICE_STATE, SUB_DATA, lengthFor (b6 + model.deviceStateReplyBytes - 1)))
        return -1;

    const auto* m = bytesOf (reply);
    auto& state = getUserData();

    // A preset number outside the model leaves the current index as it was, but the rest of the
    // reply is still taken.
    if (m[b6] < model.presetCount)
        state.setCurrentPresetIndex (m[b6]);
    state.setSelectedModule (m[b7]);

    // Byte 8 is the pedal state where the model keeps one, byte 9 the scene, byte 10 the
    // edited flag (models whose reply carries it).
    constexpr int sceneReplyBytes = 4;
    if (model.deviceStateReplyBytes >= sceneReplyBytes)
    {
        state.setDevicePedalState (m[b8]);
        state.setCurrentSceneIndex (m[b9]);
        if (model.deviceStateReplyBytes > sceneReplyBytes)
            state.setCurrentPresetEdited (m[b10]);
    }
    return 0;
}

void PelMidiTransmissionBase::setDeviceState (uint8_t preset, uint8_t module)
{
    send (krmessages::setDeviceState (preset, module), bindChecker (&PelMidiTransmissionBase::setDeviceStateCheck));
}

// The reply repeats preset and module, and the store changes only here, so it follows what the
// device reports and not what was asked for.
int PelMidiTransmissionBase::setDeviceStateCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_DEVICE_STATE, SUB_DATA, lengthFor (b7)))
        return -1;

    const auto* m = bytesOf (reply);
    auto& state = getUserData();
    state.setSelectedModule (m[b7]);
    state.selectPreset (m[b6]);
    postAfter (protocolbus::handOverMs, { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH });
    return 0;
}

void PelMidiTransmissionBase::getBPM()
{
    send (buildPlainRequest (CMD_TEMPO), bindChecker (&PelMidiTransmissionBase::getBPMCheck));
}

int PelMidiTransmissionBase::getBPMCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_TEMPO, SUB_DATA, lengthFor (b8)))
        return -1;

    // The two tempo bytes and the mode go to the store as they came, in the same order in which
    // setBPM() sends them.
    const auto* m = bytesOf (reply);
    getUserData().setCurrentPresetBpm (m[b6], m[b7], m[b8]);
    postAfter (protocolbus::handOverMs, { NOTIFY_TEMPO_CHANGED });
    return 0;
}

// Sent without a checker, and the store is not touched, so the caller has to keep the stored tempo
// in step.
void PelMidiTransmissionBase::setBPM (uint8_t high7, uint8_t low7, uint8_t mode)
{
    send (krmessages::setTempo (high7, low7, mode), {});
}

void PelMidiTransmissionBase::getCPU()
{
    if (model.hasCpuLoad)
        send (buildPlainRequest (CMD_CPU_LOAD), bindChecker (&PelMidiTransmissionBase::getCPUheck));
}

int PelMidiTransmissionBase::getCPUheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! model.hasCpuLoad || ! isReply (reply, CMD_CPU_LOAD, SUB_DATA, lengthFor (b7)))
        return -1;

    const auto* m = bytesOf (reply);
    auto& state = getUserData();
    state.setCpuLoad1 (m[b6]);
    state.setCpuLoad2 (m[b7]);
    postAfter (protocolbus::handOverMs, { NOTIFY_CPU_LOAD });
    return 0;
}

void PelMidiTransmissionBase::setUserFactory()
{
    if (! model.hasUserFactory)
        return;

    // The flag is inverted for the device: an unedited preset sends 1 and an edited one sends 0.
    const uint8_t x = getUserData().isCurrentPresetEdited() == 0 ? 1 : 0;
    send (buildFixedRequest (CMD_USER_FACTORY, SUB_SET, { x }), {});
}

void PelMidiTransmissionBase::setImportState (uint8_t importState)
{
    send (buildFixedRequest (CMD_IMPORT_STATE, SUB_SET, { importState }),
          bindChecker (&PelMidiTransmissionBase::setImportStateCheck));
}

int PelMidiTransmissionBase::setImportStateCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_IMPORT_STATE, SUB_DATA, 0) ? 0 : -1;
}

void PelMidiTransmissionBase::query7C (const Completion& completion)
{
    send (buildPlainRequest (CMD_QUERY_7C), bindChecker (&PelMidiTransmissionBase::query7CCheck), completion);
}

int PelMidiTransmissionBase::query7CCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_QUERY_7C, SUB_DATA, 0) ? 0 : -1;
}

//==============================================================================
void PelMidiTransmissionBase::getPreset (uint8_t n)
{
    // A preset of several parts takes several requests; the scope ties them to one transfer.
    const TransferScope scope (transferFor ("Preset read"));
    for (const auto& request : krmessages::getPreset (model, n))
        send (request, bindChecker (&PelMidiTransmissionBase::getPresetCheck));
}

// Stores a preset once all of it has arrived. In a preset of one part the data starts at b7; with
// several parts b7 is the part number and the data starts at b8. The indexes are compared with the
// request, so a late reply for another slot or part is not taken for this one.
int PelMidiTransmissionBase::getPresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    const int wire = wordsWireLength (model.partSize);
    const auto* m = bytesOf (reply);

    if (model.partsPerPreset == 1)
    {
        if (! isReply (reply, CMD_PRESET, SUB_DATA, lengthFor (b7 + wire - 1)) || ! sameIndexes (reply, request, { b6 }))
            return -1;

        std::vector<uint8_t> preset (static_cast<size_t> (model.partSize));
        wordsFrom7Bit (m + b7, preset.data(), model.partSize);
        getUserData().setPresetData (m[b6], preset.data()); // refused out of range
        return 0;
    }

    // The order of these tests matters: isReply() confirms the length before m[b7] is read, and
    // the bound on the part keeps assemblePart() inside its buffer.
    if (! isReply (reply, CMD_PRESET, SUB_DATA, lengthFor (b8 + wire - 1)) || m[b7] >= model.partsPerPreset
        || ! sameIndexes (reply, request, { b6, b7 }))
        return -1;

    if (assemblePart (m[b6], m[b7], m + b8))
        getUserData().setPresetData (m[b6], presetAssemblyBuffer.data()); // refused out of range
    return 0;
}

void PelMidiTransmissionBase::getAllPreset()
{
    for (int n = 0; n < model.presetCount; ++n)
        getPreset (static_cast<uint8_t> (n));
}

void PelMidiTransmissionBase::getCurrentPreset (Completion completion)
{
    // Every part carries the completion: the engine tells it about the part it gives up.
    const TransferScope scope (transferFor ("Preset read"));
    for (const auto& request : krmessages::getCurrentPreset (model))
        send (request, bindChecker (&PelMidiTransmissionBase::getCurrentPresetCheck), completion);
}

// Works like getPresetCheck(), but the reply has no slot to compare, only a part number. An
// accepted part that does not complete the preset returns 0 and leaves the store unchanged.
int PelMidiTransmissionBase::getCurrentPresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    const int wire = wordsWireLength (model.partSize);
    const auto* m = bytesOf (reply);
    bool complete = false;

    if (model.partsPerPreset == 1)
    {
        if (! isReply (reply, CMD_CURRENT_PRESET, SUB_DATA, lengthFor (b7 + wire - 1)))
            return -1;

        std::vector<uint8_t> preset (static_cast<size_t> (model.partSize));
        wordsFrom7Bit (m + b7, preset.data(), model.partSize);
        getUserData().setCurrentPresetData (preset.data());
        complete = true;
    }
    else
    {
        if (! isReply (reply, CMD_CURRENT_PRESET, SUB_DATA, lengthFor (b8 + wire - 1)) || m[b7] >= model.partsPerPreset
            || ! sameIndexes (reply, request, { b7 }))
            return -1;

        // Stored presets use their slot as the key in the same buffer. The separate key for the
        // current preset keeps parts of the two from being mixed.
        if (assemblePart (currentPresetKey, m[b7], m + b8))
        {
            getUserData().setCurrentPresetData (presetAssemblyBuffer.data());
            complete = true;
        }
    }

    // The completion is called after the store has been updated, and only for the part that
    // completes the preset, although each part's request carries it.
    if (complete && request != nullptr && request->completion)
        request->completion (statusDone, nullptr, 0);
    return 0;
}

void PelMidiTransmissionBase::refreshCurrentPreset()
{
    if (model.hasCurrentPresetSet)
        getCurrentPreset (bindCompletion (&PelMidiTransmissionBase::afterMidiDataComming));
}

void PelMidiTransmissionBase::setCurrentPreset (const uint8_t* preset)
{
    if (! model.hasCurrentPresetSet || preset == nullptr)
        return;

    // The current index goes into each message along with the preset bytes.
    const auto current = getUserData().getCurrentPresetIndex();
    const TransferScope scope (transferFor ("Preset write"));
    for (const auto& message : krmessages::writePreset (model, CMD_CURRENT_PRESET, current, preset))
        send (message, bindChecker (&PelMidiTransmissionBase::setCurrentPresetCheck));
}

int PelMidiTransmissionBase::setCurrentPresetCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_CURRENT_PRESET, SUB_ACK, lengthFor (b8)))
        return -1;

    // Any other value also settles the request, but without a refresh of the interface.
    if (bytesOf (reply)[b8] == 1)
        postAfter (protocolbus::handOverMs, { NOTIFY_PRESET_REFRESH });
    return 0;
}

// Writes a preset to a slot on the device. The store's copy of that slot is not changed here; the
// acknowledgement only clears the edited flag and notifies the interface.
void PelMidiTransmissionBase::sendSavePreset (const uint8_t* preset, uint8_t slot)
{
    if (preset == nullptr)
        return;
    const TransferScope scope (transferFor ("Preset save"));
    for (const auto& message : krmessages::writePreset (model, CMD_PRESET, slot, preset))
        send (message, bindChecker (&PelMidiTransmissionBase::sendSavePresetCheck));
}

int PelMidiTransmissionBase::sendSavePresetCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_PRESET, SUB_ACK, lengthFor (b7)))
        return -1;

    if (bytesOf (reply)[b7] == 1)
    {
        getUserData().setCurrentPresetEdited (0);
        postAfter (protocolbus::handOverMs, { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH,
                                              NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL });
    }
    return 0;
}

void PelMidiTransmissionBase::sendLoadPreset (const uint8_t* preset, uint8_t slot)
{
    if (preset == nullptr)
        return;

    auto& state = getUserData();

    // What the slot and the current preset held, put back when the device never takes it.
    auto previousSlot = state.getPresetCopy (slot);
    auto previousCurrent = state.getCurrentPresetCopy();
    // The earlier contents are captured as copies, because the store is overwritten below, before
    // the device has answered. The handler gets the object as an argument and so holds no pointer
    // of its own to it.
    const TransferScope scope (transferFor ("Preset load", [slot, previousSlot, previousCurrent] (PelMidiTransmissionBase& self) {
        auto& s = self.getUserData();
        if (! previousSlot.empty())
            s.setPresetData (slot, previousSlot.data());
        if (! previousCurrent.empty())
            s.setCurrentPresetData (previousCurrent.data());
        protocolbus::post (NOTIFY_PRESET_LIST_CHANGED);
        protocolbus::post (NOTIFY_PRESET_REFRESH);
    }));

    // The store takes the new preset at once as both slot and current preset. The copies above
    // must therefore be made before these two lines.
    state.setCurrentPresetData (preset);
    state.setPresetData (slot, preset);

    for (const auto& message : krmessages::writePreset (model, CMD_PRESET, slot, preset))
        send (message, bindChecker (&PelMidiTransmissionBase::sendLoadPresetCheck));
}

// Continues an import after the device has acknowledged a preset. A value other than 1 at b7 ends
// the handling there, without selecting the slot or running the next import step.
int PelMidiTransmissionBase::sendLoadPresetCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_PRESET, SUB_ACK, lengthFor (b7)))
        return -1;

    const auto* m = bytesOf (reply);
    if (m[b7] != 1)
        return 0;

    const uint8_t slot = m[b6];
    // Depending on the model, each loaded slot is selected on the device or only the last one, so
    // that a long import need not switch presets at each step. The selected module stays the same.
    if (model.loadSelects == DeviceModel::LoadSelects::everySlot || slot == model.lastPreset())
        setDeviceState (slot, getUserData().getSelectedModule());

    // The slot number is copied from the reply, which is gone by the time this runs.
    later (importStepDelayMs(), [slot] (PelMidiTransmissionBase& self) {
        // The device has the record: a later failure leaves this slot as it is now.
        self.importSnapshot.valid = false;

        if (slot < self.model.presetCount)
            self.getUserData().setCurrentPresetIndex (slot);

        protocolbus::post (NOTIFY_CURRENT_PRESET_CHANGED);
        protocolbus::post (NOTIFY_PRESET_LIST_SCROLL);

        // A single import ends here with a hint; the step and the progress bar below belong to
        // importing several presets.
        if (self.singleImport)
        {
            protocolbus::post (NOTIFY_PRESET_REFRESH);
            UiServices::get().showHints (HINT_LOAD_PRESET);
            return;
        }

        // The member is emptied before the step is called, so the step can install its successor
        // through setImportStep() without having it wiped out afterwards. Each step runs once.
        if (auto step = std::exchange (self.importStep, nullptr))
            step();
        UiServices::get().progressAdd();
    });
    return 0;
}

// The step runs after the next preset acknowledged with 1, and only if singleImport is off at that
// time. Setting a new step replaces one that has not run yet.
void PelMidiTransmissionBase::setImportStep (std::function<void()> step)
{
    importStep = std::move (step);
}

void PelMidiTransmissionBase::setSingleImport (bool single)
{
    singleImport = single;
}

// On a model without this command the function returns without calling the completion.
void PelMidiTransmissionBase::copyPreset (uint8_t source, uint8_t target, const Completion& completion)
{
    if (! model.hasCopyPreset)
        return;
    send (buildFixedRequest (CMD_COPY_PRESET, SUB_SET, { source, target }),
          bindChecker (&PelMidiTransmissionBase::copyPresetCheck), completion);
}

int PelMidiTransmissionBase::copyPresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_COPY_PRESET, SUB_ACK, 0))
        return -1;
    // The completion is reached through the request, so it runs only when the engine hands the
    // request to the checker.
    if (request != nullptr && request->completion)
        request->completion (statusDone, nullptr, 0);
    return 0;
}

void PelMidiTransmissionBase::swapPreset (uint8_t a, uint8_t b, const Completion& completion)
{
    const TransferScope scope (transferFor ("Preset swap"));
    send (buildFixedRequest (CMD_SWAP_PRESET, SUB_SET, { a, b }), bindChecker (&PelMidiTransmissionBase::swapPresetCheck),
          completion);
}

int PelMidiTransmissionBase::swapPresetCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_SWAP_PRESET, SUB_ACK, lengthFor (b7)))
        return -1;

    // The completion runs before the selection is queued, so requests it sends itself stand ahead
    // of setDeviceState(). The preset to select is the one named in the reply.
    if (request != nullptr && request->completion)
        request->completion (statusDone, nullptr, 0);
    setDeviceState (bytesOf (reply)[b7], getUserData().getSelectedModule());
    return 0;
}

// The name goes to the current preset; the caller does not choose a slot.
void PelMidiTransmissionBase::setPresetName (const uint8_t* name, int length)
{
    send (krmessages::setPresetName (model, getUserData().getCurrentPresetIndex(), name, length),
          bindChecker (&PelMidiTransmissionBase::setPresetNameCheck));
}

int PelMidiTransmissionBase::setPresetNameCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_PRESET_NAME, SUB_ACK, 0) ? 0 : -1;
}

// Finishes a store made on the device, once the current preset has been read back: the fresh copy
// becomes the contents of the slot noted in saveTargetPreset. A target outside the model's presets
// skips the copying, but the interface is still refreshed.
void PelMidiTransmissionBase::getCurrentPresetSavePreset (int status, void*, int)
{
    if (status != statusDone)
        return;

    auto& state = getUserData();
    const int target = saveTargetPreset;
    if (target >= 0 && target < model.presetCount)
    {
        const auto t = static_cast<uint8_t> (target);
        // Held until the slot is selected, so no other thread using this lock can change the
        // current preset between these steps.
        const juce::ScopedLock sl (state.getLock());
        // When the preset was stored to another slot, its impulse response goes along. This has to
        // happen before selectPreset(), since both calls work from what is current now. If the
        // slot is already the current one, entry and file are in place.
        if (t != state.getCurrentPresetIndex())
        {
            state.copyCurrentPresetIREntryTo (t);
            state.moveCurrentPresetIRFileTo (t);
        }
        state.setPresetData (t, state.getCurrentPresetCopy().data());
        state.selectPreset (t);
    }

    postAfter (protocolbus::handOverMs, { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH });
}

// Runs after the device has reloaded its current preset. The impulse response is dropped and read
// again only if the reported number is a valid slot, is the current index in the store and the
// preset flag is set. The interface is refreshed in any case.
void PelMidiTransmissionBase::getCurrentPresetResetPreset (int status, void*, int)
{
    if (status != statusDone)
        return;

    auto& state = getUserData();
    const auto n = state.getCurrentPresetNumber();
    if (n < model.presetCount && n == state.getCurrentPresetIndex() && state.getPresetFlag() != 0)
    {
        state.clearPresetIREntry (n);
        state.deletePresetIRFile (n);
        getIRCrcAndName (n);
    }

    postAfter (protocolbus::handOverMs, { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH });
}

//==============================================================================
void PelMidiTransmissionBase::getAllIRCrcAndName()
{
    for (int n = 0; n < model.presetCount; ++n)
        getIRCrcAndName (static_cast<uint8_t> (n));
}

// Reads the impulse-response entry of a preset slot. The optional completion travels with the
// request and is called by the checker when the entry needs no download; otherwise it is passed on
// to the download.
void PelMidiTransmissionBase::getIRCrcAndName (uint8_t n, const Completion& settled)
{
    const TransferScope scope (transferFor ("Impulse response read"));
    send (buildFixedRequest (CMD_IR_ENTRY, SUB_GET, { n }), bindChecker (&PelMidiTransmissionBase::getIRCrcAndNameCheck),
          settled);
}

int PelMidiTransmissionBase::getIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_IR_ENTRY, SUB_DATA, lengthFor (b7 + irEntryWireLength - 1)) || ! sameIndexes (reply, request, { b6 }))
        return -1;

    // Copied out of the request, because it may be called from the download, long after this
    // checker has returned.
    Completion settled;
    if (request != nullptr && request->completion)
        settled = request->completion;

    const auto* m = bytesOf (reply);
    const uint8_t n = m[b6];
    if (n >= model.presetCount)
    {
        // Not a slot of this model: nothing is stored, and a caller waiting for it is told.
        if (settled)
            settled (statusFailed, nullptr, 0);
        return 0;
    }

    IREntry entry;
    wordsFrom7Bit (m + b7, entry.bytes, IREntry::size);
    auto& state = getUserData();
    state.setPresetIREntry (n, &entry);

    // The name shown may have changed, so the interface is refreshed while the preset flag is set.
    if (state.getPresetFlag() != 0)
        postAfter (protocolbus::handOverMs, { NOTIFY_PRESET_REFRESH });
    const auto finish = [settled] {
        if (settled)
            settled (statusDone, nullptr, 0);
    };

    // The cached record stays while its name is the device's; otherwise it is fetched anew.
    if (! entry.hasResponse())
        state.deletePresetIRFile (n);
    else if (irNeedsDownload (entry, state.readPresetIRFile (n)))
    {
        // The outdated record is deleted before the download starts, so a transfer that breaks off
        // leaves no file with the wrong response behind.
        state.deletePresetIRFile (n);
        // The return below is needed: finish now belongs to the download, and falling through
        // would tell the caller too early.
        startIRDownload (IRTarget::preset, n, model.hasIRCurveDownload, false, {}, finish);
        return 0;
    }
    finish();
    return 0;
}

void PelMidiTransmissionBase::getAllCollectionIRCrcAndName()
{
    for (int s = 0; s < model.collectionSlots; ++s)
        getCollectionIRCrcAndName (static_cast<uint8_t> (s));
}

void PelMidiTransmissionBase::getCollectionIRCrcAndName (uint8_t s)
{
    const TransferScope scope (transferFor ("Impulse response read"));
    send (buildFixedRequest (CMD_COLLECTION_ENTRY, SUB_GET, { s }),
          bindChecker (&PelMidiTransmissionBase::getCollectionIRCrcAndNameCheck));
}

// Does for collection slots what getIRCrcAndNameCheck() does for presets: an empty entry removes
// the cached file, and a record that no longer matches is deleted and downloaded again. There is
// no completion to serve here.
int PelMidiTransmissionBase::getCollectionIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_COLLECTION_ENTRY, SUB_DATA, lengthFor (b7 + irEntryWireLength - 1)) || ! sameIndexes (reply, request, { b6 }))
        return -1;

    const auto* m = bytesOf (reply);
    const uint8_t s = m[b6];
    if (s >= model.collectionSlots)
        return 0; // not a slot of this model: nothing is stored

    IREntry entry;
    wordsFrom7Bit (m + b7, entry.bytes, IREntry::size);
    auto& state = getUserData();
    state.setCollectionIREntry (s, &entry);

    if (! entry.hasResponse())
        state.deleteCollectionIRFile (s);
    else if (irNeedsDownload (entry, state.readCollectionIRFile (s)))
    {
        state.deleteCollectionIRFile (s);
        startIRDownload (IRTarget::collection, s, model.hasCollectionCurveDownload, false, {});
    }
    return 0;
}

//==============================================================================
void PelMidiTransmissionBase::getSystemSet()
{
    send (buildPlainRequest (CMD_SYSTEM), bindChecker (&PelMidiTransmissionBase::getSystemSetCheck));
}

int PelMidiTransmissionBase::getSystemSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    const int wire = wordsWireLength (model.systemSetSize);
    if (! isReply (reply, CMD_SYSTEM, SUB_DATA, lengthFor (b6 + wire - 1)))
        return -1;

    // The vector is one byte longer than the system set. Unpacking fills systemSetSize bytes, and
    // the extra one stays 0.
    std::vector<uint8_t> block (static_cast<size_t> (model.systemSetSize + 1), 0);
    wordsFrom7Bit (bytesOf (reply) + b6, block.data(), model.systemSetSize);
    getUserData().setSystemSet (block.data());
    postAfter (protocolbus::handOverMs, { NOTIFY_SYSTEM_SETTINGS_CHANGED });
    return 0;
}

// Sends the whole block as the store holds it, so a setting must be changed in the store before
// this is called. The same goes for setMidiSet(), setPedalSet(), setLoopSet() and setDrumSet().
void PelMidiTransmissionBase::setSystemSet()
{
    const auto block = getUserData().getSystemSetCopy();
    send (krmessages::setSystemSet (block.data(), static_cast<int> (block.size())),
          bindChecker (&PelMidiTransmissionBase::setSystemSetCheck));
}

int PelMidiTransmissionBase::setSystemSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_SYSTEM, SUB_ACK, 0) ? 0 : -1;
}

void PelMidiTransmissionBase::getMidiSet()
{
    send (buildPlainRequest (CMD_MIDI_TABLE), bindChecker (&PelMidiTransmissionBase::getMidiSetCheck));
}

int PelMidiTransmissionBase::getMidiSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    // The table is copied straight from the reply without unpacking: each entry takes one byte on
    // the wire, so the table size is also its wire length.
    if (! isReply (reply, CMD_MIDI_TABLE, SUB_DATA, lengthFor (b6 + model.midiTableSize - 1)))
        return -1;

    getUserData().setMidiCCTable (bytesOf (reply) + b6);
    return 0;
}

void PelMidiTransmissionBase::setMidiSet()
{
    const auto table = getUserData().getMidiCCTableCopy();
    send (krmessages::setMidiSet (table.data(), static_cast<int> (table.size())), {});
}

void PelMidiTransmissionBase::getPedalSet()
{
    if (model.hasPedalSet)
        send (buildPlainRequest (CMD_PEDAL), bindChecker (&PelMidiTransmissionBase::getPedalSetCheck));
}

int PelMidiTransmissionBase::getPedalSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    // The length must cover both the packed settings and the pedal type that is read below. If the
    // settings ended at byte 10, byte 13 would still have to be there.
    const int wire = krmessages::pedalWireLength (model.layout.pedalSettingsLength);
    if (! model.hasPedalSet || ! isReply (reply, CMD_PEDAL, SUB_DATA, lengthFor (std::max (pedalTypeAt, b6 + wire - 1))))
        return -1;

    const auto* m = bytesOf (reply);
    auto& state = getUserData();
    {
        // The reply is written directly into the store's current part, so the lock is held while
        // that happens. The inner block releases it before the scenes are synchronized and the
        // interface is told.
        const juce::ScopedLock sl (state.getLock());
        krmessages::storePedalReply (state.getCurrentPresetPart(), model.layout.pedalSettings,
                                     model.layout.pedalSettingsLength, m);
    }
    if (model.pedalReplySharedByScenes)
        state.syncPresetGroup (presetlayout::SYNC_SCENE_PEDAL);

    // The pedal type is copied now, because the reply is no longer there when the lambda runs.
    protocolbus::later (protocolbus::handOverMs, [pedalType = m[pedalTypeAt]] {
        protocolbus::post (NOTIFY_PEDAL_SETTINGS_CHANGED);
        protocolbus::postByte (NOTIFY_PEDAL_TYPE, pedalType);
    });
    return 0;
}

void PelMidiTransmissionBase::setPedalSet()
{
    if (! model.hasPedalSet)
        return;
    const auto part = getUserData().getCurrentPartCopy();
    // A checker is attached only where the model acknowledges the command, so other models are not
    // asked for a reply they do not send.
    send (krmessages::setPedalSet (part.data(), model.layout.pedalSettings, model.layout.pedalSettingsLength),
          model.pedalSetAcknowledged ? bindChecker (&PelMidiTransmissionBase::setPedalSetCheck) : Checker {});
}

int PelMidiTransmissionBase::setPedalSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    return model.hasPedalSet && isReply (reply, CMD_PEDAL, SUB_ACK, 0) ? 0 : -1;
}

void PelMidiTransmissionBase::getLoopSet()
{
    send (buildPlainRequest (CMD_LOOPER), bindChecker (&PelMidiTransmissionBase::getLoopSetCheck));
}

int PelMidiTransmissionBase::getLoopSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_LOOPER, SUB_DATA, lengthFor (b6 + UserDataBase::looperBlockSize - 1)))
        return -1;

    // Looper bytes are stored as received, one byte each, with no unpacking.
    getUserData().setLooperBytes (0, bytesOf (reply) + b6, UserDataBase::looperBlockSize);
    return 0;
}

void PelMidiTransmissionBase::setLoopSet()
{
    const auto looper = getUserData().getLooperBlockCopy();
    send (krmessages::setLoopSet (looper.data()), bindChecker (&PelMidiTransmissionBase::setLoopSetCheck));
}

int PelMidiTransmissionBase::setLoopSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_LOOPER, SUB_ACK, 0) ? 0 : -1;
}

void PelMidiTransmissionBase::getDrumSet()
{
    send (buildPlainRequest (CMD_DRUM), bindChecker (&PelMidiTransmissionBase::getDrumSetCheck));
}

int PelMidiTransmissionBase::getDrumSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_DRUM, SUB_DATA, lengthFor (b6 + UserDataBase::drumBlockSize - 1)))
        return -1;

    // Replaces the whole drum block, including the first three bytes that the drum notification
    // leaves out.
    getUserData().setDrumBytes (0, bytesOf (reply) + b6, UserDataBase::drumBlockSize);
    return 0;
}

void PelMidiTransmissionBase::setDrumSet()
{
    const auto drum = getUserData().getDrumBlockCopy();
    send (krmessages::setDrumSet (drum.data()), bindChecker (&PelMidiTransmissionBase::setDrumSetCheck));
}

int PelMidiTransmissionBase::setDrumSetCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_DRUM, SUB_ACK, 0) ? 0 : -1;
}

void PelMidiTransmissionBase::getModuleLink()
{
    if (model.hasModuleLink)
        send (buildPlainRequest (CMD_MODULE_LINK), bindChecker (&PelMidiTransmissionBase::getModuleLinkCheck));
}

int PelMidiTransmissionBase::getModuleLinkCheck (const juce::MidiMessage& reply, const SendData*)
{
    using Reply = DeviceModel::ModuleLinkReply;
    // The length asked for ends at the last byte that is used: models that reply with the order
    // only need no flag byte.
    const int lastRead = model.moduleLinkReply == Reply::orderOnly ? moduleOrderEndsAt : moduleLinkFlagsAt;
    if (! model.hasModuleLink || ! isReply (reply, CMD_MODULE_LINK, SUB_DATA, lengthFor (lastRead)))
        return -1;

    const auto* m = bytesOf (reply);
    auto& state = getUserData();
    state.setCurrentPresetModuleOrder (m + b6);

    // The module order is already stored; what remains depends on the model. Link flags and
    // order-only replies also bring the scenes into line with the new order, while a model with a
    // link byte stores that byte and leaves the scenes alone.
    switch (model.moduleLinkReply)
    {
        case Reply::linkFlags:
            state.setCurrentPresetLinkFlags (m[moduleLinkFlagsAt]);
            state.syncPresetGroup (presetlayout::SYNC_SCENE_MODULE_ORDER);
            break;
        case Reply::linkByte:
            state.setCurrentPresetModuleLink (m[moduleLinkFlagsAt]);
            break;
        case Reply::orderOnly:
            state.syncPresetGroup (presetlayout::SYNC_SCENE_MODULE_ORDER);
            break;
    }

    postAfter (protocolbus::handOverMs, { NOTIFY_PRESET_REFRESH });
    return 0;
}

// For models whose preset layout has a place for link flags. The overload without flags serves the
// others, and calling the one that does not fit the model sends nothing.
void PelMidiTransmissionBase::setModuleLink (uint8_t flags, const uint8_t* order)
{
    if (model.hasModuleLink && model.layout.linkFlags >= 0 && order != nullptr)
        send (krmessages::setModuleLink (flags, order), {});
}

void PelMidiTransmissionBase::setModuleLink (const uint8_t* order)
{
    if (model.hasModuleLink && model.layout.linkFlags < 0 && order != nullptr)
        send (krmessages::setModuleOrder (order), {});
}

//==============================================================================
void PelMidiTransmissionBase::getBlackBoxGen()
{
    if (model.hasNeuralSlots)
        send (buildQuery (queryNeuralGeneration), bindChecker (&PelMidiTransmissionBase::getBlackBoxGen_Check));
}

// Like the device info, this reply is recognised by its length. Its counts go into the store
// first, because getAllBlackBoxInfo() uses them to decide how many slots to ask for.
int PelMidiTransmissionBase::getBlackBoxGen_Check (const juce::MidiMessage& reply, const SendData* request)
{
    if (! model.hasNeuralSlots || sizeOf (reply) != neuralGenerationReplyLength)
        return -1;

    const auto* m = bytesOf (reply);
    getUserData().setBlackBoxCounts (m[generationSlotCountAt], m[generationSecondCountAt]);

    // Carries the request's transfer into the later call, so the name requests count as part of
    // the same transfer. After a detach the notification is still posted, but nothing is
    // requested.
    protocolbus::async ([a = anchor, transfer = request != nullptr ? request->transfer : TransferPtr()] {
        protocolbus::post (NOTIFY_BLACKBOX_GENERATION);
        const TransferScope scope (transfer);
        if (a->object != nullptr)
            a->object->getAllBlackBoxInfo();
    });
    return 0;
}

void PelMidiTransmissionBase::getAllBlackBoxInfo()
{
    if (! model.hasNeuralSlots)
        return;

    auto& state = getUserData();
    // Old names are cleared first, so a slot that does not answer, or no longer exists, does not
    // keep showing an earlier name.
    state.clearBlackBoxNames();

    const int slots = state.getBlackBoxCount();
    const auto bank = static_cast<uint8_t> (state.getBlackBoxBank());
    for (int s = 0; s < slots; ++s)
        getBlackBoxInfo (bank, static_cast<uint8_t> (s), false);
}

void PelMidiTransmissionBase::getBlackBoxInfo (uint8_t bank, uint8_t slot, bool alternate)
{
    if (! model.hasNeuralSlots)
        return;
    // The two request kinds differ only in this byte; both are answered through the same checker.
    const auto kind = static_cast<uint8_t> (alternate ? neuralInfoRequestAlternateKind : neuralInfoRequestKind);
    send (krmessages::neuralSlotInfoRequest (bank, slot, kind), bindChecker (&PelMidiTransmissionBase::getBlackBoxInfo_Check));
}

int PelMidiTransmissionBase::getBlackBoxInfo_Check (const juce::MidiMessage& reply, const SendData* request)
{
    constexpr int wire = static_cast<int> (packedLength (neuralBlockSize));
    if (! model.hasNeuralSlots || ! isReply (reply, CMD_NEURAL_SLOT, SUB_DATA, lengthFor (b6 + wire - 1)))
        return -1;

    uint8_t block[neuralBlockSize];
    bytesFrom7Bit (bytesOf (reply) + b6, block, neuralBlockSize);

    // The slot of the reply must be the slot asked for (bank and slot are the first two bytes).
    if (request != nullptr && sizeOf (request->message) >= lengthFor (b6 + wire - 1))
    {
        // Only the first two bytes of the request are unpacked, which is enough to compare bank
        // and slot. A mismatch returns -1, so a name is not filed under the wrong slot.
        uint8_t asked[2];
        bytesFrom7Bit (bytesOf (request->message) + b6, asked, 2);
        if (asked[0] != block[0] || asked[1] != block[1])
            return -1;
    }
    getUserData().setBlackBoxName (block[1], krmessages::nameFromBytes (block + neuralNameAt, neuralNameLength));

    protocolbus::async ([] { protocolbus::post (NOTIFY_BLACKBOX_INFO); });
    return 0;
}

//==============================================================================
bool PelMidiTransmissionBase::sendChunk (uint8_t* message, const ChunkHeader& header, const uint8_t* payload,
                                         unsigned payloadLength, const Checker& checker)
{
    // Builds one chunk in the caller's buffer and queues it without a completion. The result says
    // whether this was the final chunk; it comes from building the message, not from sending it,
    // so a loop that waits for it ends even when there is no engine.
    bool last = false;
    const int length = buildChunkMessage (message, header, payload, payloadLength, last);

    if (auto* hub = PelMidi::getInstanceWithoutCreating())
        if (auto* engine = hub->engine)
            engine->sendSysEx (message, length, checker, {}, wakeSendThread, requestTimeoutMs);
    return last;
}
