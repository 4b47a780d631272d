// What the MIDI assignment rows say, per model, and the value picker's chart.

#include <gtest/gtest.h>

#include <numeric>

#include "app/core/ModelerConfig.h"
#include "panels/midi/MidiRows.h"

using namespace midirows;

// The sampled entries sit on both sides of the places where the wording changes: 11 is a plain
// name and 12 the first knob, 43 the last EQ knob and 44 the first noise gate knob. A knob run
// that starts one entry off fails at such a pair.
TEST (MidiRows, FirstDesignTargetTexts)
{
    struct Case { int entry; const char* text; };
    // "Patch Volume" is the text of both 11 and 77, so a text alone does not identify its entry.
    const Case cases[] = { { 0, "Wah" },          { 11, "Patch Volume" },      { 12, "Wah Knob 1" },
                           { 13, "Wah Knob 2" },  { 14, "Compressor Knob 1" }, { 43, "EQ Knob 12" },
                           { 44, "Noise Gate Knob 1" }, { 71, "IR Knob 6" },   { 72, "Send" },
                           { 74, "SR Routing" },  { 76, "Patch Max" },         { 77, "Patch Volume" },
                           { 80, "Scene" },       { 81, "Drum Enable" },       { 85, "Loop State" } };
    for (const auto& c : cases)
        EXPECT_EQ (firstDesignName (c.entry), c.text) << c.entry;
    EXPECT_EQ (rowCount (RowTable::firstDesign), 86);
}

TEST (MidiRows, SecondDesignNamesAndFixedRangesPerModel)
{
    ModelerConfig config;
    struct Case { RowTable table; int entry; const char* name; const char* range; };
    // "NULL" and "DYNAMIC" are literal words that the functions return, not missing strings.
    const Case cases[] = {
        { RowTable::kr212, 0, "EXP Toe Switch", "0/0x41" }, { RowTable::kr212, 10, "P.L", "NULL" },
        { RowTable::kr212, 12, "NULL", "NULL" },            { RowTable::kr916, 13, "NULL", "NULL" },
        { RowTable::kr212, 14, "CMP Knob 1", "0-100" },     { RowTable::kr212, 71, "CAB Knob 6", "0-100" },
        { RowTable::kr212, 76, "Patch Level", "0-100" },    { RowTable::kr212, 77, "P.L Position", "0-1" },
        { RowTable::kr212, 79, "Pedal", "0-100" },          { RowTable::kr580Mk2, 79, "Pedal", "0-6" },
        { RowTable::kr212, 82, "DRUM TYPE", "DYNAMIC" },    { RowTable::kr212, 91, "UACOUT", "0-100" },
        { RowTable::kr916, 77, "Current Block", "1-10" },   { RowTable::kr916, 80, "DRUM ENABLE", "0-1" },
        { RowTable::kr916, 84, "LOOP STATE", "DYNAMIC" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (secondDesignName (c.table, c.entry), c.name) << c.entry;
        EXPECT_EQ (secondDesignRange (c.table, c.entry, config), c.range) << c.entry;
    }
    // Valid entries run from 0 to the count less one, so 91 and 84 in the cases above are the last
    // rows of their tables. The loop below relies on 92 holding for both tables it compares.
    EXPECT_EQ (rowCount (RowTable::kr212), 92);
    EXPECT_EQ (rowCount (RowTable::kr580Mk2), 92);
    EXPECT_EQ (rowCount (RowTable::kr916), 85);

    // KR580MK2 differs from KR212 only at the pedal.
    for (int e = 0; e < 92; ++e)
        if (e != 79)
        {
            EXPECT_EQ (secondDesignRange (RowTable::kr212, e, config), secondDesignRange (RowTable::kr580Mk2, e, config)) << e;
        }
}

TEST (MidiRows, ModuleRangesCountTheCatalogueListLessOne)
{
    ModelerConfig config;
    config.setDevice ("PEL KR-212");
    // With a single name the expected text below would become "1-0", so an empty catalogue must
    // stop the test here.
    ASSERT_GT (config.ampNames.size(), 1);
    // Index 0 of the list is not assignable: a list of 33 names would read "1-32".
    EXPECT_EQ (secondDesignRange (RowTable::kr212, 3, config), "1-" + juce::String (config.ampNames.size() - 1));
    EXPECT_EQ (secondDesignRange (RowTable::kr212, 11, config), "1-" + juce::String (config.micNames.size() - 1));

    ModelerConfig kr58;
    kr58.setDevice ("PEL KR-58");
    EXPECT_EQ (firstDesignRange (0, 0, kr58), "1-" + juce::String (kr58.wahNames.size() - 1));
    // Entry 3 takes its range from the amplifier list whatever the raw byte says; the same 0x45
    // gives "0-100" at entry 40 in the next test.
    EXPECT_EQ (firstDesignRange (3, 0x45, kr58), "1-" + juce::String (kr58.ampNames.size() - 1));
    EXPECT_EQ (firstDesignRange (100, 0, kr58), "0-100");
}

TEST (MidiRows, RangeNibbleTable)
{
    struct Case { uint8_t raw; const char* text; };
    // Bytes below 0x80 read "0-100". From 0x80 up the high nibble picks the range, so 0xA3 goes by
    // its A and gives "0-7". The low nibbles vary to show that they do not matter.
    const Case cases[] = { { 0x00, "0-100" }, { 0x45, "0-100" }, { 0x7F, "0-100" }, { 0x80, "0-1" }, { 0x9F, "0-2" },
                           { 0xA3, "0-7" },   { 0xB0, "0-9" },   { 0xC1, "0-11" },  { 0xD2, "0-6" }, { 0xE3, "0-5" },
                           { 0xFF, "0-11" } };
    ModelerConfig config;
    for (const auto& c : cases)
        EXPECT_EQ (firstDesignRange (40, c.raw, config), c.text) << (int) c.raw;
}

TEST (MidiRows, NumberTexts)
{
    // The hex part has no leading zero: 10 is "0xA", not "0x0A".
    EXPECT_EQ (ccText (0), "0x0=0");
    EXPECT_EQ (ccText (10), "0xA=10");
    EXPECT_EQ (ccText (85), "0x55=85");
    EXPECT_EQ (ccText (127), "0x7F=127");
}

TEST (MidiRows, FreeNumbersAndMarkerCells)
{
    // Counting up from 0 uses the numbers 0 to 85 and 0 to 88, which leaves 128 - 86 = 42 and 128
    // - 89 = 39 free.
    std::vector<uint8_t> kr58 (86), mk2 (89);
    std::iota (kr58.begin(), kr58.end(), 0);
    std::iota (mk2.begin(), mk2.end(), 0);

    const auto free58 = freeNumbers (kr58.data(), (int) kr58.size());
    ASSERT_EQ (free58.size(), 42u);
    EXPECT_EQ (free58.front(), 86);
    EXPECT_EQ (free58.back(), 127);
    EXPECT_EQ (freeNumbers (mk2.data(), (int) mk2.size()).size(), 39u);

    // A byte above 127 marks nothing as used.
    kr58[5] = 200;
    // Entry 5 was the sole user of number 5, so that number becomes free: 42 + 1 = 43, and it
    // leads because the result is ascending.
    const auto withHigh = freeNumbers (kr58.data(), (int) kr58.size());
    EXPECT_EQ (withHigh.size(), 43u);
    EXPECT_EQ (withHigh.front(), 5);

    // The cells are 122 by 18, filled downwards with 26 to a column from (185, 151). Number 86 is
    // 3 * 26 + 8, so x is 185 + 3 * 122 = 551 and y is 151 + 8 * 18 = 295.
    EXPECT_EQ (markerBounds (86), juce::Rectangle<int> (551, 295, 122, 18));
    EXPECT_EQ (markerBounds (127), juce::Rectangle<int> (673, 565, 122, 18));
    EXPECT_EQ (markerBounds (0), juce::Rectangle<int> (185, 151, 122, 18));
    EXPECT_TRUE (chartBounds().contains (markerBounds (127)));
}

TEST (MidiRows, SendableTableClampsBytesAbove127)
{
    const std::vector<uint8_t> table { 0, 127, 128, 200, 255, 5 };
    // MIDI data bytes carry seven bits, so larger values become 127 while length and order stay as
    // they were.
    const std::vector<uint8_t> expected { 0, 127, 127, 127, 127, 5 };
    EXPECT_EQ (sendableTable (table), expected);
}
