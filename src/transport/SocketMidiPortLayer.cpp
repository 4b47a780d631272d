/*
 * Presents the peer of a Unix-domain stream socket as one MIDI input and one MIDI output. A
 * connection counts only once the peer has sent a line naming its two ports; from then on a reader
 * thread cuts the byte stream into messages for the started inputs. A device listing tries to
 * connect, and the first one also starts a watch thread that keeps trying while nobody is
 * connected. When the stream ends, the message thread marks the connection dead, announces the
 * removal and wakes the watch. Ports share ownership of their connection, so it can outlast its
 * place in the layer.
 */
#include "transport/SocketMidiPortLayer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace juce
{
namespace
{
constexpr int readPollMs = 100;
constexpr int readChunkBytes = 4096;
constexpr int readerStopTimeoutMs = 2000;
constexpr int sendTimeoutSeconds = 1;
constexpr int stopCheckMs = 50;
constexpr const char* portLinePrefix = "PORTS ";

constexpr uint8 sysexStart = 0xF0;
constexpr uint8 sysexEnd = 0xF7;
constexpr uint8 firstRealtime = 0xF8;

/** Length of a message starting with this status byte; 0 for bytes that start nothing. */
int messageLength (uint8 status) noexcept
{
    if (status < 0x80)
        return 0;

    switch (status & 0xF0)
    {
        case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 3;
        case 0xC0: case 0xD0: return 2;
        default: break;
    }

    switch (status)
    {
        case 0xF1: case 0xF3: return 2;
        case 0xF2: return 3;
        case 0xF6: return 1;
        // F4, F5 and a stray F7 end up here as 0, so the parser drops them together with the data
        // bytes that follow.
        default: return status >= firstRealtime ? 1 : 0;
    }
}
} // namespace

//==============================================================================
void SocketMidiPortLayer::ByteParser::feed (const uint8* data, size_t size,
                                            const std::function<void (const MidiMessage&)>& emit)
{
    // State lives in the members, not in this loop, so a message may be split over several calls
    // at any byte.
    for (size_t n = 0; n < size; ++n)
    {
        const uint8 b = data[n];

        if (b >= firstRealtime)   // real-time bytes may sit anywhere, even inside a sysex
        {
            emit (MidiMessage (&b, 1));
            continue;
        }

        if (inSysex)
        {
            if (b == sysexEnd)
            {
                if (! sysexTooLong)
                {
                    pending.push_back (b);
                    emit (MidiMessage (pending.data(), (int) pending.size()));
                }
                pending.clear();
                inSysex = false;
                sysexTooLong = false;
                continue;
            }

            if (b < 0x80)
            {
                // One byte is kept free for the closing F7: with a limit of 8, F0 and six data
                // bytes fit, and a seventh data byte discards the sysex. The flag then swallows
                // the rest up to F7 or another status byte.
                if ((int) pending.size() >= maxSysexBytes - 1)
                {
                    sysexTooLong = true;
                    pending.clear();
                }
                else if (! sysexTooLong)
                {
                    pending.push_back (b);
                }
                continue;
            }

            // Another status byte ends an unfinished sysex: drop it.
            pending.clear();
            inSysex = false;
            sysexTooLong = false;
        }

        // A status byte that cut off a sysex also gets here, so an F0 inside an unfinished sysex
        // starts a new one instead of being lost.
        if (b == sysexStart)
        {
            pending.assign (1, b);
            inSysex = true;
            expected = 0;
            continue;
        }

        if (b >= 0x80)
        {
            pending.clear();
            // For 90 3C 64 this gives 3, and the message goes out when the third byte arrives. A
            // clock byte F8 in between is emitted at once and leaves the collected bytes and this
            // count untouched.
            expected = messageLength (b);

            if (expected == 1)
            {
                emit (MidiMessage (&b, 1));
                expected = 0;
            }
            else if (expected > 1)
            {
                pending.push_back (b);
            }
            continue;
        }

        // Data byte: belongs to the message being collected, or is dropped (no running status).
        if (expected > 1 && ! pending.empty())
        {
            pending.push_back (b);
            if ((int) pending.size() == expected)
            {
                emit (MidiMessage (pending.data(), (int) pending.size()));
                pending.clear();
                expected = 0;
            }
        }
    }
}

bool SocketMidiPortLayer::parsePortLine (const String& line, String& inputName, String& outputName)
{
    if (! line.startsWith (portLinePrefix))
        return false;

    const auto rest = line.substring ((int) std::strlen (portLinePrefix));
    const int tab = rest.indexOfChar ('\t');
    // Rejects a missing tab (-1), an empty input name (0) and an empty output name (tab in last
    // place).
    if (tab <= 0 || tab == rest.length() - 1)
        return false;

    inputName = rest.substring (0, tab);
    outputName = rest.substring (tab + 1).trimCharactersAtEnd ("\r");
    // The output name is tested again because trimming can empty it: "PORTS A", a tab and a
    // carriage return pass the tab test but leave no second name.
    return inputName.isNotEmpty() && outputName.isNotEmpty() && ! outputName.containsChar ('\t');
}

//==============================================================================
class SocketMidiPortLayer::Connection final : public Thread,
                                              public std::enable_shared_from_this<Connection>
{
public:
    // Does not start the reader: run needs weak_from_this, which works only once a shared_ptr owns
    // the object. The creator starts the thread afterwards.
    Connection (SocketMidiPortLayer& o, int socketFd, int gen, String in, String out, std::vector<uint8> rest)
        : Thread ("MIDI socket"), owner (o), fd (socketFd), generation (gen),
          inputName (std::move (in)), outputName (std::move (out)), leftover (std::move (rest))
    {
    }

    ~Connection() override
    {
        // The reader has to end before the descriptor is closed, because the system may give the
        // same number to another file while the reader still polls it.
        closeQuietly();
        ::close (fd);
    }

    // The generation makes identifiers differ between connections, so one taken from "socket:1:in"
    // no longer opens a port after a reconnect, which offers "socket:2:in".
    String inputId() const { return "socket:" + String (generation) + ":in"; }
    String outputId() const { return "socket:" + String (generation) + ":out"; }

    bool isAlive() const noexcept { return alive.load(); }

    /** Ends the connection without announcing a removal. */
    void closeQuietly()
    {
        // Set before the shutdown, because the shutdown looks to the reader like the peer closing
        // and makes it queue a vanish, which this flag turns into nothing. The shutdown also wakes
        // a reader waiting in poll, so the stop need not wait for the next poll period.
        quiet = true;
        alive = false;
        ::shutdown (fd, SHUT_RDWR);
        stopThread (readerStopTimeoutMs);
    }

    void write (const MidiMessage& message)
    {
        if (! alive)
            return;

        // Held for the whole message, so that the bytes of two senders do not mix in the stream.
        const std::lock_guard<std::mutex> guard (writeMutex);
        auto* p = message.getRawData();
        auto remaining = (size_t) message.getRawDataSize();

        while (remaining > 0)
        {
            // A call may take only part of the message, hence the loop. MSG_NOSIGNAL turns a write
            // to a closed peer into an error return instead of a SIGPIPE, which would end the
            // process by default.
            const auto n = ::send (fd, p, remaining, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;   // the reader sees the end of the connection and reports it

            p += n;
            remaining -= (size_t) n;
        }
    }

    void attachInput (const void* port, MidiInputCallback* callback)
    {
        const std::lock_guard<std::mutex> guard (deliveryMutex);
        // The input is entered as stopped, so its callback gets nothing until setStarted.
        inputs.push_back ({ port, callback, false });
    }

    void setStarted (const void* port, bool started)
    {
        const std::lock_guard<std::mutex> guard (deliveryMutex);
        for (auto& i : inputs)
            if (i.port == port)
                i.started = started;
    }

    void detachInput (const void* port)
    {
        // Delivery holds this mutex while callbacks run, so once this returns the callback is not
        // running and will not be called again. For the same reason a callback must not open,
        // start, stop or delete an input port of this connection: the mutex is not recursive.
        const std::lock_guard<std::mutex> guard (deliveryMutex);
        inputs.erase (std::remove_if (inputs.begin(), inputs.end(), [port] (const Input& i) { return i.port == port; }),
                      inputs.end());
    }

    void run() override
    {
        auto deliver = [this] (const MidiMessage& m)
        {
            const std::lock_guard<std::mutex> guard (deliveryMutex);
            for (auto& i : inputs)
                if (i.started && i.callback != nullptr)
                    i.callback->handleIncomingMidiMessage (nullptr, m);
        };

        // These bytes arrived in the same read as the port line and precede whatever is still in
        // the socket, so they go through the parser first.
        if (! leftover.empty())
            parser.feed (leftover.data(), leftover.size(), deliver);
        leftover.clear();

        uint8 buffer[readChunkBytes];

        while (! threadShouldExit())
        {
            pollfd p { fd, POLLIN, 0 };
            const int ready = ::poll (&p, 1, readPollMs);

            if (ready < 0 && errno == EINTR)
                continue;
            // The timeout only serves to look at threadShouldExit again.
            if (ready == 0)
                continue;

            // A failed poll is turned into -1 here and so ends the connection just like a failed
            // read or the peer's close (0).
            const auto n = ready > 0 ? ::read (fd, buffer, sizeof (buffer)) : -1;
            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                // The ports vanish and the removal is announced in one step on the message
                // thread, so a poll never sees the ports gone before the removal.
                std::weak_ptr<Connection> weak = weak_from_this();
                // A weak pointer, since the layer and the ports may have released the connection
                // before the message thread gets to the call; then nothing happens.
                MessageManager::callAsync ([weak]
                                           {
                                               if (auto c = weak.lock())
                                                   c->vanish();
                                           });
                return;
            }

            parser.feed (buffer, (size_t) n, deliver);
        }
    }

    /** The other end has closed: the ports vanish, then the removal is announced. Message thread. */
    void vanish()
    {
        if (quiet || ! alive)
            return;

        // Cleared before the announcement, so that a listing made in response no longer shows the
        // ports. It also keeps a second call from announcing again.
        alive = false;
        owner.connectionLost (*this);
    }

    const String& getInputName() const { return inputName; }
    const String& getOutputName() const { return outputName; }

private:
    struct Input
    {
        // Serves only as a key for finding the entry; it is not dereferenced.
        const void* port;
        MidiInputCallback* callback;
        bool started;
    };

    // Ports can keep a connection beyond the layer's life. The layer closes it quietly when it is
    // destroyed or replaces it, after which vanish no longer reaches the owner.
    SocketMidiPortLayer& owner;
    const int fd;
    const int generation;
    const String inputName, outputName;
    std::vector<uint8> leftover;

    std::atomic<bool> alive { true }, quiet { false };
    std::mutex writeMutex, deliveryMutex;
    std::vector<Input> inputs;
    ByteParser parser;
};

//==============================================================================
class SocketMidiPortLayer::SocketInputPort final : public MidiPortLayer::InputPort
{
public:
    SocketInputPort (std::shared_ptr<Connection> c, MidiInputCallback& callback)
        : connection (std::move (c)), id (connection->inputId())
    {
        connection->attachInput (this, &callback);
    }

    ~SocketInputPort() override { connection->detachInput (this); }

    String getIdentifier() const override { return id; }
    void start() override { connection->setStarted (this, true); }
    void stop() override { connection->setStarted (this, false); }

private:
    std::shared_ptr<Connection> connection;
    const String id;
};

class SocketMidiPortLayer::SocketOutputPort final : public MidiPortLayer::OutputPort
{
public:
    explicit SocketOutputPort (std::shared_ptr<Connection> c)
        : connection (std::move (c)), id (connection->outputId())
    {
    }

    String getIdentifier() const override { return id; }
    void sendMessageNow (const MidiMessage& message) override { connection->write (message); }

private:
    std::shared_ptr<Connection> connection;
    const String id;
};

//==============================================================================
class SocketMidiPortLayer::Watch final : public Thread
{
public:
    explicit Watch (SocketMidiPortLayer& o) : Thread ("MIDI socket watch"), owner (o) {}
    void run() override { owner.watch (*this); }

private:
    SocketMidiPortLayer& owner;
};

//==============================================================================
SocketMidiPortLayer::SocketMidiPortLayer (String path) : socketPath (std::move (path)) {}

SocketMidiPortLayer::~SocketMidiPortLayer()
{
    // A try in progress gives up within a slice of its wait, so this wait is short.
    closing = true;
    if (watchThread != nullptr)
        watchThread->stopThread (-1);

    // Taken out under the mutex but closed outside it: closing waits for the reader, and a
    // callback running there could itself be asking the layer for its ports.
    std::shared_ptr<Connection> last;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        last = std::move (connection);
    }

    if (last != nullptr)
        last->closeQuietly();
}

bool SocketMidiPortLayer::isConnected() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return connection != nullptr && connection->isAlive();
}

std::shared_ptr<SocketMidiPortLayer::Connection> SocketMidiPortLayer::currentConnection()
{
    const std::lock_guard<std::mutex> guard (mutex);
    return connection != nullptr && connection->isAlive() ? connection : nullptr;
}

void SocketMidiPortLayer::connectionLost (Connection&)
{
    // Message thread: the ports have vanished, as after an unplug. The watch then looks for
    // the peer's return.
    announceDeviceChange (deviceRemoved);

    if (watchThread != nullptr)
        watchThread->notify();
}

void SocketMidiPortLayer::watch (Thread& thread)
{
    while (! thread.threadShouldExit())
    {
        // True only if this very try connected. When a listing was faster, the watch finds the
        // live connection, gets false and announces nothing, as that listing already shows the
        // ports.
        if (connectIfNeeded (true))
            announceUnlessListed (thread);

        // The wait above may have taken the wake-up of the stop.
        if (thread.threadShouldExit())
            break;

        // While connected there is nothing to try until connectionLost wakes it.
        thread.wait (isConnected() ? -1 : watchPeriodMs);
    }
}

void SocketMidiPortLayer::announceUnlessListed (Thread& thread)
{
    // A program still polling finds the peer at its next listing, sooner than after an
    // arrival, which starts its polling over; one that has stopped polling is told of the
    // peer's return, as of a USB device plugged in again.
    const auto connectedAt = nowMs();
    while (! thread.threadShouldExit() && isConnected())
    {
        const auto listed = lastListingMs.load();
        if (listed >= connectedAt)
            return;
        // With the last listing at 9800 and the connection at 10000, the arrival is announced once
        // the clock reaches 9800 + quietListingMs, unless a listing at 10000 or later comes first.
        // If the connection is lost meanwhile, the loop ends without an arrival.
        if (nowMs() - listed >= quietListingMs)
        {
            announceDeviceChange (deviceArrived);
            return;
        }
        thread.wait (stopCheckMs);
    }
}

int64 SocketMidiPortLayer::nowMs()
{
    return (int64) Time::getMillisecondCounterHiRes();
}

bool SocketMidiPortLayer::connectIfNeeded (bool waitForOtherTry)
{
    // This mutex spans the whole try, including the wait for the port line. The other one guards
    // just the connection pointer and is held briefly, so isConnected does not have to wait for a
    // slow peer.
    std::unique_lock<std::mutex> attempt (connectMutex, std::defer_lock);

    if (waitForOtherTry)
        attempt.lock();
    else if (! attempt.try_lock())
        return false;   // the watch is trying, and announces what it finds

    std::shared_ptr<Connection> dead;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (connection != nullptr && connection->isAlive())
            return false;
        // Leaves the member null, so a try that fails further down leaves the layer without a
        // connection.
        dead = std::move (connection);
    }

    if (dead != nullptr)
        dead->closeQuietly();

    const auto pathBytes = socketPath.toStdString();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    // A path as long as the field is refused too, which leaves room for the terminating zero
    // already present in the cleared structure.
    if (pathBytes.empty() || pathBytes.size() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, pathBytes.data(), pathBytes.size());

    // Connecting without blocking: a peer that listens but never accepts would otherwise hold
    // the try, and the destructor waiting for the watch, for good.
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;

    // Once connected, the socket goes back to blocking mode, since write relies on send waiting
    // for space, up to the timeout set below.
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close (fd);
        return false;
    }

    timeval sendTimeout { sendTimeoutSeconds, 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof (sendTimeout));

    // The peer names its ports first.
    std::vector<uint8> received;
    const auto deadline = Time::getMillisecondCounter() + (uint32) headerTimeoutMs;
    int lineEnd = -1;

    while (lineEnd < 0 && (int) received.size() <= maxHeaderBytes && ! closing)
    {
        const auto now = Time::getMillisecondCounter();
        if (now >= deadline)
            break;

        pollfd p { fd, POLLIN, 0 };
        // Waits in short slices so that the destructor's closing flag is noticed soon; with 30 ms
        // left to the deadline the slice is 30 instead of 50.
        const int ready = ::poll (&p, 1, jmin (stopCheckMs, (int) (deadline - now)));
        if ((ready < 0 && errno == EINTR) || ready == 0)
            continue;
        if (ready < 0)
            break;

        uint8 chunk[maxHeaderBytes];
        const auto n = ::read (fd, chunk, sizeof (chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;

        received.insert (received.end(), chunk, chunk + n);

        for (size_t i = 0; i < received.size(); ++i)
            if (received[i] == '\n')
            {
                lineEnd = (int) i;
                break;
            }
    }

    String inName, outName;

    // The loop may read a full chunk when the buffer is already at its limit, so a line end can be
    // found beyond maxHeaderBytes and is refused here.
    if (lineEnd < 0 || lineEnd > maxHeaderBytes
        || ! parsePortLine (String::fromUTF8 (reinterpret_cast<const char*> (received.data()), lineEnd), inName, outName))
    {
        ::close (fd);
        return false;
    }

    // For "PORTS A", a tab, "B" and a newline the line end is at index 9; if 90 3C 64 came with
    // it, those three bytes from index 10 on become the connection's first MIDI data.
    std::vector<uint8> rest (received.begin() + lineEnd + 1, received.end());

    const std::lock_guard<std::mutex> guard (mutex);
    connection = std::make_shared<Connection> (*this, fd, ++generation, inName, outName, std::move (rest));
    connection->startThread();
    return true;
}

Array<MidiDeviceInfo> SocketMidiPortLayer::getAvailableDevices (bool isInput)
{
    // Does not wait when the watch is in the middle of a try; this listing then usually shows no
    // ports, and the watch sees to the announcement.
    connectIfNeeded (false);
    lastListingMs = nowMs();

    // The program has looked: a peer that comes later is watched for.
    if (watchThread == nullptr)
    {
        watchThread = std::make_unique<Watch> (*this);
        watchThread->startThread();
    }

    Array<MidiDeviceInfo> devices;

    if (auto c = currentConnection())
    {
        if (isInput)
            devices.add ({ c->getInputName(), c->inputId() });
        else
            devices.add ({ c->getOutputName(), c->outputId() });
    }

    return devices;
}

std::unique_ptr<MidiPortLayer::InputPort> SocketMidiPortLayer::openInput (const String& identifier, MidiInputCallback& callback)
{
    // An identifier from an earlier connection matches nothing and yields null, so the caller has
    // to list the devices again.
    if (auto c = currentConnection())
        if (c->inputId() == identifier)
            return std::make_unique<SocketInputPort> (c, callback);

    return nullptr;
}

std::unique_ptr<MidiPortLayer::OutputPort> SocketMidiPortLayer::openOutput (const String& identifier)
{
    if (auto c = currentConnection())
        if (c->outputId() == identifier)
            return std::make_unique<SocketOutputPort> (c);

    return nullptr;
}
} // namespace juce
