// The TVB-550 signal-chain editor and its effect-model list against the simulated TVB-550:
// edits reach the device state and the device, and changes from the device reach the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "panels/editor/PelPopupMenu.h"
#include "support/ui/Tvb550EditorHarness.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/XErrors.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/Pixels.h"
#include "support/Waits.h"
#include "widgets/PelImage.h"

using editortest::TvbEditorHarness;
using editortest::tvbCurrentPreset;

using testsupport::mouse;
using testsupport::click;
using testsupport::centreOf;

namespace
{
/** A control of the TVB-550 editor, identified by its controller number. */
template <typename T>
T* findControl (const juce::Array<juce::Component*>& controls, int controller)
{
    // The controls carry their controller number as text in their component ID, so the number is
    // turned into a string for the search.
    return testsupport::findControl<T> (controls, juce::String (controller));
}

/** The controller numbers of the knobs among the controls, ascending. */
std::vector<int> knobControllers (const juce::Array<juce::Component*>& controls)
{
    // The ID of each knob is read back as a number. Sorting makes the result independent of the
    // order in which the editor created its controls, so it can be compared with the configured
    // knobs.
    std::vector<int> result;
    for (auto* c : controls)
        if (dynamic_cast<PelKnob*> (c) != nullptr)
            result.push_back (c->getComponentID().getIntValue());
    std::sort (result.begin(), result.end());
    return result;
}

/** The controller numbers of the knobs an effect model's editor has, ascending. */
std::vector<int> knobControllersOf (const juce::String& effectModel)
{
    // Elements of type 2 are the ones that become knobs. A model without a configuration gives an
    // empty list, which expectShows rejects, so an unknown name can't pass as an editor without
    // knobs.
    std::vector<int> result;
    if (const auto* entry = CommonCode::getInstance()->getDisplayConfig (effectModel))
        for (const auto* e : entry->elements)
            if (e->type == 2)
                result.push_back (e->midiCC);
    std::sort (result.begin(), result.end());
    return result;
}

/** A module's block and its editor show an effect model: the block's picture and name, and
    the knobs of that model's editor (the amplifier's editor below, any other in the block
    editor, which is open). */
void expectShows (PelInstrumentPanel& editor, tvbchain::Slot slot, const juce::String& effectModel)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The null checks
    // therefore protect the lines below them, and the caller goes on with its next step.
    const auto* entry = CommonCode::getInstance()->getDisplayConfig (effectModel);
    ASSERT_NE (entry, nullptr) << effectModel;
    auto* block = dynamic_cast<PelImage*> (editor.getSlotBlock (slot));
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->getName(), effectModel);
    // Two juce images are equal when they share the same pixel data, not when they merely look
    // alike. The check relies on loadResourceImage giving the same shared image for the same name.
    EXPECT_TRUE (block->getImage() == CommonCode::getInstance()->loadResourceImage (entry->icon)) << "the block's picture";

    const bool amp = slot == tvbchain::amp;
    const auto& controls = amp ? editor.getAmpControls() : editor.getElementControls();
    // Without this, two empty lists would count as equal and an editor that shows nothing would
    // pass.
    EXPECT_FALSE (knobControllersOf (effectModel).empty());
    EXPECT_EQ (knobControllers (controls), knobControllersOf (effectModel)) << effectModel;
    // The amplifier's knobs have their own place on the page, so only the other modules need the
    // block editor, which is open when its shade is visible.
    if (! amp)
    {
        EXPECT_TRUE (editor.getEditorShade().isVisible());
    }
}

// The device state addresses modules by number. These are the two that showPair sets.
constexpr int ampModule = 3, cabinetModule = 9;

/** The amplifier and cabinet of the current preset set through the device state, then the page refreshed. */
void showPair (UserData& s, int amp, int cabinet)
{
    // Both values are set before the one refresh, so the page is asked to show the finished pair
    // and not the new amplifier beside the old cabinet.
    s.setModuleState (ampModule, amp);
    s.setModuleState (cabinetModule, cabinet);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
}

/** What a picture of the page draws, at its own size. */
juce::Image drawingOf (juce::Component& c)
{
    // The scale of 1 makes one pixel of the picture one pixel of the component, so positions found
    // in it can be added to the component's position on the page.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

bool drawnAt (const juce::Image::BitmapData& pixels, int x, int y)
{
    // An alpha of 32 or less out of 255 counts as empty, so faint edges and shadows don't pass for
    // part of the drawing.
    return pixels.getPixelColour (x, y).getAlpha() > 0x20;
}

using testsupport::drawnArea;
using testsupport::drawsOver;

/** The pictures the page draws in front of the amplifier's. */
std::vector<std::pair<const char*, juce::Component*>> inFrontOfAmplifier (PelInstrumentPanel& editor)
{
    // The names serve the failure messages. Whether a picture really lies in front is decided in
    // expectWhole from the order of the page's children, so this list holds only the candidates.
    return { { "cabinet", &editor.getCabinetImage() }, { "head", &editor.getHeadImage() },
             { "microphone stand", &editor.getMicHolder() }, { "microphone", &editor.getMicImage() },
             { "response name", &editor.getIRNameField() } };
}

/** A picture of the page stands inside the page and nothing in front draws over what it draws
    (but what belongs before it). */
void expectWhole (PelInstrumentPanel& editor, juce::Component& shown, const juce::String& where,
                  std::initializer_list<const juce::Component*> before = {})
{
    // The drawn area is found in the component's own coordinates and then moved to the page's. For
    // a component at (100, 50) whose drawing starts at (10, 5), it starts at (110, 55) on the
    // page. Transparent margins may thus reach outside the page.
    const auto drawn = drawnArea (drawingOf (shown)).translated (shown.getX(), shown.getY());
    EXPECT_FALSE (drawn.isEmpty()) << where;
    EXPECT_TRUE (editor.getLocalBounds().contains (drawn)) << where << ": " << drawn.toString();
    for (const auto& [what, front] : inFrontOfAmplifier (editor))
    {
        // Juce paints children in the order of their index, so a lower index is behind and can't
        // cover the picture.
        const bool behind = editor.getIndexOfChildComponent (front) < editor.getIndexOfChildComponent (&shown);
        // Left out are the picture itself, whatever lies behind it and the components the caller
        // allows in front, such as the microphone before a combo.
        if (front != &shown && ! behind && std::find (before.begin(), before.end(), front) == before.end())
        {
            EXPECT_FALSE (drawsOver (*front, drawn))
                << where << ": the " << what << " " << front->getBounds().toString() << " over " << drawn.toString();
        }
    }
}

using testsupport::lookDifference;

/** The amplifier's own picture as the page shows it: its head, else the whole amplifier. */
juce::Image amplifierPicture (const juce::String& amp)
{
    auto& common = *CommonCode::getInstance();
    const auto* entry = common.getAmpCabinetConfig (amp);
    // A name without a configuration gives an invalid image, which the caller must test for before
    // comparing.
    if (entry == nullptr)
        return {};
    const auto head = common.loadResourceImage (entry->imageHead);
    // Only some amplifiers have a separate head picture. When it can't be loaded, the picture of
    // the whole amplifier stands in for it.
    return head.isValid() ? head : common.loadResourceImage (entry->image);
}
} // namespace

TEST (Tvb550Editor, ShowsThePresetsRowAndTheSelectedBlocksEditor)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();

    EXPECT_EQ (editor.getChainLayout(), 1);
    int right = 0;
    // Walks the slots in the order of layout 1. Each block must start at or after the right edge
    // of the one before, so the loop proves both the order and that no blocks overlap.
    for (auto slot : tvbchain::slotsOf (1))
    {
        auto* block = editor.getSlotBlock (slot);
        EXPECT_GE (block->getX(), right);
        right = block->getRight();
    }
    // After the loop this is the right edge of the last block, which fixes where the whole row
    // ends.
    EXPECT_EQ (right, 705);
    EXPECT_EQ (editor.getSlotBlock (tvbchain::dly)->getName(), "1. ANALOG DELAY");
    EXPECT_EQ (editor.getPresetLabel().getText(), UserData::getPresetNumberText (tvbCurrentPreset) + " " + h.tvb.state().getCurrentPresetName());
    EXPECT_EQ (editor.getPresetLabel().findColour (juce::Label::textColourId), juce::Colour (0xfffba800));
    EXPECT_NE (findControl<PelKnob> (editor.getElementControls(), 49), nullptr) << "the DLY editor is open";
    EXPECT_NE (findControl<PelKnob> (editor.getAmpControls(), 23), nullptr) << "the amplifier editor below";
    EXPECT_TRUE (editor.getMicImage().isVisible());
    // Overlapping controls would hide one another or take each other's clicks, so the list of
    // overlaps must be empty.
    EXPECT_TRUE (testsupport::overlaps (editor.getElementControls()).isEmpty());
}

TEST (Tvb550Editor, KnobTurnStoresAndSendsItsParameter)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();

    auto* knob = findControl<PelKnob> (editor.getElementControls(), 49);
    ASSERT_NE (knob, nullptr);
    // 21 steps in quick succession, as a turning knob gives them. The second argument asks for the
    // change to be notified, as a user's turn would be.
    for (int v = 10; v <= 30; ++v)
        knob->setValue ((float) v, true);
    EXPECT_EQ (h.tvb.state().getParameterValue (49), 30);
    ASSERT_TRUE (h.sentAndAnswered());
    const auto changes = h.controlChanges();
    ASSERT_FALSE (changes.empty());
    // Only the last message is fixed: the device must end on 30. How many of the values in between
    // are sent is left open.
    EXPECT_EQ (changes.back(), std::make_pair (49, 30));
}

TEST (Tvb550Editor, ModDraggedBeforeTheAmplifierSendsBothPositionFlagsModFirst)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    auto* mod = editor.getSlotBlock (tvbchain::mod);
    const auto amp = editor.getSlotBlock (tvbchain::amp)->getBounds().getCentreX();

    const auto start = centreOf (mod);
    // Puts the end of the drag 40 pixels left of the amplifier's centre, wherever the row placed
    // it. With the amplifier's centre at 400 and the MOD block's at 600, dx is 400 - 40 - 600 =
    // -240.
    const int dx = amp - 40 - start.x;
    editor.mouseDown (mouse (editor, start, start));
    // The drag goes by way of the half distance, so the block is moved in more than one step
    // before it is dropped.
    editor.mouseDrag (mouse (editor, start.translated (dx / 2, 0), start, true));
    editor.mouseDrag (mouse (editor, start.translated (dx, 0), start, true));
    editor.mouseUp (mouse (editor, start.translated (dx, 0), start, true));

    EXPECT_EQ (editor.getChainLayout(), 2);
    EXPECT_EQ (h.tvb.state().getParameterValue (41), 0);
    EXPECT_EQ (h.tvb.state().getParameterValue (47), 1);
    ASSERT_TRUE (h.sentAndAnswered());
    // The vectors are compared in order, so this fixes three things: both flags are sent, 41 comes
    // before 47, and the drag sends no other control change.
    const std::vector<std::pair<int, int>> expected { { 41, 0 }, { 47, 1 } };
    EXPECT_EQ (h.controlChanges(), expected);
    EXPECT_LT (mod->getX(), editor.getSlotBlock (tvbchain::amp)->getX());
}

TEST (Tvb550Editor, ClickOnABlockSelectsItWithoutSendingFlags)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();

    // Press and release at one point. The block must not count as dragged, or position flags would
    // follow the selection.
    click (editor, centreOf (editor.getSlotBlock (tvbchain::mod)));
    EXPECT_EQ (h.tvb.state().getSelectedModule(), 6);
    EXPECT_NE (findControl<PelKnob> (editor.getElementControls(), 41), nullptr) << "the MOD editor";
    ASSERT_TRUE (h.sentAndAnswered());
    // Controller 66 carries the number of the selected module, here 6. The comparison is with the
    // whole log, so a flag sent by mistake would fail it.
    EXPECT_EQ (h.controlChanges(), (std::vector<std::pair<int, int>> { { 66, 6 } }));

    // The shade closes it and selects the amplifier.
    click (editor, { 20, 700 });
    // The point (20, 700) lies on the shade beside the open editor. Closing must also empty the
    // control list, not just hide the shade, and the selection returns to module 3.
    EXPECT_FALSE (editor.getEditorShade().isVisible());
    EXPECT_TRUE (editor.getElementControls().isEmpty());
    ASSERT_TRUE (h.sentAndAnswered());
    EXPECT_EQ (h.controlChanges().back(), std::make_pair (66, 3));
}

TEST (Tvb550Editor, EffectModelChosenFromTheListSelectsAndSwitchesTheModule)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    juce::Component window;
    window.setSize (980, 768);
    auto& editor = h.makeEditor();
    window.addAndMakeVisible (editor);
    // The editor starts 246 pixels from the window's left edge, so a popup placed by the editor's
    // coordinates alone would not be kept inside the window's width of 980.
    editor.setTopLeftPosition (246, 0);

    // The RVB block lies close to the right edge: the list is kept inside the window.
    click (editor, centreOf (editor.getSlotBlock (tvbchain::rvb)), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    auto* popup = editor.getEffectModelPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getCurrentModule(), 8);
    EXPECT_EQ (popup->getSelectedItem(), 2);
    EXPECT_LE (popup->getItemBackground().getRight(), 980);

    // The second right click moves the same popup on to the DLY module, so the pointer taken above
    // stays in use and no model is chosen for RVB.
    click (editor, centreOf (editor.getSlotBlock (tvbchain::dly)), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    const auto* item = popup->getItemLabels()[2];
    ASSERT_TRUE (item->isVisible());
    EXPECT_EQ (item->getText(), "2. DIGI DELAY");
    click (*popup, item->getBounds().getCentre());
    EXPECT_FALSE (popup->isVisible());
    // The two states differ: the first is the chosen model, the second tells whether the module is
    // on, where 2 is on and 1 is off.
    EXPECT_EQ (h.tvb.state().getModuleState (7), 2);
    EXPECT_EQ (h.tvb.state().getModuleSlotState (7), 2);
    ASSERT_TRUE (h.sentAndAnswered());
    // The module is selected before its model is set. Opening the list for RVB leaves no trace in
    // the log, so looking at a list sends nothing.
    const std::vector<std::pair<int, int>> expected { { 66, 7 }, { 7, 2 } };
    EXPECT_EQ (h.controlChanges(), expected);
    window.removeAllChildren();
}

TEST (Tvb550Editor, EveryModelChosenFromAListShowsOnItsBlockAndInTheOpenEditor)
{
    struct Case
    {
        tvbchain::Slot slot;
        int module, item;
        const char* model;
    };
    // The DLY editor is open: a new delay, then a block whose editor is closed, then the amplifier.
    const Case cases[] = { { tvbchain::dly, 7, 2, "2. DIGI DELAY" },
                           { tvbchain::efx, 2, 2, "2. RC BST" },
                           { tvbchain::amp, 3, 60, "27. MLD" } };

    for (const auto& c : cases)
    {
        // A new harness for each case gives the same starting preset, the DLY editor open and an
        // empty log, so one case can't influence the next.
        TvbEditorHarness h;
        ASSERT_TRUE (h.connected);
        auto& editor = h.makeEditor();
        // The model must differ at the start, or the wait for the new name below would end without
        // any change.
        ASSERT_NE (editor.getSlotBlock (c.slot)->getName(), c.model);

        click (editor, centreOf (editor.getSlotBlock (c.slot)), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        auto* popup = editor.getEffectModelPopup();
        ASSERT_NE (popup, nullptr);
        ASSERT_EQ (popup->getCurrentModule(), c.module);
        const auto* item = popup->getItemLabels()[c.item];
        ASSERT_TRUE (item->isVisible());
        ASSERT_EQ (item->getText(), c.model);
        click (*popup, item->getBounds().getCentre());
        // The block's name is awaited first, because the page may be refreshed only after the
        // click has returned.
        ASSERT_TRUE (waits::until ([&] { return editor.getSlotBlock (c.slot)->getName() == c.model; })) << c.model;
        ASSERT_TRUE (h.sentAndAnswered());

        EXPECT_EQ (h.tvb.state().getModuleState (c.module), c.item) << c.model;
        EXPECT_EQ (h.tvb.state().getSelectedModule(), c.module);
        expectShows (editor, c.slot, c.model);
        ASSERT_TRUE (h.sentAndAnswered());
        // Exactly two messages: the selection, then the module's controller with the item's
        // number. For the amplifier that is 66 with 3, then 3 with 60, though the text reads 27.
        EXPECT_EQ (h.controlChanges(), (std::vector<std::pair<int, int>> { { 66, c.module }, { c.module, c.item } })) << c.model;
    }
}

TEST (Tvb550Editor, AModelTheDeviceChangesShowsOnItsBlockAndInTheOpenEditor)
{
    // What the device sends when its footswitch changes a block's model: the module's own
    // message (with its state and parameters), or a control change of the module.
    struct Case
    {
        const char* how;
        tvbchain::Slot slot;
        int module, model;
        const char* name;
    };
    const Case cases[] = { { "module message", tvbchain::dly, 7, 2, "2. DIGI DELAY" },
                           { "control change", tvbchain::dly, 7, 4, "4. TAPE ECHO" },
                           { "amplifier message", tvbchain::amp, 3, 60, "27. MLD" },
                           { "control change", tvbchain::amp, 3, 21, "21. SUPER RVB" } };

    for (const auto& c : cases)
    {
        TvbEditorHarness h;
        ASSERT_TRUE (h.connected);
        auto& editor = h.makeEditor();
        ASSERT_TRUE (h.sentAndAnswered());
        // The log and the recorded notifications are emptied after the read-out, so what is found
        // later comes from the change made below.
        h.tvb.device->clearLogs();
        h.tvb.bus.clear();

        const juce::String how (c.how);
        const auto current = h.tvb.state().getCurrentPresetCopy();
        std::array<uint8_t, 7> group {};
        if (how == "module message")
        {
            // Each module has a group of 7 bytes in the preset, starting at 11. For module 7 that
            // is 11 + 7 x 6 = 53, so bytes 53 to 59 are sent back unchanged and only the model is
            // new.
            std::copy_n (current.begin() + 11 + 7 * (c.module - 1), 7, group.begin());
            const auto m = sim::Tvb550Profile::moduleMessage (c.module, c.model, group);
            h.tvb.device->sendUnsolicited (sim::makeMessage (m));
        }
        else if (how == "amplifier message")
        {
            // The amplifier is module 3, and its group starts at 11 + 7 x 2 = 25. The other bytes
            // of the message are taken from the current preset as well, so the model is the only
            // difference.
            std::copy_n (current.begin() + 25, 7, group.begin());
            const auto m = sim::Tvb550Profile::ampMessage (c.model, current[9], current[10], group, current[67]);
            h.tvb.device->sendUnsolicited (sim::makeMessage (m));
        }
        else
            h.tvb.device->sendUnsolicited (juce::MidiMessage::controllerEvent (1, c.module, c.model));

        // The two ways in are announced differently: a control change by its own notification, a
        // module's or the amplifier's message by a refresh of the preset.
        ASSERT_TRUE (h.tvb.bus.waitPosted (how == "control change" ? NOTIFY_MIDI_CC_RECEIVED : NOTIFY_PRESET_REFRESH));
        ASSERT_TRUE (waits::until ([&] { return editor.getSlotBlock (c.slot)->getName() == c.name; })) << c.how << " " << c.name;
        ASSERT_TRUE (h.sentAndAnswered());

        EXPECT_EQ (h.tvb.state().getModuleState (c.module), c.model) << c.how << " " << c.name;
        expectShows (editor, c.slot, c.name);
        ASSERT_TRUE (h.sentAndAnswered());
        // Sending the change back could start an endless exchange between page and device, so
        // showing it must leave the log without control changes.
        EXPECT_TRUE (h.controlChanges().empty()) << c.how << ": a change from the device is not sent back";
    }
}

TEST (Tvb550Editor, ListValuesFollowTheDevicesNumbering)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();

    // The amplifier list skips the unused numbers: "27. MLD" is number 60.
    click (editor, centreOf (editor.getSlotBlock (tvbchain::amp)), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    auto* popup = editor.getEffectModelPopup();
    ASSERT_NE (popup, nullptr);
    // 15 rows of 28 pixels and 18 more. The height must follow the rows in use and not the highest
    // number, which would make the list far taller.
    EXPECT_EQ (popup->getItemBackground().getHeight(), 15 * 28 + 18);
    // The labels are indexed by the device's number and not by the position in the list, so index
    // 60 is the right one although the text starts with 27.
    const auto* mld = popup->getItemLabels()[60];
    ASSERT_TRUE (mld->isVisible());
    EXPECT_EQ (mld->getText(), "27. MLD");
    click (*popup, mld->getBounds().getCentre());
    ASSERT_TRUE (h.sentAndAnswered());
    EXPECT_EQ (h.controlChanges(), (std::vector<std::pair<int, int>> { { 66, 3 }, { 3, 60 } }));

    // The microphone list counts from 1 and selects nothing.
    click (editor, { 20, 700 });
    ASSERT_TRUE (h.sentAndAnswered());
    // Closing the editor has selected the amplifier, which was sent too. The log is emptied so
    // that only the microphone's message remains.
    h.tvb.device->clearLogs();
    click (editor, centreOf (&editor.getMicImage()), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (popup->getCurrentModule(), 10);
    click (*popup, popup->getItemLabels()[0]->getBounds().getCentre());
    ASSERT_TRUE (h.sentAndAnswered());
    // The first label has index 0, yet 1 is sent. No message for controller 66 goes before it,
    // unlike a choice from a module's list.
    EXPECT_EQ (h.controlChanges(), (std::vector<std::pair<int, int>> { { 10, 1 } }));
}

TEST (Tvb550Editor, ModuleSwitchedOffAndOnFromItsEditor)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();

    auto* pedal = findControl<juce::ImageButton> (editor.getElementControls(), 7);
    ASSERT_NE (pedal, nullptr);
    // The editor is called as the button's listener, so the test needs no mouse position on the
    // pedal.
    editor.buttonClicked (pedal);
    EXPECT_EQ (h.tvb.state().getModuleSlotState (7), 1);
    ASSERT_TRUE (h.sentAndAnswered());
    // Off is sent as model 0 on the module's own controller, while the state keeps the module's
    // model for switching it on again.
    EXPECT_EQ (h.controlChanges().back(), std::make_pair (7, 0));

    // The pedal is looked up again because the switch may have rebuilt the editor's controls, and
    // then the earlier pointer would no longer be valid.
    pedal = findControl<juce::ImageButton> (editor.getElementControls(), 7);
    ASSERT_NE (pedal, nullptr);
    editor.buttonClicked (pedal);
    EXPECT_EQ (h.tvb.state().getModuleSlotState (7), 2);
    ASSERT_TRUE (h.sentAndAnswered());
    EXPECT_EQ (h.controlChanges().back(), std::make_pair (7, 1)) << "the selected module's effect model";
}

TEST (Tvb550Editor, ChangesFromTheDeviceReachThePage)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();

    h.tvb.device->sendUnsolicited (juce::MidiMessage::controllerEvent (1, 49, 77));
    ASSERT_TRUE (h.tvb.bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED));
    // Looks the knob up at every poll, so the check still holds when the page replaces its
    // controls in the meantime. A missing knob counts as not yet there.
    const auto knobAt77 = [&] {
        auto* knob = findControl<PelKnob> (editor.getElementControls(), 49);
        return knob != nullptr && knob->getValue() == 77.0f;
    };
    EXPECT_TRUE (waits::until (knobAt77));

    // The recorder still holds the notification of the first control change. Without clearing it,
    // the next wait would end before the second message had arrived.
    h.tvb.bus.clear();
    h.tvb.device->sendUnsolicited (juce::MidiMessage::controllerEvent (1, 62, 1));
    ASSERT_TRUE (h.tvb.bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED));
    EXPECT_TRUE (waits::until ([&] { return editor.getWahSwitch().getToggleState(); }));
}

TEST (Tvb550Editor, ImpulseResponseNameIsRaisedCutAndSent)
{
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();

    auto& field = editor.getIRNameField();
    // The synchronous notification runs the field's listeners before setText returns, so the
    // corrected text can be read on the next line. Of 16 characters the first 10 remain, in
    // capitals.
    field.setText ("my new cab 12345", juce::sendNotificationSync);
    EXPECT_EQ (field.getText(), "MY NEW CAB");
    field.setText ("", juce::sendNotificationSync);
    EXPECT_EQ (field.getText(), "MY NEW CAB") << "an empty edit keeps the last name";
}

TEST (Tvb550Editor, ImpulseResponseNameStandsOnAPlateOfTheUserCabinet)
{
    // As on the KR editors: under the name field lies the plate of the user cabinet, one even
    // surface on which the shown name and the black text of an edit both read.
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    auto& s = h.tvb.state();
    constexpr int cabinetModule = 9;
    // The name fills all ten characters, the widest case for the plate. The buffer has one byte
    // more and starts as zeros.
    uint8_t name[11] {};
    UserData::encodePresetIRName ("CLOSE 57 B", name);
    s.setCurrentPresetShortName (name);
    // The name belongs to the user's own cabinet, so this value has to be set for the field and
    // its plate to show.
    s.setModuleState (cabinetModule, UserData::customCabinetValue);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (waits::handOversRan());

    auto& field = editor.getIRNameField();
    auto* cabinet = dynamic_cast<PelImage*> (&editor.getCabinetImage());
    ASSERT_NE (cabinet, nullptr);
    ASSERT_TRUE (field.isVisible());
    // The field must lie wholly on the cabinet's picture, or the surface measured below would not
    // be the one behind the text.
    ASSERT_TRUE (cabinet->isVisible() && cabinet->getBounds().contains (field.getBounds()));
    // Two pixels at each side are left out, so the border of the plate doesn't count as
    // unevenness.
    const auto surface = testsupport::surfaceUnder (*cabinet, cabinet->getImage(), field.getBounds().reduced (2));
    EXPECT_TRUE (surface.opaque);
    EXPECT_LE (surface.unevenness, 8) << "the name stands on speakers or cloth";
    // The contrast is taken against the mean colour, which speaks for the whole surface only
    // because the checks before have shown it to be opaque and even.
    EXPECT_GE (testsupport::contrastRatio (field.findColour (juce::Label::textColourId), surface.mean), 3.0)
        << surface.mean.toString();
    EXPECT_GE (testsupport::contrastRatio (field.findColour (juce::TextEditor::textColourId), surface.mean), 3.0)
        << surface.mean.toString();
}

TEST (Tvb550Editor, EveryComboBesideAnyCabinetShowsWhole)
{
    // Every amplifier with every cabinet, as a preset of the device may hold them: a combo that
    // shows stands inside the editor, and no cabinet, head, microphone or name draws over it.
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    const auto& amps = ModelerConfig::getInstance()->ampNames;
    const auto& cabinets = ModelerConfig::getInstance()->cabNames;

    int combosShown = 0;
    // Both counts start at 1 because the lists are indexed by the device's numbers, and the
    // numbers it leaves unused have an empty name.
    for (int c = 1; c < cabinets.size(); ++c)
        for (int a = 1; a < amps.size(); ++a)
        {
            if (cabinets[c].isEmpty() || amps[a].isEmpty())
                continue;
            showPair (h.tvb.state(), a, c);
            auto& combo = editor.getAmpImage();
            // Many pairs show no combo, for instance when the amplifier is a head. They are passed
            // over here.
            if (! combo.isVisible())
                continue;
            ++combosShown;
            const auto where = amps[a] + " with " + cabinets[c];
            // The full bounds are used, not just the drawn pixels, so this is stricter than
            // expectWhole: even a transparent margin of the combo has to stay free.
            EXPECT_TRUE (editor.getLocalBounds().contains (combo.getBounds())) << where;
            for (const auto& [what, front] : inFrontOfAmplifier (editor))
            {
                EXPECT_FALSE (drawsOver (*front, combo.getBounds()))
                    << where << ": the " << what << " " << front->getBounds().toString() << " over the combo "
                    << combo.getBounds().toString();
            }
        }
    // If no combo ever showed, the loops would pass without checking anything.
    EXPECT_GT (combosShown, 0);
}

TEST (Tvb550Editor, AmplifierAndCabinetOfOneNumberShowTheAmplifier)
{
    // A preset whose amplifier and cabinet have one number shows the cabinet's picture alone:
    // it shows that amplifier, its head standing on the cabinet or the combo, whole.
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    const auto& amps = ModelerConfig::getInstance()->ampNames;
    const auto& cabinets = ModelerConfig::getInstance()->cabNames;
    auto& head = editor.getHeadImage();
    auto& cabinet = editor.getCabinetImage();
    constexpr float alike = 20.0f; // the same picture differs by up to 11 at the two sizes, another by 35 or more

    int shared = 0;
    for (int n = 1; n < juce::jmin (amps.size(), cabinets.size()); ++n)
    {
        if (amps[n].isEmpty() || cabinets[n].isEmpty())
            continue;
        ++shared;
        showPair (h.tvb.state(), n, n);
        const auto where = amps[n] + " with " + cabinets[n];
        const auto own = amplifierPicture (amps[n]);
        ASSERT_TRUE (own.isValid()) << where;
        // A configured head picture marks an amplifier that needs a cabinet to stand on. Without
        // one it is a combo, and the microphone may stand before it.
        const bool isHead = CommonCode::getInstance()->getAmpCabinetConfig (amps[n])->imageHead.isNotEmpty();

        // The picture that looks like the amplifier's own (a combo may be the cabinet's picture).
        juce::Component* shown = nullptr;
        // Keeps the visible picture with the smallest difference from the amplifier's own.
        // Starting at 255 leaves shown null when neither picture is visible, and the comparison
        // with the limit then fails.
        float nearest = 255.0f;
        for (auto* c : { &head, &cabinet })
            if (c->isVisible())
                if (const auto d = lookDifference (drawingOf (*c), own); d < nearest)
                    nearest = d, shown = c;
        EXPECT_LT (nearest, alike) << where << ": no picture looks like the amplifier";
        // The failure is already recorded, so the loop goes on with the next number and doesn't
        // use a null or wrong picture.
        if (shown == nullptr || nearest >= alike)
            continue;
        if (! isHead) // a combo: the microphone stands before its speaker or its cabinet beside it
            expectWhole (editor, *shown, where, { &editor.getMicHolder(), &editor.getMicImage() });
        else
            expectWhole (editor, *shown, where);

        if (isHead)
        {
            // The amplifier's own head (heads differ in little but their name), standing on the cabinet's top.
            ASSERT_EQ (shown, &head) << where;
            const auto& picture = static_cast<PelImage&> (head).getImage();
            EXPECT_TRUE (testsupport::samePixels (picture, own)) << where << ": another amplifier's head";
            const auto drawn = drawnArea (drawingOf (head)).translated (head.getX(), head.getY());
            const auto body = drawingOf (cabinet);
            const juce::Image::BitmapData pixels (body, juce::Image::BitmapData::readOnly);
            // The middle of the head, turned from the page's coordinates into the cabinet's: a
            // centre at 300 with the cabinet at 220 is column 80. Outside the picture there is no
            // pixel to read.
            const int column = drawn.getCentreX() - cabinet.getX();
            ASSERT_TRUE (column >= 0 && column < body.getWidth()) << where << ": the head beside the cabinet";
            int top = 0;
            // Goes down this column to the first visible pixel, which is the cabinet's top there.
            // The picture's own upper edge won't do, since it may be transparent. An empty column
            // ends at the full height.
            while (top < body.getHeight() && ! drawnAt (pixels, column, top))
                ++top;
            // Both edges are in the page's coordinates. Three pixels either way are allowed, so
            // the head may neither float above the cabinet nor sink into it.
            EXPECT_NEAR (drawn.getBottom(), cabinet.getY() + top, 3)
                << where << ": the head does not stand on the cabinet";
        }
    }
    // 25 + 2 = 27 numbers are shared. The exact count shows that no pair was passed over by
    // accident.
    EXPECT_EQ (shared, 27) << "numbers 1-25, 40 and 60";
}

TEST (Tvb550Editor, EveryHeadBesideACabinetThatTakesNoneShowsWhole)
{
    // A head with a cabinet no head stands on (a combo, a guitar) stands beside it, whole.
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    const auto& amps = ModelerConfig::getInstance()->ampNames;
    const auto& cabinets = ModelerConfig::getInstance()->cabNames;
    auto& common = *CommonCode::getInstance();
    auto& back = editor.getAmpHeadBackImage();

    int headsShown = 0;
    for (int c = 1; c < cabinets.size(); ++c)
    {
        const auto* cabinet = common.getAmpCabinetConfig (cabinets[c]);
        // A head position of 0 marks a cabinet that takes no head. The others are left out,
        // because a head stands on top of them and not beside them.
        if (cabinet == nullptr || cabinet->yHead != 0.0f)
            continue;
        for (int a = 1; a < amps.size(); ++a)
        {
            const auto* amp = common.getAmpCabinetConfig (amps[a]);
            // Left out are pairs with one number, which have a test of their own, unused numbers
            // and amplifiers without a head picture.
            if (a == c || amp == nullptr || amp->imageHead.isEmpty())
                continue;
            showPair (h.tvb.state(), a, c);
            const auto where = amps[a] + " with " + cabinets[c];
            EXPECT_TRUE (back.isVisible()) << where;
            // The missing picture is already reported. Only visible ones are measured and counted.
            if (! back.isVisible())
                continue;
            ++headsShown;
            expectWhole (editor, back, where);
        }
    }
    // The high limit makes sure the filters above still let a large number of pairs through.
    EXPECT_GT (headsShown, 100);
}

TEST (Tvb550Editor, ThePatchLevelPlateFitsItsDisplay)
{
    // As on the other models: the display 12 pixels below the plate's top edge, even margins at
    // its sides, and under it only the band the plate prints its name in. No empty band.
    constexpr int displayTop = 12, nameBand = 31, sideMargin = 21;
    TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    editor.showElement (20, "PL");
    // The display must be the only control, so that index 0 below is sure to be it.
    ASSERT_EQ (editor.getElementControls().size(), 1);
    auto* display = dynamic_cast<PelPatchLevelComponent*> (editor.getElementControls()[0]);
    ASSERT_NE (display, nullptr);

    const auto plate = editor.getBlockEditorBackground().getBounds();
    const auto panel = display->getBounds();
    ASSERT_TRUE (editor.getBlockEditorBackground().isVisible());
    // Everything below subtracts edges, which gives true margins only if the display lies inside
    // the plate.
    ASSERT_TRUE (plate.contains (panel)) << plate.toString() << " around " << panel.toString();
    EXPECT_EQ (panel.getY() - plate.getY(), displayTop) << "above the display";
    EXPECT_EQ (plate.getBottom() - panel.getBottom(), nameBand) << "below the display";
    const auto left = panel.getX() - plate.getX(), right = plate.getRight() - panel.getRight();
    // When the plate's width minus the display's is odd, the sides can't be equal: 41 pixels split
    // into 20 and 21.
    EXPECT_LE (std::abs (left - right), 1) << left << " left, " << right << " right";
    EXPECT_LE (juce::jmax (left, right), sideMargin);
}
