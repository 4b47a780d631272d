// The signal-chain editors against a simulated device: the time a whole refresh takes after
// a preset change (notification 26) on every model, and what a knob drag of 100 steps costs
// on screen (frames painted and the area they cover) on KR58 and KR58MK2. Neither reads more
// than the current preset and its stored copy, so neither depends on how many presets the
// model stores. Run under Xvfb.

#include <benchmark/benchmark.h>

#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR212.h"
#include "panels/editor/PelInstrumentPanelKR580MK2.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "panels/editor/PelInstrumentPanelKR916.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/Tvb550EditorHarness.h"

namespace
{
/** X errors are ignored as the application does, once for the whole run (the bench's
    main has set up JUCE and a private HOME). */
void prepareProcess()
{
    static const bool prepared = [] {
        testsupport::ignoreXErrorsLikeTheApplication();
        return true;
    }();
    juce::ignoreUnused (prepared);
}

/** The window content: counts the frames painted and the area they cover. */
class PaintCounter : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        ++frames;
        area += (double) g.getClipBounds().getWidth() * g.getClipBounds().getHeight();
    }

    int frames = 0;
    double area = 0.0;
};

template <typename Editor>
void refreshAfterPresetChange (benchmark::State& state, const sim::KrModelCase& model)
{
    prepareProcess();
    editortest::EditorHarness h (model);
    if (! h.connected)
    {
        state.SkipWithError ("the simulated device did not connect");
        return;
    }
    h.makeEditor<Editor>();

    for (auto _ : state)
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);

    if (! h.kr.engine.sentAndAnswered())
        state.SkipWithError ("what the refreshes sent was not answered");
    state.counters["presets"] = h.state().getModel().presetCount;
}

template <typename Editor>
void knobDragOf100Steps (benchmark::State& state, const sim::KrModelCase& model)
{
    prepareProcess();
    editortest::EditorHarness h (model);
    if (! h.connected)
    {
        state.SkipWithError ("the simulated device did not connect");
        return;
    }
    auto& editor = h.makeEditor<Editor>();

    PaintCounter window;
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addAndMakeVisible (editor);
    window.addToDesktop (0);
    window.setVisible (true);

    PelKnob* knob = nullptr;
    for (auto* c : editor.getElementControls())
        if (auto* k = dynamic_cast<PelKnob*> (c); k != nullptr && k->getComponentID().isNotEmpty())
            knob = k;
    if (knob == nullptr || window.getPeer() == nullptr)
    {
        state.SkipWithError ("no knob or no window");
        return;
    }

    // The first drag starts as the later ones do: the window painted, then what the page
    // gathers sent and answered (the loop meanwhile takes in the paint's completion; a paint
    // still pending on the X server holds back every paint of the drag).
    if (! waits::until ([&] { return window.frames > 0; }) || ! h.gatheredSentAndAnswered())
    {
        state.SkipWithError ("the window was not painted or the editor did not settle");
        return;
    }

    constexpr int steps = 100;
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::Point<float> p, juce::Point<float> down, bool dragged) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, knob, knob, now, down, now, 1, dragged);
    };

    double frames = 0, area = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        window.getPeer()->performAnyPendingRepaintsNow();
        window.frames = 0;
        window.area = 0;
        knob->setValue (0.0f, false);
        const juce::Point<float> down (knob->getWidth() / 2.0f, knob->getHeight() / 2.0f);
        knob->mouseDown (event (down, down, false));
        state.ResumeTiming();

        for (int i = 1; i <= steps; ++i)
        {
            knob->mouseDrag (event (down.translated ((float) i, 0.0f), down, true));
            window.getPeer()->performAnyPendingRepaintsNow();
        }

        state.PauseTiming();
        knob->mouseUp (event (down.translated ((float) steps, 0.0f), down, true));
        frames += window.frames;
        area += window.area;
        if (! h.gatheredSentAndAnswered())
        {
            state.SkipWithError ("the drag's moves were not sent and answered");
            break;
        }
        state.ResumeTiming();
    }

    const auto iterations = (double) state.iterations();
    state.counters["frames_per_drag"] = frames / iterations;
    state.counters["painted_px_per_step"] = area / iterations / steps;
    state.counters["editor_px"] = (double) editor.getWidth() * editor.getHeight();
    state.counters["presets"] = h.state().getModel().presetCount;
    window.removeFromDesktop();
    window.removeAllChildren();
}

void Kr58EditorRefresh (benchmark::State& s) { refreshAfterPresetChange<PelInstrumentPanelKR58> (s, sim::krKr58()); }
void Kr58Mk2EditorRefresh (benchmark::State& s) { refreshAfterPresetChange<PelInstrumentPanelKR58MK2> (s, sim::krKr58Mk2()); }
void Kr916EditorRefresh (benchmark::State& s) { refreshAfterPresetChange<PelInstrumentPanelKR916> (s, sim::krKr916()); }
void Kr580Mk2EditorRefresh (benchmark::State& s) { refreshAfterPresetChange<PelInstrumentPanelKR580MK2> (s, sim::krKr580Mk2()); }
void Kr212EditorRefresh (benchmark::State& s) { refreshAfterPresetChange<PelInstrumentPanelKR212> (s, sim::krKr212()); }

void Tvb550EditorRefresh (benchmark::State& state)
{
    prepareProcess();
    editortest::TvbEditorHarness h;
    if (! h.connected)
    {
        state.SkipWithError ("the simulated device did not connect");
        return;
    }
    h.makeEditor();

    for (auto _ : state)
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);

    if (! h.sentAndAnswered())
        state.SkipWithError ("what the refreshes sent was not answered");
    state.counters["presets"] = UserData::presetCount;
}

void Kr58KnobDrag (benchmark::State& s) { knobDragOf100Steps<PelInstrumentPanelKR58> (s, sim::krKr58()); }
void Kr58Mk2KnobDrag (benchmark::State& s) { knobDragOf100Steps<PelInstrumentPanelKR58MK2> (s, sim::krKr58Mk2()); }
} // namespace

BENCHMARK (Kr58EditorRefresh)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (Kr58Mk2EditorRefresh)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (Kr916EditorRefresh)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (Kr580Mk2EditorRefresh)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (Kr212EditorRefresh)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (Tvb550EditorRefresh)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (Kr58KnobDrag)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (Kr58Mk2KnobDrag)->Unit (benchmark::kMillisecond)->Iterations (10);
