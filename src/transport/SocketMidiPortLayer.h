#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "transport/MidiPortLayer.h"

namespace juce
{
/** Test tool: a port layer whose device is another program at the end of a Unix-domain
    stream socket (option --midi-socket PATH).

    Whenever the engine asks for the available ports and no connection exists, the layer
    connects to PATH. The other end first sends one line
        PORTS <input port name>\t<output port name>\n
    and from then on both directions carry plain MIDI bytes: a system-exclusive message
    from F0 to F7, channel messages as their 2 or 3 bytes, no running status. While
    connected, those two names are the available ports. When the other end closes, both
    ports vanish and a device removal follows at once, in one step on the message thread,
    as an unplug; connecting again is a re-plug (new port identifiers).

    From the first listing on, while no peer is connected, the layer also tries PATH on its
    own every watchPeriodMs; a connection made so is announced as a device arrival, as a
    USB device's is, once nobody has listed the ports for quietListingMs, so a device that
    comes back after the engine has stopped polling is still found, and one that comes back
    while it polls is found by its next poll.

    Threads: listing and opening on the message thread; sending on the engine's send
    thread; incoming messages are delivered on the connection's reader thread; the tries
    between listings run on the layer's watch thread.
*/
class SocketMidiPortLayer final : public MidiPortLayer
{
public:
    /** A layer for the socket at `path`; nothing is connected until the first listing. */
    explicit SocketMidiPortLayer (String path);

    /** Stops the watch and closes the connection without announcing a removal. */
    ~SocketMidiPortLayer() override;

    Array<MidiDeviceInfo> getAvailableDevices (bool isInput) override;
    std::unique_ptr<InputPort> openInput (const String& identifier, MidiInputCallback& callback) override;
    std::unique_ptr<OutputPort> openOutput (const String& identifier) override;
    bool announcesDeviceChanges() const override { return true; }

    /** True while a peer is connected and has sent its port line. */
    bool isConnected() const;

    /** Longest accepted port line, in bytes. */
    static constexpr int maxHeaderBytes = 1024;

    /** Time the peer has to send its port line after the connection is made. */
    static constexpr int headerTimeoutMs = 1000;

    /** While no peer is connected, how often the watch tries the path. */
    static constexpr int watchPeriodMs = 250;

    /** A peer the watch connected to is announced once the ports have not been listed for
        this long: the engine lists them every second while it polls. */
    static constexpr int quietListingMs = 2000;

    /** Longest accepted system-exclusive message; longer ones are dropped. */
    static constexpr int maxSysexBytes = 1 << 20;

    /** Splits a byte stream into MIDI messages (no running status; stray data bytes,
        unfinished and oversized system-exclusive messages are dropped). */
    class ByteParser
    {
    public:
        /** Feeds bytes; calls `emit` for every complete message. */
        void feed (const uint8* data, size_t size, const std::function<void (const MidiMessage&)>& emit);

    private:
        std::vector<uint8> pending;
        int expected = 0;
        bool inSysex = false;
        bool sysexTooLong = false;
    };

    /** Parses a port line (without its newline): true and the two names when well formed. */
    static bool parsePortLine (const String& line, String& inputName, String& outputName);

private:
    class Connection;
    class SocketInputPort;
    class SocketOutputPort;
    class Watch;

    std::shared_ptr<Connection> currentConnection();
    bool connectIfNeeded (bool waitForOtherTry);
    void connectionLost (Connection& connection);
    void watch (Thread& thread);
    void announceUnlessListed (Thread& thread);
    static int64 nowMs();

    const String socketPath;
    mutable std::mutex mutex;
    std::shared_ptr<Connection> connection;
    int generation = 0;

    // One try at a time: the listing's and the watch's would make two connections.
    std::mutex connectMutex;
    std::atomic<bool> closing { false };
    std::atomic<int64> lastListingMs { 0 };
    std::unique_ptr<Watch> watchThread;

    JUCE_DECLARE_NON_COPYABLE (SocketMidiPortLayer)
};
} // namespace juce
