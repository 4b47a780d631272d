/*
 * Turns the loaded model into two filters by comparing its answers to a quiet broadband signal and
 * to loud sines. The quiet pass gives a gain for each bin; the sine passes give fundamental and
 * third-harmonic levels, and the larger is held against the smoothed gain to get a correction in
 * dB. Curve helpers spread the probe values over the half spectrum before the minimum-phase steps
 * make the filters. Signals, levels and results live in one static state, so renders must not
 * overlap. The quiet pass comes first because it clears the high-pass memory that the probes carry
 * on.
 */
#include "models/ToneImageRenderer.h"

#include "models/capture/CaptureMeasurements.h"
#include "models/capture/Spectral.h"
#include "models/capture/WorkMemory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace modelfiles
{
namespace
{
constexpr int32_t kProbeBins[kProbeCount] = {
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 27, 28, 30, 32, 34, 36, 38, 41, 43,
    46, 48, 51, 54, 58, 61, 65, 69, 73, 77, 82, 86, 92, 97, 103, 109, 116, 123, 130, 138, 146, 155, 164, 174,
    184, 195, 207, 219, 232, 246, 260, 276, 292, 310, 328, 348, 369, 391, 414, 439, 465, 492, 522, 553, 586, 621,
    658, 697, 738, 782, 829, 878, 931, 986, 1045, 1107, 1173, 1243, 1317, 1395, 1478, 1566, 1660, 1758, 1863, 1974,
    2092, 2216, 2348, 2488
};

constexpr int kHarmonicFactor = 3;

struct HarmonicTable
{
    int32_t bins[kHarmonicCount];

    constexpr HarmonicTable() : bins()
    {
        // The table stops at the probe in bin 1,317, whose third harmonic, 3,951, still lies below
        // 4,096; the next probe, 1,395, would need bin 4,185, beyond the half spectrum.
        for (int i = 0; i < kHarmonicCount; ++i)
            bins[i] = kHarmonicFactor * kProbeBins[i];
    }
};
constexpr HarmonicTable kHarmonics;

// High-pass of 50 Hz at 48 kHz, Q 0.707.
constexpr float kHighPassB0 = 0.99538273f;
constexpr float kHighPassB1 = -1.99076498f;
constexpr float kHighPassB2 = 0.99538273f;
constexpr float kHighPassA1 = -1.99074399f;
constexpr float kHighPassA2 = 0.99078667f;

// A full-scale sine at a probe bin measures pi/4 with these scales.
constexpr float kFundamentalScale = 0.78539819f;
// Three times the fundamental's scale: a square wave of amplitude 1 has a fundamental of 4/pi and
// a third harmonic of 4/(3 pi), so both levels come out as 1.
constexpr float kHarmonicScale = 2.35619450f;
constexpr float kTransformHalf = 4096.0f;
constexpr float kTwoPi = 6.2831855f;

// Excitation magnitudes.
constexpr double kExcitationLowMagnitude = 0.0064764;
constexpr double kExcitationSlopeMagnitude = 0.016921;
constexpr int kExcitationFlatBins = 7;

constexpr float kSmoothingPower = 2.0f;
constexpr double kDecibelFactor = 20.0;

/** In-place radix-2 complex transform in double precision (sign -1 forward, +1 inverse,
    unscaled). Used once to build the excitation. */
void transform (std::vector<std::complex<double>>& data, int sign)
{
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // j counts in bit-reversed order, which needs a power-of-two size; with n = 8 it goes 4,
        // 2, 6 for i = 1, 2, 3. Swapping only when i < j moves each pair once instead of back
        // again.
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
    const double pi = std::acos (-1.0);
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = sign * 2.0 * pi / (double) length;
        for (size_t start = 0; start < n; start += length)
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> twiddle (std::cos (angle * (double) k), std::sin (angle * (double) k));
                const auto a = data[start + k];
                const auto b = data[start + k + length / 2] * twiddle;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
            }
    }
}

using ExcitationTable = std::array<float, kRenderSpectrumSize>;

ExcitationTable makeExcitation()
{
    const int n = kRenderSpectrumSize;
    std::vector<std::complex<double>> spectrum ((size_t) n);
    const double pi = std::acos (-1.0);

    // Fixed irregular phases from a small linear congruential generator.
    uint64_t state = 0x5DEECE66DULL;
    // The unsigned product wraps modulo 2^64, so the sequence is reproducible. The top 53 bits
    // divided by 2^53 give a fraction from 0 to just under 1, which becomes a part of a full turn.
    // One call is made per bin in rising order; an extra call would shift the phases of the bins
    // after it.
    auto nextPhase = [&state, pi]
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (double) (state >> 11) / 9007199254740992.0 * 2.0 * pi;
    };

    spectrum[0] = kExcitationLowMagnitude;
    for (int k = 1; k < n / 2; ++k)
    {
        // The two branches nearly meet: bin 7 gets 0.016921 / sqrt (7), about 0.0064, and bin 16
        // gets about 0.00423.
        const double magnitude = k < kExcitationFlatBins ? kExcitationLowMagnitude
                                                         : kExcitationSlopeMagnitude / std::sqrt ((double) k);
        const auto value = std::polar (magnitude, nextPhase());
        spectrum[(size_t) k] = value;
        // Conjugate pairs make the inverse transform real, so keeping only the real part below
        // loses nothing but rounding error. The middle bin has no partner and is set to 0.
        spectrum[(size_t) (n - k)] = std::conj (value);
    }
    spectrum[(size_t) (n / 2)] = 0.0;

    transform (spectrum, 1);
    ExcitationTable samples;
    // The transform leaves out the 1/n of an inverse, so it is applied here.
    for (int i = 0; i < n; ++i)
        samples[(size_t) i] = (float) (spectrum[(size_t) i].real() / n);
    return samples;
}

/** log10 of a bin, rounded to float32. */
float logBin (int bin)
{
    // The bin must be at least 1; the correction curve meets this because it starts interpolating
    // at probe bin 10.
    return (float) std::log10 ((double) bin);
}

bool allFinite (const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (values[i]))
            return false;
    return true;
}

bool cancelled (const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}
} // namespace

ToneRenderState& toneRenderState() noexcept
{
    static ToneRenderState state {};
    return state;
}

const float* toneExcitation()
{
    // A plain array needs no destructor, so a render still running at exit never meets a
    // destroyed table.
    static const ExcitationTable samples = makeExcitation();
    return samples.data();
}

const int32_t* probeBins() noexcept
{
    return kProbeBins;
}

const int32_t* harmonicBins() noexcept
{
    return kHarmonics.bins;
}

void runRenderHighPass (float* samples, int count, float* state)
{
    // The memory is worked on in local copies and written back after the last sample, so a signal
    // split over several calls with the same state is filtered without a seam.
    float x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float y = kHighPassB0 * x + kHighPassB1 * x1 + kHighPassB2 * x2 - kHighPassA1 * y1 - kHighPassA2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[i] = y;
    }
    state[0] = x1;
    state[1] = x2;
    state[2] = y1;
    state[3] = y2;
}

void buildLevelCurve (const float* levels, const int32_t* bins, int count, float below, float* curve)
{
    // The clamp keeps a first bin past the half spectrum from writing beyond the curve. The caller
    // must pass at least one level, with bins in rising order.
    for (int k = 0; k < std::min (bins[0], (int32_t) kRenderHalfSpectrum); ++k)
        curve[k] = below;
    for (int i = 0; i + 1 < count; ++i)
    {
        const int from = bins[i], to = std::min (bins[i + 1], (int32_t) kRenderHalfSpectrum);
        for (int k = from; k < to; ++k)
        {
            // The divisor is the full distance even when the upper end was cut, so the slope stays
            // that of the two levels. Between bins 30 and 33, levels 0.3 and 0.6 give 0.4 at bin
            // 31.
            const float t = (float) (k - from) / (float) (bins[i + 1] - from);
            curve[k] = (1.0f - t) * levels[i] + t * levels[i + 1];
        }
    }
    for (int k = bins[count - 1]; k < kRenderHalfSpectrum; ++k)
        curve[k] = levels[count - 1];
}

void buildCorrectionCurve (const float* corrections, float* curve)
{
    for (int k = 0; k < kProbeBins[0]; ++k)
        curve[k] = corrections[0];
    for (int i = 0; i + 1 < kProbeCount; ++i)
    {
        const int from = kProbeBins[i], to = kProbeBins[i + 1];
        const float logFrom = logBin (from), logTo = logBin (to);
        for (int k = from; k < to; ++k)
        {
            // Between probe bins 21 and 23, bin 22 gets u = log (22/21) / log (23/21) = 0.511,
            // slightly past the linear middle. Neighbours such as 10 and 11 have no bin between
            // them, so only u = 0 occurs there.
            const float u = (logBin (k) - logFrom) / (logTo - logFrom);
            curve[k] = (1.0f - u) * corrections[i] + u * corrections[i + 1];
        }
    }
    for (int k = kProbeBins[kProbeCount - 1]; k < kRenderHalfSpectrum; ++k)
        curve[k] = corrections[kProbeCount - 1];
}

void mirrorDbSpectrum (const float* halfDb, float* full)
{
    constexpr float decibelDivisor = 20.0f;
    for (int k = 0; k < kRenderHalfSpectrum; ++k)
    {
        const auto value = (float) std::pow (10.0, (double) (halfDb[k] / decibelDivisor));
        full[k] = value;
        // Entry 0 pairs with 8,191 and entry 4,095 with 4,096, so the half curve fills the whole
        // array; -6 dB becomes about 0.501 in both places.
        full[kRenderSpectrumSize - 1 - k] = value;
    }
}

bool renderToneImage (const std::atomic<bool>* cancel)
{
    auto& state = toneRenderState();
    const float* excitation = toneExcitation();

    auto curve = [] { return capture::workArray<float> (kRenderHalfSpectrum); };
    auto excitationSpectrum = curve(), outputSpectrum = curve(), probeSpectrum = curve();
    auto ratio = curve(), ratioDb = curve(), smoothed = curve(), fundamental = curve(), harmonic = curve(),
         maximum = curve(), correction = curve(), corrected = curve();
    auto firstMagnitude = capture::workArray<float> (kRenderSpectrumSize);
    auto secondMagnitude = capture::workArray<float> (kRenderSpectrumSize);
    // All working arrays are checked before the model runs, so a shortage leaves the render state
    // as it was.
    for (const auto* array : { &excitationSpectrum, &outputSpectrum, &probeSpectrum, &ratio, &ratioDb, &smoothed,
                               &fundamental, &harmonic, &maximum, &correction, &corrected, &firstMagnitude,
                               &secondMagnitude })
        if (*array == nullptr)
            return false;

    // Small-signal pass.
    capture::runCurrentModel (excitation, state.modelOutput, kRenderSpectrumSize);
    std::fill (std::begin (state.highPassState), std::end (state.highPassState), 0.0f);
    runRenderHighPass (state.modelOutput, kRenderSpectrumSize, state.highPassState);

    if (capture::powerSpectrum (excitation, excitationSpectrum.get(), (float) kRenderSpectrumSize, 1) == 0
        || capture::powerSpectrum (state.modelOutput, outputSpectrum.get(), (float) kRenderSpectrumSize, 1) == 0)
        return false;

    // The excitation is built with energy in each bin from 0 to 4,095, which keeps the divisor
    // away from zero; its empty bin, 4,096, lies outside this loop. The factor 20 treats the ratio
    // as one of amplitudes.
    for (int k = 0; k < kRenderHalfSpectrum; ++k)
    {
        ratio[k] = outputSpectrum[k] / excitationSpectrum[k];
        ratioDb[k] = (float) (kDecibelFactor * std::log10 ((double) ratio[k]));
    }
    // The smoothed ratio serves only the band corrections; the corrected curve further down uses
    // the unsmoothed ratioDb and so keeps its fine detail.
    capture::smoothSpectrum (ratio.get(), smoothed.get(), kRenderSpectrumSize, kRenderSpectrumSize, kSmoothingPower,
                             capture::kSmoothingFraction);

    // Probe passes; the high-pass state runs on from pass to pass, and so does the model's.
    for (int i = 0; i < kProbeCount; ++i)
    {
        if (cancelled (cancel))
            return false;

        const int bin = kProbeBins[i];
        // The sine makes a whole number of cycles in 8,192 samples, 10 for the first probe, so it
        // falls on its own bin and its third harmonic on three times that bin.
        const float step = (float) bin * kTwoPi * (1.0f / (float) kRenderSpectrumSize);
        for (int j = 0; j < kProbeLength; ++j)
            state.probeSignal[j] = (float) std::sin ((double) ((float) j * step));

        capture::runCurrentModel (state.probeSignal, state.modelOutput, kProbeLength);
        runRenderHighPass (state.modelOutput, kProbeLength, state.highPassState);

        // The first 2,048 samples are skipped and the remaining 8,192 measured, which gives
        // whatever lingers from the previous probe time to fade.
        if (capture::powerSpectrum (state.modelOutput + kProbeSettleLength, probeSpectrum.get(),
                                    (float) kRenderSpectrumSize, 0) == 0)
            return false;

        state.fundamentalLevels[i] = std::sqrt (probeSpectrum[bin]) * kFundamentalScale / kTransformHalf;
        if (i < kHarmonicCount)
            state.harmonicLevels[i] = std::sqrt (probeSpectrum[kHarmonics.bins[i]]) * kHarmonicScale / kTransformHalf;
    }

    buildLevelCurve (state.fundamentalLevels, kProbeBins, kProbeCount, state.fundamentalLevels[0], fundamental.get());
    buildLevelCurve (state.harmonicLevels, kHarmonics.bins, kHarmonicCount, 0.0f, harmonic.get());
    // Below bin 30 the harmonic curve is 0, so the fundamental decides there.
    for (int k = 0; k < kRenderHalfSpectrum; ++k)
        maximum[k] = std::max (fundamental[k], harmonic[k]);

    for (int i = 0; i < kProbeCount; ++i)
    {
        const int bin = kProbeBins[i];
        // The correction is positive where the quiet gain exceeds the loud level: 2 against 0.5
        // gives 12.04 dB.
        state.bandCorrections[i] = (float) (kDecibelFactor * std::log10 ((double) (smoothed[bin] / maximum[bin])));
    }

    buildCorrectionCurve (state.bandCorrections, correction.get());
    // Subtracting in dB splits the response in two: the magnitudes asked of both filters,
    // multiplied together, give the small-signal ratio again.
    for (int k = 0; k < kRenderHalfSpectrum; ++k)
        corrected[k] = ratioDb[k] - correction[k];

    mirrorDbSpectrum (correction.get(), firstMagnitude.get());
    mirrorDbSpectrum (corrected.get(), secondMagnitude.get());

    if (cancelled (cancel))
        return false;
    // If the second step fails, the first filter is already new while the second is not, so the
    // pair no longer belongs together.
    if (capture::minimumPhase (kRenderSpectrumSize, firstMagnitude.get(), state.firstToneFilter) == 0
        || capture::minimumPhase (kRenderSpectrumSize, secondMagnitude.get(), state.secondToneFilter) == 0)
        return false;

    // A silent model or one that gives infinities or NaN yields filters that are not finite.
    return allFinite (state.firstToneFilter, kRenderSpectrumSize) && allFinite (state.secondToneFilter, kRenderSpectrumSize);
}
} // namespace modelfiles
