/*
 * Checks the settings pages of the KR212, KR580MK2 and KR916 against a simulated device. A test
 * builds a harness, presets system bytes where it needs them, opens a page, works its controls and
 * compares what the program stores with what the device received. One body serves three models:
 * flags in the test parameter say which controls a page has and whether its levels travel as
 * control changes or as a whole system block. Presets come before the page, which takes its first
 * values from them, and a wait precedes looks at the device, since messages pass through a queue.
 */
#include <gtest/gtest.h>

#include "panels/settings/PelSettingPanelKR212.h"
#include "panels/settings/PelSettingPanelKR580MK2.h"
#include "panels/settings/PelSettingPanelKR916.h"
#include "protocol/ProtocolMessages.h"
#include "support/ui/EditorHarness.h"
#include "SettingsTestSupport.h"

using namespace settingstest;

namespace
{
// Indexes into the system block. In the routing byte the low digit is the mode and 0x10 is
// Loopback: 0x11 is Normal with Loopback, 0x01 Normal alone, 0x02 Reamp.
constexpr int recordingByte = 15, playbackByte = 16, routingByte = 17;
constexpr int micVolumeByte = 20, gateThresholdByte = 4, gateDecayByte = 5, auxInByte = 6;
constexpr int entryMicVolume = 86, entryGateThreshold = 87, entryRecording = 90, entryPlayback = 91;

struct MicCase
{
    sim::KrModelCase model;
    std::unique_ptr<SettingsPage> (*makePage)();
    bool routing;       ///< Normal / Reamp / Dry Out
    bool knobs;         ///< microphone and AUX IN knobs
    // True when a level slider writes its byte to the device inside a system block; false when it
    // sends a control change, which leaves the simulated block as it was.
    bool levelsAsBlock; ///< KR916
};

template <typename Page>
std::unique_ptr<SettingsPage> makePage()
{
    return std::make_unique<Page>();
}

// Writes both sides, so the device and the program's copy agree and a later difference comes from
// the page alone.
void presetSystem (editortest::EditorHarness& h, std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    auto lock = h.kr.device->lockState();
    for (auto [i, v] : bytes)
    {
        h.kr.profile().systemBlock[(size_t) i] = v;
        h.state().setSystemByte (i, v);
    }
}

std::vector<uint8_t> deviceBlock (editortest::EditorHarness& h)
{
    auto lock = h.kr.device->lockState();
    return h.kr.profile().systemBlock;
}

int blockMessages (editortest::EditorHarness& h)
{
    return (int) sysexWith (h.received(), 0x14, 0x01).size();
}

/** What settings changes send: control changes and system blocks (not the KR916's CPU poll). */
size_t settingSends (editortest::EditorHarness& h)
{
    return h.controlChanges().size() + (size_t) blockMessages (h);
}
} // namespace

class MicLineSettings : public ::testing::TestWithParam<MicCase>
{
};

// The stored byte follows the drag at once; the device is looked at after the wait. With
// levelsAsBlock its byte becomes the new value, otherwise it stays at the preset 20 and the value
// shows up as the last control change.
TEST_P (MicLineSettings, LevelSlidersStoreAndSendTheirValue)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    presetSystem (h, { { recordingByte, 20 }, { playbackByte, 20 } });
    auto page = GetParam().makePage();
    const auto blocksBefore = blockMessages (h);
    const auto ccBefore = h.controlChanges().size();

    for (auto [id, byte, entry] : { std::tuple { Ctl::recordingSlider, recordingByte, entryRecording },
                                    std::tuple { Ctl::playbackSlider, playbackByte, entryPlayback } })
    {
        auto& bar = *slider (*page, id);
        dragBy (bar, 50);
        const int v = bar.getValue();
        ASSERT_GT (v, 20);
        EXPECT_EQ (h.state().getSystemByte (byte), v);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        EXPECT_EQ (deviceBlock (h)[(size_t) byte], GetParam().levelsAsBlock ? v : 20);
        if (! GetParam().levelsAsBlock)
        {
            EXPECT_EQ (h.controlChanges().back(), std::make_pair ((int) h.controllerAt (entry), v));
        }
    }
    EXPECT_EQ (labelText (*page, Ctl::recordingValue), settingsrules::levelText100 (slider (*page, Ctl::recordingSlider)->getValue()));
    if (GetParam().levelsAsBlock)
    {
        EXPECT_EQ (h.controlChanges().size(), ccBefore);
        EXPECT_GT (blockMessages (h), blocksBefore);
    }
    else
    {
        EXPECT_EQ (blockMessages (h), blocksBefore);
    }
}

TEST_P (MicLineSettings, KnobsSendTheirControllerAndDoubleClickRecalls)
{
    if (! GetParam().knobs)
        GTEST_SKIP() << "no microphone knobs";
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    presetSystem (h, { { gateThresholdByte, 30 }, { micVolumeByte, 10 } });
    auto page = GetParam().makePage();
    ASSERT_EQ (knobValue (*page, Ctl::gateThresholdKnob), 30);

    auto& gate = *knob (*page, Ctl::gateThresholdKnob);
    dragKnob (gate, -24);
    const int turned = (int) gate.getValue();
    // The direction of the knob drag is left open; it only has to end away from 30, or the checks
    // below would prove nothing.
    ASSERT_NE (turned, 30);
    EXPECT_EQ (h.state().getSystemByte (gateThresholdByte), turned);
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.controlChanges().back(), std::make_pair ((int) h.controllerAt (entryGateThreshold), turned));

    // Recall values differ per knob: the gate threshold goes to 0, the microphone volume to 50.
    // Clicking the gate first fixes the order of the last two control changes, which the indexes
    // below rely on.
    doubleClick (gate);
    doubleClick (*knob (*page, Ctl::micVolumeKnob));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.state().getSystemByte (gateThresholdByte), 0);
    EXPECT_EQ (h.state().getSystemByte (micVolumeByte), 50);
    const auto cc = h.controlChanges();
    EXPECT_EQ (cc[cc.size() - 2], std::make_pair ((int) h.controllerAt (entryGateThreshold), 0));
    EXPECT_EQ (cc.back(), std::make_pair ((int) h.controllerAt (entryMicVolume), 50));

    // The device turning a knob moves it without anything stored or sent.
    const auto sent = settingSends (h);
    // The notification packs controller and value into one int, controller times 256 plus value.
    // With controller 68, for instance, a value of 77 would be 68 * 256 + 77 = 17485.
    int packed = h.controllerAt (entryGateThreshold) * 256 + 77;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, &packed, sizeof (packed));
    // Read straight after the post, so the knob has to move before postNotification returns. The
    // stored byte keeps the 0 from the double click.
    EXPECT_EQ (knobValue (*page, Ctl::gateThresholdKnob), 77);
    EXPECT_EQ (h.state().getSystemByte (gateThresholdByte), 0);
    ASSERT_TRUE (h.gatheredSentAndAnswered()); // past any page's 100 ms gathering, and the queue
    EXPECT_EQ (settingSends (h), sent);
}

// Reamp clears and hides Loopback, and going back to Normal shows it again but leaves it off: 0x11
// becomes 0x02, then 0x01, not 0x11.
TEST_P (MicLineSettings, RoutingHidesLoopbackAndSendsTheBlock)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    presetSystem (h, { { routingByte, 0x11 } }); // Normal, Loopback on
    auto page = GetParam().makePage();
    ASSERT_TRUE (page->find (Ctl::loopbackToggle)->isVisible());
    ASSERT_TRUE (isOn (*page, Ctl::loopbackToggle));

    if (! GetParam().routing)
    {
        EXPECT_EQ (page->find (Ctl::reampToggle), nullptr);
        clickOn (*page->find (Ctl::loopbackToggle));
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        EXPECT_EQ (deviceBlock (h)[routingByte], 0x01);
        return;
    }

    clickOn (*page->find (Ctl::reampToggle));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_FALSE (page->find (Ctl::loopbackToggle)->isVisible());
    EXPECT_EQ (deviceBlock (h)[routingByte], 0x02);

    clickOn (*page->find (Ctl::normalToggle));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_TRUE (page->find (Ctl::loopbackToggle)->isVisible());
    EXPECT_FALSE (isOn (*page, Ctl::loopbackToggle));
    EXPECT_EQ (deviceBlock (h)[routingByte], 0x01);
    // Byte 4, counting the F0 as byte 0, holds the 0x14 of a system block. A message too short for
    // the check compares as 0 and fails instead of being read past its end.
    EXPECT_EQ (h.received().back().getRawDataSize() > 6 ? h.received().back().getRawData()[4] : 0, 0x14);
}

TEST_P (MicLineSettings, CancelPutsTheSavedValuesBackInOneBlockWithoutControlChanges)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    presetSystem (h, { { routingByte, 0x01 }, { recordingByte, 40 }, { micVolumeByte, 60 }, { auxInByte, 20 } });
    const auto original = h.state().getSystemSetCopy();
    auto page = GetParam().makePage();

    dragBy (*slider (*page, Ctl::recordingSlider), 40);
    if (GetParam().knobs)
        dragKnob (*knob (*page, Ctl::auxInVolumeKnob), -30);
    if (GetParam().routing)
        clickOn (*page->find (Ctl::dryOutToggle));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    ASSERT_NE (h.state().getSystemSetCopy(), original);
    // Counted only after the wait: messages still queued from the drags would otherwise be put
    // down to Cancel.
    const auto blocks = blockMessages (h);
    const auto ccs = h.controlChanges().size();

    clickOn (*page->find (Ctl::cancelButton));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.state().getSystemSetCopy(), original);
    EXPECT_EQ (deviceBlock (h), original);
    // One block brings back everything, even values that went out as control changes, so the
    // control-change count may not grow.
    EXPECT_EQ (blockMessages (h), blocks + 1);
    EXPECT_EQ (h.controlChanges().size(), ccs);
    EXPECT_EQ (h.received().back().getRawDataSize(), (int) krmessages::setSystemSet (original.data(), (int) original.size()).size());
}

// Only the knob mode is touched here. The KR212 and KR580MK2 send the block on OK all the same,
// while the KR916 sends none.
TEST_P (MicLineSettings, OkSendsTheBlockOnceExceptOnTheModelWhoseLevelsSentItAlready)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    auto page = GetParam().makePage();
    clickOn (*page->find (Ctl::roundToggle));
    const auto blocks = blockMessages (h);

    clickOn (*page->find (Ctl::okButton));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (blockMessages (h) - blocks, GetParam().levelsAsBlock ? 0 : 1);
    EXPECT_EQ (h.state().getAppPreferences()->bytes[0], 1);
    h.state().getAppPreferences()->bytes[0] = 0;
}

TEST_P (MicLineSettings, ResetFromReampSendsTwoBlocksAndTheDefaults)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    // The starting bytes differ from the defaults, or Reset would have nothing to show: levels 10
    // and 90 go to 50, the gate's 40 goes to 0, and the mode or Loopback has to change too.
    presetSystem (h, { { routingByte, GetParam().routing ? (uint8_t) 0x02 : (uint8_t) 0x11 },
                       { recordingByte, 10 },
                       { playbackByte, 90 },
                       { gateThresholdByte, 40 } });
    auto page = GetParam().makePage();
    const auto blocks = blockMessages (h);
    const auto ccs = h.controlChanges().size();

    releaseOn (*page, page->find (Ctl::resetLabel)->getBounds().getCentre());
    ASSERT_TRUE (h.gatheredSentAndAnswered());

    EXPECT_TRUE (isOn (*page, Ctl::straightToggle));
    EXPECT_FALSE (isOn (*page, Ctl::loopbackToggle));
    EXPECT_EQ (labelText (*page, Ctl::recordingValue), "0.0dB");
    EXPECT_EQ (h.state().getUsbRecordingLevel(), 50);
    EXPECT_EQ (h.state().getUsbPlaybackLevel(), 50);
    if (GetParam().routing)
    {
        EXPECT_TRUE (isOn (*page, Ctl::normalToggle));
        EXPECT_EQ (h.state().getSystemRoutingMode(), 1);
    }
    if (GetParam().knobs)
    {
        EXPECT_EQ (knobValue (*page, Ctl::micVolumeKnob), 50);
        EXPECT_EQ (knobValue (*page, Ctl::gateThresholdKnob), 0);
        EXPECT_EQ (knobValue (*page, Ctl::gateDecayKnob), 50);
        EXPECT_EQ (knobValue (*page, Ctl::auxInVolumeKnob), 50);
        // Reamp's handler for the toggle the group turns off, then Normal's (KR212: Loopback's).
        EXPECT_EQ (blockMessages (h) - blocks, GetParam().routing ? 2 : 1);
        // Six control changes: one for each of the two levels and the four knobs.
        EXPECT_EQ (h.controlChanges().size() - ccs, 6u);
    }
    else
    {
        EXPECT_EQ (blockMessages (h) - blocks, 4); // two for the routing, one per level
    }

    // Reset is itself only a change on the open page, so Cancel afterwards still returns to the
    // preset 10.
    clickOn (*page->find (Ctl::cancelButton));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.state().getUsbRecordingLevel(), 10);
    EXPECT_EQ (deviceBlock (h)[recordingByte], 10);
}

// The flags are routing, knobs and levelsAsBlock, in that order. GoogleTest joins the suite with
// its TEST_P bodies when it starts, so the one further down runs for these models too. The names
// it is given must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Models, MicLineSettings,
                          ::testing::Values (MicCase { sim::krKr212(), makePage<PelSettingPanelKR212>, false, true, false },
                                             MicCase { sim::krKr580Mk2(), makePage<PelSettingPanelKR580MK2>, true, true, false },
                                             MicCase { sim::krKr916(), makePage<PelSettingPanelKR916>, true, false, true }),
                          [] (const auto& info) { return juce::String (info.param.model.name).toStdString(); });

TEST (Kr916Settings, CpuTextsFollowThePoll)
{
    editortest::EditorHarness h (sim::krKr916(), 7, false);
    ASSERT_TRUE (h.connected);
    {
        auto lock = h.kr.device->lockState();
        h.kr.profile().cpuLoad1 = 37;
        h.kr.profile().cpuLoad2 = 5;
    }
    PelSettingPanelKR916 page;
    // The text changes only once a poll has been answered, hence the wait. The second label is
    // read without one, so both have to be filled together.
    EXPECT_TRUE (waits::until ([&] { return labelText (page, Ctl::cpu1Label) == "CPU1:37%"; }));
    EXPECT_EQ (labelText (page, Ctl::cpu2Label), "CPU2:5%");
    EXPECT_TRUE (page.find (Ctl::cpu1Label)->isVisible());
}

TEST_P (MicLineSettings, TheMidiButtonOpensTheMidiPageAndHoveringAKnobSendsNothing)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    auto page = GetParam().makePage();
    clickOn (*page->find (Ctl::midiButton));
    auto* overlay = CommonCode::getInstance()->getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getName(), juce::String ("PelMidiSettingPanel") + GetParam().model.name);
    CommonCode::getInstance()->closeOverlay();

    if (GetParam().knobs)
    {
        // This wait clears out earlier traffic before the baseline is taken; the one after the
        // hover gives a wrongly gathered message time to appear.
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        const auto sent = settingSends (h);
        auto& k = *knob (*page, Ctl::gateDecayKnob);
        k.mouseEnter (mouseEvent (k, { 15, 15 }, { 15, 15 }, false));
        ASSERT_TRUE (h.gatheredSentAndAnswered()); // past any page's 100 ms gathering, and the queue
        EXPECT_EQ (settingSends (h), sent);
    }
}
