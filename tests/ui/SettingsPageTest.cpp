/*
 * Checks the settings pages of the KR58 and KR58MK2 against a simulated device. On these pages a
 * routing click sends a whole system block at once, while slider and knob moves are gathered and
 * sent by the page's timer. Tests preset the device and the program's copy, open a page, work its
 * controls, wait for the traffic to end, then compare both copies and the raw messages. OK sends
 * what is still pending and stores the knob mode; Cancel sends the saved block again.
 */
#include <gtest/gtest.h>

#include "panels/settings/PelSettingPanelKR212.h"
#include "panels/settings/PelSettingPanelKR58.h"
#include "panels/settings/PelSettingPanelKR580MK2.h"
#include "panels/settings/PelSettingPanelKR58MK2.h"
#include "panels/settings/PelSettingPanelKR916.h"
#include "protocol/ProtocolMessages.h"
#include "support/ui/EditorHarness.h"
#include "SettingsTestSupport.h"
#include "widgets/PelToggle.h"

using settingslayout::Ctl;
using namespace settingstest;

namespace
{
// Indexes into the system block. The routing byte holds the mode in its low digit (1 Normal, 2
// Reamp) and switches above it: 0x10 is Loopback, 0x40 output pair 3/4.
constexpr int recordingByte = 15, playbackByte = 16, routingByte = 17, dryWetByte = 18;

/** A KR-family model with its settings page class. */
struct KrSettingsCase
{
    sim::KrModelCase model;
    std::unique_ptr<SettingsPage> (*makePage)();
    bool secondGeneration; ///< KR916, KR580MK2: the device state is the reply as is
};

template <typename Page>
std::unique_ptr<SettingsPage> makePage()
{
    return std::make_unique<Page>();
}

/** The simulated device's system block, its system-block messages and its control changes. */
struct DeviceView
{
    explicit DeviceView (editortest::EditorHarness& harness) : h (harness) {}

    std::vector<uint8_t> block()
    {
        // The return value is copied before the lock is released, so callers compare a snapshot.
        auto lock = h.kr.device->lockState();
        return h.kr.profile().systemBlock;
    }

    /** Every system-block message (F0 43 58 70 14 01 ...) the device received. */
    std::vector<std::vector<uint8_t>> blockMessages() { return settingstest::sysexWith (h.received(), 0x14, 0x01); }

    // Not owned: the view reads the live harness and must not outlive it.
    editortest::EditorHarness& h;
};

// The bytes the program would send for this block. Comparing them with a received message checks
// header and contents together, not just single values.
std::vector<uint8_t> wireOf (const std::vector<uint8_t>& block)
{
    return krmessages::setSystemSet (block.data(), (int) block.size());
}

/** Sets bytes of the system block on the device and in the program's copy, as a read-out
    of that block would. */
void presetSystem (editortest::EditorHarness& h, std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    auto lock = h.kr.device->lockState();
    for (auto [i, v] : bytes)
    {
        h.kr.profile().systemBlock[(size_t) i] = v;
        h.state().setSystemByte (i, v);
    }
}
} // namespace

//==============================================================================
class KrLineSettings : public ::testing::TestWithParam<KrSettingsCase>
{
};

// Level 50 reads 0.0dB and level 0 reads -12.0dB, while 0x42 splits into 0x40, output pair 3/4,
// and 2, Reamp.
TEST_P (KrLineSettings, OpeningShowsTheStoredSystemValues)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    presetSystem (h, { { recordingByte, 50 }, { playbackByte, 0 }, { routingByte, 0x42 }, { dryWetByte, 30 } });

    auto page = GetParam().makePage();
    EXPECT_EQ (labelText (*page, Ctl::recordingValue), "0.0dB");
    EXPECT_EQ (labelText (*page, Ctl::playbackValue), "-12.0dB");
    EXPECT_TRUE (isOn (*page, Ctl::reampToggle));
    EXPECT_TRUE (isOn (*page, Ctl::outputPair34Toggle));
    EXPECT_FALSE (isOn (*page, Ctl::outputPair12Toggle));
    EXPECT_TRUE (page->find (Ctl::outputPair12Toggle)->isEnabled());
    // In Reamp these two stay on the page but cannot be used; the output pair can still be chosen.
    EXPECT_FALSE (page->find (Ctl::loopbackToggle)->isEnabled());
    EXPECT_FALSE (page->find (Ctl::wetSyncToggle)->isEnabled());
    EXPECT_EQ (knobValue (*page, Ctl::dryWetKnob), 30);
    EXPECT_EQ (labelText (*page, Ctl::versionLabel), "Version:2.6.10.9");
    EXPECT_EQ (labelText (*page, Ctl::firmwareLabel), "Firmware:" + h.state().getFirmwareVersion());
    EXPECT_FALSE (page->find (Ctl::cpu1Label)->isVisible());
}

// Choosing Reamp has to clear Loopback as well as change the mode: 0x11 ends as 0x02. The blocks
// in between may hold passing states; what counts is that the last one equals the program's whole
// copy.
TEST_P (KrLineSettings, ReampWhileNormalRunsBothHandlersAndTheDeviceEndsInReamp)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    presetSystem (h, { { routingByte, 0x11 } }); // Normal with Loopback
    ASSERT_TRUE (h.connected);
    DeviceView device (h);
    auto page = GetParam().makePage();
    ASSERT_TRUE (isOn (*page, Ctl::normalToggle));
    ASSERT_TRUE (isOn (*page, Ctl::loopbackToggle));
    const auto before = device.blockMessages().size();

    clickOn (*page->find (Ctl::reampToggle));
    ASSERT_TRUE (h.gatheredSentAndAnswered());

    EXPECT_EQ (h.state().getSystemRoutingMode(), 2);
    EXPECT_FALSE (h.state().getSystemLoopback());
    EXPECT_FALSE (h.state().getSystemOutputPair34());
    EXPECT_EQ (device.block()[routingByte], 0x02);
    const auto sent = device.blockMessages();
    // Normal's handler (turned off by the group), Loopback's, then Reamp's: one block each.
    EXPECT_EQ (sent.size() - before, 3u);
    EXPECT_EQ (sent.back(), wireOf (h.state().getSystemSetCopy()));
}

// A gathered move has two ways out: the timer while the page is open, and OK when the page closes
// first. The stored level and its label follow the drag at once, ahead of the device.
TEST_P (KrLineSettings, FaderMovesGoOutWithinTheTimerAndAChangeJustBeforeOkIsSent)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    presetSystem (h, { { recordingByte, 10 }, { playbackByte, 10 } });
    ASSERT_TRUE (h.connected);
    DeviceView device (h);
    auto page = GetParam().makePage();
    auto& fader = *slider (*page, Ctl::recordingSlider);
    const auto before = device.blockMessages().size();

    dragBy (fader, 40);
    const int dragged = fader.getValue();
    ASSERT_GT (dragged, 10);
    EXPECT_EQ (h.state().getUsbRecordingLevel(), dragged);
    EXPECT_EQ (labelText (*page, Ctl::recordingValue), settingsrules::levelText100 (dragged));
    // The page's timer sends the gathered moves.
    ASSERT_TRUE (waits::until ([&] { return device.block()[recordingByte] == dragged; }));
    // The block that first matched need not be the last one sent, so the byte is read again once
    // the queue is empty.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (device.block()[recordingByte], dragged);
    const auto afterTimer = device.blockMessages().size();
    EXPECT_LE (afterTimer - before, 2u); // coalesced, not one per step

    // A move right before OK: the page closes before its timer would run.
    dragBy (fader, 30);
    const int last = fader.getValue();
    clickOn (*page->find (Ctl::okButton));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    // This would still show the first drag's value if closing the page dropped the pending move.
    EXPECT_EQ (device.block()[recordingByte], last);
    EXPECT_EQ (device.blockMessages().back(), wireOf (h.state().getSystemSetCopy()));
}

// Both ways out must undo the knob, routing, wet sync and level edits together. A fresh harness
// per pass keeps the messages of the first out of the second's log.
TEST_P (KrLineSettings, CancelAndAReleaseOutsideTheBoxRestoreTheSavedValues)
{
    for (bool outside : { false, true })
    {
        editortest::EditorHarness h (GetParam().model, 7, false);
        presetSystem (h, { { routingByte, 0x01 }, { dryWetByte, 30 }, { recordingByte, 20 } });
        ASSERT_TRUE (h.connected);
        DeviceView device (h);
        const auto original = h.state().getSystemSetCopy();
        auto page = GetParam().makePage();

        dragKnob (*knob (*page, Ctl::dryWetKnob), -40);
        clickOn (*page->find (Ctl::dryOutToggle));
        clickOn (*page->find (Ctl::wetSyncToggle));
        dragBy (*slider (*page, Ctl::recordingSlider), 60);
        ASSERT_NE (h.state().getSystemSetCopy(), original);

        if (outside)
            releaseOn (*page, { 50, 50 });
        else
            clickOn (*page->find (Ctl::cancelButton));
        ASSERT_TRUE (h.gatheredSentAndAnswered());

        EXPECT_EQ (h.state().getSystemSetCopy(), original) << (outside ? "outside" : "cancel");
        EXPECT_EQ (device.block(), original);
        EXPECT_EQ (device.blockMessages().back(), wireOf (original));
    }
}

// Reset treats two kinds of setting differently. Block values go to the device while the page is
// open, but the knob mode changes only on the page: Straight is shown while the stored byte still
// says 1, and OK turns it to 0.
TEST_P (KrLineSettings, ResetFromDryOutSendsNormalAndDefaultsButKeepsTheKnobModeUntilOk)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    presetSystem (h, { { routingByte, 0x00 }, { recordingByte, 5 }, { playbackByte, 90 }, { dryWetByte, 10 } });
    ASSERT_TRUE (h.connected);
    DeviceView device (h);
    h.state().getAppPreferences()->bytes[0] = 1;
    auto page = GetParam().makePage();
    ASSERT_TRUE (isOn (*page, Ctl::roundToggle));

    releaseOn (*page, page->find (Ctl::resetLabel)->getBounds().getCentre());
    // The routing goes at once, the levels and the knob when the page's timer sends them.
    ASSERT_TRUE (waits::until (
        [&] {
            const auto b = device.block();
            return b[recordingByte] == 50 && b[playbackByte] == 50 && b[dryWetByte] == 50;
        }));
    ASSERT_TRUE (h.gatheredSentAndAnswered());

    EXPECT_TRUE (isOn (*page, Ctl::straightToggle));
    EXPECT_EQ (h.state().getAppPreferences()->bytes[0], 1);
    EXPECT_EQ (labelText (*page, Ctl::recordingValue), "0.0dB");
    EXPECT_EQ (labelText (*page, Ctl::playbackValue), "0.0dB");
    EXPECT_EQ (knobValue (*page, Ctl::dryWetKnob), 50);
    const auto b = device.block();
    EXPECT_EQ (b[routingByte] & 0x0f, 1);
    EXPECT_EQ (b[recordingByte], 50);
    EXPECT_EQ (b[playbackByte], 50);
    EXPECT_EQ (b[dryWetByte], 50);

    clickOn (*page->find (Ctl::okButton));
    // Read without a wait, so OK has to store the mode within the click.
    EXPECT_EQ (h.state().getAppPreferences()->bytes[0], 0);
}

// Runs once with Cancel and once with OK. The notification count is taken after the Round click,
// so only the closing button can add to it: one post for OK, none for Cancel.
TEST_P (KrLineSettings, RoundIsStoredByOkOnlyAndOkPostsTheKnobMode)
{
    for (bool ok : { false, true })
    {
        editortest::EditorHarness h (GetParam().model, 7, false);
        ASSERT_TRUE (h.connected);
        h.state().getAppPreferences()->bytes[0] = 0;
        auto page = GetParam().makePage();
        clickOn (*page->find (Ctl::roundToggle));
        EXPECT_EQ (h.state().getAppPreferences()->bytes[0], 0);
        const auto posts = h.kr.bus.count (NOTIFY_KNOB_MODE_CHANGED);

        clickOn (*page->find (ok ? Ctl::okButton : Ctl::cancelButton));
        EXPECT_EQ (h.state().getAppPreferences()->bytes[0], ok ? 1 : 0);
        EXPECT_EQ (h.kr.bus.count (NOTIFY_KNOB_MODE_CHANGED) - posts, ok ? 1 : 0);
    }
}

// Cases are named after their model, and GoogleTest accepts only letters, digits and underscores
// there. The TEST_P that follows belongs to the suite too and runs for both models.
INSTANTIATE_TEST_SUITE_P (Models, KrLineSettings,
                          ::testing::Values (KrSettingsCase { sim::krKr58(), makePage<PelSettingPanelKR58>, false },
                                             KrSettingsCase { sim::krKr58Mk2(), makePage<PelSettingPanelKR58MK2>, false }),
                          [] (const auto& info) { return juce::String (info.param.model.name).toStdString(); });

TEST_P (KrLineSettings, TheLinksOpenTheirPagesAboveTheSettingsPage)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    auto page = GetParam().makePage();
    auto& link = *dynamic_cast<juce::Label*> (page->find (Ctl::customMidiLabel));
    const auto at = link.getBounds().getCentre();

    // The page gets the mouse events in its own coordinates and lights the link under the pointer.
    // The normal colour comes back later, which is why it is waited for below.
    page->mouseMove (settingstest::mouseEvent (*page, at, at, false));
    EXPECT_EQ (link.findColour (juce::Label::textColourId), juce::Colour (0xfff4cc10));
    releaseOn (*page, at);
    auto* overlay = CommonCode::getInstance()->getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getName(), juce::String ("PelMidiSettingPanel") + GetParam().model.name);
    EXPECT_TRUE (waits::until ([&] { return link.findColour (juce::Label::textColourId) == juce::Colour (0xff333333); }));

    // The MIDI page is still open here, so the second link has to replace the current overlay; the
    // pointer comparison tells the new one from the old.
    releaseOn (*page, page->find (Ctl::bootPictureLabel)->getBounds().getCentre());
    ASSERT_NE (CommonCode::getInstance()->getOverlay(), nullptr);
    EXPECT_NE (CommonCode::getInstance()->getOverlay(), overlay);
    CommonCode::getInstance()->closeOverlay();

    // A release inside the box on no link changes nothing.
    const auto blocks = DeviceView (h).blockMessages().size();
    releaseOn (*page, { 600, 420 });
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (DeviceView (h).blockMessages().size(), blocks);
}
