// Listener hub PelMidi: adopting the engine, the order of its listeners, removal during
// a call, and the hand-off of unclaimed device messages.

#include <gtest/gtest.h>

#include "support/sim/TestEngine.h"

#include <atomic>
#include <thread>

using juce::PEL_MIDI_IO;

namespace
{
// A hub listener that records what it hears. Probes given the same order vector write their tags
// into it, which shows who was called and in what sequence; the vector belongs to the test and
// must outlive the calls.
struct HubProbe : PelMidi::Listener
{
    HubProbe (std::vector<int>* order = nullptr, int tag = 0) : order (order), tag (tag) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            if (order != nullptr)
                order->push_back (tag);
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        ++calls;
        lastController = m.isController() ? m.getControllerNumber() : -1;
        // Runs after the lock is released and the tag is recorded, so a test can detach listeners,
        // delete the hub or sleep in here without holding the mutex.
        if (onCall)
            onCall();
    }

    std::vector<int>* order;
    int tag;
    std::mutex mutex;
    std::atomic<int> calls { 0 };
    std::atomic<int> lastController { -1 };
    std::atomic<bool> onMessageThread { false };
    std::function<void()> onCall;
};

class TransportHubTest : public ::testing::Test
{
protected:
    // The controller number n serves as the mark that tells one test message from another.
    juce::MidiMessage cc (int n) { return juce::MidiMessage::controllerEvent (1, n, 1); }

    sim::TestEngine t;
};
} // namespace

TEST_F (TransportHubTest, HubAdoptsTheInstalledEngineAndRegistersOnIt)
{
    auto* hub = PelMidi::getInstance();
    EXPECT_EQ (hub->engine, &t.engine());
    // The one listener on the engine is the hub itself.
    EXPECT_EQ (t.engine().getNumListeners(), 1);
}

TEST_F (TransportHubTest, SameListenerTwiceOrNullLeavesOneEntry)
{
    auto* hub = PelMidi::getInstance();
    HubProbe a;
    hub->addListener (&a);
    hub->addListener (&a);
    hub->addListener (nullptr);
    EXPECT_EQ (hub->getNumListeners(), 1);
}

TEST_F (TransportHubTest, LastRegisteredListenerHearsFirst)
{
    auto* hub = PelMidi::getInstance();
    std::vector<int> order;
    HubProbe a (&order, 1), b (&order, 2);
    hub->addListener (&a);
    hub->addListener (&b);

    // Calling the hub directly runs the listeners on this thread before it returns, so order can
    // be read without waiting.
    hub->handleIncomingMidiMessage (nullptr, cc (1));
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}

TEST_F (TransportHubTest, ListenerThatDetachesEveryoneEndsTheLoop)
{
    auto* hub = PelMidi::getInstance();
    std::vector<int> order;
    HubProbe a (&order, 1), b (&order, 2), c (&order, 3);
    hub->addListener (&a);
    hub->addListener (&b);
    hub->addListener (&c);
    // The middle listener empties the list mid-loop: c (3) and b (2) have been called by then, and
    // a (1) must not be.
    b.onCall = [hub] { hub->removeAllListeners(); };

    hub->handleIncomingMidiMessage (nullptr, cc (1));
    EXPECT_EQ (order, (std::vector<int> { 3, 2 }));

    hub->handleIncomingMidiMessage (nullptr, cc (2));
    EXPECT_EQ (order.size(), 2u);   // dropped: nobody is attached
}

TEST_F (TransportHubTest, ListenerRemovedDuringACallNeitherRepeatsNorSkipsTheOthers)
{
    auto* hub = PelMidi::getInstance();
    std::vector<int> order;
    HubProbe a (&order, 1), b (&order, 2), c (&order, 3), d (&order, 4);
    hub->addListener (&a);
    hub->addListener (&b);
    hub->addListener (&c);
    hub->addListener (&d);
    // In registration order d is at index 3. Once a is gone, d moves down to index 2, so a loop
    // that simply counted down would call d again instead of c.
    d.onCall = [hub, &a] { hub->removeListener (&a); };   // below the one called next
    c.onCall = [hub, &c] { hub->removeListener (&c); };   // itself

    hub->handleIncomingMidiMessage (nullptr, cc (1));
    EXPECT_EQ (order, (std::vector<int> { 4, 3, 2 }));
}

TEST_F (TransportHubTest, HubDeletedDuringACallStopsPassingOn)
{
    auto* hub = PelMidi::getInstance();
    std::vector<int> order;
    HubProbe a (&order, 1), b (&order, 2);
    hub->addListener (&a);
    hub->addListener (&b);
    // The hub goes away while its own loop is running, so the loop must notice before it touches
    // the list again. From here on the test must not use its hub pointer either.
    b.onCall = [] { PelMidi::deleteInstance(); };

    hub->handleIncomingMidiMessage (nullptr, cc (1));
    EXPECT_EQ (order, (std::vector<int> { 2 }));
    // Deleting the hub also took it off the engine's listener list.
    EXPECT_EQ (t.engine().getNumListeners(), 0);
}

TEST_F (TransportHubTest, UnclaimedDeviceMessageReachesTheProtocolObjectOnTheInputThread)
{
    auto device = t.ports().addDevice (std::make_shared<sim::LambdaProfile> ("PEL KR-58", nullptr));
    auto* hub = PelMidi::getInstance();
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());

    HubProbe protocol;
    hub->addListener (&protocol);
    device->sendUnsolicited (cc (42));

    // Delivery happens on another thread, hence the wait rather than a direct check.
    ASSERT_TRUE (waits::until ([&] { return protocol.calls.load() == 1; }));
    EXPECT_EQ (protocol.lastController.load(), 42);
    EXPECT_FALSE (protocol.onMessageThread.load());
}

TEST_F (TransportHubTest, RemovedListenerIsNeverCalledAfterRemovalReturns)
{
    auto device = t.ports().addDevice (std::make_shared<sim::LambdaProfile> ("PEL KR-58", nullptr));
    auto* hub = PelMidi::getInstance();
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());

    // Held on the heap so that it can be destroyed in the middle of the test, right after its
    // removal.
    auto protocol = std::make_unique<HubProbe>();
    std::atomic<bool> inside { false };
    protocol->onCall = [&]
    {
        inside = true;
        juce::Thread::sleep (50);   // a slow handler still running when the hub lets go
        inside = false;
    };
    hub->addListener (protocol.get());

    device->sendUnsolicited (cc (1));
    // Makes sure the handler is running before the removal starts; otherwise the overlap under
    // test would not occur.
    ASSERT_TRUE (waits::until ([&] { return inside.load(); }));

    // Has to block until the running call is over: the flag read next is false only once the
    // handler has passed its sleep.
    hub->removeListener (protocol.get());
    EXPECT_FALSE (inside.load());
    protocol.reset();

    // The probe is destroyed by now, so a hub that still held its pointer would call into freed
    // memory.
    device->sendUnsolicited (cc (2));
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*device, 2));   // the hub handed it on (to nobody) and returned
}
