#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "panels/midi/MidiRows.h"
#include "transport/PelMessageManager.h"
#include "widgets/CustomLookAndFeel.h"
#include "widgets/PelButtons.h"
#include "widgets/PelImage.h"

class UserDataBase;
class PelMidiTransmissionBase;
class MidiAssignPage;
class MidiAssignRow;
class MidiAssignCellRoot;
class MidiValuePicker;

/** A model's MIDI assignment page: which row table it shows (the first design's, which is
    edited and sent on Apply, or a second-design one, only shown), its objects, and the
    model's own named classes of the row, the cell root and (first design) the value picker. */
struct MidiAssignModel
{
    int deviceType;
    const char* className;
    midirows::RowTable rows;
    const char* cellPicture;
    UserDataBase& (*state)();
    PelMidiTransmissionBase& (*protocol)();
    MidiAssignRow* (*makeRow)();
    MidiAssignCellRoot* (*makeCellRoot) (int width);
    MidiValuePicker* (*makePicker)(); ///< null on the second design, which has no picker

    bool isEditable() const noexcept { return rows == midirows::RowTable::firstDesign; }
};

/** One entry of the table: ID, name, (first design) default and current controller,
    (second design) entry index, and the range. Takes no clicks: they reach the cell root.
    First-design rows refresh their range when the device reports their controller. */
class MidiAssignRow : public juce::Component,
                      public juce::PelMessageManagerListener
{
private:
    const MidiAssignModel& model;

public:
    explicit MidiAssignRow (const MidiAssignModel& model);
    ~MidiAssignRow() override;

    /** Fills the texts for an entry and the table byte it holds. */
    void updateRowTexts (int entry, uint8_t ccNumber);

    /** First design: the range from the current preset's value of the row's controller. */
    void updateRangeText();

    /** True when a position in the cell root's coordinates lies on the new-controller label. */
    bool isOnNewCCLabel (juce::Point<int> positionInRoot) const;

    int getCCNumber() const noexcept { return ccNumber; }

    void resized() override;
    void handleNotification (int id, void* data, int size) override;

    /** The row picture with the column dividers and, on the first design, the shaded
        column a click edits. */
    class Background : public juce::ImageComponent
    {
    public:
        explicit Background (const MidiAssignModel& m) : model (m) {}
        void paint (juce::Graphics&) override;

    private:
        const MidiAssignModel& model;
    };

    Background background { model };
    juce::Label idLabel, nameLabel, defaultCCLabel, newCCLabel, rangeLabel;

private:
    int ccNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAssignRow)
};

/** The scrolled list: a copy of the device's table (the first design's working copy) and
    one row per entry. */
class MidiAssignCellRoot : public juce::Component
{
public:
    MidiAssignCellRoot (const MidiAssignModel& model, int width);

    /** How long after it is made a shown-only list places its rows (the viewport holds it by then). */
    static constexpr int placementDelayMs = 1;

    /** Stores a controller number for an entry of the copy; nothing else. */
    void setTableEntry (uint8_t entry, uint8_t ccNumber);

    /** Refills every row from the copy. */
    void refreshRows();

    /** Replaces the copy by the identity (the default assignment) and refreshes. */
    void restoreDefault();

    const std::vector<uint8_t>& getTable() const noexcept { return table; }
    MidiAssignRow* getRow (int r) const noexcept { return rows[r]; }
    int getNumRows() const noexcept { return rows.size(); }

    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

private:
    const MidiAssignModel& model;
    std::vector<uint8_t> table;
    juce::OwnedArray<MidiAssignRow> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAssignCellRoot)
};

/** The chart of the 128 controller numbers with the free ones marked; covers the page
    while the user picks a new number for one entry. The page owns it, so it goes with
    the page; it keeps no pointer into the page's table. */
class MidiValuePicker : public juce::Component
{
public:
    MidiValuePicker();
    ~MidiValuePicker() override;

    /** Marks every number that no byte of the table holds, for the given entry. */
    void showChoices (uint8_t entry, const std::vector<uint8_t>& table);

    uint8_t getEntry() const noexcept { return entry; }

    /** The marker components, ascending by number (identifier = the number). */
    const juce::OwnedArray<juce::ImageComponent>& getMarkers() const noexcept { return markers; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    class Chart;

    uint8_t entry = 0;
    juce::OwnedArray<juce::ImageComponent> markers;
    std::unique_ptr<Chart> grid, numbers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiValuePicker)
};

/** The MIDI controller assignment overlay (one implementation for both designs): the
    first design edits a working copy of the table and sends it on Apply; the second lists
    the table with a help text and closes with OK. A release outside the frame closes it.
    Message thread only. */
class MidiAssignPage : public juce::Component,
                       public juce::Button::Listener
{
public:
    explicit MidiAssignPage (const MidiAssignModel& model);
    ~MidiAssignPage() override;

    const MidiAssignModel& getModel() const noexcept { return model; }
    MidiAssignCellRoot* getCellRoot() const noexcept { return cellRoot; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** Opens the value picker for an entry (first design). */
    void openPicker (int entry);

    /** The picker chose a number: stores it in the working copy, refreshes, closes the picker. */
    void choose (uint8_t entry, uint8_t ccNumber);

    /** Deletes the picker. */
    void closePicker();

    /** The open picker, or nullptr. */
    MidiValuePicker* getPicker() const noexcept { return picker.get(); }

    /** The column heads over the list, left to right. */
    int getNumColumnHeads() const noexcept { return columnHeads.size(); }
    juce::Label& getColumnHead (int index) const noexcept { return *columnHeads[index]; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Children, public for tests.
    std::unique_ptr<PelButtonLanguage> defaultButton, applyButton, cancelButton, okButton;
    std::unique_ptr<juce::Label> helpLabel;

private:
    class HelpLabel;
    void apply();

    const MidiAssignModel& model;
    CustomLookAndFeel lookAndFeel;
    MidiAssignCellRoot* cellRoot = nullptr;
    juce::Component frame;
    juce::ImageComponent scrollTrack;
    juce::Viewport viewport;
    PelImageLanguage title { juce::String() };
    juce::OwnedArray<juce::Label> columnHeads;
    std::unique_ptr<MidiValuePicker> picker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAssignPage)
};
