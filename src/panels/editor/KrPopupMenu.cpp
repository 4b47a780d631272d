/*
 * Shows a list over the editor from which a chain block's model, a microphone or one of the
 * caller's own texts is chosen. showModuleMenu and showItems both fill a fixed pool of labels,
 * place the panel behind them and finish with keepInside; the mouse handlers then find the pressed
 * item and give its row to chooseItem. Whether onItemChosen is set decides what happens there:
 * with it the row is reported, without it itemValues turns the row into a value for the preset
 * state and the device. currentModule carries the module from showing to choosing.
 */
#include "panels/editor/KrPopupMenu.h"

#include "app/UiConstants.h"
#include "app/core/ChainEditorMath.h"
#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/ChainEditorCommon.h"
#include "panels/editor/KrEditorState.h"
#include "transport/NotificationId.h"
#include "transport/PelMessageManager.h"

#include <cmath>

namespace
{
constexpr int fullWidth = 980;
constexpr int fullHeight = 768;
constexpr int itemHeight = 15;
constexpr int firstItemOffset = 9;             // from the background's top to the first item
// Twice the offset above, so the margins match: a single row gives 9 + 15 + 9 = 33 pixels.
constexpr int backgroundPadding = 18;          // background height beyond the items
// Room for 26 rows: 26 * 15 + 18 = 408.
constexpr int initialBackgroundHeight = 408;
constexpr int ampSecondColumnOffset = 9;       // from x to the second column
constexpr int microphoneList = 100;
constexpr float itemFontHeight = 16.0f;
constexpr float cornerSize = 5.0f;
const juce::Colour dimColour { 0x70000000 };
const juce::Colour hoverColour { 0xfff4cc10 };
const juce::Colour itemColour { 0xff333333 };

/** The list a module's block shows, and whether it is the list of the other kind. */
const juce::StringArray* moduleList (ModelerConfig& config, int module, bool swapped, int volModule)
{
    // Tested before the switch because the number comes from the model's table; it also wins where
    // it equals one of the cases below.
    if (module == volModule)
        return &config.volNames;

    switch (module)
    {
        case iMODULE_WAH: return &config.wahNames;
        case iMODULE_CMP: return swapped ? &config.efxNames2 : &config.cmpNames;
        case iMODULE_EFX: return swapped ? &config.modNames : &config.efxNames;
        case iMODULE_AMP: return &config.ampNames;
        case iMODULE_EQ: return &config.eqNames;
        case iMODULE_NR: return &config.nrNames;
        case iMODULE_MOD: return swapped ? &config.efxNames : &config.modNames;
        case iMODULE_DLY: return &config.dlyNames;
        case iMODULE_RVB: return swapped ? &config.dlyNames2 : &config.rvbNames;
        case iMODULE_IR: return &config.cabNames;
        case iMODULE_SR: return &config.srNames;
        case microphoneList: return &config.micNames;
        default: return nullptr;
    }
}
/** Models that keep a module's change flag in bit 5 of its head byte number the other list
    from its start. */
bool flagInHead (UserDataBase& state)
{
    return state.getModel().headChangeFlagModules != 0;
}
} // namespace

// The model table is kept by reference, so it must outlive the menu.
KrPopupMenu::KrPopupMenu (const KrPopupModel& m) : model (m)
{
    itemBg = std::make_unique<juce::Component> ("itemBg");
    addAndMakeVisible (*itemBg);
    // setSize calls resized(), which uses itemBg, so the background must exist by now.
    setSize (fullWidth, fullHeight);
    // Neither the background nor the labels take mouse clicks, so presses on them reach this
    // component's own handlers, which look up the item by position.
    itemBg->setInterceptsMouseClicks (false, false);
    createItemLabels();
}

KrPopupMenu::~KrPopupMenu()
{
    itemLabels.clear();
    itemBg.reset();
}

void KrPopupMenu::createItemLabels()
{
    normalFont = fontPlain.withHeight (itemFontHeight);
    selectedFont = fontBold.withHeight (itemFontHeight);

    // The pool does not grow later, so labelCount must cover the longest list: 54 built-in
    // amplifiers and 10 neural slots need 64 labels.
    for (int i = 0; i < model.labelCount; ++i)
    {
        auto* label = itemLabels.add (new juce::Label ("presetName", "Name"));
        label->setSize (itemWidth, itemHeight);
        label->setTopLeftPosition (itemBg->getX(), itemBg->getY() + firstItemOffset + itemHeight * i);
        label->setFont (normalFont);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, itemColour);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
}

void KrPopupMenu::showModuleMenu (int module, int x, int y)
{
    // Clearing the callback makes chooseItem treat the choice as a device change; one left over
    // from showItems would receive the row instead.
    onItemChosen = nullptr;
    currentModule = module;
    selectedItem = -1;

    auto& config = *ModelerConfig::getInstance();
    auto& state = model.state();
    const bool swapped = krstate::isSwapped (state, module);
    const auto* list = moduleList (config, module, swapped, model.volModule);

    if (list == nullptr)
    {
        setVisible (false);
        return;
    }

    // The value the block holds now, in the list's numbering.
    int current = 0;
    // The microphone list and the on/off blocks have no model type: the first takes its row from
    // the stored controller value, the others use row 1 for on and row 0 for off.
    if (module == microphoneList)
        current = state.getCurrentPresetValueByMidiCC (krstate::controllerAt (state, krstate::micTypeEntry), false);
    else if (module == iMODULE_SR || module == iMODULE_VOL || module == model.volModule)
        current = state.isModuleOn ((uint8_t) module) ? 1 : 0;
    else
    {
        current = state.getModuleType ((uint8_t) module);
        // Translates the type into a row of the other kind's list; with the flag in the head byte
        // the type already is that row.
        if (swapped && ! flagInHead (state))
            current = chainmath::swappedListIndex (current, krstate::ownListSize (config, module));
    }

    int count = list->size();
    // Counted from the model's table, because ampNames gets its slot names only further down and
    // may still hold those of an earlier opening.
    if (module == iMODULE_AMP)
        count = model.builtInAmpItems + model.neuralSlots;
    if (module == iMODULE_IR && model.cabinetRows > 0)
        count = juce::jmin (count, model.cabinetRows);

    setVisible (true);

    // itemValues maps a row to the value it stands for: the row number itself, except for cabinets
    // with a number table and for the neural slots.
    itemValues.clear();
    if (module == iMODULE_IR && ! config.cabNumbers.isEmpty())
        itemValues.addArray (config.cabNumbers);
    else
        for (int i = 0; i < count; ++i)
            itemValues.add (i);

    if (module == iMODULE_AMP)
    {
        // The built-in amplifiers, then the names of the neural-model slots as they are now.
        auto& names = config.ampNames;
        // Cutting back to the built-in part keeps a second opening from adding the slot names
        // twice. names is the catalogue's own array, the one list points to, so the label loop
        // below sees the added entries.
        if (names.size() > model.builtInAmpItems)
            names.removeRange (model.builtInAmpItems, names.size() - model.builtInAmpItems);

        for (int k = 0; k < model.neuralSlots; ++k)
        {
            names.add (state.getBlackBoxName (k));
            // With neuralTypeBase 54, slot 3 gets the value 57, whatever row it is on.
            itemValues.set (model.builtInAmpItems + k, model.neuralTypeBase + k);
        }
    }

    for (int i = 0; i < itemLabels.size(); ++i)
    {
        auto* label = itemLabels[i];
        if (i >= count)
        {
            label->setVisible (false);
            continue;
        }

        label->setVisible (true);
        label->setText ((*list)[i], juce::dontSendNotification);
        label->setTopLeftPosition (x, y + firstItemOffset + itemHeight * i);

        if (module == iMODULE_AMP)
        {
            label->setTopLeftPosition (x - model.ampColumnWidth, y + firstItemOffset + itemHeight * i);

            // With 36 left rows, item 36 lands at y + 9 + 15 = y + 24, beside the second item of
            // the left column; the + 1 leaves the right column's first line empty.
            if (i >= model.ampColumnRows)
            {
                auto text = (*list)[i];
                if (text.length() > model.ampNameLength)
                    text = text.substring (0, model.ampNameLength);
                label->setSize (model.ampColumnWidth, itemHeight);
                label->setText (text, juce::dontSendNotification);
                label->setTopLeftPosition (x + ampSecondColumnOffset,
                                           y + firstItemOffset + itemHeight * (i - model.ampColumnRows + 1));
            }
        }

        const int value = i < itemValues.size() ? itemValues[i] : 0;
        label->setFont (value == current ? selectedFont : normalFont);
        // Rows holding the current value are set in bold, but only the first of them is recorded.
        if (value == current && selectedItem < 0)
            selectedItem = i;
    }

    // The amplifier loop moves its first column left of x, so the panel starts from where the
    // first label really is.
    const int firstX = itemLabels.isEmpty() ? x : itemLabels[0]->getX();
    itemBg->setBounds (firstX, y, itemWidth, itemHeight * count + backgroundPadding);
    // The panel starts left of the rows there; it is as much wider, so the longest cabinet
    // names ("30. BASSGUY 410") stay on it rather than running past its right edge.
    if (module == iMODULE_IR)
        itemBg->setBounds (firstX - model.cabinetPanelShift, y, itemWidth + model.cabinetPanelShift, itemBg->getHeight());
    if (module == iMODULE_AMP && count > model.ampColumnRows)
    {
        // The panel reaches to the end of the second column's rows, so its longest names
        // ("40. MB T-RECT MODERN") stay on it rather than running past its right edge.
        const int left = firstX - ampSecondColumnOffset;
        // With the default table, left is x - 164 and the end x + 164, so the width is 328 rather
        // than 319. The height is 36 * 15 + 18 = 558.
        const int secondColumnEnd = x + ampSecondColumnOffset + model.ampColumnWidth;
        itemBg->setBounds (left, y, juce::jmax (model.ampBackgroundWidth, secondColumnEnd - left),
                           model.ampColumnRows * itemHeight + backgroundPadding);
    }

    // Has to follow the placing of labels and panel, since it measures them where they stand.
    keepInside();
    toFront (false);
    repaint();
}

void KrPopupMenu::keepInside()
{
    // The list lies over the whole window content: an anchor near an edge must not push
    // rows out of it (where they could be neither seen nor chosen).
    auto shown = itemBg->getBounds();
    // Hidden labels keep the position of an earlier list and would distort the area if they were
    // counted.
    for (auto* label : itemLabels)
        if (label->isVisible())
            shown = shown.getUnion (label->getBounds());

    // Inside the window as well: the content the list covers can be a pixel wider.
    const auto area = chainui::visibleArea (*this);

    // One shift moves the panel and its labels alike, which preserves the layout. In an area from
    // 0 to 980, a list from 900 to 1025 moves to 855, a shift of -45.
    const auto inside = shown.constrainedWithin (area);
    const auto shift = inside.getPosition() - shown.getPosition();
    if (shift.isOrigin())
        return;

    itemBg->setTopLeftPosition (itemBg->getPosition() + shift);
    for (auto* label : itemLabels)
        if (label->isVisible())
            label->setTopLeftPosition (label->getPosition() + shift);
}

void KrPopupMenu::showItems (juce::StringArray items, int x, int y, std::function<void (int)> callback)
{
    // While a callback is set, chooseItem consults neither currentModule nor itemValues, so both
    // are left as they were.
    onItemChosen = std::move (callback);
    selectedItem = -1;
    setVisible (true);
    itemBg->setBounds (x, y, itemBg->getWidth(), itemHeight * items.size() + backgroundPadding);

    for (auto* label : itemLabels)
        label->setVisible (false);

    // Stops at whichever runs out first, the texts or the labels.
    for (int i = 0; i < items.size() && i < itemLabels.size(); ++i)
    {
        auto* label = itemLabels[i];
        label->setVisible (true);
        label->setText (items[i], juce::dontSendNotification);
        label->setTopLeftPosition (x, y + firstItemOffset + itemHeight * i);
        label->setFont (normalFont);
    }

    keepInside();
    toFront (false);
    repaint();
}

void KrPopupMenu::mouseMove (const juce::MouseEvent& e)
{
    // Colouring the whole pool on every move returns the item just left to its normal colour
    // without remembering it. Hidden labels keep old bounds, hence the visibility test.
    for (auto* label : itemLabels)
        label->setColour (juce::Label::textColourId,
                          label->isVisible() && label->getBounds().contains (e.getPosition()) ? hoverColour : itemColour);
}

void KrPopupMenu::mouseDown (const juce::MouseEvent& e)
{
    pressedItem = nullptr;
    for (auto* label : itemLabels)
        if (label->getBounds().contains (e.getPosition()))
        {
            pressedItem = label;
            break;
        }
}

void KrPopupMenu::mouseUp (const juce::MouseEvent& e)
{
    // Taking the pointer out at once makes a press count for one release only.
    auto* pressed = std::exchange (pressedItem, nullptr);

    if (pressed != nullptr)
        for (int i = 0; i < itemLabels.size(); ++i)
        {
            auto* label = itemLabels[i];
            // The release must fall on the item that was pressed, so sliding off it before letting
            // go cancels the choice.
            if (label->getBounds().contains (e.getPosition()) && label->isVisible() && label == pressed)
            {
                chooseItem (i);
                break;
            }
        }

    setVisible (false);
}

void KrPopupMenu::chooseItem (int index)
{
    if (onItemChosen)
    {
        // The callback may show another list (which replaces it), so call a copy.
        auto callback = onItemChosen;
        callback ((juce::int16) index);
        return;
    }

    auto& state = model.state();
    const int value = index < itemValues.size() ? itemValues[index] : 0;
    const int module = currentModule;

    // Handled before the range check below, because 100 is not the number of a chain module.
    if (module == microphoneList)
    {
        const auto controller = krstate::controllerAt (state, krstate::micTypeEntry);
        state.setCurrentPresetMidiCCValue (controller, (uint8_t) value);
        krstate::post (NOTIFY_PRESET_REFRESH);
        sendControlChange (controller, value);
        return;
    }

    // Also stops -1, the value before any module list was shown, which the casts to uint8_t would
    // turn into 255.
    if (module < 0 || module >= iMODULE_COUNT)
        return;

    auto& config = *ModelerConfig::getInstance();
    // Type and swap flag are read before the new head is stored, since the head byte is built from
    // what the block holds now.
    const int type = state.getModuleType ((uint8_t) module);
    const auto controller = state.getMidiCCNumber (krstate::moduleSwitches, (uint8_t) module);
    const bool swapped = krstate::isSwapped (state, module);
    const auto head = flagInHead (state) ? chainrules::flagChosenHeadByte (value, type, swapped)
                                         : chainmath::chosenHeadByte (value, type, swapped, krstate::ownListSize (config, module));

    // A model may identify the selection by something other than the module number. A negative
    // result keeps the earlier selection, and that one is then sent below.
    const int selected = model.selectedValue != nullptr ? model.selectedValue (state, module) : module;
    if (selected >= 0)
        state.setSelectedModule ((uint8_t) selected);
    // The state is written before the refresh is posted, so a listener that reads it finds the new
    // choice. The device gets the selection first, then the head byte.
    state.setCurrentPresetMidiCCValue (controller, head);
    krstate::post (NOTIFY_PRESET_REFRESH);
    sendControlChange (krstate::controllerAt (state, model.selectedModuleEntry), state.getSelectedModule());
    sendControlChange (controller, head);

    // The collection cabinet plays the collection slot that holds the preset's response
    // (tested by module, not by controller number: the table may map the switch elsewhere).
    if (module == iMODULE_IR && head == state.getModel().collectionIRType)
    {
        const auto irName = state.getPresetIRName (state.getCurrentPresetIndex());
        // Slot 0 is also what is sent when no collection name matches; among equal names the
        // lowest slot wins. The number goes out on the microphone type's controller.
        int slot = 0;
        for (int s = 0; s < state.getModel().collectionSlots; ++s)
            if (state.getCollectionIRName ((uint8_t) s) == irName)
            {
                slot = s;
                break;
            }
        sendControlChange (krstate::controllerAt (state, krstate::micTypeEntry), slot);
    }
}

void KrPopupMenu::sendControlChange (int controller, int value)
{
    krstate::sendControlChange (controller, value);
}

void KrPopupMenu::paint (juce::Graphics& g)
{
    // The labels are children and are drawn after this, on top of the white panel. itemBg only
    // holds the panel's rectangle and draws nothing itself, so moving the panel needs a repaint of
    // the menu.
    g.fillAll (dimColour);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (itemBg->getBounds().toFloat(), cornerSize);
}

void KrPopupMenu::resized()
{
    // A starting size only: both show methods set the bounds again. showItems keeps the width it
    // finds, which is this one until a module list sets another.
    itemBg->setBounds (0, 0, itemWidth, initialBackgroundHeight);
}
