// The preset side lists with USER and FACTORY tabs (KR916, KR580MK2, KR212, TVB-550) against
// their simulated devices: a row always acts on the preset it shows, only user presets are
// exchanged, and a drag follows the pointer at any zoom.

#include <gtest/gtest.h>

#include "panels/editor/PelSidePanel.h"
#include "panels/editor/PelSidePanelKR212.h"
#include "panels/editor/PelSidePanelKR916.h"
#include "support/sim/BusRecorder.h"
#include "support/ui/Tvb550EditorHarness.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"

using editortest::EditorHarness;

using testsupport::mouse;

namespace
{
// The result is in the root's coordinates, because the tests hand their mouse events to the root
// and not to the cells.
juce::Point<int> rowCentre (KrSideCellRoot& root, int row)
{
    return root.getCells()[row]->getBounds().getCentre();
}

/** A TVB-550 side list shown for the harness's device. */
PelSidePanel& makeTvbList (std::unique_ptr<PelSidePanel>& list)
{
    // The caller's pointer owns the list. The tests declare it after the harness, so the list is
    // destroyed while the harness still exists.
    list = std::make_unique<PelSidePanel>();
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);
    // The rows are compared with the device's presets as soon as this returns, so the work the
    // notification hands over has to be done first.
    EXPECT_TRUE (waits::handOversRan());
    return *list;
}
} // namespace

TEST (TabbedSideList, Tvb550FactoryRowSelectsItsPresetWithTheSelectionControllerAndArmsNoDrag)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    std::unique_ptr<PelSidePanel> owner;
    auto& list = makeTvbList (owner);
    auto& root = list.getRoot();
    ASSERT_EQ (root.getCells().size(), 36);
    // If preset 41 were already current, the check after the click would pass without the click
    // doing anything.
    ASSERT_NE (h.tvb.state().getCurrentPresetIndex(), 41);

    // The factory rows count on from the 36 user presets, so row 5 of bank 2 is preset 36 + 5 =
    // 41.
    testsupport::triggerClickAndWait (*list.getFactoryTab());
    EXPECT_EQ (root.getShownBank(), 2);
    EXPECT_EQ (root.getCells()[5]->getNameLabel().getText(), h.tvb.state().getPresetName (41));
    EXPECT_EQ (root.getCells()[5]->getNameLabel().findColour (juce::Label::textColourId), juce::Colour (0xff9e9e9e));

    // Created after the tab switch, so that it counts only the notifications of the click below.
    sim::BusRecorder bus;
    const auto p = rowCentre (root, 5);
    root.mouseDown (mouse (root, p, p));
    root.mouseUp (mouse (root, p, p));
    EXPECT_EQ (h.tvb.state().getCurrentPresetIndex(), 41);
    EXPECT_EQ (bus.count (NOTIFY_PRESET_LIST_CHANGED), 1);
    EXPECT_EQ (bus.count (NOTIFY_PRESET_REFRESH), 1);
    EXPECT_EQ (root.getDragCell(), nullptr) << "factory presets are not moved";
    ASSERT_TRUE (h.sentAndAnswered());
    // The whole log is compared: one message, controller 60 with the preset's index as its value,
    // and no other control change.
    EXPECT_EQ (h.controlChanges(), (std::vector<std::pair<int, int>> { { 60, 41 } }));
}

TEST (TabbedSideList, RowsKeepShowingTheShownBankWhateverAsksForARefresh)
{
    EditorHarness h (sim::krKr916());
    ASSERT_TRUE (h.connected);
    auto& list = h.makeSideList<PelSidePanelKR916>();
    ASSERT_TRUE (waits::handOversRan());
    auto& root = list.getRoot();
    ASSERT_EQ (root.getCells().size(), 64);
    EXPECT_EQ (root.getCells()[5]->getIdLabel().getText(), h.state().getPresetNumberText (5));

    testsupport::triggerClickAndWait (*list.getFactoryTab());
    // Another panel announces the list changed (the preset panels do when they open).
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);
    ASSERT_TRUE (waits::handOversRan());
    // With 64 rows in a bank, row 3 of the factory bank is preset 64 + 3 = 67. A refresh that fell
    // back to the first bank would show preset 3 here.
    EXPECT_EQ (root.getCells()[3]->getIdLabel().getText(), h.state().getPresetNumberText (67));
    EXPECT_EQ (root.getCells()[3]->getNameLabel().getText(), h.state().getPresetName (67));

    // A click acts on the preset the row shows.
    const auto p = rowCentre (root, 3);
    root.mouseDown (mouse (root, p, p));
    root.mouseUp (mouse (root, p, p));
    EXPECT_EQ (h.state().getCurrentPresetIndex(), 67);
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    std::vector<int> programs;
    // Other traffic may be in the log, so only the program changes are picked out. Exactly one is
    // expected, carrying the index of the preset the row shows and not the row's own number.
    for (const auto& r : h.kr.device->received())
        if (r.message.isProgramChange())
            programs.push_back (r.message.getProgramChangeNumber());
    EXPECT_EQ (programs, std::vector<int> { 67 });
}

TEST (TabbedSideList, SwitchingTheBankEndsADragWithoutAnExchange)
{
    EditorHarness h (sim::krKr212());
    ASSERT_TRUE (h.connected);
    auto& list = h.makeSideList<PelSidePanelKR212>();
    ASSERT_TRUE (waits::handOversRan());
    auto& root = list.getRoot();
    // A copy from before the drag, compared at the end to show that the preset kept its content.
    const auto preset2 = h.state().getPresetCopy (2);

    const auto p = rowCentre (root, 2);
    root.mouseDown (mouse (root, p, p));
    // Whatever the press sends is answered before the drag begins, so the row is dragged with no
    // request still open.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    root.mouseDrag (mouse (root, p.translated (0, 140), p, true));
    ASSERT_TRUE (root.getDragCell()->isVisible());

    testsupport::triggerClickAndWait (*list.getFactoryTab());
    EXPECT_FALSE (root.getDragCell()->isVisible());
    // The button is still held while the tab changes, so the release arrives after the drag has
    // ended. It must neither drop the row nor send anything to the device.
    root.mouseUp (mouse (root, p.translated (0, 140), p, true));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    // An exchange is known by the value 0x06 in the fifth byte of a SysEx message. The size is
    // tested first so that the byte is there to read.
    for (const auto& m : h.received())
        EXPECT_FALSE (m.isSysEx() && m.getRawDataSize() > 5 && m.getRawData()[4] == 0x06) << "no exchange was sent";
    EXPECT_EQ (h.state().getPresetCopy (2), preset2);
}

TEST (TabbedSideList, DraggedRowFollowsThePointerAtAZoomedWindow)
{
    EditorHarness h (sim::krKr916());
    ASSERT_TRUE (h.connected);
    auto& list = h.makeSideList<PelSidePanelKR916>();
    juce::Component window;
    window.setSize (980, 735);
    window.addAndMakeVisible (list);
    // The scale belongs to the window, so the list keeps its own coordinates: the events and the
    // expected positions below are in unscaled pixels.
    window.setTransform (juce::AffineTransform::scale (1.5f));
    ASSERT_TRUE (waits::handOversRan());
    auto& root = list.getRoot();

    // 50 pixels of the list are 75 on the screen: the row lands on 3 x 28 + 50 = 134, row 5.
    const auto p = rowCentre (root, 3);
    root.mouseDown (mouse (root, p, p));
    root.mouseDrag (mouse (root, p.translated (0, 50), p, true));
    // The dragged row's middle is at 134 + 14 = 148, inside row 5, which spans 140 to 168. Its top
    // edge alone, at 134, would still be in row 4.
    EXPECT_EQ (root.getDropIndex(), 5);
    EXPECT_EQ (root.getDragCell()->getY(), 3 * 28 + 50);

    // The device stops answering before the release, and the test ends without waiting for the
    // outcome, as only the row's position matters here.
    h.kr.device->setIgnoreRequests (true);
    root.mouseUp (mouse (root, p.translated (0, 50), p, true));
    // The window doesn't own the list, which belongs to the harness, so the list is taken out
    // before the window is destroyed.
    window.removeAllChildren();
}

TEST (TabbedSideList, Tvb550DroppedRowExchangesThePresetsOnceTheDeviceAcknowledges)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    std::unique_ptr<PelSidePanel> owner;
    auto& list = makeTvbList (owner);
    auto& root = list.getRoot();
    // The content is copied, not the pointer kept, so the comparison after the exchange is with
    // the presets as they were.
    const auto preset2 = *h.tvb.state().getPresetDataCopy (2);
    const auto preset7 = *h.tvb.state().getPresetDataCopy (7);

    const auto p = rowCentre (root, 2);
    root.mouseDown (mouse (root, p, p));
    ASSERT_TRUE (h.sentAndAnswered());
    // 140 pixels are five rows of 28, so row 2 lands on row 7.
    root.mouseDrag (mouse (root, p.translated (0, 140), p, true));
    EXPECT_EQ (root.getDropIndex(), 7);
    EXPECT_EQ (root.getCells()[2]->getNameLabel().getText(), h.tvb.state().getPresetName (7)) << "the row previews its new preset";

    root.mouseUp (mouse (root, p.translated (0, 140), p, true));
    ASSERT_TRUE (h.sentAndAnswered());
    int swaps = 0;
    // An exchange is a message of 11 bytes with 0x2C at index 7. Repeated sends are left out of
    // this log, so a resend can't count as a second exchange.
    for (const auto& m : h.tvb.sentWithoutResends())
        swaps += m.size() == 11 && m[7] == 0x2C ? 1 : 0;
    EXPECT_EQ (swaps, 1);
    // The state may change only after the device's answer has been handed over, so the test waits.
    // The selection moves along with the dragged preset, from 2 to 7.
    ASSERT_TRUE (waits::until ([&] { return h.tvb.state().getCurrentPresetIndex() == 7; }));
    EXPECT_EQ (*h.tvb.state().getPresetDataCopy (2), preset7);
    EXPECT_EQ (*h.tvb.state().getPresetDataCopy (7), preset2);
    EXPECT_EQ (h.tvb.state().getCurrentPresetIndex(), 7);
}
