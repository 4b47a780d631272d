#pragma once

#include "panels/midi/MidiAssignModels.h"

/** The KR58 MIDI controller assignment overlay: the family's page with the KR58 table
    (edits the table and sends it on Apply). */
class PelMidiSettingPanelKR58 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR58() : MidiAssignPage (midipage::kr58Model()) {}
};
