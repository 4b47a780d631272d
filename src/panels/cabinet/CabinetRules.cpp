/*
 * Stateless helpers that turn fader values, file names and slot states into what the cabinet pages
 * show and do. Fader values are clamped before they are used. Grid computes its cells from one
 * formula, so what is laid out with cell and what hit finds cannot drift apart. dropTargets and
 * exportFileNames return lists parallel to their input, so callers match entries by index.
 */
#include "panels/cabinet/CabinetRules.h"

#include <algorithm>

#include "protocol/PresetLayout.h"

namespace cabinetrules
{
namespace
{
constexpr float levelSpanDb = 24.0f;
constexpr float levelMinDb = -12.0f;
constexpr juce::juce_wchar firstPrintable = 32;
constexpr juce::juce_wchar lastPrintable = 126;

// Clamps before narrowing: a bare cast would turn 256 into 0 and -1 into 255.
uint8_t heldIndex (int value) noexcept
{
    return (uint8_t) juce::jlimit (0, faderMax, value);
}
} // namespace

juce::String levelText (int value)
{
    // p runs from 0 to 1, so 50 gives -12 + 24 * 0.5 and reads "0.00dB".
    const float p = (float) juce::jlimit (0, faderMax, value) / (float) faderMax;
    return juce::String::formatted ("%.2fdB", levelMinDb + levelSpanDb * p);
}

juce::String lowCutText (int value)
{
    return juce::String (presetlayout::lowCutFrequency (heldIndex (value))) + "Hz";
}

juce::String highCutText (int value)
{
    return juce::String (presetlayout::highCutFrequency (heldIndex (value))) + "Hz";
}

juce::String irNameFromFileName (const juce::String& fileName)
{
    // The last dot counts: "a.b.wav" gives "a.b", and ".wav" gives an empty name.
    const int dot = fileName.lastIndexOfChar ('.');
    if (dot < 0)
        return {};

    juce::String kept;
    for (auto c : fileName.substring (0, dot))
        if (c >= firstPrintable && c <= lastPrintable)
            kept += c;
    // Cut after filtering, so dropped characters do not use up the length.
    return kept.substring (0, irNameLength);
}

bool isEmptySlot (const juce::String& name, bool hasResponse)
{
    return name == emptySlotName || ! hasResponse;
}

juce::Rectangle<int> Grid::cell (int i) const noexcept
{
    // With perColumn 12, cell 13 is column 1, row 1. i is not checked and must stay below 4 *
    // perColumn.
    return { columnX[i / perColumn], y0 + dy * (i % perColumn), width, height };
}

int Grid::hit (juce::Point<int> p) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (cell (i).contains (p))
            return i;
    return -1;
}

juce::String slotNumberText (int slot, int slotCount)
{
    constexpr int shortColumn = 6;
    const bool twoDigits = slotCount > 12 || slot < shortColumn;
    return twoDigits ? juce::String::formatted ("%02d", slot + 1) : juce::String (slot + 1);
}

std::vector<int> dropTargets (const juce::StringArray& files, const std::vector<bool>& emptySlots)
{
    // One unsuitable file refuses the whole drop; the comparison is case-sensitive, so ".WAV" is
    // refused too.
    for (const auto& f : files)
        if (! f.endsWith (".wav"))
            return {};

    std::vector<int> targets;
    for (int s = 0; s < (int) emptySlots.size() && targets.size() < (size_t) files.size(); ++s)
        if (emptySlots[(size_t) s])
            targets.push_back (s);

    if ((int) targets.size() < files.size())
        return {};
    return targets;
}

juce::StringArray exportFileNames (const juce::StringArray& slotNames, const std::vector<int>& slots)
{
    juce::StringArray result, usedLower;
    for (int i = 0; i < slotNames.size(); ++i)
    {
        // The real slot index, so fallback names and suffixes carry the slot's number, not its
        // place in the list.
        const int slot = i < (int) slots.size() ? slots[(size_t) i] : i;
        juce::String name;
        for (auto c : slotNames[i])
            name += (c < firstPrintable || juce::String ("/\\:*?\"<>|").containsChar (c)) ? juce::juce_wchar ('_') : c;
        name = name.trim();
        // Trimming after each dot also clears mixed endings: "a. ." becomes "a".
        while (name.endsWithChar ('.'))
            name = name.dropLastCharacters (1).trimEnd();
        if (name.isEmpty() || name.containsOnly ("._ "))
            name = "IR" + juce::String (slot + 1);

        if (usedLower.contains (name.toLowerCase()))
            name << "_" << (slot + 1);
        usedLower.add (name.toLowerCase());
        result.add (name + ".wav");
    }
    return result;
}
} // namespace cabinetrules
