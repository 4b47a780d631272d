/*
 * Draws the scrollable list of a device's presets and turns clicks and drags on its rows into
 * preset selections and exchanges. The panel owns a viewport, the viewport owns the list of rows,
 * and they reach the device through the function table of their KrSideListModel. Rows let the
 * mouse through, so the list handles the gestures: a press selects a preset, dragging moves a
 * floating copy, and a release asks the device for the exchange. Choosing a bank changes only
 * which preset a row stands for; a posted refresh then redraws the rows from the device state.
 */
#include "panels/editor/KrSideList.h"

#include "app/CommonCode.h"
#include "app/UiConstants.h"
#include "app/core/ChainEditorMath.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/NotificationId.h"
#include "transport/PelMidi.h"
#include "widgets/CustomLookAndFeel.h"

namespace
{
constexpr float initialFontHeight = 25.0f;
constexpr float lookFontHeight = 20.0f;
constexpr int idLabelX = 10;
constexpr int idLabelWidth = 50;
constexpr int nameLabelX = 60;
constexpr int nameLabelWidth = 194;
constexpr int labelHeight = 20;
constexpr int scrollStep = 10;
constexpr int scrollBarThickness = 11;
constexpr int midiChannel = 1;
const juce::Colour selectedColour { 0xff2c77cf };
const juce::Colour highlightedColour { 0x802c77cf };
const juce::Colour panelColour { 0xff0d0f12 };
const juce::Colour lightText { 0xffdddddd };
const juce::Colour greyText { 0xff9e9e9e };
const juce::Rectangle<int> scrollTrackBounds { 234, 0, 14, 735 };
const juce::Rectangle<int> tabbedViewport { 0, 25, 246, 710 };
const juce::Rectangle<int> userTabBounds { 24, 3, 80, 22 };
const juce::Rectangle<int> factoryTabBounds { 142, 3, 80, 22 };
} // namespace

//==============================================================================
KrSidePanelCell::KrSidePanelCell (const KrSideListModel& m) : model (m)
{
    // A press on a row thus reaches KrSideCellRoot, with the position in the list's own
    // coordinates.
    setInterceptsMouseClicks (false, false);

    idLabel = std::make_unique<juce::Label> ("id", juce::translate ("1"));
    idLabel->setJustificationType (juce::Justification::centred);
    nameLabel = std::make_unique<juce::Label> ("name", juce::translate ("Empty"));
    nameLabel->setJustificationType (juce::Justification::centredLeft);
    nameLabel->setColour (juce::Label::textColourId, juce::Colours::white);

    for (auto* label : { idLabel.get(), nameLabel.get() })
    {
        label->setEditable (false, false, false);
        label->setFont (fontPlain.withHeight (initialFontHeight));
        addAndMakeVisible (*label);
    }
    setSize (cellWidth, cellHeight);
}

KrSidePanelCell::~KrSidePanelCell() = default;

// This is the one call that changes presetIndex; setPresetName() leaves it alone. A drop reads its
// source and target from that index, so number and name have to be set together.
void KrSidePanelCell::setPresetNumber (juce::int16 n)
{
    idLabel->setText (model.device().numberText (n), juce::dontSendNotification);
    presetIndex = n;
}

void KrSidePanelCell::setPresetName (juce::int16 n)
{
    nameLabel->setText (model.device().presetName (n), juce::dontSendNotification);
}

void KrSidePanelCell::setNameText (const juce::String& text)
{
    nameLabel->setText (text, juce::dontSendNotification);
}

void KrSidePanelCell::setTextColour (int mode)
{
    const auto colour = mode == 1 ? lightText : greyText;
    idLabel->setColour (juce::Label::textColourId, colour);
    nameLabel->setColour (juce::Label::textColourId, colour);
}

void KrSidePanelCell::setLabelFont (bool bold)
{
    const auto font = bold ? fontBold.withHeight (lookFontHeight) : fontPlain.withHeight (lookFontHeight);
    idLabel->setFont (font);
    nameLabel->setFont (font);
}

void KrSidePanelCell::setNormal()
{
    selected = highlighted = false;
    repaint();
    setLabelFont (false);
}

void KrSidePanelCell::setSelected()
{
    selected = true;
    highlighted = false;
    repaint();
    setLabelFont (true);
}

void KrSidePanelCell::setHighlighted()
{
    selected = false;
    highlighted = true;
    repaint();
    setLabelFont (true);
}

void KrSidePanelCell::paint (juce::Graphics& g)
{
    if (selected)
        g.fillAll (selectedColour);
    else if (highlighted)
        g.fillAll (highlightedColour);
}

void KrSidePanelCell::resized()
{
    // In a row 28 high the middle is 14, so a label 20 high runs from y 4 to y 24.
    const int middle = proportionOfHeight (0.5f);
    idLabel->setBounds (idLabelX, middle - labelHeight / 2, idLabelWidth, labelHeight);
    nameLabel->setBounds (nameLabelX, middle - labelHeight / 2, nameLabelWidth, labelHeight);
}

//==============================================================================
KrSideCellRoot::KrSideCellRoot (const KrSideListModel& m, int width, juce::Viewport* v) : model (m), viewport (v)
{
    juce::PelMessageManager::getInstance()->addListener (this);

    // The rows are made once and stacked from the top. A change of bank reuses them with other
    // numbers, so the list keeps its height.
    const int count = rowCount();
    for (int i = 0; i < count; ++i)
    {
        auto cell = model.makeCell();
        cell->setBounds (0, i * cell->getHeight(), cell->getWidth(), cell->getHeight());
        cell->setPresetNumber ((juce::int16) i);
        cell->setPresetName ((juce::int16) i);
        addAndMakeVisible (*cell);
        cells.add (cell.release());
    }

    if (! cells.isEmpty())
        cellHeight = cells[0]->getHeight();
    setSize (width, cellHeight * count);
}

KrSideCellRoot::~KrSideCellRoot()
{
    // The bus and the timers go first, so that neither calls into the list while its rows are
    // being deleted.
    juce::PelMessageManager::getInstance()->removeListener (this);
    stopTimer (scrollUpTimer);
    stopTimer (scrollDownTimer);
    dragCell.reset();
    cells.clear();
}

int KrSideCellRoot::rowCount() const
{
    const auto& d = model.device();
    // With bank tabs the size of the user bank sets the number of rows for both tabs. A device
    // that reports no user presets gets one row per preset instead.
    return model.bankTabs && d.userPresetCount() > 0 ? d.userPresetCount() : d.presetCount();
}

int KrSideCellRoot::presetOfRow (int row) const noexcept
{
    // The factory bank follows the user presets: with 50 of them, row 3 of bank 2 shows preset 53.
    // In bank 1 the row and the preset number are the same.
    return model.bankTabs && shownBank == 2 ? row + model.device().userPresetCount() : row;
}

void KrSideCellRoot::showBank (int bank)
{
    if (! model.bankTabs || (bank != 1 && bank != 2))
        return;
    // The drag has to end first, because its numbers belong to the rows of the old bank. The rows
    // keep their old texts until refreshRows() runs.
    if (bank != shownBank)
        cancelDrag();
    shownBank = bank;
}

void KrSideCellRoot::cancelDrag()
{
    stopTimer (scrollUpTimer);
    stopTimer (scrollDownTimer);
    if (dragCell != nullptr)
        dragCell->setVisible (false);
    // With pressedCell cleared, the rest of the gesture does nothing: mouseDrag() and mouseUp()
    // both return at once.
    if (auto* previous = std::exchange (pressedCell, nullptr))
        previous->setNormal();
    dropIndex = -1;
}

void KrSideCellRoot::handleNotification (int id, void*, int)
{
    if (id == NOTIFY_PRESET_LIST_REFRESH || id == NOTIFY_PRESET_LIST_CHANGED)
        refreshRows();
    else if (id == NOTIFY_PRESET_LIST_SCROLL && viewport != nullptr)
    {
        // The current preset's row, when its bank is the one shown.
        const int row = model.device().currentPreset() - presetOfRow (0);
        // With 50 user presets and preset 53 current, the factory tab gives row 3 and scrolls to y
        // 84. The user tab gives row 53, which is beyond its 50 rows, and the view stays where it
        // is.
        if (row >= 0 && row < cells.size())
            viewport->setViewPosition (0, row * cellHeight);
    }
}

void KrSideCellRoot::refreshRows()
{
    // The rows always show the bank that is shown, whatever asked for the refresh: a click
    // then acts on the preset the row shows.
    const int current = model.device().currentPreset();
    for (int i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells[i];
        const int n = presetOfRow (i);
        cell->setPresetNumber ((juce::int16) n);
        cell->setPresetName ((juce::int16) n);
        // The bank number doubles as the colour mode: bank 1 is light, bank 2 grey.
        cell->setTextColour (shownBank);
        if (n == current)
            cell->setSelected();
        else
            cell->setNormal();
    }
}

// Selects the pressed row's preset and, in bank 1, prepares a drag. The floating copy keeps the
// number of the preset being moved (the source), while the pressed row takes the number of the
// preset under the copy (the target). mouseUp() reads both back from these two cells.
void KrSideCellRoot::mouseDown (const juce::MouseEvent& e)
{
    lastY = e.getEventRelativeTo (this).y;
    dropIndex = -1;
    if (auto* previous = std::exchange (pressedCell, nullptr))
        previous->setNormal();

    KrSidePanelCell* row = nullptr;
    for (auto* cell : cells)
    {
        if (cell->getBounds().contains (e.getPosition()))
        {
            row = cell;
            break;
        }
        cell->setNormal();
    }
    if (row == nullptr)
        return;

    const int index = presetOfRow (cells.indexOf (row));
    if (index != model.device().currentPreset())
    {
        // Selecting and posting run code outside this class; the safe pointer tells whether the
        // list still exists before its members are used again.
        juce::Component::SafePointer<KrSideCellRoot> self (this);
        if (model.device().select (index))
        {
            krstate::post (NOTIFY_PRESET_LIST_CHANGED);
            krstate::post (NOTIFY_PRESET_REFRESH);
        }
        if (self == nullptr)
            return;
    }

    // Only user presets are moved.
    if (shownBank != 1)
        return;

    if (dragCell == nullptr)
    {
        dragCell = model.makeCell();
        addAndMakeVisible (*dragCell);
        dragCell->toFront (false);
    }

    row->setSelected();
    pressedCell = row;

    dragCell->setBounds (row->getBounds());
    dragCell->setPresetNumber (row->getPresetIndex());
    dragCell->setPresetName (row->getPresetIndex());
    dragCell->setHighlighted();

    dropIndex = juce::jlimit (0, cells.size() - 1, chainmath::dropRow (row->getY(), cellHeight));
    row->setPresetNumber ((juce::int16) presetOfRow (dropIndex));
    row->setPresetName ((juce::int16) presetOfRow (dropIndex));
}

// Moves the copy and previews the exchange in the pressed row: with row 2 held over row 5, row 2
// shows the number and name of row 5's preset. Both dragCell and pressedCell must be set, which
// the two callers check.
void KrSideCellRoot::placeDragCell (int newTop)
{
    dragCell->setBounds (dragCell->getX(), newTop, dragCell->getWidth(), cellHeight);

    // A row held beyond the end of the list drops onto the last row.
    dropIndex = juce::jlimit (0, cells.size() - 1, chainmath::dropRow (newTop, cellHeight));
    pressedCell->setPresetNumber ((juce::int16) presetOfRow (dropIndex));
    pressedCell->setPresetName ((juce::int16) presetOfRow (dropIndex));
}

void KrSideCellRoot::mouseDrag (const juce::MouseEvent& e)
{
    if (dragCell == nullptr || pressedCell == nullptr)
        return;

    dragCell->setVisible (true);

    // The list's own coordinates: at any zoom of the window the copy stays under the pointer.
    const int y = e.getEventRelativeTo (this).y;
    // The copy moves by the pointer's step since the last event: from y 56, a pointer going from
    // 60 to 75 puts it at 71.
    int newTop = dragCell->getY() - lastY + y;
    const int newBottom = newTop + cellHeight;

    // Turning back ends the automatic scroll: moving down stops the upward timer, moving up the
    // downward one.
    if (y > lastY)
        stopTimer (scrollUpTimer);
    else if (y < lastY)
        stopTimer (scrollDownTimer);
    lastY = y;

    // While a timer runs, it places the copy. lastY is already stored, so the copy does not jump
    // when dragging takes over again.
    if (isTimerRunning (scrollUpTimer) || isTimerRunning (scrollDownTimer))
        return;

    if (newTop < 0)
        newTop = 0;
    else if (viewport != nullptr && dragCell->getY() < viewport->getViewPositionY())
        startTimer (scrollUpTimer, scrollIntervalMs);
    else if (viewport != nullptr && newBottom > viewport->getViewPositionY() + viewport->getHeight())
        startTimer (scrollDownTimer, scrollIntervalMs);
    else if (newBottom > getHeight())
        newTop = getHeight() - cellHeight;

    placeDragCell (newTop);
}

void KrSideCellRoot::timerCallback (int timerId)
{
    if (viewport == nullptr || dragCell == nullptr || pressedCell == nullptr)
        return;

    // Each tick scrolls 10 pixels and holds the copy at the edge the view moves towards. The view
    // position is read back after setting it because the viewport limits it at the ends of the
    // list.
    const auto view = viewport->getViewPosition();
    int newTop = 0;
    if (timerId == scrollUpTimer)
    {
        viewport->setViewPosition (view.x, view.y - scrollStep);
        newTop = viewport->getViewPositionY();
    }
    else
    {
        viewport->setViewPosition (view.x, view.y + scrollStep);
        newTop = viewport->getViewPositionY() + viewport->getHeight() - cellHeight;
    }
    placeDragCell (newTop);
}

void KrSideCellRoot::mouseUp (const juce::MouseEvent&)
{
    // A hidden copy means there was no drag. On the first press of all the copy is still visible
    // from its creation, and the equal numbers further down end the gesture.
    if (pressedCell == nullptr || dragCell == nullptr || ! dragCell->isVisible())
        return;

    dragCell->setVisible (false);
    stopTimer (scrollUpTimer);
    stopTimer (scrollDownTimer);

    const int target = pressedCell->getPresetIndex();
    const int source = dragCell->getPresetIndex();
    if (source == target)
        return;

    // Only user presets change places: a factory preset never lands in a user slot.
    const int userPresets = model.device().userPresetCount();
    if (userPresets > 0 && (source >= userPresets || target >= userPresets))
        return;

    model.device().swap (source, target);
}

namespace krside
{
// Stores the selection first and sends it afterwards. The range check comes before n is narrowed
// to eight bits. Without a MIDI engine the state still changes and the result is true, but no
// program change goes out.
bool select (UserDataBase& state, PelMidiTransmissionBase& protocol, int n)
{
    if (n < 0 || n >= state.getModel().presetCount)
        return false;

    // The device hears of the selection only when the state took it: a refused one
    // (the current preset, one not held) would switch the device away from the program.
    if (! state.selectPreset ((uint8_t) n))
        return false;

    if (auto* engine = PelMidi::getInstance()->engine)
        engine->sendProgramChange (midiChannel, n, false, krstate::holdMs);
    if (state.getPresetFlag() != 0)
    {
        // The stored response stays until the device's entry (and, when it changed, the
        // response itself) has arrived and replaced it.
        state.clearPresetIREntry ((uint8_t) n);
        protocol.getIRCrcAndName ((uint8_t) n);
    }
    return true;
}

void swap (UserDataBase& state, PelMidiTransmissionBase& protocol, int origin, int target)
{
    // The local copies follow the device only once it has swapped: the confirmation is
    // followed by the device state, whose confirmation refreshes the list and the editor.
    const auto source = (uint8_t) origin;
    const auto destination = (uint8_t) target;
    // The answer comes after this function has returned, so the pointer and the numbers are
    // captured by value, and the state object has to live until then.
    auto* s = &state;
    protocol.swapPreset (source, destination, [s, source, destination] (int status, void*, unsigned int) {
        // Device answers arrive on the MIDI input thread; the copies change on the message thread.
        juce::MessageManager::callAsync ([s, source, destination, status] {
            if (status != PelMidiTransmissionBase::statusDone)
            {
                // Unconfirmed: redraw the rows as stored, which puts the dropped row back
                // (the protocol tells the user).
                krstate::post (NOTIFY_PRESET_LIST_CHANGED);
                return;
            }
            s->swapPresetIREntries (source, destination);
            s->swapPresetIRFiles (source, destination);
            // The moved preset now lies at the destination, and the current index follows it
            // there.
            s->setCurrentPresetIndex (destination);
            s->swapPresets (source, destination);
        });
    });
}
} // namespace krside

//==============================================================================
KrSidePanel::KrSidePanel (const KrSideListModel& m) : model (m)
{
    lookAndFeel = std::make_unique<CustomLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    juce::PelMessageManager::getInstance()->addListener (this);

    scrollTrack = std::make_unique<juce::ImageComponent>();
    scrollTrack->setImage (CommonCode::loadResourceImage ("Side_Scrollbar_Vertical_BG_png"),
                           juce::RectanglePlacement::stretchToFit);
    scrollTrack->setBounds (scrollTrackBounds);
    addAndMakeVisible (*scrollTrack);

    viewport = std::make_unique<juce::Viewport>();
    viewport->setBounds (0, 0, panelWidth, panelHeight);
    if (model.bankTabs)
    {
        viewport->setBounds (tabbedViewport);
        userTab = std::make_unique<PelImageButton> ("USER", "USER");
        factoryTab = std::make_unique<PelImageButton> ("FACTORY", "FACTORY");
        userTab->setBounds (userTabBounds);
        factoryTab->setBounds (factoryTabBounds);
        for (auto* tab : { userTab.get(), factoryTab.get() })
        {
            tab->addListener (this);
            addAndMakeVisible (*tab);
        }
    }
    viewport->setScrollBarsShown (true, false, false, false);
    viewport->setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (*viewport);
    setSize (panelWidth, panelHeight);

    // The root gets the viewport for its automatic scrolling, so the viewport is made first. It
    // then owns the root and deletes it; the root member is only a plain pointer.
    auto newRoot = model.makeRoot (getWidth(), viewport.get());
    root = newRoot.get();
    viewport->setViewedComponent (newRoot.release(), true);
    if (model.bankTabs)
        setBank (1);
    // The setSize() call above came before the root existed, so its resized() never reached the
    // rows. This call gives them their widths.
    resized();
}

void KrSidePanel::setBank (int bank)
{
    if (! model.bankTabs || (bank != 1 && bank != 2))
        return;

    const auto tabPicture = [] (const char* tab, const char* look) {
        return CommonCode::loadResourceImage (juce::String ("Side_Button_") + tab + "_" + look + "_png");
    };
    const auto chosen = [&] (PelImageButton& b, const char* tab) {
        // The chosen tab uses one picture for its three button states, so it looks the same under
        // the mouse; for the user tab that is Side_Button_User_c_png.
        const auto c = tabPicture (tab, "c");
        b.setImages (false, true, true, c, 1.0f, {}, c, 1.0f, {}, c, 1.0f, {});
    };
    const auto open = [&] (PelImageButton& b, const char* tab) {
        b.setImages (false, true, true, tabPicture (tab, "n"), 1.0f, {}, tabPicture (tab, "m"), 1.0f, {},
                     tabPicture (tab, "c"), 1.0f, {});
    };
    if (bank == 1)
    {
        chosen (*userTab, "User");
        open (*factoryTab, "Factory");
    }
    else
    {
        open (*userTab, "User");
        chosen (*factoryTab, "Factory");
    }
    if (root != nullptr)
        root->showBank (bank);
}

void KrSidePanel::buttonClicked (juce::Button* button)
{
    if (button != userTab.get() && button != factoryTab.get())
        return;
    setBank (button == userTab.get() ? 1 : 2);
    // setBank() changes the tab pictures and the row mapping but no row texts; this makes the rows
    // read them again.
    krstate::post (NOTIFY_PRESET_LIST_REFRESH);
}

KrSidePanel::~KrSidePanel()
{
    juce::PelMessageManager::getInstance()->removeListener (this);
    // JUCE expects a look-and-feel to be detached from its components before it is deleted.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    scrollTrack.reset();
    userTab.reset();
    factoryTab.reset();
    root = nullptr;
    viewport.reset();
}

void KrSidePanel::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

void KrSidePanel::resized()
{
    if (viewport == nullptr)
        return;

    // Below the tabs the viewport starts at y 25, so a panel 735 high leaves it 710. The list is
    // then narrowed by the scroll bar: 246 - 11 = 235.
    viewport->setSize (getWidth(), getHeight() - viewport->getY());
    if (root == nullptr)
        return;

    root->setSize (getWidth() - viewport->getScrollBarThickness(), root->getHeight());
    for (auto* cell : root->getCells())
    {
        cell->setSize (getWidth(), cell->getHeight());
        cell->repaint();
    }
}

void KrSidePanel::handleNotification (int id, void*, int)
{
    if (id != NOTIFY_CURRENT_PRESET_CHANGED)
        return;

    // The list turns to the current preset's bank.
    const auto& d = model.device();
    // With 50 user presets, preset 49 opens the user tab and preset 50 the factory tab.
    if (model.bankTabs && d.userPresetCount() > 0)
        setBank (d.currentPreset() >= d.userPresetCount() ? 2 : 1);
    krstate::post (NOTIFY_PRESET_LIST_REFRESH);
}
