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

/** A resend interval far beyond any stall of a loaded machine: a request that waited for it
    shows in the elapsed time even with half of it allowed. */
constexpr int longRequestTimeoutMs = 10000;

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
        ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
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

    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == 2; }));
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
        send (cmd, acceptCommand (cmd, &accepted), {}, longRequestTimeoutMs);

    ASSERT_TRUE (waits::until ([&] { return accepted.load() == 5; }));
    // A request left waiting for its time-out would have been sent again, so five
    // sends prove each reply released the next; the clock bounds it well below one time-out.
    EXPECT_EQ (device->receivedCount(), 5);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, longRequestTimeoutMs / 2.0);
    EXPECT_TRUE (t.listener().messages().empty());
}

TEST_F (EngineQueueTest, ControlChangesForOneControllerCollapseToTheNewestAtTheHead)
{
    // The device answers only once the changes are queued, so they wait behind the request
    // however late this thread gets to queue them.
    auto changesQueued = std::make_shared<juce::WaitableEvent>();
    connect (std::make_shared<sim::LambdaProfile> ("PEL KR-58", [changesQueued] (const juce::MidiMessage& m, sim::SimDevice& d)
    {
        if (m.isSysEx() && m.getRawDataSize() >= 7 && m.getRawData()[5] == 0x00)
        {
            changesQueued->wait (waits::deadlineMs);
            d.reply ({ 0xF0, 0x43, 0x58, 0x70, m.getRawData()[4], 0x02, 0x00, 0xF7 });
        }
    }));
    std::atomic<int> accepted { 0 };

    send (0x14, acceptCommand (0x14, &accepted));
    for (int value = 1; value <= 3; ++value)
        t.engine().sendControlChange (1, 20, value, false, 5, true);
    changesQueued->signal();

    // A change stays queued until its hold ends: with the queue empty, no other can go out.
    ASSERT_TRUE (waits::until ([&] { return accepted.load() == 1 && t.engine().getQueueLength() == 0; }));

    const auto got = device->received();
    ASSERT_EQ (got.size(), 2u);
    EXPECT_EQ (bytesOf (got[1].message), (std::vector<uint8> { 0xB0, 20, 3 }));
}

TEST_F (EngineQueueTest, ChangesOfDifferentControllersKeepTheirOrderAndTheirHoldTime)
{
    connect();
    constexpr int holdMs = 5;

    for (const int controller : { 20, 21, 20 })
        t.engine().sendControlChange (1, controller, 64, true, holdMs, true);

    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == 3; }));
    const auto got = device->received();

    EXPECT_EQ (got[0].message.getControllerNumber(), 20);
    EXPECT_EQ (got[1].message.getControllerNumber(), 21);
    EXPECT_EQ (got[2].message.getControllerNumber(), 20);

    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_GE (got[i].timeMs - got[i - 1].timeMs, holdMs - 0.5) << "gap " << i;
}

TEST_F (EngineQueueTest, ChannelMessagesAreClampedAndMasked)
{
    connect();

    struct Case
    {
        std::function<void()> send;
        std::vector<uint8> expected;
    };

    const std::vector<Case> cases {
        { [&] { t.engine().sendControlChange (1, 7, 100, true, 1, false); }, { 0xB0, 7, 100 } },
        { [&] { t.engine().sendControlChange (0, 7, 100, true, 1, false); }, { 0xB0, 7, 100 } },
        { [&] { t.engine().sendControlChange (17, 0x87, 0x1FF, true, 1, false); }, { 0xBF, 7, 0x7F } },
        { [&] { t.engine().sendProgramChange (1, 5, true, 1); }, { 0xC0, 5 } },
        { [&] { t.engine().sendProgramChange (16, 0x85, true, 1); }, { 0xCF, 5 } },
    };

    for (const auto& c : cases)
        c.send();

    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == (int) cases.size(); }));
    const auto got = device->received();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (bytesOf (got[i].message), cases[i].expected) << "case " << i;
}

TEST_F (EngineQueueTest, UnansweredRequestIsResentEveryTimeoutAndOtherMessagesReachListeners)
{
    connect (std::make_shared<sim::LambdaProfile> ("PEL KR-58", [] (const juce::MidiMessage&, sim::SimDevice& d)
    {
        d.reply ({ 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x0C, 0x00, 0xF7 });   // never the reply
    }));
    constexpr int timeoutMs = 100;

    send (0x14, [] (const juce::MidiMessage&, const PEL_MIDI_IO::SendData*) { return (int) PEL_MIDI_IO::replyNotMine; },
          {}, timeoutMs);

    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() >= 4; }));
    const auto got = device->received();

    for (size_t i = 1; i < got.size(); ++i)
    {
        EXPECT_EQ (bytesOf (got[i].message), request (0x14));
        EXPECT_GE (got[i].timeMs - got[i - 1].timeMs, timeoutMs - 1.0);
    }

    ASSERT_TRUE (waits::until ([&] { return t.listener().messages().size() >= 3; }));
    EXPECT_EQ (t.engine().getQueueLength(), 1);
}

TEST_F (EngineQueueTest, ReplyToAnotherRequestIsOfferedOnlyToTheHeadAndThenToListeners)
{
    connect (std::make_shared<sim::LambdaProfile> ("PEL KR-58", [] (const juce::MidiMessage& m, sim::SimDevice& d)
    {
        if (m.getRawData()[4] == 0x14)
            d.reply ({ 0xF0, 0x43, 0x58, 0x70, 0x15, 0x02, 0x00, 0xF7 });   // answers with the wrong command
        else
            d.reply ({ 0xF0, 0x43, 0x58, 0x70, m.getRawData()[4], 0x02, 0x00, 0xF7 });
    }));

    std::atomic<int> offeredToSecond { 0 };
    send (0x14, acceptCommand (0x14), {}, 100);
    send (0x15, [&] (const juce::MidiMessage&, const PEL_MIDI_IO::SendData*)
          {
              ++offeredToSecond;
              return (int) PEL_MIDI_IO::replyAccepted;
          });

    ASSERT_TRUE (waits::until ([&] { return t.listener().messages().size() >= 2; }));
    EXPECT_EQ (offeredToSecond.load(), 0);
    EXPECT_EQ (t.listener().messages()[0].getRawData()[4], 0x15);
}

TEST_F (EngineQueueTest, RequestWithoutReplyHoldsTheQueueForItsTimeout)
{
    connect();
    constexpr int holdMs = 150;

    const auto b = request (0x03);
    t.engine().sendSysEx (b.data(), (int) b.size(), {}, {}, true, holdMs);
    send (0x14, acceptCommand (0x14));

    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() == 2; }));
    const auto got = device->received();
    EXPECT_GE (got[1].timeMs - got[0].timeMs, holdMs - 1.0);
    EXPECT_EQ (got[0].message.getRawData()[4], 0x03);
}

TEST_F (EngineQueueTest, CheckerRunsOnTheInputThreadAndMayQueueMore)
{
    connect();
    std::atomic<bool> onMessageThread { true };
    std::atomic<int> accepted { 0 };

    send (0x10, [&] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData* req)
          {
              onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
              EXPECT_NE (req, nullptr);
              if (m.getRawData()[4] != 0x10)
                  return (int) PEL_MIDI_IO::replyNotMine;
              // The queue lock is re-entrant: a checker may queue the next step.
              const auto next = request (0x11);
              PEL_MIDI_IO::getInstance()->sendSysEx (next.data(), (int) next.size(), acceptCommand (0x11, &accepted), {},
                                                     true, requestTimeoutMs);
              return (int) PEL_MIDI_IO::replyAccepted;
          });

    ASSERT_TRUE (waits::until ([&] { return accepted.load() == 1; }));
    EXPECT_FALSE (onMessageThread.load());
}

TEST_F (EngineQueueTest, CheckerResultOneResendsAtOnceAndTwoClearsTheQueue)
{
    std::atomic<int> answers { 0 };
    connect (std::make_shared<sim::LambdaProfile> ("PEL KR-58", [&] (const juce::MidiMessage& m, sim::SimDevice& d)
    {
        ++answers;
        d.reply ({ 0xF0, 0x43, 0x58, 0x70, m.getRawData()[4], 0x02, 0x00, 0xF7 });
    }));

    // 1: claimed, the request stays and goes out again without waiting for its time-out.
    std::atomic<int> calls { 0 };
    send (0x20, [&] (const juce::MidiMessage&, const PEL_MIDI_IO::SendData*)
          { return ++calls < 3 ? (int) PEL_MIDI_IO::replyWakeSender : (int) PEL_MIDI_IO::replyAccepted; },
          {}, longRequestTimeoutMs);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (waits::until ([&] { return calls.load() == 3; }));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, longRequestTimeoutMs / 2.0);
    EXPECT_EQ (device->receivedCount(), 3);
    EXPECT_TRUE (t.listener().messages().empty());

    // 2: claimed and everything queued is dropped without callbacks. The reply comes late
    // enough for all three to be queued.
    device->setReplyLatencyMs (100);
    std::atomic<bool> completed { false };
    send (0x21, [] (const juce::MidiMessage&, const PEL_MIDI_IO::SendData*) { return (int) PEL_MIDI_IO::replyClearQueue; });
    send (0x22, acceptCommand (0x22), [&] (int, void*, unsigned int) { completed = true; });
    send (0x23, acceptCommand (0x23));

    ASSERT_TRUE (t.sentAndAnswered());   // what the answers handed over ran too
    EXPECT_EQ (device->receivedCount(), 4);
    EXPECT_FALSE (completed.load());
}

TEST_F (EngineQueueTest, SendingWhileDisconnectedDropsTheItemWithoutCallbacks)
{
    std::atomic<bool> called { false };
    send (0x14, [&] (const juce::MidiMessage&, const PEL_MIDI_IO::SendData*) { called = true; return 0; },
          [&] (int, void*, unsigned int) { called = true; });
    t.engine().sendControlChange (1, 7, 1, true, 5, true);

    EXPECT_EQ (t.engine().getQueueLength(), 0);
    EXPECT_FALSE (called.load());
}

// A request nobody answers ends: it is dropped after the give-up time, its completion
// hears the failure, the user is told, and the queue moves on.
class EngineGiveUpTest : public ::testing::Test
{
protected:
    static juce::PEL_MIDI_IO::Timing timing()
    {
        auto t = sim::shortTiming();
        t.giveUpMs = 400;
        return t;
    }

    sim::BusRecorder bus;
    sim::TestEngine t { timing() };
};

TEST_F (EngineGiveUpTest, UnansweredRequestEndsWithAFailureStatusAndAWarning)
{
    auto device = t.ports().addDevice (echoProfile());
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());
    device->setIgnoreRequests (true);

    std::atomic<int> status { 0 };
    std::atomic<int> completions { 0 };
    std::atomic<int> accepted { 0 };
    constexpr int timeoutMs = 100;

    // Read before queueing: the send thread may start the give-up time before this one
    // gets back from the call.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto b = request (0x0C);
    t.engine().sendSysEx (b.data(), (int) b.size(), acceptCommand (0x0C),
                          [&] (int s, void*, unsigned int)
                          {
                              status = s;
                              ++completions;
                          },
                          true, timeoutMs);

    ASSERT_TRUE (bus.waitPosted (NotificationText::waitDataTimeout));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_EQ (completions.load(), 1);
    EXPECT_EQ (status.load(), PEL_MIDI_IO::completionTimedOut);
    EXPECT_GE (elapsed, 400.0 - 5.0);
    EXPECT_GE (device->receivedCount(), 4);   // resent every time-out until then
    EXPECT_EQ (t.engine().getQueueLength(), 0);

    // The queue moves on.
    device->setIgnoreRequests (false);
    const auto next = request (0x14);
    t.engine().sendSysEx (next.data(), (int) next.size(), acceptCommand (0x14, &accepted), {}, true, timeoutMs);
    ASSERT_TRUE (waits::until ([&] { return accepted.load() == 1; }));
}

TEST_F (EngineGiveUpTest, RequestWithACompletionButNoCheckerAlsoEnds)
{
    t.ports().addDevice (echoProfile());
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());

    std::atomic<int> status { 0 };
    const auto b = request (0x0C);
    t.engine().sendSysEx (b.data(), (int) b.size(), {}, [&] (int s, void*, unsigned int) { status = s; }, true, 100);

    ASSERT_TRUE (bus.waitPosted (NotificationText::waitDataTimeout));
    EXPECT_EQ (status.load(), PEL_MIDI_IO::completionTimedOut);
}

// An owner that is about to be deleted clears the queue; a time-out completion of its
// request running on the send thread at that moment must have ended when that returns.
TEST_F (EngineGiveUpTest, ClearingTheQueueWaitsForATimedOutCompletionThatIsRunning)
{
    auto device = t.ports().addDevice (echoProfile());
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());
    device->setIgnoreRequests (true);

    constexpr int completionRunsMs = 300;
    juce::WaitableEvent entered;
    std::atomic<bool> finished { false };

    const auto b = request (0x0C);
    t.engine().sendSysEx (b.data(), (int) b.size(), {},
                          [&] (int, void*, unsigned int)
                          {
                              entered.signal();
                              juce::Thread::sleep (completionRunsMs);
                              finished = true;
                          },
                          true, 100);

    ASSERT_TRUE (entered.wait (waits::deadlineMs));
    t.engine().clearQueue();
    EXPECT_TRUE (finished.load());

    // The warning that follows must not reach the next test.
    EXPECT_TRUE (bus.waitPosted (NotificationText::waitDataTimeout));
}

TEST_F (EngineQueueTest, UnplugEmptiesTheQueueWithoutCallingCompletions)
{
    connect();
    device->setIgnoreRequests (true);
    std::atomic<bool> completed { false };

    for (uint8 cmd = 0x10; cmd < 0x14; ++cmd)
        send (cmd, acceptCommand (cmd), [&] (int, void*, unsigned int) { completed = true; });
    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() >= 1; }));

    bus.clear();
    device->unplug();

    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 2; }));
    EXPECT_EQ (bus.deviceChanges()[0], (std::vector<uint8> { 0, 0 }));
    EXPECT_EQ (bus.deviceChanges()[1], (std::vector<uint8> { 0, 1 }));
    EXPECT_EQ (t.engine().getQueueLength(), 0);
    EXPECT_FALSE (t.engine().isConnected());
    EXPECT_FALSE (completed.load());
}

TEST_F (EngineQueueTest, UnplugEndsEveryTransferItDropsOnceWithoutTheirCompletions)
{
    connect();
    device->setIgnoreRequests (true);
    std::atomic<int> completions { 0 };
    std::atomic<int> failuresOfA { 0 }, failuresOfB { 0 };
    const auto a = std::make_shared<PEL_MIDI_IO::Transfer> ([&] { ++failuresOfA; });
    const auto b = std::make_shared<PEL_MIDI_IO::Transfer> ([&] { ++failuresOfB; });
    const auto count = [&] (int, void*, unsigned int) { ++completions; };

    // Two operations of several requests each, interleaved, and a request of none.
    for (uint8 cmd = 0x10; cmd < 0x16; ++cmd)
    {
        const PEL_MIDI_IO::TransferScope scope (cmd % 2 == 0 ? a : b);
        send (cmd, acceptCommand (cmd), count);
    }
    send (0x16, acceptCommand (0x16), count);
    ASSERT_TRUE (waits::until ([&] { return device->receivedCount() >= 1; }));

    bus.clear();
    device->unplug();
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 2; }));
    ASSERT_TRUE (waits::until ([&] { return failuresOfA.load() >= 1 && failuresOfB.load() >= 1; }));
    ASSERT_TRUE (t.sentAndAnswered());

    EXPECT_EQ (failuresOfA.load(), 1);
    EXPECT_EQ (failuresOfB.load(), 1);
    EXPECT_TRUE (a->hasFailed() && b->hasFailed());
    EXPECT_EQ (completions.load(), 0);
    EXPECT_EQ (t.engine().getQueueLength(), 0);
    EXPECT_EQ (bus.count (juce::String (NotificationText::waitDataTimeout)), 0) << "an unplug is no time-out";

    // A failed transfer stays failed: what it queues after the re-plug is dropped at once,
    // while a new operation goes through.
    device->setIgnoreRequests (false);
    device->plug();
    ASSERT_TRUE (t.waitConnected());
    const int sentBefore = device->receivedCount();
    std::atomic<int> acceptedOfA { 0 }, acceptedNew { 0 };
    {
        const PEL_MIDI_IO::TransferScope scope (a);
        send (0x10, acceptCommand (0x10, &acceptedOfA));
    }
    send (0x11, acceptCommand (0x11, &acceptedNew));
    ASSERT_TRUE (waits::until ([&] { return acceptedNew.load() == 1; }));
    // Queued first, the failed transfer's request would have been sent and answered first.
    EXPECT_EQ (acceptedOfA.load(), 0);
    const auto sent = device->received();
    ASSERT_GT (sent.size(), (size_t) sentBefore);
    for (size_t i = (size_t) sentBefore; i < sent.size(); ++i)
        EXPECT_EQ (sent[i].message.getRawData()[4], 0x11) << "only the new operation's request reaches the device";
    EXPECT_EQ (failuresOfA.load(), 1);
}

// A request queued while the send thread idles must not be sent twice: the wake-up that
// announced it must not end the wait for its reply.
TEST_F (EngineQueueTest, EachRequestIsSentOnceWhenAnsweredInTime)
{
    connect();
    device->setReplyLatencyMs (2);
    constexpr int requests = 200;
    std::atomic<int> accepted { 0 };
    juce::Random random (7);

    for (int i = 0; i < requests; ++i)
    {
        send (0x14, acceptCommand (0x14, &accepted));
        ASSERT_TRUE (waits::until ([&] { return accepted.load() == i + 1; }));
        juce::Thread::sleep (random.nextInt (3));
    }

    EXPECT_EQ (device->receivedCount(), requests);
}
