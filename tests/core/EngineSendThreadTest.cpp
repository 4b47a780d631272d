// The send thread sleeps while it has nothing to do: everything that gives it work must
// wake it, and its holds, resends and give-up keep their times after it has slept.

#include <gtest/gtest.h>

#include "support/sim/BusRecorder.h"
#include "support/sim/TestEngine.h"

#include <atomic>

using juce::PEL_MIDI_IO;
using juce::uint8;

namespace
{
constexpr int idleMs = 150;
constexpr int shortGiveUpMs = 400;

/** How late a loaded machine may run the send thread: seconds, seen under the sanitizers. A
    lost wake-up never sends at all, and the waits catch that. */
constexpr double stallMs = 3000.0;

std::vector<uint8> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

std::vector<uint8> request (uint8 command)
{
    return { 0xF0, 0x43, 0x58, 0x70, command, 0x00, 0xF7 };
}

/** A device that answers F0 43 58 70 cmd 00 F7 with F0 43 58 70 cmd 02 00 F7. */
std::shared_ptr<sim::LambdaProfile> echoProfile()
{
    return std::make_shared<sim::LambdaProfile> ("PEL KR-58", [] (const juce::MidiMessage& m, sim::SimDevice& d)
    {
        if (m.isSysEx() && m.getRawDataSize() >= 7 && m.getRawData()[5] == 0x00)
            d.reply ({ 0xF0, 0x43, 0x58, 0x70, m.getRawData()[4], 0x02, 0x00, 0xF7 });
    });
}

PEL_MIDI_IO::Checker acceptCommand (uint8 command)
{
    return [command] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*)
    {
        const bool mine = m.isSysEx() && m.getRawDataSize() > 6 && m.getRawData()[4] == command && m.getRawData()[5] == 0x02;
        return mine ? (int) PEL_MIDI_IO::replyAccepted : (int) PEL_MIDI_IO::replyNotMine;
    };
}

template <int giveUpMs>
class SendThreadFixture : public ::testing::Test
{
protected:
    static PEL_MIDI_IO::Timing timing()
    {
        auto t = sim::shortTiming();
        t.giveUpMs = giveUpMs;
        return t;
    }

    void SetUp() override
    {
        device = t.ports().addDevice (echoProfile());
        t.expectPorts ({ "PEL KR-58" });
        ASSERT_TRUE (t.waitConnected());
    }

    void sendSysEx (uint8 command, int timeoutMs, PEL_MIDI_IO::Checker checker = {})
    {
        const auto b = request (command);
        t.engine().sendSysEx (b.data(), (int) b.size(), checker, {}, true, timeoutMs);
    }

    /** Time the device received message i. */
    double sentAt (int i) const { return device->received()[(size_t) i].timeMs; }

    sim::BusRecorder bus;
    sim::TestEngine t { timing() };
    std::shared_ptr<sim::SimDevice> device;
};

using EngineSendThreadTest = SendThreadFixture<shortGiveUpMs>;
using EngineSendThreadReopenTest = SendThreadFixture<10000>;
} // namespace

// The user interface queues its control and program changes with the wake flag off: with
// the thread asleep on an empty queue they must still go out, and at once.
TEST_F (EngineSendThreadTest, ItemsQueuedAfterIdlingGoOutAtOnceWhateverTheirWakeFlag)
{
    std::atomic<int> accepted { 0 };

    struct Case
    {
        const char* name;
        std::function<void()> queue;
        std::vector<uint8> expected;
    };

    const std::vector<Case> cases {
        { "control change, no wake", [&] { t.engine().sendControlChange (1, 20, 64, false, 5, true); }, { 0xB0, 20, 64 } },
        { "program change, no wake", [&] { t.engine().sendProgramChange (1, 7, false, 5); }, { 0xC0, 7 } },
        { "held system exclusive", [&] { sendSysEx (0x03, 5); }, request (0x03) },
        { "request", [&] { sendSysEx (0x14, 1000, [&] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData* r)
                                      {
                                          const auto verdict = acceptCommand (0x14) (m, r);
                                          accepted += verdict == PEL_MIDI_IO::replyAccepted ? 1 : 0;
                                          return verdict;
                                      }); },
          request (0x14) },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        ASSERT_TRUE (t.waitQueueEmpty());
        waits::runFor (idleMs);

        const auto queued = juce::Time::getMillisecondCounterHiRes();
        cases[i].queue();
        ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == (int) i + 1; })) << cases[i].name;

        EXPECT_EQ (bytesOf (device->received()[i].message), cases[i].expected) << cases[i].name;
        EXPECT_LT (sentAt ((int) i) - queued, stallMs) << cases[i].name;
    }

    ASSERT_TRUE (waits::until ([&] { return accepted.load() == 1; }));
}

// After sleeping: a hold lasts its time, an unanswered request is resent every time-out
// and given up after the give-up time, and the queue then moves on.
TEST_F (EngineSendThreadTest, HoldResendAndGiveUpKeepTheirTimesAfterIdling)
{
    constexpr int holdMs = 150;
    constexpr int timeoutMs = 100;
    // Sends at least a time-out apart, each before the give-up time: no more fit.
    constexpr size_t mostSends = (size_t) (shortGiveUpMs + timeoutMs - 1) / timeoutMs;
    device->setIgnoreRequests (true);
    waits::runFor (idleMs);

    sendSysEx (0x03, holdMs);
    sendSysEx (0x0C, timeoutMs, acceptCommand (0x0C));

    ASSERT_TRUE (bus.waitPosted (NotificationText::waitDataTimeout));
    const auto noticed = juce::Time::getMillisecondCounterHiRes();
    const auto got = device->received();

    // Two resends leave 200 ms for the thread to wake late, over ten times the most seen on
    // two loaded cores.
    ASSERT_GE (got.size(), 4u);
    // Given up at the first resend due after the give-up time: none went out past it.
    ASSERT_LE (got.size() - 1, mostSends);
    EXPECT_EQ (bytesOf (got[0].message), request (0x03));

    // Upper bounds over ten times the hold and time-out on two loaded cores (155 ms, 102 ms).
    const double hold = got[1].timeMs - got[0].timeMs;
    EXPECT_GE (hold, holdMs - 1.0);
    EXPECT_LT (hold, holdMs + stallMs);

    for (size_t i = 2; i < got.size(); ++i)
    {
        EXPECT_EQ (bytesOf (got[i].message), request (0x0C));
        EXPECT_GE (got[i].timeMs - got[i - 1].timeMs, timeoutMs - 1.0) << "resend " << i;
        EXPECT_LT (got[i].timeMs - got[i - 1].timeMs, timeoutMs + stallMs) << "resend " << i;
    }

    const auto firstSend = got[1].timeMs;
    EXPECT_GE (noticed - firstSend, shortGiveUpMs - 5.0);
    EXPECT_EQ (t.engine().getQueueLength(), 0);

    // Nothing went out after the give-up but what was queued next; one give-up, one notice.
    const auto count = got.size();
    t.engine().sendControlChange (1, 20, 1, false, 5, true);
    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() > (int) count; }));
    EXPECT_EQ (bytesOf (device->received()[count].message), (std::vector<uint8> { 0xB0, 20, 1 }));
    ASSERT_TRUE (t.waitQueueEmpty());
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (device->receivedCount(), (int) count + 1);
    EXPECT_EQ (bus.count (juce::String (NotificationText::waitDataTimeout)), 1);
}

// The first change wakes the thread and goes out; those queued during its hold merge at
// the head as before.
TEST_F (EngineSendThreadTest, ChangesQueuedDuringAHoldStillCollapseToTheNewest)
{
    constexpr int holdMs = 50;
    waits::runFor (idleMs);

    for (const int value : { 1, 2, 3 })
        t.engine().sendControlChange (1, 20, value, false, holdMs, true);
    t.engine().sendControlChange (1, 21, 5, false, holdMs, true);

    ASSERT_TRUE (waits::until ([&] { return t.engine().getQueueLength() == 0; }));
    const auto got = device->received();

    // The first one may already have merged if the thread woke late.
    ASSERT_GE (got.size(), 2u);
    ASSERT_LE (got.size(), 3u);
    EXPECT_EQ (bytesOf (got[got.size() - 2].message), (std::vector<uint8> { 0xB0, 20, 3 }));
    EXPECT_EQ (bytesOf (got.back().message), (std::vector<uint8> { 0xB0, 21, 5 }));
    if (got.size() == 3)
    {
        EXPECT_EQ (got[0].message.getControllerNumber(), 20);
    }
}

// Clearing the queue ends the wait for an item that is gone: what is queued next does not
// wait for a hold that no longer exists.
TEST_F (EngineSendThreadTest, ItemQueuedAfterClearingALongHoldGoesOutAtOnce)
{
    constexpr int longHoldMs = 60000;

    sendSysEx (0x03, longHoldMs);
    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == 1; }));

    t.engine().clearQueue();
    t.engine().sendControlChange (1, 20, 1, false, 5, true);

    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == 2; }));
    EXPECT_EQ (bytesOf (device->received()[1].message), (std::vector<uint8> { 0xB0, 20, 1 }));
}

// Ports that vanish without a USB change leave the queue alone; a request that reaches the
// head then has no output and waits. When the ports come back it goes out at once, long
// before its give-up time.
TEST_F (EngineSendThreadReopenTest, RequestLeftWithoutAnOutputGoesOutWhenTheOutputReopens)
{
    constexpr int holdMs = 200;
    std::atomic<int> accepted { 0 };

    sendSysEx (0x03, holdMs);
    sendSysEx (0x14, 1000, [&] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData* r)
               {
                   const auto verdict = acceptCommand (0x14) (m, r);
                   accepted += verdict == PEL_MIDI_IO::replyAccepted ? 1 : 0;
                   return verdict;
               });
    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == 1; }));

    device->setPortHidden (true, true);
    device->setPortHidden (false, true);
    ASSERT_TRUE (waits::until ([&] { return ! t.engine().isPortOpen (false); }));
    ASSERT_EQ (t.engine().getQueueLength(), 2);

    // The hold ends; the request finds no output.
    ASSERT_TRUE (waits::until ([&] { return t.engine().getQueueLength() == 1; })) << "the hold did not end";
    EXPECT_EQ (device->receivedCount(), 1);

    device->setPortHidden (true, false);
    device->setPortHidden (false, false);
    ASSERT_TRUE (waits::until ([&] { return accepted.load() == 1; }));
    EXPECT_EQ (bytesOf (device->received().back().message), request (0x14));
    EXPECT_EQ (bus.count (NotificationText::waitDataTimeout), 0);
}
