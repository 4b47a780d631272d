#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "panels/presets/PresetDialogProfile.h"
#include "panels/presets/PresetModelAdapter.h"
#include "transport/PelMessageManager.h"
#include "widgets/PelButtons.h"
#include "widgets/PelToggle.h"

/** The seven preset dialogs, written once: each takes its model's profile (rectangles,
    grids, counts) and adapter (what a choice, save, export or import does). The per-model
    classes the shell creates are thin subclasses naming their device type.

    Every dialog is a 980 x 768 component over the main window (a veil with a light card)
    and runs on the message thread only. Rows are labels that take no clicks; the dialog
    hit-tests the profile's grid itself (half-open bounds, first row in index order).
*/
namespace presetdialogs
{
/** Common part of the list dialogs: the veil, the card, the rows and their texts. */
class PresetListPanel : public juce::Component,
                        public juce::PelMessageManagerListener
{
public:
    ~PresetListPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** 28 refills the rows (bus, message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    /** For tests and screenshots. */
    int getRowCount() const noexcept { return rows.size(); }
    juce::Label& getRow (int i) const { return *rows[i]; }
    juce::Rectangle<int> getCard() const noexcept { return card; }
    const PresetDialogProfile& getProfile() const noexcept { return profile; }

    static const juce::Colour rowColour, highlightColour, firstRowColour;

protected:
    PresetListPanel (const juce::String& className, int deviceType, const RowGrid& grid, const FirstRows& firstRows,
                     juce::Rectangle<int> card, int rowCount);

    /** Fills every row's text; the chooser marks the current preset. Rows start in the row
        colour, the model's first rows of this list in firstRowColour. */
    virtual void fillRows();

    /** The row under a point, or -1. */
    int rowAt (juce::Point<int> p) const { return hitRow (grid, p); }

    void colourRows (int highlighted);
    void addImage (std::unique_ptr<juce::ImageComponent>& image, const char* resource, juce::Rectangle<int> bounds,
                   bool stretched);

    const PresetDialogProfile& profile;
    PresetModelAdapter* adapter;
    RowGrid grid;
    juce::Rectangle<int> card;
    juce::OwnedArray<juce::Label> rows;
    int pressedRow = -1;
    std::unique_ptr<juce::ImageComponent> userIcon, factoryIcon, divider;
};

/** The preset chooser (toolbar Preset): choosing a row selects that preset on the device
    and closes the chooser. */
class PresetChooserPanel : public PresetListPanel
{
public:
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    PresetChooserPanel (const juce::String& className, int deviceType);
    void fillRows() override;
};

/** The export dialog (toolbar Export): ticks, select all, and the export into a folder. */
class PresetExportPanelBase : public PresetListPanel,
                              public juce::Button::Listener
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    /** 10 with 0 (no device) and 11 (another device) close the dialog. */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    const TickModel& getTicks() const noexcept { return ticks; }
    juce::Button& getSelectAll() const noexcept { return *selectAll; }
    juce::Button& getExportButton() const noexcept { return *exportButton; }

protected:
    PresetExportPanelBase (const juce::String& className, int deviceType);
    void fillRows() override;

private:
    void refreshControls();
    void colourTick (int row);
    void startExport();

    TickModel ticks;
    std::unique_ptr<PelToggle> selectAll;
    std::unique_ptr<juce::Label> selectAllLabel;
    std::unique_ptr<juce::ImageButton> exportButton;
};

/** The import slot chooser for a single-preset file: owned by nobody, it deletes itself
    after Import or Cancel, and when the device goes or changes. */
class PresetImportPanelBase : public PresetListPanel,
                              public juce::Button::Listener
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    int getChosenSlot() const noexcept { return chosen; }
    juce::Button& getImportButton() const noexcept { return *importButton; }
    juce::Button& getCancelButton() const noexcept { return *cancelButton; }
    const juce::File& getFile() const noexcept { return presetFile; }

protected:
    PresetImportPanelBase (const juce::String& className, int deviceType, const juce::File& file);
    void fillRows() override;

private:
    void deleteLater();

    juce::File presetFile;
    int chosen = -1;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<PelButtonLanguage> importButton, cancelButton;
};

/** The save-as slot chooser: a row opens the save dialog for that slot. */
class PresetSaveAsPanelBase : public PresetListPanel
{
public:
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    PresetSaveAsPanelBase (const juce::String& className, int deviceType);
};

/** The save dialog ("Save Preset"): a name, then the save of the current preset to the slot. */
class PresetSavePanelBase : public juce::Component,
                            public juce::Label::Listener,
                            public juce::Button::Listener
{
public:
    ~PresetSavePanelBase() override;

    /** The slot the current preset will be saved to; fills the proposed name. */
    void setPresetIndex (int index);
    int getPresetIndex() const noexcept { return presetIndex; }

    void paint (juce::Graphics&) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;

    juce::Label& getNameEditor() const noexcept { return *nameEditor; }
    juce::Button& getOkButton() const noexcept { return *okButton; }
    juce::Button& getCancelButton() const noexcept { return *cancelButton; }

    static const juce::Rectangle<int> plate;

protected:
    PresetSavePanelBase (const juce::String& className, int deviceType);

private:
    void save();

    const PresetDialogProfile& profile;
    PresetModelAdapter* adapter;
    juce::int16 presetIndex = -1;
    juce::String acceptedName;
    std::unique_ptr<juce::Label> nameEditor, titleLabel, nameLabel, questionLabel;
    std::unique_ptr<PelButtonLanguage> cancelButton, okButton;
};

/** The save or save-as choice (toolbar Save): a small box over the veiled window. */
class PresetSaveSelectPanelBase : public juce::Component
{
public:
    ~PresetSaveSelectPanelBase() override;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::Label& getSaveLabel() const noexcept { return *saveLabel; }
    juce::Label& getSaveAsLabel() const noexcept { return *saveAsLabel; }

    static const juce::Rectangle<int> box;

protected:
    PresetSaveSelectPanelBase (const juce::String& className, int deviceType);

private:
    juce::Label* itemAt (juce::Point<int> p) const;

    PresetModelAdapter* adapter;
    juce::Label* pressed = nullptr;
    std::unique_ptr<juce::Label> saveLabel, saveAsLabel;
};

/** The factory-restore overlay: a text with dots counting every 333 ms until the device
    reports the end; then the finished text, and a click dismisses it. */
class PresetRestorePanelBase : public juce::Component,
                               private juce::Timer
{
public:
    ~PresetRestorePanelBase() override;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Shows that the factory restore has finished. */
    void setFinished();
    bool isFinished() const noexcept { return finished; }

    /** One step of the dots (the timer's; tests call it directly). */
    void timerCallback() override;

    juce::String getText() const { return label->getText(); }

    static constexpr int dotIntervalMs = 333;

protected:
    PresetRestorePanelBase (const juce::String& className, int deviceType);

private:
    const PresetDialogProfile& profile;
    std::unique_ptr<juce::Label> label;
    int dotCount = 0;
    bool finished = false;
};
} // namespace presetdialogs
