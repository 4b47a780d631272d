/*
 * Plays faded sine tones into a device one after another, measures each answer and splits the
 * device's small-signal response into a front and a back filter. startToneSweep comes first, as it
 * fills the tone table in the shared engine state. From then on one routine plays and records
 * blocks while another is polled; the latter waits for a tone's full length, measures it and
 * resets the sample counter, which starts the next tone. After the last tone it also needs the
 * level sweep's response. Failures show in toneAllocFailed.
 */
#include "models/capture/ToneSweep.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include "models/capture/CaptureEngineState.h"
#include "models/capture/CaptureMeasurements.h"
#include "models/capture/CaptureUtilities.h"
#include "models/capture/Spectral.h"
#include "models/capture/WorkMemory.h"

namespace capture
{
namespace
{
constexpr float kFirstToneFrequency = 60.0f;
constexpr float kLastToneFrequency = 15000.0f;
constexpr double kToneRatio = 3.0;
// 1 / 19, so 19 steps multiply the frequency by 3: 60 Hz becomes 180 Hz.
constexpr double kToneRatioExponent = 0.05263157933950424;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr unsigned kFadeLength = 2048;
constexpr float kFadeSpan = 2047.0f;
constexpr unsigned kFadeOutStart = kToneLength - kFadeLength;
// Skips the fade-in and 4096 more samples in which the answer settles. A spectrum of 8192 samples
// from here ends at 14335, just before the fade-out starts at 14336.
constexpr int kAnalysisStart = 6144;
constexpr float kSineAmplitudeScale = 5.9604645e-08f; // 2^-24: turns a bin power into (amplitude / 2)^2 x 4
// Both factors turn an amplitude into the height of a square wave: at height 1 its fundamental is
// 4 / pi = 1.273 and its third harmonic 0.424, and both products come to 1.
constexpr float kFundamentalSquareWave = 0.7853982f;  // pi / 4
constexpr float kHarmonicSquareWave = 2.3561945f;     // 3 pi / 4
constexpr int kHarmonicFactor = 3;
// Floor of the levels that go into a logarithm: -200 dB instead of minus infinity.
constexpr float kSmallestLevel = 1e-10f;

float toDb (float level)
{
    return static_cast<float> (20.0 * std::log10 (static_cast<double> (std::max (level, kSmallestLevel))));
}

void buildToneTable (CaptureEngineState& s)
{
    const double factor = std::pow (kToneRatio, kToneRatioExponent);
    s.toneCount = 0;
    s.harmonicCount = 0;

    float f = kFirstToneFrequency;
    int previousBin = -1;
    for (int count = 0; f <= kLastToneFrequency && count < kMaxTones; ++count)
    {
        const int bin = static_cast<int> (f / kSampleRate * static_cast<float> (kSpectrumSize));
        // Low steps can be closer together than one bin. Dropping repeats keeps toneBins strictly
        // rising, so the interpolations never divide by zero.
        if (bin != previousBin)
        {
            const uint32_t c = s.toneCount++;
            s.toneBins[c] = bin;
            // Retuned to the bin's own frequency, the tone fits a whole number of periods into
            // kSpectrumSize samples, so its level can be read from a single bin.
            s.toneFrequencies[c] = static_cast<float> (bin) * kSampleRate / static_cast<float> (kSpectrumSize);
            // 0 marks a harmonic beyond the spectrum. As the bins rise, the usable entries come
            // first and harmonicCount is enough to delimit them.
            s.harmonicBins[c] = kHarmonicFactor * bin < kHalfSpectrum ? kHarmonicFactor * bin : 0;
            if (s.harmonicBins[c] != 0)
                ++s.harmonicCount;
            previousBin = bin;
        }
        f = static_cast<float> (static_cast<double> (f) * factor);
    }
}

/** Linear interpolation in the bin index between points (bins[c], levels[c]), held flat
    outside; `before` below the first point. */
void interpolateLinear (const int32_t* bins, const float* levels, uint32_t count, float before, float* out)
{
    for (int k = 0; k < kHalfSpectrum; ++k)
    {
        if (count == 0 || k < bins[0])
        {
            out[k] = count == 0 ? 0.0f : before;
            continue;
        }
        uint32_t c = 0;
        while (c + 1 < count && bins[c + 1] <= k)
            ++c;
        if (c + 1 >= count)
        {
            out[k] = levels[count - 1];
            continue;
        }
        // Between bins 30 and 40, k = 33 gives t = 0.3: 0.7 of the lower level plus 0.3 of the
        // upper.
        const float t = static_cast<float> (k - bins[c]) / static_cast<float> (bins[c + 1] - bins[c]);
        out[k] = (1.0f - t) * levels[c] + t * levels[c + 1];
    }
}
} // namespace

void startToneSweep (float* sendBlock, const float* returnBlock)
{
    auto& s = engineState();
    // Only the pointers are kept, so both blocks must stay valid, with kBlockSize samples each,
    // for the whole sweep.
    s.toneSendBlock = sendBlock;
    s.toneReturnBlock = returnBlock;
    s.toneIndex = 0;
    s.toneSampleCount = 0;
    std::fill (std::begin (s.toneRecording), std::end (s.toneRecording), 0.0f);
    buildToneTable (s);
}

void runToneSweepBlock()
{
    auto& s = engineState();
    if (s.toneIndex >= s.toneCount || s.toneSendBlock == nullptr || s.toneReturnBlock == nullptr)
        return;

    const float f = s.toneFrequencies[s.toneIndex];
    for (int i = 0; i < kBlockSize; ++i)
    {
        const uint32_t n = s.toneSampleCount;
        const float returned = s.toneReturnBlock[i];
        float sample = 0.0f;

        if (n < kToneLength)
        {
            const float angle = f / kSampleRate * kTwoPi * static_cast<float> (n);
            const auto sine = static_cast<float> (std::sin (static_cast<double> (angle)));

            // e rises from 0 at n = 0 to 1 at n = 2047 and falls from 1 at n = 14336 to 0 at n =
            // 16383. The sine bends this ramp into an S: e = 0, 0.5 and 1 give gains of 0, 0.5 and
            // 1.
            float e = 1.0f;
            if (n < kFadeLength)
                e = static_cast<float> (n) / kFadeSpan;
            else if (n >= kFadeOutStart)
                e = static_cast<float> (kToneLength - n - 1) / kFadeSpan;
            const float gain = (static_cast<float> (std::sin (static_cast<double> ((e - 0.5f) * kPi))) + 1.0f) * 0.5f;

            sample = gain * sine;
            s.toneRecording[n] = returned;
        }

        s.toneSendBlock[i] = sample;
        // Past the tone, silence goes out and the recording stays untouched until it is analysed.
        // The counter stops at 32768, so a long wait cannot wrap it.
        if (s.toneSampleCount < kToneLength * 2)
            ++s.toneSampleCount;
    }
}

int analyseToneSweep()
{
    auto& s = engineState();
    if (s.toneIndex >= s.toneCount || s.toneSampleCount < kToneLength)
        return 0;

    auto power = workArray<float> (kHalfSpectrum);
    if (! power || powerSpectrum (s.toneRecording + kAnalysisStart, power.get(), static_cast<float> (kSpectrumSize), 0) == 0)
    {
        // Index and counter stay as they are, so the next call tries the same tone again.
        s.toneAllocFailed = 1;
        return 0;
    }

    const uint32_t c = s.toneIndex;
    s.fundamentalLevels[c] = std::sqrt (power[s.toneBins[c]] * kSineAmplitudeScale) * kFundamentalSquareWave;
    s.harmonicLevels[c] = s.harmonicBins[c] != 0 ? std::sqrt (power[s.harmonicBins[c]] * kSineAmplitudeScale) * kHarmonicSquareWave : 0.0f;

    // The last tone leaves toneIndex in place, so another call would repeat the final computation.
    if (c + 1 < s.toneCount)
    {
        s.toneSampleCount = 0;
        s.toneIndex = c + 1;
        return 0;
    }

    auto fundamental = workArray<float> (kHalfSpectrum);
    auto harmonic = workArray<float> (kHalfSpectrum);
    auto magnitude = workArray<float> (kHalfSpectrum);
    auto smoothed = workArray<float> (kHalfSpectrum);
    if (! fundamental || ! harmonic || ! magnitude || ! smoothed)
    {
        s.toneAllocFailed = 1;
        return 0;
    }

    // Saturation envelope: the larger of the fundamental and third-harmonic levels.
    interpolateLinear (s.toneBins, s.fundamentalLevels, s.toneCount, s.fundamentalLevels[0], fundamental.get());
    // Each harmonic level sits at the bin where it was heard, three times the tone's. Below the
    // first such bin it counts as 0 and the fundamental decides.
    interpolateLinear (s.harmonicBins, s.harmonicLevels, s.harmonicCount, 0.0f, harmonic.get());

    if (powerSpectrum (getLevelSweepResponse(), magnitude.get(), static_cast<float> (kSpectrumSize), 1) == 0)
    {
        s.toneAllocFailed = 1;
        return 0;
    }
    for (int k = 0; k < kHalfSpectrum; ++k)
        s.responseDb[k] = toDb (magnitude[k]);

    smoothSpectrum (magnitude.get(), smoothed.get(), kSpectrumSize, kSpectrumSize, 2.0f, kSmoothingFraction);

    for (uint32_t t = 0; t < s.toneCount; ++t)
    {
        const int bin = s.toneBins[t];
        const float envelope = std::max (fundamental[bin], harmonic[bin]);
        // A smoothed response of 0.5 over an envelope of 0.25 gives 2, about +6 dB. The floor
        // keeps a silent answer from dividing by zero.
        s.toneResponseDb[t] = toDb (smoothed[bin] / std::max (envelope, kSmallestLevel));
    }

    buildToneFilters (s.toneResponseDb);
    return 1;
}

// Expects one value per tone, with toneBins and responseDb already filled. G1 follows the values
// and G2 takes the remainder in dB, so the two curves add up to the measured response.
void buildToneFilters (const float* values)
{
    auto& s = engineState();
    const uint32_t count = s.toneCount;

    for (int k = 0; k < kHalfSpectrum; ++k)
    {
        float db = 0.0f;
        if (count > 0)
        {
            if (k < s.toneBins[0])
            {
                db = values[0];
            }
            else
            {
                uint32_t c = 0;
                while (c + 1 < count && s.toneBins[c + 1] <= k)
                    ++c;
                if (c + 1 >= count)
                {
                    db = values[count - 1];
                }
                else
                {
                    // Interpolates over the logarithm of the bin: between bins 100 and 400, bin
                    // 200 is halfway (w = 0.5), not a third of the way.
                    const float logA = std::log10 (static_cast<float> (s.toneBins[c]));
                    const float logB = std::log10 (static_cast<float> (s.toneBins[c + 1]));
                    const float w = (std::log10 (static_cast<float> (k)) - logA) / (logB - logA);
                    db = (1.0f - w) * values[c] + w * values[c + 1];
                }
            }
        }
        s.g1CurveDb[k] = db;
        s.g2CurveDb[k] = s.responseDb[k] - db;
    }

    auto m1 = workArray<float> (kSpectrumSize);
    auto m2 = workArray<float> (kSpectrumSize);
    auto g1 = workArray<float> (kSpectrumSize);
    auto g2 = workArray<float> (kSpectrumSize);
    if (! m1 || ! m2 || ! g1 || ! g2)
    {
        s.toneAllocFailed = 1;
        return;
    }

    for (int k = 0; k < kHalfSpectrum; ++k)
    {
        // Turns dB into a factor (-20 dB becomes 0.1) and writes the upper half as a mirror image,
        // entry 0 pairing with the last one.
        m1[k] = m1[kSpectrumSize - 1 - k] = static_cast<float> (std::pow (10.0, static_cast<double> (s.g1CurveDb[k] / 20.0f)));
        m2[k] = m2[kSpectrumSize - 1 - k] = static_cast<float> (std::pow (10.0, static_cast<double> (s.g2CurveDb[k] / 20.0f)));
    }

    // Both responses change together or not at all.
    if (minimumPhase (kSpectrumSize, m1.get(), g1.get()) == 0 || minimumPhase (kSpectrumSize, m2.get(), g2.get()) == 0)
    {
        s.toneAllocFailed = 1;
        return;
    }
    std::copy (g1.get(), g1.get() + kSpectrumSize, s.capturedG1);
    std::copy (g2.get(), g2.get() + kSpectrumSize, s.capturedG2);
}

float* getCapturedG1()
{
    return engineState().capturedG1;
}

float* getCapturedG2()
{
    return engineState().capturedG2;
}
} // namespace capture
