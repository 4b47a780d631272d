#pragma once

#include "panels/midi/MidiAssignModels.h"

/** A row of the KR916 MIDI assignment page. */
class PelMidiSettingPanelCellKR916 : public MidiAssignRow
{
public:
    PelMidiSettingPanelCellKR916() : MidiAssignRow (midipage::kr916Model()) { setName ("PelMidiSettingPanelCellKR916"); }
};

/** The scrolled list of the KR916 MIDI assignment page: the table copy and its rows. */
class PelMidiCellRoot916 : public MidiAssignCellRoot
{
public:
    explicit PelMidiCellRoot916 (int width) : MidiAssignCellRoot (midipage::kr916Model(), width) { setName ("PelMidiCellRoot916"); }
};

/** The KR916 MIDI controller assignment overlay: the family's page with the KR916 table
    (lists the table, read-only). */
class PelMidiSettingPanelKR916 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR916() : MidiAssignPage (midipage::kr916Model()) {}
};
