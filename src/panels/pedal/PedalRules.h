#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** Pure rules of the pedal pages: the constant texts of the KR58 line, its action menus
    and value panel, and the choice lists of KR212, KR580MK2 and KR916. No text here is
    translated. */
namespace pedalrules
{
//==============================================================================
// KR58 and KR58MK2.

/** Offsets of the pedal group in a scene part. */
constexpr int ctrlSwitchByte = 122, switchTByte = 123, switchRByte = 124, exp1TargetByte = 125,
              exp2TargetByte = 126, exp1MinimumByte = 127;
constexpr int groupFirstByte = ctrlSwitchByte, groupSize = 9;

/** The nine bytes of the pedal group. */
struct PedalGroup
{
    uint8_t ctrlSwitch = 0, switchT = 0, switchR = 0, exp1Target = 0, exp2Target = 0;
    uint8_t exp1Minimum = 0, exp1Maximum = 0, exp2Minimum = 0, exp2Maximum = 0;

    static PedalGroup fromPart (const uint8_t* part);
    void toPart (uint8_t* part) const;
    bool operator== (const PedalGroup& o) const noexcept;
};

constexpr int switchFunctionCount = 15, moduleCount = 7;
constexpr uint8_t optionBit = 0x20, parameterSelectBit = 0x10, lowNibble = 0x0f;
constexpr int functionDly = 8, functionScene = 10, functionSceneUp = 13, functionSceneDown = 14;

/** Footswitch function text (0 "------" .. 14 "S.DN"); out of range "------". */
juce::String switchFunctionText (int index);

/** Module-list text (0 "------", 1 "WAH" .. 6 "RVB"); out of range "------". */
juce::String moduleText (int index);

/** Head byte of module-list index 1..6 in a scene part (0, 2, 3, 6, 7, 8); -1 for none. */
int modulePosition (int moduleIndex);

/** A model's short name and its two pedal parameter names. */
struct ModelTexts
{
    juce::String model, first, second;
};

/** The record of model number (from 1) in the list of a module-list index; an empty model
    text when the number has no record. mk2 takes the KR58MK2 amplifier list. */
ModelTexts modelRecord (bool mk2, int moduleIndex, int modelNumber);

/** The texts a pedal row shows for a target byte in a part: module, model, parameter. */
std::array<juce::String, 3> pedalRowTexts (bool mk2, const uint8_t* part, uint8_t target);

/** "T:" / "R:" with the function text. */
juce::String switchLabelText (const char* prefix, int function);

/** The CTRL option text of a ctrlSwitch byte ("S.TAP ON" / "S.TAP OFF", "S3 OFF" / "S3 ON",
    else "------"). */
juce::String ctrlOptionText (uint8_t ctrlSwitch);

/** Action menu types, by the clicked label. */
enum MenuType
{
    exp1Module = 0,
    exp2Module,
    exp1Parameter,
    exp2Parameter,
    switchT,
    switchR,
    ctrlFunction,
    ctrlOption
};

/** One menu entry: its text and whether another switch or pedal holds it (grey). */
struct MenuEntry
{
    juce::String text;
    bool taken = false;
};

/** The entries of a menu type for the group and part; empty when the menu has no choice
    (a parameter menu of a pedal with no target or on WAH, the option menu of a function
    without options). */
std::vector<MenuEntry> menuEntries (bool mk2, MenuType type, const PedalGroup& group, const uint8_t* part);

/** The group after choosing entry index of a menu type. */
PedalGroup applyMenuChoice (MenuType type, int index, PedalGroup group);

/** Value panel: thumb x of a value 0..100 and the value of a thumb x (track 696..865). */
constexpr int trackStartX = 696, trackEndX = 865;
int thumbXForValue (int value);
int valueForThumbX (int x);

//==============================================================================
// KR212, KR580MK2, KR916.

/** The seven expression-pedal targets ("---" .. "RVB"); out of range "---". */
juce::String expTargetText (int target);

/** KR916 footswitch function text of a stored value (0..10, 23, 25); others "---". */
juce::String kr916FunctionText (int value);

/** One item of a KR916 footswitch menu: id (stored value + 1), text, enabled, ticked. */
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

/** The KR916 footswitch menu for the switch holding own while the other holds other. */
std::vector<MenuItem> kr916FunctionMenu (int own, int other);

/** The KR212 / KR580MK2 target menu with the stored target ticked. */
std::vector<MenuItem> expTargetMenu (int target);
} // namespace pedalrules
