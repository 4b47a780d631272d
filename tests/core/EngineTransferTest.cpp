// MIDI engine transfers: a multi-request operation that the device stops answering fails as a
// whole (the rest of it is dropped, its failure handler runs once), while other requests go on.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/sim/BusRecorder.h"
#include "support/sim/TestEngine.h"

#include <atomic>

using juce::PEL_MIDI_IO;
using juce::uint8;

namespace
{
// Generous beside the 1.5 s give-up time: on loaded cores the give-up's timer runs late.
constexpr int resendMs = 50;

std::vector<uint8> request (uint8 command)
{
    return { 0xF0, 0x43, 0x58, 0x70, command, 0x00, 0xF7 };
}

/** A device that answers F0 43 58 70 cmd 00 F7 with F0 43 58 70 cmd 02 00 F7. */
std::shared_ptr<sim::LambdaProfile> echoProfile()
{
    return std::make_shared<sim::LambdaProfile> ("PEL KR-58", [] (const juce::MidiMessage& m, sim::SimDevice& d) {
        if (m.isSysEx() && m.getRawDataSize() >= 7 && m.getRawData()[5] == 0x00)
            d.reply ({ 0xF0, 0x43, 0x58, 0x70, m.getRawData()[4], 0x02, 0x00, 0xF7 });
    });
}

int commandOf (const juce::MidiMessage& m)
{
    return m.getRawDataSize() > 4 ? m.getRawData()[4] : -1;
}

class EngineTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = t.ports().addDevice (echoProfile());
        t.expectPorts ({ "PEL KR-58" });
        ASSERT_TRUE (t.waitConnected());
    }

    /** Queues a request for command whose checker accepts its echo and counts it. */
    void send (uint8 command, const PEL_MIDI_IO::Completion& completion = {})
    {
        const auto b = request (command);
        t.engine().sendSysEx (b.data(), (int) b.size(),
                              [this, command] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*) {
                                  if (commandOf (m) != command)
                                      return (int) PEL_MIDI_IO::replyNotMine;
                                  ++accepted;
                                  return (int) PEL_MIDI_IO::replyAccepted;
                              },
                              completion, true, resendMs);
    }

    /** Commands the device received, each once however often it was resent. */
    std::vector<int> commandsReceived() const
    {
        std::vector<int> result;
        for (const auto& r : device->received())
            if (std::find (result.begin(), result.end(), commandOf (r.message)) == result.end())
                result.push_back (commandOf (r.message));
        return result;
    }

    sim::BusRecorder bus;
    sim::TestEngine t { sim::shortGiveUpTiming() };
    std::shared_ptr<sim::SimDevice> device;
    std::atomic<int> accepted { 0 };
};
} // namespace

TEST_F (EngineTransferTest, GiveUpDropsTheRestOfItsTransferAndNothingElse)
{
    std::atomic<int> failures { 0 }, timedOut { 0 };
    auto transfer = std::make_shared<PEL_MIDI_IO::Transfer> ([&] { ++failures; });

    device->stopAnsweringRequest ([] (const juce::MidiMessage& m) { return commandOf (m) == 0x12; });
    {
        const PEL_MIDI_IO::TransferScope scope (transfer);
        for (uint8 cmd = 0x10; cmd < 0x16; ++cmd)
            send (cmd, [&] (int status, void*, unsigned int) {
                if (status == PEL_MIDI_IO::completionTimedOut)
                    ++timedOut;
            });
    }
    send (0x20);   // not part of it

    ASSERT_TRUE (waits::until ([&] { return accepted.load() == 3; }));
    ASSERT_TRUE (waits::until ([&] { return failures.load() >= 1 && timedOut.load() >= 1; }));
    ASSERT_TRUE (t.sentAndAnswered());

    EXPECT_EQ (commandsReceived(), (std::vector<int> { 0x10, 0x11, 0x12, 0x20 }));
    EXPECT_EQ (failures.load(), 1);
    EXPECT_EQ (timedOut.load(), 1);   // only the request given up hears it
    EXPECT_TRUE (transfer->hasFailed());

    // Its owner reports the failure: the generic warning is not posted as well.
    EXPECT_EQ (bus.count (juce::String (NotificationText::waitDataTimeout)), 0);

    // A failed transfer sends nothing more.
    {
        const PEL_MIDI_IO::TransferScope scope (transfer);
        send (0x17);
    }
    EXPECT_EQ (t.engine().getQueueLength(), 0);
}

TEST_F (EngineTransferTest, FollowUpsQueuedByACheckerBelongToItsTransferAndAskedForAlertIsPosted)
{
    std::atomic<int> failures { 0 };
    auto transfer = std::make_shared<PEL_MIDI_IO::Transfer> ([&] { ++failures; }, true);

    // The checker of 0x10 queues 0x11 and 0x12; 0x11 is never answered.
    device->stopAnsweringRequest ([] (const juce::MidiMessage& m) { return commandOf (m) == 0x11; });
    {
        const PEL_MIDI_IO::TransferScope scope (transfer);
        const auto b = request (0x10);
        t.engine().sendSysEx (b.data(), (int) b.size(),
                              [this] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData* r) {
                                  if (commandOf (m) != 0x10)
                                      return (int) PEL_MIDI_IO::replyNotMine;
                                  EXPECT_EQ (PEL_MIDI_IO::TransferScope::current(), r->transfer);
                                  send (0x11);
                                  send (0x12);
                                  return (int) PEL_MIDI_IO::replyAccepted;
                              },
                              {}, true, resendMs);
    }
    send (0x20);

    ASSERT_TRUE (bus.waitPosted (NotificationText::waitDataTimeout));
    ASSERT_TRUE (t.sentAndAnswered());

    // 0x20 (outside the transfer) goes out; 0x12 went with its transfer. Whether the
    // follow-ups were queued before or after 0x20 depends on when the reply to 0x10 arrived.
    auto received = commandsReceived();
    ASSERT_FALSE (received.empty());
    EXPECT_EQ (received.front(), 0x10);
    std::sort (received.begin(), received.end());
    EXPECT_EQ (received, (std::vector<int> { 0x10, 0x11, 0x20 }));
    EXPECT_EQ (failures.load(), 1);
    EXPECT_EQ (bus.count (juce::String (NotificationText::waitDataTimeout)), 1);
}

TEST_F (EngineTransferTest, ResendIntervalLongerThanTheGiveUpTimeDoesNotDelayTheGiveUp)
{
    std::atomic<int> status { 0 };
    device->setIgnoreRequests (true);

    const auto b = request (0x10);
    t.engine().sendSysEx (b.data(), (int) b.size(), {}, [&] (int s, void*, unsigned int) { status = s; }, true, 600000);

    ASSERT_TRUE (waits::until ([&] { return status.load() == PEL_MIDI_IO::completionTimedOut; }));
    EXPECT_EQ (device->receivedCount(), 1);   // sent once, never again
    EXPECT_TRUE (bus.waitPosted (NotificationText::waitDataTimeout));
}
