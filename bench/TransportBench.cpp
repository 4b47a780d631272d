// Request/reply round trips through the whole MIDI engine (queue, "SendThread", reply
// matching on the input thread, listener hub) against the simulated device with no
// reply latency. The counter "round_trips_per_s" is the figure to watch; the target is
// at least 5,000 per second.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <atomic>

#include "support/sim/TestEngine.h"

using juce::PEL_MIDI_IO;
using juce::uint8;

namespace
{
constexpr int startupBatch = 500;
constexpr int connectTimeoutMs = 5000;
constexpr int requestTimeoutMs = 1000;

/** Answers every get (sub-command 00) with a data reply, and every fourth one also with a
    device notification that no request claims, so the hub has work too. */
std::shared_ptr<sim::LambdaProfile> answeringDevice()
{
    return std::make_shared<sim::LambdaProfile> ("PEL KR-58", [] (const juce::MidiMessage& m, sim::SimDevice& d)
    {
        const auto* b = m.getRawData();
        if (! m.isSysEx() || m.getRawDataSize() < 8 || b[5] != 0x00)
            return;
        if ((b[6] & 3) == 0)
            d.reply ({ 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x0C, 0x00, 0, 0, 0, 0, 0, 0, 0xF7 });
        d.reply ({ 0xF0, 0x43, 0x58, 0x70, b[4], 0x02, b[6], 0x11, 0x22, 0x33, 0xF7 });
    });
}

/** Counts the device notifications that reach it through the hub. */
struct ProtocolStandIn : PelMidi::Listener
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override { ++notifications; }
    std::atomic<int> notifications { 0 };
};

struct Rig
{
    Rig()
    {
        device = engine.ports().addDevice (answeringDevice());
        engine.expectPorts ({ "PEL KR-58" });
        PelMidi::getInstance()->addListener (&protocol);
        connected = engine.waitConnected (connectTimeoutMs);
    }

    ~Rig() { PelMidi::getInstance()->removeAllListeners(); }

    /** Queues one request whose checker accepts its reply and counts it. */
    void request (uint8 tag, std::atomic<int>& done)
    {
        const uint8 bytes[] = { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x00, (uint8) (tag & 0x7F), 0xF7 };
        engine.engine().sendSysEx (bytes, (int) sizeof (bytes),
                                   [&done, tag] (const juce::MidiMessage& m, const PEL_MIDI_IO::SendData*)
                                   {
                                       const auto* b = m.getRawData();
                                       if (m.getRawDataSize() < 8 || b[4] != 0x14 || b[5] != 0x02 || b[6] != (tag & 0x7F))
                                           return (int) PEL_MIDI_IO::replyNotMine;
                                       ++done;
                                       return (int) PEL_MIDI_IO::replyAccepted;
                                   },
                                   {}, true, requestTimeoutMs);
    }

    sim::TestEngine engine;
    std::shared_ptr<sim::SimDevice> device;
    ProtocolStandIn protocol;
    bool connected = false;
};

/** One request at a time: queue it, wait for its reply, queue the next. */
void BM_RoundTripOneAtATime (benchmark::State& state)
{
    Rig rig;
    if (! rig.connected)
    {
        state.SkipWithError ("the simulated device did not connect");
        return;
    }

    std::atomic<int> done { 0 };
    int sent = 0;

    for (auto _ : state)
    {
        rig.request ((uint8) sent++, done);
        while (done.load() < sent)
            std::this_thread::yield();
    }

    state.counters["round_trips_per_s"] = benchmark::Counter ((double) sent, benchmark::Counter::kIsRate);
    state.counters["hub_messages"] = (double) rig.protocol.notifications.load();
}
BENCHMARK (BM_RoundTripOneAtATime)->UseRealTime()->Unit (benchmark::kMicrosecond);

/** A start-up read-out: 500 requests queued at once, answered one by one. */
void BM_StartupReadOut500 (benchmark::State& state)
{
    Rig rig;
    if (! rig.connected)
    {
        state.SkipWithError ("the simulated device did not connect");
        return;
    }

    std::atomic<int> done { 0 };
    int total = 0;

    for (auto _ : state)
    {
        done = 0;
        for (int i = 0; i < startupBatch; ++i)
            rig.request ((uint8) i, done);
        while (done.load() < startupBatch)
            std::this_thread::yield();
        total += startupBatch;
    }

    state.counters["round_trips_per_s"] = benchmark::Counter ((double) total, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_StartupReadOut500)->UseRealTime()->Unit (benchmark::kMillisecond);
} // namespace
