#include "panels/presets/PresetModelAdapter.h"

#include <juce_events/juce_events.h>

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
#include "protocol/tvb550/Tvb550Sysex.h"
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

//==============================================================================
/** The KR family: the shared protocol and device-state design, one per model. */
template <typename Protocol>
class KrPresetAdapter final : public PresetModelAdapter
{
public:
    /** proposesTargetName: the save dialog starts from the target slot's name (else the current preset's). */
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
        return proposesTargetName ? presetName (target) : state().getCurrentPresetName().trimEnd();
    }

    presetdialogs::NameRule nameRule() const override { return { model().nameLength, false }; }

    bool saveInPlace (Done done) override
    {
        if (! isConnected())
            return false;

        const auto current = state().getCurrentPresetIndex();
        if (current >= model().presetCount)
            return false;

        state().saveCurrentPreset (current);
        sendSave (current, std::move (done));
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

        s.setCurrentPresetName (reinterpret_cast<const uint8_t*> (bytes.data()),
                                static_cast<uint8_t> (juce::jmin ((int) bytes.size(), model().nameLength)));
        if (t != source)
        {
            s.copyCurrentPresetIREntryTo (t);
            s.moveCurrentPresetIRFileTo (t);
        }
        s.saveCurrentPreset (t);

        if (t != source)
            protocol().copyPreset (source, t);
        sendSave (t, std::move (done));   // to the target, whatever the current index says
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
            if (protocol().exportAllPreset (folder) != FileStatus::ok)
            {
                ui.closeOverlay();
                ui.showWriteError (folder.getChildFile (model().presetFiles.allFileName));
                return false;
            }
            return true;
        }

        ui.showPresetProgressPanel (presets.size(), progressExport);
        const auto status = protocol().exportPreset (folder, presets, [folder] (FileStatus result) {
            if (result != FileStatus::ok)
            {
                UiServices::get().closeOverlay();
                UiServices::get().showWriteError (folder);
            }
        });
        if (status != FileStatus::ok)
        {
            ui.closeOverlay();
            ui.showWriteError (folder);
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
    /** The save messages of the current preset to slot, each acknowledgement counted. */
    void sendSave (uint8_t slot, Done done)
    {
        auto& p = protocol();
        const auto preset = state().getCurrentPresetCopy();
        const auto messages = krmessages::writePreset (model(), sysex::CMD_PRESET, slot, preset.data());
        auto tracker = AckTracker::create (static_cast<int> (messages.size()), std::move (done));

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

        state().saveCurrentPreset (current);
        sendSave (current, true, std::move (done));
        postAll ({ NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH });
        return true;
    }

    bool saveAs (int target, const juce::String& name, Done done) override
    {
        if (! isConnected() || target < 0 || target >= UserData::userPresetCount)
            return false;

        const int source = state().getCurrentPresetIndex();
        uint8_t encoded[UserData::encodedPresetNameSize] {};
        UserData::encodePresetName (name, encoded);
        state().setCurrentPresetName (encoded);

        // Stored (and cleaned of absent modules) first, so the device gets the very bytes kept here.
        state().saveCurrentPreset (target);
        sendSave (target, target == source, std::move (done));
        return true;
    }

    bool exportPresets (const juce::File& folder, const juce::Array<int>& presets, bool all) override
    {
        // The export reads impulse responses back from the device: without one it could not end.
        if (presets.isEmpty() || ! isConnected())
            return false;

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
    void sendSave (int slot, bool sameSlot, Done done)
    {
        const auto preset = state().getCurrentPresetCopy();
        auto tracker = AckTracker::create (1, std::move (done));
        sendTracked (
            tvb550::writePresetRequest (slot, preset.data()),
            [] (const juce::MidiMessage& r, const juce::PEL_MIDI_IO::SendData* q) { return protocol().sendSavePresetCheck (r, q); },
            [] (const juce::MidiMessage&) { return true; }, tracker, PelMidiTransmission::requestTimeoutMs);

        if (! sameSlot && (state().isCurrentPresetShortNameValid() || ModelerConfig::getInstance()->isCustomCabinet()))
            if (auto* e = engine())
            {
                const auto m = tvb550::irSlotSavedRequest (state().getCurrentPresetIndex(), slot);
                e->sendSysEx (m.data(), static_cast<int> (m.size()), {}, {}, true, PelMidiTransmission::requestTimeoutMs);
            }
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
