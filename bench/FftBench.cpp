// FFTHelper's forward transform against juce::dsp::FFT of the same size, in the same run.
// BM_FftHelperVersusJuce reports the ratio of the two times as the counter "ratio".

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "spectrum/FFTHelper.h"

#if MAROVISTA_BENCH_HAS_JUCE_DSP
#include <juce_dsp/juce_dsp.h>
#endif

namespace
{
constexpr int kTaps = FFTHelper::kImpulseTaps;
constexpr int kSize = FFTHelper::kTransformSize;
constexpr int kOrder = 14;
// juce::dsp::FFT takes the exponent, not the length: 1 << 14 is 16,384. If the helper's size
// changes, this stops the build until kOrder follows.
static_assert ((1 << kOrder) == kSize, "the comparison uses the same transform length");

std::vector<float> randomTaps()
{
    // The fixed seed gives each benchmark the same taps, so their times can be compared.
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> taps (kTaps);
    for (auto& v : taps)
        v = dist (rng);
    return taps;
}

void BM_FftHelperForward (benchmark::State& state)
{
    // Built outside the loop, so the setup isn't timed.
    FFTHelper fft (kTaps, kSize);
    const auto taps = randomTaps();
    for (auto _ : state)
        benchmark::DoNotOptimize (fft.forwardTransform (taps.data()));
}
BENCHMARK (BM_FftHelperForward);

#if MAROVISTA_BENCH_HAS_JUCE_DSP
/** The same work for juce::dsp::FFT: the taps in reversed order into a zero-padded complex
    input, then one complex forward transform. */
struct JuceForward
{
    // The buffers are members so that run allocates nothing. The pointer it returns is into
    // `output` and holds only until the next run.
    juce::dsp::FFT fft { kOrder };
    std::vector<juce::dsp::Complex<float>> input = std::vector<juce::dsp::Complex<float>> (kSize);
    std::vector<juce::dsp::Complex<float>> output = std::vector<juce::dsp::Complex<float>> (kSize);

    const juce::dsp::Complex<float>* run (const std::vector<float>& taps)
    {
        // The last tap goes to input[0] and the first to input[kTaps - 1].
        for (int j = 0; j < kTaps; ++j)
            input[static_cast<size_t> (j)] = { taps[static_cast<size_t> (kTaps - 1 - j)], 0.0f };
        std::fill (input.begin() + kTaps, input.end(), juce::dsp::Complex<float> {});
        // `false` selects the forward direction.
        fft.perform (input.data(), output.data(), false);
        return output.data();
    }
};

void BM_JuceFftForward (benchmark::State& state)
{
    JuceForward juceFft;
    const auto taps = randomTaps();
    for (auto _ : state)
        benchmark::DoNotOptimize (juceFft.run (taps));
}
BENCHMARK (BM_JuceFftForward);

// Both transforms run in every iteration, so a change in the machine's speed affects both sums.
// The benchmark's own time covers the two together.
void BM_FftHelperVersusJuce (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    FFTHelper helper (kTaps, kSize);
    JuceForward juceFft;
    const auto taps = randomTaps();
    Clock::duration helperTime {}, juceTime {};

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize (helper.forwardTransform (taps.data()));
        // Ends the helper's interval and starts the other one.
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize (juceFft.run (taps));
        const auto t2 = Clock::now();
        helperTime += t1 - t0;
        juceTime += t2 - t1;
    }

    // Both counts are in the same clock ticks, so the unit cancels out. Below 1 the helper is
    // faster: 30 against 60 gives 0.5.
    state.counters["ratio"] = static_cast<double> (helperTime.count()) / static_cast<double> (juceTime.count());
}
BENCHMARK (BM_FftHelperVersusJuce);
#endif
} // namespace
