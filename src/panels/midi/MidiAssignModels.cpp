/*
 * Builds the table that adapts the shared MIDI assignment page to each device model. makeModel()
 * turns a model's classes into plain function pointers, through which the page reaches the state
 * and protocol objects and creates its rows, list and picker. Each accessor builds its table on
 * the first call and returns the same object afterwards.
 */
#include "panels/midi/MidiAssignModels.h"

#include "app/core/SharedTypes.h"
#include "panels/midi/PelMidiSettingPanelKR212.h"
#include "panels/midi/PelMidiSettingPanelKR58.h"
#include "panels/midi/PelMidiSettingPanelKR580MK2.h"
#include "panels/midi/PelMidiSettingPanelKR58MK2.h"
#include "panels/midi/PelMidiSettingPanelKR916.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"

#include <type_traits>

namespace midipage
{
namespace
{
using midirows::RowTable;

/** The second design has no value picker. */
struct NoPicker;

// The caller owns the new picker; MidiAssignPage::openPicker() puts it in an owning pointer.
template <typename Picker>
MidiValuePicker* makePicker()
{
    return new Picker();
}

// The class arguments must fit the model's base types, since each lambda returns its object as a
// base reference or pointer.
template <typename Protocol, typename State, typename Row, typename CellRoot, typename Picker = NoPicker>
MidiAssignModel makeModel (int deviceType, const char* className, RowTable rows, const char* cellPicture)
{
    // Stays null for a model without a picker, and openPicker() then does nothing.
    MidiValuePicker* (*picker)() = nullptr;
    // The test is made at compile time: NoPicker is only declared, so creating one would not
    // compile.
    if constexpr (! std::is_same_v<Picker, NoPicker>)
        picker = &makePicker<Picker>;

    // The lambdas capture nothing, which lets them convert to function pointers. The singletons
    // are fetched when a lambda is called, not while the table is built.
    return { deviceType,
             className,
             rows,
             cellPicture,
             [] () -> UserDataBase& { return *State::getInstance(); },
             [] () -> PelMidiTransmissionBase& { return *Protocol::getInstance(); },
             [] () -> MidiAssignRow* { return new Row(); },
             [] (int width) -> MidiAssignCellRoot* { return new CellRoot (width); },
             picker };
}
} // namespace

const MidiAssignModel& kr58Model()
{
    // A function-local static lives until the program ends, so the returned reference stays valid
    // for pages that use it.
    static const auto m = makeModel<PelMidiTransmissionKR58, UserDataKR58, PelMidiSettingPanelCellKR58, PelMidiCellRootKR58,
                                   PelMidiSettingValuePanelKR58> (
        DEVICE_TYPE_KR58, "PelMidiSettingPanelKR58", RowTable::firstDesign, "UI_MIDI_Image_Cell_png");
    return m;
}

const MidiAssignModel& kr58Mk2Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR58MK2, UserDataKR58MK2, PelMidiSettingPanelCellKR58MK2, PelMidiCellRootKR58MK2,
                                   PelMidiSettingValuePanelKR58MK2> (
        DEVICE_TYPE_KR58MK2, "PelMidiSettingPanelKR58MK2", RowTable::firstDesign, "UI_MIDI_Image_Cell_png");
    return m;
}

const MidiAssignModel& kr212Model()
{
    // No picker class is named here, so the default NoPicker applies.
    static const auto m = makeModel<PelMidiTransmissionKR212, UserDataKR212, PelMidiSettingPanelCellKR212, PelMidiCellRoot212> (
        DEVICE_TYPE_KR212, "PelMidiSettingPanelKR212", RowTable::kr212, "UI_MIDI_Image_Cell_KR212_png");
    return m;
}

const MidiAssignModel& kr580Mk2Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR580MK2, UserDataKR580MK2, PelMidiSettingPanelCellKR580MK2,
                                   PelMidiCellRoot580MK2> (
        DEVICE_TYPE_KR580MK2, "PelMidiSettingPanelKR580MK2", RowTable::kr580Mk2, "UI_MIDI_Image_Cell_KR580MK2_png");
    return m;
}

const MidiAssignModel& kr916Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR916, UserDataKR916, PelMidiSettingPanelCellKR916, PelMidiCellRoot916> (
        DEVICE_TYPE_KR916, "PelMidiSettingPanelKR916", RowTable::kr916, "UI_MIDI_Image_Cell_KR916_png");
    return m;
}
} // namespace midipage
