/*
 * Builds the controls of one of three models, shows the stored settings in them and turns the
 * user's choices into stored bytes and device messages. The constructor fills in the pointers its
 * model needs and leaves the other label and tick pointers null, so code shared by the models
 * tests the pointer or the model first. A release on a label goes from mouseUp() through
 * showAssignMenu() to the static applyChoice(), while the ticks arrive in buttonClicked(). Display
 * runs the other way: a notification reaches handleNotification(), and refresh() or showWahType()
 * reads the values back from the shared user data.
 */
#include "panels/pedal/MicPedalPage.h"

#include "app/CommonCode.h"
#include "app/UiConstants.h"
#include "panels/pedal/PedalRules.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/PresetLayout.h"
#include "protocol/UserDataBase.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"
#include "widgets/PelToggle.h"

using namespace pedalrules;

namespace
{
const juce::Colour shade (0x70000000);
const juce::Colour boxColour (0xffebebeb);
constexpr float boxCorner = 5.0f;
constexpr int pageWidth = 980, pageHeight = 768;
constexpr int midiChannel = 1, holdMs = 5;
// Positions in the table from getMidiCCTable(), not controller numbers; sendControl() looks up the
// controller that stands there.
constexpr int entryWah = 0, entryExpTarget = 79;
// Offsets for getSystemByte() and setSystemByte(). The two below them are offsets into the current
// preset part instead, so the pairs are not interchangeable.
constexpr int footswitchModeByte = 22, s3Byte = 23;
constexpr int ctrl1Byte = 121, ctrl2Byte = 122;
constexpr int wahModule = 0;
// First positions of each kind in the ticks array: 0 to 2 footswitch modes, 3 the S3 switch, 4 to
// 7 the wah types. Handlers add a mode or type to these, so the order carries meaning.
constexpr int tickFsMode = 0, tickS3 = 3, tickWah = 4;
const int kr916WahX[] = { 679, 743, 807, 872 };
const int kr580WahX[] = { 650, 714, 778, 843 };
const int fsModeY[] = { 44, 76, 107 };
const juce::Colour captionColour (0xff333333);

/** The wah box heading and the four wah types over their ticks at x. */
void addWahCaptions (std::vector<MicPedalPage::Caption>& captions, const int* tickX, juce::Rectangle<int> picture)
{
    static const char* const types[] = { "TYPE 1", "TYPE 2", "TYPE 3", "TYPE 4" };
    captions.push_back ({ picture.withHeight (28), "WAH", true });
    // A caption is 64 wide and starts 22 left of its tick, which centres it over the 19 wide tick:
    // for x = 679 the caption spans 657 to 721 with its centre at 689, the tick's being 688.5.
    for (int i = 0; i < 4; ++i)
        captions.push_back ({ { tickX[i] - 22, 268, 64, 20 }, types[i], false });
}

} // namespace

// Keeps references to the protocol object and to its user data, so both must outlive the page.
MicPedalPage::MicPedalPage (Model m, PelMidiTransmissionBase& protocolObject)
    : model (m), protocol (protocolObject), state (protocolObject.getUserData())
{
    // Hands ownership to children and returns a plain pointer for the members to keep. That
    // pointer stays valid when the vector grows, because only the unique_ptr moves and not the
    // component.
    auto addChild = [this] (std::unique_ptr<juce::Component> c, juce::Rectangle<int> bounds, bool clicks) {
        addAndMakeVisible (*c);
        c->setBounds (bounds);
        // Without this a label or picture would take the mouse release itself, and mouseUp() of
        // the page would neither open a menu nor close the page.
        if (! clicks)
            c->setInterceptsMouseClicks (false, false);
        children.push_back (std::move (c));
        return children.back().get();
    };

    switch (model)
    {
        case Model::kr916:
            box = { 625, 0, 310, 335 };
            addChild (makePicture ("UI_Pedal_Image_KR916_1_png", { 662, 21, 240, 138 }), { 662, 21, 240, 138 }, false);
            // The cast holds because makeLabel() creates a juce::Label. Its rectangle argument is
            // not used; the bounds given to addChild() are what place the label.
            ctrl1Label = static_cast<juce::Label*> (addChild (makeLabel ({ 654, 131, 100, 20 }), { 654, 131, 100, 20 }, false));
            ctrl2Label = static_cast<juce::Label*> (addChild (makeLabel ({ 811, 131, 100, 20 }), { 811, 131, 100, 20 }, false));
            addChild (makePicture ("UI_Pedal_Image_KR580MK2_4_png", { 640, 175, 284, 146 }), { 640, 175, 284, 146 }, false);
            makeWahTicks (kr916WahX);
            // This assignment replaces the whole list, so it has to come before addWahCaptions(),
            // which appends to it.
            captions = { { { 654, 106, 100, 20 }, "CTRL 1", true }, { { 811, 106, 100, 20 }, "CTRL 2", true } };
            addWahCaptions (captions, kr916WahX, { 640, 175, 284, 146 });
            break;
        case Model::kr580mk2:
            box = { 584, 0, 333, 334 };
            addChild (makePicture ("UI_Pedal_Image_KR580MK2_1_png", {}), { 608, 24, 90, 59 }, false);
            addChild (makePicture ("UI_Pedal_Image_KR580MK2_2_png", {}), { 608, 106, 90, 47 }, false);
            expTargetLabel = static_cast<juce::Label*> (addChild (makeLabel ({}), { 608, 130, 90, 20 }, false));
            addChild (makePicture ("UI_Pedal_Image_KR580MK2_3_png", {}), { 720, 16, 180, 146 }, false);
            // The three modes share radio group 1, so setting one clears the others. The wah ticks
            // use group 2 and are independent of them.
            for (int i = 0; i < 3; ++i)
                ticks[(size_t) (tickFsMode + i)] = makeTick ({ 730, fsModeY[i], 19, 19 }, 1,
                                                             "Setting_Toggle_N_png", "Setting_Toggle_D_png");
            // Group 0 means no radio group: S3 is an on/off switch of its own.
            ticks[tickS3] = makeTick ({ 776, 130, 50, 20 }, 0, "UI_Pedal_Toggle_Off_png", "UI_Pedal_Toggle_On_png");
            addChild (makePicture ("UI_Pedal_Image_KR580MK2_4_png", {}), { 611, 175, 284, 146 }, false);
            makeWahTicks (kr580WahX);
            captions = { { { 608, 108, 90, 20 }, "EXP", true },
                         { { 720, 18, 180, 20 }, "FS", true },
                         { { 755, 43, 142, 20 }, "PRESET DN / UP", false },
                         { { 755, 75, 142, 20 }, "SCENE DN / UP", false },
                         { { 755, 106, 142, 20 }, "SCENE DN / PRESET UP", false },
                         { { 740, 130, 34, 20 }, "S3", true } };
            addWahCaptions (captions, kr580WahX, { 611, 175, 284, 146 });
            break;
        case Model::kr212:
            box = { 647, 0, 270, 112 };
            addChild (makePicture ("UI_Pedal_Image_KR212_1_png", {}), { 667, 21, 110, 72 }, false);
            addChild (makePicture ("UI_Pedal_Image_KR212_2_png", {}), { 808, 30, 86, 50 }, false);
            expTargetLabel = static_cast<juce::Label*> (addChild (makeLabel ({}), { 808, 54, 86, 20 }, false));
            captions = { { { 808, 32, 86, 20 }, "EXP", true } };
            break;
    }

    setSize (pageWidth, pageHeight);

    choiceMenu.lookAndFeel.setFonts (fontPlain.withHeight (18.0f), fontBold.withHeight (18.0f), 18);
    choiceMenu.lookAndFeel.setCornerSize (5);
    choiceMenu.lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfeffffff));
    choiceMenu.lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff333333));
    choiceMenu.lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xfff4cc10));
    choiceMenu.lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff333333));

    // Registered only after the controls exist, since refresh() uses the model's tick pointers
    // without testing them.
    juce::PelMessageManager::getInstance()->addListener (this);
    // Fills the new controls through the same path as a later change; until it is handled the
    // labels show the "---" from makeLabel().
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PEDAL_SETTINGS_CHANGED, nullptr, 0);
}

MicPedalPage::~MicPedalPage()
{
    // The manager would otherwise go on calling a destroyed page.
    juce::PelMessageManager::getInstance()->removeListener (this);
}

std::unique_ptr<juce::Label> MicPedalPage::makeLabel (juce::Rectangle<int>)
{
    auto l = std::make_unique<juce::Label> (juce::String(), "---");
    l->setFont (fontPlain.withHeight (18.0f));
    l->setJustificationType (juce::Justification::centred);
    l->setEditable (false);
    l->setColour (juce::Label::textColourId, juce::Colours::black);
    // Long names are squeezed to as little as 70 % of their width before they are cut short.
    l->setMinimumHorizontalScale (0.7f);
    return l;
}

std::unique_ptr<juce::ImageComponent> MicPedalPage::makePicture (const char* resource, juce::Rectangle<int>)
{
    auto i = std::make_unique<juce::ImageComponent>();
    // The picture fills its bounds exactly, without keeping its proportions, so the bounds chosen
    // by the caller decide its shape.
    i->setImage (CommonCode::loadResourceImage (resource), juce::RectanglePlacement::stretchToFit);
    return i;
}

// Unlike the children made through addChild, a tick takes clicks and reports them to
// buttonClicked(). The page owns it through children; the returned pointer is for lookup only.
PelToggle* MicPedalPage::makeTick (juce::Rectangle<int> bounds, int group, const char* off, const char* on)
{
    auto t = std::make_unique<PelToggle> (juce::String());
    t->setDrawMode (PelToggle::drawnFromPictures);
    t->setImages (CommonCode::loadResourceImage (off), CommonCode::loadResourceImage (on));
    if (group != 0)
        t->setRadioGroupId (group);
    t->addListener (this);
    addAndMakeVisible (*t);
    t->setBounds (bounds);
    // Has to be read before the move below, which leaves t empty.
    auto* raw = t.get();
    children.push_back (std::move (t));
    return raw;
}

void MicPedalPage::makeWahTicks (const int* x)
{
    for (int i = 0; i < 4; ++i)
        ticks[(size_t) (tickWah + i)] = makeTick ({ x[i], 295, 19, 19 }, 2, "Setting_Toggle_N_png", "Setting_Toggle_D_png");
}

juce::Label* MicPedalPage::getChoiceLabel (int index) const noexcept
{
    if (model == Model::kr916)
        return index == 0 ? ctrl1Label : index == 1 ? ctrl2Label : nullptr;
    return index == 0 ? expTargetLabel : nullptr;
}

PelToggle* MicPedalPage::getTick (int index) const noexcept
{
    return index >= 0 && index < (int) ticks.size() ? ticks[(size_t) index] : nullptr;
}

// Sends nothing when the table is too short for the entry, when the controller found is negative
// or when there is no engine. For example, with a table of 79 entries entryExpTarget (79) is out
// of range and controller stays -1. Static, so that applyChoice() can use it without a page.
void MicPedalPage::sendControl (UserDataBase& state, int tableEntry, int value)
{
    int controller = -1;
    {
        // The lock covers just the table lookup and is released before the message is sent.
        const juce::ScopedLock sl (state.getLock());
        if (tableEntry < state.getModel().midiTableSize)
            controller = state.getMidiCCTable()[tableEntry];
    }
    if (auto* engine = PelMidi::getInstance()->engine; engine != nullptr && controller >= 0)
        engine->sendControlChange (midiChannel, controller, value, false, holdMs, true);
}

//==============================================================================
void MicPedalPage::showAssignMenu (juce::Component* label)
{
    // Accepts only this page's own labels. Pointers of absent labels are null and cannot match, as
    // label itself is not null here.
    if (label == nullptr || (label != expTargetLabel && label != ctrl1Label && label != ctrl2Label))
        return;

    std::vector<MenuItem> items;
    if (model == Model::kr916)
    {
        // The menu needs the function of the edited switch, to tick it, and that of the other
        // switch, to disable what is taken there; hence the swapped arguments for CTRL 2.
        const int a = state.getCurrentPartByte (ctrl1Byte), b = state.getCurrentPartByte (ctrl2Byte);
        items = label == ctrl1Label ? kr916FunctionMenu (a, b) : kr916FunctionMenu (b, a);
    }
    else
    {
        items = expTargetMenu (state.getCurrentPartByte (state.getModel().layout.pedalModule));
    }

    // The same menu object serves each label, so the items of the previous opening must go first.
    choiceMenu.clear();
    for (const auto& item : items)
        choiceMenu.addItem (item.id, item.text, item.enabled, item.ticked);

    // The menu can outlive the page (closed by the toolbar or a disconnection while the menu is
    // open): the callback keeps only what the choice needs, and acts only on the device the
    // menu was opened for.
    choiceMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (label),
                              ConnectionGuard().bind ([m = model, &p = protocol, choice = choiceOf (label)] (int result) {
                                  applyChoice (m, p, choice, result);
                              }));
}

// Changes the stored byte only; sending it and telling the listeners is left to the caller. The
// part is looked up under the same lock as the write.
void MicPedalPage::writePartByte (UserDataBase& state, int offset, uint8_t value)
{
    const juce::ScopedLock sl (state.getLock());
    state.getCurrentPresetPart()[offset] = value;
}

// Turns the label into a value that can outlive it. On kr916 whatever is not the CTRL 1 label
// counts as CTRL 2, so callers pass one of the two.
MicPedalPage::Choice MicPedalPage::choiceOf (const juce::Component* label) const noexcept
{
    if (model != Model::kr916)
        return Choice::expTarget;
    return label == ctrl1Label ? Choice::ctrl1 : Choice::ctrl2;
}

void MicPedalPage::applyChoice (juce::Component* label, int result)
{
    applyChoice (model, protocol, choiceOf (label), result);
}

void MicPedalPage::applyChoice (Model kind, PelMidiTransmissionBase& transmission, Choice choice, int result)
{
    // Menu ids are the stored value plus one, because a popup menu reports 0 when dismissed. Id 24
    // therefore stores 23, and id 1 stores 0, the "---" choice.
    if (result <= 0)
        return;

    auto& data = transmission.getUserData();
    if (kind == Model::kr916)
    {
        // setPedalSet() is passed no value, so the byte has to be stored before the call.
        writePartByte (data, choice == Choice::ctrl1 ? ctrl1Byte : ctrl2Byte, (uint8_t) (result - 1));
        transmission.setPedalSet();
    }
    else
    {
        const auto target = (uint8_t) (result - 1);
        // The target's offset comes from the model's layout, whereas the CTRL offsets above are
        // fixed. The stored value and the value sent to the device are the same number.
        writePartByte (data, data.getModel().layout.pedalModule, target);
        if (kind == Model::kr580mk2)
            data.syncPresetGroup (presetlayout::SYNC_SCENE_PEDAL);
        sendControl (data, entryExpTarget, target);
    }
    // Posted even if the page that opened the menu is gone; a page that is open then updates its
    // labels from the stored bytes.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PEDAL_SETTINGS_CHANGED, nullptr, 0);
}

// Finds the control by comparing pointers. Ticks the model lacks are null and match no button, so
// one handler serves the models.
void MicPedalPage::buttonClicked (juce::Button* b)
{
    for (int i = 0; i < 3; ++i)
        if (b == ticks[(size_t) (tickFsMode + i)])
        {
            state.setSystemByte (footswitchModeByte, (uint8_t) i);
            protocol.setSystemSet();
        }
    if (b == ticks[tickS3])
    {
        state.setSystemByte (s3Byte, b->getToggleState() ? 1 : 0);
        protocol.setSystemSet();
    }

    // Wah types count from 1 while ticks count from 0: the tick at index 4 is type 1 and the one
    // at index 7 is type 4.
    for (int n = 1; n <= 4; ++n)
        if (b == ticks[(size_t) (tickWah + n - 1)])
        {
            state.setModuleType (wahModule, (uint8_t) n);
            // Sends the type read back from the state, so the device gets what is stored.
            sendControl (state, entryWah, state.getModuleType (wahModule));
        }
}

//==============================================================================
void MicPedalPage::handleNotification (int id, void* data, int size)
{
    // Footswitch mode and S3 are system bytes shown only on kr580mk2, so the other models ignore
    // changes to the system settings.
    if (id == NOTIFY_PEDAL_SETTINGS_CHANGED || (id == NOTIFY_SYSTEM_SETTINGS_CHANGED && model == Model::kr580mk2))
    {
        refresh();
    }
    else if (id == NOTIFY_MIDI_CC_RECEIVED && model != Model::kr212 && data != nullptr && size >= (int) sizeof (int))
    {
        // The controller number sits in bits 8 to 15 of the int: 0x1540 gives 0x15, which is 21.
        // The size test above makes sure a whole int can be read.
        const int controller = (*static_cast<const int*> (data) >> 8) & 0xff;
        const juce::ScopedLock sl (state.getLock());
        // Updates the wah ticks alone. A full refresh() would also close a menu the user has open.
        if (controller == state.getMidiCCTable()[entryWah])
            showWahType();
    }
}

void MicPedalPage::refresh()
{
    // An open menu was filled from the earlier values. This closes the application's other popup
    // menus as well; a dismissed choice has result 0 and changes nothing.
    juce::PopupMenu::dismissAllActiveMenus();

    if (expTargetLabel != nullptr)
        expTargetLabel->setText (expTargetText (state.getCurrentPartByte (state.getModel().layout.pedalModule)),
                                 juce::dontSendNotification);
    // Both CTRL labels are created together, so testing one is enough.
    if (ctrl1Label != nullptr)
    {
        ctrl1Label->setText (kr916FunctionText (state.getCurrentPartByte (ctrl1Byte)), juce::dontSendNotification);
        ctrl2Label->setText (kr916FunctionText (state.getCurrentPartByte (ctrl2Byte)), juce::dontSendNotification);
    }
    if (model == Model::kr580mk2)
    {
        // A mode outside 0 to 2 has no tick, and the ticks then stay as they are. Setting without
        // a notification keeps the display update from being sent back to the device as a click.
        const int mode = state.getSystemByte (footswitchModeByte);
        if (mode >= 0 && mode <= 2)
            ticks[(size_t) (tickFsMode + mode)]->setToggleState (true, juce::dontSendNotification);
        ticks[tickS3]->setToggleState (state.getSystemByte (s3Byte) != 0, juce::dontSendNotification);
    }
    // On kr212 the wah ticks are null, and showWahType() does not test for that.
    if (model != Model::kr212)
        showWahType();
}

void MicPedalPage::showWahType()
{
    const int type = state.getModuleType (wahModule);
    // Other types, 0 included, leave the ticks unchanged; for a valid one the radio group clears
    // the previous tick.
    if (type >= 1 && type <= 4)
        ticks[(size_t) (tickWah + type - 1)]->setToggleState (true, juce::dontSendNotification);
}

void MicPedalPage::mouseUp (const juce::MouseEvent& e)
{
    // Brings the position into page coordinates, the ones the labels' bounds and box are given in.
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* l : { ctrl1Label, ctrl2Label, expTargetLabel })
        if (l != nullptr && l->getBounds().contains (p))
        {
            showAssignMenu (l);
            return;
        }
    // Must stay the last statement, as no member may be touched after it. On kr212 the box is 112
    // high, so a release at y = 111 within its width keeps the page and one at y = 112 closes it.
    if (! box.contains (p))
        CommonCode::getInstance()->closeOpenPanel(); // deletes this page
}

// The captions lie on top of the pictures, which are child components; drawn in paint() they would
// be covered.
void MicPedalPage::paintOverChildren (juce::Graphics& g)
{
    g.setColour (captionColour);
    for (const auto& c : captions)
    {
        g.setFont (c.heading ? fontBold.withHeight (16.0f).boldened() : fontPlain.withHeight (13.0f));
        g.drawFittedText (c.text, c.area, juce::Justification::centred, 1, 0.8f);
    }
}

void MicPedalPage::paint (juce::Graphics& g)
{
    // The shade is translucent, so what lies behind the page stays visible but darker around the
    // box.
    g.fillAll (shade);
    g.setColour (boxColour);
    g.fillRoundedRectangle (box.toFloat(), boxCorner);
}
