#pragma once

#include "panels/midi/MidiAssignModels.h"

/** A row of the KR58 MIDI assignment page. */
class PelMidiSettingPanelCellKR58 : public MidiAssignRow
{
public:
    PelMidiSettingPanelCellKR58() : MidiAssignRow (midipage::kr58Model()) { setName ("PelMidiSettingPanelCellKR58"); }
};

/** The scrolled list of the KR58 MIDI assignment page: the table copy and its rows. */
class PelMidiCellRootKR58 : public MidiAssignCellRoot
{
public:
    explicit PelMidiCellRootKR58 (int width) : MidiAssignCellRoot (midipage::kr58Model(), width) { setName ("PelMidiCellRootKR58"); }
};

/** The KR58 value picker: the free controller numbers for one entry. */
class PelMidiSettingValuePanelKR58 : public MidiValuePicker
{
public:
    PelMidiSettingValuePanelKR58() { setName ("PelMidiSettingValuePanelKR58"); }
};

/** The KR58 MIDI controller assignment overlay: the family's page with the KR58 table
    (edits the table and sends it on Apply). */
class PelMidiSettingPanelKR58 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR58() : MidiAssignPage (midipage::kr58Model()) {}
};
