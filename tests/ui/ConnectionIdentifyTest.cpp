/*
 * Puts simulated ports into a shell and follows what happens from the port names to the identified
 * model, its editor and side list, the read-out and the connected notifications. Ports are added
 * before the shell opens, and the tests then wait, because identification may still be running
 * when open returns. The harness's bus records the posted notifications in order. Where a
 * FakeModelDevice takes part, it holds the completion callback of the read-out, and the test calls
 * it to play success or a timeout. A check that something did not happen comes after the pending
 * work has run, or it would pass too early.
 */
#include <gtest/gtest.h>

#include "app/MidiDevicePanel.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"
#include "support/Waits.h"

namespace
{
// A missing component gives an empty name, so a comparison fails with a readable message instead
// of crashing the test.
juce::String nameOf (juce::Component* c)
{
    return c != nullptr ? c->getName() : juce::String();
}

// Text entries are passed over before the number is compared. The port has to match in full, so
// "PEL KR-58" does not count for "PEL KR-58 MKII".
bool identified (const sim::BusRecorder& bus, const juce::String& port)
{
    for (const auto& e : bus.entries())
        if (! e.isText && e.id == NOTIFY_DEVICE_IDENTIFIED && e.stringPayload == port)
            return true;
    return false;
}
} // namespace

// "PEL KR-58" is also the beginning of "PEL KR-58 MKII", so a plain search for the shorter name
// would find both models. Type, editor and side list all have to be those of the KR58MK2.
TEST (ConnectionIdentify, Kr58Mk2PortsAreNeverTakenForAKr58)
{
    ShellHarness shell;
    shell.addSilentDevice ("PEL KR-58 MKII", "PEL KR-58 MKII");
    shell.open();

    ASSERT_TRUE (shell.bus.waitFor ([] (const sim::BusRecorder& b) { return b.count (NOTIFY_DEVICE_IDENTIFIED) > 0; }));
    EXPECT_TRUE (identified (shell.bus, "PEL KR-58 MKII"));
    EXPECT_EQ (ModelerConfig::getInstance()->getDeviceType(), DEVICE_TYPE_KR58MK2);
    EXPECT_EQ (nameOf (shell.main().getEditor()), "PelInstrumentPanelKR58MK2");
    EXPECT_EQ (nameOf (shell.main().getSideList()), "PelSidePanelKR58MK2");
    EXPECT_EQ (shell.main().getEditor()->getPosition(), juce::Point<int> (246, 0));
    EXPECT_EQ (shell.main().getSideList()->getPosition(), juce::Point<int> (0, 0));
}

TEST (ConnectionIdentify, EachModelGetsItsOwnEditorAndSideList)
{
    struct Case
    {
        const char* port;
        int type;
        const char* editor;
        const char* sideList;
    };
    // "PEL KR-580V2" begins with "PEL KR-58" too and must still give the KR580MK2. The TVB-550
    // uses the two class names without a model suffix.
    const Case cases[] = {
        { "PEL KR-58", DEVICE_TYPE_KR58, "PelInstrumentPanelKR58", "PelSidePanelKR58" },
        { "PEL TVB-550", DEVICE_TYPE_TVB550, "PelInstrumentPanel", "PelSidePanel" },
        { "PEL KR-916", DEVICE_TYPE_KR916, "PelInstrumentPanelKR916", "PelSidePanelKR916" },
        { "PEL KR-212", DEVICE_TYPE_KR212, "PelInstrumentPanelKR212", "PelSidePanelKR212" },
        { "PEL KR-580V2", DEVICE_TYPE_KR580MK2, "PelInstrumentPanelKR580MK2", "PelSidePanelKR580MK2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.port);
        // A new shell for each case, destroyed at the end of the round, so one model's editor
        // cannot be mistaken for the next one's.
        ShellHarness shell;
        shell.addSilentDevice (c.port, c.port);
        shell.open();

        ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED));
        EXPECT_EQ (ModelerConfig::getInstance()->getDeviceType(), c.type);
        EXPECT_EQ (nameOf (shell.main().getEditor()), c.editor);
        EXPECT_EQ (nameOf (shell.main().getSideList()), c.sideList);
    }
}

TEST (ConnectionIdentify, PortsWithoutACommonModelNameConnectNothing)
{
    // The first pair has two known models that differ, the second two equal names that belong to
    // no known model. Neither may be identified.
    const std::pair<const char*, const char*> cases[] = {
        { "PEL KR-212", "PEL KR-58" },
        { "PEL KR-63", "PEL KR-63" },
    };

    for (const auto& [input, output] : cases)
    {
        SCOPED_TRACE (input);
        ShellHarness shell;
        shell.addSilentDevice (input, output);
        shell.open();

        ASSERT_TRUE (shell.bus.waitPosted (NotificationText::midiDeviceChange));
        // Identification follows the engine's announcement of both ports at once.
        ASSERT_TRUE (waits::until ([&] { return shell.engine().isConnected() && ! shell.engine().isAnnouncementPending(); }));
        // Identification would run in work handed over after the announcement. Only when that work
        // is done does a count of zero mean that the ports were refused.
        ASSERT_TRUE (waits::handOversRan());

        EXPECT_EQ (shell.bus.count (NOTIFY_DEVICE_IDENTIFIED), 0);
        EXPECT_EQ (shell.main().getEditor(), nullptr);
        EXPECT_EQ (shell.main().getSideList(), nullptr);
        EXPECT_EQ (ModelerConfig::getInstance()->getDeviceType(), DEVICE_TYPE_NONE);
        EXPECT_FALSE (shell.sawConnectionState (1));
    }
}

TEST (ConnectionIdentify, IdentificationRebuildsStateBeforeTheReadOutAndCallsNothingOnFailure)
{
    ShellHarness shell;
    FakeModelDevice kr916 (DEVICE_TYPE_KR916);
    // The port name carries more than the model name. It still has to identify the KR916, and the
    // full name is passed on to the rebuild and the read-out.
    shell.addSilentDevice ("PEL KR-916 MIDI 1", "PEL KR-916 MIDI 1");
    shell.open();

    ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED));
    EXPECT_EQ (kr916.rebuiltFor, juce::StringArray { "PEL KR-916 MIDI 1" });
    EXPECT_EQ (kr916.readOutsFor, juce::StringArray { "PEL KR-916 MIDI 1" });
    ASSERT_TRUE (kr916.completion != nullptr);

    // The current preset arrives: the connected notifications follow 1 ms later, in order.
    kr916.completion (juce::PEL_MIDI_IO::completionTimedOut, nullptr, 0);
    // Waits as long as the connected notifications would take, so the check afterwards shows that
    // a timed-out read-out does not connect.
    ASSERT_TRUE (waits::timersRan (MainWindow::connectedStepMs));
    EXPECT_FALSE (shell.sawConnectionState (1));

    // The same callback is called again, now with success, and this time the connected state has
    // to follow.
    kr916.completion (juce::PEL_MIDI_IO::completionDone, nullptr, 0);
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));

    // The KR916 editor and side list post their own knob-mode and list-refresh notifications.
    std::vector<int> tail;
    // The recorded order is kept, so comparing the whole list also catches a notification that is
    // repeated, extra or out of place. Connection states are left out and checked separately.
    for (const auto& e : shell.bus.entries())
        if (! e.isText && e.id != NOTIFY_CONNECTION_STATE && e.id != NOTIFY_KNOB_MODE_CHANGED
            && e.id != NOTIFY_PRESET_LIST_REFRESH)
            tail.push_back (e.id);
    const std::vector<int> expected { NOTIFY_DEVICE_IDENTIFIED, NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED,
                                      NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH };
    EXPECT_EQ (tail, expected);
    EXPECT_TRUE (shell.top().isConnected());
}

TEST (ConnectionIdentify, RefusedVersionPostsNoConnectedNotifications)
{
    ShellHarness shell;
    FakeModelDevice kr916 (DEVICE_TYPE_KR916);
    shell.addSilentDevice ("PEL KR-916", "PEL KR-916");
    shell.open();
    ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED));

    // Set after the identification but before the completion, so the read-out itself succeeds and
    // only the refused version can hold back the notifications.
    UiServices::setConnectError (true);
    kr916.completion (juce::PEL_MIDI_IO::completionDone, nullptr, 0);
    ASSERT_TRUE (waits::timersRan (MainWindow::connectedStepMs));

    // These are the notifications that follow the identification after a successful read-out.
    for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                    NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH })
        EXPECT_EQ (shell.bus.count (id), 0);
    EXPECT_FALSE (shell.sawConnectionState (1));
}

TEST (ConnectionIdentify, FailedStateRebuildStopsTheIdentification)
{
    ShellHarness shell;
    FakeModelDevice kr212 (DEVICE_TYPE_KR212);
    kr212.rebuildResult = false;
    shell.addSilentDevice ("PEL KR-212", "PEL KR-212");
    shell.open();

    // No notification is expected here, so the recorded rebuild is what can be waited for. Running
    // the hand-overs afterwards gives a wrongly continued identification the chance to show
    // itself.
    ASSERT_TRUE (waits::until ([&] { return ! kr212.rebuiltFor.isEmpty(); }));
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_TRUE (kr212.readOutsFor.isEmpty());
    EXPECT_EQ (shell.bus.count (NOTIFY_DEVICE_IDENTIFIED), 0);
    EXPECT_EQ (shell.main().getEditor(), nullptr);
}

TEST (ConnectionIdentify, UnplugTakesTheDisconnectionPathAndReplugIdentifiesAgain)
{
    ShellHarness shell;
    auto device = shell.addSilentDevice ("PEL KR-58", "PEL KR-58");
    shell.open();
    ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED));

    // Gives the unplugging an open overlay to close.
    CommonCode::getInstance()->showPresetProgressPanel (36, 1);
    auto* editorBefore = shell.main().getEditor();
    // States of 0 may have been posted before the unplugging, so only the difference counts.
    const int disconnectsBefore = shell.countConnectionState (0);

    device->unplug();
    // Waits for at least two and then compares exactly, so a third disconnection seen by then
    // fails as well.
    ASSERT_TRUE (waits::until ([&] { return shell.countConnectionState (0) >= disconnectsBefore + 2; }));
    EXPECT_EQ (shell.countConnectionState (0), disconnectsBefore + 2); // once per closed port
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);
    EXPECT_EQ (PelMidi::getInstance()->getNumListeners(), 0);
    EXPECT_EQ (shell.main().getEditor(), editorBefore); // stays until the next identification

    device->plug();
    // The first identification is still in the record, so the wait is for the second one.
    ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED, 2));
    EXPECT_NE (shell.main().getEditor(), nullptr);
}

TEST (ConnectionIdentify, ChoosingOnlyAnOutputByHandIsADisconnection)
{
    ShellHarness shell;
    // This port is an output only, which is why the input box below stays empty.
    shell.ports().addBarePort ("Loopback Out", false);
    auto& w = shell.open();
    ASSERT_TRUE (waits::handOversRan());

    auto panel = std::make_unique<MidiDevicePanel>();
    auto& outputs = panel->getOutputBox();
    ASSERT_EQ (outputs.getNumItems(), 1);
    EXPECT_EQ (outputs.getItemText (0), "Loopback Out");
    EXPECT_EQ (panel->getInputBox().getNumItems(), 0);
    EXPECT_EQ (panel->getInputBox().getTextWhenNoChoicesAvailable(), "(no choices)");

    shell.bus.clear();
    // With the synchronous notification the choice is handled before this call returns, so the
    // checks need no wait.
    outputs.setSelectedItemIndex (0, juce::sendNotificationSync);

    const auto changes = shell.bus.deviceChanges();
    ASSERT_FALSE (changes.empty());
    EXPECT_EQ (changes.back(), (std::vector<juce::uint8> { 1, 0 }));
    EXPECT_TRUE (shell.sawConnectionState (0));
    EXPECT_TRUE (shell.engine().isPortOpen (false));

    // Re-selecting the port that is open does not open it again.
    shell.bus.clear();
    panel->refreshDeviceLists();
    // Both kinds of queued work have to run first, or an unwanted second opening could come after
    // the check.
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
    EXPECT_TRUE (shell.bus.deviceChanges().empty());
    EXPECT_EQ (outputs.getSelectedItemIndex(), 0);
    juce::ignoreUnused (w);
}

TEST (ConnectionIdentify, ClickOutsideThePortChoiceClosesIt)
{
    ShellHarness shell;
    auto& w = shell.open();
    const auto icon = w.getWidget (StandaloneFilterWindow::Widget::statusIcon)->getBounds().getCentre();
    // The panel is opened by clicking the status icon, so the window holds it and can remove it
    // later.
    clickAt (w, icon, icon);
    auto* panel = w.getMidiDevicePanel();
    ASSERT_NE (panel, nullptr);

    clickAt (*panel, { 100, 100 }, { 100, 100 }); // inside the box
    ASSERT_NE (w.getMidiDevicePanel(), nullptr);

    // The point is in the panel's own coordinates: the panel reaches beyond its visible box, and a
    // click there closes it. Afterwards only the window is asked, because the panel pointer may no
    // longer be valid.
    clickAt (*panel, { 700, 600 }, { 700, 600 });
    EXPECT_EQ (w.getMidiDevicePanel(), nullptr);
}
