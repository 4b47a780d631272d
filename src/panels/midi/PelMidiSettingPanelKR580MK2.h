#pragma once

#include "panels/midi/MidiAssignModels.h"

/** A row of the KR580MK2 MIDI assignment page. */
class PelMidiSettingPanelCellKR580MK2 : public MidiAssignRow
{
public:
    PelMidiSettingPanelCellKR580MK2() : MidiAssignRow (midipage::kr580Mk2Model()) { setName ("PelMidiSettingPanelCellKR580MK2"); }
};

/** The scrolled list of the KR580MK2 MIDI assignment page: the table copy and its rows. */
class PelMidiCellRoot580MK2 : public MidiAssignCellRoot
{
public:
    explicit PelMidiCellRoot580MK2 (int width) : MidiAssignCellRoot (midipage::kr580Mk2Model(), width) { setName ("PelMidiCellRoot580MK2"); }
};

/** The KR580MK2 MIDI controller assignment overlay: the family's page with the KR580MK2 table
    (lists the table, read-only). */
class PelMidiSettingPanelKR580MK2 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR580MK2() : MidiAssignPage (midipage::kr580Mk2Model()) {}
};
