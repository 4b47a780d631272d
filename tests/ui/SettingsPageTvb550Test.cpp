/*
 * Checks the TVB-550 settings page, which previews changes live: moving a level or choosing a
 * routing sends control changes on channel 1 without touching the stored values. Controller 67
 * carries the routing (0 Normal, 1 Reamp, 2 Dry Out, 3 Loopback), 68 the recording level and 69
 * the playback level. OK stores and sends the choices; Cancel or a release outside sends the
 * stored values back. takeControlChanges waits, reads and empties the device's log, so successive
 * calls cover separate steps.
 */
#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "panels/settings/PelSettingPanel.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/XErrors.h"
#include "SettingsTestSupport.h"

using namespace settingstest;

namespace
{
/** A read-out TVB-550 with stored levels 6 and 18 and routing Normal. */
class Tvb550Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::ignoreXErrorsLikeTheApplication();
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        CommonCode::getInstance();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE (h.startAndSettle());
        h.state().setUsbRecordingLevel (6);
        h.state().setUsbPlaybackLevel (18);
        h.state().setSystemRoutingMode (0);
    }

    // Runs before the fixture's members are destroyed, so the harness still exists while the
    // instance goes.
    void TearDown() override { CommonCode::deleteInstance(); }

    /** The control changes the device received since the last call: (channel, controller, value). */
    std::vector<std::tuple<int, int, int>> takeControlChanges()
    {
        // The device logs a message as it is sent.
        EXPECT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
        std::vector<std::tuple<int, int, int>> result;
        for (const auto& r : h.device->received())
            if (r.message.isController())
                result.emplace_back (r.message.getChannel(), r.message.getControllerNumber(), r.message.getControllerValue());
        // Clearing makes exact list comparisons possible: the next call returns nothing from
        // earlier steps.
        h.device->clearLogs();
        return result;
    }

    sim::Tvb550Harness h;
};

using CC = std::tuple<int, int, int>;
} // namespace

// Levels read as value minus 12: 6 gives -6dB and 18 gives 6dB. Opening the page must send
// nothing.
TEST_F (Tvb550Settings, OpeningShowsTheStoredValuesAsWholeDecibels)
{
    PelSettingPanel page;
    EXPECT_EQ (labelText (page, Ctl::recordingValue), "-6dB");
    EXPECT_EQ (labelText (page, Ctl::playbackValue), "6dB");
    EXPECT_TRUE (isOn (page, Ctl::normalToggle));
    EXPECT_FALSE (isOn (page, Ctl::loopbackToggle));
    EXPECT_EQ (labelText (page, Ctl::versionLabel), "Version:2.6.10.9");
    EXPECT_TRUE (takeControlChanges().empty());
}

TEST_F (Tvb550Settings, LevelsAndRoutingArePreviewedLiveWithoutTouchingTheStoredValues)
{
    PelSettingPanel page;
    auto& recording = *slider (page, Ctl::recordingSlider);
    dragBy (recording, 60);
    const int v = recording.getValue();
    ASSERT_GT (v, 6);
    auto cc = takeControlChanges();
    ASSERT_FALSE (cc.empty());
    // A drag may send several values, so only the last one is compared with the slider.
    EXPECT_EQ (cc.back(), (CC { 1, 68, v }));
    EXPECT_EQ (labelText (page, Ctl::recordingValue), settingsrules::levelText24 (v));
    EXPECT_EQ (h.state().getUsbRecordingLevel(), 6);

    clickOn (*page.find (Ctl::loopbackToggle));
    EXPECT_EQ (takeControlChanges(), (std::vector<CC> { { 1, 67, 3 } }));
    clickOn (*page.find (Ctl::reampToggle));
    EXPECT_FALSE (isOn (page, Ctl::loopbackToggle));
    // Exactly one message: turning Loopback off through Reamp sends nothing of its own.
    EXPECT_EQ (takeControlChanges(), (std::vector<CC> { { 1, 67, 1 } }));
    clickOn (*page.find (Ctl::dryOutToggle));
    EXPECT_EQ (takeControlChanges(), (std::vector<CC> { { 1, 67, 2 } }));
    EXPECT_EQ (h.state().getSystemRoutingMode(), 0);
}

TEST_F (Tvb550Settings, CancelAndAReleaseOutsideSendTheStoredValuesBack)
{
    for (bool outside : { false, true })
    {
        PelSettingPanel page;
        dragBy (*slider (page, Ctl::playbackSlider), -60);
        clickOn (*page.find (Ctl::reampToggle));
        // Drops the preview traffic, so the comparison below sees only what closing sends.
        takeControlChanges();

        if (outside)
            releaseOn (page, { 20, 700 });
        else
            clickOn (*page.find (Ctl::cancelButton));
        EXPECT_EQ (takeControlChanges(), (std::vector<CC> { { 1, 68, 6 }, { 1, 69, 18 }, { 1, 67, 0 } }));
        EXPECT_EQ (h.state().getUsbPlaybackLevel(), 18);
    }
}

TEST_F (Tvb550Settings, OkStoresAndSendsTheChoicesAndTheKnobMode)
{
    h.state().getAppPreferences()[0] = 0;
    PelSettingPanel page;
    dragBy (*slider (page, Ctl::recordingSlider), 40);
    const int v = slider (page, Ctl::recordingSlider)->getValue();
    clickOn (*page.find (Ctl::loopbackToggle));
    clickOn (*page.find (Ctl::roundToggle));
    takeControlChanges();

    clickOn (*page.find (Ctl::okButton));
    // All three values go out, the untouched playback level 18 included, with the routing ahead of
    // the levels; on Cancel it comes last.
    EXPECT_EQ (takeControlChanges(), (std::vector<CC> { { 1, 67, 3 }, { 1, 68, v }, { 1, 69, 18 } }));
    EXPECT_EQ (h.state().getSystemRoutingMode(), 3);
    EXPECT_EQ (h.state().getUsbRecordingLevel(), v);
    EXPECT_EQ (h.state().getAppPreferences()[0], 1);
    h.state().getAppPreferences()[0] = 0;
}

TEST_F (Tvb550Settings, ResetSelectsNormalAndZeroDecibels)
{
    h.state().setSystemRoutingMode (1);
    PelSettingPanel page;
    ASSERT_TRUE (isOn (page, Ctl::reampToggle));
    releaseOn (page, page.find (Ctl::resetLabel)->getBounds().getCentre());
    EXPECT_TRUE (isOn (page, Ctl::normalToggle));
    EXPECT_EQ (labelText (page, Ctl::recordingValue), "0dB");
    EXPECT_EQ (labelText (page, Ctl::playbackValue), "0dB");
    const auto cc = takeControlChanges();
    // Searched for rather than compared as a list, so order and extra messages are left open.
    // Level 12 is the 0dB position.
    EXPECT_NE (std::find (cc.begin(), cc.end(), CC { 1, 67, 0 }), cc.end());
    EXPECT_NE (std::find (cc.begin(), cc.end(), CC { 1, 68, 12 }), cc.end());
    EXPECT_NE (std::find (cc.begin(), cc.end(), CC { 1, 69, 12 }), cc.end());
    EXPECT_EQ (h.state().getUsbRecordingLevel(), 6);
}

// The click previews Dry Out, which is not stored, so a redraw from the stored values must fall
// back to Normal. The packed int is controller times 256 plus value, 68 * 256 + 20 = 17428, and
// level 20 reads 20 - 12 = 8dB.
TEST_F (Tvb550Settings, AControlChangeFromTheDeviceRedrawsFromTheStoredValues)
{
    PelSettingPanel page;
    clickOn (*page.find (Ctl::dryOutToggle));
    h.state().setUsbRecordingLevel (20);
    int packed = 68 * 256 + 20;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, &packed, sizeof (packed));
    EXPECT_TRUE (isOn (page, Ctl::normalToggle));
    EXPECT_EQ (labelText (page, Ctl::recordingValue), "8dB");
}
