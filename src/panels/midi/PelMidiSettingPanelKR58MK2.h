#pragma once

#include "panels/midi/MidiAssignModels.h"

/** The KR58MK2 MIDI controller assignment overlay: the family's page with the KR58MK2 table
    (edits the table and sends it on Apply). */
class PelMidiSettingPanelKR58MK2 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR58MK2() : MidiAssignPage (midipage::kr58Mk2Model()) {}
};
