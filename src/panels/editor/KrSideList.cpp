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
} // namespace

//==============================================================================
KrSidePanelCell::KrSidePanelCell (const KrSideListModel& m) : model (m)
{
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

void KrSidePanelCell::setPresetNumber (juce::int16 n)
{
    idLabel->setText (model.state().getPresetNumberText (n), juce::dontSendNotification);
    presetIndex = n;
}

void KrSidePanelCell::setPresetName (juce::int16 n)
{
    nameLabel->setText (model.state().getPresetName ((uint32_t) n), juce::dontSendNotification);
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
    const int middle = proportionOfHeight (0.5f);
    idLabel->setBounds (idLabelX, middle - labelHeight / 2, idLabelWidth, labelHeight);
    nameLabel->setBounds (nameLabelX, middle - labelHeight / 2, nameLabelWidth, labelHeight);
}

//==============================================================================
KrSideCellRoot::KrSideCellRoot (const KrSideListModel& m, int width, juce::Viewport* v) : model (m), viewport (v)
{
    juce::PelMessageManager::getInstance()->addListener (this);

    const int count = model.state().getModel().presetCount;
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
    juce::PelMessageManager::getInstance()->removeListener (this);
    stopTimer (scrollUpTimer);
    stopTimer (scrollDownTimer);
    dragCell.reset();
    cells.clear();
}

void KrSideCellRoot::handleNotification (int id, void*, int)
{
    if (id == NOTIFY_PRESET_LIST_REFRESH || id == NOTIFY_PRESET_LIST_CHANGED)
        refreshRows();
    else if (id == NOTIFY_PRESET_LIST_SCROLL && viewport != nullptr)
        viewport->setViewPosition (0, model.state().getCurrentPresetIndex() * cellHeight);
}

void KrSideCellRoot::refreshRows()
{
    const int current = model.state().getCurrentPresetIndex();
    for (int i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells[i];
        cell->setPresetNumber ((juce::int16) i);
        cell->setPresetName ((juce::int16) i);
        cell->setTextColour (1);
        if (i == current)
            cell->setSelected();
        else
            cell->setNormal();
    }
}

void KrSideCellRoot::mouseDown (const juce::MouseEvent& e)
{
    lastScreenY = e.getScreenY();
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

    auto& state = model.state();
    const int index = cells.indexOf (row);

    if (index != state.getCurrentPresetIndex())
    {
        if (auto* engine = PelMidi::getInstance()->engine)
            engine->sendProgramChange (midiChannel, index, false, krstate::holdMs);
        state.selectPreset ((uint8_t) index);

        if (state.getPresetFlag() != 0)
        {
            // The stored response stays until the device's entry (and, when it changed, the
            // response itself) has arrived and replaced it.
            state.clearPresetIREntry ((uint8_t) index);
            model.protocol().getIRCrcAndName ((uint8_t) index);
        }

        juce::Component::SafePointer<KrSideCellRoot> self (this);
        krstate::post (NOTIFY_PRESET_LIST_CHANGED);
        krstate::post (NOTIFY_PRESET_REFRESH);
        if (self == nullptr)
            return;
    }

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
    row->setPresetNumber ((juce::int16) dropIndex);
    row->setPresetName ((juce::int16) dropIndex);
}

void KrSideCellRoot::placeDragCell (int newTop)
{
    dragCell->setBounds (dragCell->getX(), newTop, dragCell->getWidth(), cellHeight);

    // A row held beyond the end of the list drops onto the last row.
    dropIndex = juce::jlimit (0, cells.size() - 1, chainmath::dropRow (newTop, cellHeight));
    pressedCell->setPresetNumber ((juce::int16) dropIndex);
    pressedCell->setPresetName ((juce::int16) dropIndex);
}

void KrSideCellRoot::mouseDrag (const juce::MouseEvent& e)
{
    if (dragCell == nullptr || pressedCell == nullptr)
        return;

    dragCell->setVisible (true);
    const int y = e.getScreenY();
    int newTop = dragCell->getY() - lastScreenY + y;
    const int newBottom = newTop + cellHeight;

    if (y > lastScreenY)
        stopTimer (scrollUpTimer);
    else if (y < lastScreenY)
        stopTimer (scrollDownTimer);
    lastScreenY = y;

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
    if (pressedCell == nullptr || dragCell == nullptr || ! dragCell->isVisible())
        return;

    dragCell->setVisible (false);
    stopTimer (scrollUpTimer);
    stopTimer (scrollDownTimer);

    const auto target = (uint8_t) pressedCell->getPresetIndex();
    const auto source = (uint8_t) dragCell->getPresetIndex();
    if (source == target)
        return;

    // The local copies follow the device only once it has swapped, on the message thread;
    // an unconfirmed swap puts the dropped row back (the protocol tells the user).
    auto* state = &model.state();
    juce::Component::SafePointer<KrSideCellRoot> self (this);
    model.protocol().swapPreset (source, target, [state, source, target, self] (int status, void*, unsigned int) {
        juce::MessageManager::callAsync ([state, source, target, self, status] {
            if (status != PelMidiTransmissionBase::statusDone)
            {
                if (self != nullptr)
                    self->refreshRows();
                return;
            }
            state->swapPresetIREntries (source, target);
            state->swapPresetIRFiles (source, target);
            state->setCurrentPresetIndex (target);
            state->swapPresets (source, target);
            krstate::post (NOTIFY_PRESET_LIST_CHANGED);
            krstate::post (NOTIFY_PRESET_REFRESH);
        });
    });
}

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
    viewport->setScrollBarsShown (true, false, false, false);
    viewport->setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (*viewport);
    setSize (panelWidth, panelHeight);

    auto newRoot = model.makeRoot (getWidth(), viewport.get());
    root = newRoot.get();
    viewport->setViewedComponent (newRoot.release(), true);
    resized();
}

KrSidePanel::~KrSidePanel()
{
    juce::PelMessageManager::getInstance()->removeListener (this);
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    scrollTrack.reset();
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

    viewport->setSize (getWidth(), getHeight());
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
    if (id == NOTIFY_CURRENT_PRESET_CHANGED)
        krstate::post (NOTIFY_PRESET_LIST_REFRESH);
}
