// The pure rules of the cabinet pages as tables: readouts, names from files and for exported
// files, slot and preset grids, and where dropped files go.

#include <gtest/gtest.h>

#include "panels/cabinet/CabinetModel.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/cabinet/CabinetRules.h"

using namespace cabinetrules;

// Checks free functions and page grids by comparing their results with literal tables, so no
// window or audio device is created here. Most tests loop over their cases and stream the input
// into the failure message, which tells which row broke. The tests share no state and can run in
// any order. Grid tests check both directions, from index to cell rectangle and from point back to
// index, with -1 for a miss.
TEST (CabinetRules, ReadoutsOfTheThreeFaders)
{
    struct Case
    {
        int value;
        const char* level;
        const char* lowCut;
        const char* highCut;
    };
    // The expected texts follow level = -12 + 0.24 * value, low cut = 20 * 50^(value/100) and high
    // cut = 5000 * 4^(value/100). Frequencies are cut to whole hertz, not rounded: value 99 gives
    // about 961.6 and reads 961Hz.
    const Case cases[] = {
        { 0, "-12.00dB", "20Hz", "5000Hz" },     { 1, "-11.76dB", "20Hz", "5069Hz" },   { 2, "-11.52dB", "21Hz", "5140Hz" },
        { 25, "-6.00dB", "53Hz", "7071Hz" },     { 37, "-3.12dB", "85Hz", "8350Hz" },   { 50, "0.00dB", "141Hz", "10000Hz" },
        { 51, "0.24dB", "147Hz", "10139Hz" },    { 75, "6.00dB", "376Hz", "14142Hz" },  { 99, "11.76dB", "961Hz", "19724Hz" },
        { 100, "12.00dB", "1000Hz", "20000Hz" },
        // Device values past the fader's range read as its end, never past the tables.
        { 127, "12.00dB", "1000Hz", "20000Hz" }, { -5, "-12.00dB", "20Hz", "5000Hz" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (levelText (c.value), c.level) << c.value;
        EXPECT_EQ (lowCutText (c.value), c.lowCut) << c.value;
        EXPECT_EQ (highCutText (c.value), c.highCut) << c.value;
    }
}

TEST (CabinetRules, SlotNameFromFileName)
{
    // The name is what precedes the last dot, held to 20 characters. Without a dot, or with
    // nothing before it, the result is empty.
    const std::pair<const char*, const char*> cases[] = {
        { "Room.Mic.wav", "Room.Mic" },
        { "NoDot", "" },
        { "abcdefghijklmnopqrstuvwxyz.wav", "abcdefghijklmnopqrst" },
        { "Caf\xc3\xa9 \xc5\x81ight.wav", "Caf ight" }, // characters outside ASCII are dropped, not mangled
        { "tab\there.wav", "tabhere" },
        { ".wav", "" },
    };
    for (const auto& [file, name] : cases)
        EXPECT_EQ (irNameFromFileName (juce::String::fromUTF8 (file)), name) << file;
}

TEST (CabinetRules, EmptySlotByNameOrMissingResponse)
{
    // Either sign is enough: the dash name marks a slot empty even when the second argument is
    // true.
    EXPECT_TRUE (isEmptySlot ("--------", true));
    EXPECT_TRUE (isEmptySlot ("Room", false));
    EXPECT_FALSE (isEmptySlot ("Room", true));
}

TEST (CabinetRules, SlotNumberTexts)
{
    // Slots count from zero and texts from one. In the 12-slot layout the leading zero stops after
    // slot 5, so slot 6 reads "7".
    const std::tuple<int, int, const char*> cases[] = { { 0, 24, "01" },  { 11, 24, "12" }, { 12, 24, "13" }, { 23, 24, "24" },
                                                        { 0, 12, "01" },  { 5, 12, "06" },  { 6, 12, "7" },   { 11, 12, "12" } };
    for (const auto& [slot, count, text] : cases)
        EXPECT_EQ (slotNumberText (slot, count), text) << slot << "/" << count;
}

TEST (CabinetRules, DroppedFilesFillEmptySlotsInOrderOrNothing)
{
    std::vector<bool> empty (24, false);
    empty[2] = empty[5] = empty[9] = true;

    EXPECT_EQ (dropTargets ({ "/a/x.wav", "/a/y.wav" }, empty), (std::vector<int> { 2, 5 }));
    EXPECT_EQ (dropTargets ({ "/a/x.wav", "/a/y.wav", "/a/z.wav" }, empty), (std::vector<int> { 2, 5, 9 }));
    // Four files for three free slots place nothing, rather than filling three and dropping the
    // last.
    EXPECT_TRUE (dropTargets ({ "/a/1.wav", "/a/2.wav", "/a/3.wav", "/a/4.wav" }, empty).empty());
    // Free slots remain here, so the empty result comes from the extension, which is matched in
    // lower case only.
    EXPECT_TRUE (dropTargets ({ "/a/X.WAV" }, empty).empty());
    // One unsuitable file rejects the whole drop, including the valid x.wav.
    EXPECT_TRUE (dropTargets ({ "/a/x.wav", "/a/y.aiff" }, empty).empty());
}

TEST (CabinetRules, ExportNamesAreOneLegalUniqueComponent)
{
    const juce::StringArray names { "Room", "..\\..\\x", "a/b", "Room", "", "..", "con:1", " Hall. " };
    const std::vector<int> slots { 0, 1, 2, 3, 4, 5, 6, 7 };
    // Separators and colons become underscores, and outer spaces and the trailing dot go. The
    // second "Room" sits in slot 3 and takes its one-based number, giving Room_4; names with
    // nothing usable left, such as "..", fall back to IR plus that number.
    const juce::StringArray expected { "Room.wav", ".._.._x.wav", "a_b.wav", "Room_4.wav", "IR5.wav", "IR6.wav", "con_1.wav",
                                       "Hall.wav" };
    const auto result = exportFileNames (names, slots);
    // A size mismatch must stop the test, because the loop indexes both lists.
    ASSERT_EQ (result.size(), expected.size());
    for (int i = 0; i < result.size(); ++i)
    {
        EXPECT_EQ (result[i], expected[i]) << i;
        const auto folder = juce::File ("/tmp/out");
        // getChildFile resolves ".." and separators, so an unchanged parent shows that the name
        // stays directly inside the folder.
        EXPECT_EQ (folder.getChildFile (result[i]).getParentDirectory(), folder) << result[i];
    }
}

TEST (CabinetRules, GridsAndHitTestsPerModel)
{
    // Collection names: tall (24) and short (12) layouts, half-open cells.
    const auto tall = CollectionPage::nameGrid (24);
    EXPECT_EQ (tall.cell (0), juce::Rectangle<int> (214, 436, 180, 20));
    EXPECT_EQ (tall.cell (13), juce::Rectangle<int> (548, 456, 180, 20));
    EXPECT_EQ (tall.hit ({ 214, 436 }), 0);
    // 214 + 180 = 394 is the first x outside the cell, while y = 456 below already belongs to the
    // next row.
    EXPECT_EQ (tall.hit ({ 394, 436 }), -1);
    EXPECT_EQ (tall.hit ({ 214, 456 }), 1);
    const auto small = CollectionPage::nameGrid (12);
    // With 12 names the second column starts at index 6; in the tall layout index 13 is its second
    // row.
    EXPECT_EQ (small.cell (6), juce::Rectangle<int> (548, 495, 180, 20));
    EXPECT_EQ (small.hit ({ 600, 500 }), 6);
    EXPECT_EQ (CollectionPage::buttonGrid (24, 2).cell (12), juce::Rectangle<int> (778, 439, 13, 13));

    // Export page slots.
    EXPECT_EQ (CollectionExportPanel::slotGrid (24).cell (23), juce::Rectangle<int> (518, 510, 180, 20));
    EXPECT_EQ (CollectionExportPanel::slotGrid (12).cell (0), juce::Rectangle<int> (286, 353, 180, 20));

    // Paste grids.
    struct Case
    {
        const CabinetModel& (*model)();
        int row;
        juce::Rectangle<int> cell;
        int rows;
    };
    // Most entries use a model's last row, where an error in row height or column step has added
    // up the most.
    const Case cases[] = {
        { cabinetModelKR58, 0, { 199, 62, 140, 18 }, 128 },     { cabinetModelKR58, 127, { 644, 682, 140, 18 }, 128 },
        { cabinetModelKR58MK2, 125, { 644, 642, 140, 18 }, 126 }, { cabinetModelKR212, 35, { 581, 432, 140, 18 }, 36 },
        { cabinetModelKR580MK2, 12, { 423, 190, 140, 18 }, 36 },  { cabinetModelKR916, 63, { 642, 480, 140, 18 }, 64 },
    };
    for (const auto& c : cases)
    {
        const auto& grid = c.model().paste.rows;
        EXPECT_EQ (grid.count, c.rows) << c.model().name;
        EXPECT_EQ (grid.cell (c.row), c.cell) << c.model().name << " " << c.row;
        EXPECT_EQ (grid.hit (c.cell.getPosition()), c.row);
        // getBottomRight is one past the cell on both axes, for example (339, 80) for the first
        // case, so it must not land in a neighbouring cell.
        EXPECT_EQ (grid.hit (c.cell.getBottomRight()), -1);
        // The last cell has to lie entirely within the paste box, which catches a grid that
        // outgrows its frame.
        EXPECT_TRUE (c.model().paste.box.contains (grid.cell (grid.count - 1))) << c.model().name;
    }
}
