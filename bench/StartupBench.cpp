// The full KR58 start-up read-out against the simulated device with zero reply latency,
// up to notification 10 with the byte 1: the program's cost per request.

#include <benchmark/benchmark.h>

#include "support/sim/KrHarness.h"

namespace
{
void KR58StartUpReadOut (benchmark::State& state)
{
    sim::KrHarness h (sim::krKr58());
    if (! h.connected)
    {
        state.SkipWithError ("the simulated KR58 did not connect");
        return;
    }

    const int requests = h.modelCase.startUpRequests;

    for (auto _ : state)
    {
        h.bus.clear();
        if (! h.runStartUp())
        {
            state.SkipWithError ("the read-out did not finish");
            return;
        }

        state.PauseTiming();
        if (! h.engine.sentAndAnswered()) // the neural-slot names that follow the current preset
        {
            state.SkipWithError ("the requests after the read-out were not answered");
            return;
        }
        state.ResumeTiming();
    }

    state.counters["requests"] = requests;
    state.counters["per_request"] = benchmark::Counter (static_cast<double> (requests),
                                                        benchmark::Counter::kIsIterationInvariantRate
                                                            | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (KR58StartUpReadOut)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
