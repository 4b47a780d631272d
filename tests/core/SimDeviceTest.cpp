// The simulated device itself: its thread, latency, fault knobs and stored data.

#include <gtest/gtest.h>

#include "support/sim/TestEngine.h"

#include <atomic>

using juce::PEL_MIDI_IO;
using juce::uint8;

namespace
{
/** A profile with stored data: answers 14 00 with byte `value`, stores 14 01 v. */
class StoringProfile final : public sim::SimDeviceProfile
{
public:
    juce::String getInputPortName() const override { return "PEL KR-58"; }

    void handleMessage (const juce::MidiMessage& m, sim::SimDevice& device) override
    {
        handlerThread = juce::Thread::getCurrentThread();
        const auto* b = m.getRawData();
        if (! m.isSysEx() || m.getRawDataSize() < 7 || b[4] != 0x14)
            return;

        if (b[5] == 0x00)
            device.reply ({ 0xF0, 0x43, 0x58, 0x70, 0x14, 0x02, value, 0xF7 });
        else if (b[5] == 0x01)
        {
            value = b[6];
            device.reply ({ 0xF0, 0x43, 0x58, 0x70, 0x14, 0x03, 0xF7 });
        }
    }

    int value = 9;
    std::atomic<juce::Thread*> handlerThread { reinterpret_cast<juce::Thread*> (1) };
};

class SimDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile = std::make_shared<StoringProfile>();
        device = t.ports().addDevice (std::make_shared<sim::SimDevice> (profile));
        t.expectPorts ({ "PEL KR-58" });
        ASSERT_TRUE (t.waitConnected());
    }

    /** Sends 14 00 with a checker that takes only a well-formed 8-byte reply. */
    void get (int timeoutMs = 1000)
    {
        const uint8 b[] = { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x00, 0xF7 };
        t.engine().sendSysEx (b, 7, [this] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*)
                              {
                                  if (m.getRawDataSize() != 8 || m.getRawData()[5] != 0x02)
                                      return (int) PEL_MIDI_IO::replyNotMine;
                                  got = m.getRawData()[6];
                                  return (int) PEL_MIDI_IO::replyAccepted;
                              },
                              {}, true, timeoutMs);
    }

    sim::TestEngine t;
    std::shared_ptr<StoringProfile> profile;
    std::shared_ptr<sim::SimDevice> device;
    std::atomic<int> got { -1 };
};
} // namespace

TEST_F (SimDeviceTest, AnswersFromItsOwnThreadNotFromTheSendCall)
{
    get();
    ASSERT_TRUE (waits::until ([&] { return got.load() == 9; }));
    EXPECT_EQ (profile->handlerThread.load(), nullptr);   // not a JUCE thread: not "SendThread"
}

TEST_F (SimDeviceTest, ReplyLatencyDelaysTheAnswer)
{
    constexpr int latencyMs = 80;
    device->setReplyLatencyMs (latencyMs);
    get();

    ASSERT_TRUE (waits::until ([&] { return got.load() == 9; }));
    const auto sent = device->received().back().timeMs;
    const auto answered = device->delivered().back().timeMs;
    EXPECT_GE (answered - sent, latencyMs - 1.0);
}

TEST_F (SimDeviceTest, DroppedRepliesAreRecoveredByResending)
{
    device->dropNextReplies (2);
    get (50);

    ASSERT_TRUE (waits::until ([&] { return got.load() == 9; }));
    // Two requests went unanswered and a third was answered; on a loaded machine that answer can
    // come after the 50 ms resend too, so more may have been sent.
    EXPECT_GE (device->receivedCount(), 3);
}

TEST_F (SimDeviceTest, ShortOrWrongRepliesGoToTheListenersInstead)
{
    device->mangleNextReplies (1, sim::mangle::truncateTo (6));
    get (50);
    ASSERT_TRUE (waits::until ([&] { return got.load() == 9; }));

    const auto unclaimed = t.listener().messages();
    ASSERT_EQ (unclaimed.size(), 1u);
    EXPECT_EQ (unclaimed[0].getRawDataSize(), 6);
    EXPECT_EQ (unclaimed[0].getRawData()[5], 0xF7);

    got = -1;
    device->mangleNextReplies (1, sim::mangle::setByte (5, 0x03));
    get (50);
    ASSERT_TRUE (waits::until ([&] { return got.load() == 9; }));
    EXPECT_EQ (t.listener().messages().size(), 2u);
}

TEST_F (SimDeviceTest, UnsolicitedMessagesReachTheListeners)
{
    device->sendUnsolicited (juce::MidiMessage::programChange (1, 12));
    ASSERT_TRUE (waits::until ([&] { return ! t.listener().messages().empty(); }));
    EXPECT_TRUE (t.listener().messages()[0].isProgramChange());
}

TEST_F (SimDeviceTest, StoredDataIsReadableUnderTheStateLock)
{
    const uint8 set[] = { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x01, 0x33, 0xF7 };
    std::atomic<bool> acked { false };
    t.engine().sendSysEx (set, 8, [&] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*)
                          {
                              acked = m.getRawData()[5] == 0x03;
                              return acked ? 0 : -1;
                          },
                          {}, true, 1000);

    ASSERT_TRUE (waits::until ([&] { return acked.load(); }));
    const auto lock = device->lockState();
    EXPECT_EQ (device->profile<StoringProfile>().value, 0x33);
}

TEST_F (SimDeviceTest, IgnoringDeviceReceivesButNeverAnswers)
{
    device->setIgnoreRequests (true);
    get (40);
    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() >= 3; }));
    EXPECT_EQ (got.load(), -1);
    EXPECT_TRUE (device->delivered().empty());
}

TEST_F (SimDeviceTest, UnplugLosesPendingRepliesAndNewIdentifiersFollowAReplug)
{
    const auto before = t.engine().getAvailableDevices (true)[0].identifier;
    device->setReplyLatencyMs (waits::deadlineMs);   // the reply stays pending until the unplug
    get();
    ASSERT_TRUE (waits::until ([&] { return device->pendingCount() >= 1; }));

    device->unplug();
    EXPECT_TRUE (t.engine().getAvailableDevices (true).isEmpty());
    EXPECT_EQ (device->pendingCount(), 0);
    EXPECT_GE (device->sentOrLostCount(), 1);   // the replies are done with
    EXPECT_TRUE (device->delivered().empty());

    device->setReplyLatencyMs (0);
    device->plug();
    ASSERT_EQ (t.engine().getAvailableDevices (true).size(), 1);
    EXPECT_NE (t.engine().getAvailableDevices (true)[0].identifier, before);
    EXPECT_TRUE (t.waitConnected());
}

namespace
{
/** An input that clears the device's logs while the first message is handed to it, and notes
    the device's counts when the second one arrives (the first is fully delivered by then). */
class LogClearingInput final : public juce::MidiInputCallback
{
public:
    explicit LogClearingInput (sim::SimDevice& d) : device (d) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override
    {
        if (++messages == 1)
        {
            device.clearLogs();
            return;
        }
        handledAtSecond = device.handledCount();
        sentOrLostAtSecond = device.sentOrLostCount();
        deliveredAtSecond = (int) device.delivered().size();
        secondArrived = true;
    }

    sim::SimDevice& device;
    std::atomic<int> messages { 0 }, handledAtSecond { -1 }, sentOrLostAtSecond { -1 }, deliveredAtSecond { -1 };
    std::atomic<bool> secondArrived { false };
};
} // namespace

// A message whose delivery the logs' clearing falls into belongs to the logs cleared: counting
// it afterwards would end a wait for the next message (waits::deviceMessagesTakenIn) early.
TEST (SimDeviceLogs, AClearDuringADeliveryForgetsThatMessage)
{
    sim::SimPortLayer ports;
    auto device = ports.addDevice (std::make_shared<sim::LambdaProfile> ("PEL KR-58", sim::LambdaProfile::Handler {}));
    LogClearingInput input (*device);
    const auto inputs = ports.getAvailableDevices (true);
    ASSERT_EQ (inputs.size(), 1);
    auto port = ports.openInput (inputs[0].identifier, input);
    ASSERT_NE (port, nullptr);
    port->start();

    device->sendUnsolicited (juce::MidiMessage::programChange (1, 1));
    device->sendUnsolicited (juce::MidiMessage::programChange (1, 2));
    ASSERT_TRUE (waits::until ([&] { return input.secondArrived.load(); }));

    EXPECT_EQ (input.deliveredAtSecond.load(), 1);   // the second message, logged before its hand-over
    EXPECT_EQ (input.handledAtSecond.load(), 0);
    EXPECT_EQ (input.sentOrLostAtSecond.load(), 0);

    ASSERT_TRUE (waits::deviceMessagesTakenIn (*device, 1));
    EXPECT_EQ (device->handledCount(), 1);
    ASSERT_TRUE (waits::until ([&] { return device->sentOrLostCount() >= 1; }));
    EXPECT_EQ (device->sentOrLostCount(), 1);
    EXPECT_EQ (device->delivered().size(), 1u);
    port->stop();
}
