#include "panels/midi/MidiAssignModels.h"

#include "app/core/SharedTypes.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"

namespace midipage
{
namespace
{
using midirows::RowTable;

template <typename Protocol, typename State>
MidiAssignModel makeModel (int deviceType, const char* className, RowTable rows, const char* cellPicture)
{
    return { deviceType, className, rows, cellPicture, [] () -> UserDataBase& { return *State::getInstance(); },
             [] () -> PelMidiTransmissionBase& { return *Protocol::getInstance(); } };
}
} // namespace

const MidiAssignModel& kr58Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR58, UserDataKR58> (
        DEVICE_TYPE_KR58, "PelMidiSettingPanelKR58", RowTable::firstDesign, "UI_MIDI_Image_Cell_png");
    return m;
}

const MidiAssignModel& kr58Mk2Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR58MK2, UserDataKR58MK2> (
        DEVICE_TYPE_KR58MK2, "PelMidiSettingPanelKR58MK2", RowTable::firstDesign, "UI_MIDI_Image_Cell_png");
    return m;
}

const MidiAssignModel& kr212Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR212, UserDataKR212> (
        DEVICE_TYPE_KR212, "PelMidiSettingPanelKR212", RowTable::kr212, "UI_MIDI_Image_Cell_KR212_png");
    return m;
}

const MidiAssignModel& kr580Mk2Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR580MK2, UserDataKR580MK2> (
        DEVICE_TYPE_KR580MK2, "PelMidiSettingPanelKR580MK2", RowTable::kr580Mk2, "UI_MIDI_Image_Cell_KR580MK2_png");
    return m;
}

const MidiAssignModel& kr916Model()
{
    static const auto m = makeModel<PelMidiTransmissionKR916, UserDataKR916> (
        DEVICE_TYPE_KR916, "PelMidiSettingPanelKR916", RowTable::kr916, "UI_MIDI_Image_Cell_KR916_png");
    return m;
}
} // namespace midipage
