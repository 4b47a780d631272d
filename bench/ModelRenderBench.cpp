// Rendering a neural amp model into a tone image on "Nam File Thread": the time from
// loadNamFile to the end callback (file read, warm-up and render; the calling thread only waits)
// and the render alone, for the example WaveNet and the common "standard" WaveNet. Memory: the
// renderer's static state, and the growth of the process's peak resident memory over the first
// load and render of the benchmark and over a later one (peak reset through
// /proc/self/clear_refs before each). Run each benchmark alone for the first-load figure.

#include "core/ModelFileTestSupport.h"
#include "core/NamTestSupport.h"

#include "models/NamFileReader.h"
#include "models/PFileUtility.h"
#include "models/ToneImageRenderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace
{
std::mutex endMutex;
std::condition_variable endChanged;
int endCalls = 0;

void onEnd (const float*, const float*, const float*)
{
    {
        const std::lock_guard<std::mutex> lock (endMutex);
        ++endCalls;
    }
    endChanged.notify_all();
}

/** kB of a field of /proc/self/status, or -1. */
long statusKb (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));
    return -1;
}

bool resetPeakMemory()
{
    std::ofstream clear ("/proc/self/clear_refs");
    clear << "5";
    return (bool) clear;
}

/** Loads path and waits for its end callback. */
void loadAndWait (const std::u16string& path)
{
    int before;
    {
        const std::lock_guard<std::mutex> lock (endMutex);
        before = endCalls;
    }
    if (! PFileUtility::loadNamFile (path.c_str()))
        throw std::runtime_error ("load failed");
    std::unique_lock<std::mutex> lock (endMutex);
    endChanged.wait (lock, [before] { return endCalls > before; });
    lock.unlock();
    PFileUtility::waitForRender (-1);
}

std::string standardWaveNetFile()
{
    static const std::string path = [] {
        const auto configs = namtest::standardWaveNet ("Tanh");
        nlohmann::json layers = nlohmann::json::array();
        for (const auto& c : configs)
            layers.push_back ({ { "input_size", c.inputSize }, { "condition_size", c.conditionSize }, { "head_size", c.headSize },
                                { "channels", c.channels }, { "kernel_size", c.kernelSize }, { "dilations", c.dilations },
                                { "activation", c.activation }, { "gated", c.gated }, { "head_bias", c.headHasBias } });
        const nlohmann::json document { { "version", "0.5.4" },
                                        { "architecture", "WaveNet" },
                                        { "config", { { "layers", layers }, { "head", nullptr }, { "head_scale", 0.02 } } },
                                        { "weights", namtest::waveNetWeights (configs, 42, 2.5f) },
                                        { "sample_rate", 48000 } };
        const auto file = (std::filesystem::temp_directory_path() / "marovista-bench-standard.nam").string();
        modeltest::writeText (file, document.dump());
        return file;
    }();
    return path;
}

void renderOnWorker (benchmark::State& state, const std::string& file)
{
    PFileUtility::setLoadNamEndCallBack (&onEnd);
    const auto path = modeltest::wide (file);

    // The first load in the process touches the renderer's state and builds the excitation;
    // later ones reuse what the allocator kept.
    auto peakGrowth = [&path]
    {
        const long before = statusKb ("VmRSS");
        const bool reset = resetPeakMemory();
        loadAndWait (path);
        const long peak = statusKb ("VmHWM");
        return reset && before >= 0 && peak >= 0 ? (double) (peak - before) : -1.0;
    };
    const double firstGrowth = peakGrowth();
    const double laterGrowth = peakGrowth();

    for (auto _ : state)
        loadAndWait (path);

    state.counters["state_kB"] = (double) sizeof (modelfiles::ToneRenderState) / 1024.0;
    state.counters["first_peak_rss_growth_kB"] = firstGrowth;
    state.counters["later_peak_rss_growth_kB"] = laterGrowth;
    PFileUtility::setLoadNamEndCallBack (nullptr);
    PFileUtility::shutdown();
}

void renderOnly (benchmark::State& state, const std::string& file)
{
    auto model = nam::loadNamModelFile (file);
    model->prepareForRate (model->modelSampleRate, modelfiles::kProbeLength);
    nam::currentModel = std::move (model);
    for (auto _ : state)
        if (! modelfiles::renderToneImage())
            state.SkipWithError ("render failed");
    state.counters["model_samples_per_s"] =
        benchmark::Counter (970752.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
    nam::currentModel.reset();
}

void ModelRenderExampleWaveNetOnWorker (benchmark::State& state) { renderOnWorker (state, namtest::dataPath ("wavenet.nam")); }
void ModelRenderStandardWaveNetOnWorker (benchmark::State& state) { renderOnWorker (state, standardWaveNetFile()); }
void ModelRenderExampleWaveNetRenderOnly (benchmark::State& state) { renderOnly (state, namtest::dataPath ("wavenet.nam")); }
void ModelRenderStandardWaveNetRenderOnly (benchmark::State& state) { renderOnly (state, standardWaveNetFile()); }
} // namespace

BENCHMARK (ModelRenderExampleWaveNetOnWorker)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (ModelRenderStandardWaveNetOnWorker)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (ModelRenderExampleWaveNetRenderOnly)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ModelRenderStandardWaveNetRenderOnly)->Unit (benchmark::kMillisecond)->Iterations (3);
