#pragma once

#include "panels/midi/MidiAssignModels.h"

/** The KR580MK2 MIDI controller assignment overlay: the family's page with the KR580MK2 table
    (lists the table, read-only). */
class PelMidiSettingPanelKR580MK2 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR580MK2() : MidiAssignPage (midipage::kr580Mk2Model()) {}
};
