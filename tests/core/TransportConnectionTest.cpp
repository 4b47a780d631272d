// MIDI engine connection: finding ports by name, polling windows, announcement, unplug
// and re-plug, against the simulated device with a short timing block (and one test
// with the program's own timing).

#include <gtest/gtest.h>

#include "support/sim/BusRecorder.h"
#include "support/sim/TestEngine.h"

using juce::PEL_MIDI_IO;
using juce::uint8;

namespace
{
const juce::StringArray programPortNames { "PEL TVB-550", "PEL KR-58", "PEL KR-916", "PEL KR-63", "PEL KR-212", "PEL KR-580V2" };

std::shared_ptr<sim::LambdaProfile> silentProfile (const juce::String& in, const juce::String& out)
{
    return std::make_shared<sim::LambdaProfile> (in, out, nullptr);
}

std::shared_ptr<sim::LambdaProfile> silentProfile (const juce::String& name) { return silentProfile (name, name); }

const std::vector<uint8> opened { 1, 1 }, closedOutput { 0, 0 }, closedInput { 0, 1 };

/** The timers of a start ran: the start delay's, then the first poll's it starts. */
bool firstPollRan (const PEL_MIDI_IO::Timing& timing)
{
    return waits::timersRan (timing.startDelayMs) && waits::timersRan (timing.pollPeriodMs);
}

class TransportConnectionTest : public ::testing::Test
{
protected:
    /** Sends one control change and waits until some device received it: one message goes to
        one output, so the counts tell which. */
    void probeOutput (const std::vector<const sim::SimDevice*>& devices)
    {
        const auto total = [&devices]
        {
            int n = 0;
            for (const auto* d : devices)
                n += d->receivedCount();
            return n;
        };
        const int before = total();
        t.engine().sendControlChange (1, 7, 1, true, 1, false);
        EXPECT_TRUE (waits::until ([&] { return total() > before; })) << "no device received the probe";
    }

    sim::BusRecorder bus;
    sim::TestEngine t;
};
} // namespace

TEST_F (TransportConnectionTest, PortsAreFoundByNameContainmentAndAnnouncedOncePerExpectedName)
{
    t.ports().addBarePort ("Midi Through Port-0", true);
    t.ports().addBarePort ("Midi Through Port-0", false);
    t.ports().addDevice (silentProfile ("PEL KR-212 MIDI 1", "PEL KR-212 MIDI 1"));
    t.expectPorts (programPortNames);

    ASSERT_TRUE (t.waitConnected());
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));

    EXPECT_EQ (bus.deviceChanges(), (std::vector<std::vector<uint8>> { opened }));

    const auto changes = t.listener().deviceChanges();
    ASSERT_EQ ((int) changes.size(), programPortNames.size());
    for (int i = 0; i < programPortNames.size(); ++i)
    {
        EXPECT_EQ (changes[(size_t) i].state, 1);
        EXPECT_TRUE (changes[(size_t) i].isInput);
        EXPECT_EQ (changes[(size_t) i].name, programPortNames[i]);
    }
}

TEST_F (TransportConnectionTest, InputTakesTheFirstContainingNameAndOutputPrefersAnExactMatch)
{
    auto mk2 = t.ports().addDevice (silentProfile ("PEL KR-58 MKII"));
    auto kr58 = t.ports().addDevice (silentProfile ("PEL KR-58"));
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());

    probeOutput ({ kr58.get(), mk2.get() });
    EXPECT_EQ (kr58->receivedCount(), 1);
    EXPECT_EQ (mk2->receivedCount(), 0);

    mk2->sendUnsolicited (juce::MidiMessage::controllerEvent (1, 9, 9));
    kr58->sendUnsolicited (juce::MidiMessage::controllerEvent (1, 8, 8));
    // Both messages are through: MKII's handled, the other delivered or lost; what the input
    // handed on has then run.
    ASSERT_TRUE (waits::until ([&] { return mk2->sentOrLostCount() == 1 && kr58->sentOrLostCount() == 1; }));
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan());

    const auto got = t.listener().messages();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].getControllerNumber(), 9);   // the input is MKII's
}

TEST_F (TransportConnectionTest, NoMatchingPortMeansNoConnectionAndNothingPosted)
{
    t.ports().addDevice (silentProfile ("USB Keyboard"));
    t.expectPorts (programPortNames);
    ASSERT_TRUE (waits::until ([&] { return t.ports().inputListingTimes().size() >= 10; }));   // ten polls

    EXPECT_FALSE (t.engine().isConnected());
    EXPECT_TRUE (bus.deviceChanges().empty());
}

TEST (TransportPollingWindowTest, PollingEndsWithItsWindowAndAUsbChangeStartsANewOne)
{
    auto timing = sim::shortTiming();
    timing.pollWindowMs = 200;
    sim::TestEngine shortWindow (timing);
    shortWindow.expectPorts ({ "PEL KR-58" });

    // The window has looked at the ports and ended. Its start is not watched for: on a busy
    // machine the window can open and close between two looks of the test.
    auto& ports = shortWindow.ports();
    ASSERT_TRUE (waits::until ([&] { return ! ports.inputListingTimes().empty() && ! shortWindow.engine().isPolling(); }));

    // A device that arrives without a USB change is not found: polling has ended.
    const auto looks = ports.inputListingTimes().size();
    auto device = ports.addDevice (silentProfile ("PEL KR-58"));
    ASSERT_TRUE (waits::timersRan (timing.pollPeriodMs));   // a poll, had polling gone on
    EXPECT_FALSE (shortWindow.engine().isConnected());
    EXPECT_EQ (ports.inputListingTimes().size(), looks);

    shortWindow.engine().usbDeviceChanged (juce::MidiPortLayer::deviceArrived);
    EXPECT_TRUE (shortWindow.waitConnected());
}

// On a busy machine the timer thread can be held up past a whole window, so the window's
// start and end fire together. The window must still look at the ports once: at start-up, and
// after a USB change of another device while connected (the ports close and reopen).
TEST (TransportPollingWindowTest, AWindowTheTimersOverranStillLooksAtThePortsOnce)
{
    constexpr int windowMs = 100;
    constexpr int heldUpMs = 10 * windowMs;   // the message thread busy, dispatching nothing

    for (const bool usbChange : { false, true })
    {
        SCOPED_TRACE (usbChange ? "USB change while connected" : "start");
        auto timing = sim::shortTiming();
        timing.pollWindowMs = windowMs;
        timing.reconnectWindowMs = windowMs;
        sim::BusRecorder bus;
        sim::TestEngine t (timing);
        t.ports().addDevice (silentProfile ("PEL KR-58"));
        t.expectPorts ({ "PEL KR-58" });

        if (usbChange)
        {
            ASSERT_TRUE (t.waitConnected());
            ASSERT_TRUE (waits::until ([&] { return ! t.engine().isPolling(); }));
            bus.clear();
            t.engine().usbDeviceChanged (juce::MidiPortLayer::deviceNodesChanged);
        }

        juce::Thread::sleep (heldUpMs);
        const auto expected = usbChange ? std::vector<std::vector<uint8>> { closedOutput, closedInput, opened }
                                        : std::vector<std::vector<uint8>> { opened };
        EXPECT_TRUE (bus.waitFor ([&] (const sim::BusRecorder& r) { return r.deviceChanges() == expected; }));
        EXPECT_TRUE (t.engine().isConnected());
    }
}

TEST_F (TransportConnectionTest, UsbEventsOutsideTheThreeAreIgnored)
{
    t.expectPorts ({ "PEL KR-58" }, false);

    for (const int event : { -1, 3, 0x8000 })
        t.engine().usbDeviceChanged (event);

    ASSERT_TRUE (firstPollRan (sim::shortTiming()));   // had one of them started polling
    EXPECT_FALSE (t.engine().isPolling());
}

TEST_F (TransportConnectionTest, OutputThatAppearsAfterTheInputStillConnects)
{
    auto device = t.ports().addDevice (silentProfile ("PEL KR-58"));
    device->setPortHidden (false, true);
    t.expectPorts ({ "PEL KR-58" });

    ASSERT_TRUE (waits::until ([&] { return t.engine().isPortOpen (true); }));
    const auto looks = t.ports().inputListingTimes().size();
    ASSERT_TRUE (waits::until ([&] { return t.ports().inputListingTimes().size() >= looks + 3; }));   // three more polls
    EXPECT_FALSE (t.engine().isConnected());
    EXPECT_TRUE (bus.deviceChanges().empty());

    device->setPortHidden (false, false);
    ASSERT_TRUE (t.waitConnected());
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
    EXPECT_EQ (bus.deviceChanges(), (std::vector<std::vector<uint8>> { opened }));
}

TEST_F (TransportConnectionTest, UnplugWhileConnectedClosesBothSidesAndReplugReconnects)
{
    auto device = t.ports().addDevice (silentProfile ("PEL KR-58"));
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() == 1; }));
    bus.clear();

    device->unplug();
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 2; }));
    EXPECT_EQ (bus.deviceChanges(), (std::vector<std::vector<uint8>> { closedOutput, closedInput }));
    EXPECT_FALSE (t.engine().isConnected());

    // Polling goes on for the reconnect window.
    EXPECT_TRUE (waits::until ([&] { return t.engine().isPolling(); }));

    bus.clear();
    device->plug();
    ASSERT_TRUE (t.waitConnected());
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
    EXPECT_EQ (bus.deviceChanges().back(), opened);

    probeOutput ({ device.get() });
    EXPECT_EQ (device->receivedCount(), 1);
}

TEST_F (TransportConnectionTest, UsbChangeOfAnotherDeviceWhileConnectedReopensThePorts)
{
    auto device = t.ports().addDevice (silentProfile ("PEL KR-58"));
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (t.waitConnected());
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() == 1; }));
    bus.clear();

    t.engine().usbDeviceChanged (juce::MidiPortLayer::deviceNodesChanged);

    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 3; }));
    EXPECT_EQ (bus.deviceChanges(), (std::vector<std::vector<uint8>> { closedOutput, closedInput, opened }));
    EXPECT_TRUE (t.engine().isConnected());
}

TEST_F (TransportConnectionTest, ClosingAPortThatIsNotOpenStillPosts)
{
    t.engine().closePort (true);
    t.engine().closePort (false);
    EXPECT_EQ (bus.deviceChanges(), (std::vector<std::vector<uint8>> { closedInput, closedOutput }));
}

TEST_F (TransportConnectionTest, DefaultPortNeedsANameAndAListener)
{
    sim::RecordingEngineListener other;

    EXPECT_FALSE (t.engine().setDefaultPort ("", &other));
    EXPECT_FALSE (t.engine().setDefaultPort ("PEL KR-58", nullptr));

    t.ports().addDevice (silentProfile ("PEL KR-58"));
    t.engine().start();
    ASSERT_TRUE (firstPollRan (sim::shortTiming()));
    EXPECT_FALSE (t.engine().isConnected());   // nothing was set

    EXPECT_TRUE (t.engine().setDefaultPort ("PEL KR-58", &other));
    EXPECT_TRUE (t.waitConnected());
}

TEST_F (TransportConnectionTest, RefusedOpenKeepsPollingUntilThePortOpens)
{
    auto device = t.ports().addDevice (silentProfile ("PEL KR-58"));
    device->setRefuseOpen (true);
    t.expectPorts ({ "PEL KR-58" });
    ASSERT_TRUE (waits::until ([&] { return t.ports().inputListingTimes().size() >= 5; }));   // five polls
    EXPECT_FALSE (t.engine().isConnected());

    device->setRefuseOpen (false);
    EXPECT_TRUE (t.waitConnected());
}

TEST_F (TransportConnectionTest, ManualOpenMovesTheListenerToTheEndAndNotifies)
{
    t.ports().addDevice (silentProfile ("PEL KR-58"));
    t.expectPorts ({ "PEL KR-58" }, false);
    sim::RecordingEngineListener first, manual;
    t.engine().addListener (&manual);
    t.engine().addListener (&first);

    const auto inputs = t.engine().getAvailableDevices (true);
    const auto outputs = t.engine().getAvailableDevices (false);
    ASSERT_EQ (inputs.size(), 1);
    EXPECT_TRUE (t.engine().openInput (inputs[0].identifier, &manual));
    EXPECT_TRUE (t.engine().openOutput (outputs[0].identifier));
    EXPECT_FALSE (t.engine().openOutput ("no such port"));
    EXPECT_FALSE (t.engine().isPortOpen (false));
    EXPECT_TRUE (t.engine().openOutput (outputs[0].identifier));
    EXPECT_EQ (t.engine().getNumListeners(), 2);

    t.engine().notifyDeviceChange (1, true);
    EXPECT_EQ (bus.deviceChanges(), (std::vector<std::vector<uint8>> { opened }));
    ASSERT_EQ (manual.deviceChanges().size(), 1u);
    EXPECT_EQ (manual.deviceChanges()[0].name, "PEL KR-58");
    EXPECT_TRUE (t.engine().isConnected());
}

// The program's own timing block: the first poll comes 3000 ms after start, and polling
// ends 12000 ms after it. This test takes about 13 seconds. The framework's timers may
// fire early: a timer added while its timer thread is late counts that lateness as elapsed
// (about 300 ms seen on two loaded cores under AddressSanitizer), hence a second's tolerance
// early. Late timers only push polls and the end later, so the end is shown by what happened:
// the last poll came within a period of it, none after it, and no more polls than fit
// between the first poll and the window's end (a window counted from the first poll, 15 s,
// brings more).
TEST (TransportRealTimingTest, FirstPollAfterThreeSecondsAndPollingEndsAfterTwelve)
{
    constexpr double earlyMs = 1000.0;
    const auto timing = PEL_MIDI_IO::programTiming();
    const double firstPollMs = timing.startDelayMs + timing.pollPeriodMs;
    const double windowEndMs = timing.startDelayMs + timing.pollWindowMs;
    const auto mostPolls = (size_t) ((windowEndMs - firstPollMs) / timing.pollPeriodMs) + 1;

    sim::BusRecorder bus;
    sim::TestEngine t (timing);
    t.ports().addDevice (silentProfile ("PEL KR-58"));

    const double start = juce::Time::getMillisecondCounterHiRes();
    t.expectPorts (programPortNames);

    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
    const double announcedAt = bus.entries().front().timeMs;
    EXPECT_GE (announcedAt - start, firstPollMs - earlyMs);
    EXPECT_TRUE (t.engine().isConnected());

    ASSERT_TRUE (waits::until ([&] { return ! t.engine().isPolling(); }));
    const double endedAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (endedAt - start, windowEndMs - earlyMs);

    // A poll timer still running would poll within a period.
    const auto polls = t.ports().inputListingTimes();
    ASSERT_TRUE (waits::timersRan (timing.pollPeriodMs));
    EXPECT_EQ (t.ports().inputListingTimes().size(), polls.size()) << "polled after the end";

    ASSERT_FALSE (polls.empty());
    EXPECT_GE (polls.front() - start, firstPollMs - earlyMs);
    EXPECT_GE (announcedAt, polls.front());
    EXPECT_LE (polls.back(), endedAt);
    EXPECT_GE (polls.back() - start, windowEndMs - timing.pollPeriodMs - earlyMs);
    EXPECT_LE (polls.size(), mostPolls);
}
