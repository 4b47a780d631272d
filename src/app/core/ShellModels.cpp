/*
 * Holds a fixed table with one row per device model and answers the shell's questions from it. A
 * row is found by device type or by the two port names, and the caller then hands that row back to
 * classify files by size, limit the tempo and filter preset names. A second table drives the
 * window's zoom sizes. Nothing here changes after start-up, so returned row pointers stay valid
 * while the program runs.
 */
#include "app/core/ShellModels.h"

#include "app/core/CommonText.h"

#include <limits>

namespace
{
using Range = ShellModel::SizeRange;

constexpr Range exactly (juce::int64 size) noexcept { return { size, size }; }
// Fills an unused size slot: its lowest bound of -1 makes contains() refuse every size, including
// -1.
constexpr Range none() noexcept { return {}; }

constexpr int tempoLowest = 40;
constexpr int tempoHighestKr58 = 480;
constexpr int tempoHighestOthers = 240;
constexpr int nameLengthKr = 16;
constexpr int nameLengthTvb = 18;

// KR58 and KR58MK2 files come in the current and the older record layout.
constexpr juce::int64 kr58AllPresets = 1267456, kr58AllPresetsOld = 1230848;
constexpr juce::int64 kr58OnePreset = 9902, kr58OnePresetOld = 9616;
// These are lower bounds only. The single-preset range ends one byte below the all-presets start,
// so 300643 bytes is one preset and 300644 is all of them.
constexpr juce::int64 tvbAllPresetsFrom = 300644, tvbOnePresetFrom = 8351;
constexpr juce::int64 kr916AllPresets = 1113088, kr916OnePreset = 8696, kr916OnePresetOld = 8416;
constexpr juce::int64 kr212AllPresets = 302472, kr212OnePreset = 8402;
constexpr juce::int64 kr580AllPresets = 311544, kr580OnePreset = 8654;

// Row order decides identification: with "PEL KR-58" ahead of "PEL KR-58 MKII", an MKII would
// match the shorter name first. Values are positional and six neighbouring fields are bools, so a
// flag put in the wrong place still compiles.
const std::array<ShellModel, shellModelCount> rows { {
    { DEVICE_TYPE_KR580MK2, "PEL KR-580V2", tempoLowest, tempoHighestOthers, nameLengthKr, "EXP & FS",
      true, true, false, false, false, true, "*.kr580MK2patch",
      { exactly (kr580AllPresets), none() }, { exactly (kr580OnePreset), none() } },
    { DEVICE_TYPE_TVB550, "PEL TVB-550", tempoLowest, tempoHighestOthers, nameLengthTvb, nullptr,
      false, false, true, false, true, false, "*.pelpreset",
      { Range { tvbAllPresetsFrom, std::numeric_limits<juce::int64>::max() }, none() },
      { Range { tvbOnePresetFrom, tvbAllPresetsFrom - 1 }, none() } },
    { DEVICE_TYPE_KR58MK2, "PEL KR-58 MKII", tempoLowest, tempoHighestKr58, nameLengthKr, "EXP & Pedal1",
      true, true, true, true, false, true, "*.kr58mk2patch",
      { exactly (kr58AllPresets), exactly (kr58AllPresetsOld) }, { exactly (kr58OnePreset), exactly (kr58OnePresetOld) } },
    { DEVICE_TYPE_KR58, "PEL KR-58", tempoLowest, tempoHighestKr58, nameLengthKr, "EXP & Pedal1",
      true, true, true, true, false, true, "*.kr58patch",
      { exactly (kr58AllPresets), exactly (kr58AllPresetsOld) }, { exactly (kr58OnePreset), exactly (kr58OnePresetOld) } },
    { DEVICE_TYPE_KR916, "PEL KR-916", tempoLowest, tempoHighestOthers, nameLengthKr, "EXP & Pedal2",
      true, true, false, false, false, true, "*.kr916patch",
      { exactly (kr916AllPresets), none() }, { exactly (kr916OnePreset), exactly (kr916OnePresetOld) } },
    { DEVICE_TYPE_KR212, "PEL KR-212", tempoLowest, tempoHighestOthers, nameLengthKr, "EXP",
      true, false, false, false, false, true, "*.kr212patch",
      { exactly (kr212AllPresets), none() }, { exactly (kr212OnePreset), none() } },
} };

// Steps are looked up by their index field, which starts at 1, not by array position.
const std::array<ZoomStep, 8> zoomTable { {
    { 1, 0.8, 9, "80%" },
    { 2, 0.9, 5, "90%" },
    { 3, 1.0, 0, "100%" },
    { 4, 1.1, 0, "110%" },
    { 5, 1.2, -4, "120%" },
    { 6, 1.3, -9, "130%" },
    { 7, 1.4, -13, "140%" },
    { 8, 1.5, -17, "150%" },
} };
} // namespace

const std::array<ShellModel, shellModelCount>& shellModels() noexcept
{
    return rows;
}

const ShellModel* findShellModel (int deviceType) noexcept
{
    for (const auto& m : rows)
        if (m.deviceType == deviceType)
            return &m;

    return nullptr;
}

// One row must fit both names. Input "PEL KR-58 MKII" with output "PEL KR-58" fails the MKII row
// but matches the KR-58 row.
const ShellModel* identifyModel (const juce::String& inputPortName, const juce::String& outputPortName) noexcept
{
    for (const auto& m : rows)
        if (inputPortName.contains (m.portName) && outputPortName.contains (m.portName))
            return &m;

    return nullptr;
}

// Sizes are compared only with the given row. KR58 and KR58MK2 share the same sizes, so this
// cannot tell their files apart.
PresetFileKind classifyPresetFile (const ShellModel& model, juce::int64 size) noexcept
{
    for (const auto& r : model.allPresetFileSizes)
        if (r.contains (size))
            return PresetFileKind::allPresets;

    for (const auto& r : model.singlePresetFileSizes)
        if (r.contains (size))
            return PresetFileKind::onePreset;

    return PresetFileKind::none;
}

// Text such as "abc" reads as 0 and becomes 40; "500" becomes 480 on a KR58 and 240 on a KR916.
int clampToolbarTempo (const ShellModel& model, const juce::String& text)
{
    return juce::jlimit (model.tempoLowest, model.tempoHighest, text.getIntValue());
}

juce::String toolbarTempoText (const ShellModel& model, int bpm)
{
    return bpm < model.tempoLowest || bpm > model.tempoHighest ? juce::String ("--") : juce::String (bpm);
}

juce::String filterToolbarPresetName (const ShellModel& model, const juce::String& typed, const juce::String& lastName)
{
    auto name = model.namesUsePresetCharacters ? CommonText::filterPresetNameCharacters (typed)
                                               : CommonText::filterPrintableCharacters (typed);

    // Cutting after filtering means that removed characters do not use up the allowed length. The
    // fallback lastName is returned as given, neither filtered nor cut.
    if (name.length() > model.presetNameLength)
        name = name.substring (0, model.presetNameLength);

    return name.isEmpty() ? lastName : name;
}

const std::array<ZoomStep, 8>& zoomSteps() noexcept
{
    return zoomTable;
}

ZoomStep zoomStepFor (int index) noexcept
{
    for (const auto& z : zoomTable)
        if (z.index == index)
            return z;

    // Returned by value because this step is not in the table; its label is null, so check it
    // before use.
    return { index, 1.0, 0, nullptr };
}

ZoomedSize zoomedWindowSize (int index, int baseWidth, int baseHeight) noexcept
{
    const auto step = zoomStepFor (index);
    // The correction is added before truncation: a 1001 x 701 base at index 1 gives 800.8 and
    // 569.8, hence 800 x 569.
    return { static_cast<int> (baseWidth * step.scale), static_cast<int> (baseHeight * step.scale + step.heightCorrection) };
}
