// MIDI engine send queue: framing, coalescing, pacing, resending, reply matching, the
// bounded retry and clearing on close, against the simulated device.

#include <gtest/gtest.h>

#include "support/sim/BusRecorder.h"
#include "support/sim/TestEngine.h"

#include <atomic>

using juce::PEL_MIDI_IO;
using juce::uint8;

namespace
{
constexpr int requestTimeoutMs = 1000;
constexpr int waitLimitMs = 5000;

std::vector<uint8> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

/** A checker that accepts a sysex reply whose byte 4 equals `command` and byte 5 is 02. */
PEL_MIDI_IO::Checker acceptCommand (uint8 command, std::atomic<int>* accepted = nullptr)
{
    return [command, accepted] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*)
    {
        if (m.isSysEx() && m.getRawDataSize() > 6 && m.getRawData()[4] == command && m.getRawData()[5] == 0x02)
        {
            if (accepted != nullptr)
                ++*accepted;
            return (int) PEL_MIDI_IO::replyAccepted;
        }
        return (int) PEL_MIDI_IO::replyNotMine;
    };
}

/** A device that answers F0 43 58 70 cmd 00 F7 with F0 43 58 70 cmd 02 00 F7. */
std::shared_ptr<sim::LambdaProfile> echoProfile (const juce::String& name = "PEL KR-58")
{
    return std::make_shared<sim::LambdaProfile> (name, [] (const juce::MidiMessage& m, sim::SimDevice& d)
    {
        if (m.isSysEx() && m.getRawDataSize() >= 7 && m.getRawData()[5] == 0x00)
            d.reply ({ 0xF0, 0x43, 0x58, 0x70, m.getRawData()[4], 0x02, 0x00, 0xF7 });
    });
}

std::vector<uint8> request (uint8 command)
{
    return { 0xF0, 0x43, 0x58, 0x70, command, 0x00, 0xF7 };
}

class EngineQueueTest : public ::testing::Test
{
protected:
    void connect (std::shared_ptr<sim::SimDeviceProfile> profile = echoProfile())
    {
        device = t.ports().addDevice (std::move (profile));
        t.expectPorts ({ "PEL KR-58" });
        ASSERT_TRUE (t.waitConnected());
    }

    void send (uint8 command, PEL_MIDI_IO::Checker checker, PEL_MIDI_IO::Completion completion = {},
               int timeoutMs = requestTimeoutMs)
    {
        const auto b = request (command);
        t.engine().sendSysEx (b.data(), (int) b.size(), checker, completion, true, timeoutMs);
    }

    sim::BusRecorder bus;
    sim::TestEngine t;
    std::shared_ptr<sim::SimDevice> device;
};
} // namespace

TEST_F (EngineQueueTest, SysExIsSentAsGivenOrWrappedInF0F7)
{
    connect();

    const uint8 framed[] = { 0xF0, 0x01, 0x02, 0xF7 };
    const uint8 bare[] = { 0x01, 0x02 };
    t.engine().sendSysEx (framed, 4, {}, {}, true, 1);
    t.engine().sendSysEx (bare, 2, {}, {}, true, 1);

    ASSERT_TRUE (sim::pumpUntil ([&] { return device->receivedCount() == 2; }, waitLimitMs));
    const auto got = device->received();
    EXPECT_EQ (bytesOf (got[0].message), (std::vector<uint8> { 0xF0, 0x01, 0x02, 0xF7 }));
    EXPECT_EQ (bytesOf (got[1].message), (std::vector<uint8> { 0xF0, 0x01, 0x02, 0xF7 }));
}

TEST_F (EngineQueueTest, AcceptedReplyReleasesTheNextRequestAtOnce)
{
    connect();
    std::atomic<int> accepted { 0 };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (uint8 cmd = 0x10; cmd < 0x15; ++cmd)
        send (cmd, acceptCommand (cmd, &accepted));

    ASSERT_TRUE (sim::pumpUntil ([&] { return accepted.load() == 5; }, waitLimitMs));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, requestTimeoutMs / 2.0);
    EXPECT_EQ (device->receivedCount(), 5);
    EXPECT_TRUE (t.listener().messages().empty());
}
