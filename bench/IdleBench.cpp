// Idle cost of the MIDI engine: connected to a simulated KR58 (or with no device) and left
// alone, the processor time of the whole process over a fixed interval, as percent of one
// core ("cpu_percent"), and its voluntary context switches per second ("wakeups_per_s").
// The engine keeps the program's timing (1 s polls within their windows) except a short
// start delay. The message loop is turned every 50 ms rather than pumped, since a pumping
// loop would cost more than what is measured; the whole program's idle figure comes from
// bench/startup/run_startup_bench.py.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include "demo/KrFamilyProfile.h"
#include "support/sim/TestEngine.h"

using juce::PEL_MIDI_IO;

namespace
{
constexpr int idleIntervalMs = 3000;
constexpr int loopTurnMs = 50;
constexpr int connectTimeoutMs = 5000;

PEL_MIDI_IO::Timing idleTiming()
{
    auto t = PEL_MIDI_IO::programTiming();
    t.startDelayMs = 20;
    return t;
}

struct Usage
{
    double cpuSeconds;
    long wakeups;
};

Usage processUsage()
{
    rusage u {};
    ::getrusage (RUSAGE_SELF, &u);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
    return { seconds (u.ru_utime) + seconds (u.ru_stime), u.ru_nvcsw };
}

void BM_IdleEngine (benchmark::State& state)
{
    const bool connect = state.range (0) != 0;
    sim::TestEngine engine { idleTiming() };

    if (connect)
    {
        engine.ports().addDevice (sim::makeKr58Profile());
        engine.expectPorts ({ "PEL KR-58" });
        if (! engine.waitConnected (connectTimeoutMs))
        {
            state.SkipWithError ("the simulated device did not connect");
            return;
        }
    }
    else
    {
        engine.expectPorts ({ "PEL KR-58" });
    }

    if (! engine.sentAndAnswered())   // the connection's hand-offs ran: only idling is measured
    {
        state.SkipWithError ("the engine did not settle");
        return;
    }

    for (auto _ : state)
    {
        const auto before = processUsage();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto end = start + idleIntervalMs;

        for (auto now = start; now < end; now = juce::Time::getMillisecondCounterHiRes())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            juce::Thread::sleep (juce::jmin (loopTurnMs, juce::jmax (1, (int) (end - now))));
        }

        const auto after = processUsage();
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        state.SetIterationTime (seconds);
        state.counters["cpu_percent"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
        state.counters["wakeups_per_s"] = (double) (after.wakeups - before.wakeups) / seconds;
    }
}
BENCHMARK (BM_IdleEngine)->ArgName ("connected")->Arg (1)->Arg (0)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace
