/*
 * Shows the current preset's pedal group as rows of labels and edits it through two page-sized
 * child overlays, a pick list and a two-thumb range panel. An edit takes one path: read the group
 * from the shared user data, change it, write it back under the lock, then send it and sync the
 * scenes. Notifications drive the display: a settings-changed message makes the page re-read its
 * labels and an open range panel re-place its thumbs. The page owns both overlays, and they call
 * back into it to close, so the call that deletes an overlay has to be the last thing that overlay
 * does.
 */
#include "panels/pedal/KrPedalPage.h"

#include "app/CommonCode.h"
#include "app/UiConstants.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/PresetLayout.h"
#include "protocol/UserDataBase.h"
#include "transport/NotificationId.h"

using namespace pedalrules;

namespace
{
// The top byte is alpha: 0x70 is 112 of 255, about 44 percent black. The value panel paints the
// same shade over the page, so the surroundings darken a second time while it is open.
const juce::Colour shade (0x70000000);
const juce::Colour boxColour (0xffebebeb);
const juce::Colour itemText (0xff333333);
// Doubles as the mark of a taken menu entry, which isGrey() reads back from the label. It has to
// differ from itemText and itemHover, or free entries would stop reacting.
const juce::Colour itemGrey (0xffb4b4b4);
const juce::Colour itemHover (0xfff4cc10);
constexpr float boxCorner = 5.0f;
// The page, the menu and the value panel share this size, and the two overlays stay at the page's
// origin. A label's page coordinates can therefore be used inside an overlay without conversion.
constexpr int pageWidth = 980, pageHeight = 768;
const juce::Rectangle<int> boxBounds { 608, 0, 367, 248 };
constexpr int labelWidth = 86, labelHeight = 26;
// Columns are 104 apart and cells 86 wide, leaving gaps of 18; rows are 40 apart and cells 26
// high, leaving gaps of 14.
const int columnX[] = { 664, 768, 872 };
const int rowY[] = { 16, 56, 96, 136 };
constexpr int tipLeft = 4;

std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
{
    auto l = std::make_unique<juce::Label> (juce::String(), text);
    l->setFont (fontPlain.withHeight (20.0f));
    l->setJustificationType (juce::Justification::centred);
    l->setEditable (false);
    l->setColour (juce::Label::textColourId, itemText);
    // Text too wide for its cell is squeezed to at most 70 percent of its width before it gets cut
    // off.
    l->setMinimumHorizontalScale (0.7f);
    return l;
}

/** The two captions and tracks of the value panel, drawn over its picture and under the thumbs. */
class ValueTracks : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const juce::Colour ink (0xff333333);
        g.setFont (fontBold.withHeight (14.0f).boldened());
        const char* const captions[] = { "MIN", "MAX" };
        const int thumbY[] = { 80, 126 };
        for (int i = 0; i < 2; ++i)
        {
            // The thumb positions are given in panel coordinates, while this component sits at the
            // background's origin. With its top at 51, the first row becomes 80 - 51 = 29, so the
            // caption starts at 10 and the bar at 35.
            const int y = thumbY[i] - getY();
            g.setColour (ink);
            g.drawText (captions[i], 6, y - 19, 80, 16, juce::Justification::centredLeft);
            g.setColour (juce::Colour (0xffb4b4b4));
            // The bar runs 15 pixels, one thumb width, past trackEndX because that limit applies
            // to a thumb's left edge. At the maximum the thumb's right edge meets the end of the
            // bar.
            g.fillRoundedRectangle ((float) (pedalrules::trackStartX - getX()), (float) (y + 6),
                                    (float) (pedalrules::trackEndX + 15 - pedalrules::trackStartX), 3.0f, 1.5f);
        }
    }
};

std::unique_ptr<juce::ImageComponent> makePicture (const char* resource)
{
    auto i = std::make_unique<juce::ImageComponent>();
    // A null name gives an empty component, which the pedal picture uses until its type is known.
    if (resource != nullptr)
        i->setImage (CommonCode::loadResourceImage (resource), juce::RectanglePlacement::stretchToFit);
    return i;
}
} // namespace

//==============================================================================
KrPedalPage::KrPedalPage (bool isMk2, PelMidiTransmissionBase& protocolObject)
    : mk2 (isMk2), protocol (protocolObject), state (protocolObject.getUserData())
{
    const int rows = mk2 ? 3 : 4;
    // Without the fourth row the two lower pictures move up by 14 pixels, for example the sketch
    // map from 165 to 151.
    const int pictureShift = mk2 ? 14 : 0;

    boxArea = std::make_unique<juce::Component>();
    addAndMakeVisible (*boxArea);
    boxArea->setBounds (boxBounds);
    boxArea->setInterceptsMouseClicks (false, false);

    sketchMap = makePicture ("UI_Pedal_Image_Sketch_Map_png");
    addAndMakeVisible (*sketchMap);
    sketchMap->setBounds (776, 165 - pictureShift, 182, 74);

    for (int r = 0; r < rows; ++r)
    {
        const juce::String name = "UI_Pedal_Image_" + juce::String (r + 1) + "_png";
        // The array takes over ownership through release(). The raw pointer into name is good for
        // this call because name lives until the end of the loop pass.
        auto* icon = numberIcons.add (makePicture (name.toRawUTF8()).release());
        addAndMakeVisible (icon);
        icon->setBounds (624, rowY[r], 24, 26);
    }

    // The fourth row gets one standard cell here because its second field is the wider option cell
    // built further down. That makes 9 cells with four rows and 8 with three.
    const int cellsPerRow[] = { 3, 3, 2, 1 };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cellsPerRow[r]; ++c)
        {
            auto* cell = labelCells.add (makePicture ("UI_Pedal_Image_Cell_png").release());
            addAndMakeVisible (cell);
            cell->setBounds (columnX[c], rowY[r], labelWidth, labelHeight);
            // Clicks fall through to the page, whose own mouse handlers test the label bounds.
            cell->setInterceptsMouseClicks (false, false);
        }

    // Fills the member passed by reference. It has to run after the cell pictures are added, since
    // later children are drawn in front and the text would otherwise be hidden.
    auto place = [this] (std::unique_ptr<juce::Label>& l, const juce::String& text, int column, int row) {
        l = makeLabel (text);
        addAndMakeVisible (*l);
        l->setBounds (columnX[column], rowY[row], labelWidth, labelHeight);
    };
    place (exp1ModuleLabel, "----", 0, 0);
    place (exp1ModelLabel, "----", 1, 0);
    place (exp1ParameterLabel, "----", 2, 0);
    place (exp2ModuleLabel, "----", 0, 1);
    place (exp2ModelLabel, "----", 1, 1);
    place (exp2ParameterLabel, "----", 2, 1);
    place (switchTLabel, "T:----", 0, 2);
    place (switchRLabel, "R:----", 1, 2);
    if (! mk2)
        place (ctrlFunctionLabel, "----", 0, 3);

    pedalPicture = makePicture (nullptr);
    addAndMakeVisible (*pedalPicture);
    pedalPicture->setBounds (638, 173 - pictureShift, 93, 65);

    if (! mk2)
    {
        ctrlOptionCell = makePicture ("UI_Pedal_Image_Cell_Big_png");
        addAndMakeVisible (*ctrlOptionCell);
        ctrlOptionCell->setBounds (768, 136, 120, 26);
        ctrlOptionCell->setInterceptsMouseClicks (false, false);
        ctrlOptionLabel = makeLabel ("----");
        addAndMakeVisible (*ctrlOptionLabel);
        ctrlOptionLabel->setBounds (768, 136, 120, 26);
    }

    setSize (pageWidth, pageHeight);

    // Clickable in menu-type order: 0 exp1 module, 1 exp2 module, 2 exp1 parameter, ...
    for (auto* l : { exp1ModuleLabel.get(), exp2ModuleLabel.get(), exp1ParameterLabel.get(), exp2ParameterLabel.get(),
                     switchTLabel.get(), switchRLabel.get(), ctrlFunctionLabel.get(), ctrlOptionLabel.get() })
        if (l != nullptr)
        {
            // The index in this array is the menu type used by getClickable() and mouseUp(). The
            // two labels that can be null stand last, so skipping them leaves types 0 to 5
            // unchanged; a new optional label placed earlier would shift the types after it.
            clickableItems.add (l);
            l->setInterceptsMouseClicks (false, false);
        }

    // Registered once the labels exist, because refresh() writes to them without null checks,
    // except for the CTRL pair. The notification posted next replaces the "----" texts.
    juce::PelMessageManager::getInstance()->addListener (this);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PEDAL_SETTINGS_CHANGED, nullptr, 0);
    protocol.getPedalSet();
}

KrPedalPage::~KrPedalPage()
{
    // Listening ends before anything is torn down. The value panel is then deleted here
    // explicitly, because its destructor may still send a pending edit through this page.
    juce::PelMessageManager::getInstance()->removeListener (this);
    actionMenu.reset();
    setValuePanel.reset();
}

juce::Label* KrPedalPage::getClickable (int menuType) const noexcept
{
    // Types beyond the model's labels give null: 6 and 7 do so on the KR58MK2, which has six
    // clickable labels.
    return menuType >= 0 && menuType < clickableItems.size() ? clickableItems[menuType] : nullptr;
}

void KrPedalPage::closeActionMenu() { actionMenu.reset(); }
void KrPedalPage::closeSetValuePanel() { setValuePanel.reset(); }

std::vector<uint8_t> KrPedalPage::currentPart() const { return state.getCurrentPartCopy(); }

// The copied part is a temporary that lasts until the end of this expression, long enough for
// fromPart() to read it.
PedalGroup KrPedalPage::readGroup() const { return PedalGroup::fromPart (currentPart().data()); }

void KrPedalPage::writeGroup (const PedalGroup& group)
{
    // The lock covers both fetching the pointer to the live part and writing through it. This
    // changes the local state alone; callers follow up with sendGroup().
    const juce::ScopedLock sl (state.getLock());
    group.toPart (state.getCurrentPresetPart());
}

void KrPedalPage::sendGroup()
{
    // No group is passed along, so writeGroup() has to come first or the edit is missing from what
    // goes out.
    protocol.setPedalSet();
    state.syncPresetGroup (presetlayout::SYNC_SCENE_PEDAL);
}

//==============================================================================
void KrPedalPage::handleNotification (int id, void* data, int size)
{
    if (id == NOTIFY_PRESET_REFRESH)
    {
        // Passed on as a settings change instead of calling refresh() directly, so that an open
        // value panel, which ignores the preset message, moves its thumbs too.
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PEDAL_SETTINGS_CHANGED, nullptr, 0);
    }
    else if (id == NOTIFY_PEDAL_SETTINGS_CHANGED)
    {
        refresh();
    }
    else if (id == NOTIFY_PEDAL_TYPE && data != nullptr && size >= 1)
    {
        // The first payload byte selects the picture: 0 clears it, 1 and 2 load one, and other
        // values leave the present picture in place.
        switch (*static_cast<const uint8_t*> (data))
        {
            case 0: pedalPicture->setImage ({}); break;
            case 1: pedalPicture->setImage (CommonCode::loadResourceImage ("UI_Pedal_Image_Pedal_2_png")); break;
            case 2: pedalPicture->setImage (CommonCode::loadResourceImage ("UI_Pedal_Image_Pedal_3_png")); break;
            default: break;
        }
    }
}

void KrPedalPage::refresh()
{
    // An open menu was filled from the earlier state, so it is dropped before the labels change.
    closeActionMenu();
    // One copy serves the group and both text rows, so the labels of one refresh agree with each
    // other.
    const auto part = currentPart();
    const auto g = PedalGroup::fromPart (part.data());

    const auto row1 = pedalRowTexts (mk2, part.data(), g.exp1Target);
    const auto row2 = pedalRowTexts (mk2, part.data(), g.exp2Target);
    exp1ModuleLabel->setText (row1[0], juce::dontSendNotification);
    exp1ModelLabel->setText (row1[1], juce::dontSendNotification);
    exp1ParameterLabel->setText (row1[2], juce::dontSendNotification);
    exp2ModuleLabel->setText (row2[0], juce::dontSendNotification);
    exp2ModelLabel->setText (row2[1], juce::dontSendNotification);
    exp2ParameterLabel->setText (row2[2], juce::dontSendNotification);
    switchTLabel->setText (switchLabelText ("T:", g.switchT), juce::dontSendNotification);
    switchRLabel->setText (switchLabelText ("R:", g.switchR), juce::dontSendNotification);
    // The function and option labels are created together, so one null test covers both. The
    // function text uses the masked part of the switch byte, the option text the whole byte.
    if (ctrlFunctionLabel != nullptr)
    {
        ctrlFunctionLabel->setText (switchFunctionText (g.ctrlSwitch & lowNibble), juce::dontSendNotification);
        ctrlOptionLabel->setText (ctrlOptionText (g.ctrlSwitch), juce::dontSendNotification);
    }
}

void KrPedalPage::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* l : { exp1ParameterLabel.get(), exp2ParameterLabel.get() })
        if (l->getBounds().contains (p))
        {
            CommonCode::getInstance()->showTips (l, "RightClick Adjust", tipLeft);
            return;
        }
}

void KrPedalPage::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* l : clickableItems)
        if (l->getBounds().contains (p))
            pressedItem = l;
}

void KrPedalPage::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (int type = 0; type < clickableItems.size(); ++type)
    {
        auto* l = clickableItems[type];
        // The release has to land on the label remembered at the press. Pressing one label and
        // releasing on another therefore opens nothing.
        if (! l->getBounds().contains (p) || l != pressedItem)
            continue;

        // During mouseUp, JUCE's modifiers still include the button being released, which is why
        // this test works here.
        if (e.mods.isRightButtonDown())
        {
            // Deleting an earlier panel first also sends any edit it still holds, before the new
            // panel reads the group.
            closeSetValuePanel();
            if (l == exp1ParameterLabel.get() || l == exp2ParameterLabel.get())
            {
                setValuePanel = std::make_unique<PedalValuePanel> (*this);
                // Has to happen in this same handler: the panel places its thumbs from a delayed
                // callback and reads the pedal choice then.
                setValuePanel->setFirstPedal (l == exp1ParameterLabel.get());
                addAndMakeVisible (*setValuePanel);
                CommonCode::getInstance()->hideTips();
            }
            return;
        }

        closeActionMenu();
        actionMenu = std::make_unique<PedalActionMenu> (*this);
        addAndMakeVisible (*actionMenu);
        CommonCode::getInstance()->hideTips();
        // The list opens flush under the label: the first module label at (664, 16), 26 high,
        // gives (664, 42). Nothing may use actionMenu after this call without a null check.
        actionMenu->fillActionMenu (type, l->getX(), l->getBottom()); // may close itself
        return;
    }

    // Kept as the last statement, since no member may be touched once the page is gone.
    if (! boxArea->getBounds().contains (p))
        CommonCode::getInstance()->closeOpenPanel(); // deletes this page
}

void KrPedalPage::paint (juce::Graphics& g)
{
    g.fillAll (shade);
    g.setColour (boxColour);
    g.fillRoundedRectangle (boxBounds.toFloat(), boxCorner);
}

//==============================================================================
PedalActionMenu::PedalActionMenu (KrPedalPage& o) : owner (o)
{
    // Never draws anything itself; it holds the rectangle that paint() fills in white. It has to
    // exist before setSize(), which triggers resized().
    itemBg = std::make_unique<juce::Component> ("itemBg");
    addAndMakeVisible (*itemBg);
    setSize (pageWidth, pageHeight);
    itemBg->setInterceptsMouseClicks (false, false);

    itemFont = fontPlain.withHeight (16.0f);
    // The labels are made once and refilled for each list. Label k stands for entry k, and
    // mouseUp() relies on that when it turns a label back into a choice.
    for (int i = 0; i < itemCount; ++i)
    {
        auto* l = items.add (new juce::Label ("presetName", "Name"));
        l->setFont (itemFont);
        l->setJustificationType (juce::Justification::centredLeft);
        l->setEditable (false);
        l->setColour (juce::Label::textColourId, itemText);
        l->setSize (itemWidth, itemHeight);
        l->setTopLeftPosition (itemBg->getX(), itemBg->getY() + listMargin + itemHeight * i);
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (l);
    }
}

PedalActionMenu::~PedalActionMenu() = default;

// A starting size only; fillActionMenu() sets the real place and height.
void PedalActionMenu::resized() { itemBg->setBounds (0, 0, itemWidth, 408); }

void PedalActionMenu::fillActionMenu (int type, int x, int y)
{
    menuType = type;
    const auto part = owner.currentPart();
    const auto entries = menuEntries (owner.isMk2(), (MenuType) type, PedalGroup::fromPart (part.data()), part.data());
    if (entries.empty())
    {
        owner.closeActionMenu(); // deletes this menu
        return;
    }

    setVisible (true);
    // Height is 15 per entry plus a margin of 9 above and below: 4 entries give 78 pixels, the
    // full 15 give 243.
    itemBg->setBounds (x, y, itemWidth, (int) entries.size() * itemHeight + 2 * listMargin);
    for (int k = 0; k < itemCount; ++k)
    {
        auto* l = items[k];
        if (k >= (int) entries.size())
        {
            l->setVisible (false);
            continue;
        }
        l->setVisible (true);
        l->setText (entries[(size_t) k].text, juce::dontSendNotification);
        // With the list at y 42, the third entry (k = 2) starts at 42 + 9 + 30 = 81.
        l->setTopLeftPosition (x, y + listMargin + itemHeight * k);
        l->setFont (itemFont);
        // Sets the colour that also decides whether the entry can be picked.
        l->setColour (juce::Label::textColourId, entries[(size_t) k].taken ? itemGrey : itemText);
    }
    repaint();
}

bool PedalActionMenu::isGrey (const juce::Label& l) const
{
    return l.findColour (juce::Label::textColourId) == itemGrey;
}

juce::Label* PedalActionMenu::itemAt (juce::Point<int> p) const
{
    for (auto* l : items)
        if (l->isVisible() && l->getBounds().contains (p))
            return l;
    return nullptr;
}

void PedalActionMenu::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* l : items)
        if (! isGrey (*l))
            l->setColour (juce::Label::textColourId, l->isVisible() && l->getBounds().contains (p) ? itemHover : itemText);
}

void PedalActionMenu::mouseDown (const juce::MouseEvent& e)
{
    pressedItem = nullptr;
    // A press on a taken entry or on empty space leaves pressedItem null, and the release then
    // closes the menu without a change.
    if (auto* l = itemAt (e.getEventRelativeTo (this).getPosition()); l != nullptr && ! isGrey (*l))
        pressedItem = l;
}

void PedalActionMenu::mouseUp (const juce::MouseEvent& e)
{
    auto* l = itemAt (e.getEventRelativeTo (this).getPosition());
    // The null test matters on its own: with press and release both on empty space the two
    // pointers are equal, and a comparison alone would go on to apply a choice.
    if (pressedItem == nullptr || l != pressedItem)
    {
        owner.closeActionMenu(); // deletes this menu
        return;
    }

    auto& page = owner;
    // The group is read afresh at this moment, changed by the entry's index and written back, so
    // fields the choice does not touch keep their current values. Sending and the refresh message
    // follow because both depend on the written state.
    page.writeGroup (applyMenuChoice ((MenuType) menuType, items.indexOf (l), page.readGroup()));
    page.sendGroup();
    // The page's refresh deletes this menu.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PEDAL_SETTINGS_CHANGED, nullptr, 0);
}

void PedalActionMenu::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (itemBg->getBounds().toFloat(), boxCorner);
}

//==============================================================================
PedalValuePanel::PedalValuePanel (KrPedalPage& o) : owner (o)
{
    thumbNormalImage = CommonCode::loadResourceImage ("PatchLevel_KR58_Slider_normal_png");
    thumbOverImage = CommonCode::loadResourceImage ("PatchLevel_KR58_Slider_over_png");
    thumbDownImage = CommonCode::loadResourceImage ("PatchLevel_KR58_Slider_down_png");

    background = makePicture ("UI_Pedal_Set_Value_Panel_png");
    tracks = std::make_unique<ValueTracks>();
    minimumThumb = std::make_unique<juce::ImageComponent>();
    maximumThumb = std::make_unique<juce::ImageComponent>();
    // The casts give the braced list a single element type, which the range-for needs. The order
    // matters: later children are drawn in front.
    for (juce::Component* c : { (juce::Component*) background.get(), tracks.get(), (juce::Component*) minimumThumb.get(), (juce::Component*) maximumThumb.get() })
    {
        addAndMakeVisible (c);
        c->setInterceptsMouseClicks (false, false);
    }
    background->setBounds (666, 51, 250, 123);
    tracks->setBounds (background->getBounds());
    minimumThumb->setBounds (trackStartX, 80, 15, 15);
    maximumThumb->setBounds (trackStartX, 126, 15, 15);
    minimumThumb->setImage (thumbNormalImage);
    maximumThumb->setImage (thumbNormalImage);
    setSize (pageWidth, pageHeight);

    juce::PelMessageManager::getInstance()->addListener (this);
    // After the page has chosen the pedal.
    juce::Component::SafePointer<PedalValuePanel> self (this);
    // Until this runs both thumbs rest at the start of the track. The safe pointer becomes null if
    // the panel is closed before the callback fires.
    juce::Timer::callAfterDelay (1, [self] {
        if (self != nullptr)
            self->placeThumbs();
    });
}

PedalValuePanel::~PedalValuePanel()
{
    // The timer and the notifications stop first, then the last unsent drag values go out. The
    // owner has to be alive here.
    stopTimer();
    juce::PelMessageManager::getInstance()->removeListener (this);
    sendPending();
}

void PedalValuePanel::handleNotification (int id, void*, int)
{
    if (id == NOTIFY_PEDAL_SETTINGS_CHANGED)
        placeThumbs();
}

void PedalValuePanel::placeThumbs()
{
    const auto g = owner.readGroup();
    const int minimum = firstPedal ? g.exp1Minimum : g.exp2Minimum;
    const int maximum = firstPedal ? g.exp1Maximum : g.exp2Maximum;
    // Only the horizontal place follows the value; each thumb keeps its own row.
    minimumThumb->setTopLeftPosition (thumbXForValue (minimum), minimumThumb->getY());
    maximumThumb->setTopLeftPosition (thumbXForValue (maximum), maximumThumb->getY());
}

void PedalValuePanel::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* t : { minimumThumb.get(), maximumThumb.get() })
        t->setImage (t->getBounds().contains (p) ? thumbOverImage : thumbNormalImage);
}

void PedalValuePanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* t : { minimumThumb.get(), maximumThumb.get() })
        if (t->getBounds().contains (p))
        {
            draggedThumb = t;
            t->setImage (thumbDownImage);
            break;
        }
    // A press outside the picture dismisses the panel. This stays at the end of the handler
    // because nothing of the panel exists afterwards.
    if (! background->getBounds().contains (p))
        owner.closeSetValuePanel(); // deletes this panel
}

void PedalValuePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedThumb == nullptr)
        return;
    // Half the thumb width is taken off to centre the thumb under the pointer: 15 / 2 is 7 in
    // integers, so a pointer at 800 asks for a left edge of 793 before the track limits apply.
    const int x = juce::jlimit (trackStartX, trackEndX, e.getEventRelativeTo (this).x - draggedThumb->getWidth() / 2);
    draggedThumb->setTopLeftPosition (x, draggedThumb->getY());
    commitValues();
}

void PedalValuePanel::mouseUp (const juce::MouseEvent& e)
{
    // Swaps the pressed image for the hover or normal one. The final value is then sent without
    // waiting for the timer, which later finds nothing pending.
    mouseMove (e);
    draggedThumb = nullptr;
    sendPending();
}

void PedalValuePanel::commitValues()
{
    // Only the dragged thumb's value changes: 169 pixels hold 101 values, so reading the
    // other thumb back from its place could move its value by one.
    auto g = owner.readGroup();
    // These are references into g, so the assignment below changes the group that is written back.
    auto& minimum = firstPedal ? g.exp1Minimum : g.exp2Minimum;
    auto& maximum = firstPedal ? g.exp1Maximum : g.exp2Maximum;
    if (draggedThumb == minimumThumb.get())
        minimum = (uint8_t) valueForThumbX (minimumThumb->getX());
    else if (draggedThumb == maximumThumb.get())
        maximum = (uint8_t) valueForThumbX (maximumThumb->getX());
    owner.writeGroup (g);
    // One message per drag step would flood the queue: send the latest values at most every 100 ms.
    pending = true;
    // A running timer is not restarted, since that would postpone sending for as long as the thumb
    // keeps moving. Steps at 0, 30 and 60 ms thus lead to one send at about 100 ms, carrying the
    // value of the last step.
    if (! isTimerRunning())
        startTimer (valueSendMs);
}

void PedalValuePanel::timerCallback()
{
    // JUCE timers repeat, so it is stopped here; the next drag step starts it again.
    stopTimer();
    sendPending();
}

void PedalValuePanel::sendPending()
{
    // The timer, the thumb release and the destructor all end up here, and the flag keeps them
    // from sending the same edit twice.
    if (! pending)
        return;
    pending = false;
    owner.sendGroup();
}

void PedalValuePanel::paint (juce::Graphics& g) { g.fillAll (shade); }
