#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "app/core/SharedTypes.h"

/** What the preset dialogs of one model differ in, as data: row grids, card rectangles,
    control positions and the counts. The seven dialog kinds (PresetDialogs.h) read a
    profile and never test the model; the behaviour that differs in order lives in the
    model's PresetModelAdapter.

    Pure data and functions, any thread.
*/
namespace presetdialogs
{
/** Rows laid out down columns: row i is in the first column whose running count it is
    below, at y0 + pitch x (its place in that column). */
struct RowGrid
{
    std::vector<int> columnX;
    std::vector<int> rowsPerColumn;
    int y0 = 0;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

/** Number of rows of a grid. */
int rowCount (const RowGrid& grid) noexcept;

/** Bounds of row i; empty for a row outside the grid. */
juce::Rectangle<int> rowBounds (const RowGrid& grid, int row) noexcept;

/** The first row whose half-open bounds contain p, or -1 (gaps between rows hit nothing). */
int hitRow (const RowGrid& grid, juce::Point<int> p) noexcept;

/** A row grid of `columns` equal columns of `rowsEach` rows, columns `columnStep` apart. */
RowGrid uniformGrid (int firstX, int columnStep, int columns, int rowsEach, int y0, int pitch, int width, int height);

/** Rows a list draws in the first-row colour when it opens (until the first move, tick or
    choice recolours them); each model's list has its own, often none. */
using FirstRows = std::vector<int>;

/** The chooser: every preset. */
struct ChooserLayout
{
    juce::Rectangle<int> card;
    RowGrid grid;
    FirstRows firstRows;
    juce::Rectangle<int> userIcon, factoryIcon, divider;   ///< empty where a model shows none
};

/** The export dialog: the user presets with ticks, select-all and the export button. */
struct ExportLayout
{
    juce::Rectangle<int> card;
    RowGrid grid;
    FirstRows firstRows;
    juce::Point<int> toggle;
    juce::Rectangle<int> caption;
    float captionHeight = 20.0f;
    juce::Rectangle<int> exportButton { 917, 7, 30, 26 };
    juce::Rectangle<int> divider {};   ///< empty where a model shows none
};

/** The import slot chooser: the user slots, a title and Import / Cancel. */
struct ImportLayout
{
    juce::Rectangle<int> card;
    RowGrid grid;
    FirstRows firstRows;
    juce::Rectangle<int> title;
    float titleHeight = 20.0f;
    juce::Point<int> importButton, cancelButton;
    juce::Rectangle<int> divider {};   ///< empty where a model shows none
};

/** The save-as slot chooser: the user slots. */
struct SaveAsLayout
{
    juce::Rectangle<int> card;
    RowGrid grid;
    FirstRows firstRows;
    juce::Rectangle<int> userIcon;
    juce::Rectangle<int> divider {};   ///< empty where a model shows none
};

/** The factory-restore overlay (empty label: the model has none). */
struct RestoreLayout
{
    juce::Rectangle<int> card { 290, 281, 400, 130 };
    juce::Rectangle<int> label;
    bool centred = true;
};

/** How the rows of a model's lists draw their text. */
struct RowText
{
    float height = 16.0f;
};

/** The whole description of one model's preset dialogs. */
struct PresetDialogProfile
{
    DeviceType deviceType;
    const char* name;          ///< "KR58"
    int presetCount;           ///< presets the chooser lists
    int slotCount;             ///< user slots export, import and save-as offer
    int nameLength;            ///< longest name the save dialog keeps
    const char* filePattern;   ///< "*.kr58patch"
    ChooserLayout chooser;
    ExportLayout exporter;
    ImportLayout importer;
    SaveAsLayout saveAs;
    RestoreLayout restore;
    RowText rowText {};
    bool nameEditedLive = true;   ///< the save dialog corrects the name as it is edited (else only OK reads it)

    bool hasRestore() const noexcept { return ! restore.label.isEmpty(); }
};

/** The profile of a device type, or nullptr. */
const PresetDialogProfile* findProfile (int deviceType) noexcept;

/** Every profile, in the order KR58, KR58MK2, KR212, KR580MK2, TVB-550, KR916. */
const std::vector<const PresetDialogProfile*>& allProfiles();

//==============================================================================
/** The ticks of the export dialog. */
class TickModel
{
public:
    explicit TickModel (int count = 0) : ticks (static_cast<size_t> (count), false) {}

    /** Inverts row i's tick (outside the rows: nothing). */
    void flip (int i);

    /** Ticks or clears every row. */
    void setAll (bool on);

    bool isTicked (int i) const noexcept;
    int count() const noexcept;
    int size() const noexcept { return static_cast<int> (ticks.size()); }
    bool allTicked() const noexcept { return ! ticks.empty() && count() == size(); }
    bool anyTicked() const noexcept { return count() > 0; }

    /** The ticked rows in ascending order. */
    juce::Array<int> ticked() const;

private:
    std::vector<bool> ticks;
};

//==============================================================================
/** How the save dialog treats a typed name. */
struct NameRule
{
    int maxLength = 16;
    bool presetCharactersOnly = false;   ///< the TVB-550's alphabet (else printable ASCII 32-126)
};

/** The name that is stored: filtered, cut to the rule's length, and the last accepted name
    when nothing is left (an emptied field never saves an empty name). */
juce::String commitName (const NameRule& rule, const juce::String& typed, const juce::String& lastAccepted);

/** The typed name filtered and cut to the rule's length; may be empty. */
juce::String cutName (const NameRule& rule, const juce::String& typed);
} // namespace presetdialogs
