#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

class ModelerConfig;

/** What the rows of the MIDI assignment pages say, per model: the target texts of the
    first design, the names and fixed ranges of the second design, the number texts and
    the free-number chart of the value picker. Pure; the effect-model list counts come from
    the catalogue passed in. */
namespace midirows
{
/** Whose second-design table a page uses. */
enum class RowTable
{
    firstDesign,
    kr212,
    kr580Mk2,
    kr916
};

/** Rows a table has (first design: 86 for KR58 and KR58MK2). */
int rowCount (RowTable table) noexcept;

/** Target text of a first-design entry (0 to 85). */
juce::String firstDesignName (int entry);

/** "0x%X=%d" of a controller number. */
juce::String ccText (int ccNumber);

/** The upper end of a value's range from its raw byte: 100 below 128, else the high
    nibble's choice count less one. */
int rangeUpperBound (uint8_t raw) noexcept;

/** First-design range text of a row: "1-N" from the effect-model list of the module whose
    number equals the controller number (0 to 11), else "0-n" from the current value. */
juce::String firstDesignRange (int ccNumber, uint8_t raw, const ModelerConfig& config);

/** Name and range text of a second-design entry. */
juce::String secondDesignName (RowTable table, int entry);
juce::String secondDesignRange (RowTable table, int entry, const ModelerConfig& config);

/** Controller numbers 0 to 127 that no byte of the table holds, ascending. */
std::vector<int> freeNumbers (const uint8_t* table, int size);

/** The value picker's cell of a controller number: 5 columns of 26, 122 x 18 each. */
juce::Rectangle<int> markerBounds (int ccNumber) noexcept;

/** The chart area the markers lie in (the picker's grid picture). */
juce::Rectangle<int> chartBounds() noexcept;

/** Number of controller numbers a chart column holds. */
constexpr int chartColumnCells = 26;

/** Highest controller number a system-exclusive data byte can carry. */
constexpr uint8_t highestController = 127;

/** The table as it may be sent: every byte above 127 clamped to 127. */
std::vector<uint8_t> sendableTable (const std::vector<uint8_t>& table);
} // namespace midirows
