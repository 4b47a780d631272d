#pragma once

#include <cstdint>

#include "models/capture/CaptureTypes.h"

// The deep-capture slot table of the engine's record: up to 16 captures at different gain
// settings, interpolated into the player's front and back filters. No locking; the thread that
// renders player blocks owns the filters while it runs.

namespace capture
{
/** First set-up of the player: selection 0, both deep filters 1,024 taps, then deepReset. */
void deepInit();

/** Empties every slot and restores the default levels, name and drive gain; silences both
    deep filters (the slot selection is kept). */
void deepReset();

/** 1 when some slot has gain exactly 0 and some slot gain exactly 100. */
int deepSlotsValid();

/** Number of slots whose gain lies in 0..100. */
int countDeepSlots();

/** Clamps x to 0..1, stores it, and loads the filters interpolated between the slots around
    it (silence when the table is not valid or a slot has no positive norm). */
void setDeepPosition (float x);

/** deepOutputLevel = 10^(decibels / 20). */
void setDeepOutputLevelDb (int32_t decibels);

/** deepBypassLevel = 10^(decibels / 20). */
void setDeepBypassLevelDb (int32_t decibels);

/** Silences both deep filters. */
void clearDeepFilters();

/** Copies at most 32 bytes of name (zero-filled after a shorter name). */
void setCaptureName (const char* name);

/** Stores a number for the caller. */
void setSlotSelection (int32_t value);

/** The number setSlotSelection stored. */
int32_t getSlotSelection();
} // namespace capture
