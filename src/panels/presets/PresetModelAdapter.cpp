#include "panels/presets/PresetModelAdapter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>

#include "app/core/ModelerConfig.h"
#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "protocol/ProtocolMessages.h"
#include "protocol/ReplyChecks.h"
#include "protocol/tvb550/PelMidiTransmission.h"
#include "protocol/tvb550/UserData.h"
#include "transport/NotificationId.h"
#include "transport/PelMidi.h"

std::shared_ptr<AckTracker> AckTracker::create (int expected, PresetModelAdapter::Done done)
{
    std::shared_ptr<AckTracker> tracker (new AckTracker (expected, std::move (done)));
    tracker->self = tracker;
    return tracker;
}

AckTracker::AckTracker (int expected, PresetModelAdapter::Done d) : remaining (expected), done (std::move (d)) {}

void AckTracker::acknowledged (bool stored)
{
    if (finished)
        return;

    const bool last = stored ? remaining.fetch_sub (1) == 1 : true;
    if (! last || finished.exchange (true))
        return;

    // Keeps itself alive until Done has run on the message thread.
    juce::MessageManager::callAsync ([keep = self.lock(), stored] {
        if (keep != nullptr && keep->done)
            keep->done (stored);
    });
}

bool PresetModelAdapter::isConnected() const
{
    auto* hub = PelMidi::getInstanceWithoutCreating();
    return hub != nullptr && hub->engine != nullptr && hub->engine->isConnected()
           && ModelerConfig::getInstance()->getDeviceType() == deviceType();
}

namespace
{
constexpr int midiChannel = 1;
constexpr int programChangeHoldMs = 5;
constexpr int tvbSelectController = 60;
constexpr int tvbSelectHoldMs = 20;
constexpr int progressExport = 2;   // the progress overlay's export mode

juce::PEL_MIDI_IO* engine()
{
    auto* hub = PelMidi::getInstanceWithoutCreating();
    return hub != nullptr ? hub->engine : nullptr;
}

void postAll (std::initializer_list<int> ids)
{
    for (auto id : ids)
        protocolbus::post (id);
}

/** Queues one request whose acknowledgement the tracker counts; check is the protocol
    object's own checker (it still does what it does for every such reply). */
void sendTracked (const std::vector<uint8_t>& message, std::function<int (const juce::MidiMessage&, const juce::PEL_MIDI_IO::SendData*)> check,
                  std::function<bool (const juce::MidiMessage&)> stored, const std::shared_ptr<AckTracker>& tracker, int timeoutMs)
{
    auto* e = engine();
    if (e == nullptr)
    {
        tracker->failed();
        return;
    }

    auto checker = [check, stored, tracker] (const juce::MidiMessage& reply, const juce::PEL_MIDI_IO::SendData* request) {
        const int result = check (reply, request);
        if (result == juce::PEL_MIDI_IO::replyAccepted)
            tracker->acknowledged (stored (reply));
        return result;
    };
    auto onGiveUp = [tracker] (int status, void*, unsigned int) {
        if (status != juce::PEL_MIDI_IO::completionDone)
            tracker->failed();
    };
    e->sendSysEx (message.data(), static_cast<int> (message.size()), checker, onGiveUp, true, timeoutMs);
}

/** The transfer of one save: every request queued while its scope is open belongs to it,
    so a request given up drops the rest (the selection that follows a save-as among them)
    and tells the tracker. It raises no alert of its own: the dialog reports the failure. */
juce::PEL_MIDI_IO::TransferPtr saveTransfer (const std::shared_ptr<AckTracker>& tracker)
{
    return std::make_shared<juce::PEL_MIDI_IO::Transfer> ([tracker] { tracker->failed(); });
}

/** Done that first puts the program's copies back when the save did not happen. */
PresetModelAdapter::Done undoneOnFailure (std::function<void()> rollBack, PresetModelAdapter::Done done)
{
    return [rollBack = std::move (rollBack), done = std::move (done)] (bool stored) {
        if (! stored)
        {
            rollBack();
            postAll ({ NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL });
        }
        if (done)
            done (stored);
    };
}

//==============================================================================
/** The KR family: the shared protocol and device-state design, one per model. */
template <typename Protocol>
class KrPresetAdapter final : public PresetModelAdapter
{
public:
    /** proposesTargetName: the save dialog starts from the target slot's stored name (else the
        current preset's stored name, not its edited one). */
    KrPresetAdapter (int modelType, bool proposeTarget) : type (modelType), proposesTargetName (proposeTarget) {}

    int deviceType() const override { return type; }

    PelMidiTransmissionBase& protocol() const { return *Protocol::getInstance(); }
    UserDataBase& state() const { return protocol().getUserData(); }
    const DeviceModel& model() const { return protocol().getModel(); }

    int currentIndex() const override { return state().getCurrentPresetIndex(); }
    juce::String numberText (int n) const override { return state().getPresetNumberText (n); }
    juce::String presetName (int n) const override { return state().getPresetName (static_cast<uint32_t> (n)).trimEnd(); }

    bool select (int n) override
    {
        if (n < 0 || n >= model().presetCount || ! state().selectPreset (static_cast<uint8_t> (n)))
            return false;

        if (auto* e = engine())
            e->sendProgramChange (midiChannel, n, false, programChangeHoldMs);

        if (state().getPresetFlag() != 0)
        {
            // The response stays until the device's entry has arrived.
            state().clearPresetIREntry (static_cast<uint8_t> (n));
            protocol().getIRCrcAndName (static_cast<uint8_t> (n));
        }
        postAll ({ NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL });
        return true;
    }

    juce::String proposedSaveName (int target) const override
    {
        return presetName (proposesTargetName ? target : currentIndex());
    }

    presetdialogs::NameRule nameRule() const override { return { model().nameLength, false }; }

    bool saveInPlace (Done done) override
    {
        if (! isConnected())
            return false;

        const auto current = state().getCurrentPresetIndex();
        if (current >= model().presetCount)
            return false;

        const auto kept = state().getPresetCopy (current);
        state().saveCurrentPreset (current);
        sendSave (current, undoneOnFailure ([this, current, kept] { state().setPresetData (current, kept.data()); }, std::move (done)));
        return true;
    }

    bool saveAs (int target, const juce::String& name, Done done) override
    {
        // Refused before anything changes: a slot the model has no user preset for would
        // otherwise get the device's messages while nothing is stored here.
        const int userSlots = model().userPresetCount > 0 ? model().userPresetCount : model().presetCount;
        if (! isConnected() || target < 0 || target >= userSlots)
            return false;

        auto& s = state();
        const auto source = s.getCurrentPresetIndex();
        const auto t = static_cast<uint8_t> (target);
        const auto bytes = name.toStdString();
        // Set on the MIDI thread once the device has copied source to target.
        auto copied = std::make_shared<std::atomic<bool>> (false);
        auto rollBack = keepForRollBack (source, t, copied);

        s.setCurrentPresetName (reinterpret_cast<const uint8_t*> (bytes.data()),
                                static_cast<uint8_t> (juce::jmin ((int) bytes.size(), model().nameLength)));
        if (t != source)
        {
            s.copyCurrentPresetIREntryTo (t);
            s.moveCurrentPresetIRFileTo (t);
        }
        s.saveCurrentPreset (t);

        // One operation: the copy (onto itself too, when the target is the current slot), the
        // save and the selection go, or none of what is left.
        auto tracker = AckTracker::create (saveMessageCount(), undoneOnFailure (std::move (rollBack), std::move (done)));
        const juce::PEL_MIDI_IO::TransferScope scope (saveTransfer (tracker));
        protocol().copyPreset (source, t, [copied] (int status, void*, unsigned int) {
            if (status == juce::PEL_MIDI_IO::completionDone)
                copied->store (true);
        });
        sendSave (t, tracker);   // to the target, whatever the current index says
        if (auto* e = engine())
            e->sendProgramChange (midiChannel, t, false, programChangeHoldMs);

        postAll ({ NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL });
        return true;
    }

    bool exportPresets (const juce::File& folder, const juce::Array<int>& presets, bool all) override
    {
        if (presets.isEmpty())
            return false;

        auto& ui = UiServices::get();
        if (all)
        {
            ui.showPresetProgressPanel (model().presetFiles.presets, progressExport);
            const auto file = folder.getChildFile (model().presetFiles.allFileName);
            return protocol().exportAllPreset (folder, [file] (FileStatus result) { endExport (result, file); }) == FileStatus::ok;
        }

        ui.showPresetProgressPanel (presets.size(), progressExport);
        const auto status = protocol().exportPreset (folder, presets, [folder] (FileStatus result) { endExport (result, folder); });
        if (status != FileStatus::ok)
        {
            endExport (status, folder);
            return false;
        }
        return true;
    }

    bool importOne (int slot, const juce::File& file) override
    {
        if (! isConnected() || slot < 0 || slot >= model().presetCount)
            return false;
        return protocol().importPreset (static_cast<uint8_t> (slot), file) == FileStatus::ok;
    }

private:
    /** A failed export closes the progress overlay; a file that could not be written is named
        (a missing response or a silent device has been told already). */
    static void endExport (FileStatus result, const juce::File& written)
    {
        if (result == FileStatus::ok)
            return;
        UiServices::get().closeOverlay();
        if (result != FileStatus::responseMissing && result != FileStatus::transferFailed)
            UiServices::get().showWriteError (written);
    }

    int saveMessageCount() const
    {
        const auto preset = state().getCurrentPresetCopy();
        return static_cast<int> (krmessages::writePreset (model(), sysex::CMD_PRESET, 0, preset.data()).size());
    }

    /** What a save-as to t changes here, and how to put it back: the target's stored preset,
        impulse-response entry and record, the current index and the current preset's name.
        Once the device has copied source to target, the target is put back as that copy
        (what the device then holds), else as it was. */
    std::function<void()> keepForRollBack (uint8_t source, uint8_t t, std::shared_ptr<std::atomic<bool>> copied)
    {
        auto& s = state();
        const auto part = s.getCurrentPartCopy();
        const auto nameAt = static_cast<size_t> (juce::jmax (0, model().layout.name));
        std::vector<uint8_t> name;
        if (model().layout.name >= 0 && part.size() >= nameAt + static_cast<size_t> (model().nameLength))
            name.assign (part.begin() + (std::ptrdiff_t) nameAt, part.begin() + (std::ptrdiff_t) nameAt + model().nameLength);

        // The device's copy holds the source's response: the source's record goes with it only
        // when it holds that response, else the target is left without one and read again.
        IRFileRecord sourceRecord;
        {
            const juce::ScopedLock sl (s.getLock());
            if (s.holdsPresetIR (source))
                sourceRecord = s.readPresetIRFile (source);
        }
        sourceRecord.setSlot (t);
        return [this, source, t, name, copied, stored = s.getPresetCopy (t), entry = s.getPresetIREntryCopy (t),
                record = s.readPresetIRFile (t), sourceStored = s.getPresetCopy (source),
                sourceEntry = s.getPresetIREntryCopy (source), sourceRecord] {
            auto& st = state();
            const bool asCopy = t != source && copied->load();
            st.setPresetData (t, (asCopy ? sourceStored : stored).data());
            if (t != source)
            {
                st.setPresetIREntry (t, asCopy ? &sourceEntry : &entry);
                st.deletePresetIRFile (t);
                const auto& kept = asCopy ? sourceRecord : record;
                if (kept.getEntry().hasResponse())
                    st.writePresetIRFile (&kept);
            }
            // Unless the user has chosen another preset meanwhile (the device went there too).
            if (st.getCurrentPresetIndex() != t)
                return;
            st.setCurrentPresetIndex (source);
            if (! name.empty())
                st.setCurrentPresetName (name.data(), static_cast<uint8_t> (name.size()));
        };
    }

    void sendSave (uint8_t slot, Done done)
    {
        auto tracker = AckTracker::create (saveMessageCount(), std::move (done));
        const juce::PEL_MIDI_IO::TransferScope scope (saveTransfer (tracker));
        sendSave (slot, tracker);
    }

    /** The save messages of the current preset to slot, each acknowledgement counted. */
    void sendSave (uint8_t slot, const std::shared_ptr<AckTracker>& tracker)
    {
        auto& p = protocol();
        const auto preset = state().getCurrentPresetCopy();
        const auto messages = krmessages::writePreset (model(), sysex::CMD_PRESET, slot, preset.data());

        for (const auto& m : messages)
            sendTracked (
                m, [&p] (const juce::MidiMessage& r, const juce::PEL_MIDI_IO::SendData* q) { return p.sendSavePresetCheck (r, q); },
                [] (const juce::MidiMessage&) { return true; },
                tracker, PelMidiTransmissionBase::requestTimeoutMs);
    }

    int type;
    bool proposesTargetName;
};

//==============================================================================
/** The TVB-550: its own protocol and device-state objects. */
class Tvb550PresetAdapter final : public PresetModelAdapter
{
public:
    int deviceType() const override { return DEVICE_TYPE_TVB550; }

    static UserData& state() { return *UserData::getInstance(); }
    static PelMidiTransmission& protocol() { return *PelMidiTransmission::getInstance(); }

    int currentIndex() const override { return state().getCurrentPresetIndex(); }
    juce::String numberText (int n) const override { return UserData::getPresetNumberText (n); }
    juce::String presetName (int n) const override { return state().getPresetName (n).trimEnd(); }

    bool select (int n) override
    {
        if (! state().selectPreset (n))
            return false;
        if (auto* e = engine())
            e->sendControlChange (midiChannel, tvbSelectController, n, false, tvbSelectHoldMs, true);
        postAll ({ NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL });
        return true;
    }

    juce::String proposedSaveName (int target) const override { return state().getPresetName (target).trimEnd(); }

    presetdialogs::NameRule nameRule() const override { return { UserData::presetNameLength, true }; }

    bool saveInPlace (Done done) override
    {
        const int current = state().getCurrentPresetIndex();
        if (! isConnected() || current < 0 || current >= UserData::presetCount)
            return false;

        const auto kept = state().getPresetDataCopy (current);
        state().saveCurrentPreset (current);
        sendSave (state().getCurrentPresetCopy(), current, true, undoneOnFailure ([current, kept] {
                      if (kept)
                          state().setPresetData (current, kept->data());
                  }, std::move (done)));
        postAll ({ NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH });
        return true;
    }

    bool saveAs (int target, const juce::String& name, Done done) override
    {
        if (! isConnected() || target < 0 || target >= UserData::userPresetCount)
            return false;

        // Read before anything is stored: the device is told whose impulse response the target takes.
        const int source = state().getCurrentPresetIndex();
        const auto current = state().getCurrentPresetCopy();
        const auto kept = state().getPresetDataCopy (target);
        auto rollBack = [source, target, current, kept] {
            auto& s = state();
            if (kept)
                s.setPresetData (target, kept->data());
            if (s.getCurrentPresetIndex() != target)
                return;   // the user has chosen another preset meanwhile
            s.setCurrentPresetIndex (source);
            s.setCurrentPresetName (current.data() + UserData::NAME_COUNT);
        };

        uint8_t encoded[UserData::encodedPresetNameSize] {};
        UserData::encodePresetName (name, encoded);
        state().setCurrentPresetName (encoded);

        // Sent while the source is still current, with the very bytes the store below keeps
        // (the modules the preset no longer holds dropped).
        sendSave (state().getCurrentPresetAsStored(), target, target == source,
                  undoneOnFailure (std::move (rollBack), std::move (done)));
        state().saveCurrentPreset (target);
        return true;
    }

    bool exportPresets (const juce::File& folder, const juce::Array<int>& presets, bool all) override
    {
        if (presets.isEmpty())
            return false;
        // The export reads impulse responses back from the device: without one it could not end.
        if (! isConnected())
        {
            UiServices::get().showTransferFailed ("Preset export");
            return false;
        }

        UiServices::get().showPresetProgressPanel (all ? UserData::userPresetCount : presets.size(), progressExport);
        if (all)
            protocol().exportAllPreset (folder.getFullPathName());
        else
            protocol().exportPreset (folder.getFullPathName(), presets);
        return true;
    }

    bool importOne (int slot, const juce::File& file) override
    {
        if (! isConnected() || slot < 0 || slot >= UserData::userPresetCount)
            return false;
        protocol().importPreset (slot, file);
        return true;
    }

private:
    /** The protocol's own save of preset to slot (with the impulse-response note to the device
        when another slot takes the current preset's), its acknowledgement reported to done. */
    static void sendSave (const std::array<uint8_t, UserData::presetSize>& preset, int slot, bool sameSlot, Done done)
    {
        auto tracker = AckTracker::create (1, std::move (done));
        if (engine() == nullptr)
        {
            tracker->failed();
            return;
        }
        const juce::PEL_MIDI_IO::TransferScope scope (saveTransfer (tracker));
        protocol().sendSavePreset (preset.data(), slot, sameSlot, [tracker] (int status, void*, unsigned int) {
            if (status == juce::PEL_MIDI_IO::completionDone)
                tracker->acknowledged (true);
            else
                tracker->failed();
        });
    }
};
} // namespace

PresetModelAdapter* PresetModelAdapter::forDeviceType (int type)
{
    static KrPresetAdapter<PelMidiTransmissionKR58> kr58 (DEVICE_TYPE_KR58, false);
    static KrPresetAdapter<PelMidiTransmissionKR58MK2> kr58mk2 (DEVICE_TYPE_KR58MK2, false);
    static KrPresetAdapter<PelMidiTransmissionKR212> kr212 (DEVICE_TYPE_KR212, false);
    static KrPresetAdapter<PelMidiTransmissionKR580MK2> kr580mk2 (DEVICE_TYPE_KR580MK2, false);
    static KrPresetAdapter<PelMidiTransmissionKR916> kr916 (DEVICE_TYPE_KR916, true);
    static Tvb550PresetAdapter tvb550;

    switch (type)
    {
        case DEVICE_TYPE_KR58: return &kr58;
        case DEVICE_TYPE_KR58MK2: return &kr58mk2;
        case DEVICE_TYPE_KR212: return &kr212;
        case DEVICE_TYPE_KR580MK2: return &kr580mk2;
        case DEVICE_TYPE_KR916: return &kr916;
        case DEVICE_TYPE_TVB550: return &tvb550;
        default: return nullptr;
    }
}
