#pragma once

#include "panels/midi/MidiAssignModels.h"

/** A row of the KR212 MIDI assignment page. */
class PelMidiSettingPanelCellKR212 : public MidiAssignRow
{
public:
    PelMidiSettingPanelCellKR212() : MidiAssignRow (midipage::kr212Model()) { setName ("PelMidiSettingPanelCellKR212"); }
};

/** The scrolled list of the KR212 MIDI assignment page: the table copy and its rows. */
class PelMidiCellRoot212 : public MidiAssignCellRoot
{
public:
    explicit PelMidiCellRoot212 (int width) : MidiAssignCellRoot (midipage::kr212Model(), width) { setName ("PelMidiCellRoot212"); }
};

/** The KR212 MIDI controller assignment overlay: the family's page with the KR212 table
    (lists the table, read-only). */
class PelMidiSettingPanelKR212 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR212() : MidiAssignPage (midipage::kr212Model()) {}
};
