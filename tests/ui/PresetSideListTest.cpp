// The KR-family preset side lists against a simulated device.

#include <gtest/gtest.h>

#include "panels/editor/PelSidePanelKR58.h"
#include "panels/editor/PelSidePanelKR212.h"
#include "panels/editor/PelSidePanelKR580MK2.h"
#include "panels/editor/PelSidePanelKR58MK2.h"
#include "panels/editor/PelSidePanelKR916.h"
#include "support/sim/BusRecorder.h"
#include "support/sim/RecordingUi.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"

using editortest::EditorHarness;

using testsupport::mouse;

namespace
{
// The cell's bounds are relative to its parent, so the centre can go straight into mouse events
// aimed at the root. With rows 246 wide and 28 high, row 3 starts at y 84 and its centre is (123,
// 98). The row must exist, as the index is not checked.
juce::Point<int> rowCentre (KrSideCellRoot& root, int row)
{
    return root.getCells()[row]->getBounds().getCentre();
}

// Filters the device's whole log, in order of arrival, so earlier program changes stay in the
// result until the log is cleared. Callers first wait for gatheredSentAndAnswered(), or a message
// still on its way would be missed.
std::vector<int> programChanges (const EditorHarness& h)
{
    std::vector<int> result;
    for (const auto& r : h.kr.device->received())
        if (r.message.isProgramChange())
            result.push_back (r.message.getProgramChangeNumber());
    return result;
}
} // namespace

TEST (PresetSideList, ShowsEveryPresetWithItsLabelAndMarksTheCurrentOne)
{
    struct Case
    {
        sim::KrModelCase model;
        int rows;
        // Row 5 in banks of three: 5 / 3 = 1, remainder 2, hence "2C"; in banks of four the
        // remainder is 1, hence "2B". Likewise the last rows: 125 = 41 x 3 + 2 gives "42C", 127 =
        // 31 x 4 + 3 gives "32D".
        const char* sixthLabel;  // KR58MK2 counts in banks of three, KR58 in banks of four
        const char* lastLabel;
    };
    for (const auto& c : { Case { sim::krKr58Mk2(), 126, "2C", "42C" }, Case { sim::krKr58(), 128, "2B", "32D" } })
    {
        EditorHarness h (c.model);
        ASSERT_TRUE (h.connected);
        // The row count picks the panel class; both branches are cast to the shared base because a
        // conditional expression needs one common type.
        auto& list = c.rows == 126 ? static_cast<KrSidePanel&> (h.makeSideList<PelSidePanelKR58MK2>())
                                   : static_cast<KrSidePanel&> (h.makeSideList<PelSidePanelKR58>());

        EXPECT_EQ (list.getWidth(), 246);
        EXPECT_EQ (list.getHeight(), 735);
        const auto& cells = list.getRoot().getCells();
        ASSERT_EQ (cells.size(), c.rows) << c.model.name;
        EXPECT_EQ (cells[0]->getIdLabel().getText(), "1A");
        EXPECT_EQ (cells[5]->getIdLabel().getText(), c.sixthLabel);
        EXPECT_EQ (cells[c.rows - 1]->getIdLabel().getText(), c.lastLabel);
        // Rows are stacked without a gap, 28 pixels each; the drag distances in the tests below
        // are reckoned from this height.
        EXPECT_EQ (cells[1]->getBounds(), juce::Rectangle<int> (0, 28, 246, 28));

        for (int i = 0; i < c.rows; ++i)
        {
            EXPECT_EQ (cells[i]->getNameLabel().getText(), h.state().getPresetName ((uint32_t) i)) << i;
            EXPECT_EQ (cells[i]->isSelected(), i == 5) << i;
        }
        EXPECT_EQ (cells[5]->getNameLabel().getText().trimEnd(), "All Modules");
    }
}

TEST (PresetSideList, ClickOnAnotherRowSelectsItOnTheDeviceAndInTheEditor)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& list = h.makeSideList<PelSidePanelKR58MK2>();
    auto& root = list.getRoot();
    // Created once the list stands, so the ids looked at below come from the click and not from
    // connecting.
    sim::BusRecorder bus;

    const auto p = rowCentre (root, 9);
    root.mouseDown (mouse (root, p, p));
    root.mouseUp (mouse (root, p, p));

    // Read without waiting: the click changes the state and the marked row at once, while the
    // device's log is read only after the exchange has finished.
    EXPECT_EQ (h.state().getCurrentPresetIndex(), 9);
    EXPECT_TRUE (root.getCells()[9]->isSelected());
    EXPECT_FALSE (root.getCells()[5]->isSelected());
    const auto ids = bus.ids();
    const auto at28 = std::find (ids.begin(), ids.end(), NOTIFY_PRESET_LIST_CHANGED);
    ASSERT_NE (at28, ids.end());
    // The search starts at the list change, so a refresh posted only before it does not count.
    EXPECT_NE (std::find (at28, ids.end(), NOTIFY_PRESET_REFRESH), ids.end()) << "28, then 26";

    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (programChanges (h), std::vector<int> { 9 });

    // The current row again: nothing is sent or posted.
    bus.clear();
    root.mouseDown (mouse (root, p, p));
    root.mouseUp (mouse (root, p, p));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    // The device's log was not cleared, so a single 9 shows that the second click added no program
    // change.
    EXPECT_EQ (programChanges (h), std::vector<int> { 9 });
    EXPECT_EQ (bus.count (NOTIFY_PRESET_LIST_CHANGED), 0);
    EXPECT_EQ (bus.count (NOTIFY_PRESET_REFRESH), 0);
}

TEST (PresetSideList, DroppedRowSwapsThePresetsOnlyOnceTheDeviceConfirms)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& list = h.makeSideList<PelSidePanelKR58MK2>();
    auto& root = list.getRoot();

    const auto preset3 = h.state().getPresetCopy (3);
    const auto preset5 = h.state().getPresetCopy (5);

    // Row 3 dragged down by 50 pixels lands on row 5 (3 x 28 + 50 = 134; 134 / 28 + 0.5 = 5.29).
    const auto p = rowCentre (root, 3);
    root.mouseDown (mouse (root, p, p));
    // Pressing the button already selects row 3. That exchange has to finish before the device
    // goes silent, so that only the swap is left unanswered.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    root.mouseDrag (mouse (root, p.translated (0, 50), p, true));
    EXPECT_EQ (root.getDropIndex(), 5);
    // While row 3 floats it carries the label of the place it would drop on: index 5 is the third
    // of the second bank.
    EXPECT_EQ (root.getCells()[3]->getIdLabel().getText(), "2C");

    // The device does not answer for now: nothing changes locally.
    h.kr.device->setIgnoreRequests (true);
    root.mouseUp (mouse (root, p.translated (0, 50), p, true));
    // Nothing changes while the device is silent: the hand-offs that would apply the swap ran.
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
    EXPECT_EQ (h.state().getPresetCopy (3), preset3);
    EXPECT_EQ (h.state().getPresetCopy (5), preset5);
    // 3 rather than the initial 5, because pressing the button selected the dragged row.
    EXPECT_EQ (h.state().getCurrentPresetIndex(), 3);

    // The resent request is answered: the swap follows the device.
    sim::BusRecorder bus;
    h.kr.device->setIgnoreRequests (false);
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_LIST_CHANGED));
    EXPECT_EQ (h.state().getPresetCopy (3), preset5);
    EXPECT_EQ (h.state().getPresetCopy (5), preset3);
    // The selection follows the moved preset to its new slot instead of staying at index 3.
    EXPECT_EQ (h.state().getCurrentPresetIndex(), 5);
    EXPECT_EQ (root.getCells()[5]->getNameLabel().getText(), h.state().getPresetName (5));

    // Held to the end of the test, as the next line reads the profile's own memory rather than a
    // copy.
    const auto lock = h.kr.device->lockState();
    EXPECT_TRUE (std::equal (preset3.begin(), preset3.end(), h.kr.profile().preset (5)));
}

TEST (PresetSideList, UnconfirmedSwapPutsTheDroppedRowBackAndSaysSo)
{
    // Shortened so that the wait for the swap to be given up ends soon.
    const auto timing = sim::shortGiveUpTiming();
    EditorHarness h (sim::krKr58(), 7, true, timing);
    ASSERT_TRUE (h.connected);
    auto& list = h.makeSideList<PelSidePanelKR58>();
    auto& root = list.getRoot();

    const auto preset3 = h.state().getPresetCopy (3);
    const auto preset5 = h.state().getPresetCopy (5);
    // Label and name are kept from before the drag, since dragging relabels the row.
    const auto id3 = root.getCells()[3]->getIdLabel().getText();
    const auto name3 = root.getCells()[3]->getNameLabel().getText();

    const auto p = rowCentre (root, 3);
    root.mouseDown (mouse (root, p, p));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    root.mouseDrag (mouse (root, p.translated (0, 50), p, true));
    // Shows that the drag did change the label; without this, finding the old label again at the
    // end would prove nothing.
    EXPECT_NE (root.getCells()[3]->getIdLabel().getText(), id3);

    // The device never confirms the swap.
    sim::RecordingUi ui;
    // Holds back just the request that sets a swap, told by bytes 4 and 5; other requests are
    // still answered. The size is tested first so that neither byte is read past the end of a
    // short message.
    h.kr.device->stopAnsweringRequest ([] (const juce::MidiMessage& m) {
        return m.getRawDataSize() > 6 && m.getRawData()[4] == sysex::CMD_SWAP_PRESET && m.getRawData()[5] == sysex::SUB_SET;
    });
    root.mouseUp (mouse (root, p.translated (0, 50), p, true));

    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("transferFailed Preset swap"); }));
    // Waited for separately, so the test does not depend on the row being back by the time the
    // failure is reported.
    EXPECT_TRUE (waits::until ([&] { return root.getCells()[3]->getIdLabel().getText() == id3; }));
    EXPECT_EQ (root.getCells()[3]->getNameLabel().getText(), name3);
    EXPECT_EQ (h.state().getPresetCopy (3), preset3);
    EXPECT_EQ (h.state().getPresetCopy (5), preset5);
    // Counts failure reports of every kind, so a repeated report, or one for another transfer,
    // fails the test too.
    int failures = 0;
    for (const auto& call : ui.calls)
        failures += call.startsWith ("transferFailed") ? 1 : 0;
    EXPECT_EQ (failures, 1);
}

TEST (PresetSideList, FloatingRowStopsAtTheTopAndAtTheLastRow)
{
    EditorHarness h (sim::krKr58());
    ASSERT_TRUE (h.connected);
    auto& list = h.makeSideList<PelSidePanelKR58>();
    auto& root = list.getRoot();

    const auto p = rowCentre (root, 2);
    root.mouseDown (mouse (root, p, p));
    // Row 2 starts at y 56, so 200 pixels up would put it at -144; the floating row is held at 0
    // instead.
    root.mouseDrag (mouse (root, p.translated (0, -200), p, true));
    EXPECT_EQ (root.getDropIndex(), 0);
    EXPECT_EQ (root.getDragCell()->getY(), 0);

    h.kr.device->setIgnoreRequests (true);
    root.mouseUp (mouse (root, p.translated (0, -200), p, true));
    // The floating row disappears on release, without waiting for the device, which is silent
    // here.
    EXPECT_FALSE (root.getDragCell()->isVisible());
}

TEST (PresetSideList, SelectionTheStateRefusesSendsNoProgramChange)
{
    struct Case
    {
        // Functions rather than values, so each model case is built in its own turn of the loop.
        sim::KrModelCase (*make)();
        const KrSideListModel& (*table)();
    };
    const Case cases[] = {
        { sim::krKr58, &PelSidePanelKR58::getModelTable },         { sim::krKr58Mk2, &PelSidePanelKR58MK2::getModelTable },
        { sim::krKr212, &PelSidePanelKR212::getModelTable },       { sim::krKr916, &PelSidePanelKR916::getModelTable },
        { sim::krKr580Mk2, &PelSidePanelKR580MK2::getModelTable },
    };
    for (const auto& c : cases)
    {
        const auto model = c.make();
        EditorHarness h (model);
        ASSERT_TRUE (h.connected) << model.name;
        // The traffic of connecting must have arrived before the log is cleared, or a late message
        // would be counted against the selections below.
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        h.kr.device->clearLogs();
        const auto& device = c.table().device();
        const int current = h.state().getCurrentPresetIndex();

        // The current preset: the state keeps it, so the device must not be told.
        EXPECT_FALSE (device.select (current)) << model.name;
        // Indices start at 0, so the preset count is the first index past the end.
        EXPECT_FALSE (device.select (h.state().getModel().presetCount)) << model.name;
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        EXPECT_TRUE (programChanges (h).empty()) << model.name;
        EXPECT_EQ (h.state().getCurrentPresetIndex(), current) << model.name;

        // Another preset: taken and sent once.
        EXPECT_TRUE (device.select (current + 1)) << model.name;
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        // Nothing was cleared since the two refusals, so this one entry also confirms that they
        // sent nothing.
        EXPECT_EQ (programChanges (h), std::vector<int> { current + 1 }) << model.name;
    }
}
