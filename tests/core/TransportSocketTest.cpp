// The socket form of the port layer: byte framing, the port line, the command-line
// option, and the program driven by a small device script over a Unix-domain socket
// (connect, a request answered, unplug by closing, re-plug, a device away past the polling).

#include <gtest/gtest.h>

#include "demo/SimDevice.h"
#include "support/sim/BusRecorder.h"
#include "support/Waits.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelLibUSBManager.h"
#include "transport/SocketMidiPortLayer.h"

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using juce::PEL_MIDI_IO;
using juce::SocketMidiPortLayer;
using juce::uint8;

namespace
{
std::vector<std::vector<uint8>> parse (const std::vector<uint8>& bytes, size_t chunk = 0)
{
    SocketMidiPortLayer::ByteParser parser;
    std::vector<std::vector<uint8>> out;
    auto emit = [&] (const juce::MidiMessage& m) { out.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize()); };

    if (chunk == 0)
        parser.feed (bytes.data(), bytes.size(), emit);
    else
        for (size_t i = 0; i < bytes.size(); i += chunk)
            parser.feed (bytes.data() + i, std::min (chunk, bytes.size() - i), emit);

    return out;
}

/** The device side: a listening socket that plays a device "from the protocol alone". */
class DeviceScript
{
public:
    explicit DeviceScript (juce::String portLine = "PORTS PEL KR-58\tPEL KR-58\n")
        : line (std::move (portLine))
    {
        path = juce::File::createTempFile (".sock").getFullPathName();
        openListener();
        worker = std::thread ([this] { run(); });
    }

    ~DeviceScript()
    {
        stop = true;
        worker.join();
        dropConnection();
        closeListener();
        juce::File (path).deleteFile();
    }

    /** Ends the current connection: the device is unplugged. It accepts the next one. */
    void unplug() { unplugRequested = true; }

    /** Stops listening, then ends the current connection: the device is unplugged and stays
        away until listenAgain. */
    void stopListening() { stopListeningRequested = true; }

    /** Listens again at the same path: the device is back. */
    void listenAgain() { listenRequested = true; }

    bool isListening() const { return listening.load(); }
    int connections() const { return accepted.load(); }
    int requestsAnswered() const { return answered.load(); }

    juce::String path;

private:
    void openListener()
    {
        listener = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        std::strncpy (a.sun_path, path.toRawUTF8(), sizeof (a.sun_path) - 1);
        ::bind (listener, reinterpret_cast<sockaddr*> (&a), sizeof (a));
        ::listen (listener, 4);
        listening = true;
    }

    void closeListener()
    {
        if (listener < 0)
            return;
        ::close (listener);
        ::unlink (path.toRawUTF8());
        listener = -1;
        listening = false;
    }

    void run()
    {
        SocketMidiPortLayer::ByteParser parser;

        while (! stop)
        {
            if (unplugRequested.exchange (false))
                dropConnection();

            // The listener goes first: nobody can connect again once the connection has ended.
            if (stopListeningRequested.exchange (false))
            {
                closeListener();
                dropConnection();
            }

            if (listenRequested.exchange (false) && listener < 0)
                openListener();

            if (connection < 0 && listener < 0)
            {
                ::poll (nullptr, 0, 10);
                continue;
            }

            if (connection < 0)
            {
                pollfd p { listener, POLLIN, 0 };
                if (::poll (&p, 1, 10) == 1)
                {
                    connection = ::accept (listener, nullptr, nullptr);
                    ++accepted;
                    const auto header = line.toStdString();
                    ::send (connection, header.data(), header.size(), MSG_NOSIGNAL);
                    parser = {};
                }
                continue;
            }

            pollfd p { connection, POLLIN, 0 };
            if (::poll (&p, 1, 10) != 1)
                continue;

            uint8 buffer[256];
            const auto n = ::read (connection, buffer, sizeof (buffer));
            if (n <= 0)
            {
                dropConnection();
                continue;
            }

            parser.feed (buffer, (size_t) n, [this] (const juce::MidiMessage& m)
                         {
                             // Answers a get (sub-command 00) with its data reply.
                             if (m.isSysEx() && m.getRawDataSize() == 7 && m.getRawData()[5] == 0x00)
                             {
                                 const uint8 reply[] = { 0xF0, 0x43, 0x58, 0x70, m.getRawData()[4], 0x02, 0x05, 0xF7 };
                                 ::send (connection, reply, sizeof (reply), MSG_NOSIGNAL);
                                 ++answered;
                             }
                         });
        }
    }

    void dropConnection()
    {
        if (connection >= 0)
            ::close (connection);
        connection = -1;
    }

    juce::String line;
    int listener = -1;
    int connection = -1;
    std::atomic<bool> stop { false }, unplugRequested { false }, stopListeningRequested { false },
        listenRequested { false }, listening { false };
    std::atomic<int> accepted { 0 }, answered { 0 };
    std::thread worker;
};

PEL_MIDI_IO::Timing fast()
{
    PEL_MIDI_IO::Timing t;
    t.pollPeriodMs = 20;
    t.startDelayMs = 20;
    t.pollWindowMs = 3000;
    t.closeDelayMs = 10;
    t.reconnectWindowMs = 3000;
    return t;
}

struct NullListener : PEL_MIDI_IO::Listener
{
};

/** Asks the script's device for a value and waits for the answer: the connection carries
    requests and replies. */
bool scriptAnswersARequest (PEL_MIDI_IO& engine)
{
    auto value = std::make_shared<std::atomic<int>> (-1);
    const uint8 get[] = { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x00, 0xF7 };
    engine.sendSysEx (get, (int) sizeof (get),
                      [value] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*)
                      {
                          if (m.getRawDataSize() != 8 || m.getRawData()[4] != 0x14 || m.getRawData()[5] != 0x02)
                              return (int) PEL_MIDI_IO::replyNotMine;
                          *value = m.getRawData()[6];
                          return (int) PEL_MIDI_IO::replyAccepted;
                      },
                      {}, true, 1000);
    return waits::until ([value] { return value->load() == 5; });
}

const std::vector<uint8> socketOpened { 1, 1 }, socketClosedOutput { 0, 0 }, socketClosedInput { 0, 1 };

/** Installs an engine over `layer` as the process-wide one, for the scope of a test step. */
class InstalledEngine
{
public:
    InstalledEngine (const PEL_MIDI_IO::Timing& timing, std::unique_ptr<juce::MidiPortLayer> layer)
        : engine (new PEL_MIDI_IO (timing, std::move (layer)))
    {
        PEL_MIDI_IO::setInstance (engine);
        engine->setDefaultPort ("PEL KR-58", &portListener);
    }

    ~InstalledEngine() { PEL_MIDI_IO::deleteInstance(); }

    PEL_MIDI_IO& operator*() const { return *engine; }
    PEL_MIDI_IO* operator->() const { return engine; }

    bool connectedAndAnnounced() const { return engine->isConnected() && ! engine->isAnnouncementPending(); }

private:
    NullListener portListener;
    PEL_MIDI_IO* engine;
};
} // namespace

TEST (TransportSocketParserTest, BytesAreSplitIntoMessages)
{
    struct Case
    {
        const char* what;
        std::vector<uint8> bytes;
        std::vector<std::vector<uint8>> expected;
    };

    const std::vector<Case> cases {
        { "sysex", { 0xF0, 0x43, 0x58, 0xF7 }, { { 0xF0, 0x43, 0x58, 0xF7 } } },
        { "control and program change", { 0xB0, 7, 100, 0xC1, 5 }, { { 0xB0, 7, 100 }, { 0xC1, 5 } } },
        { "no running status", { 0xB0, 7, 100, 8, 9 }, { { 0xB0, 7, 100 } } },
        { "stray data bytes", { 1, 2, 3, 0xC0, 4 }, { { 0xC0, 4 } } },
        { "realtime inside a sysex", { 0xF0, 1, 0xF8, 2, 0xF7 }, { { 0xF8 }, { 0xF0, 1, 2, 0xF7 } } },
        { "unfinished sysex ended by a status", { 0xF0, 1, 2, 0xB0, 1, 2 }, { { 0xB0, 1, 2 } } },
        { "stray end of sysex", { 0xF7, 0xC0, 1 }, { { 0xC0, 1 } } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (parse (c.bytes), c.expected) << c.what;
        EXPECT_EQ (parse (c.bytes, 1), c.expected) << c.what << " (byte by byte)";
    }
}

TEST (TransportSocketParserTest, OversizedSysexIsDropped)
{
    std::vector<uint8> bytes { 0xF0 };
    bytes.insert (bytes.end(), SocketMidiPortLayer::maxSysexBytes + 10, 0x11);
    bytes.push_back (0xF7);
    bytes.insert (bytes.end(), { 0xC0, 3 });

    EXPECT_EQ (parse (bytes, 4096), (std::vector<std::vector<uint8>> { { 0xC0, 3 } }));
}

TEST (TransportSocketParserTest, PortLineNamesBothPorts)
{
    struct Case
    {
        const char* line;
        bool ok;
        const char* in;
        const char* out;
    };

    const std::vector<Case> cases {
        { "PORTS PEL KR-58\tPEL KR-58", true, "PEL KR-58", "PEL KR-58" },
        { "PORTS PEL KR-212 MIDI 1\tPEL KR-212 MIDI 2\r", true, "PEL KR-212 MIDI 1", "PEL KR-212 MIDI 2" },
        { "PORTS PEL KR-58", false, "", "" },
        { "PORTS \tPEL KR-58", false, "", "" },
        { "PORTS PEL KR-58\t", false, "", "" },
        { "HELLO PEL KR-58\tPEL KR-58", false, "", "" },
        { "PORTS a\tb\tc", false, "", "" },
    };

    for (const auto& c : cases)
    {
        juce::String in, out;
        EXPECT_EQ (SocketMidiPortLayer::parsePortLine (c.line, in, out), c.ok) << c.line;
        if (c.ok)
        {
            EXPECT_EQ (in, c.in);
            EXPECT_EQ (out, c.out);
        }
    }
}

TEST (TransportSocketOptionTest, CommandLineSelectsTheSocketLayer)
{
    juce::String error;

    EXPECT_TRUE (juce::MidiPortLayer::applyCommandLine ({ "--midi-socket", "/tmp/x.sock" }, error));
    EXPECT_NE (dynamic_cast<SocketMidiPortLayer*> (juce::MidiPortLayer::createDefault().get()), nullptr);

    EXPECT_TRUE (juce::MidiPortLayer::applyCommandLine ({ "--midi-socket=/tmp/y.sock" }, error));
    EXPECT_NE (dynamic_cast<SocketMidiPortLayer*> (juce::MidiPortLayer::createDefault().get()), nullptr);
    juce::MidiPortLayer::setDefaultFactory (nullptr);

    EXPECT_FALSE (juce::MidiPortLayer::applyCommandLine ({ "--midi-socket" }, error));
    EXPECT_TRUE (error.contains ("--midi-socket"));

    juce::MidiPortLayer::setSimulatedDeviceFactory (nullptr);
    EXPECT_FALSE (juce::MidiPortLayer::applyCommandLine ({ "--simulated-device", "KR58" }, error));
    EXPECT_TRUE (error.isNotEmpty());

    EXPECT_TRUE (juce::MidiPortLayer::applyCommandLine ({ "--other", "value" }, error));
    EXPECT_EQ (dynamic_cast<SocketMidiPortLayer*> (juce::MidiPortLayer::createDefault().get()), nullptr);
}

TEST (TransportSocketTest, NothingListeningMeansNoPorts)
{
    SocketMidiPortLayer layer (juce::File::createTempFile (".sock").getFullPathName());
    EXPECT_TRUE (layer.getAvailableDevices (true).isEmpty());
    EXPECT_FALSE (layer.isConnected());
}

TEST (TransportSocketTest, PeerWithABadPortLineOffersNoPorts)
{
    DeviceScript script ("HELLO\n");
    SocketMidiPortLayer layer (script.path);
    EXPECT_TRUE (layer.getAvailableDevices (true).isEmpty());
}

TEST (TransportSocketTest, DeviceScriptConnectsAnswersUnplugsAndReplugs)
{
    DeviceScript script;
    sim::BusRecorder bus;
    NullListener portListener;

    auto* engine = new PEL_MIDI_IO (fast(), std::make_unique<SocketMidiPortLayer> (script.path));
    PEL_MIDI_IO::setInstance (engine);
    struct Cleanup
    {
        ~Cleanup() { PEL_MIDI_IO::deleteInstance(); }
    } cleanup;

    engine->setDefaultPort ("PEL KR-58", &portListener);
    engine->start();

    ASSERT_TRUE (waits::until ([&] { return engine->isConnected(); }));
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
    EXPECT_EQ (bus.deviceChanges().back(), (std::vector<uint8> { 1, 1 }));

    std::atomic<int> value { -1 };
    const uint8 get[] = { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x00, 0xF7 };
    engine->sendSysEx (get, (int) sizeof (get),
                       [&] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*)
                       {
                           if (m.getRawDataSize() != 8 || m.getRawData()[4] != 0x14 || m.getRawData()[5] != 0x02)
                               return (int) PEL_MIDI_IO::replyNotMine;
                           value = m.getRawData()[6];
                           return (int) PEL_MIDI_IO::replyAccepted;
                       },
                       {}, true, 1000);

    ASSERT_TRUE (waits::until ([&] { return value.load() == 5; }));
    // The script counts a reply after sending it: on a loaded machine the reply can arrive first.
    EXPECT_TRUE (waits::until ([&] { return script.requestsAnswered() >= 1; }));
    EXPECT_EQ (script.requestsAnswered(), 1);

    // Unplug by closing: both ports close, as after a USB removal.
    bus.clear();
    script.unplug();
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 2; }));
    EXPECT_EQ (bus.deviceChanges()[0], (std::vector<uint8> { 0, 0 }));
    EXPECT_EQ (bus.deviceChanges()[1], (std::vector<uint8> { 0, 1 }));

    // The script accepts again: the next poll connects, a re-plug.
    ASSERT_TRUE (waits::until ([&] { return engine->isConnected() && script.connections() >= 2; }));
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 3; }));
    EXPECT_EQ (bus.deviceChanges().back(), (std::vector<uint8> { 1, 1 }));
}

// A peer that listens but never accepts: the layer's own tries between listings must not hang
// in their connect, or the layer's destructor, which waits for them, would never return.
TEST (TransportSocketTest, ALayerWhosePeerNeverAcceptsStillEnds)
{
    const auto path = juce::File::createTempFile (".sock").getFullPathName();
    const int peer = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    std::strncpy (a.sun_path, path.toRawUTF8(), sizeof (a.sun_path) - 1);
    ASSERT_EQ (::bind (peer, reinterpret_cast<sockaddr*> (&a), sizeof (a)), 0);
    ASSERT_EQ (::listen (peer, 0), 0);   // one waiting connection fills the queue

    auto layer = std::make_unique<SocketMidiPortLayer> (path);
    EXPECT_TRUE (layer->getAvailableDevices (true).isEmpty());   // no port line comes
    waits::runFor (2 * SocketMidiPortLayer::watchPeriodMs);       // the watch has tried

    std::atomic<bool> ended { false };
    std::thread destroy ([&] { layer.reset(); ended = true; });
    EXPECT_TRUE (waits::untilWithoutMessages ([&] { return ended.load(); }));

    // Accepting lets a stuck connect go on, so the thread ends either way.
    ::fcntl (peer, F_SETFL, O_NONBLOCK);
    while (! ended)
    {
        const int c = ::accept (peer, nullptr, nullptr);
        if (c >= 0)
            ::close (c);
        ::poll (nullptr, 0, waits::stepMs);
    }
    destroy.join();
    ::close (peer);
    juce::File (path).deleteFile();
}

// A device that comes back only after the polling that followed its unplug has ended: nothing
// looks for its ports any more, so it is found only if its layer announces the arrival, as a
// USB device's arrival is announced. The socket peer and the in-process simulated device alike.
TEST (TransportReplugTest, ADeviceBackAfterThePollingEndedIsConnected)
{
    auto timing = fast();
    timing.reconnectWindowMs = 200;

    // One case's failure leaves the other to run.
    const auto comesBack = [&timing] (bool socket)
    {
        SCOPED_TRACE (socket ? "socket peer that listens again" : "simulated device plugged again");

        std::unique_ptr<DeviceScript> script;
        std::shared_ptr<sim::SimDevice> device;
        std::unique_ptr<juce::MidiPortLayer> layer;

        if (socket)
        {
            script = std::make_unique<DeviceScript>();
            layer = std::make_unique<SocketMidiPortLayer> (script->path);
        }
        else
        {
            auto ports = std::make_unique<sim::SimPortLayer>();
            device = ports->addDevice (std::make_shared<sim::LambdaProfile> ("PEL KR-58", nullptr));
            layer = std::move (ports);
        }

        sim::BusRecorder bus;
        InstalledEngine engine (timing, std::move (layer));
        engine->start();
        ASSERT_TRUE (waits::until ([&] { return engine.connectedAndAnnounced(); }));

        bus.clear();
        if (socket)
        {
            script->stopListening();
            ASSERT_TRUE (waits::until ([&] { return ! script->isListening(); }));
        }
        else
        {
            device->unplug();
        }

        // Both ports closed; the polling that followed has ended.
        ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 2; }));
        EXPECT_EQ (bus.deviceChanges(), (std::vector<std::vector<uint8>> { socketClosedOutput, socketClosedInput }));
        ASSERT_TRUE (waits::until ([&] { return ! engine->isPolling(); }));

        bus.clear();
        if (socket)
            script->listenAgain();
        else
            device->plug();

        ASSERT_TRUE (waits::until ([&] { return engine.connectedAndAnnounced(); }));
        ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
        EXPECT_EQ (bus.deviceChanges().back(), socketOpened);

        if (socket)
        {
            EXPECT_TRUE (scriptAnswersARequest (*engine));
            EXPECT_EQ (script->connections(), 2);   // one connection for the re-plug, none to spare
        }
    };

    for (const bool socket : { true, false })
        comesBack (socket);
}

// A peer that listens again while the engine still polls after its unplug is found by its next
// poll: an arrival would start the polling over, after its start delay (2 s for the program).
// The engine polls every second, as the program's does, so the layer's own tries find the peer
// first.
TEST (TransportReplugTest, APeerBackWhileTheEngineStillPollsIsFoundByItsPolling)
{
    struct Arrivals final : juce::PelLibUSBManager::Listener
    {
        void usbDeviceChanged (int event) override { count += event == juce::MidiPortLayer::deviceArrived ? 1 : 0; }
        int count = 0;
    };

    auto timing = fast();
    timing.pollPeriodMs = PEL_MIDI_IO::programTiming().pollPeriodMs;
    timing.reconnectWindowMs = waits::deadlineMs;
    DeviceScript script;
    sim::BusRecorder bus;
    InstalledEngine engine (timing, std::make_unique<SocketMidiPortLayer> (script.path));
    engine->start();
    ASSERT_TRUE (waits::until ([&] { return engine.connectedAndAnnounced(); }));

    Arrivals arrivals;
    auto* watcher = juce::PelLibUSBManager::getInstance();
    watcher->addListener (&arrivals);
    bus.clear();
    script.stopListening();
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 2; }));
    ASSERT_TRUE (engine->isPolling());

    bus.clear();
    script.listenAgain();
    EXPECT_TRUE (waits::until ([&] { return engine.connectedAndAnnounced(); }));
    EXPECT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
    EXPECT_TRUE (scriptAnswersARequest (*engine));
    // An arrival, were one to come, comes within the layer's quiet time of its connection.
    waits::runFor (SocketMidiPortLayer::quietListingMs + SocketMidiPortLayer::watchPeriodMs);
    EXPECT_TRUE (waits::postedMessagesRan());
    watcher->removeListener (&arrivals);
    EXPECT_EQ (arrivals.count, 0) << "the peer was announced as an arrival";
    EXPECT_EQ (script.connections(), 2);
}

// The program's own timing block: a peer away for 15 s, well past the polling that follows its
// unplug (10.1 s), is connected once it listens again, and its requests are answered. This
// test takes about 22 seconds.
TEST (TransportSocketRealTimingTest, APeerListeningAgainFifteenSecondsAfterItsUnplugIsConnected)
{
    constexpr double awayMs = 15000.0;
    DeviceScript script;
    sim::BusRecorder bus;
    InstalledEngine engine (PEL_MIDI_IO::programTiming(), std::make_unique<SocketMidiPortLayer> (script.path));
    engine->start();
    ASSERT_TRUE (waits::until ([&] { return engine.connectedAndAnnounced(); }));

    bus.clear();
    const double unpluggedAt = juce::Time::getMillisecondCounterHiRes();
    script.stopListening();
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return r.deviceChanges().size() >= 2; }));
    ASSERT_TRUE (waits::until ([&] { return ! engine->isPolling(); }));

    const double awaySoFar = juce::Time::getMillisecondCounterHiRes() - unpluggedAt;
    if (awaySoFar < awayMs)
        waits::runFor ((int) (awayMs - awaySoFar));
    EXPECT_FALSE (engine->isConnected());

    bus.clear();
    script.listenAgain();
    ASSERT_TRUE (waits::until ([&] { return engine.connectedAndAnnounced(); }));
    ASSERT_TRUE (bus.waitFor ([] (const sim::BusRecorder& r) { return ! r.deviceChanges().empty(); }));
    EXPECT_EQ (bus.deviceChanges().back(), socketOpened);
    EXPECT_TRUE (scriptAnswersARequest (*engine));
}

TEST (TransportSocketOptionTest, SimulatedDeviceOptionUsesTheRegisteredProfiles)
{
    sim::registerForCommandLine ([] (const juce::String& model) -> std::shared_ptr<sim::SimDeviceProfile>
                                 {
                                     if (model == "KR58")
                                         return std::make_shared<sim::LambdaProfile> ("PEL KR-58", nullptr);
                                     return nullptr;
                                 });

    juce::String error;
    EXPECT_FALSE (juce::MidiPortLayer::applyCommandLine ({ "--simulated-device", "KR99" }, error));
    EXPECT_TRUE (error.contains ("KR99"));

    EXPECT_TRUE (juce::MidiPortLayer::applyCommandLine ({ "--simulated-device", "KR58" }, error));
    auto layer = juce::MidiPortLayer::createDefault();
    ASSERT_NE (dynamic_cast<sim::SimPortLayer*> (layer.get()), nullptr);
    ASSERT_EQ (layer->getAvailableDevices (true).size(), 1);
    EXPECT_EQ (layer->getAvailableDevices (true)[0].name, "PEL KR-58");

    juce::MidiPortLayer::setDefaultFactory (nullptr);
    juce::MidiPortLayer::setSimulatedDeviceFactory (nullptr);
}
