#pragma once

#include "panels/midi/MidiAssignPage.h"

/** The MIDI assignment page table of each model that has the page (the TVB-550 has none). */
namespace midipage
{
const MidiAssignModel& kr58Model();
const MidiAssignModel& kr58Mk2Model();
const MidiAssignModel& kr212Model();
const MidiAssignModel& kr580Mk2Model();
const MidiAssignModel& kr916Model();
} // namespace midipage
