// Real-time factor of the neural amp model core: 10 seconds of 48 kHz audio in blocks of 64 on
// one thread, for the common "standard" WaveNet (deterministic weights, exact Tanh; once per
// instruction set the processor has; the program itself picks the widest) and the
// example LSTM. Each also reports its largest and its relative RMS difference from a plain
// double-precision loop.

#include "core/NamTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int seconds = 10;
constexpr int frames = (int) sampleRate * seconds;
constexpr int blockLength = 64;

void processAll (nam::DSP& model, const std::vector<float>& input, std::vector<float>& output)
{
    for (int i = 0; i < frames; i += blockLength)
        model.processBlock (input.data() + i, output.data() + i, blockLength);
}

/** Real-time factor, and the largest difference from the reference next to the output's peak and
    the relative RMS difference (RMS of the difference over RMS of the reference). */
void report (benchmark::State& state, const std::vector<float>& output, const std::vector<double>& reference)
{
    double worst = 0.0, peak = 0.0, differenceEnergy = 0.0, referenceEnergy = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        const double difference = (double) output[i] - reference[i];
        worst = std::max (worst, std::fabs (difference));
        peak = std::max (peak, std::fabs (reference[i]));
        differenceEnergy += difference * difference;
        referenceEnergy += reference[i] * reference[i];
    }
    state.counters["realtime_factor"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                            benchmark::Counter::kIsRate);
    state.counters["max_error_vs_double"] = worst;
    state.counters["rms_error_relative"] = referenceEnergy > 0.0 ? std::sqrt (differenceEnergy / referenceEnergy) : 0.0;
    state.counters["output_peak"] = peak;
    state.SetLabel (nam::maths::vectorInstructionSet());
}

/** Selects an instruction set for one benchmark and restores the default afterwards. */
class InstructionSetScope
{
public:
    explicit InstructionSetScope (const char* name) : original (nam::maths::vectorInstructionSet())
    {
        available = nam::maths::useInstructionSet (name);
    }
    ~InstructionSetScope() { nam::maths::useInstructionSet (original.c_str()); }

    bool available = false;

private:
    std::string original;
};

void NamStandardWaveNet (benchmark::State& state, const char* instructionSet)
{
    InstructionSetScope scope (instructionSet);
    if (! scope.available)
    {
        state.SkipWithError ("instruction set not available");
        return;
    }

    const auto configs = namtest::standardWaveNet ("Tanh");
    const auto weights = namtest::waveNetWeights (configs, 42, 2.5f);
    const auto input = namtest::testSignal (frames);
    std::vector<float> output ((size_t) frames);

    nam::wavenet::WaveNet model (configs, 0.0f, false, weights, sampleRate);
    model.prepareForRate (sampleRate, blockLength);

    for (auto _ : state)
    {
        processAll (model, input, output);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    // Accuracy on the whole signal, from a fresh warmed-up model (outside the timing).
    nam::wavenet::WaveNet fresh (configs, 0.0f, false, weights, sampleRate);
    fresh.prepareForRate (sampleRate, blockLength);
    processAll (fresh, input, output);
    report (state, output, namtest::referenceWaveNet (configs, weights, input));
}

void NamExampleLstm (benchmark::State& state)
{
    const auto description = namtest::describe (namtest::readText (namtest::dataPath ("lstm.nam")));
    const auto input = namtest::testSignal (frames);
    std::vector<float> output ((size_t) frames);

    auto model = nam::createNamModel (description);
    model->prepareForRate (sampleRate, blockLength);

    for (auto _ : state)
    {
        processAll (*model, input, output);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    // The reference starts from the file's initial states, so compare a model without warm-up.
    const auto config = description.config;
    nam::lstm::LSTM fresh (config["num_layers"], config["input_size"], config["hidden_size"], description.weights,
                           sampleRate);
    processAll (fresh, input, output);
    report (state, output,
            namtest::referenceLstm (config["num_layers"], config["hidden_size"], description.weights, input));
}

void tanhArray (benchmark::State& state, void (*tanhOfArray) (float*, long))
{
    auto values = namtest::testSignal (4096);
    for (auto& v : values)
        v *= 8.0f;
    std::vector<float> work;
    for (auto _ : state)
    {
        work = values;
        tanhOfArray (work.data(), (long) work.size());
        benchmark::DoNotOptimize (work.data());
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) values.size());
    state.SetLabel (nam::maths::vectorInstructionSet());
}

void NamExactTanhArray (benchmark::State& state) { tanhArray (state, nam::maths::exactTanh); }

/** The form the WaveNet's layers use. */
void NamFastTanhArray (benchmark::State& state) { tanhArray (state, nam::maths::fastTanh); }
} // namespace

BENCHMARK_CAPTURE (NamStandardWaveNet, avx512f, "avx512f")
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations (3);
BENCHMARK_CAPTURE (NamStandardWaveNet, avx2, "avx2")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK_CAPTURE (NamStandardWaveNet, sse2, "sse2")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (NamExampleLstm)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (NamExactTanhArray);
BENCHMARK (NamFastTanhArray);
