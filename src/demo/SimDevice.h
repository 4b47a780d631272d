#pragma once

/*  The simulated device: a device behind the MIDI engine's port layer, for the program's
    "--simulated-device" demo and for headless tests.

    How it fits
    -----------
    SimPortLayer is a juce::MidiPortLayer. Give it to an engine (tests/support/sim/TestEngine.h), add one
    or more SimDevice objects to it, and the engine finds their ports by name exactly as it
    finds real ones. Whatever the engine sends reaches the device's profile on the device's
    own thread (never inside the send call); replies go back to the engine on that same
    thread, which plays the MIDI input thread.

    Writing a model profile
    -----------------------
        class Kr58Profile : public sim::SimDeviceProfile
        {
        public:
            juce::String getInputPortName() const override  { return "PEL KR-58"; }
            void handleMessage (const juce::MidiMessage& m, sim::SimDevice& device) override
            {
                auto* b = m.getRawData();
                if (m.isSysEx() && m.getRawDataSize() > 5 && b[4] == 0x14 && b[5] == 0x00)
                    device.reply ({ 0xF0, 0x43, 0x58, 0x70, 0x14, 0x02, ..., 0xF7 });
            }
            // stored data: plain members, read by handleMessage
            std::array<juce::uint8, 26> systemBlock {};
        };

        auto device = std::make_shared<sim::SimDevice> (std::make_shared<Kr58Profile>());
        harness.ports().addDevice (device);

    - handleMessage runs on the device thread with the device's state lock held; every
      reply() it makes is queued with the current latency and fault settings.
    - Tests read or change the profile's stored data under the same lock:
          { auto lock = device->lockState(); EXPECT_EQ (device->profile<Kr58Profile>().systemBlock[3], 7); }
    - A profile may ignore a message (no reply), answer several times, or call
      device.sendUnsolicited for device-initiated messages.

    Fault knobs (any thread)
    ------------------------
    setReplyLatencyMs (ms)          delay of every later reply
    dropNextReplies (n)             the next n replies are lost
    mangleNextReplies (n, f)        the next n replies are replaced by f (reply); see sim::mangle
    setIgnoreRequests (true)        receives everything, answers nothing
    stopAnsweringRequest (f)        the first later request f matches, and every resend of
                                    it (same bytes), is never answered: a request lost for good
    stopAnsweringNthRequest (n)     the same for the n-th later request (1 = the next; a
                                    resend of the request before is not counted)
    stopAnsweringAfter (n)          after the next n requests nothing is answered any more
    answerEverything()              ends the three knobs above
    setRefuseOpen (true)            opening its ports fails
    setPortHidden (isInput, true)   one port is not listed (no USB event): a port that
                                    shows up late or vanishes silently
    sendUnsolicited (message)       a message the device sends on its own (no faults applied)
    unplug() / plug()               the ports vanish / appear (new identifiers), then the USB
                                    change event (2 / 1) reaches the engine: at once when called
                                    on the message thread, else handed to it

    Observability
    -------------
    received()   every message the program sent, with the time it was sent (ms, hi-res)
    delivered()  every message the device delivered to the program
    handledCount(), sentOrLostCount(), pendingCount()
                 how many of its messages the program returned from; how many the device is
                 done with (those, and the ones lost with no input listening or by an unplug);
                 how many it is yet to send
*/

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "transport/MidiPortLayer.h"

namespace sim
{
class SimDevice;
class SimPortLayer;

/** What a model supplies: its port names, how it answers, its stored data (as members). */
class SimDeviceProfile
{
public:
    virtual ~SimDeviceProfile() = default;

    /** Name of the device's MIDI input as the program sees it (e.g. "PEL KR-58"). */
    virtual juce::String getInputPortName() const = 0;

    /** Name of the device's MIDI output; the input name by default. */
    virtual juce::String getOutputPortName() const { return getInputPortName(); }

    /** One message the program sent. Device thread, state lock held. Answer with device.reply. */
    virtual void handleMessage (const juce::MidiMessage& received, SimDevice& device) = 0;
};

/** A profile made of a name and a function; handy for transport tests. */
class LambdaProfile final : public SimDeviceProfile
{
public:
    using Handler = std::function<void (const juce::MidiMessage&, SimDevice&)>;

    LambdaProfile (juce::String inputName, juce::String outputName, Handler h)
        : inName (std::move (inputName)), outName (std::move (outputName)), handler (std::move (h))
    {
    }

    LambdaProfile (juce::String name, Handler h) : LambdaProfile (name, name, std::move (h)) {}

    juce::String getInputPortName() const override { return inName; }
    juce::String getOutputPortName() const override { return outName; }

    void handleMessage (const juce::MidiMessage& m, SimDevice& d) override
    {
        if (handler)
            handler (m, d);
    }

private:
    juce::String inName, outName;
    Handler handler;
};

/** A message with the time it passed (Time::getMillisecondCounterHiRes). */
struct TimedMessage
{
    juce::MidiMessage message;
    double timeMs = 0.0;
};

/** Builds a message from bytes (a sysex when it starts with F0). */
inline juce::MidiMessage makeMessage (const std::vector<juce::uint8>& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

/** Replacements for mangleNextReplies. */
namespace mangle
{
/** Cuts a reply to `length` bytes, keeping a closing F7 on system-exclusive messages. */
inline std::function<juce::MidiMessage (const juce::MidiMessage&)> truncateTo (int length)
{
    return [length] (const juce::MidiMessage& m)
    {
        const int n = std::max (1, std::min (length, m.getRawDataSize()));
        std::vector<juce::uint8> b (m.getRawData(), m.getRawData() + n);
        if (m.isSysEx() && n >= 2)
            b.back() = 0xF7;
        return makeMessage (b);
    };
}

/** Sets one byte of a reply (ignored when the reply is shorter). */
inline std::function<juce::MidiMessage (const juce::MidiMessage&)> setByte (int index, juce::uint8 value)
{
    return [index, value] (const juce::MidiMessage& m)
    {
        std::vector<juce::uint8> b (m.getRawData(), m.getRawData() + m.getRawDataSize());
        if (index >= 0 && index < (int) b.size())
            b[(size_t) index] = value;
        return makeMessage (b);
    };
}
} // namespace mangle

//==============================================================================
/** One simulated device: a profile, a thread that plays its MIDI side, fault knobs. */
class SimDevice final : public std::enable_shared_from_this<SimDevice>
{
public:
    explicit SimDevice (std::shared_ptr<SimDeviceProfile> p) : profilePtr (std::move (p))
    {
        worker = std::thread ([this] { run(); });
    }

    ~SimDevice()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }

    /** The profile, as its own type. Hold lockState() while touching its data. */
    template <typename Profile>
    Profile& profile() { return dynamic_cast<Profile&> (*profilePtr); }

    /** The profile. */
    SimDeviceProfile& getProfile() { return *profilePtr; }

    /** Locks the profile's stored data against the device thread. */
    std::unique_lock<std::recursive_mutex> lockState() { return std::unique_lock<std::recursive_mutex> (stateMutex); }

    //==============================================================================
    /** Queues a reply (latency and faults apply). Normally called from handleMessage. */
    void reply (const juce::MidiMessage& message, int extraLatencyMs = 0)
    {
        juce::MidiMessage toSend (message);

        {
            const std::lock_guard<std::mutex> guard (mutex);

            if (! plugged)   // a request taken in just before an unplug goes unanswered
                return;

            if (dropCount > 0)
            {
                --dropCount;
                return;
            }

            if (mangleCount > 0 && mangler)
            {
                --mangleCount;

                // Copy-assigned: JUCE 7.0.5's move assignment drops a large message's old
                // buffer without freeing it.
                const juce::MidiMessage mangled = mangler (toSend);
                toSend = mangled;
            }

            schedule (toSend, latencyMs + extraLatencyMs);
        }

        wake.notify_all();
    }

    /** Queues a reply given as bytes. */
    void reply (std::initializer_list<int> bytes, int extraLatencyMs = 0)
    {
        std::vector<juce::uint8> b;
        for (int v : bytes)
            b.push_back ((juce::uint8) v);
        reply (makeMessage (b), extraLatencyMs);
    }

    /** Queues a reply given as bytes. */
    void reply (const std::vector<juce::uint8>& bytes, int extraLatencyMs = 0) { reply (makeMessage (bytes), extraLatencyMs); }

    /** A message the device sends on its own, after `delayMs`; no faults apply. Any thread. */
    void sendUnsolicited (const juce::MidiMessage& message, int delayMs = 0)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            schedule (message, delayMs);
        }
        wake.notify_all();
    }

    //==============================================================================
    /** Delay of every later reply. */
    void setReplyLatencyMs (int ms)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        latencyMs = std::max (0, ms);
    }

    /** The next n replies are lost. */
    void dropNextReplies (int n)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        dropCount = std::max (0, n);
    }

    /** The next n replies are replaced by f (reply). */
    void mangleNextReplies (int n, std::function<juce::MidiMessage (const juce::MidiMessage&)> f)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        mangleCount = std::max (0, n);
        mangler = std::move (f);
    }

    /** While set, requests are received and logged but the profile is not asked. */
    void setIgnoreRequests (bool ignore) { ignoring = ignore; }

    /** The first later request `chosen` matches, and its resends, are never answered. */
    void stopAnsweringRequest (std::function<bool (const juce::MidiMessage&)> chosen)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        silenceChooser = std::move (chosen);
        silenceAtCount = 0;
        silencedBytes.clear();
    }

    /** The n-th later request (resends not counted), and its resends, are never answered. */
    void stopAnsweringNthRequest (int n)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        silenceChooser = nullptr;
        silenceAtCount = std::max (1, n);
        requestsCounted = 0;
        silencedBytes.clear();
    }

    /** After the next n requests (resends not counted) the device answers nothing more. */
    void stopAnsweringAfter (int n)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        quietAfter = std::max (0, n);
        quietCounted = 0;
    }

    /** Ends every stopAnswering knob: the device answers again. */
    void answerEverything()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        silenceChooser = nullptr;
        silenceAtCount = 0;
        silencedBytes.clear();
        quietAfter = -1;
    }

    /** While set, opening the device's ports fails. */
    void setRefuseOpen (bool refuse) { refusingOpen = refuse; }

    /** While set, one side's port is not listed (and cannot be opened); no USB event. */
    void setPortHidden (bool isInput, bool hidden) { (isInput ? inputHidden : outputHidden) = hidden; }

    /** True while a side's port is hidden. */
    bool isPortHidden (bool isInput) const noexcept { return (isInput ? inputHidden : outputHidden).load(); }

    /** True while opening is refused. */
    bool isRefusingOpen() const noexcept { return refusingOpen.load(); }

    /** The ports vanish, pending replies are lost, then the USB removal event follows. */
    void unplug();

    /** The ports appear with new identifiers, then the USB arrival event follows. */
    void plug();

    /** True while the ports exist. */
    bool isPlugged() const noexcept { return plugged.load(); }

    /** Plug generation: part of the port identifiers, so a re-plug gives new ones. */
    int getGeneration() const noexcept { return generation.load(); }

    //==============================================================================
    /** Every message the program sent to the device, with its send time. */
    std::vector<TimedMessage> received() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return receivedLog;
    }

    /** Number of messages the program sent to the device. */
    int receivedCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return (int) receivedLog.size();
    }

    /** Every message the device delivered to the program. */
    std::vector<TimedMessage> delivered() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return deliveredLog;
    }

    /** Number of delivered messages the program's input has returned from: what it handed
        on from them is queued by then. */
    int handledCount() const { return handled.load(); }

    /** Number of messages the device sent (replies and its own) that it is done with: handled
        as above, or lost because no input listened or the device was unplugged. Once it
        counts a message, nothing more comes of it. */
    int sentOrLostCount() const { return sentOrLost.load(); }

    /** Number of messages the device is yet to send (replies and its own, waiting for their
        time). */
    int pendingCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return (int) outbox.size();
    }

    /** Forgets both logs and the counts; a message being delivered meanwhile is forgotten
        with them and never counts. */
    void clearLogs()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        receivedLog.clear();
        deliveredLog.clear();
        handled = 0;
        sentOrLost = 0;
        ++logsCleared;
    }

    //==============================================================================
    // Used by SimPortLayer and its ports.

    /** A message from the program (engine's send thread); queued for the device thread. */
    void receiveFromProgram (const juce::MidiMessage& message, int portGeneration)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            if (! plugged || portGeneration != generation)
                return;
            const auto now = juce::Time::getMillisecondCounterHiRes();
            receivedLog.push_back ({ message, now });
            inbox.push_back (message);
        }
        wake.notify_all();
    }

    /** Registers an input port's callback. */
    void attachInput (const void* port, juce::MidiInputCallback* callback, int portGeneration)
    {
        const std::lock_guard<std::mutex> guard (deliveryMutex);
        inputs.push_back ({ port, callback, portGeneration, false });
    }

    /** Starts or stops delivery to a port; stopping waits for a running delivery. */
    void setInputStarted (const void* port, bool started)
    {
        const std::lock_guard<std::mutex> guard (deliveryMutex);
        for (auto& i : inputs)
            if (i.port == port)
                i.started = started;
    }

    /** Forgets an input port (waits for a running delivery). */
    void detachInput (const void* port)
    {
        const std::lock_guard<std::mutex> guard (deliveryMutex);
        inputs.erase (std::remove_if (inputs.begin(), inputs.end(), [port] (const Input& i) { return i.port == port; }),
                      inputs.end());
    }

    /** Set by the port layer that lists this device. */
    void setLayer (SimPortLayer* l)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        layer = l;
    }

private:
    struct Pending
    {
        double dueMs;
        juce::uint64 order;
        juce::MidiMessage message;
    };

    struct Input
    {
        const void* port;
        juce::MidiInputCallback* callback;
        int generation;
        bool started;
    };

    void schedule (const juce::MidiMessage& message, int delayMs)   // mutex held
    {
        const double due = juce::Time::getMillisecondCounterHiRes() + std::max (0, delayMs);
        Pending p { due, nextOrder++, message };
        auto pos = std::upper_bound (outbox.begin(), outbox.end(), p, [] (const Pending& a, const Pending& b)
                                     { return a.dueMs < b.dueMs || (a.dueMs == b.dueMs && a.order < b.order); });
        outbox.insert (pos, std::move (p));
    }

    static std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

    bool isSilenced (const juce::MidiMessage& message)   // mutex held
    {
        auto bytes = bytesOf (message);
        const bool resend = bytes == lastRequest;
        lastRequest = bytes;

        if (! silencedBytes.empty() && bytes == silencedBytes)
            return true;

        if (! resend)
        {
            ++requestsCounted;
            ++quietCounted;
        }

        if (quietAfter >= 0 && quietCounted > quietAfter)
            return true;

        const bool chosen = silencedBytes.empty()
                            && ((silenceChooser && silenceChooser (message))
                                || (silenceAtCount > 0 && ! resend && requestsCounted == silenceAtCount));
        if (chosen)
        {
            silencedBytes = std::move (bytes);
            silenceChooser = nullptr;
            silenceAtCount = 0;
            return true;
        }
        return false;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (! stopping)
        {
            if (! inbox.empty())
            {
                auto message = inbox.front();
                inbox.pop_front();
                const bool silenced = isSilenced (message);   // mutex held
                lock.unlock();

                if (! ignoring && ! silenced)
                {
                    const std::lock_guard<std::recursive_mutex> state (stateMutex);
                    profilePtr->handleMessage (message, *this);
                }

                lock.lock();
                continue;
            }

            const double now = juce::Time::getMillisecondCounterHiRes();

            if (! outbox.empty() && outbox.front().dueMs <= now)
            {
                auto message = outbox.front().message;
                outbox.pop_front();
                const int gen = generation;
                lock.unlock();

                deliver (message, gen);

                lock.lock();
                continue;
            }

            if (outbox.empty())
                wake.wait (lock);
            else
                wake.wait_for (lock, std::chrono::microseconds ((juce::int64) ((outbox.front().dueMs - now) * 1000.0) + 1));
        }
    }

    void deliver (const juce::MidiMessage& message, int gen)
    {
        const std::lock_guard<std::mutex> guard (deliveryMutex);

        const auto listening = [gen] (const auto& i) { return i.started && i.callback != nullptr && i.generation == gen; };
        const bool handingOver = plugged && gen == generation && std::any_of (inputs.begin(), inputs.end(), listening);
        juce::uint64 logs = 0;

        {
            const std::lock_guard<std::mutex> logGuard (mutex);
            logs = logsCleared;
            // Logged before the hand-over: a test woken by the program's reaction must find it.
            if (handingOver)
                deliveredLog.push_back ({ message, juce::Time::getMillisecondCounterHiRes() });
        }

        if (handingOver)
            for (auto& i : inputs)
                if (listening (i))
                    i.callback->handleIncomingMidiMessage (nullptr, message);

        // Counted under the lock that clears the logs, and only in the logs it was delivered
        // in: a clear during the hand-over forgot it, so it must not count towards what a
        // test waits for next.
        const std::lock_guard<std::mutex> logGuard (mutex);
        if (logs != logsCleared)
            return;
        if (handingOver)
            ++handled;
        ++sentOrLost;
    }

    std::shared_ptr<SimDeviceProfile> profilePtr;
    std::recursive_mutex stateMutex;

    mutable std::mutex mutex;   // everything below but the inputs
    std::condition_variable wake;
    bool stopping = false;
    std::deque<juce::MidiMessage> inbox;
    std::deque<Pending> outbox;
    juce::uint64 nextOrder = 0;
    int latencyMs = 0, dropCount = 0, mangleCount = 0;
    std::function<juce::MidiMessage (const juce::MidiMessage&)> mangler;
    std::function<bool (const juce::MidiMessage&)> silenceChooser;
    int silenceAtCount = 0, requestsCounted = 0, quietAfter = -1, quietCounted = 0;
    std::vector<juce::uint8> silencedBytes, lastRequest;
    std::vector<TimedMessage> receivedLog, deliveredLog;
    juce::uint64 logsCleared = 0;   // which logs a delivery belongs to
    SimPortLayer* layer = nullptr;

    std::mutex deliveryMutex;   // held while a message is delivered to the program
    std::vector<Input> inputs;

    std::atomic<bool> plugged { true }, ignoring { false }, refusingOpen { false };
    std::atomic<bool> inputHidden { false }, outputHidden { false };
    std::atomic<int> generation { 1 };
    std::atomic<int> handled { 0 }, sentOrLost { 0 };   // changed under mutex, read without it

    std::thread worker;
};

//==============================================================================
/** The port layer that lists simulated devices (and optional bare ports) in the order
    they were added, which plays the system's order. */
class SimPortLayer final : public juce::MidiPortLayer
{
public:
    ~SimPortLayer() override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        for (auto& d : devices)
            d->setLayer (nullptr);
    }

    /** Adds a device; its ports are listed from now on while it is plugged. Message thread. */
    std::shared_ptr<SimDevice> addDevice (std::shared_ptr<SimDevice> device)
    {
        device->setLayer (this);
        const std::lock_guard<std::mutex> guard (mutex);
        devices.push_back (device);
        return device;
    }

    /** Makes a device from a profile and adds it. */
    std::shared_ptr<SimDevice> addDevice (std::shared_ptr<SimDeviceProfile> profile)
    {
        return addDevice (std::make_shared<SimDevice> (std::move (profile)));
    }

    /** Adds a device as one plugged in while the program runs: its ports appear, then the USB
        arrival event follows. A device added with addDevice is found only by a port poll that
        is still running. Message thread. */
    std::shared_ptr<SimDevice> plugIn (std::shared_ptr<SimDeviceProfile> profile)
    {
        auto device = addDevice (std::move (profile));
        deviceChanged (juce::MidiPortLayer::deviceArrived);
        return device;
    }

    /** A port that belongs to no device (e.g. "Midi Through"); it can be opened, and
        swallows what is sent to it. */
    void addBarePort (const juce::String& name, bool isInput)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        bare.push_back ({ name, isInput });
    }

    /** Times at which the input list was fetched (each engine poll fetches it once). */
    std::vector<double> inputListingTimes()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return listings;
    }

    /** Called by SimDevice::plug and unplug. */
    void deviceChanged (int event) { announceDeviceChange (event); }

    bool announcesDeviceChanges() const override { return true; }

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
    {
        juce::Array<juce::MidiDeviceInfo> result;
        const std::lock_guard<std::mutex> guard (mutex);

        if (isInput)
            listings.push_back (juce::Time::getMillisecondCounterHiRes());

        for (size_t i = 0; i < devices.size(); ++i)
        {
            auto& d = *devices[i];
            if (! d.isPlugged() || d.isPortHidden (isInput))
                continue;
            const auto name = isInput ? d.getProfile().getInputPortName() : d.getProfile().getOutputPortName();
            result.add ({ name, identifierFor ((int) i, d.getGeneration(), isInput) });
        }

        for (size_t i = 0; i < bare.size(); ++i)
            if (bare[i].isInput == isInput)
                result.add ({ bare[i].name, "sim-bare:" + juce::String ((int) i) });

        return result;
    }

    std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        if (identifier.startsWith ("sim-bare:"))
            return std::make_unique<BareInput> (identifier);

        int gen = 0;
        if (auto d = find (identifier, true, gen))
            return std::make_unique<Input> (d, callback, gen, identifier);
        return nullptr;
    }

    /** Messages the program sent to the layer's devices, all together. */
    int receivedCount()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        int n = 0;
        for (const auto& d : devices)
            n += d->receivedCount();
        return n;
    }

    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override
    {
        if (identifier.startsWith ("sim-bare:"))
            return std::make_unique<BareOutput> (identifier);

        int gen = 0;
        if (auto d = find (identifier, false, gen))
            return std::make_unique<Output> (d, gen, identifier);
        return nullptr;
    }

private:
    class Input final : public InputPort
    {
    public:
        Input (std::shared_ptr<SimDevice> d, juce::MidiInputCallback& cb, int gen, juce::String identifier)
            : device (std::move (d)), id (std::move (identifier))
        {
            device->attachInput (this, &cb, gen);
        }
        ~Input() override { device->detachInput (this); }
        juce::String getIdentifier() const override { return id; }
        void start() override { device->setInputStarted (this, true); }
        void stop() override { device->setInputStarted (this, false); }

    private:
        std::shared_ptr<SimDevice> device;
        juce::String id;
    };

    class Output final : public OutputPort
    {
    public:
        Output (std::shared_ptr<SimDevice> d, int g, juce::String identifier)
            : device (std::move (d)), gen (g), id (std::move (identifier))
        {
        }
        juce::String getIdentifier() const override { return id; }
        void sendMessageNow (const juce::MidiMessage& m) override { device->receiveFromProgram (m, gen); }

    private:
        std::shared_ptr<SimDevice> device;
        int gen;
        juce::String id;
    };

    class BareInput final : public InputPort
    {
    public:
        explicit BareInput (juce::String identifier) : id (std::move (identifier)) {}
        juce::String getIdentifier() const override { return id; }
        void start() override {}
        void stop() override {}

    private:
        juce::String id;
    };

    class BareOutput final : public OutputPort
    {
    public:
        explicit BareOutput (juce::String identifier) : id (std::move (identifier)) {}
        juce::String getIdentifier() const override { return id; }
        void sendMessageNow (const juce::MidiMessage&) override {}

    private:
        juce::String id;
    };

    struct Bare
    {
        juce::String name;
        bool isInput;
    };

    static juce::String identifierFor (int index, int gen, bool isInput)
    {
        return "sim:" + juce::String (index) + ":" + juce::String (gen) + (isInput ? ":in" : ":out");
    }

    std::shared_ptr<SimDevice> find (const juce::String& identifier, bool isInput, int& gen)
    {
        const std::lock_guard<std::mutex> guard (mutex);

        for (size_t i = 0; i < devices.size(); ++i)
        {
            auto& d = devices[i];
            if (d->isPlugged() && ! d->isRefusingOpen() && ! d->isPortHidden (isInput)
                && identifier == identifierFor ((int) i, d->getGeneration(), isInput))
            {
                gen = d->getGeneration();
                return d;
            }
        }
        return nullptr;
    }

    std::mutex mutex;
    std::vector<std::shared_ptr<SimDevice>> devices;
    std::vector<Bare> bare;
    std::vector<double> listings;
};

//==============================================================================
/** Offers simulated devices to the program's command line (--simulated-device MODEL):
    `makeProfile` returns the profile for a model name, or null for an unknown one;
    `modelNames` are the names the help text and the unknown-name error list.
    Call before MidiPortLayer::applyCommandLine. */
inline void registerForCommandLine (std::function<std::shared_ptr<SimDeviceProfile> (const juce::String& model)> makeProfile,
                                    const juce::StringArray& modelNames = {})
{
    juce::MidiPortLayer::setSimulatedDeviceNames (modelNames);
    juce::MidiPortLayer::setSimulatedDeviceFactory (
        [makeProfile] (const juce::String& model) -> std::unique_ptr<juce::MidiPortLayer>
        {
            auto profile = makeProfile (model);
            if (profile == nullptr)
                return nullptr;

            auto layer = std::make_unique<SimPortLayer>();
            layer->addDevice (std::move (profile));
            return layer;
        });
}

//==============================================================================
inline void SimDevice::unplug()
{
    SimPortLayer* l = nullptr;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        plugged = false;
        sentOrLost += (int) outbox.size();
        outbox.clear();
        inbox.clear();
        l = layer;
    }

    {
        // Wait for a delivery in progress, so nothing arrives after the unplug.
        const std::lock_guard<std::mutex> guard (deliveryMutex);
    }

    if (l != nullptr)
        l->deviceChanged (juce::MidiPortLayer::deviceRemoved);
}

inline void SimDevice::plug()
{
    SimPortLayer* l = nullptr;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (plugged)
            return;
        ++generation;
        plugged = true;
        l = layer;
    }

    if (l != nullptr)
        l->deviceChanged (juce::MidiPortLayer::deviceArrived);
}
} // namespace sim
