#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The pure rules of the cabinet pages: readouts, names from files and for exported files,
    slot and preset grids with their hit tests, and which empty slots dropped files fill.
    Any thread. */
namespace cabinetrules
{
/** Fader range of level, low cut and high cut. */
inline constexpr int faderMax = 100;

/** Longest impulse-response name the pages give a slot. */
inline constexpr int irNameLength = 20;

/** The name of a slot that holds no response. */
inline constexpr const char* emptySlotName = "--------";

/** "-12.00dB" .. "12.00dB" for 0 .. 100 (values above 100 read as 100). */
juce::String levelText (int value);

/** "%dHz" of the low-cut and high-cut frequency of index 0 .. 100 (held to that range). */
juce::String lowCutText (int value);
juce::String highCutText (int value);

/** The slot name a file gives: the file name before its last ".", "" without a dot, only
    the printable ASCII characters (32 .. 126) kept, at most irNameLength of them. */
juce::String irNameFromFileName (const juce::String& fileName);

/** A slot is empty when the device names it "--------" or its entry holds no response. */
bool isEmptySlot (const juce::String& name, bool hasResponse);

/** A grid of equal cells filled column by column. */
struct Grid
{
    int count;
    int perColumn;
    int columnX[4]; ///< x of each column (at most four)
    int y0;
    int dy;
    int width;
    int height;

    /** Bounds of cell i. */
    juce::Rectangle<int> cell (int i) const noexcept;

    /** The cell holding p (half-open bounds), or -1. */
    int hit (juce::Point<int> p) const noexcept;
};

/** Collection slot number texts: "01".."24"; with 12 slots "01".."06", then "7".."12". */
juce::String slotNumberText (int slot, int slotCount);

/** The slots dropped files go to, in list order, or nothing when a file does not end
    exactly in ".wav" or there are more files than empty slots. */
std::vector<int> dropTargets (const juce::StringArray& files, const std::vector<bool>& emptySlots);

/** File names ("<name>.wav") for exporting slots with these names: one path component with
    no separators or reserved characters, never "." or "..", "IR<slot+1>" for a name that
    leaves nothing, and a second slot of an already used name gets "_<slot+1>". */
juce::StringArray exportFileNames (const juce::StringArray& slotNames, const std::vector<int>& slots);
} // namespace cabinetrules
