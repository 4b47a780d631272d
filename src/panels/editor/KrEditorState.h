#pragma once

#include <juce_core/juce_core.h>

#include "app/core/SharedTypes.h"
#include "protocol/UserDataBase.h"

class ModelerConfig;

/** What the KR58-family signal-chain editor, its effect-model list and its preset side list
    share of the device state, the catalogue, the bus and the MIDI engine: the controller
    table entries with a fixed meaning, the model constants, and small helpers that name an
    effect model or send a control change the editors' way. Message thread only. */
namespace krstate
{
// Controller-table entries with a fixed meaning.
constexpr int lastModuleSwitchEntry = 11;
constexpr int compressorFirstEntry = 14;
constexpr int compressorLastEntry = 17;
constexpr int eqFirstEntry = 32;
constexpr int eqLastEntry = 43;
constexpr int micTypeEntry = 66;
constexpr int micPositionEntry = 67;
constexpr int sendEntry = 72;
constexpr int returnEntry = 73;
constexpr int branchEntry = 74;
constexpr int patchMinEntry = 75;
constexpr int patchMaxEntry = 76;
constexpr int selectedModuleEntry = 78;
constexpr int pedalEntry = 79;
constexpr int sceneEntry = 80;
constexpr int firstStompEntry = 86;
constexpr int stompCount = 3;

/** getMidiCCNumber's pseudo-module of the twelve module switches. */
constexpr uint8_t moduleSwitches = 101;

// Model constants of KR58 and KR58MK2.
constexpr int userIRType = 20;          ///< IR type "USER": the preset's own impulse response
constexpr int collectionIRType = 25;    ///< IR type "COLLECTION"
constexpr int micCabinetTypeEnd = 9;    ///< IR types 1 .. 8 are shown with a microphone
constexpr int collectionIRCount = 24;
constexpr int neuralSlotCount = 10;     ///< neural-model names the amplifier list shows
constexpr int neuralTypeBase = 54;      ///< amplifier type of neural slot 0
constexpr int irNameLength = 20;
constexpr uint8_t switchOnValue = 1;
constexpr uint8_t switchOffValue = 0;

/** Hold of every control change the editors send, and of the two-state amp switches. */
constexpr int holdMs = 5;
constexpr int ampSwitchHoldMs = 20;

/** The controller held at a table entry; 0 beyond the table. */
uint8_t controllerAt (UserDataBase& state, int entry);

/** True when a controller is one of the module-switch entries; module receives the first
    such entry's module. */
bool isModuleSwitch (UserDataBase& state, uint8_t controller, int& module);

/** The module's swap flag (CMP holds EFX, EFX holds MOD, MOD holds EFX, RVB holds DLY);
    false for modules without one. */
bool isSwapped (UserDataBase& state, int module);

/** Sets a swappable module's flag; other modules are left alone. */
void setSwapped (UserDataBase& state, int module, bool swapped);

/** Size of a module's own effect list (the first type of the other kind). */
int ownListSize (ModelerConfig& config, int module);

/** The effect-model name a block shows for its type: its own list, the other list of a
    swapped block (counting past the own list, or from its start where the model keeps the
    change flag in the head byte), "NAM" for an amplifier above
    lastBuiltInAmpType; empty for a type outside its list or a module without a list. */
juce::String effectModelName (UserDataBase& state, ModelerConfig& config, int module, int lastBuiltInAmpType);

/** The name the amplifier page shows for neural slot `slot` (the amplifier type less the
    model's first neural type): the slot's name, or "--" for a slot past the neural slots or
    without a name (never the bare number of an out-of-range type). */
juce::String neuralModelLabel (UserDataBase& state, int slot);

/** The cabinet name of an IR type, found through the catalogue's type numbers ("BYPASS"
    when no entry has that number). */
juce::String cabinetName (ModelerConfig& config, int irType);

/** The place of a module in the current scene part's module order (the selected-module
    value of KR916 and KR580MK2); -1 when the order does not hold it. */
int orderPositionOf (UserDataBase& state, int module);

/** Queues a control change on channel 1 on the hub's engine, wake off, coalescing on. */
void sendControlChange (int controller, int value, int hold = holdMs);

/** Posts a notification without data on the bus, on the caller's thread. */
void post (int id);
} // namespace krstate
