/*
 * Opens the standalone window on simulated KR devices and checks what a connection does to the bus
 * messages, the widgets, the presets held by the program and the per-model singletons. A test
 * fills a profile, adds it to the shell's ports, sets any misbehaviour, and only then opens the
 * window, so the read-out meets the prepared device from its start. It then waits on the bus, the
 * engine queue or the message loop before it checks, because the answers arrive asynchronously.
 * Checks that something did not happen come after waits that let the pending work run out. The
 * parameterised tests run once per model case, the others pick their models themselves.
 */
#include <gtest/gtest.h>

#include "app/core/ShellModels.h"

#include "app/PelTipsComponent.h"
#include "app/core/ModelDevice.h"
#include "demo/KrFamilyProfile.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrSideList.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"
#include "support/Waits.h"

using Widget = StandaloneFilterWindow::Widget;


namespace
{
/** The controller-table entry of the master volume (KR58 family). */
constexpr size_t masterVolumeEntry = 77;

// One row of the model table. The profile is held as a factory function and not as an object, so
// each test run gets its own device state and cannot see changes left by another.
struct ModelCase
{
    // Becomes the last part of the test's name, so it has to be unique among the cases and made
    // only of letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::shared_ptr<sim::KrFamilyProfile> (*makeProfile)();
    int deviceType;
    // The component names expected from getName() on the editor and on the side list below once
    // the model is connected.
    const char* editor;
    const char* sideList;
};

const ModelCase kr58 { "KR58", sim::makeKr58Profile, DEVICE_TYPE_KR58, "PelInstrumentPanelKR58", "PelSidePanelKR58" };
const ModelCase kr58mk2 { "KR58MK2", sim::makeKr58Mk2Profile, DEVICE_TYPE_KR58MK2, "PelInstrumentPanelKR58MK2",
                          "PelSidePanelKR58MK2" };
const ModelCase kr212 { "KR212", sim::makeKr212Profile, DEVICE_TYPE_KR212, "PelInstrumentPanelKR212", "PelSidePanelKR212" };
const ModelCase kr916 { "KR916", sim::makeKr916Profile, DEVICE_TYPE_KR916, "PelInstrumentPanelKR916", "PelSidePanelKR916" };
const ModelCase kr580mk2 { "KR580MK2", sim::makeKr580Mk2Profile, DEVICE_TYPE_KR580MK2, "PelInstrumentPanelKR580MK2",
                           "PelSidePanelKR580MK2" };

/** The integer ids posted, in order. */
std::vector<int> ids (const sim::BusRecorder& bus)
{
    return bus.ids();
}

/** True when `wanted` appears in `all` in this order (other ids may come between). */
bool inOrder (const std::vector<int>& all, const std::vector<int>& wanted)
{
    // Position in `wanted` of the id looked for next. For wanted {A, B} and all {A, C, B} it goes
    // 1, 1, 2 and the result is true; for {B, A} it stops at 1 and the result is false. One id
    // advances it by one at most, so a repeated entry in `wanted` needs as many posts, and an
    // empty `wanted` is always found.
    size_t next = 0;
    for (int id : all)
        if (next < wanted.size() && id == wanted[next])
            ++next;
    return next == wanted.size();
}

// The posts of a complete connection, in the order they have to appear. inOrder() looks at ids
// only, so how often a message came and which state it carried are checked apart from it.
const std::vector<int> connectedSequence { NOTIFY_DEVICE_IDENTIFIED, NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED,
                                           NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH,
                                           NOTIFY_CONNECTION_STATE };

// Carries only the parameter. The shell, the profile and the device are locals of each test body,
// so a fresh set is built for each model.
class ConnectionReadOut : public ::testing::TestWithParam<ModelCase>
{
};
} // namespace

// Follows one undisturbed connection and compares three views of it: the messages on the bus, the
// visible widgets and the model's adapter.
TEST_P (ConnectionReadOut, TheModelIsIdentifiedReadOutAndShownConnected)
{
    const auto& c = GetParam();
    ShellHarness shell;
    auto profile = c.makeProfile();
    profile->fillTestData (11);
    shell.ports().addDevice (profile);
    auto& w = shell.open();

    // The predicate ignores the recorder it is given and asks the shell, which knows the state a
    // message carried. A timeout ends the test here, since everything below presumes a connected
    // device.
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));

    EXPECT_TRUE (inOrder (ids (shell.bus), connectedSequence));
    // inOrder() tolerates repeats, so exact counts are needed to catch a device identified or
    // announced as connected twice.
    EXPECT_EQ (shell.countConnectionState (1), 1);
    EXPECT_EQ (shell.bus.count (NOTIFY_DEVICE_IDENTIFIED), 1);
    for (const auto& e : shell.bus.entries())
    {
        // Text messages are passed over, so the port name is compared only for the integer message
        // with this id.
        if (! e.isText && e.id == NOTIFY_DEVICE_IDENTIFIED)
        {
            EXPECT_EQ (e.stringPayload, profile->getModel().portName);
        }
    }

    EXPECT_EQ (ModelerConfig::getInstance()->getDeviceType(), c.deviceType);
    EXPECT_EQ (shell.main().getEditor()->getName(), c.editor);
    EXPECT_EQ (shell.main().getSideList()->getName(), c.sideList);
    EXPECT_TRUE (w.isConnected());
    EXPECT_FALSE (w.getWidget (Widget::launchBackground)->isVisible());
    EXPECT_TRUE (w.getWidget (Widget::settingsButton)->isVisible());

    // The toolbar shows what the device holds.
    auto& tempo = *static_cast<juce::Label*> (w.getWidget (Widget::tempoLabel));
    auto& name = *static_cast<juce::Label*> (w.getWidget (Widget::presetNameLabel));
    auto* device = findModelDevice (c.deviceType);
    ASSERT_NE (device, nullptr);
    // The expected text comes from the same formatting function and the adapter's current tempo.
    // This shows that the label is in step with the adapter; it does not test the format itself.
    EXPECT_EQ (tempo.getText(), toolbarTempoText (*findShellModel (c.deviceType), device->getCurrentPresetBpm()));
    EXPECT_EQ (name.getText(), device->getCurrentPresetName());
    // Exactly one listener while connected; the unplug test expects the number to fall back to 0.
    EXPECT_EQ (PelMidi::getInstance()->getNumListeners(), 1);
}

// The error has to be the outcome of the attempt and not a passing state: after it, no read-out
// message may follow and the window stays disconnected.
TEST_P (ConnectionReadOut, ARefusedVersionShowsTheConnectErrorAndNothingElse)
{
    const auto& c = GetParam();
    ShellHarness shell;
    auto profile = c.makeProfile();
    profile->fillTestData (3);
    // Set before the window opens, because the version is judged while the connection is being
    // made.
    profile->acceptVersion = false;
    auto device = shell.ports().addDevice (profile);
    auto& w = shell.open();

    ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_CONNECT_ERROR));
    // Give the read-out time to reach the current preset.
    ASSERT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0; }));
    // What would follow the current preset comes a timer step after it.
    ASSERT_TRUE (waits::handOversRan() && waits::timersRan (MainWindow::connectedStepMs));

    // The ids of connectedSequence without its first and last. The identification is not ruled out
    // here, and the connection state is checked by its value below. The streamed id tells which
    // message came.
    for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                    NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH })
        EXPECT_EQ (shell.bus.count (id), 0) << id;
    EXPECT_FALSE (shell.sawConnectionState (1));
    EXPECT_FALSE (w.isConnected());
    EXPECT_TRUE (w.getWidget (Widget::notConnectedPicture)->isVisible());
    EXPECT_EQ (static_cast<juce::Label*> (w.getWidget (Widget::connectionText))->getText(),
               juce::translate ("USB Connect Error"));
}

// Takes a connected device through the loss of its port and back, and expects the second
// connection to post the full sequence again.
TEST_P (ConnectionReadOut, UnplugDisconnectsAndReplugReadsTheDeviceAgain)
{
    const auto& c = GetParam();
    ShellHarness shell;
    auto profile = c.makeProfile();
    profile->fillTestData (5);
    auto device = shell.ports().addDevice (profile);
    auto& w = shell.open();
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));

    // Puts an overlay on the screen first, so the null check after the unplug proves that the
    // disconnection closed one.
    CommonCode::getInstance()->showPresetProgressPanel (10, 1);
    shell.bus.clear();
    device->unplug();

    // Waits for at least two posts of state 0. Going on after the first would let the checks below
    // run while the second is still to come.
    ASSERT_TRUE (waits::until ([&] { return shell.countConnectionState (0) >= 2; }));
    EXPECT_FALSE (w.isConnected());
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);
    EXPECT_EQ (PelMidi::getInstance()->getNumListeners(), 0);
    EXPECT_TRUE (w.getWidget (Widget::launchBackground)->isVisible());

    // Drops what the unplug posted, so the sequence checked next comes from the replug alone.
    shell.bus.clear();
    device->plug();
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
    EXPECT_TRUE (inOrder (ids (shell.bus), connectedSequence));
    EXPECT_TRUE (w.isConnected());
}

// Picks another row by mouse, then reconnects. After the replug the selection and the edited mark
// come from the device, so they show whether the pick really reached it.
TEST_P (ConnectionReadOut, ARowPickedInTheListIsTheDevicesUneditedPresetWhenReadAgain)
{
    const auto& c = GetParam();
    ShellHarness shell;
    auto profile = c.makeProfile();
    profile->fillTestData (5); // the device's preset is edited
    auto device = shell.ports().addDevice (profile);
    shell.open();
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));

    // The casts go to the base classes that the five models' panels share, which lets one test
    // body serve all of them.
    auto* list = dynamic_cast<KrSidePanel*> (shell.main().getSideList());
    auto* editor = dynamic_cast<KrChainEditor*> (shell.main().getEditor());
    ASSERT_NE (list, nullptr);
    ASSERT_NE (editor, nullptr);
    auto& root = list->getRoot();
    const auto& cells = root.getCells();
    // Only the KR58 and KR58MK2 report the edited flag; their editors show it on this switch.
    const bool showsEdited = c.deviceType == DEVICE_TYPE_KR58 || c.deviceType == DEVICE_TYPE_KR58MK2;
    // May be null on models that do not show the flag, so the pointer is required and read only
    // under showsEdited.
    auto* edited = dynamic_cast<juce::Button*> (editor->getChildByMember ("userFactoryToggle"));
    if (showsEdited)
    {
        ASSERT_NE (edited, nullptr);
        EXPECT_TRUE (edited->getToggleState());
    }

    // Stays at -1 when no cell is selected, which the assertion after the loop turns into a
    // failure before the index is used.
    int current = -1;
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]->isSelected())
            current = i;
    ASSERT_GE (current, 0);
    // The remainder keeps the row inside the list: with 128 cells, current 125 gives 132 % 128 =
    // 4. The row differs from the current one unless the list has 1 or 7 cells.
    const int picked = (current + 7) % cells.size();
    // The events go to the root and not to the cell, so the point is taken from getBounds(), which
    // is in the parent's coordinates. Press and release share the point, which makes it a click
    // without a drag.
    const auto p = cells[picked]->getBounds().getCentre();
    root.mouseDown (testsupport::mouse (root, p, p));
    root.mouseUp (testsupport::mouse (root, p, p));
    ASSERT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0; }));
    // The device's answer reaches the list and the mark through hand-overs.
    ASSERT_TRUE (waits::until ([&] { return cells[picked]->isSelected() && (! showsEdited || ! edited->getToggleState()); }));
    ASSERT_TRUE (cells[picked]->isSelected());
    if (showsEdited)
    {
        EXPECT_FALSE (edited->getToggleState());
    }

    // What the device reports when it is read again is what the page showed after the pick.
    shell.bus.clear();
    // From here on `list`, `root`, `cells` and `edited` are no longer used, as the reconnection
    // may replace the panels. Only the row number is carried over.
    device->unplug();
    ASSERT_TRUE (waits::until ([&] { return shell.countConnectionState (0) >= 2; }));
    shell.bus.clear();
    device->plug();
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
    // Connected is not yet read out: the list shows the device's current preset once its
    // answers have been handed over.
    ASSERT_TRUE (waits::sentAndAnswered (shell.engine(), shell.ports()) && waits::postedMessagesRan());
    auto* relisted = dynamic_cast<KrSidePanel*> (shell.main().getSideList());
    ASSERT_NE (relisted, nullptr);
    EXPECT_TRUE (relisted->getRoot().getCells()[picked]->isSelected()) << "row " << picked;
    if (showsEdited)
    {
        auto* shown = dynamic_cast<juce::Button*> (
            dynamic_cast<KrChainEditor*> (shell.main().getEditor())->getChildByMember ("userFactoryToggle"));
        ASSERT_NE (shown, nullptr);
        EXPECT_FALSE (shown->getToggleState()) << "the device kept its edited flag";
    }
}

// Four parameterised tests by five models give twenty runs, named like
// Connection/ConnectionReadOut.<test>/KR58.
INSTANTIATE_TEST_SUITE_P (Connection, ConnectionReadOut, ::testing::Values (kr58, kr58mk2, kr212, kr916, kr580mk2),
                          [] (const auto& info) { return std::string (info.param.name); });

// Checks the singletons twice: while a KR212 is connected, and after the shell is gone.
TEST (ConnectionReadOutShutdown, OnlyTheConnectedModelsObjectsAreCreated)
{
    {
        // Lives in an inner block, so that the second group of checks runs after both close() and
        // the harness's destructor.
        ShellHarness shell;
        auto profile = sim::makeKr212Profile();
        profile->fillTestData (2);
        shell.ports().addDevice (profile);
        shell.open();
        ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));

        // The lookups must be the ones that do not create. getInstance() would make the missing
        // object and so spoil the very thing being checked.
        EXPECT_NE (PelMidiTransmissionKR212::getInstanceWithoutCreating(), nullptr);
        EXPECT_NE (UserDataKR212::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (PelMidiTransmissionKR58::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (UserDataKR58::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (PelMidiTransmissionKR58MK2::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (UserDataKR58MK2::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (PelMidiTransmissionKR916::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (PelMidiTransmissionKR580MK2::getInstanceWithoutCreating(), nullptr);

        shell.close();
    }

    EXPECT_EQ (PelMidiTransmissionKR212::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (UserDataKR212::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PelMidiTransmissionKR58::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (UserDataKR58::getInstanceWithoutCreating(), nullptr);
}

// Changes the volume through the toolbar widget and looks for the matching control change in the
// device's log.
TEST (ConnectionReadOutToolbar, TheToolbarVolumeIsStoredAndSentToTheDevice)
{
    ShellHarness shell;
    auto profile = sim::makeKr58Profile();
    profile->fillTestData (4);
    auto device = shell.ports().addDevice (profile);
    auto& w = shell.open();
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
    // Lets the queued requests of the read-out go first, so the volume change does not have to
    // wait behind them.
    ASSERT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0; }));

    auto* volume = w.getWidget (Widget::volume);
    volume->mouseDoubleClick (mouseAt (*volume, { 40, 16 }));
    // Both expected numbers are read after the double click. The value is whatever the program
    // stored, and the controller number comes from the current table because it is an assignment
    // and not a constant.
    const auto stored = UserDataKR58::getInstance()->getCurrentPresetMasterVolume();
    const auto controller = UserDataKR58::getInstance()->getMidiCCTableCopy()[masterVolumeEntry];

    // The log is searched again until a control change has both the number and the value, so other
    // traffic does not disturb the test.
    ASSERT_TRUE (waits::until ([&] {
        for (const auto& r : device->received())
            if (r.message.isController() && r.message.getControllerNumber() == controller
                && r.message.getControllerValue() == stored)
                return true;
        return false;
    }));
    ASSERT_NE (CommonCode::getInstance()->getTips(), nullptr); // the level in the bubble
}

// Drives the model adapter directly, without the toolbar, on two models that share the tempo
// message.
TEST (ConnectionReadOutToolbar, SecondGenerationTempoAndAllPresetImportGoThroughTheirAdapters)
{
    for (const auto* c : { &kr916, &kr580mk2 })
    {
        // Adds the model's name to failures inside the loop. A failed ASSERT leaves the whole
        // test, so the second model is then not tried.
        SCOPED_TRACE (c->name);
        ShellHarness shell;
        auto profile = c->makeProfile();
        profile->fillTestData (6);
        auto device = shell.ports().addDevice (profile);
        shell.open();
        ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
        ASSERT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0; }));

        auto* adapter = findModelDevice (c->deviceType);
        ASSERT_NE (adapter, nullptr);
        EXPECT_EQ (adapter->getMasterVolume(), -1); // no toolbar volume on these models

        // Typed tempo: stored with mode 1, sent as 03 01 high7 low7 mode.
        adapter->setTempo (200);
        EXPECT_EQ (adapter->getCurrentPresetBpm(), 200);
        // The first nine bytes of the message. The tempo is split into seven-bit halves: 200 = 1 *
        // 128 + 72, hence 1, 72, followed by mode 1. The size is compared before the bytes, so
        // std::equal never reads past a shorter message; the six bytes after these are not
        // compared.
        const juce::uint8 tempo[] = { 0xF0, 0x43, 0x58, 0x70, 0x03, 0x01, 1, 72, 1 };
        EXPECT_TRUE (waits::until ([&] {
            for (const auto& r : device->received())
                if (r.message.isSysEx() && r.message.getRawDataSize() == 15
                    && std::equal (std::begin (tempo), std::end (tempo), r.message.getRawData()))
                    return true;
            return false;
        }));

        // A file that is no all-preset file of the model is not taken.
        const auto odd = juce::File::createTempFile (".patch");
        ASSERT_TRUE (odd.replaceWithText ("not presets"));
        EXPECT_FALSE (adapter->importAllPresets (odd));
        odd.deleteFile();
    }
}

// Two halves: a read-out that falls silent has to end with a single warning, and the same device
// has to be readable in full afterwards.
TEST (ConnectionReadOutSilence, ADeviceThatStopsAnsweringEndsTheReadOutWithOneWarningAndReplugReadsItAll)
{
    const auto timing = sim::shortGiveUpTiming();
    ShellHarness shell (timing);
    auto profile = kr58.makeProfile();
    profile->fillTestData (5);
    auto device = shell.ports().addDevice (profile);
    // Set before the window opens, so the read-out starts normally and loses the device partway
    // through.
    device->stopAnsweringAfter (40);
    auto& w = shell.open();

    // Names the function and not its result, so each alerts() lists the windows open at that
    // moment.
    const auto alerts = openAlertWindows;

    // The read-out ends at the first give-up: the hundreds of requests left are not each
    // given up in turn, and the connection warning comes once.
    ASSERT_TRUE (shell.bus.waitPosted (NotificationText::waitDataTimeout));
    ASSERT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0; }));
    ASSERT_TRUE (waits::until ([&] { return ! alerts().empty(); }));
    // A second warning would need a request the engine gives up on: whatever is still queued
    // has gone or been given up, and the warnings that brings have been posted and handled.
    ASSERT_TRUE (waits::sentAndAnswered (shell.engine(), shell.ports()) && waits::postedMessagesRan());
    EXPECT_EQ (shell.bus.count (juce::String (NotificationText::waitDataTimeout)), 1);
    // Fatal on a mismatch, because front() on an empty list would be undefined.
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (alerts().front()->getName(), juce::translate ("connectFailWarningTitle"));
    EXPECT_FALSE (shell.sawConnectionState (1));
    alerts().front()->exitModalState (0);
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan());   // the warning's callback runs from the message loop

    // Re-plugged, the device is read out in full and shown connected.
    device->answerEverything();
    device->unplug();
    // Waits on the engine and not for a post of state 0 as the other tests do, since this device
    // was never shown as connected.
    ASSERT_TRUE (waits::until ([&] { return ! shell.engine().isConnected(); }));
    shell.bus.clear();
    device->plug();
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
    EXPECT_TRUE (w.isConnected());
    // The connected state can be posted while requests are still queued, so the presets are
    // compared only once the queue is empty.
    ASSERT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0; }));
    auto& state = PelMidiTransmissionKR58::getInstance()->getUserData();
    // Held for the whole loop, because the expected bytes are read straight from the profile that
    // the simulated device works on.
    const auto lock = device->lockState();
    // Compares each preset byte for byte over the model's preset size and stops at the first
    // difference, printing its number.
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ (state.getPresetCopy (static_cast<uint32_t> (n)),
                   std::vector<uint8_t> (profile->preset (n), profile->preset (n) + profile->getModel().presetSize()))
            << n;
}
