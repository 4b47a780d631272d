#pragma once

#include "panels/midi/MidiAssignModels.h"

/** The KR212 MIDI controller assignment overlay: the family's page with the KR212 table
    (lists the table, read-only). */
class PelMidiSettingPanelKR212 : public MidiAssignPage
{
public:
    PelMidiSettingPanelKR212() : MidiAssignPage (midipage::kr212Model()) {}
};
