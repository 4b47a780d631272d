// The TVB-550 start-up read-out against the simulated device: exactly its four requests
// (72 stored presets among them), no application version, and the device's state in the
// program at the end.

#include <gtest/gtest.h>

#include "support/sim/Tvb550Harness.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Seven bytes that open the requests built by request(). The first request of the start-up differs
// in the seventh byte, so the test below spells it out in full.
const Bytes head { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70 };

// The tail brings the command, its argument and the closing 0xF7. Three tail bytes give a message
// of 10 bytes with the command at index 7, which is what the resend test looks for.
Bytes request (std::initializer_list<uint8_t> tail)
{
    Bytes m (head);
    m.insert (m.end(), tail);
    return m;
}

void expectStateEqualsDevice (sim::Tvb550Harness& h)
{
    auto& state = h.state();
    // Held until the function returns, because device below refers to the simulated device's own
    // data and is not a copy.
    const auto lock = h.device->lockState();
    auto& device = h.profile();

    EXPECT_EQ (state.getFirmwareVersion(), device.firmware);
    EXPECT_EQ (state.getDeviceName(), device.identity);

    const auto block = state.getDeviceStateBlock();
    EXPECT_TRUE (std::equal (block.begin(), block.end(), device.deviceState.begin()));
    EXPECT_EQ (state.getCurrentPresetBank(), 1);

    for (int n = 0; n < sim::Tvb550Profile::presetCount; ++n)
    {
        const auto stored = state.getPresetDataCopy (n);
        // Stops before an empty optional is dereferenced. It leaves only this helper; the calling
        // test runs on, already marked as failed.
        ASSERT_TRUE (stored.has_value());
        EXPECT_TRUE (std::equal (stored->begin(), stored->end(), device.presets[(size_t) n].begin())) << n;
    }

    const auto current = state.getCurrentPresetCopy();
    EXPECT_TRUE (std::equal (current.begin(), current.end(), device.currentPreset.begin()));
    EXPECT_EQ (state.getPresetName (0), "Clean Chorus");
    EXPECT_EQ (state.getPresetName (36), "Tape Echo Solo 2");
    EXPECT_EQ (state.getPresetIRName (1), sim::Tvb550Profile::irNameOf (1));
    // Tempo nibbles, high first.
    EXPECT_EQ (state.getCurrentPresetBpm(), device.currentPreset[100] * 16 + device.currentPreset[101]);
    // The comparison above would also pass with zero on both sides, so this checks that a real
    // tempo arrived.
    EXPECT_GE (state.getCurrentPresetBpm(), 60);
}

TEST (Tvb550Startup, FourRequestsBringTheDeviceStateOver)
{
    sim::Tvb550Harness h;
    ASSERT_TRUE (h.connected);
    ASSERT_TRUE (h.runStartUp());
    ASSERT_TRUE (h.engine.waitQueueEmpty());

    const auto sent = h.sentWithoutResends();
    std::vector<Bytes> expected { { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x00, 0x00, 0x00, 0xF7 },
                                  request ({ 0x19, 0x00, 0xF7 }) };
    // One request per stored preset makes 1 + 1 + 72 + 1 = 75 messages. The comparison of the
    // whole vectors also fixes their order and rules out extra ones.
    for (int i = 0; i < 72; ++i)
        expected.push_back (request ({ 0x07, (uint8_t) i, 0xF7 }));
    expected.push_back (request ({ 0x13, 0x00, 0xF7 }));

    EXPECT_EQ (sent, expected);
    expectStateEqualsDevice (h);

    // The main window's completion posted its notifications, connected last.
    const auto ids = h.bus.ids();
    const std::vector<int> tail (ids.end() - 6, ids.end());
    EXPECT_EQ (tail, (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                                          NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH, NOTIFY_CONNECTION_STATE }));
}

TEST (Tvb550Startup, AReplyOfTheWrongSizeIsNotTakenAndTheRequestIsSentAgain)
{
    sim::Tvb550Harness h;
    ASSERT_TRUE (h.connected);

    // The second reply (the device state) arrives one byte short.
    std::atomic<int> replies { 0 };
    // The counter reads 0 for the first reply, which passes unchanged, and 1 for the second, which
    // is cut.
    h.device->mangleNextReplies (2, [&] (const juce::MidiMessage& m) {
        if (replies++ == 1)
            return sim::mangle::truncateTo (16) (m);
        return m;
    });

    ASSERT_TRUE (h.runStartUp());
    ASSERT_TRUE (h.engine.waitQueueEmpty());

    int stateRequests = 0;
    for (const auto& r : h.device->received())
        if (r.message.getRawDataSize() == 10 && r.message.getRawData()[7] == 0x19)
            ++stateRequests;

    EXPECT_EQ (stateRequests, 2);
    expectStateEqualsDevice (h);
}

TEST (Tvb550Startup, ASecondIdentificationStartsAFreshReadOut)
{
    sim::Tvb550Harness h;
    ASSERT_TRUE (h.connected);
    // Slower replies keep the first read-out running while the preset is changed and the second
    // one starts.
    h.device->setReplyLatencyMs (2);

    int firstCompletions = 0;
    h.protocol().startUpReadOut ("PEL TVB-550", [&] (int, void*, unsigned) { ++firstCompletions; });
    ASSERT_TRUE (waits::until ([&] { return h.device->receivedCount() >= 3; }));   // under way

    {
        // The braces release the lock before the second start-up begins. Preset 50 lies well
        // beyond the three messages awaited above.
        const auto lock = h.device->lockState();
        h.profile().presets[50][69] = 3;   // changed meanwhile
    }

    ASSERT_TRUE (h.runStartUp());
    ASSERT_TRUE (h.engine.sentAndAnswered());

    // The read-out that was overtaken must not report completion. The state check that follows
    // covers the changed byte in preset 50.
    EXPECT_EQ (firstCompletions, 0);
    expectStateEqualsDevice (h);
}
} // namespace
