#pragma once

#include <juce_core/juce_core.h>

/** Number of entries in devicePortNames. */
inline constexpr int devicePortNameCount = 6;

/** MIDI port names the program looks for, in the order the main window registers them:
    the first is the engine's default port, the others are added after it. "PEL KR-58"
    also matches the KR58 MKII's port, whose name contains it. */
inline const juce::String devicePortNames[devicePortNameCount] = {
    "PEL TVB-550", "PEL KR-58", "PEL KR-916", "PEL KR-63", "PEL KR-212", "PEL KR-580V2",
};
