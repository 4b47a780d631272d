// Preset transfers and settings blocks against the simulated device: what the program
// sends ends up in the device, and the acknowledgements drive the state and the bus.

#include <gtest/gtest.h>

#include "support/sim/KrHarness.h"
#include "support/sim/RecordingUi.h"
#include "support/sim/StartedDevice.h"

using namespace sysex;

namespace
{
using sim::RecordingUi;

// The tests compare three views of one transfer: the messages the device received, the bytes it
// holds afterwards, and what the program's own state and bus show.
class ProtocolPresets : public ::testing::Test
{
protected:
    std::unique_ptr<sim::KrHarness> start (const sim::KrModelCase& c) { return sim::startedDevice (c); }

    // Byte 4 carries the command, after the header F0 43 58 70. Resends are filtered out first, so
    // an answer that comes late on a slow machine does not change the counts the tests compare.
    // The size check keeps short messages from being read past their end.
    static std::vector<sysex::Bytes> sent (sim::KrHarness& h, uint8_t command)
    {
        std::vector<sysex::Bytes> result;
        for (const auto& m : sim::requestsWithoutResends (*h.device))
            if (m.getRawDataSize() > 5 && m.getRawData()[4] == command)
                result.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        return result;
    }

    // Copies the slot while the device's lock is held and returns it by value, so the caller can
    // compare it after the lock has gone.
    static std::vector<uint8_t> deviceSlot (sim::KrHarness& h, int n)
    {
        const auto lock = h.device->lockState();
        auto* p = h.profile().preset (n);
        return std::vector<uint8_t> (p, p + h.profile().getModel().presetSize());
    }
};

TEST_F (ProtocolPresets, SaveWritesEveryPartAndAnnouncesOnce)
{
    for (const auto& model : { sim::krKr58(), sim::krKr212() })
    {
        auto h = start (model);
        auto preset = h->state().getCurrentPresetCopy();
        // XOR with a nonzero value is certain to change the byte, so what is saved differs from
        // the current preset that was read out.
        preset[3] ^= 0x55;
        // Marked as edited beforehand, so that the 0 checked below can only come from the save
        // clearing it.
        h->state().setCurrentPresetEdited (1);

        h->protocol().sendSavePreset (preset.data(), 9);
        // The scroll request is the last of the four posts expected below, so once it is seen the
        // other three should be on the bus already.
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_LIST_SCROLL)) << model.name;
        ASSERT_TRUE (h->engine.sentAndAnswered()) << model.name;

        EXPECT_EQ (deviceSlot (*h, 9), preset) << model.name;
        EXPECT_EQ (h->bus.ids(), (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH,
                                                     NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL }))
            << model.name;
        EXPECT_EQ (h->state().isCurrentPresetEdited(), 0) << model.name;
        // One store message goes out per part; more would mean that a part was sent twice as a new
        // request.
        EXPECT_EQ (sent (*h, CMD_PRESET).size(), static_cast<size_t> (h->profile().getModel().partsPerPreset));
    }
}

TEST_F (ProtocolPresets, LoadSelectsOnTheDeviceOnlyWhereTheModelAsks)
{
    struct Case
    {
        sim::KrModelCase model;
        uint8_t slot;
        bool selects;
    };

    // The two KR58 models select only for some slots: 127 but not 5 on the first, 125 but not 124
    // on the MK2. The KR212 selects even for the ordinary slot 5.
    for (const auto& c : { Case { sim::krKr58(), 127, true }, Case { sim::krKr58(), 5, false }, Case { sim::krKr58Mk2(), 125, true },
                           Case { sim::krKr58Mk2(), 124, false }, Case { sim::krKr212(), 5, true } })
    {
        RecordingUi ui;
        auto h = start (c.model);
        std::vector<uint8_t> preset (static_cast<size_t> (h->profile().getModel().presetSize()), 0x21);

        // A single import ends with the call "hint 1", which the test waits for; with false, as in
        // the import of all presets, the step callback and "progressAdd" take its place.
        h->protocol().setSingleImport (true);
        h->protocol().sendLoadPreset (preset.data(), c.slot);
        ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("hint 1"); })) << c.model.name << int (c.slot);
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        EXPECT_EQ (sent (*h, CMD_DEVICE_STATE).size(), c.selects ? 1u : 0u) << c.model.name << int (c.slot);
        // Slots at or past presetCount are not looked up in the device or the state; for them only
        // the selection request and the refresh are checked.
        if (c.slot < h->profile().getModel().presetCount)
        {
            EXPECT_EQ (deviceSlot (*h, c.slot), preset);
            EXPECT_EQ (h->state().getPresetCopy (c.slot), preset);
            EXPECT_EQ (h->state().getCurrentPresetIndex(), c.slot);
        }
        EXPECT_EQ (h->bus.count (NOTIFY_PRESET_REFRESH) >= 1, true);
    }
}

TEST_F (ProtocolPresets, AllPresetImportRunsOneStepPerAcknowledgedPreset)
{
    RecordingUi ui;
    auto h = start (sim::krKr58());
    // 426 bytes are three KR58 parts of 142.
    std::vector<uint8_t> preset (426, 0x33);

    int steps = 0;
    h->protocol().setSingleImport (false);
    h->protocol().setImportStep ([&steps] { ++steps; });
    h->protocol().sendLoadPreset (preset.data(), 3);
    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("progressAdd"); }));

    EXPECT_EQ (steps, 1);
    // The whole call list is compared, so a "hint 1" from the single-import path would fail here
    // as well.
    EXPECT_EQ (ui.calls, juce::StringArray ("progressAdd"));
    EXPECT_EQ (h->bus.count (NOTIFY_PRESET_REFRESH), 0);
    EXPECT_EQ (h->bus.count (NOTIFY_CURRENT_PRESET_CHANGED), 1);
}

TEST_F (ProtocolPresets, SwapCopyAndRenameReachTheDevice)
{
    auto h = start (sim::krKr58());
    // Both slots are copied before the swap, because afterwards the device no longer shows which
    // contents belonged where.
    const auto a = deviceSlot (*h, 2);
    const auto b = deviceSlot (*h, 6);

    const uint8_t name[] = { 'C', 'l', 'e', 'a', 'n' };
    h->protocol().setPresetName (name, 5);
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    {
        const auto lock = h->device->lockState();
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (h->profile().currentPreset.data() + 106), 5), "Clean");
        EXPECT_EQ (h->profile().currentPreset[111], 0);
    }

    // The order matters: after the swap slot 6 holds the old slot 2, so the copy puts that into
    // slot 8. Copied first, slot 8 would get the old slot 6.
    h->protocol().swapPreset (2, 6);
    h->protocol().copyPreset (6, 8);
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    EXPECT_EQ (deviceSlot (*h, 2), b);
    EXPECT_EQ (deviceSlot (*h, 6), a);
    EXPECT_EQ (deviceSlot (*h, 8), a);

    // The swap acknowledgement selects the second preset on the device.
    const auto select = sent (*h, CMD_DEVICE_STATE);
    ASSERT_EQ (select.size(), 1u);
    // Byte 6 is the first data byte after the command and sub bytes, here the preset number.
    EXPECT_EQ (select[0][6], 6);
    EXPECT_EQ (h->state().getCurrentPresetIndex(), 6);
}

TEST_F (ProtocolPresets, SceneCopySendsTheWholeCurrentPresetAndRefreshReadsItBack)
{
    RecordingUi ui;
    auto h = start (sim::krKr58());
    auto preset = h->state().getCurrentPresetCopy();
    std::copy (preset.begin(), preset.begin() + 142, preset.begin() + 284); // scene 0 copied to scene 2

    h->protocol().setCurrentPreset (preset.data());
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    ASSERT_TRUE (h->engine.sentAndAnswered());
    EXPECT_EQ (h->bus.count (NOTIFY_PRESET_REFRESH), 1); // the done flag comes with the last part only
    {
        const auto lock = h->device->lockState();
        EXPECT_EQ (h->profile().currentPreset, preset);
        // Changes the device's copy behind the program's back, in byte 8 of the second part (150 -
        // 142). The refresh can then match only by really reading the preset again.
        h->profile().currentPreset[150] ^= 0x3C;
    }

    // Cleared so that a notification from before the refresh cannot satisfy the wait below.
    h->bus.clear();
    h->protocol().refreshCurrentPreset();
    ASSERT_TRUE (h->bus.waitFor (sim::connectedNotification));
    EXPECT_TRUE (ui.calls.contains ("closeOverlay"));
    const auto lock = h->device->lockState();
    EXPECT_EQ (h->state().getCurrentPresetCopy(), h->profile().currentPreset);
}

TEST_F (ProtocolPresets, SettingsBlocksReachTheDevice)
{
    auto h = start (sim::krKr58());
    auto& s = h->state();

    s.setSystemByte (17, 0x52);
    s.setSystemByte (0, 0xFE); // any value travels in the system block
    {
        // The getters below give direct access to the tables, so the state's lock is held while
        // they are written and released before the protocol calls.
        const juce::ScopedLock sl (s.getLock());
        s.getMidiCCTable()[24] = 100;
        s.getCurrentPresetPart()[125] = 0x25;
        s.getDrumLoopSettings()[2] = 1;
        s.getDrumLoopState()[6] = 1;
    }

    h->protocol().setSystemSet();
    h->protocol().setMidiSet();
    h->protocol().setPedalSet();
    h->protocol().setLoopSet();
    h->protocol().setDrumSet();
    const uint8_t order[12] = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    h->protocol().setModuleLink (0x12, order);
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    const auto lock = h->device->lockState();
    auto& d = h->profile();
    EXPECT_EQ (d.systemBlock, s.getSystemSetCopy());
    EXPECT_EQ (d.midiTable, s.getMidiCCTableCopy());
    // The pedal byte belongs to the current scene's part: with scene 1 in deviceState[3] it is
    // byte 142 + 125 = 267.
    EXPECT_EQ (d.currentPreset[static_cast<size_t> (d.deviceState[3] * 142 + 125)], 0x25);
    EXPECT_EQ (std::vector<uint8_t> (d.looper.begin(), d.looper.end()), s.getLooperBlockCopy());
    EXPECT_EQ (std::vector<uint8_t> (d.drum.begin(), d.drum.end()), s.getDrumBlockCopy());
    // On the KR58 the link byte sits at 93 of a part and the order starts at 94, so the first
    // entry of the descending order, 11, is found there.
    EXPECT_EQ (d.currentPreset[94], 11);
    EXPECT_EQ (d.currentPreset[static_cast<size_t> (d.deviceState[3] * 142 + 93)], 0x12);
}

TEST_F (ProtocolPresets, UserFactorySwitchAndTempo)
{
    {
        auto h = start (sim::krKr58());
        h->state().setCurrentPresetEdited (1);
        h->protocol().setUserFactory();
        h->protocol().setBPM (3, 0x60, 3);
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        const auto lock = h->device->lockState();
        EXPECT_EQ (h->profile().userFactory, 0);
        EXPECT_EQ (h->profile().currentPreset[91], 3);
        EXPECT_EQ (h->profile().currentPreset[92], 0x60);
    }

    // One engine at a time: the KR212 after the KR58 has gone.
    auto kr212 = start (sim::krKr212());
    kr212->protocol().setUserFactory();
    kr212->protocol().getCPU();
    ASSERT_TRUE (kr212->engine.waitQueueEmpty());
    // Neither call may put a message on the wire for the KR212, so the device's count stays at
    // zero.
    EXPECT_EQ (kr212->device->receivedCount(), 0);
}
} // namespace
