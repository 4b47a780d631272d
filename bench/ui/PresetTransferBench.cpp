// Preset exports and imports of every preset through the preset dialogs' adapter, against a
// simulated KR58 with no reply latency: from the start until the progress overlay has counted
// its last step (and, for an export, the files are on disk). The import is measured with the
// step pause after each acknowledged preset set to 0; the program's own pause (300 ms a preset)
// comes on top of the figure. Run under Xvfb.

#include <benchmark/benchmark.h>

#include "panels/presets/PresetModelAdapter.h"
#include "support/sim/KrHarness.h"
#include "support/Waits.h"
#include "support/sim/RecordingUi.h"
#include "support/ui/XErrors.h"

namespace
{
int progressSteps (const sim::RecordingUi& ui)
{
    int n = 0;
    for (const auto& c : ui.calls)
        n += c == "progressAdd" ? 1 : 0;
    return n;
}

void presetTransfer (benchmark::State& state, bool exportEach, bool import)
{
    testsupport::ignoreXErrorsLikeTheApplication();
    sim::KrHarness h (sim::krKr58());
    if (! h.connected || ! h.runStartUp())
    {
        state.SkipWithError ("the simulated device did not connect");
        return;
    }
    auto* adapter = PresetModelAdapter::forDeviceType (DEVICE_TYPE_KR58);
    const int presets = h.protocol().getModel().presetFiles.presets;
    juce::Array<int> all;
    for (int i = 0; i < presets; ++i)
        all.add (i);

    juce::TemporaryFile dir;
    const auto folder = dir.getFile();
    folder.createDirectory();
    const auto allFile = folder.getChildFile (h.protocol().getModel().presetFiles.allFileName);
    const int previousDelay = PelMidiTransmissionBase::importStepDelayMs();

    for (auto _ : state)
    {
        sim::RecordingUi ui;
        bool ended = false;
        if (import)
        {
            state.PauseTiming();
            if (! allFile.existsAsFile())
            {
                adapter->exportPresets (folder, all, true);
                if (! waits::until ([&] { return progressSteps (ui) >= presets && allFile.existsAsFile(); }))
                {
                    state.SkipWithError ("the export of the file to import did not end");
                    break;
                }
                ui.calls.clear();
            }
            PelMidiTransmissionBase::setImportStepDelayMs (0);
            state.ResumeTiming();
            h.protocol().importAllPreset (allFile);
            ended = waits::until ([&] { return progressSteps (ui) >= presets; }, 60000);
        }
        else
        {
            adapter->exportPresets (folder, all, ! exportEach);
            ended = waits::until ([&] {
                return progressSteps (ui) >= presets
                       && (exportEach ? folder.getNumberOfChildFiles (juce::File::findFiles) >= presets : allFile.existsAsFile());
            }, 30000);
        }
        if (! ended)
        {
            state.SkipWithError ("the transfer did not end");
            break;
        }

        state.PauseTiming();
        if (! import)
            folder.deleteRecursively(), folder.createDirectory();
        state.ResumeTiming();
    }
    PelMidiTransmissionBase::setImportStepDelayMs (previousDelay);
    folder.deleteRecursively();
    state.counters["presets"] = presets;
}

void BM_PresetExportAllFileKR58 (benchmark::State& state) { presetTransfer (state, false, false); }
void BM_PresetExportEachFileKR58 (benchmark::State& state) { presetTransfer (state, true, false); }
void BM_PresetImportAllKR58 (benchmark::State& state) { presetTransfer (state, false, true); }
} // namespace

BENCHMARK (BM_PresetExportAllFileKR58)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_PresetExportEachFileKR58)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_PresetImportAllKR58)->Unit (benchmark::kMillisecond)->Iterations (2);
