#pragma once

#include "panels/midi/MidiAssignModels.h"

/** A row of the KR58MK2 MIDI assignment page. */
class PelMidiSettingPanelCellKR58MK2 : public MidiAssignRow
{
public:
    PelMidiSettingPanelCellKR58MK2() : MidiAssignRow (midipage::kr58Mk2Model()) { setName ("PelMidiSettingPanelCellKR58MK2"); }
};

/** The scrolled list of the KR58MK2 MIDI assignment page: the table copy and its rows. */
class PelMidiCellRootKR58MK2 : public MidiAssignCellRoot
{
public:
    explicit PelMidiCellRootKR58MK2 (int width) : MidiAssignCellRoot (midipage::kr58Mk2Model(), width) { setName ("PelMidiCellRootKR58MK2"); }
};

/** The KR58MK2 value picker: the free controller numbers for one entry. */
class PelMidiSettingValuePanelKR58MK2 : public MidiValuePicker
{
public:
    PelMidiSettingValuePanelKR58MK2() { setName ("PelMidiSettingValuePanelKR58MK2"); }
};

/** The KR58MK2 MIDI controller assignment overlay: the family's page with the KR58MK2 table
    (edits the table and sends it on Apply). */
class PelMidiSettingPanelKR58MK2 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR58MK2() : MidiAssignPage (midipage::kr58Mk2Model()) {}
};
