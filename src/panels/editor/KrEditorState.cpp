/*
 * Reads the device state and the catalogue for the signal-chain editors, and carries their control
 * changes and notifications out. The functions keep no state of their own: they work on the
 * UserDataBase and ModelerConfig handed in, or on the MIDI and message singletons. Matching a
 * controller to a module rests on controllerAt, while isSwapped and ownListSize settle which name
 * list effectModelName reads and at which index. Sending a control change does not store it; the
 * caller updates the state itself, as KrPopupMenu::chooseItem does.
 */
#include "panels/editor/KrEditorState.h"

#include "app/core/ChainEditorMath.h"
#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMessageManager.h"
#include "transport/PelMidi.h"

namespace krstate
{
namespace
{
constexpr int midiChannel = 1;
} // namespace

uint8_t controllerAt (UserDataBase& state, int entry)
{
    // The lock covers both the range check and the read. With a table of 80 entries, entry 79 is
    // the last one read and 80 gives 0.
    const juce::ScopedLock lock (state.getLock());
    if (entry < 0 || entry >= state.getModel().midiTableSize)
        return 0;
    return state.getMidiCCTable()[entry];
}

bool isModuleSwitch (UserDataBase& state, uint8_t controller, int& module)
{
    // The entry number found doubles as the module number. The upper bound is inclusive, and
    // module stays untouched when nothing matches.
    for (int entry = 0; entry <= lastModuleSwitchEntry; ++entry)
        if (controllerAt (state, entry) == controller)
        {
            module = entry;
            return true;
        }
    return false;
}

bool isSwapped (UserDataBase& state, int module)
{
    switch (module)
    {
        case iMODULE_CMP: return state.getCurrentPresetCMPChangeEFX() != 0;
        case iMODULE_EFX: return state.getCurrentPresetEFXChangeMOD() != 0;
        case iMODULE_MOD: return state.getCurrentPresetMODChange() != 0;
        case iMODULE_RVB: return state.getCurrentPresetRVBChangeDLY() != 0;
        default: return false;
    }
}

void setSwapped (UserDataBase& state, int module, bool swapped)
{
    // Has to cover the same modules as isSwapped, or a flag could be set that the names never
    // reflect.
    switch (module)
    {
        case iMODULE_CMP: state.setCurrentPresetCMPChangeEFX (swapped); break;
        case iMODULE_EFX: state.setCurrentPresetEFXChangeMOD (swapped); break;
        case iMODULE_MOD: state.setCurrentPresetMODChange (swapped); break;
        case iMODULE_RVB: state.setCurrentPresetRVBChangeDLY (swapped); break;
        default: break;
    }
}

int ownListSize (ModelerConfig& config, int module)
{
    switch (module)
    {
        case iMODULE_CMP: return config.cmpNames.size();
        case iMODULE_EFX: return config.efxNames.size();
        case iMODULE_MOD: return config.modNames.size();
        case iMODULE_RVB: return config.rvbNames.size();
        default: return 0;
    }
}

juce::String effectModelName (UserDataBase& state, ModelerConfig& config, int module, int lastBuiltInAmpType)
{
    const int type = state.getModuleType ((uint8_t) module);
    const bool swapped = isSwapped (state, module);
    // Models with the change flag in the head byte number the other list from its start.
    const bool countsPastOwnList = swapped && state.getModel().headChangeFlagModules == 0;
    const int index = countsPastOwnList ? chainmath::swappedListIndex (type, ownListSize (config, module)) : type;

    switch (module)
    {
        case iMODULE_WAH: return config.wahNames[index];
        // A swapped CMP reads efxNames2 while a swapped MOD reads efxNames, so the two lists are
        // not interchangeable.
        case iMODULE_CMP: return swapped ? config.efxNames2[index] : config.cmpNames[index];
        case iMODULE_EFX: return swapped ? config.modNames[index] : config.efxNames[index];
        // The amplifier has no swap flag, so type and index are equal here. With
        // lastBuiltInAmpType 53, type 53 still reads the list and 54 gives "NAM".
        case iMODULE_AMP: return type > lastBuiltInAmpType ? juce::String ("NAM") : config.ampNames[type];
        case iMODULE_EQ: return config.eqNames[index];
        case iMODULE_NR: return config.nrNames[index];
        case iMODULE_MOD: return swapped ? config.efxNames[index] : config.modNames[index];
        case iMODULE_DLY: return config.dlyNames[index];
        case iMODULE_RVB: return swapped ? config.dlyNames2[index] : config.rvbNames[index];
        default: return {};
    }
}

juce::String neuralModelLabel (UserDataBase& state, int slot)
{
    const auto names = state.getBlackBoxNames();
    if (slot < 0 || slot >= neuralSlotCount || slot >= names.size() || names[slot].trim().isEmpty())
        return "--";
    return names[slot];
}

juce::String cabinetName (ModelerConfig& config, int irType)
{
    // Without a number table the cabinet list is indexed by the type itself.
    if (config.cabNumbers.isEmpty())
        return irType >= 0 && irType < config.cabNames.size() ? config.cabNames[irType] : juce::String ("BYPASS");
    const int index = config.cabNumbers.indexOf (irType);
    // indexOf gives -1 for an unlisted type, which is raised to 0, the first name. With numbers 0,
    // 5 and 7, type 7 gives index 2 and type 6 index 0.
    return config.cabNames[juce::jmax (0, index)];
}

int orderPositionOf (UserDataBase& state, int module)
{
    const auto order = state.getCurrentPresetModuleOrderCopy();
    return chainrules::positionOf (std::vector<int> (order.begin(), order.end()), module);
}

void sendControlChange (int controller, int value, int hold)
{
    // Without an engine the change is dropped silently; nothing is queued for later.
    if (auto* engine = PelMidi::getInstance()->engine)
        engine->sendControlChange (midiChannel, controller, value, false, hold, true);
}

void post (int id)
{
    juce::PelMessageManager::getInstance()->postNotification (id, nullptr, 0);
}
} // namespace krstate
