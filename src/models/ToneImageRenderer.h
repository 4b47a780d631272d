#pragma once

#include <atomic>
#include <cstdint>

// The model-to-tone-image renderer: measures the loaded neural amp model (nam::currentModel)
// with a quiet broadband excitation (its small-signal response) and with 94 full-scale sine
// probes (the level of each probe's fundamental and third harmonic), and turns the two into a
// tone image's filters: the minimum-phase response of the correction curve (first filter) and
// of the small-signal response with the correction taken out (second filter). All frequencies
// are bins of an 8,192-point transform; the sample rate is never used.
//
// Runs on the loading module's worker thread "Nam File Thread" only, while the caller keeps the
// model in place (the loader's model lock) and holds the capture engine's lock (the spectral
// toolkit records its failures in the engine's record).

namespace modelfiles
{
/** Points of the renderer's transforms. */
constexpr int kRenderSpectrumSize = 8192;
/** Bins of a half spectrum. */
constexpr int kRenderHalfSpectrum = kRenderSpectrumSize / 2;
/** Samples of one probe pass. */
constexpr int kProbeLength = 10240;
/** Leading samples of a probe pass that are not measured. */
constexpr int kProbeSettleLength = 2048;
/** Sine probes. */
constexpr int kProbeCount = 94;
/** Probes whose third harmonic is measured. */
constexpr int kHarmonicCount = 83;

/** The renderer's module state, overwritten by every render. */
struct ToneRenderState
{
    float highPassState[4];                       ///< x[n-1], x[n-2], y[n-1], y[n-2]
    float probeSignal[kProbeLength];
    float modelOutput[kProbeLength];
    float fundamentalLevels[kProbeCount];
    float harmonicLevels[kHarmonicCount];
    float bandCorrections[kProbeCount];
    float firstToneFilter[kRenderSpectrumSize];
    float secondToneFilter[kRenderSpectrumSize];
};

/** The module state (static storage). Read it only while no render runs. */
ToneRenderState& toneRenderState() noexcept;

/** The stored excitation: 8,192 samples whose transform has magnitude 0.0064764 in bins 0..6,
    0.016921 / sqrt (k) in bins 7..4,095 and 0 at bin 4,096, with fixed irregular phases. Built
    once on first use (any thread). */
const float* toneExcitation();

/** The 94 probe bins, about a twelfth of an octave apart (10 .. 2,488). */
const int32_t* probeBins() noexcept;

/** The 83 third-harmonic bins: three times the first 83 probe bins. */
const int32_t* harmonicBins() noexcept;

/** Renders the loaded model into firstToneFilter and secondToneFilter. Returns false, and the
    two filters must then not be used, when working memory cannot be had, a spectral step fails,
    cancel becomes true between passes, or the filters are not finite (a silent model, or one
    whose output is not finite). "Nam File Thread" only. */
bool renderToneImage (const std::atomic<bool>* cancel = nullptr);

/** Runs the renderer's 50 Hz high-pass (one float32 second-order section) in place, continuing
    from state. */
void runRenderHighPass (float* samples, int count, float* state);

/** A level curve over bins 0..4,095: below bins[0] the value `below`, linear interpolation
    between consecutive bins, levels[count - 1] from bins[count - 1] on. */
void buildLevelCurve (const float* levels, const int32_t* bins, int count, float below, float* curve);

/** The correction curve in dB over bins 0..4,095 from the 94 band corrections: flat below the
    first and from the last probe bin on, interpolated in log10 of the bin between them. */
void buildCorrectionCurve (const float* corrections, float* curve);

/** A full-circle magnitude from a curve in dB: full[k] = full[8,191 - k] = 10^(halfDb[k] / 20). */
void mirrorDbSpectrum (const float* halfDb, float* full);
} // namespace modelfiles
