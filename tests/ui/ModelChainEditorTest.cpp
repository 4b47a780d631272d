// The signal-chain editors, effect-model lists and preset side lists of KR916, KR580MK2 and
// KR212 against their simulated devices: edits reach the device state and the device, and
// changes from the device reach the editor.

#include <gtest/gtest.h>

#include <functional>

#include "app/core/ChainModelRules.h"
#include "panels/editor/KrPopupMenu.h"
#include "panels/editor/PelInstrumentPanelKR212.h"
#include "panels/editor/PelInstrumentPanelKR580MK2.h"
#include "panels/editor/PelInstrumentPanelKR916.h"
#include "panels/editor/PelSidePanelKR212.h"
#include "panels/editor/PelSidePanelKR580MK2.h"
#include "panels/editor/PelSidePanelKR916.h"
#include "protocol/SysexCodec.h"
#include "protocol/UserDataKR212.h"
#include "support/sim/BusRecorder.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/MouseEvents.h"
#include "AmpViewSupport.h"

using editortest::EditorHarness;

using testsupport::mouse;
using testsupport::click;
using testsupport::drag;
using testsupport::centreOf;

using testsupport::lastValueOf;
using testsupport::findControl;

namespace
{
/** One model of the three: how to make its editor and side list, and its table entries. */
struct ModelCase
{
    const char* name;
    // The case is kept as a function and called when a test builds its harness, so these constants
    // can be set up without running any simulator code.
    sim::KrModelCase (*model)();
    // The return type is the common base class, which lets one test body run against the three
    // editors. The harness keeps the editor; callers get a reference.
    std::function<KrChainEditor& (EditorHarness&)> makeEditor;
    std::function<KrSidePanel& (EditorHarness&)> makeSideList;
    // Index for controllerAt: the controller found there carries the row place of the selected
    // block.
    int selectedEntry;
    int sceneEntry;  ///< -1: no scenes
};

// KR916 has its selection and scene entries one lower than KR580MK2, 77 and 79 against 78 and 80,
// so a test must take them from the case and not write them out.
const ModelCase kr916 { "KR916", sim::krKr916,
                        [] (EditorHarness& h) -> KrChainEditor& { return h.makeEditor<PelInstrumentPanelKR916>(); },
                        [] (EditorHarness& h) -> KrSidePanel& { return h.makeSideList<PelSidePanelKR916>(); }, 77, 79 };
const ModelCase kr580mk2 { "KR580MK2", sim::krKr580Mk2,
                           [] (EditorHarness& h) -> KrChainEditor& { return h.makeEditor<PelInstrumentPanelKR580MK2>(); },
                           [] (EditorHarness& h) -> KrSidePanel& { return h.makeSideList<PelSidePanelKR580MK2>(); }, 78, 80 };
const ModelCase kr212 { "KR212", sim::krKr212,
                        [] (EditorHarness& h) -> KrChainEditor& { return h.makeEditor<PelInstrumentPanelKR212>(); },
                        [] (EditorHarness& h) -> KrSidePanel& { return h.makeSideList<PelSidePanelKR212>(); }, 78, -1 };

// Held as pointers, so a test can recognise a model by address, as in c == &kr212.
const ModelCase* const allModels[] = { &kr916, &kr580mk2, &kr212 };

/** The system-exclusive messages the device received with this command and sub-command. */
std::vector<juce::MidiMessage> sysexOf (const EditorHarness& h, uint8_t command, uint8_t sub)
{
    // Raw byte 0 is the 0xF0 status, the command is byte 4, the sub-command byte 5, and the
    // payload starts at byte 6. The length test comes first, so short messages are not read past
    // their end. The result covers the whole record of the harness; to count the effect of one
    // step, compare the sizes before and after it.
    std::vector<juce::MidiMessage> result;
    for (const auto& m : h.received())
        if (m.isSysEx() && m.getRawDataSize() > 6 && m.getRawData()[4] == command && m.getRawData()[5] == sub)
            result.push_back (m);
    return result;
}

std::vector<int> rowOf (const KrChainEditor& editor)
{
    // Blocks do not tell their module here, so each one is matched by address against getBlock.
    // The result lists module numbers from left to right, and an index into it is the row place
    // that the device is sent as the selection.
    std::vector<int> row;
    for (auto* block : editor.getChainBlocks())
        for (int module = 0; module < iMODULE_COUNT; ++module)
            if (editor.getBlock (module) == block)
                row.push_back (module);
    return row;
}
} // namespace

TEST (ModelChainEditor, ShowsTheModelsBlocksInThePresetsRowWithTheSelectedBlocksEditor)
{
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);

        EXPECT_EQ (editor.getBlock (iMODULE_WAH), nullptr) << "no WAH block";
        EXPECT_EQ (editor.getBlock (chainrules::patchLevelModule)->getName(), "PL");
        EXPECT_EQ (editor.getBlockLabel (chainrules::patchLevelModule)->getText(), "PL");
        // KR212 has a fixed row given by the chain rules, while the other two take their row from
        // the order stored in the preset.
        const std::vector<int> expected = c == &kr212 ? chainrules::kr212Chain (false)
                                                      : std::vector<int> (std::begin (editortest::laterRow),
                                                                          std::end (editortest::laterRow));
        EXPECT_EQ (rowOf (editor), expected);

        // Left to right without overlap, inside the editor.
        int right = 0;
        // The variable carries the right edge of the previous block. Blocks may touch but not
        // overlap, and after the loop it holds the edge of the last one for the width check.
        for (auto* block : editor.getChainBlocks())
        {
            EXPECT_GE (block->getX(), right);
            right = block->getRight();
        }
        EXPECT_LE (right, editor.getWidth());

        EXPECT_EQ (editor.getBlock (iMODULE_DLY)->getName(), "1. ANALOG DELAY");
        EXPECT_EQ (editor.getBlock (iMODULE_AMP)->getName(), "10. PLEXI 100");
        // The id is the module followed by the knob number, the same pair that getMidiCCNumber
        // takes as iMODULE_DLY and 1.
        EXPECT_NE (findControl<PelKnob> (editor.getElementControls(), "7 1"), nullptr) << "the DLY editor is open";
        EXPECT_FALSE (editor.getAmpControls().isEmpty()) << "the AMP editor stays built below";
    }
}

TEST (ModelChainEditor, PatchLevelBlockShowsItsTileAtHalfSizeOnTheRow)
{
    // The PL tile is drawn twice the block's size: 45 x 65 like the row's other small blocks,
    // standing on the row's line above its label.
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);

        const auto* block = editor.getBlock (chainrules::patchLevelModule);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (block->getWidth(), 45);
        EXPECT_EQ (block->getHeight(), 65);
        const auto* label = editor.getBlockLabel (chainrules::patchLevelModule);
        ASSERT_NE (label, nullptr);
        // The label starts exactly where the block ends, and sharing its bottom edge with DLY puts
        // the block on the common line of the row.
        EXPECT_EQ (block->getBottom(), label->getY());
        EXPECT_EQ (block->getBottom(), editor.getBlock (iMODULE_DLY)->getBottom());
    }
}

TEST (ModelChainEditor, KnobTurnStoresAndSendsTheTableController)
{
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);

        auto* knob = findControl<PelKnob> (editor.getElementControls(), "7 1");
        ASSERT_NE (knob, nullptr);
        // The controller comes from the device state's table, not from a constant, because the
        // assignment is data. A result of 0 or less would make the later comparison meaningless,
        // so it stops the test.
        const int controller = h.state().getMidiCCNumber (iMODULE_DLY, 1);
        ASSERT_GT (controller, 0);

        // The 31 steps imitate a turning knob, with notification on so that the editor reacts to
        // each. Only the last value is compared, so the test does not demand that every step is
        // sent.
        for (int v = 10; v <= 40; ++v)
            knob->setValue ((float) v, true);

        // The state must hold the value at once; what went to the device can be read only after
        // the wait below.
        EXPECT_EQ (h.state().getCurrentPresetValueByMidiCC ((uint8_t) controller, false), 40);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        EXPECT_EQ (lastValueOf (h.controlChanges(), controller), 40);
    }
}

TEST (ModelChainEditor, EffectModelChosenFromTheListSelectsTheBlockByItsPlaceAndSwitchesIt)
{
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);
        auto& popup = *editor.getEffectModelPopup();

        // The MOD block: at row place 6 on every model's row here.
        auto* mod = editor.getBlock (iMODULE_MOD);
        // A right click on a block opens the list of its effect models and leaves the choice to a
        // second click inside the popup.
        click (editor, centreOf (mod), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ (popup.getCurrentModule(), iMODULE_MOD);
        EXPECT_EQ (popup.getSelectedItem(), 1);
        // Rows are indexed by effect type, so index 2 is the entry whose text starts with "2.",
        // and the selected index 1 is the type the block has now.
        const auto* item = popup.getItemLabels()[2];
        ASSERT_TRUE (item->isVisible());
        EXPECT_EQ (item->getText(), "2. CLASSIC CHORUS");

        click (popup, item->getBounds().getCentre());
        EXPECT_FALSE (popup.isVisible());
        EXPECT_EQ (h.state().getModuleType (iMODULE_MOD), 2);
        // The selection is the block's place in the row, not its module number. The two can differ
        // for other blocks or after a reorder, so the place is looked up in the row.
        const int place = chainrules::positionOf (rowOf (editor), iMODULE_MOD);
        EXPECT_EQ (place, 6);
        EXPECT_EQ (h.state().getSelectedModule(), place);
        EXPECT_EQ (mod->getName(), "2. CLASSIC CHORUS");

        ASSERT_TRUE (h.gatheredSentAndAnswered());
        const auto changes = h.controlChanges();
        // The next line reads the entry before the last; with fewer than two changes the unsigned
        // subtraction would wrap around.
        ASSERT_GE (changes.size(), 2u);
        // The selection goes out before the new type, so these two are the last messages, in this
        // order.
        EXPECT_EQ (changes[changes.size() - 2], std::make_pair ((int) h.controllerAt (c->selectedEntry), place));
        EXPECT_EQ (changes.back(), std::make_pair ((int) h.controllerAt (iMODULE_MOD), 2));
    }
}

TEST (ModelChainEditor, ModuleSwitchedOffAndOnFromItsEditor)
{
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);
        // A module's own entry carries its type and its on/off state in one value, so switching
        // needs no separate controller.
        const int controller = h.controllerAt (iMODULE_DLY);

        auto* pedal = findControl<juce::ImageButton> (editor.getElementControls(), "101 7");
        ASSERT_NE (pedal, nullptr);
        editor.buttonClicked (pedal);
        EXPECT_FALSE (h.state().isModuleOn (iMODULE_DLY));
        EXPECT_FLOAT_EQ (editor.getBlock (iMODULE_DLY)->getImageOpacity(), 0.3f);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        // The type stays in the value while the block is off: type 1 plus 0x40 gives 0x41.
        // Switched on again, it is 0x01.
        EXPECT_EQ (lastValueOf (h.controlChanges(), controller), 0x41);

        // The pedal is looked up again, so the test does not depend on the controls surviving the
        // switch.
        pedal = findControl<juce::ImageButton> (editor.getElementControls(), "101 7");
        ASSERT_NE (pedal, nullptr);
        editor.buttonClicked (pedal);
        EXPECT_TRUE (h.state().isModuleOn (iMODULE_DLY));
        EXPECT_FLOAT_EQ (editor.getBlock (iMODULE_DLY)->getImageOpacity(), 1.0f);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        EXPECT_EQ (lastValueOf (h.controlChanges(), controller), 0x01);
    }
}

TEST (ModelChainEditor, BlockDraggedToTheFrontSendsTheNewOrderButTheKr212RowStays)
{
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);
        const auto before = rowOf (editor);

        auto* eq = editor.getBlock (iMODULE_EQ);
        const auto start = centreOf (eq);
        // The drag passes through three points and ends 400 pixels left of its start, which puts
        // EQ in front of the other blocks.
        drag (editor, start, { start.translated (-100, 0), start.translated (-250, 0), start.translated (-400, 0) });
        ASSERT_TRUE (h.gatheredSentAndAnswered());

        // The KR212 row cannot be reordered: the blocks stay, and no order message may leave
        // either.
        if (c == &kr212)
        {
            EXPECT_EQ (rowOf (editor), before);
            EXPECT_TRUE (sysexOf (h, 0x0D, 0x01).empty());
            continue;
        }

        // Module 4, EQ, moves to the front and the others keep their sequence. The order has
        // twelve bytes, of which the first ten are the row and the last two stay 0.
        const std::vector<uint8_t> expected { 4, 1, 2, 5, 3, 9, 6, 7, 8, 10, 0, 0 };
        EXPECT_EQ (rowOf (editor), std::vector<int> (expected.begin(), expected.begin() + 10));
        EXPECT_EQ (h.state().getCurrentPresetModuleOrderCopy(), expected);
        const auto sent = sysexOf (h, 0x0D, 0x01);
        // One message for the whole drag: the intermediate positions must not be sent.
        ASSERT_EQ (sent.size(), 1u);
        // The twelve order bytes start at raw byte 6, right after command and sub-command.
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), sent[0].getRawData() + 6));

        // The simulated device changes its profile while it handles messages, so its lock is held
        // for the comparison.
        const auto lock = h.kr.device->lockState();
        const auto& m = h.kr.profile().getModel();
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), h.kr.profile().currentPreset.data() + m.moduleOrderOffset));
    }
}

TEST (ModelChainEditor, AmpDroppedAnywhereTakesItsCabinetAlong)
{
    EditorHarness h (kr580mk2.model());
    ASSERT_TRUE (h.connected);
    auto& editor = kr580mk2.makeEditor (h);

    auto* amp = editor.getBlock (iMODULE_AMP);
    const auto start = centreOf (amp);
    drag (editor, start, { start.translated (150, 0), start.translated (300, 0), start.translated (450, 0) });
    const auto row = rowOf (editor);
    const int at = chainrules::positionOf (row, iMODULE_AMP);
    // Without this check a missing amplifier, reported as a negative place, would make the next
    // line look at the wrong block.
    ASSERT_GE (at, 0);
    // Only the amplifier was dragged, yet IR has to stand directly after it: with the amplifier at
    // place 8, IR is at 9.
    EXPECT_EQ (chainrules::moduleAt (row, at + 1), iMODULE_IR);
}

TEST (ModelChainEditor, Kr916SceneButtonRedrawsAtOnceAndKr580Mk2AsksForThePreset)
{
    for (const auto* c : { &kr916, &kr580mk2 })
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);
        auto* scene2 = static_cast<PelToggle*> (editor.getChildByMember ("sceneButton2"));
        ASSERT_TRUE (scene2->isVisible());
        // Traffic from connecting has to be finished before the requests are counted, or it would
        // be taken for the effect of the click.
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        const auto requestsBefore = sysexOf (h, 0x0C, 0x00).size();

        click (editor, centreOf (scene2));
        EXPECT_TRUE (scene2->getToggleState());
        // Scene indices start at 0, so the second button selects scene 1.
        EXPECT_EQ (h.state().getCurrentSceneIndex(), 1);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (c->sceneEntry)), 1);
        const auto requests = sysexOf (h, 0x0C, 0x00).size() - requestsBefore;
        // KR916 already holds the data of its scenes and redraws from it. KR580MK2 has to ask for
        // the preset again, which takes three requests.
        EXPECT_EQ (requests, c == &kr916 ? 0u : 3u);
    }
}

TEST (ModelChainEditor, Kr916CopySceneCopiesIntoTheChosenSceneAndSendsThePreset)
{
    EditorHarness h (kr916.model());
    ASSERT_TRUE (h.connected);
    auto& editor = kr916.makeEditor (h);
    auto& popup = *editor.getEffectModelPopup();

    // Scene 0 gets its own DLY type first, so the copy can be seen.
    {
        // The device state is shared, so its lock is held for the direct write. Such a write sends
        // nothing; the device learns of the new type only through the copy below.
        const juce::ScopedLock lock (h.state().getLock());
        h.state().getCurrentPresetPart()[iMODULE_DLY] = 4;
    }

    click (editor, centreOf (editor.getChildByMember ("copySceneButton")));
    ASSERT_TRUE (popup.isVisible());
    // The current scene is not offered as a target. With scene 0 current, row 0 is "Scene:2" and
    // row 1 is "Scene:3", which has index 2.
    EXPECT_EQ (popup.getItemLabels()[0]->getText(), "Scene:2");
    EXPECT_EQ (popup.getItemLabels()[1]->getText(), "Scene:3");
    click (popup, popup.getItemLabels()[1]->getBounds().getCentre());

    // The copy also switches to its target, so the type read next comes from scene 2 and not from
    // the source.
    EXPECT_EQ (h.state().getCurrentSceneIndex(), 2);
    EXPECT_EQ (h.state().getModuleType (iMODULE_DLY), 4);
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (kr916.sceneEntry)), 2);
    EXPECT_EQ (sysexOf (h, 0x0C, 0x01).size(), 3u) << "the whole preset, part by part";
    const auto lock = h.kr.device->lockState();
    // Each scene takes 140 bytes of the preset, so scene 2 starts at 280 and the module number is
    // added to that.
    EXPECT_EQ (h.kr.profile().currentPreset[(size_t) (2 * 140 + iMODULE_DLY)], 4);
}

TEST (ModelChainEditor, HoldSwapsTheListOnlyWhereTheModelHasTheChangeFlag)
{
    struct Case
    {
        const ModelCase* model;
        int module;
        bool swaps;
        const char* nameAfter;
    };
    // RVB swaps its list on both models, while MOD does so on KR916 only. The KR580MK2 case for
    // MOD shows that a hold leaves the name as it was.
    for (const auto& t : { Case { &kr916, iMODULE_RVB, true, "1. ANALOG DELAY" }, Case { &kr916, iMODULE_MOD, true, "1. DIST+" },
                           Case { &kr580mk2, iMODULE_RVB, true, "1. ANALOG DELAY" }, Case { &kr580mk2, iMODULE_MOD, false, "1. CE-1" } })
    {
        SCOPED_TRACE (juce::String (t.model->name) + " module " + juce::String (t.module));
        EditorHarness h (t.model->model());
        ASSERT_TRUE (h.connected);
        auto& editor = t.model->makeEditor (h);
        const int controller = h.controllerAt (t.module);
        // Messages from connecting are settled first, so the count taken next changes only through
        // the press.
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        const auto changesBefore = h.controlChanges().size();

        auto* block = editor.getBlock (t.module);
        const auto p = centreOf (block);
        // Only the press is delivered; the release comes after the hold time has passed, since an
        // earlier one would make this an ordinary click.
        editor.mouseDown (mouse (editor, p, p));
        // Held until the editor's hold timer, started by the press, has run.
        ASSERT_TRUE (waits::timersRan (KrChainEditor::holdDelayMs));
        if (t.swaps)
        {
            // The timer having run does not mean that the new name is shown yet, so the swap is
            // waited for. Without a swap there is nothing to wait for, and having let the timer
            // run is what makes the unchanged name count.
            ASSERT_TRUE (waits::until ([&] { return block->getName() == t.nameAfter; })) << "the hold acts";
        }
        editor.mouseUp (mouse (editor, p, p));
        ASSERT_TRUE (h.gatheredSentAndAnswered());

        EXPECT_EQ (block->getName(), t.nameAfter);
        if (t.swaps)
        {
            EXPECT_EQ (h.state().getModuleType ((uint8_t) t.module), 1);
            // The type and the flag for the other list share one value: 1 + 32 = 33. The 0x40 that
            // marks a block as off is absent.
            EXPECT_EQ (lastValueOf (h.controlChanges(), controller), 1 + 32) << "first entry of the other list, on";
        }
        else
        {
            // The helper returns -1 when the controller was not sent at all.
            EXPECT_EQ (lastValueOf (h.controlChanges(), controller), -1);
            EXPECT_EQ (h.controlChanges().size(), changesBefore + 1) << "only the click's selection";
        }
    }
}

TEST (ModelChainEditor, ClosingABlockEditorSelectsTheModelsBlock)
{
    struct Case
    {
        const ModelCase* model;
        int module;  // the block selected afterwards
    };
    for (const auto& t : { Case { &kr916, iMODULE_AMP }, Case { &kr580mk2, iMODULE_CMP }, Case { &kr212, iMODULE_AMP } })
    {
        SCOPED_TRACE (t.model->name);
        EditorHarness h (t.model->model());
        ASSERT_TRUE (h.connected);
        auto& editor = t.model->makeEditor (h);
        auto* shade = editor.getChildByMember ("editorShade");
        ASSERT_TRUE (shade->isVisible());

        // The point lies on the lower left of the editor, away from the blocks, and clicking there
        // closes the open block editor.
        click (editor, { 20, 700 });
        EXPECT_FALSE (shade->isVisible());
        EXPECT_TRUE (editor.getElementControls().isEmpty());
        // The block selected next depends on the model, AMP or CMP, and it is sent as its place in
        // the row. The place is taken after the click, from the row as it then stands.
        const int place = chainrules::positionOf (rowOf (editor), t.module);
        EXPECT_EQ (h.state().getSelectedModule(), place);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (t.model->selectedEntry)), place);
    }
}

TEST (ModelChainEditor, Kr212RowLeadsWithThePatchLevelWhenThePresetPlacesItFirst)
{
    EditorHarness h (kr212.model());
    ASSERT_TRUE (h.connected);
    auto& editor = kr212.makeEditor (h);

    {
        const juce::ScopedLock lock (h.state().getLock());
        // A 1 in this byte puts the patch level first. The offset comes from the model's layout,
        // so it need not be repeated here.
        h.state().getCurrentPresetPart()[h.state().getModel().layout.chainLayout] = 1;
    }
    // The write above bypasses the notifications, so the refresh is posted by hand; the editor
    // rebuilds the row after that, which is why the test waits.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (ampview::refreshed (editor));
    EXPECT_EQ (rowOf (editor), chainrules::kr212Chain (true));

    // Selection 7 now names MOD, the block after the shifted row's place 6.
    EXPECT_EQ (editor.getBlock (iMODULE_MOD)->getName(), "1. CE-1");
    // What the refresh sent is gathered first, so the last selection found below belongs to the
    // click.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    click (editor, centreOf (editor.getBlock (iMODULE_NR)));
    // The patch level now takes place 0 and pushes the others one to the right, so NR is selected
    // as 1.
    EXPECT_EQ (h.state().getSelectedModule(), 1);
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (kr212.selectedEntry)), 1);
}

TEST (ModelChainEditor, ChangesFromTheDeviceReachTheEditor)
{
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& editor = c->makeEditor (h);
        // The recorder must exist before the device sends, or the notice could pass before
        // anything listens for it.
        sim::BusRecorder bus;

        const int controller = h.state().getMidiCCNumber (iMODULE_DLY, 1);
        // The device sends this by itself, not as an answer. A knob value is announced by the
        // controller notice alone, and the knob has to show 77 once that has been posted.
        h.kr.device->sendUnsolicited (juce::MidiMessage::controllerEvent (1, controller, 77));
        ASSERT_TRUE (bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED));
        auto* knob = findControl<PelKnob> (editor.getElementControls(), "7 1");
        ASSERT_NE (knob, nullptr);
        EXPECT_FLOAT_EQ (knob->getValue(), 77.0f);

        // The DLY block switched off on the device.
        bus.clear();
        // 0x41 is type 1 with the off flag 0x40. The recorder was cleared just before, so an
        // earlier refresh cannot satisfy the wait that follows.
        h.kr.device->sendUnsolicited (juce::MidiMessage::controllerEvent (1, h.controllerAt (iMODULE_DLY), 0x41));
        ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_REFRESH));
        ASSERT_TRUE (ampview::refreshed (editor));
        EXPECT_FLOAT_EQ (editor.getBlock (iMODULE_DLY)->getImageOpacity(), 0.3f);
    }
}

TEST (ModelSideList, ClickOnARowSelectsThePresetOnTheDevice)
{
    for (const auto* c : allModels)
    {
        SCOPED_TRACE (c->name);
        EditorHarness h (c->model());
        ASSERT_TRUE (h.connected);
        auto& list = c->makeSideList (h);
        auto& root = list.getRoot();
        // The cells cover the user presets alone, so a cell index is also a preset index.
        EXPECT_EQ (root.getCells().size(), h.state().getModel().userPresetCount) << "one bank at a time";
        // Preset 5 is the current one at the start; row 9 is clicked below so that the selection
        // really changes.
        EXPECT_TRUE (root.getCells()[5]->isSelected());

        sim::BusRecorder bus;
        const auto p = root.getCells()[9]->getBounds().getCentre();
        root.mouseDown (mouse (root, p, p));
        root.mouseUp (mouse (root, p, p));
        EXPECT_EQ (h.state().getCurrentPresetIndex(), 9);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        // The whole list of program changes is compared, so a second message for the same click
        // would fail as well.
        std::vector<int> programs;
        for (const auto& r : h.kr.device->received())
            if (r.message.isProgramChange())
                programs.push_back (r.message.getProgramChangeNumber());
        EXPECT_EQ (programs, std::vector<int> { 9 });
        EXPECT_TRUE (root.getCells()[9]->isSelected());
    }
}

TEST (ModelSideList, Kr916DroppedRowSwapsThePresetsOnceTheDeviceAcknowledges)
{
    EditorHarness h (kr916.model());
    ASSERT_TRUE (h.connected);
    auto& list = kr916.makeSideList (h);
    auto& root = list.getRoot();
    // Both presets are copied beforehand, because the swap overwrites them in the state.
    const auto preset3 = h.state().getPresetCopy (3);
    const auto preset5 = h.state().getPresetCopy (5);

    const auto p = root.getCells()[3]->getBounds().getCentre();
    root.mouseDown (mouse (root, p, p));
    // What the press itself sends is answered first, so that only the swap request is left waiting
    // once the device stops answering.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    root.mouseDrag (mouse (root, p.translated (0, 50), p, true));
    // A drop 50 pixels below the centre of row 3 lands on index 5.
    EXPECT_EQ (root.getDropIndex(), 5);

    // The device has to stop answering before the release, since the release sends the swap
    // request.
    h.kr.device->setIgnoreRequests (true);
    root.mouseUp (mouse (root, p.translated (0, 50), p, true));
    // The request reaches the device, which does not answer it yet.
    ASSERT_TRUE (waits::until ([&] { return sysexOf (h, 0x06, 0x01).size() == 1; }));
    EXPECT_EQ (h.state().getPresetCopy (3), preset3) << "nothing changes before the acknowledgement";

    // The recorder is set up before answers are allowed again, so the notice about the changed
    // list cannot be missed.
    sim::BusRecorder bus;
    h.kr.device->setIgnoreRequests (false);
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_LIST_CHANGED));
    EXPECT_EQ (h.state().getPresetCopy (3), preset5);
    EXPECT_EQ (h.state().getPresetCopy (5), preset3);
    // Still one request: the late answer was enough, and nothing was sent twice.
    ASSERT_EQ (sysexOf (h, 0x06, 0x01).size(), 1u);
    const auto lock = h.kr.device->lockState();
    // The device has made the swap too: its preset 5 holds what was preset 3.
    EXPECT_TRUE (std::equal (preset3.begin(), preset3.end(), h.kr.profile().preset (5)));
}

TEST (ModelChainEditor, Kr580Mk2EditMarkFollowsTheDifferenceFromTheStoredPreset)
{
    EditorHarness h (kr580mk2.model());
    ASSERT_TRUE (h.connected);
    auto& editor = kr580mk2.makeEditor (h);
    auto* mark = editor.getChildByMember ("editedMark");
    // The mark is visible in both states; being enabled is what shows that the preset is edited.
    ASSERT_TRUE (mark->isVisible());
    EXPECT_FALSE (mark->isEnabled());

    auto* knob = findControl<PelKnob> (editor.getElementControls(), "7 1");
    ASSERT_NE (knob, nullptr);
    knob->setValue (knob->getValue() + 5.0f, true);
    // The notice is posted by hand, and the mark follows some time later, hence the wait.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_VALUES_CHANGED, nullptr, 0);
    EXPECT_TRUE (waits::until ([&] { return mark->isEnabled(); }));

    // Taking the same 5 off again restores the stored value, and the mark has to go out. It
    // depends on comparing the values, not on remembering that a knob was moved.
    knob->setValue (knob->getValue() - 5.0f, true);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_VALUES_CHANGED, nullptr, 0);
    EXPECT_TRUE (waits::until ([&] { return ! mark->isEnabled(); }));
}

TEST (ModelChainEditor, Kr916AndKr212EditorsShowNoneOfTheKr58FamilysSwitches)
{
    // No edit mark, user/factory switch, link marks or WAH and S/R blocks; KR916 scenes only.
    for (const auto* c : { &kr916, &kr212 })
    {
        EditorHarness other (c->model());
        ASSERT_TRUE (other.connected);
        auto& e = c->makeEditor (other);
        // The members exist in the shared editor and are hidden, so the lookup must still find
        // them; a null here would crash the test instead of failing it.
        for (const char* name : { "editedMark", "userFactoryToggle", "linkIcon1", "linkIcon2", "wahBlock", "srBlock" })
            EXPECT_FALSE (e.getChildByMember (name)->isVisible()) << c->name << " " << name;
        EXPECT_EQ (e.getChildByMember ("sceneButton1")->isVisible(), c == &kr916) << c->name;
    }
}

TEST (ModelChainEditor, Kr916UserResponseRenameRewritesOnlyAStoredRecord)
{
    EditorHarness h (kr916.model());
    ASSERT_TRUE (h.connected);
    auto& editor = kr916.makeEditor (h);
    auto& s = h.state();
    const int index = s.getCurrentPresetIndex();
    // Removing the file gives the case of a preset without a stored record, which the rename must
    // not create. The assertion after it catches a file that could not be deleted.
    s.getPresetIRFilePath (index).deleteFile();
    ASSERT_FALSE (s.getPresetIRFilePath (index).existsAsFile());

    auto* field = dynamic_cast<juce::Label*> (editor.getChildByMember ("irNameField"));
    ASSERT_NE (field, nullptr);
    // The synchronous notification runs the field's listeners before the call returns, so the new
    // name can be read on the next line.
    field->setText ("New Cab", juce::sendNotificationSync);
    EXPECT_EQ (s.getPresetIRName (index), "New Cab");
    EXPECT_FALSE (s.getPresetIRFilePath (index).existsAsFile()) << "no record of silence under the new name";
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    bool sent = false;
    // The length is checked before bytes 4 and 5 are read, so short messages are skipped. One
    // matching message of 62 bytes is enough, and later ones cannot reset the flag.
    for (const auto& m : h.received())
        sent |= m.isSysEx() && m.getRawDataSize() == 62 && m.getRawData()[4] == 0x09 && m.getRawData()[5] == 0x01;
    EXPECT_TRUE (sent) << "the name goes to the device";
}

TEST (ModelChainEditor, Kr916AmplifierListShowsItsBuiltInAmpsLeftAndTheNeuralModelsRight)
{
    EditorHarness h (kr916.model());
    ASSERT_TRUE (h.connected);
    auto& editor = kr916.makeEditor (h);
    auto& popup = *editor.getEffectModelPopup();

    click (editor, centreOf (editor.getBlock (iMODULE_AMP)), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (popup.getCurrentModule(), iMODULE_AMP);
    // This reference stays in use for the cabinet list further down, which fills the same labels
    // with other texts.
    const auto& labels = popup.getItemLabels();
    EXPECT_EQ (labels[32]->getText(), "32. I FIREMAN");
    // The first column ends at 32, and 33 starts the second one at the height of row 1, not row 0.
    EXPECT_LT (labels[32]->getX(), labels[33]->getX()) << "the neural models stand in the second column";
    EXPECT_EQ (labels[33]->getY(), labels[1]->getY());
    EXPECT_EQ (popup.getItemValues()[33], 33) << "neural slot 0 is amplifier type 33";
    // The background may reach at most 18 pixels below row 32, so it follows the longer column and
    // leaves no empty area beneath.
    EXPECT_LE (popup.getItemBackground().getBottom(), labels[32]->getBottom() + 18);

    // The cabinet list is one column of 39 rows.
    click (editor, centreOf (editor.getBlock (iMODULE_IR)), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (popup.getCurrentModule(), iMODULE_IR);
    // Counting from 0, index 38 is the 39th row, and sharing its x with row 0 shows that the list
    // has not broken into a second column.
    EXPECT_EQ (labels[38]->getText(), "COLLECTION");
    EXPECT_EQ (labels[38]->getX(), labels[0]->getX());
    EXPECT_EQ (popup.getItemBackground().getWidth(), KrPopupMenu::itemWidth + 9) << "from 9 left of the rows to their right edge";
}
