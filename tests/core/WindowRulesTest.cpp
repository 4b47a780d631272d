/*
 * Checks the window rules declared in ShellModels.h with tables of inputs and expected results:
 * window size per zoom step, model from a pair of port names, preset file kind from its size,
 * typed tempo, typed preset name and toolbar features. The rules that depend on the device take a
 * ShellModel, which the tests fetch through the helper model(); the zoom and port name rules are
 * called directly. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "app/core/ShellModels.h"

namespace
{
// The device type must have a record. DEVICE_TYPE_NONE has none, so the last test asks
// findShellModel for it directly.
const ShellModel& model (int deviceType)
{
    const auto* m = findShellModel (deviceType);
    EXPECT_NE (m, nullptr);
    return *m;
}
} // namespace

TEST (WindowRules, ZoomSizesFollowTheScaleAndHeightCorrection)
{
    struct Case
    {
        int index, width, height;
    };
    // The width is the plain scale, the height is not: step 1 gives 980 * 0.8 = 784, but 768 * 0.8
    // = 614.4 is expected as 623, and step 8 gives 1135 instead of 1152. Indexes outside 1 to 8
    // (here 0, 9 and -4) keep the base size.
    const Case cases[] = {
        { 1, 784, 623 },   { 2, 882, 696 },   { 3, 980, 768 },   { 4, 1078, 844 },
        { 5, 1176, 917 },  { 6, 1274, 989 },  { 7, 1372, 1062 }, { 8, 1470, 1135 },
        { 0, 980, 768 },   { 9, 980, 768 },   { -4, 980, 768 },
    };

    for (const auto& c : cases)
    {
        const auto size = zoomedWindowSize (c.index, 980, 768);
        EXPECT_EQ (size.width, c.width) << "zoom " << c.index;
        EXPECT_EQ (size.height, c.height) << "zoom " << c.index;
    }

    EXPECT_STREQ (zoomStepFor (1).label, "80%");
    EXPECT_STREQ (zoomStepFor (8).label, "150%");
    // An index without a step still returns an object, and its null label is what marks it as
    // unknown.
    EXPECT_EQ (zoomStepFor (12).label, nullptr);
}

TEST (WindowRules, ModelIsTheFirstNameBothPortNamesContain)
{
    struct Case
    {
        const char* input;
        const char* output;
        int expected;
    };
    // The order of the names matters. "PEL KR-58" is also part of "PEL KR-58 MKII" and "PEL
    // KR-580V2", so the longer names have to be tried before it, or both would be taken for a
    // KR58. Text after the name, such as " MIDI 1", does no harm.
    const Case cases[] = {
        { "PEL KR-58 MKII", "PEL KR-58 MKII", DEVICE_TYPE_KR58MK2 },
        { "PEL KR-58 MKII MIDI 1", "PEL KR-58 MKII MIDI 1", DEVICE_TYPE_KR58MK2 },
        { "PEL KR-58", "PEL KR-58", DEVICE_TYPE_KR58 },
        { "PEL KR-580V2", "PEL KR-580V2", DEVICE_TYPE_KR580MK2 },
        { "PEL TVB-550", "PEL TVB-550", DEVICE_TYPE_TVB550 },
        { "PEL KR-916", "PEL KR-916", DEVICE_TYPE_KR916 },
        { "PEL KR-212", "PEL KR-212", DEVICE_TYPE_KR212 },
        { "PEL KR-58 MKII", "PEL KR-58", DEVICE_TYPE_KR58 },       // only the input names the MKII
        { "PEL KR-212", "PEL KR-58", DEVICE_TYPE_NONE },           // no common name
        { "PEL KR-63", "PEL KR-63", DEVICE_TYPE_NONE },            // expected port, no model
        { "pel kr-58", "pel kr-58", DEVICE_TYPE_NONE },            // case-sensitive
        { "PEL KR-58", "", DEVICE_TYPE_NONE },                     // output without a name
    };

    for (const auto& c : cases)
    {
        const auto* m = identifyModel (c.input, c.output);
        // A null result is turned into DEVICE_TYPE_NONE, so the table can express "no model" as a
        // plain int.
        EXPECT_EQ (m != nullptr ? static_cast<int> (m->deviceType) : static_cast<int> (DEVICE_TYPE_NONE), c.expected)
            << c.input << " / " << c.output;
    }
}

TEST (WindowRules, PresetFilesAreTakenByExactSize)
{
    struct Case
    {
        int deviceType;
        juce::int64 size;
        PresetFileKind expected;
    };
    // For KR58 a size one byte off is refused: 9616 is one preset, 9617 is nothing. It has two
    // valid pairs, 9616 * 128 = 1230848 and 9902 * 128 = 1267456. TVB550 works by lower limits
    // instead: 8351 to 300643 is one preset, and 300644 or more is all presets.
    const Case cases[] = {
        { DEVICE_TYPE_KR58, 9616, PresetFileKind::onePreset },      { DEVICE_TYPE_KR58, 9617, PresetFileKind::none },
        { DEVICE_TYPE_KR58, 9902, PresetFileKind::onePreset },      { DEVICE_TYPE_KR58, 1267456, PresetFileKind::allPresets },
        { DEVICE_TYPE_KR58, 1230848, PresetFileKind::allPresets },  { DEVICE_TYPE_KR58, 0, PresetFileKind::none },
        { DEVICE_TYPE_KR58MK2, 9902, PresetFileKind::onePreset },   { DEVICE_TYPE_KR58MK2, 1230848, PresetFileKind::allPresets },
        { DEVICE_TYPE_TVB550, 8350, PresetFileKind::none },         { DEVICE_TYPE_TVB550, 8351, PresetFileKind::onePreset },
        { DEVICE_TYPE_TVB550, 300643, PresetFileKind::onePreset },  { DEVICE_TYPE_TVB550, 300644, PresetFileKind::allPresets },
        { DEVICE_TYPE_TVB550, 5000000, PresetFileKind::allPresets },
        { DEVICE_TYPE_KR916, 8696, PresetFileKind::onePreset },     { DEVICE_TYPE_KR916, 8416, PresetFileKind::onePreset },
        { DEVICE_TYPE_KR916, 1113088, PresetFileKind::allPresets }, { DEVICE_TYPE_KR916, 9902, PresetFileKind::none },
        { DEVICE_TYPE_KR212, 8402, PresetFileKind::onePreset },     { DEVICE_TYPE_KR212, 302472, PresetFileKind::allPresets },
        { DEVICE_TYPE_KR580MK2, 8654, PresetFileKind::onePreset },  { DEVICE_TYPE_KR580MK2, 311544, PresetFileKind::allPresets },
    };

    for (const auto& c : cases)
        EXPECT_EQ (classifyPresetFile (model (c.deviceType), c.size), c.expected) << c.deviceType << " " << c.size;

    EXPECT_STREQ (model (DEVICE_TYPE_KR580MK2).presetFilePattern, "*.kr580MK2patch");
    EXPECT_STREQ (model (DEVICE_TYPE_TVB550).presetFilePattern, "*.pelpreset");
}

TEST (WindowRules, TypedTempoIsReadAsANumberAndKeptInTheModelsRange)
{
    // Out of range numbers move to the nearest limit, and the upper limit depends on the model:
    // "999" gives 240 on KR916 and 480 on KR58. Text without a number is not rejected but ends at
    // the lower limit, 40.
    EXPECT_EQ (clampToolbarTempo (model (DEVICE_TYPE_KR916), "999"), 240);
    EXPECT_EQ (clampToolbarTempo (model (DEVICE_TYPE_KR916), "abc"), 40);
    EXPECT_EQ (clampToolbarTempo (model (DEVICE_TYPE_KR58), "999"), 480);
    EXPECT_EQ (clampToolbarTempo (model (DEVICE_TYPE_KR58MK2), "300"), 300);
    EXPECT_EQ (clampToolbarTempo (model (DEVICE_TYPE_TVB550), "12"), 40);
    EXPECT_EQ (clampToolbarTempo (model (DEVICE_TYPE_KR212), "-5"), 40);
}

TEST (WindowRules, TypedPresetNamesAreFilteredCutOrReplacedByTheLastName)
{
    const auto& kr58 = model (DEVICE_TYPE_KR58);
    const auto& tvb = model (DEVICE_TYPE_TVB550);

    // Characters the model does not allow are dropped, not replaced: TVB550 loses "#", "(" and
    // ")", while KR58 keeps them.
    EXPECT_EQ (filterToolbarPresetName (kr58, "Clean #1 (live)", "Old"), "Clean #1 (live)");
    EXPECT_EQ (filterToolbarPresetName (tvb, "Clean #1 (live)", "Old"), "Clean 1 live");
    // The bytes have to go through fromUTF8, because a juce::String built from a plain char
    // pointer expects ASCII.
    EXPECT_EQ (filterToolbarPresetName (kr58, juce::String::fromUTF8 ("Caf\xc3\xa9"), "Old"), "Caf");
    // The cut depends on the model too: 16 characters remain here and 18 for TVB550 below.
    EXPECT_EQ (filterToolbarPresetName (kr58, "A very long preset name", "Old"), "A very long pres");
    EXPECT_EQ (filterToolbarPresetName (tvb, "A very long preset name", "Old"), "A very long preset");
    // The last name is used only when filtering leaves nothing, as with this single non-ASCII
    // character or "###" on TVB550.
    EXPECT_EQ (filterToolbarPresetName (kr58, juce::String::fromUTF8 ("\xe9\x9f\xb3"), "Old"), "Old");
    EXPECT_EQ (filterToolbarPresetName (tvb, "###", "Last"), "Last");
}

TEST (WindowRules, EveryModelHasItsToolbar)
{
    // A null hint means that the model has no pedal hint, so the pointer itself is compared here
    // and the text in the checks further down.
    EXPECT_EQ (model (DEVICE_TYPE_TVB550).pedalHint, nullptr);
    EXPECT_FALSE (model (DEVICE_TYPE_TVB550).hasDrumLoopButton);
    EXPECT_FALSE (model (DEVICE_TYPE_TVB550).hasModelImportButton);
    EXPECT_FALSE (model (DEVICE_TYPE_KR212).hasModelImportButton);
    EXPECT_FALSE (model (DEVICE_TYPE_KR212).hasVolumeControl);
    EXPECT_FALSE (model (DEVICE_TYPE_KR916).hasVolumeControl);
    EXPECT_FALSE (model (DEVICE_TYPE_KR580MK2).hasVolumeControl);
    EXPECT_TRUE (model (DEVICE_TYPE_KR58).hasVolumeControl);
    EXPECT_STREQ (model (DEVICE_TYPE_KR58MK2).pedalHint, "EXP & Pedal1");
    EXPECT_STREQ (model (DEVICE_TYPE_KR916).pedalHint, "EXP & Pedal2");
    EXPECT_STREQ (model (DEVICE_TYPE_KR212).pedalHint, "EXP");
    EXPECT_STREQ (model (DEVICE_TYPE_KR580MK2).pedalHint, "EXP & FS");
    EXPECT_EQ (findShellModel (DEVICE_TYPE_NONE), nullptr);
}
