/*
 * Holds the layout tables of six device models and the small functions that work on them. A caller
 * gets a table by device type from findProfile, then turns its grids into row rectangles with
 * rowBounds and mouse points back into rows with hitRow, so drawing and hit testing can share one
 * geometry. Cards, grids and buttons use the same coordinate space, so moving a card means moving
 * its contents too. The tables are constant after start-up; tick state lives in each TickModel,
 * and the name functions keep no state.
 */
#include "panels/presets/PresetDialogProfile.h"

#include "app/core/CommonText.h"

namespace presetdialogs
{
int rowCount (const RowGrid& grid) noexcept
{
    int n = 0;
    for (auto rows : grid.rowsPerColumn)
        n += rows;
    return n;
}

// Walks the columns, subtracting each one's row count until the remainder falls inside a column.
// In the KR58MK2 chooser, row 40 passes the 33 rows of the first column and becomes row 7 of the
// second: x 530, y 8 + 20 * 7 = 148.
juce::Rectangle<int> rowBounds (const RowGrid& grid, int row) noexcept
{
    // Without this check a negative row would pass the first column's test and get a rectangle
    // above the grid.
    if (row < 0)
        return {};

    // Bounds the walk by the shorter vector, so lists of unequal length are never indexed past
    // their end.
    const auto columns = std::min (grid.columnX.size(), grid.rowsPerColumn.size());
    for (size_t c = 0; c < columns; ++c)
    {
        if (row < grid.rowsPerColumn[c])
            return { grid.columnX[c], grid.y0 + grid.pitch * row, grid.width, grid.height };
        row -= grid.rowsPerColumn[c];
    }
    return {};
}

// Tests the rectangles from rowBounds instead of dividing by the pitch, which keeps the gaps dead.
// With pitch 20 and height 18 from y 8, row 0 covers y 8 to 25, y 26 and 27 hit nothing, and row 1
// starts at 28.
int hitRow (const RowGrid& grid, juce::Point<int> p) noexcept
{
    const int rows = rowCount (grid);
    for (int i = 0; i < rows; ++i)
        if (rowBounds (grid, i).contains (p))
            return i;
    return -1;
}

// Column c starts at firstX + columnStep * c: the KR212 import grid (220, step 138) gets x 220,
// 358, 496 and 634.
RowGrid uniformGrid (int firstX, int columnStep, int columns, int rowsEach, int y0, int pitch, int width, int height)
{
    RowGrid grid { {}, {}, y0, pitch, width, height };
    for (int c = 0; c < columns; ++c)
    {
        grid.columnX.push_back (firstX + columnStep * c);
        grid.rowsPerColumn.push_back (rowsEach);
    }
    return grid;
}

namespace
{
// Rows of the KR58MK2 (and KR58) lists: four columns, 20 pixels apart, 140 x 18.
constexpr int smallPitch = 20;
constexpr int wideRow = 140;
constexpr int largePitch = 24;
constexpr int rowHeight = 18;
constexpr int mediumRow = 125;
constexpr int narrowRow = 110;

// For columns with uneven spacing or row counts; the two vectors must match entry for entry. The
// height is always rowHeight, whereas uniformGrid takes it from its caller.
RowGrid columns (std::vector<int> xs, std::vector<int> rows, int y0, int pitch, int width)
{
    return { std::move (xs), std::move (rows), y0, pitch, width, rowHeight };
}

// The KR58 and KR58MK2 lists mark rows 0, 32, 64 and 96, whatever their columns hold.
const FirstRows everyThirtySecond { 0, 32, 64, 96 };

// Initialisers are positional, so the field order in the header matters; the export entry spells
// out the default caption height and button only to reach the divider after them. The shared
// constants must stay defined above the profiles, because objects in one source file are
// initialised in order and each profile copies everyThirtySecond. Each grid's rows must add up to
// its count: 4 x 32 = 128 here.
const PresetDialogProfile kr58 {
    DEVICE_TYPE_KR58, "KR58", 128, 128, 16, "*.kr58patch",
    { { 368, 0, 610, 654 }, columns ({ 387, 530, 689, 832 }, { 32, 32, 32, 32 }, 8, smallPitch, wideRow), everyThirtySecond, {}, {},
      { 675, 16, 1, 622 } },
    { { 368, 0, 610, 690 }, columns ({ 388, 531, 690, 833 }, { 32, 32, 32, 32 }, 41, smallPitch, wideRow), everyThirtySecond,
      { 394, 8 }, { 419, 6, 150, 30 }, 20.0f, { 917, 7, 30, 26 }, { 676, 49, 1, 622 } },
    { { 163, 10, 655, 718 }, columns ({ 199, 342, 501, 644 }, { 32, 32, 32, 32 }, 45, smallPitch, wideRow), everyThirtySecond,
      { 215, 14, 550, 25 }, 20.0f, { 330, 688 }, { 526, 688 }, { 480, 55, 1, 622 } },
    { { 368, 0, 610, 654 }, columns ({ 387, 530, 689, 832 }, { 32, 32, 32, 32 }, 8, smallPitch, wideRow), everyThirtySecond, {},
      { 675, 16, 1, 622 } },
    { { 290, 281, 400, 130 }, { 353, 281, 275, 130 }, false },
};

// The uneven last column makes the sum 33 + 33 + 33 + 27 = 126, matching both counts.
const PresetDialogProfile kr58mk2 {
    DEVICE_TYPE_KR58MK2, "KR58MK2", 126, 126, 16, "*.kr58mk2patch",
    { { 368, 0, 610, 674 }, columns ({ 387, 530, 689, 832 }, { 33, 33, 33, 27 }, 8, smallPitch, wideRow), everyThirtySecond, {}, {}, {} },
    { { 368, 0, 610, 710 }, columns ({ 388, 531, 690, 833 }, { 33, 33, 33, 27 }, 41, smallPitch, wideRow), everyThirtySecond,
      { 394, 8 }, { 419, 6, 150, 30 } },
    { { 163, 4, 655, 726 }, columns ({ 199, 342, 501, 644 }, { 33, 33, 33, 27 }, 29, smallPitch, wideRow), everyThirtySecond,
      { 215, 4, 550, 25 }, 20.0f, { 330, 692 }, { 526, 692 } },
    { { 368, 0, 610, 674 }, columns ({ 387, 530, 689, 832 }, { 33, 33, 33, 27 }, 8, smallPitch, wideRow), everyThirtySecond, {} },
    { { 290, 281, 400, 130 }, { 353, 281, 275, 130 }, false },
};

// KR212 and KR580MK2 share every rectangle but the import title; only the KR212 marks first rows.
ChooserLayout kr212Chooser (FirstRows firstRows)
{
    return { { 320, 0, 655, 448 }, columns ({ 352, 492, 685, 825 }, { 18, 18, 18, 18 }, 8, largePitch, mediumRow),
             std::move (firstRows), { 330, 8, 15, 14 }, { 661, 9, 15, 14 }, { 651, 16, 1, 415 } };
}

ExportLayout kr212Export (FirstRows firstRows)
{
    return { { 680, 0, 295, 480 }, columns ({ 696, 834 }, { 18, 18 }, 42, largePitch, mediumRow), std::move (firstRows),
             { 691, 8 }, { 716, 6, 150, 30 } };
}

ImportLayout kr212Import (juce::Rectangle<int> title, FirstRows firstRows)
{
    return { { 200, 209, 580, 350 }, uniformGrid (220, 138, 4, 9, 272, largePitch, mediumRow, rowHeight), std::move (firstRows),
             title, 20.0f, { 330, 508 }, { 526, 508 } };
}

SaveAsLayout kr212SaveAs()
{
    return { { 655, 0, 320, 450 }, columns ({ 686, 831 }, { 18, 18 }, 8, largePitch, mediumRow), {}, { 663, 8, 15, 14 } };
}

// The chooser's 4 x 18 rows cover the 72 presets, while export (2 x 18), import (4 x 9) and
// save-as (2 x 18) each cover the 36 slots. The final false turns off live name editing; the empty
// braces before it keep the default row text.
const PresetDialogProfile kr212 {
    DEVICE_TYPE_KR212, "KR212", 72, 36, 16, "*.kr212patch",
    kr212Chooser ({ 0, 64 }), kr212Export ({ 0, 32 }), kr212Import ({ 240, 228, 500, 25 }, { 0, 16, 32 }), kr212SaveAs(),
    { { 290, 281, 400, 130 }, { 290, 281, 400, 130 }, true },
    {}, false,
};

const PresetDialogProfile kr580mk2 {
    DEVICE_TYPE_KR580MK2, "KR580MK2", 72, 36, 16, "*.kr580MK2patch",
    kr212Chooser ({}), kr212Export ({}), kr212Import ({ 215, 228, 550, 25 }, {}), kr212SaveAs(),
    { { 290, 281, 400, 130 }, { 290, 281, 400, 130 }, true },
    {}, false,
};

// The empty restore label makes hasRestore() false for this model. Live name editing stays on by
// default, as the trailing fields are left out.
const PresetDialogProfile tvb550 {
    DEVICE_TYPE_TVB550, "TVB-550", 72, 36, 18, "*.pelpreset",
    { { 372, 0, 556, 442 }, columns ({ 400, 520, 675, 795 }, { 18, 18, 18, 18 }, 8, largePitch, narrowRow), {},
      { 380, 8, 15, 14 }, { 658, 9, 13, 14 }, { 648, 16, 1, 415 } },
    { { 695, 0, 280, 480 }, columns ({ 725, 845 }, { 18, 18 }, 42, largePitch, narrowRow), {}, { 730, 8 }, { 755, 6, 150, 30 }, 18.0f },
    { { 230, 234, 520, 300 }, uniformGrid (245, 128, 4, 9, 272, largePitch, narrowRow, rowHeight), {}, { 240, 240, 500, 25 }, 18.0f,
      { 330, 492 }, { 526, 492 } },
    { { 695, 0, 280, 442 }, columns ({ 725, 845 }, { 18, 18 }, 8, largePitch, narrowRow), {}, { 705, 8, 15, 14 } },
    { {}, {}, true },
};

// The chooser splits 128 rows into two halves of 22 + 22 + 20 = 64, with the divider at x 581
// between the third and fourth columns.
const PresetDialogProfile kr916 {
    DEVICE_TYPE_KR916, "KR916", 128, 64, 16, "*.kr916patch",
    { { 170, 0, 805, 545 }, columns ({ 203, 323, 443, 608, 728, 848 }, { 22, 22, 20, 22, 22, 20 }, 8, largePitch, narrowRow), {},
      { 183, 8, 15, 14 }, { 591, 9, 13, 14 }, { 581, 16, 1, 510 } },
    { { 455, 0, 520, 440 }, uniformGrid (480, 120, 4, 16, 42, largePitch, narrowRow, rowHeight), {}, { 484, 8 }, { 509, 6, 150, 30 } },
    { { 220, 134, 540, 500 }, uniformGrid (243, 128, 4, 16, 189, largePitch, narrowRow, rowHeight), { 0, 16, 32, 48 },
      { 240, 145, 500, 25 }, 20.0f, { 330, 586 }, { 526, 586 } },
    // The save-as list marks slots 0 and 36, not its column tops.
    { { 465, 0, 510, 400 }, uniformGrid (495, 120, 4, 16, 8, largePitch, narrowRow, rowHeight), { 0, 36 }, { 475, 8, 15, 14 } },
    { { 290, 281, 400, 130 }, { 353, 281, 275, 130 }, true },
    {}, false,
};
} // namespace

// The list is built on the first call and stores pointers to the constants above, so callers must
// not delete them. A profile left out of it cannot be found by findProfile.
const std::vector<const PresetDialogProfile*>& allProfiles()
{
    static const std::vector<const PresetDialogProfile*> profiles { &kr58, &kr58mk2, &kr212, &kr580mk2, &tvb550, &kr916 };
    return profiles;
}

const PresetDialogProfile* findProfile (int deviceType) noexcept
{
    for (const auto* p : allProfiles())
        if (p->deviceType == deviceType)
            return p;
    return nullptr;
}

//==============================================================================
void TickModel::flip (int i)
{
    // The range check has to come before the cast, since a negative index would become a huge
    // unsigned one.
    if (i >= 0 && i < size())
        ticks[static_cast<size_t> (i)] = ! ticks[static_cast<size_t> (i)];
}

void TickModel::setAll (bool on)
{
    std::fill (ticks.begin(), ticks.end(), on);
}

bool TickModel::isTicked (int i) const noexcept
{
    return i >= 0 && i < size() && ticks[static_cast<size_t> (i)];
}

// Counts afresh on each call, so there is no stored total for flip and setAll to keep in step.
int TickModel::count() const noexcept
{
    return static_cast<int> (std::count (ticks.begin(), ticks.end(), true));
}

juce::Array<int> TickModel::ticked() const
{
    juce::Array<int> rows;
    for (int i = 0; i < size(); ++i)
        if (ticks[static_cast<size_t> (i)])
            rows.add (i);
    return rows;
}

//==============================================================================
juce::String commitName (const NameRule& rule, const juce::String& typed, const juce::String& lastAccepted)
{
    const auto filtered = rule.presetCharactersOnly ? CommonText::filterPresetNameCharacters (typed)
                                                    : CommonText::filterPrintableCharacters (typed);
    // Cutting after filtering means that dropped characters don't use up the length limit.
    const auto cut = filtered.substring (0, rule.maxLength);
    // Trimming serves only the emptiness test: a name of nothing but spaces falls back to
    // lastAccepted, yet spaces around a real name are kept. The fallback is returned as given,
    // neither filtered nor cut.
    return cut.trim().isEmpty() ? lastAccepted : cut;
}

// Shares the filter and cut of commitName but has no fallback, so blank or empty results reach the
// caller.
juce::String cutName (const NameRule& rule, const juce::String& typed)
{
    // Whole characters are kept or dropped, never folded to their low byte (that makes "Ł" an "A").
    const auto filtered = rule.presetCharactersOnly ? CommonText::filterPresetNameCharacters (typed)
                                                    : CommonText::filterPrintableCharacters (typed);
    return filtered.substring (0, rule.maxLength);
}
} // namespace presetdialogs
