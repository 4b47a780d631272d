// The signal-chain editors against a simulated KR58MK2 and KR58: edits reach the device
// state, the bus and the device; changes from the device reach the editor.

#include <gtest/gtest.h>

#include "app/core/ChainEditorMath.h"
#include "panels/editor/KrPopupMenu.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "protocol/SysexCodec.h"
#include "support/sim/BusRecorder.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/MouseEvents.h"

using editortest::EditorHarness;

using testsupport::mouse;
using testsupport::click;
using testsupport::drag;
using testsupport::centreOf;

using testsupport::lastValueOf;
using testsupport::findControl;

namespace
{
// Counts the messages sent for one controller, whatever their values; the pairs are (controller,
// value).
int countOf (const std::vector<std::pair<int, int>>& changes, int controller)
{
    return (int) std::count_if (changes.begin(), changes.end(), [controller] (auto& c) { return c.first == controller; });
}
} // namespace

TEST (ChainEditorDevice, KnobTurnStoresSendsTheTableControllerCoalescedAndPostsTheChange)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();
    sim::BusRecorder bus;

    // The DLY block is selected: its "1. ANALOG DELAY" editor is open.
    auto* knob = findControl<PelKnob> (editor.getElementControls(), "7 2");
    ASSERT_NE (knob, nullptr);
    // The second number in the knob's ID is the offset for both lookups: knob "7 2" has its
    // controller at table index 54 + 2 and its value in part byte 62 + 2.
    const int controller = h.controllerAt (54 + 2);

    // Both ends are included, so this makes 60 - 10 + 1 = 51 changes, the count expected on the
    // bus.
    for (int v = 10; v <= 60; ++v)
        knob->setValue ((float) v, true);

    EXPECT_EQ (h.state().getCurrentPresetValueByMidiCC ((uint8_t) controller, false), 60);
    EXPECT_EQ (h.state().getCurrentPartByte (62 + 2), 60);
    EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 51);
    // The payload packs the pair as the controller times 256 plus the value; with controller 74 it
    // would be 74 * 256 + 60 = 19004.
    EXPECT_EQ (bus.entries().back().intPayload(), controller * 256 + 60);

    // Sending runs behind the edits, so the device's list is read only after the queue has been
    // sent and answered.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto changes = h.controlChanges();
    // Coalescing may drop steps on the way but not the last one: the device must end at 60, as the
    // editor does.
    EXPECT_EQ (lastValueOf (changes, controller), 60);
    EXPECT_GE (countOf (changes, controller), 1);
    EXPECT_LT (countOf (changes, controller), 51) << "a fast turn is coalesced";
}

TEST (ChainEditorDevice, EffectModelChoiceSwitchesTheBlockOnTheDevice)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();
    auto& popup = *editor.getEffectModelPopup();

    // A right click on the DLY block opens its list with the current model in bold.
    auto* dly = editor.getBlock (iMODULE_DLY);
    click (editor, centreOf (dly), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (popup.getCurrentModule(), iMODULE_DLY);
    EXPECT_EQ (popup.getSelectedItem(), 1);
    // The label index is the model number: label 2 shows model 2, and choosing it makes the module
    // type 2.
    const auto* item = popup.getItemLabels()[2];
    ASSERT_TRUE (item->isVisible());
    EXPECT_EQ (item->getText(), "2. DIGITAL DELAY");

    // Made after the right click, so that only what the choice itself posts is counted.
    sim::BusRecorder bus;
    click (popup, item->getBounds().getCentre());
    EXPECT_EQ (h.state().getModuleType (iMODULE_DLY), 2);
    EXPECT_EQ (h.state().getSelectedModule(), iMODULE_DLY);
    EXPECT_GE (bus.count (NOTIFY_PRESET_REFRESH), 1);
    EXPECT_EQ (dly->getName(), "2. DIGITAL DELAY");
    EXPECT_NE (findControl<PelKnob> (editor.getElementControls(), "7 0"), nullptr);

    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto changes = h.controlChanges();
    ASSERT_GE (changes.size(), 2u);
    // The selection goes out first, with the module as its value, and then the model on the
    // module's own controller. The size check above keeps the index size() - 2 from wrapping.
    EXPECT_EQ (changes[changes.size() - 2], std::make_pair ((int) h.controllerAt (78), (int) iMODULE_DLY));
    EXPECT_EQ (changes.back(), std::make_pair ((int) h.controllerAt (iMODULE_DLY), 2));
}

TEST (ChainEditorDevice, ModuleSwitchedOffAndOnByItsPedal)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();

    // A button and a light share the ID "101 7"; the type given to findControl decides which of
    // the two comes back.
    auto* pedal = findControl<juce::ImageButton> (editor.getElementControls(), "101 7");
    ASSERT_NE (pedal, nullptr);
    const int controller = h.controllerAt (iMODULE_DLY);

    editor.buttonClicked (pedal);
    EXPECT_FALSE (h.state().isModuleOn (iMODULE_DLY));
    // Switching off keeps the model number, so switching on again can restore the same effect.
    EXPECT_EQ (h.state().getModuleType (iMODULE_DLY), 1);
    EXPECT_FLOAT_EQ (editor.getBlock (iMODULE_DLY)->getImageOpacity(), 0.3f);
    auto* light = findControl<PelToggle> (editor.getElementControls(), "101 7");
    ASSERT_NE (light, nullptr);
    EXPECT_FALSE (light->getToggleState());
    ASSERT_TRUE (h.gatheredSentAndAnswered()); // queued changes of one controller coalesce: let the first go out

    // Looked up again rather than reused, so the test does not depend on the button outliving the
    // first switch.
    pedal = findControl<juce::ImageButton> (editor.getElementControls(), "101 7");
    ASSERT_NE (pedal, nullptr);
    editor.buttonClicked (pedal);
    EXPECT_TRUE (h.state().isModuleOn (iMODULE_DLY));
    EXPECT_FLOAT_EQ (editor.getBlock (iMODULE_DLY)->getImageOpacity(), 1.0f);

    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto changes = h.controlChanges();
    ASSERT_GE (changes.size(), 2u);
    // Off is the model number with 0x40 set: model 1 gives 0x41 when off and plain 0x01 when on.
    EXPECT_EQ (changes[changes.size() - 2], std::make_pair (controller, 0x41));
    EXPECT_EQ (changes.back(), std::make_pair (controller, 0x01));
}

TEST (ChainEditorDevice, BlockDraggedToTheEndSendsTheNewOrder)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();

    // On screen the cabinet follows the amplifier: WAH CMP EFX AMP IR EQ GATE MOD DLY RVB S/R VOL.
    auto* wah = editor.getBlock (iMODULE_WAH);
    ASSERT_EQ (editor.getChainBlocks()[0], wah);
    EXPECT_EQ (editor.getChainBlocks()[4], editor.getBlock (iMODULE_IR));

    const auto start = centreOf (wah);
    // The last point lies 700 pixels to the right in an editor 734 wide, which takes the block to
    // the end of the chain; the points between make it a drag with several moves.
    drag (editor, start, { start.translated (200, 0), start.translated (500, 0), start.translated (700, 0) });

    EXPECT_EQ (editor.getChainBlocks().getLast(), wah);
    // The first entry, WAH's 0, goes to the end and the other eleven each move up one place. The 9
    // in fourth place is the IR block, which was fifth on screen before the drag.
    const uint8_t expected[] = { 1, 2, 3, 9, 4, 5, 6, 7, 8, 10, 11, 0 };
    EXPECT_EQ (h.state().getCurrentPresetModuleOrderCopy(), std::vector<uint8_t> (std::begin (expected), std::end (expected)));
    EXPECT_EQ (h.state().getCurrentPresetLinkFlags() & 0x03, 0x03) << "MOD, DLY, RVB are still neighbours";

    ASSERT_TRUE (h.gatheredSentAndAnswered());
    // The whole message is 20 bytes: six in front, the twelve of the order, the link flags and the
    // closing 0xF7.
    std::vector<uint8_t> message { 0xF0, 0x43, 0x58, 0x70, 0x0D, 0x01 };
    message.insert (message.end(), std::begin (expected), std::end (expected));
    message.push_back (h.state().getCurrentPresetLinkFlags());
    message.push_back (0xF7);
    bool sent = false;
    // Other messages reach the device too, so each one is tried. The size is compared first
    // because std::equal reads as many bytes as the expected message has.
    for (const auto& m : h.received())
        sent |= m.getRawDataSize() == (int) message.size()
                && std::equal (message.begin(), message.end(), m.getRawData());
    EXPECT_TRUE (sent);

    // Held while the simulated device's preset is read, down to the end of the test; nothing after
    // it may wait for the device.
    const auto lock = h.kr.device->lockState();
    const auto* devicePart = h.kr.profile().currentPreset.data();
    EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), devicePart + editortest::moduleOrderByte));
}

TEST (ChainEditorDevice, SceneButtonSwitchesTheSceneAndReadsThePresetBack)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();
    auto* scene2 = static_cast<PelToggle*> (editor.getChildByMember ("sceneButton2"));
    auto* scene1 = static_cast<PelToggle*> (editor.getChildByMember ("sceneButton1"));
    EXPECT_TRUE (scene1->getToggleState());

    sim::BusRecorder bus;
    click (editor, centreOf (scene2));
    EXPECT_TRUE (scene2->getToggleState());
    EXPECT_FALSE (scene1->getToggleState());
    // The index counts from zero, so the second button gives 1, which is also the value the device
    // receives.
    EXPECT_EQ (h.state().getCurrentSceneIndex(), 1);
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_REFRESH));

    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (80)), 1);

    // The scene that is on already: nothing.
    const auto before = h.controlChanges().size();
    click (editor, centreOf (scene2));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.controlChanges().size(), before);
}

TEST (ChainEditorDevice, MicrophoneDraggedOneStepToTheEdge)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();

    // Close the DLY editor first: the microphone does not move while a block editor is open.
    auto* shade = editor.getChildByMember ("editorShade");
    ASSERT_TRUE (shade->isVisible());
    // As constructed, the shade covers the editor from y 204 down and the block editor's
    // background spans x 217 to 517, so this point hits the shade beside the open block editor.
    click (editor, { 20, 700 });
    EXPECT_FALSE (shade->isVisible());

    auto* mic = editor.getChildByMember ("micImage");
    ASSERT_TRUE (mic->isVisible());
    // The microphone's place is checked relative to its stand, so the test holds wherever the
    // stand is laid out.
    const auto stand = editor.getChildByMember ("micHolderImage")->getPosition();
    EXPECT_EQ (mic->getPosition(), stand + juce::Point<int> (122, 41)) << "the preset has it in the middle";

    const auto start = centreOf (mic);
    // The pointer travels 45 pixels but the microphone ends 28 to the right, 122 to 150: it takes
    // fixed places and does not follow the pointer.
    drag (editor, start, { start.translated (15, 0), start.translated (31, 0), start.translated (45, 0) });

    const int controller = h.controllerAt (67);
    EXPECT_EQ (h.state().getCurrentPresetValueByMidiCC ((uint8_t) controller, false), 2);
    EXPECT_EQ (mic->getPosition(), stand + juce::Point<int> (150, 41));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (lastValueOf (h.controlChanges(), controller), 2);
}

TEST (ChainEditorDevice, ChangesFromTheDeviceReachTheControls)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();
    sim::BusRecorder bus;

    // A knob turned on the device.
    const int controller = h.controllerAt (54 + 1);
    h.kr.device->sendUnsolicited (juce::MidiMessage::controllerEvent (1, controller, 77));
    // The change arrives later and not within the call above, so the knob is looked at only after
    // the bus has reported it.
    ASSERT_TRUE (bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED));
    auto* knob = findControl<PelKnob> (editor.getElementControls(), "7 1");
    ASSERT_NE (knob, nullptr);
    EXPECT_FLOAT_EQ (knob->getValue(), 77.0f);

    // Another preset chosen on the device.
    h.kr.device->sendUnsolicited (juce::MidiMessage::programChange (1, 9));
    // The same number 9 that the device sent is used for the text and the name, without an offset.
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_REFRESH));
    EXPECT_EQ (static_cast<juce::Label*> (editor.getChildByMember ("presetLabel"))->getText(),
               h.state().getPresetNumberText (9) + " " + h.state().getPresetName (9));

    // The device's current preset changed and announced.
    bus.clear();
    {
        // The inner braces release the lock before the notification is sent, so the device is free
        // to answer when the preset is read back.
        const auto lock = h.kr.device->lockState();
        auto& preset = h.kr.profile().currentPreset;
        // Written into the part of each of the three scenes, partSize bytes apart, so the result
        // does not depend on which scene is on.
        for (int scene = 0; scene < 3; ++scene)
        {
            preset[(size_t) (scene * editortest::partSize + iMODULE_AMP)] = 1;      // "1. JAZZ CLEAN"
            preset[(size_t) (scene * editortest::partSize + iMODULE_IR)] = 0;       // "BYPASS"
        }
    }
    // Changing the simulated memory tells the editor nothing; this announcement is what makes it
    // fetch the preset.
    h.kr.device->sendUnsolicited (sim::KrFamilyProfile::notification (sysex::CMD_CURRENT_PRESET, sysex::SUB_GET, { 9, 0, 1 }));
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_REFRESH));
    EXPECT_EQ (editor.getBlock (iMODULE_AMP)->getName(), "1. JAZZ CLEAN");
    // Type 0 is the bypass of the IR block, and with it the cabinet picture goes away.
    EXPECT_FALSE (editor.getChildByMember ("cabinetImage")->isVisible());
}

TEST (ChainEditorDevice, Kr58EditorEditsTheKr58State)
{
    EditorHarness h (sim::krKr58());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58>();

    // The lookup gives null for a member that this model does not have, so a test shared by both
    // models would have to check it first.
    EXPECT_EQ (editor.getChildByMember ("stompButton1"), nullptr);
    EXPECT_EQ (editor.getChildByMember ("sceneButton1")->getY(), 10);

    auto* knob = findControl<PelKnob> (editor.getElementControls(), "7 0");
    ASSERT_NE (knob, nullptr);
    knob->setValue (42.0f, true);
    // Knob "7 0" has offset 0, so its controller is at table index 54 itself, as on the KR58MK2.
    EXPECT_EQ (h.state().getCurrentPresetValueByMidiCC (h.controllerAt (54), false), 42);
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (54)), 42);
}
