/*
 * Shows the effect-model list of one module over a dimmed area and applies the entry the user
 * picks. showMenu fills a fixed pool of labels from the configuration's name list, marks the
 * current model and shifts the list into the visible area. The mouse handlers work on the menu
 * itself and find the row by its bounds. A pick goes to choose, which writes the device state,
 * sends the control changes and then posts a refresh so that the editor redraws.
 */
#include "panels/editor/PelPopupMenu.h"

#include "app/UiConstants.h"
#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/ChainEditorCommon.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/tvb550/UserData.h"
#include "transport/NotificationId.h"

#include <cmath>

namespace
{
// Label j stands for list entry j, so this is also the highest number of entries a list can show.
constexpr int labelCount = 101;
constexpr int fullWidth = 980;
constexpr int fullHeight = 768;
constexpr int itemHeight = 15;
constexpr int firstItemOffset = 9;
constexpr int backgroundPadding = 18;
constexpr float itemFontHeight = 16.0f;
constexpr float cornerSize = 5.0f;
constexpr int selectedModuleController = 66;
constexpr int switchHoldMs = 20;
constexpr int cabinetModule = 9;
constexpr int microphoneModule = 10;
constexpr int slotOn = 2;
constexpr int slotBypassed = 0;
const juce::Colour dimColour { 0x70000000 };
const juce::Colour hoverColour { 0xfff4cc10 };
const juce::Colour itemColour { 0xff333333 };

} // namespace

// Returns a pointer into the configuration singleton, not a copy, and null for a module that has
// no list; showMenu then hides the menu.
const juce::StringArray* PelPopupMenu::listOf (int module)
{
    auto& c = *ModelerConfig::getInstance();
    switch (module)
    {
        case 1: return &c.cmpNames;
        case 2: return &c.efxNames;
        case 3: return &c.ampNames;
        case 4: return &c.eqNames;
        case 5: return &c.nrNames;
        case 6: return &c.modNames;
        case 7: return &c.dlyNames;
        case 8: return &c.rvbNames;
        case cabinetModule: return &c.cabNames;
        case microphoneModule: return &c.micNames;
        default: return nullptr;
    }
}

PelPopupMenu::PelPopupMenu()
{
    normalFont = fontPlain.withHeight (itemFontHeight);
    selectedFont = fontBold.withHeight (itemFontHeight);
    for (int i = 0; i < labelCount; ++i)
    {
        auto* label = itemLabels.add (new juce::Label ("presetName", "Name"));
        label->setSize (menuWidth, itemHeight);
        label->setFont (normalFont);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, itemColour);
        // Clicks pass through the labels to the menu, whose own handlers do the hit testing.
        label->setInterceptsMouseClicks (false, false);
        addChildComponent (label);
    }
    setSize (fullWidth, fullHeight);
}

PelPopupMenu::~PelPopupMenu() = default;

void PelPopupMenu::showMenu (int module, int x, int y)
{
    auto& state = *UserData::getInstance();
    const auto* list = listOf (module);
    currentModule = module;
    selectedItem = -1;
    if (list == nullptr)
    {
        setVisible (false);
        return;
    }

    int named = 0;
    for (const auto& entry : *list)
        named += entry.isNotEmpty() ? 1 : 0;
    // Presets from number 40 on cannot use the last named cabinet (the user response).
    if (module == cabinetModule && state.getCurrentPresetIndex() >= UserData::presetNumberThreshold)
        --named;

    // The microphone state counts from 1 while its list counts from 0: state 1 marks entry 0, and
    // state 0 gives -1, which marks none.
    const int current = module == microphoneModule ? state.getModuleState (module) - 1 : state.getModuleState (module);
    // Ten named entries give 15 * 10 + 18 = 168 pixels in height.
    itemBackground = { x, y, menuWidth, itemHeight * named + backgroundPadding };

    int row = 0;
    for (int j = 0; j < itemLabels.size(); ++j)
    {
        auto* label = itemLabels[j];
        label->setVisible (false);
        // Empty names take up no row, so row can lag behind j: with entry 0 empty, entry 1 is
        // drawn in row 0. The label keeps index j, which is what choose later receives.
        if (j >= list->size() || row >= named || (*list)[j].isEmpty())
            continue;

        label->setText ((*list)[j], juce::dontSendNotification);
        label->setTopLeftPosition (x, y + firstItemOffset + itemHeight * row);
        label->setFont (j == current ? selectedFont : normalFont);
        label->setColour (juce::Label::textColourId, itemColour);
        label->setVisible (true);
        if (j == current)
            selectedItem = j;
        ++row;
    }

    keepInside();
    setVisible (true);
    toFront (false);
    repaint();
}

void PelPopupMenu::keepInside()
{
    // An anchor at the window's right edge must not push rows out of it (the content the
    // list covers can be a pixel wider than the window).
    const auto area = chainui::visibleArea (*this);

    auto shown = itemBackground;
    for (auto* label : itemLabels)
        if (label->isVisible())
            shown = shown.getUnion (label->getBounds());

    // The offset that brings the box and its rows inside: a list reaching 20 pixels past the right
    // edge moves by -20. Box and labels get the same shift, so they stay aligned.
    const auto shift = shown.constrainedWithin (area).getPosition() - shown.getPosition();
    if (shift.isOrigin())
        return;

    itemBackground.translate (shift.x, shift.y);
    for (auto* label : itemLabels)
        if (label->isVisible())
            label->setTopLeftPosition (label->getPosition() + shift);
}

void PelPopupMenu::choose (int n)
{
    auto& state = *UserData::getInstance();
    const int m = currentModule;
    const int v = tvbchain::listChoiceValue (m, n);

    // A value of 0 bypasses the slot, any other switches it on. All state is written before the
    // refresh is posted, so whoever handles it reads the new model.
    state.setModuleSlotState (m, v != 0 ? slotOn : slotBypassed);
    // Cabinet and microphone choices leave the selected module as it is, so the open block editor
    // does not change to another block.
    if (m != 0 && m != cabinetModule && m != microphoneModule)
    {
        state.setSelectedModule (m);
        krstate::sendControlChange (selectedModuleController, m, switchHoldMs);
    }
    state.setModuleState (m, v);
    krstate::sendControlChange (m, v, switchHoldMs);

    // Every choice: the block's picture and the open editor show the new model.
    krstate::post (NOTIFY_PRESET_REFRESH);
}

void PelPopupMenu::mouseMove (const juce::MouseEvent& e)
{
    // Every label is recoloured on each move, which also clears the highlight of the row the
    // pointer has left.
    for (auto* label : itemLabels)
        label->setColour (juce::Label::textColourId,
                          label->isVisible() && label->getBounds().contains (e.getPosition()) ? hoverColour : itemColour);
}

void PelPopupMenu::mouseDown (const juce::MouseEvent& e)
{
    pressedItem = nullptr;
    for (auto* label : itemLabels)
        if (label->getBounds().contains (e.getPosition()))
        {
            pressedItem = label;
            break;
        }
}

void PelPopupMenu::mouseUp (const juce::MouseEvent& e)
{
    // Clearing pressedItem lets one press count once only. Any release closes the menu, even one
    // that picks nothing.
    auto* item = std::exchange (pressedItem, nullptr);
    setVisible (false);
    if (item != nullptr && item->isVisible() && item->getBounds().contains (e.getPosition()))
        choose (itemLabels.indexOf (item));
}

void PelPopupMenu::paint (juce::Graphics& g)
{
    // The labels are child components and are drawn after this, on top of the white box.
    g.fillAll (dimColour);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (itemBackground.toFloat(), cornerSize);
}
