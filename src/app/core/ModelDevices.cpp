/*
 * Routes the shell's calls to the objects of one model. findModelDevice returns an installed
 * override first, otherwise the static adapter of the device type. The KR adapters are instances
 * of one template that pairs a protocol singleton with a state singleton and reads KrShellTraits
 * where the models differ; the TVB-550 brings its own class. setTempo and setPresetName store the
 * value in the state first and then send it through the protocol object. Shutdown has two separate
 * entry points, one for protocol objects and one for state objects.
 */
#include "app/core/ModelDevice.h"

#include "app/core/ParameterTips.h"
#include "app/core/SharedTypes.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "protocol/tvb550/Tvb550ModelDevice.h"

#include <map>

namespace
{
std::map<int, ModelDevice*>& overrides()
{
    // Being local to the function, the map is built on the first call, so it is ready even for a
    // caller that runs during static initialisation of another source file.
    static std::map<int, ModelDevice*> installed;
    return installed;
}

/** How the toolbar's calls differ between the models of the KR family. */
struct KrShellTraits
{
    int deviceType;
    juce::uint8 typedTempoMode;     ///< mode byte stored with a tempo typed in the toolbar
    bool sendsPresetTempoMode;      ///< the tempo message carries the preset's mode (else the stored one)
    bool hasMasterVolume;           ///< toolbar volume, and the volume and tempo controllers
};

constexpr KrShellTraits kr58Traits { DEVICE_TYPE_KR58, 3, true, true };
constexpr KrShellTraits kr58mk2Traits { DEVICE_TYPE_KR58MK2, 3, true, true };
constexpr KrShellTraits kr916Traits { DEVICE_TYPE_KR916, 1, true, false };
constexpr KrShellTraits kr212Traits { DEVICE_TYPE_KR212, 1, false, false };
constexpr KrShellTraits kr580mk2Traits { DEVICE_TYPE_KR580MK2, 1, false, false };

// Controller-table entries the toolbar watches, and the equaliser.
constexpr int masterVolumeEntry = 77;
constexpr int tempoEntry = 80;
constexpr int firstEqualiserEntry = 32;
constexpr juce::uint8 equaliserModule = 4;
constexpr int sevenBits = 7;
constexpr int lowSevenBits = 0x7f;

template <typename Protocol, typename State>
class KrModelDevice final : public ModelDevice
{
public:
    explicit constexpr KrModelDevice (const KrShellTraits& t) : traits (t) {}

    int getDeviceType() const override { return traits.deviceType; }

    bool rebuildState (const juce::String& port) override { return state().initPresetData (port); }

    void startReadOut (const juce::String& port, juce::PEL_MIDI_IO::Completion onCurrentPreset) override
    {
        Protocol::getInstance()->startUpReadOut (port, std::move (onCurrentPreset));
    }

    bool importAllPresets (const juce::File& file) override
    {
        return Protocol::getInstance()->importAllPreset (file) == FileStatus::ok;
    }

    int getCurrentPresetBpm() override { return state().getCurrentPresetBpm(); }

    void setTempo (int bpm) override
    {
        // The tempo travels as two seven-bit halves, since a MIDI data byte cannot exceed 127: 200
        // BPM gives high 1 and low 72 (1 * 128 + 72), 120 BPM gives high 0 and low 120.
        const auto high = static_cast<juce::uint8> (bpm >> sevenBits);
        const auto low = static_cast<juce::uint8> (bpm & lowSevenBits);
        // Stored before the send because the message below may read the mode back from the preset;
        // the other way round it would carry the mode from before this change.
        state().setCurrentPresetBpm (high, low, traits.typedTempoMode);
        Protocol::getInstance()->setBPM (high, low,
                                         traits.sendsPresetTempoMode ? state().getCurrentPresetBpmMode() : traits.typedTempoMode);
    }

    juce::String getCurrentPresetName() override { return state().getCurrentPresetName(); }

    void setPresetName (const juce::String& name) override
    {
        const auto bytes = name.toStdString(); // printable ASCII after the toolbar's filter
        const auto* text = reinterpret_cast<const uint8_t*> (bytes.data());
        // The length is passed in one byte, so the name must stay below 256 bytes; the caller has
        // cut it to the model's limit by then.
        const auto length = static_cast<uint8_t> (bytes.size());
        state().setCurrentPresetName (text, length);
        Protocol::getInstance()->setPresetName (text, length);
    }

    int getCurrentPresetBank() override { return state().getCurrentPresetBank(); }

    int getMasterVolume() override { return traits.hasMasterVolume ? state().getCurrentPresetMasterVolume() : -1; }

    int getSavedLanguage() override
    {
        // The lock is held from fetching the preferences pointer until the language is read
        // through it. Without preferences the result is 0, which is none of the languages 1 to 3.
        const juce::ScopedLock sl (state().getLock());
        auto* preferences = state().getAppPreferences();
        return preferences != nullptr ? preferences->getChosenLanguage() : 0;
    }

    ControlChange takeControlChange (int controller, int value) override
    {
        // This flag gates the tempo controller too: on a KR916, KR212 or KR580MK2 neither
        // controller is looked at.
        if (! traits.hasMasterVolume)
            return ControlChange::none;

        const auto table = state().getMidiCCTableCopy();

        // The size is tested before the entry is read, so a table that is empty or too short
        // matches nothing: entry 77 needs at least 78 entries, entry 80 at least 81.
        if (static_cast<int> (table.size()) > masterVolumeEntry && controller == table[masterVolumeEntry])
        {
            state().setCurrentPresetMasterVolume (static_cast<uint8_t> (value));
            return ControlChange::masterVolume;
        }

        if (static_cast<int> (table.size()) > tempoEntry && controller == table[tempoEntry])
            return ControlChange::tempo;

        return ControlChange::none;
    }

    juce::String getParameterTip (int controller) override
    {
        auto& s = state();
        const auto table = s.getMidiCCTableCopy();
        const auto cc = static_cast<uint8_t> (controller);

        ParameterTips::Parameter p;
        p.deviceType = traits.deviceType;
        p.value = s.getCurrentPresetValueByMidiCC (cc, false);
        p.isEqualiserParameter = s.getSelectedModule() == equaliserModule;
        p.equaliserType = s.getModuleType (equaliserModule);
        // Compared with the eight-bit controller number used for the value lookup above; a short
        // table simply gives false.
        p.isFirstEqualiserParameter = static_cast<int> (table.size()) > firstEqualiserEntry && cc == table[firstEqualiserEntry];
        return ParameterTips::textFor (p);
    }

private:
    static UserDataBase& state() { return *State::getInstance(); }

    KrShellTraits traits;
};

// Constructing an adapter only copies its traits. The singletons are reached when a member is
// called, so these globals do not bring any model's objects to life.
KrModelDevice<PelMidiTransmissionKR58, UserDataKR58> kr58Device { kr58Traits };
KrModelDevice<PelMidiTransmissionKR58MK2, UserDataKR58MK2> kr58mk2Device { kr58mk2Traits };
KrModelDevice<PelMidiTransmissionKR916, UserDataKR916> kr916Device { kr916Traits };
KrModelDevice<PelMidiTransmissionKR212, UserDataKR212> kr212Device { kr212Traits };
KrModelDevice<PelMidiTransmissionKR580MK2, UserDataKR580MK2> kr580mk2Device { kr580mk2Traits };
} // namespace

void setModelDeviceOverride (int deviceType, ModelDevice* device)
{
    // A null device erases the entry instead of being stored, because findModelDevice returns
    // whatever it finds in the map without falling back to the real adapter.
    if (device != nullptr)
        overrides()[deviceType] = device;
    else
        overrides().erase (deviceType);
}

// One adapter per model; the overrides stand in for them in tests.
ModelDevice* findModelDevice (int deviceType)
{
    if (auto i = overrides().find (deviceType); i != overrides().end())
        return i->second;

    switch (deviceType)
    {
        case DEVICE_TYPE_TVB550: return &Tvb550ModelDevice::instance();
        case DEVICE_TYPE_KR58: return &kr58Device;
        case DEVICE_TYPE_KR58MK2: return &kr58mk2Device;
        case DEVICE_TYPE_KR916: return &kr916Device;
        case DEVICE_TYPE_KR212: return &kr212Device;
        case DEVICE_TYPE_KR580MK2: return &kr580mk2Device;
        default: return nullptr;
    }
}

// Shutdown order: TVB-550, KR58, KR58MK2, KR916, KR212, KR580MK2. Each protocol object detaches itself from the MIDI hub.
void deleteModelProtocolObjects()
{
    Tvb550ModelDevice::deleteProtocolObject();
    PelMidiTransmissionKR58::deleteInstance();
    PelMidiTransmissionKR58MK2::deleteInstance();
    PelMidiTransmissionKR916::deleteInstance();
    PelMidiTransmissionKR212::deleteInstance();
    PelMidiTransmissionKR580MK2::deleteInstance();
}

void deleteModelStateObjects()
{
    Tvb550ModelDevice::deleteStateObject();
    UserDataKR58::deleteInstance();
    UserDataKR58MK2::deleteInstance();
    UserDataKR916::deleteInstance();
    UserDataKR212::deleteInstance();
    UserDataKR580MK2::deleteInstance();
    Tvb550ModelDevice::deleteHelpers();
}
