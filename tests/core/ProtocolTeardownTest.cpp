// Deleting a protocol object while the device is still answering: the reply checkers and
// the hub run on the MIDI input thread and must never reach an object that is already
// being torn down.

#include <gtest/gtest.h>

#include <atomic>

#include "support/sim/KrHarness.h"

namespace
{
constexpr int parkLimitMs = 10000;
constexpr int rounds = 8;

/** A hub listener that holds the MIDI input thread on the first unclaimed message until
    the protocol object has left the hub's list, i.e. until its deletion has begun and
    waits for this dispatch to end. MIDI input thread. */
class ParkingHubListener final : public PelMidi::Listener
{
public:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override
    {
        if (parkedOnce.exchange (true))
            return;

        parked.signal();

        const auto end = juce::Time::getMillisecondCounterHiRes() + parkLimitMs;
        while (hub->getNumListeners() > listenersLeftWhenDeleting && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::yield();

        sawDeletion = hub->getNumListeners() <= listenersLeftWhenDeleting;
    }

    PelMidi* hub = PelMidi::getInstance();
    int listenersLeftWhenDeleting = 1;
    juce::WaitableEvent parked;
    std::atomic<bool> parkedOnce { false }, sawDeletion { false };
};

/** A message no protocol object takes: it goes on to every hub listener. */
juce::MidiMessage unclaimedMessage()
{
    return sim::makeMessage ({ 0xF0, 0x7D, 0x01, 0x02, 0xF7 });
}

/** The last request the device received with the given command byte. */
juce::MidiMessage lastRequest (const sim::SimDevice& device, uint8_t command)
{
    juce::MidiMessage found;
    for (const auto& r : device.received())
        if (r.message.getRawDataSize() > sysex::commandIndex && r.message.getRawData()[sysex::commandIndex] == command)
            found = r.message;
    return found;
}

class ProtocolTeardown : public ::testing::TestWithParam<sim::KrModelCase>
{
};

/*  The reply to a waiting request arrives while the protocol object is being deleted: the
    input thread is parked in the hub, the deletion waits for it there, and the reply comes
    in right behind. The object must still be whole when its checker runs; afterwards the
    queue holds nothing of it. */
TEST_P (ProtocolTeardown, ReplyArrivingWhileTheProtocolObjectIsDeletedFindsItWhole)
{
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        sim::KrHarness h (GetParam());
        ASSERT_TRUE (h.connected);

        ParkingHubListener parking;
        auto* hub = PelMidi::getInstance();
        hub->addListener (&parking);
        h.protocol().registerListener();   // called before the parking listener (last first)
        ASSERT_EQ (hub->getNumListeners(), 2);

        // A request whose checker writes the device state stays waiting: the device hears
        // it but does not answer yet.
        h.device->setIgnoreRequests (true);
        h.protocol().getDeviceState();
        ASSERT_TRUE (waits::until ([&] { return lastRequest (*h.device, sysex::CMD_DEVICE_STATE).getRawDataSize() > 0; }));

        h.device->sendUnsolicited (unclaimedMessage());
        ASSERT_TRUE (parking.parked.wait (waits::deadlineMs));

        // Queued behind the parked delivery: the answer to the waiting request.
        {
            const auto lock = h.device->lockState();
            h.device->getProfile().handleMessage (lastRequest (*h.device, sysex::CMD_DEVICE_STATE), *h.device);
        }

        h.modelCase.deleteObjects();

        EXPECT_TRUE (parking.sawDeletion.load());
        EXPECT_EQ (hub->getNumListeners(), 1);
        EXPECT_EQ (h.engine.engine().getQueueLength(), 0);

        hub->removeListener (&parking);
        h.device->setIgnoreRequests (false);
    }
}

INSTANTIATE_TEST_SUITE_P (Protocol, ProtocolTeardown,
                          ::testing::Values (sim::krKr58(), sim::krKr58Mk2(), sim::krKr212(), sim::krKr916(), sim::krKr580Mk2()),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
