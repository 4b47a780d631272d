/*
 * Turns table entries and controller numbers into the names, range texts and chart positions of
 * the MIDI assignment lists. The functions hold no state: each works from its arguments, the
 * constant tables here and, for module ranges, the name lists of the given ModelerConfig. Both
 * designs split a table into consecutive blocks of switches, knobs and a tail, so the name and
 * range functions test an entry against the block boundaries and then index the text array of that
 * block. The remaining functions find unused controller numbers, place them on the chart and limit
 * a table before it is sent.
 */
#include "panels/midi/MidiRows.h"

#include "app/core/ModelerConfig.h"

#include <algorithm>
#include <iterator>

namespace midirows
{
namespace
{
constexpr int firstDesignRows = 86;
constexpr int longTableRows = 92;
constexpr int kr916Rows = 85;
constexpr int plainUpperBound = 100;
constexpr int controllerCount = 128;
constexpr int micListEntry = 11;

const juce::Point<int> chartOrigin { 185, 151 };
constexpr int cellWidth = 122;
constexpr int cellHeight = 18;
constexpr int chartColumns = 5;

// The first ten positions double as module numbers in knobCounts, so reordering these texts would
// also rename the knob rows.
const char* const switchTexts[] = { "Wah", "Compressor", "Effect", "Amp", "EQ", "Noise Gate",
                                    "Modulation", "Delay", "Reverb", "IR", "Send Return", "Patch Volume" };
// Knobs per module. The first design counts from module 0 at entry 12, the second from module 1 at
// entry 14. Since module 0 has two knobs, both reach entry 72 and share the same knob positions.
constexpr int knobCounts[] = { 2, 4, 6, 8, 12, 4, 6, 8, 4, 6 };
const char* const firstTail[] = { "Send", "Return", "SR Routing", "Patch Min", "Patch Max", "Patch Volume",
                                  "Current Block", "Pedal", "Scene", "Drum Enable", "Drum Type", "Drum Level",
                                  "Loop Level", "Loop State" };

// The two last texts fill entries 12 and 13, so that the knobs start at entry 14.
const char* const secondSwitches[] = { "EXP Toe Switch", "CMP", "EFX", "AMP", "EQ", "NR", "MOD",
                                       "DLY", "RVB", "CAB", "P.L", "MIC", "NULL", "NULL" };
const char* const secondHead[] = { "Send", "Return", "Patch Min", "Patch Max", "Patch Level" };

struct Tail
{
    const char* name;
    const char* range;
};

const Tail kr212Tail[] = { { "P.L Position", "0-1" }, { "Current Block", "0-9" }, { "Pedal", "0-100" },
                           { "Scene", "0-2" }, { "DRUM ENABLE", "0-1" }, { "DRUM TYPE", "DYNAMIC" },
                           { "DRUM LEVEL", "0-100" }, { "LOOP LEVEL", "0-100" }, { "LOOP STATE", "DYNAMIC" },
                           { "MICVOL", "0-100" }, { "MICTHRE", "0-100" }, { "MICDECAY", "0-100" },
                           { "AUXVOL", "0-100" }, { "UACIN", "0-100" }, { "UACOUT", "0-100" } };
// Differs from the kr212 tail in the Pedal range alone.
const Tail kr580Mk2Tail[] = { { "P.L Position", "0-1" }, { "Current Block", "0-9" }, { "Pedal", "0-6" },
                              { "Scene", "0-2" }, { "DRUM ENABLE", "0-1" }, { "DRUM TYPE", "DYNAMIC" },
                              { "DRUM LEVEL", "0-100" }, { "LOOP LEVEL", "0-100" }, { "LOOP STATE", "DYNAMIC" },
                              { "MICVOL", "0-100" }, { "MICTHRE", "0-100" }, { "MICDECAY", "0-100" },
                              { "AUXVOL", "0-100" }, { "UACIN", "0-100" }, { "UACOUT", "0-100" } };
// Has no P.L Position, so Current Block is entry 77 here and 78 in the two longer tables.
const Tail kr916Tail[] = { { "Current Block", "1-10" }, { "Pedal", "0-100" }, { "Scene", "0-2" },
                           { "DRUM ENABLE", "0-1" }, { "DRUM TYPE", "DYNAMIC" }, { "DRUM LEVEL", "0-100" },
                           { "LOOP LEVEL", "0-100" }, { "LOOP STATE", "DYNAMIC" } };

constexpr int firstKnobEntry = 12;
constexpr int secondKnobEntry = 14;
constexpr int knobTableEnd = 72;
constexpr int headTableEnd = 77;

// These checks tie the array lengths to the block boundaries: adding or removing a text without
// moving the boundary stops the build instead of shifting later rows.
static_assert (std::size (switchTexts) == 12);
static_assert (firstKnobEntry + 2 + 4 + 6 + 8 + 12 + 4 + 6 + 8 + 4 + 6 == knobTableEnd);
static_assert (knobTableEnd + std::size (firstTail) == firstDesignRows);
static_assert (headTableEnd + std::size (kr212Tail) == longTableRows);
static_assert (headTableEnd + std::size (kr580Mk2Tail) == longTableRows);
static_assert (headTableEnd + std::size (kr916Tail) == kr916Rows);

/** Module and knob number (from 1) of a knob entry, from the given first knob entry and module. */
std::pair<int, int> knobOf (int entry, int firstEntry, int firstModule)
{
    // Walks the modules, moving start to the first knob of the next one. Entry 20 from (12, 0):
    // module 0 ends before 14, module 1 before 18, module 2 before 24, giving module 2, knob 3.
    int start = firstEntry;
    for (int module = firstModule; module < (int) std::size (knobCounts); ++module)
    {
        if (entry < start + knobCounts[module])
            return { module, entry - start + 1 };
        start += knobCounts[module];
    }
    // Reached when the entry lies past the last knob. Callers use the module as an array index, so
    // they check the entry against knobTableEnd first.
    return { -1, 0 };
}

const juce::StringArray* firstDesignList (const ModelerConfig& c, int module)
{
    // The pointers lead into the given config, so a result is valid no longer than that object.
    const juce::StringArray* lists[] = { &c.wahNames, &c.cmpNames, &c.efxNames, &c.ampNames, &c.eqNames, &c.nrNames,
                                         &c.modNames, &c.dlyNames, &c.rvbNames, &c.cabNames, &c.srNames, &c.volNames };
    return juce::isPositiveAndBelow (module, (int) std::size (lists)) ? lists[module] : nullptr;
}

const juce::StringArray* secondDesignList (const ModelerConfig& c, int entry)
{
    const juce::StringArray* lists[] = { nullptr, &c.cmpNames, &c.efxNames, &c.ampNames, &c.eqNames, &c.nrNames,
                                         &c.modNames, &c.dlyNames, &c.rvbNames, &c.cabNames, nullptr, &c.micNames };
    return juce::isPositiveAndBelow (entry, (int) std::size (lists)) ? lists[entry] : nullptr;
}

juce::String moduleRange (const juce::StringArray& list)
{
    // Element 0 of the list is not counted: five names give "1-4".
    return juce::String::formatted ("%d-%d", 1, list.size() - 1);
}

/** The model's own entry from 77 on, or null. */
const Tail* tailEntry (RowTable table, int entry)
{
    const auto pick = [entry] (const auto& tail) -> const Tail* {
        // Entries below 77 give a negative index and so null, as do entries past the end: kr916
        // has 77 to 84.
        return juce::isPositiveAndBelow (entry - headTableEnd, (int) std::size (tail)) ? &tail[entry - headTableEnd]
                                                                                      : nullptr;
    };
    switch (table)
    {
        case RowTable::kr212: return pick (kr212Tail);
        case RowTable::kr580Mk2: return pick (kr580Mk2Tail);
        case RowTable::kr916: return pick (kr916Tail);
        case RowTable::firstDesign: break;
    }
    return nullptr;
}
} // namespace

int rowCount (RowTable table) noexcept
{
    switch (table)
    {
        case RowTable::firstDesign: return firstDesignRows;
        case RowTable::kr212:
        case RowTable::kr580Mk2: return longTableRows;
        case RowTable::kr916: return kr916Rows;
    }
    // Reached for a value outside the enumerators; the caller then gets an empty list.
    return 0;
}

juce::String firstDesignName (int entry)
{
    if (juce::isPositiveAndBelow (entry, (int) std::size (switchTexts)))
        return switchTexts[entry];
    if (entry >= firstKnobEntry && entry < knobTableEnd)
    {
        // Entry 12 becomes "Wah Knob 1" and entry 71 "IR Knob 6".
        const auto [module, knob] = knobOf (entry, firstKnobEntry, 0);
        return juce::String (switchTexts[module]) + " Knob " + juce::String (knob);
    }
    if (entry >= knobTableEnd && entry < firstDesignRows)
        return firstTail[entry - knobTableEnd];
    return {};
}

juce::String ccText (int ccNumber)
{
    // Hexadecimal without padding, then decimal: 20 gives "0x14=20", 5 gives "0x5=5".
    return juce::String::formatted ("0x%X=%d", ccNumber, ccNumber);
}

int rangeUpperBound (uint8_t raw) noexcept
{
    // Choices per high nibble 8 to F.
    constexpr int choices[] = { 2, 3, 8, 10, 12, 7, 6, 12 };
    // Below 0x80 the range ends at 100. Otherwise the high nibble picks the number of choices, and
    // one is taken off because values count from 0: 0x95 has nibble 9, so 3 choices and an upper
    // bound of 2. The low nibble has no effect.
    return raw < 0x80 ? plainUpperBound : choices[(raw >> 4) - 8] - 1;
}

juce::String firstDesignRange (int ccNumber, uint8_t raw, const ModelerConfig& config)
{
    // The list is chosen by controller number, not by table entry, so the range follows the
    // assignment. Numbers 0 to 11 show a module list and ignore raw; higher ones depend on raw.
    if (const auto* list = firstDesignList (config, ccNumber))
        return moduleRange (*list);
    return juce::String::formatted ("%d-%d", 0, rangeUpperBound (raw));
}

juce::String secondDesignName (RowTable table, int entry)
{
    if (juce::isPositiveAndBelow (entry, (int) std::size (secondSwitches)))
        return secondSwitches[entry];
    if (entry >= secondKnobEntry && entry < knobTableEnd)
    {
        // The search starts at module 1, which makes entry 14 "CMP Knob 1".
        const auto [module, knob] = knobOf (entry, secondKnobEntry, 1);
        return juce::String (secondSwitches[module]) + " Knob " + juce::String (knob);
    }
    if (entry >= knobTableEnd && entry < headTableEnd)
        return secondHead[entry - knobTableEnd];

    const auto* tail = tailEntry (table, entry);
    return tail != nullptr ? tail->name : juce::String();
}

juce::String secondDesignRange (RowTable table, int entry, const ModelerConfig& config)
{
    // The fixed texts come first because secondDesignList has no list for these entries. Entries 1
    // to 9 and 11 then take their module list, 14 to 76 the plain range, and later ones the
    // model's tail.
    if (entry == 0)
        return "0/0x41";
    if (entry == 10 || entry == 12 || entry == 13)
        return "NULL";
    if (const auto* list = secondDesignList (config, entry))
        return moduleRange (*list);
    if (entry >= secondKnobEntry && entry < headTableEnd)
        return "0-100";

    const auto* tail = tailEntry (table, entry);
    return tail != nullptr ? tail->range : juce::String();
}

std::vector<int> freeNumbers (const uint8_t* table, int size)
{
    std::vector<int> result;
    // Ascending order. A number used twice is left out like one used once, table bytes of 128 or
    // more match nothing, and a size of 0 yields all 128 numbers.
    for (int v = 0; v < controllerCount; ++v)
        if (std::find (table, table + size, (uint8_t) v) == table + size)
            result.push_back (v);
    return result;
}

juce::Rectangle<int> markerBounds (int ccNumber) noexcept
{
    // Numbers run down a column before moving right: 0 sits at (185, 151), and the first number of
    // the second column at (307, 151).
    return { chartOrigin.x + cellWidth * (ccNumber / chartColumnCells),
             chartOrigin.y + cellHeight * (ccNumber % chartColumnCells), cellWidth, cellHeight };
}

juce::Rectangle<int> chartBounds() noexcept
{
    // Starts 6 pixels left of and 7 above the first marker cell, so chartOrigin has to move along
    // with it.
    return { 179, 144, 623, 481 };
}

std::vector<uint8_t> sendableTable (const std::vector<uint8_t>& table)
{
    // Works on a copy, so the caller's table keeps its values. Bytes above highestController are
    // lowered to it, which can leave several entries with the same number.
    auto result = table;
    for (auto& b : result)
        b = std::min (b, highestController);
    return result;
}
} // namespace midirows
