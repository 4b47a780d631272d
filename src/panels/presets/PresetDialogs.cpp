/*
 * Draws the preset dialogs as a dark veil with a light card and turns clicks on them into calls on
 * the model's adapter. The device type picks a profile, which gives the geometry, and an adapter,
 * which does the work and may be null. The list dialogs share a base that builds one label per row
 * and refills the texts on NOTIFY_PRESET_LIST_CHANGED; their subclasses note the row on press and
 * act on release. A save reports its result through a free function, so the answer may come after
 * the dialog has gone. Closing a panel deletes it, so handlers either return straight after
 * closing or post the close to the message loop.
 */
#include "panels/presets/PresetDialogs.h"

#include <algorithm>

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"

namespace presetdialogs
{
namespace
{
constexpr int panelWidth = 980;
constexpr int panelHeight = 768;
constexpr float cornerRadius = 5.0f;
constexpr float itemFontHeight = 18.0f;
constexpr float editorFontHeight = 22.0f;
constexpr float saveTextFontHeight = 22.0f;
constexpr float restoreFontHeight = 25.0f;
constexpr int buttonWidth = 124;
constexpr int buttonHeight = 33;
constexpr int toggleSize = 25;
// The save dialog and the save / save-as choice are the same on every model.
const juce::Rectangle<int> nameEditorBounds { 399, 298, 235, 29 };
// Centred on x = 490, the middle of both the 980-wide panel and the save plate (290 to 690): 315 +
// 350 / 2 = 490. The question text, 300 + 380 / 2, has the same centre, so moving the plate means
// moving these too.
const juce::Rectangle<int> saveTitleBounds { 315, 248, 350, 24 };
const juce::Rectangle<int> nameLabelBounds { 295, 300, 100, 24 };
const juce::Rectangle<int> questionBounds { 300, 365, 380, 24 };
// The two buttons sit 40 pixels inside the plate's edges: Cancel starts at 330 = 290 + 40, and OK
// ends at 526 + 124 = 650 = 690 - 40. A change of buttonWidth breaks this symmetry unless
// okButtonAt changes with it.
const juce::Point<int> cancelButtonAt { 330, 418 };
const juce::Point<int> okButtonAt { 526, 418 };
const juce::Rectangle<int> saveItemBounds { 825, 8, 111, 18 };
const juce::Rectangle<int> saveAsItemBounds { 825, 32, 111, 18 };
constexpr float saveTitleFontHeight = 27.0f;
// The top byte is the alpha: 0x70 is 112 of 255, so black at about 44 percent, and the window
// behind stays visible through it.
const juce::Colour veilColour { 0x70000000 };
const juce::Colour cardColour { 0xffebebeb };
const juce::Colour questionColour { 0xffcc0a0a };
const juce::Colour editorOutline { 0xffdddddd };

// Returns a reference that callers keep for the life of a panel, so it must yield some profile
// even for an unknown device type. A debug build stops at the assertion; a release build goes on
// with the first profile in the list, which therefore must not be empty.
const PresetDialogProfile& profileOf (int deviceType)
{
    const auto* p = findProfile (deviceType);
    jassert (p != nullptr);
    return p != nullptr ? *p : *allProfiles().front();
}

void paintCard (juce::Graphics& g, juce::Rectangle<int> card)
{
    // Fills the whole component and not just the area round the card, so the card has to be
    // painted after it.
    g.fillAll (veilColour);
    g.setColour (cardColour);
    g.fillRoundedRectangle (card.toFloat(), cornerRadius);
}

// The untranslated key becomes the component name and its translation the text. Keeping the key as
// the name is what allows the label to be translated again when the language changes. Clicks pass
// through to the dialog, which does its own hit tests.
std::unique_ptr<juce::Label> makeLabel (const juce::String& key, juce::Font font, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (key, juce::translate (key));
    label->setFont (font);
    label->setJustificationType (justification);
    label->setColour (juce::Label::textColourId, colourDarkGrey);
    label->setInterceptsMouseClicks (false, false);
    return label;
}

// Makes the button but does not add it to a parent; the caller does that and keeps the ownership.
// The name selects the pictures as well: "Cancel" gives UI_Button_Cancel_N, UI_Button_Cancel_O and
// UI_Button_Cancel_D, together with the suffix of the current language. A new name therefore needs
// its own set of images.
std::unique_ptr<PelButtonLanguage> makeDialogButton (const juce::String& name, juce::Point<int> at,
                                                     juce::Button::Listener* listener)
{
    auto button = std::make_unique<PelButtonLanguage> (name);
    button->setImageNames ("UI_Button_" + name + "_N", "UI_Button_" + name + "_O", "UI_Button_" + name + "_D",
                           CommonCode::getInstance()->getLanguageImageSuffix());
    button->setBounds (at.x, at.y, buttonWidth, buttonHeight);
    button->addListener (listener);
    return button;
}

/** The banner of an operation that did not happen. */
void showNotStored()
{
    UiServices::get().showHints (MAROVISTA_PRESET_NOT_STORED);
}

/** The banner of a save once the device has answered. */
void showSaveResult (bool stored)
{
    if (stored)
        UiServices::get().showHints (HINT_SAVED_PRESET);
    else
        showNotStored();
}

// True when the device a dialog was opened for can no longer be relied on: a device has been
// identified, or the connection state has arrived with a first byte of 0. A first byte of 1 gives
// false.
bool isDisconnectOrNewDevice (int id, void* data, int size)
{
    if (id == NOTIFY_DEVICE_IDENTIFIED)
        return true;
    // The size and null tests must come before the read of the first byte; a connection
    // notification without a payload counts as no disconnect.
    return id == NOTIFY_CONNECTION_STATE && size >= 1 && data != nullptr && static_cast<const uint8_t*> (data)[0] == 0;
}
} // namespace

const juce::Colour PresetListPanel::rowColour { 0xff333333 };
const juce::Colour PresetListPanel::highlightColour { 0xfff4cc10 };
const juce::Colour PresetListPanel::firstRowColour { 0xff4a4a4a };

//==============================================================================
PresetListPanel::PresetListPanel (const juce::String& className, int deviceType, const RowGrid& g,
                                  const FirstRows& firstRows, juce::Rectangle<int> c, int rowCount)
    : profile (profileOf (deviceType)), adapter (PresetModelAdapter::forDeviceType (deviceType)), grid (g), card (c)
{
    setName (className);
    // Takes the smaller of the model's count and the cells of the grid, so no label is made
    // without a cell: 50 presets on a grid of 40 cells give 40 rows. The qualified name is needed
    // because the parameter rowCount hides the function of the same name.
    const int n = juce::jmin (rowCount, presetdialogs::rowCount (grid));
    for (int i = 0; i < n; ++i)
    {
        // The text is a placeholder until fillRows runs, and it stays if there is no adapter. The
        // component name is left empty, unlike the labels from makeLabel, because preset names are
        // not translation keys.
        auto* row = rows.add (new juce::Label ({}, juce::translate ("01 Preset Name")));
        row->setFont (fontPlain.withHeight (profile.rowText.height));
        row->setJustificationType (juce::Justification::centredLeft);
        // The separate shade of the first rows lasts only until the first recolouring, since
        // colourRows and colourTick know just the highlight and the normal row colour.
        const bool first = std::find (firstRows.begin(), firstRows.end(), i) != firstRows.end();
        row->setColour (juce::Label::textColourId, first ? firstRowColour : rowColour);
        row->setInterceptsMouseClicks (false, false);
        row->setBounds (rowBounds (grid, i));
        addAndMakeVisible (row);
    }
    setSize (panelWidth, panelHeight);
    // Registered last, when the rows exist, because a notification leads straight to fillRows. The
    // destructor removes the listener again.
    juce::PelMessageManager::getInstance()->addListener (this);
}

PresetListPanel::~PresetListPanel()
{
    // Undoes the addLabels call that some of the subclasses make in their constructors; those
    // subclasses have no destructor of their own for it.
    LanguageManager::getInstance()->removeLabels (this);
    juce::PelMessageManager::getInstance()->removeListener (this);
}

void PresetListPanel::addImage (std::unique_ptr<juce::ImageComponent>& image, const char* resource,
                                juce::Rectangle<int> bounds, bool stretched)
{
    // Empty bounds in the profile mean that the model's dialog lacks this picture. The pointer
    // then stays null, so code that uses an icon later has to test it.
    if (bounds.isEmpty())
        return;
    image = std::make_unique<juce::ImageComponent>();
    image->setImage (CommonCode::loadResourceImage (resource),
                     stretched ? juce::RectanglePlacement::stretchToFit : juce::RectanglePlacement::centred);
    image->setBounds (bounds);   // takes its own clicks: a press on it reaches no row
    addAndMakeVisible (*image);
}

void PresetListPanel::paint (juce::Graphics& g)
{
    paintCard (g, card);
}

void PresetListPanel::handleNotification (int id, void*, int)
{
    // fillRows is virtual, so this one handler also serves the chooser's bold row and the import
    // dialog's highlight.
    if (id == NOTIFY_PRESET_LIST_CHANGED)
        fillRows();
}

void PresetListPanel::fillRows()
{
    if (adapter == nullptr)
        return;
    // The row index is handed to the adapter as the preset index. Only texts change here; colours
    // and fonts are left to the subclasses, so a refill does not wipe a highlight.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setText (adapter->rowText (i), juce::dontSendNotification);
}

// Repaints all rows, so at most one is highlighted afterwards. Passing -1, as when the mouse is
// between rows, matches no index and clears the highlight.
void PresetListPanel::colourRows (int highlighted)
{
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setColour (juce::Label::textColourId, i == highlighted ? highlightColour : rowColour);
}

//==============================================================================
PresetChooserPanel::PresetChooserPanel (const juce::String& className, int deviceType)
    : PresetListPanel (className, deviceType, profileOf (deviceType).chooser.grid, profileOf (deviceType).chooser.firstRows,
                       profileOf (deviceType).chooser.card,
                       profileOf (deviceType).presetCount)
{
    // The profile member is set by the base constructor, so it can be used from here on; the
    // initialiser list above has to call profileOf for its arguments.
    const auto& layout = profile.chooser;
    addImage (userIcon, "Preset_Icon_User_png", layout.userIcon, false);
    addImage (factoryIcon, "Preset_Icon_Factory_png", layout.factoryIcon, false);
    addImage (divider, "Preset_Ui_Line_png", layout.divider, true);
    // Calls the handler directly, so the rows are filled before the constructor ends. It has to
    // happen here and not in the base constructor, where the virtual call would not yet reach this
    // class's fillRows.
    handleNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);
}

void PresetChooserPanel::fillRows()
{
    PresetListPanel::fillRows();
    // Without an adapter the index is -1, which matches no row, so all of them are drawn in the
    // plain font. The font is set on every row each time, which takes the bold off the previous
    // preset.
    const int current = adapter != nullptr ? adapter->currentIndex() : -1;
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setFont ((i == current ? fontBold : fontPlain).withHeight (profile.rowText.height));
}

void PresetChooserPanel::mouseMove (const juce::MouseEvent& e)
{
    colourRows (rowAt (e.getPosition()));
}

void PresetChooserPanel::mouseDown (const juce::MouseEvent& e)
{
    pressedRow = rowAt (e.getPosition());
}

void PresetChooserPanel::mouseUp (const juce::MouseEvent& e)
{
    // Only a press on a row arms a choice; the release picks the row it lands on.
    const int row = pressedRow >= 0 ? rowAt (e.getPosition()) : -1;
    // A press on row 3 released on row 5 selects row 5. A press between rows leaves pressedRow at
    // -1, so even a release on a row selects nothing.
    if (row >= 0)
    {
        if (adapter != nullptr && adapter->select (row))
        {
            CommonCode::getInstance()->closeOpenPanel();   // deletes this
            return;
        }
        // The adapter did not take the choice, or there is none: the chooser stays open, and the
        // row loses its hover colour until the mouse moves again.
        rows[row]->setColour (juce::Label::textColourId, rowColour);
        return;
    }

    // Reached when no row was chosen. A release inside the card but between rows keeps the dialog
    // open; one on the veil closes it, even if the press began on a row.
    if (! card.contains (e.getPosition()))
        CommonCode::getInstance()->closeOpenPanel();
}

//==============================================================================
PresetExportPanelBase::PresetExportPanelBase (const juce::String& className, int deviceType)
    : PresetListPanel (className, deviceType, profileOf (deviceType).exporter.grid, profileOf (deviceType).exporter.firstRows,
                       profileOf (deviceType).exporter.card,
                       profileOf (deviceType).slotCount),
      ticks (rows.size())
{
    const auto& layout = profile.exporter;
    selectAll = std::make_unique<PelToggle> ("selectAll");
    selectAll->setImages (CommonCode::loadResourceImage ("Setting_Toggle_N_png"), CommonCode::loadResourceImage ("Setting_Toggle_D_png"));
    selectAll->setDrawMode (PelToggle::drawnFromPictures);
    selectAll->setBounds (layout.toggle.x, layout.toggle.y, toggleSize, toggleSize);
    selectAll->addListener (this);
    addAndMakeVisible (*selectAll);

    selectAllLabel = makeLabel ("Select All", fontBold.withHeight (layout.captionHeight).boldened(), juce::Justification::centredLeft);
    selectAllLabel->setColour (juce::Label::textColourId, firstRowColour);
    selectAllLabel->setBounds (layout.caption);
    addAndMakeVisible (*selectAllLabel);

    exportButton = std::make_unique<juce::ImageButton> ("export");
    exportButton->setImages (false, true, true, CommonCode::loadResourceImage ("button_export1_n_png"), 1.0f, {},
                             CommonCode::loadResourceImage ("button_export1_m_png"), 1.0f, {},
                             CommonCode::loadResourceImage ("button_export1_d_png"), 1.0f, {});
    exportButton->setBounds (layout.exportButton);
    exportButton->addListener (this);
    addAndMakeVisible (*exportButton);
    addImage (divider, "Preset_Ui_Line_png", layout.divider, true);

    refreshControls();
    LanguageManager::getInstance()->addLabels (this);
    // Unlike the chooser, the rows are filled when this notification comes back to the listener
    // that the base constructor registered.
    protocolbus::post (NOTIFY_PRESET_LIST_CHANGED);
}

void PresetExportPanelBase::fillRows()
{
    PresetListPanel::fillRows();   // texts only: the colours show the ticks once there are any
}

// Derives both controls from the ticks, so it must follow every change to them. Ticking the last
// open row by hand switches the toggle on, and unticking one row switches it off. No notification
// is sent, so this does not come back as a click on the toggle.
void PresetExportPanelBase::refreshControls()
{
    selectAll->setToggleState (ticks.allTicked(), juce::dontSendNotification);
    exportButton->setEnabled (ticks.anyTicked());
}

void PresetExportPanelBase::colourTick (int row)
{
    rows[row]->setColour (juce::Label::textColourId, ticks.isTicked (row) ? highlightColour : rowColour);
}

void PresetExportPanelBase::mouseDown (const juce::MouseEvent& e)
{
    pressedRow = rowAt (e.getPosition());
}

void PresetExportPanelBase::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition());
    // Press and release must hit the same row here, so dragging off a row before letting go leaves
    // its tick alone. The chooser differs: there the row of the release counts.
    if (row >= 0 && row == pressedRow)
    {
        ticks.flip (row);
        colourTick (row);
    }
    refreshControls();

    if (! card.contains (e.getPosition()))
        CommonCode::getInstance()->closeOpenPanel();
}

void PresetExportPanelBase::buttonClicked (juce::Button* button)
{
    if (button == selectAll.get())
    {
        ticks.setAll (selectAll->getToggleState());
        for (int i = 0; i < rows.size(); ++i)
            colourTick (i);
        refreshControls();
    }
    else if (button == exportButton.get())
        startExport();
}

// Opens the folder chooser and leaves the export itself to its callback. The ticked rows, the all
// flag and the adapter are copied into the callback, which therefore needs the panel only for
// updating what it shows.
void PresetExportPanelBase::startExport()
{
    if (adapter == nullptr || ! ticks.anyTicked())
        return;

    const auto folder = CommonCode::getInstance()->getText();
    // juce::File expects an absolute path, so an empty or relative text is replaced by an empty
    // File, which names no starting folder.
    const auto start = juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
    juce::Component::SafePointer<PresetExportPanelBase> self (this);

    // A folder: the export names its files itself. The page closes when the device goes while
    // the folder is being chosen; the choice is still carried out, and writes its files or
    // says why not, rather than vanish without a word. Once another device has connected,
    // the ticked presets are no longer the program's to export: that is said instead.
    FileChoosers::chooseFolder ("Export the Preset data.", start,
                                [self, a = adapter, presets = ticks.ticked(), all = ticks.allTicked(),
                                 guard = ConnectionGuard()] (const juce::File& target) {
        // An empty File means that the user cancelled. The ticks are still in place, so the export
        // can be tried again.
        if (target == juce::File())
            return;
        // The guard was made when the chooser opened, so it compares against the connection of
        // that moment. The test comes before any change to the ticks or the stored folder.
        if (guard.isSuperseded())
        {
            UiServices::get().showTransferFailed ("Preset export");
            return;
        }

        // The panel may have been closed while the folder was being chosen. Clearing its ticks
        // does not affect the export, which uses the copies taken beforehand.
        if (self != nullptr)
        {
            self->ticks.setAll (false);
            for (int i = 0; i < self->rows.size(); ++i)
                self->colourTick (i);
            self->refreshControls();
        }

        // The next export reads this text back through getText and starts in the same folder.
        CommonCode::getInstance()->setText (target.getFullPathName());
        a->exportPresets (target, presets, all);

        // Closed once the answer (which may come inside the button's click) is over.
        if (self == nullptr)
            return;
        // Hides the panel at once, while its deletion waits for the message loop. The second test
        // inside the posted call covers a panel that has been closed in between; without it, the
        // call could close a different panel.
        self->setVisible (false);
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                CommonCode::getInstance()->closeOpenPanel();
        });
    });
}

void PresetExportPanelBase::handleNotification (int id, void* data, int size)
{
    if (isDisconnectOrNewDevice (id, data, size))
    {
        // The close is posted because it deletes the panel, and the destructor would then remove
        // the listener whose callback is still running. If two such notifications arrive in a row,
        // the second posted call finds the pointer null and does nothing.
        juce::Component::SafePointer<PresetExportPanelBase> self (this);
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                CommonCode::getInstance()->closeOpenPanel();
        });
        return;
    }
    PresetListPanel::handleNotification (id, data, size);
}

//==============================================================================
PresetImportPanelBase::PresetImportPanelBase (const juce::String& className, int deviceType, const juce::File& file)
    : PresetListPanel (className, deviceType, profileOf (deviceType).importer.grid, profileOf (deviceType).importer.firstRows,
                       profileOf (deviceType).importer.card,
                       profileOf (deviceType).slotCount),
      presetFile (file)
{
    const auto& layout = profile.importer;
    titleLabel = makeLabel ("Please Choose The Slot For Patch Storage", fontBold.withHeight (layout.titleHeight).boldened(),
                            juce::Justification::centred);
    titleLabel->setColour (juce::Label::textColourId, firstRowColour);
    titleLabel->setBounds (layout.title);
    addAndMakeVisible (*titleLabel);
    addImage (divider, "Preset_Ui_Line_png", layout.divider, true);

    importButton = makeDialogButton ("Import", layout.importButton, this);
    cancelButton = makeDialogButton ("Cancel", layout.cancelButton, this);
    addAndMakeVisible (*importButton);
    addAndMakeVisible (*cancelButton);
    LanguageManager::getInstance()->addLabels (this);
    protocolbus::post (NOTIFY_PRESET_LIST_CHANGED);
}

void PresetImportPanelBase::fillRows()
{
    // The base sets the texts only; the chosen slot is coloured again afterwards. As long as
    // nothing is chosen the rows keep their initial colours.
    PresetListPanel::fillRows();
    if (chosen >= 0)
        colourRows (chosen);
}

void PresetImportPanelBase::mouseDown (const juce::MouseEvent& e)
{
    // A press between rows keeps the slot already chosen, as the rows still show it.
    const int row = rowAt (e.getPosition());
    if (row >= 0)
        chosen = row;
}

void PresetImportPanelBase::mouseUp (const juce::MouseEvent&)
{
    // The slot is taken on press but shown on release, wherever the release lands. A click on the
    // veil does not close this dialog, unlike the other list dialogs.
    if (chosen >= 0)
        colourRows (chosen);
}

void PresetImportPanelBase::buttonClicked (juce::Button* button)
{
    if (button == importButton.get())
    {
        // Import without a chosen slot does nothing and leaves the dialog open.
        if (chosen < 0)
            return;
        // The connection is tested first, so a missing device is reported as not stored and a read
        // error is shown only when importOne itself returns false. The dialog goes in all three
        // cases, so another try means opening it again.
        if (adapter == nullptr || ! adapter->isConnected())
            showNotStored();
        else if (! adapter->importOne (chosen, presetFile))
            CommonCode::getInstance()->showReadError (presetFile);
        deleteLater();
    }
    else if (button == cancelButton.get())
        deleteLater();
}

void PresetImportPanelBase::handleNotification (int id, void* data, int size)
{
    if (isDisconnectOrNewDevice (id, data, size))
    {
        deleteLater();
        return;
    }
    PresetListPanel::handleNotification (id, data, size);
}

void PresetImportPanelBase::deleteLater()
{
    // Not inside the button's click: the button and its listener must outlive the click.
    setVisible (false);
    juce::Component::SafePointer<PresetImportPanelBase> self (this);
    juce::MessageManager::callAsync ([self] {
        // The pointer is null if the panel has already been deleted, for example when Cancel and a
        // disconnect each posted a call. Only the first of them deletes.
        if (auto* panel = self.getComponent())
            delete panel;
    });
}

//==============================================================================
PresetSaveAsPanelBase::PresetSaveAsPanelBase (const juce::String& className, int deviceType)
    : PresetListPanel (className, deviceType, profileOf (deviceType).saveAs.grid, profileOf (deviceType).saveAs.firstRows,
                       profileOf (deviceType).saveAs.card,
                       profileOf (deviceType).slotCount)
{
    addImage (userIcon, "Preset_Icon_User_png", profile.saveAs.userIcon, false);
    addImage (divider, "Preset_Ui_Line_png", profile.saveAs.divider, true);
    protocolbus::post (NOTIFY_PRESET_LIST_CHANGED);
}

void PresetSaveAsPanelBase::mouseMove (const juce::MouseEvent& e)
{
    colourRows (rowAt (e.getPosition()));
}

void PresetSaveAsPanelBase::mouseDown (const juce::MouseEvent& e)
{
    pressedRow = rowAt (e.getPosition());
}

void PresetSaveAsPanelBase::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition());
    if (row >= 0 && row == pressedRow)
    {
        // Opens the name dialog without closing this chooser. Cancel there removes only the
        // overlay, so another slot can be picked; a save closes both.
        CommonCode::getInstance()->showPresetSavePanel (row);
        return;
    }
    if (! card.contains (e.getPosition()))
        CommonCode::getInstance()->closeOpenPanel();
}

//==============================================================================
const juce::Rectangle<int> PresetSavePanelBase::plate { 290, 209, 400, 275 };

PresetSavePanelBase::PresetSavePanelBase (const juce::String& className, int deviceType)
    : profile (profileOf (deviceType)), adapter (PresetModelAdapter::forDeviceType (deviceType))
{
    setName (className);

    nameEditor = std::make_unique<juce::Label> (juce::String(), juce::String());   // no name: never re-translated
    // A single or a double click starts editing. The last argument keeps the typed text when the
    // editor loses focus, so moving on to another control does not discard it.
    nameEditor->setEditable (true, true, false);
    nameEditor->setFont (fontPlain.withHeight (editorFontHeight));
    nameEditor->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    nameEditor->setColour (juce::Label::outlineColourId, editorOutline);
    nameEditor->setColour (juce::Label::textColourId, colourDarkGrey);
    nameEditor->setColour (juce::Label::textWhenEditingColourId, colourDarkGrey);
    nameEditor->setColour (juce::TextEditor::textColourId, colourDarkGrey);
    nameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    nameEditor->setColour (juce::TextEditor::highlightColourId, PresetListPanel::highlightColour.withAlpha (0.5f));
    nameEditor->setJustificationType (juce::Justification::centred);
    nameEditor->setBounds (nameEditorBounds);
    nameEditor->addListener (this);

    titleLabel = makeLabel ("Save Preset", fontPlain.withHeight (saveTitleFontHeight), juce::Justification::centred);
    titleLabel->setBounds (saveTitleBounds);
    nameLabel = makeLabel ("name", fontPlain.withHeight (saveTextFontHeight), juce::Justification::centredRight);
    nameLabel->setBounds (nameLabelBounds);
    questionLabel = makeLabel ("Do you want to save the new preset", fontPlain.withHeight (saveTextFontHeight), juce::Justification::centred);
    questionLabel->setColour (juce::Label::textColourId, questionColour);
    questionLabel->setBounds (questionBounds);

    cancelButton = makeDialogButton ("Cancel", cancelButtonAt, this);
    okButton = makeDialogButton ("OK", okButtonAt, this);

    for (juce::Component* c : { static_cast<juce::Component*> (nameEditor.get()), static_cast<juce::Component*> (titleLabel.get()),
                                static_cast<juce::Component*> (nameLabel.get()), static_cast<juce::Component*> (questionLabel.get()),
                                static_cast<juce::Component*> (cancelButton.get()), static_cast<juce::Component*> (okButton.get()) })
        addAndMakeVisible (c);

    setSize (panelWidth, panelHeight);
    LanguageManager::getInstance()->addLabels (this);
}

PresetSavePanelBase::~PresetSavePanelBase()
{
    LanguageManager::getInstance()->removeLabels (this);
}

// Has to be called before the user can click OK: until then the index is -1 and the name empty.
// The proposed name also becomes acceptedName, the earlier name that commitName is given with the
// first edit.
void PresetSavePanelBase::setPresetIndex (int index)
{
    presetIndex = static_cast<juce::int16> (index);
    acceptedName = adapter != nullptr ? adapter->proposedSaveName (index) : juce::String();
    nameEditor->setText (acceptedName, juce::dontSendNotification);
}

void PresetSavePanelBase::paint (juce::Graphics& g)
{
    paintCard (g, plate);
}

void PresetSavePanelBase::labelTextChanged (juce::Label* label)
{
    // Some models read the name only when OK is clicked.
    if (label != nameEditor.get() || adapter == nullptr || ! profile.nameEditedLive)
        return;
    acceptedName = commitName (adapter->nameRule(), nameEditor->getText(), acceptedName);
    // Puts the name that the rule settled on back into the editor, so the user sees what will be
    // saved. Without dontSendNotification this would call labelTextChanged again.
    nameEditor->setText (acceptedName, juce::dontSendNotification);
}

void PresetSavePanelBase::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
        save();
    else if (button == cancelButton.get())
        juce::MessageManager::callAsync ([] { CommonCode::getInstance()->closeOverlay(); });
}

void PresetSavePanelBase::save()
{
    if (adapter == nullptr)
        return;

    // With live editing the text goes through the same rule as in labelTextChanged, with the last
    // accepted name at hand. Other models have had no check so far, so their text is cut to the
    // rule only now.
    const auto name = profile.nameEditedLive ? commitName (adapter->nameRule(), nameEditor->getText(), acceptedName)
                                             : cutName (adapter->nameRule(), nameEditor->getText());
    // saveAs is not called without a connection. A true result only means that the save has begun;
    // showSaveResult then shows the outcome. It is a free function that holds no pointer to this
    // dialog, which is closed below without waiting for the answer.
    const bool started = adapter->isConnected() && adapter->saveAs (presetIndex, name, showSaveResult);
    if (! started)
        showNotStored();

    // The dialog and the chooser behind it go once the click is over.
    setVisible (false);
    // Captures nothing, because the dialog may be gone by the time it runs.
    juce::MessageManager::callAsync ([] {
        auto* common = CommonCode::getInstance();
        common->closeOverlay();
        common->closeOpenPanel();
    });
}

//==============================================================================
const juce::Rectangle<int> PresetSaveSelectPanelBase::box { 825, 0, 111, 60 };

PresetSaveSelectPanelBase::PresetSaveSelectPanelBase (const juce::String& className, int deviceType)
    : adapter (PresetModelAdapter::forDeviceType (deviceType))
{
    setName (className);
    saveLabel = makeLabel ("Save", fontPlain.withHeight (itemFontHeight), juce::Justification::centred);
    saveLabel->setBounds (saveItemBounds);
    saveAsLabel = makeLabel ("Save As", fontPlain.withHeight (itemFontHeight), juce::Justification::centred);
    saveAsLabel->setBounds (saveAsItemBounds);
    addAndMakeVisible (*saveLabel);
    addAndMakeVisible (*saveAsLabel);
    setSize (panelWidth, panelHeight);
    LanguageManager::getInstance()->addLabels (this);
}

PresetSaveSelectPanelBase::~PresetSaveSelectPanelBase()
{
    LanguageManager::getInstance()->removeLabels (this);
}

void PresetSaveSelectPanelBase::paint (juce::Graphics& g)
{
    paintCard (g, box);
}

juce::Label* PresetSaveSelectPanelBase::itemAt (juce::Point<int> p) const
{
    // The bounds are half-open: Save covers y 8 to 25 and Save As y 32 to 49. A point at y 28 hits
    // neither and gives null, which mouseUp treats as a click on the empty part of the box.
    for (auto* label : { saveLabel.get(), saveAsLabel.get() })
        if (label->getBounds().contains (p))
            return label;
    return nullptr;
}

void PresetSaveSelectPanelBase::mouseMove (const juce::MouseEvent& e)
{
    const auto* hovered = itemAt (e.getPosition());
    // Sets both labels each time, so leaving an item restores its dark grey; with nothing hovered,
    // neither label matches.
    for (auto* label : { saveLabel.get(), saveAsLabel.get() })
        label->setColour (juce::Label::textColourId, label == hovered ? PresetListPanel::highlightColour : colourDarkGrey);
}

void PresetSaveSelectPanelBase::mouseDown (const juce::MouseEvent& e)
{
    pressed = itemAt (e.getPosition());
}

void PresetSaveSelectPanelBase::mouseUp (const juce::MouseEvent& e)
{
    auto* item = itemAt (e.getPosition());
    auto* common = CommonCode::getInstance();

    // An item counts only if the press began on it too. The null test is needed because pressed is
    // also null after a press beside the items, and two nulls would compare equal.
    if (item != nullptr && item == pressed)
    {
        if (item == saveLabel.get())
        {
            // A false result means that no save was started, so the banner is shown here;
            // otherwise showSaveResult brings it later, when this box has already been deleted.
            if (adapter == nullptr || ! adapter->saveInPlace (showSaveResult))
                showNotStored();
            common->closeOpenPanel();   // deletes this
        }
        else
            common->openPresetSaveAsPanel();   // deletes this
        return;
    }

    if (! box.contains (e.getPosition()))
        common->closeOpenPanel();
}

//==============================================================================
PresetRestorePanelBase::PresetRestorePanelBase (const juce::String& className, int deviceType)
    : profile (profileOf (deviceType))
{
    setName (className);
    // The font is chosen once, from the language at construction. Korean and Thai have their own
    // fonts, and languages not named here share the last one.
    const auto language = LanguageManager::getInstance()->getLanguage();
    const auto font = language == LANGUAGE_ENGLISH  ? fontBold.withHeight (restoreFontHeight)
                      : language == LANGUAGE_KOREAN ? fontSYPlainKorean.withHeight (restoreFontHeight)
                      : language == LANGUAGE_THAI   ? fontSYPlainThai.withHeight (restoreFontHeight)
                                                    : fontSYBold.withHeight (restoreFontHeight);
    label = makeLabel ("Restore All Preset To Factory", font,
                       profile.restore.centred ? juce::Justification::centred : juce::Justification::centredLeft);
    label->setBounds (profile.restore.label);
    addAndMakeVisible (*label);
    setSize (panelWidth, panelHeight);
    startTimer (dotIntervalMs);
}

PresetRestorePanelBase::~PresetRestorePanelBase()
{
    stopTimer();
}

void PresetRestorePanelBase::paint (juce::Graphics& g)
{
    paintCard (g, profile.restore.card);
}

void PresetRestorePanelBase::timerCallback()
{
    if (finished)
        return;
    // Steps the count 0, 1, 2, 3, 1 and so on, so after the start there is always at least one
    // dot. The text is built anew from the translation each time, so dots do not pile up.
    dotCount = dotCount % 3 + 1;
    label->setText (juce::translate ("Restore All Preset To Factory") + juce::String::repeatedString (".", dotCount),
                    juce::dontSendNotification);
}

void PresetRestorePanelBase::setFinished()
{
    stopTimer();
    // Stopping the timer ends the regular steps; the flag also stops a direct call of the public
    // timerCallback from overwriting the finished text, and it lets mouseUp close the overlay.
    finished = true;
    label->setText (juce::translate ("Restore All Preset To Finised"), juce::dontSendNotification);
}

void PresetRestorePanelBase::mouseUp (const juce::MouseEvent&)
{
    // Once finished, a click lets the user back into the window even if the device was not restarted.
    if (finished)
        CommonCode::getInstance()->closeOverlay();   // deletes this
}
} // namespace presetdialogs
