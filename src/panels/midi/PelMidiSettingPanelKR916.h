#pragma once

#include "panels/midi/MidiAssignModels.h"

/** The KR916 MIDI controller assignment overlay: the family's page with the KR916 table
    (lists the table, read-only). */
class PelMidiSettingPanelKR916 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR916() : MidiAssignPage (midipage::kr916Model()) {}
};
