/*
 * Puts the device-state singletons behind the one interface that the widgets use to read and write
 * controllers. findWidgetModelState picks an adapter by device type, and each call on it is passed
 * on to the matching singleton. The KR models share one template, which reaches them through
 * UserDataBase, while the TVB-550 has a class of its own. The adapters hold no values themselves,
 * so what a widget writes is kept by the device state alone.
 */
#include "app/WidgetModelStates.h"

#include "app/core/SharedTypes.h"
#include "protocol/UserDataKR212.h"
#include "protocol/UserDataKR58.h"
#include "protocol/UserDataKR580MK2.h"
#include "protocol/UserDataKR58MK2.h"
#include "protocol/UserDataKR916.h"
#include "protocol/tvb550/UserData.h"

namespace
{
/** A KR-family device-state object behind the widgets' interface. */
template <typename State>
class KrWidgetState final : public WidgetModelState
{
public:
    juce::uint8 getControllerAt (int entry) override
    {
        // One copy serves both the bounds test and the read, so the size checked belongs to the
        // table indexed. An entry that is negative or past the end gives 0.
        const auto table = state().getMidiCCTableCopy();
        return juce::isPositiveAndBelow (entry, static_cast<int> (table.size())) ? table[static_cast<size_t> (entry)] : 0;
    }

    juce::uint8 getMidiCCNumber (int module, juce::uint8 parameter) override
    {
        return state().getMidiCCNumber (static_cast<uint8_t> (module), parameter);
    }

    juce::uint8 getCurrentPresetValueByMidiCC (juce::uint8 controller, bool raw) override
    {
        return state().getCurrentPresetValueByMidiCC (controller, raw);
    }

    void setCurrentPresetMidiCCValue (juce::uint8 controller, juce::uint8 value) override
    {
        state().setCurrentPresetMidiCCValue (controller, value);
    }

    void setMasterVolume (juce::uint8 volume) override { state().setCurrentPresetMasterVolume (volume); }

private:
    // Asked for on each call rather than stored, so building the file-level adapters does not
    // touch the singletons. State must derive from UserDataBase for the return to compile.
    static UserDataBase& state() { return *State::getInstance(); }
};

/** The TVB-550 device state behind the widgets' interface: it has no controller table, its
    parameter ids are its controller numbers. */
class TvbWidgetState final : public WidgetModelState
{
public:
    juce::uint8 getControllerAt (int) override { return 0; }
    juce::uint8 getMidiCCNumber (int, juce::uint8) override { return 0; }

    // The raw flag has no effect here: both settings give the same parameter value, narrowed to
    // eight bits.
    juce::uint8 getCurrentPresetValueByMidiCC (juce::uint8 controller, bool) override
    {
        return static_cast<juce::uint8> (UserData::getInstance()->getParameterValue (controller));
    }

    void setCurrentPresetMidiCCValue (juce::uint8 controller, juce::uint8 value) override
    {
        UserData::getInstance()->setParameterValue (controller, value);
    }

    void setMasterVolume (juce::uint8 volume) override { UserData::getInstance()->setMasterVolume (volume); }
};

// These objects live as long as the program, so callers may keep the pointers they get but must
// not delete them.
KrWidgetState<UserDataKR58> kr58State;
KrWidgetState<UserDataKR58MK2> kr58mk2State;
KrWidgetState<UserDataKR916> kr916State;
KrWidgetState<UserDataKR212> kr212State;
KrWidgetState<UserDataKR580MK2> kr580mk2State;
TvbWidgetState tvbState;
} // namespace

WidgetModelState* findWidgetModelState (int deviceType)
{
    switch (deviceType)
    {
        case DEVICE_TYPE_KR58: return &kr58State;
        case DEVICE_TYPE_KR58MK2: return &kr58mk2State;
        case DEVICE_TYPE_KR916: return &kr916State;
        case DEVICE_TYPE_KR212: return &kr212State;
        case DEVICE_TYPE_KR580MK2: return &kr580mk2State;
        case DEVICE_TYPE_TVB550: return &tvbState;
        default: return nullptr;
    }
}
