#pragma once

/*  An engine for tests: the simulated device's port layer, a short timing block, and the
    engine installed as the process-wide one so PelMidi adopts it.

        sim::TestEngine t;                                   // short timing
        auto device = t.ports().addDevice (std::make_shared<Kr58Profile>());
        t.expectPorts ({ "PEL KR-58" });                     // expected names + start()
        ASSERT_TRUE (t.waitConnected());
        t.engine().sendSysEx (...);

    The destructor empties the engine's listener list, deletes PelMidi if it exists and
    then the engine, as the program's shutdown does. Message thread only.
*/

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "demo/SimDevice.h"
#include "support/Waits.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"

namespace sim
{
/** Engine listener that records what reaches it (unclaimed messages on the input thread,
    deviceChanged on the message thread). */
class RecordingEngineListener final : public juce::PEL_MIDI_IO::Listener
{
public:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        incoming.push_back (message);
    }

    void deviceChanged (int state, bool isInput, juce::String portName) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        changes.push_back ({ state, isInput, portName });
    }

    /** Unclaimed messages received so far. */
    std::vector<juce::MidiMessage> messages() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return incoming;
    }

    /** One deviceChanged call. */
    struct Change
    {
        int state;
        bool isInput;
        juce::String name;
    };

    /** deviceChanged calls so far. */
    std::vector<Change> deviceChanges() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return changes;
    }

private:
    mutable std::mutex mutex;
    std::vector<juce::MidiMessage> incoming;
    std::vector<Change> changes;
};

/** A timing block that keeps tests fast: 20 ms polls and short windows. The close delay
    stays above 0 (with 0 a USB change while connected would not close the ports). */
inline juce::PEL_MIDI_IO::Timing shortTiming()
{
    juce::PEL_MIDI_IO::Timing t;
    t.pollPeriodMs = 20;
    t.startDelayMs = 20;
    t.pollWindowMs = 3000;
    t.closeDelayMs = 10;
    t.reconnectWindowMs = 3000;
    t.announceDelayMs = 0;
    t.giveUpMs = 10000;
    return t;
}

/** A give-up time every answered request meets on two loaded cores: there a reply has come
    more than 300 ms after its request, and a read-out given up then never connects. */
constexpr int loadedCoresGiveUpMs = 1500;

/** The short timing block with a short give-up time, for tests of requests that go unanswered. */
inline juce::PEL_MIDI_IO::Timing shortGiveUpTiming (int giveUpMs = loadedCoresGiveUpMs)
{
    auto t = shortTiming();
    t.giveUpMs = giveUpMs;
    return t;
}

/** The messages the program sent, a message that repeats the one before it (the engine
    sending its head request again) counted once: the requests, not the transmissions. */
inline std::vector<juce::MidiMessage> requestsWithoutResends (const SimDevice& device)
{
    std::vector<juce::MidiMessage> result;
    for (const auto& r : device.received())
    {
        const auto& m = r.message;
        if (! result.empty() && result.back().getRawDataSize() == m.getRawDataSize()
            && std::memcmp (result.back().getRawData(), m.getRawData(), static_cast<size_t> (m.getRawDataSize())) == 0)
            continue;
        result.push_back (m);
    }
    return result;
}

/** Owns a test engine over a SimPortLayer and installs it process-wide. */
class TestEngine
{
public:
    explicit TestEngine (const juce::PEL_MIDI_IO::Timing& timing = shortTiming())
    {
        auto layer = std::make_unique<SimPortLayer>();
        simLayer = layer.get();
        engineObject = new juce::PEL_MIDI_IO (timing, std::move (layer));
        juce::PEL_MIDI_IO::setInstance (engineObject);
    }

    ~TestEngine()
    {
        engineObject->removeAllListeners();
        PelMidi::deleteInstance();

        if (juce::PEL_MIDI_IO::getInstance() == engineObject)
            juce::PEL_MIDI_IO::deleteInstance();
        else
            delete engineObject;
    }

    /** The engine. */
    juce::PEL_MIDI_IO& engine() { return *engineObject; }

    /** The simulated ports: add devices here. */
    SimPortLayer& ports() { return *simLayer; }

    /** The listener given to the poll (records unclaimed messages and deviceChanged). */
    RecordingEngineListener& listener() { return recorder; }

    /** Sets the expected names (the first through setDefaultPort with the recording
        listener, the rest with addPortName) and starts polling. */
    void expectPorts (const juce::StringArray& names, bool startPolling = true)
    {
        for (int i = 0; i < names.size(); ++i)
        {
            if (i == 0)
                engineObject->setDefaultPort (names[i], &recorder);
            else
                engineObject->addPortName (names[i], names[i]);
        }

        if (startPolling)
            engineObject->start();
    }

    /** Waits until both ports are open and announced ("MIDI Device Change" {1, 1} posted):
        three timer rounds, which a loaded machine can stretch to seconds. */
    bool waitConnected (int timeoutMs = waits::deadlineMs)
    {
        return waits::until ([this] { return engineObject->isConnected() && ! engineObject->isAnnouncementPending(); },
                             timeoutMs);
    }

    /** Waits until the queue is empty (what the replies hand over may still be waiting). */
    bool waitQueueEmpty (int timeoutMs = waits::deadlineMs)
    {
        return waits::until ([this] { return engineObject->getQueueLength() == 0; }, timeoutMs);
    }

    /** waits::sentAndAnswered on this engine and its simulated devices. */
    [[nodiscard]] bool sentAndAnswered (int timeoutMs = waits::deadlineMs)
    {
        return waits::sentAndAnswered (*engineObject, *simLayer, timeoutMs);
    }

private:
    SimPortLayer* simLayer = nullptr;
    juce::PEL_MIDI_IO* engineObject = nullptr;
    RecordingEngineListener recorder;
};
} // namespace sim
