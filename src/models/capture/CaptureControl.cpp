/*
 * Drives a capture from idle through the level and tone sweeps to verification, with audio work
 * and analysis on two separate paths. captureProcessBlock moves 16 samples and fills recordings,
 * while captureStep looks at what has been recorded and decides when the state changes. The two
 * meet in the record from engineState(), through sample counters and flags, so a sweep waits when
 * captureStep is not called. In verification the model chain runs beside the return signal, and
 * pairs of both are collected until the test phrase ends. The correction filter computed from them
 * then joins the chain that the listener hears.
 */
#include "models/capture/CaptureControl.h"

#include <algorithm>
#include <iterator>
#include <array>
#include <cmath>

#include "models/capture/BlockFilters.h"
#include "models/capture/CaptureEngineState.h"
#include "models/capture/CaptureMeasurements.h"
#include "models/capture/ToneSweep.h"

namespace capture
{
namespace
{
constexpr float kHighPassFrequency = 15.0f;
constexpr float kHighPassQ = 0.707f;
constexpr unsigned kVerifyFrameLength = 32768;
constexpr unsigned kManualFrameLength = 8192;
constexpr int kStopScratchLength = 16;
constexpr float kMonitorReference = 0.083333336f; // 1/12
constexpr float kRandomMax = 32767.0f;
constexpr int32_t kCrossfadeHalf = kCrossfadeLength / 2;
constexpr float kCrossfadeAngleStep = 1.5707964f * 0.00390625f; // (pi / 2) / 256
// Must equal kLevelSteps in the engine record, because captureProgress uses it to tell level steps
// from the linear probe.
constexpr uint32_t kLevelProbeStepCount = 24;
// The shares join without a gap: 0.3 + 0.1 reaches the tone sweep's 0.4, plus 0.5 reaches 0.9,
// plus 0.1 reaches 1.
constexpr float kLevelSpan = 0.3f;
constexpr float kProbeShare = 0.099999994f;
constexpr float kProbeProgressScale = 1.0f / 524288.0f; // 2^-19
constexpr float kToneStart = 0.4f;
constexpr float kToneSpan = 0.49999997f;
constexpr float kVerifyStart = 0.9f;
constexpr float kVerifySpan = 0.10000002f;

// Sets parameters but computes no coefficients, so the section passes signal through until
// designBiquad runs on it. initBiquad comes first because it would overwrite these values with its
// defaults.
void designHighPass (BiquadSection& section)
{
    initBiquad (&section);
    section.type = HighPass;
    section.frequency = kHighPassFrequency;
    section.q = kHighPassQ;
    section.gainDb = 0.0f;
}

float tanhFloat (float x)
{
    return static_cast<float> (std::tanh (static_cast<double> (x)));
}

/** Loads a correction response (last value first) into the correction filter. */
void finishCorrection (bool keep)
{
    auto& s = engineState();
    float correction[kFilterTaps];
    // The result arrives last value first, which is the order loadBlockFir expects. When no frame
    // was accumulated it is a single 1 in the last place, so the correction becomes neutral.
    finishTransferCapture (kFilterTaps, correction);
    loadBlockFir (&s.correctionFilter, correction);
    // The test phrase's result is kept and a manual measurement's is not, which lets
    // restoreCorrection go back to the former.
    if (keep)
        std::copy (correction, correction + kFilterTaps, s.savedCorrection);
}

std::array<float, kTestPhraseLength> buildTestPhrase()
{
    // Seven plucked notes of a guitar-like voice, each a set of decaying harmonics weighted
    // around 1.4 kHz, the later ones softer, so the phrase fades out over its second half.
    struct Note
    {
        // Counted in samples, so 2,400 is 50 ms at 48 kHz. Notes overlap, since each one sounds
        // until the phrase ends.
        int onset;
        double fundamental;
        double velocity;
    };
    constexpr Note notes[] = { { 0, 164.81, 1.15 },    { 2400, 246.94, 0.8 },  { 4800, 329.63, 0.75 },
                               { 7200, 293.66, 0.6 },  { 9600, 220.0, 0.55 },  { 12800, 196.0, 0.45 },
                               { 16384, 164.81, 0.3 } };
    constexpr double kHighestHarmonic = 4000.0;
    constexpr double kBrightCentre = 1400.0;
    constexpr double kBrightWidth = 1700.0;
    constexpr double kAttack = 0.0006;
    constexpr double kFastDecay = 0.012;
    constexpr double kSlowDecay = 0.1;
    constexpr double kFastShare = 0.35;
    constexpr double kHarmonicDamping = 0.8;
    constexpr double kHarmonicPhase = 0.7;
    constexpr double kPeak = 0.199;
    const double rate = static_cast<double> (kSampleRate);

    std::array<double, kTestPhraseLength> mix {};
    for (const Note& note : notes)
    {
        for (int n = note.onset; n < kTestPhraseLength; ++n)
        {
            const double t = (n - note.onset) / rate;
            // The attack factor is 0 at t = 0, so a note enters without a step even though its
            // harmonics start at non-zero phases.
            const double envelope = (1.0 - std::exp (-t / kAttack))
                                    * (kFastShare * std::exp (-t / kFastDecay) + (1.0 - kFastShare) * std::exp (-t / kSlowDecay));
            double sum = 0.0;
            // The limit sets the number of harmonics by pitch: 164.81 Hz gets 24 (the last at
            // 3,955 Hz), and 329.63 Hz gets 12.
            for (int h = 1; h * note.fundamental < kHighestHarmonic; ++h)
            {
                const double f = h * note.fundamental;
                const double weight = std::exp (-std::pow ((f - kBrightCentre) / kBrightWidth, 2.0)) / std::sqrt (static_cast<double> (h));
                // Damping grows with the harmonic number. After 0.5 s the first harmonic has a
                // factor of 0.67 and the tenth 0.018.
                sum += weight * std::sin (2.0 * M_PI * f * t + kHarmonicPhase * h) * std::exp (-t * h * kHarmonicDamping);
            }
            mix[static_cast<size_t> (n)] += note.velocity * envelope * sum;
        }
    }

    double peak = 0.0;
    for (double v : mix)
        peak = std::max (peak, std::abs (v));

    std::array<float, kTestPhraseLength> phrase {};
    for (size_t i = 0; i < mix.size(); ++i)
        phrase[i] = static_cast<float> (mix[i] * kPeak / peak);
    return phrase;
}
} // namespace

const float* testPhrase()
{
    // The first call does the whole synthesis and takes far longer than later ones, which just
    // return the pointer.
    static const std::array<float, kTestPhraseLength> phrase = buildTestPhrase();
    return phrase.data();
}

void captureInit()
{
    auto& s = engineState();
    s.captureTreeAllocFailed = 0;
    s.passThrough = 0;
    s.outputGain = 1.0f;
    s.captureState = CaptureIdle;
    s.noiseLevel = 0.0f;
    designHighPass (s.modelHighPass);
    designHighPass (s.returnHighPass);
    // Turns the parameters from designHighPass into coefficients; this has to follow it.
    designBiquad (&s.modelHighPass);
    designBiquad (&s.returnHighPass);
}

void captureStart()
{
    auto& s = engineState();
    s.noiseLevel = 0.0f;
    // The sweep keeps these two addresses and uses them for later blocks, which works because both
    // arrays live in the static record.
    startLevelSweep (s.sendBlock, s.returnBlock);
    s.captureState = CaptureLevelSweep;
}

void captureStop()
{
    auto& s = engineState();
    if (s.accumulationArmed != 0)
    {
        // Finishing is the way to release the capture's buffers here. The 16 values are thrown
        // away, hence the short length.
        float scratch[kStopScratchLength];
        finishTransferCapture (kStopScratchLength, scratch);
    }
    s.captureState = CaptureIdle;
}

void captureBeginVerify()
{
    auto& s = engineState();
    s.inputGain = 1.0f;
    s.requestedSource = 1;
    // The filters get their size and a cleared history before any response is loaded. The
    // correction filter stays neutral until the test phrase has been measured.
    for (BlockFirFilter* filter : { &s.g1Filter, &s.g2Filter, &s.correctionFilter })
    {
        initBlockFir (filter, kFilterTaps);
        resetBlockFir (filter);
    }
    loadCapturedFilters();
    s.crossfadeActive = 0;
    s.currentSource = 1;
    s.crossfadePosition = 0;
    s.testPhrasePosition = 0;
    startTransferCapture (kVerifyFrameLength);
    s.testPhraseActive = 1;
    s.spectrumAccumulating = 1;
}

void loadCapturedFilters()
{
    auto& s = engineState();
    float reversed[kFilterTaps];

    const float* g1 = getCapturedG1();
    // The captured response begins with its first tap and the filter wants it last, so g1[0] lands
    // in the final place. The 16 leading values that loadBlockFir ignores are the response's last
    // 16 taps.
    for (int i = 0; i < kFilterTaps; ++i)
        reversed[i] = g1[kFilterTaps - 1 - i];
    loadBlockFir (&s.g1Filter, reversed);

    const float* g2 = getCapturedG2();
    for (int i = 0; i < kFilterTaps; ++i)
        reversed[i] = g2[kFilterTaps - 1 - i];
    loadBlockFir (&s.g2Filter, reversed);
}

void captureStep()
{
    auto& s = engineState();
    switch (s.captureState)
    {
        case CaptureLevelSweep:
            // The analysis does at most one piece of work per call and returns non-zero when the
            // linear probe is complete, so this branch is polled.
            if (analyseLevelSweep() != 0)
            {
                startToneSweep (s.sendBlock, s.returnBlock);
                s.captureState = CaptureToneSweep;
            }
            break;
        case CaptureToneSweep:
            if (analyseToneSweep() == 1)
            {
                // Filters, flags and capture buffers are prepared before the state changes, since
                // the next block in CaptureVerify relies on them.
                captureBeginVerify();
                s.captureState = CaptureVerify;
            }
            break;
        case CaptureVerify:
            verifyStep();
            break;
        default:
            break;
    }
}

void verifyStep()
{
    auto& s = engineState();
    // At most one frame is added per call, so the number of averaged frames depends on how often
    // captureStep runs.
    if (s.spectrumAccumulating != 0)
        accumulateTransferFrame();

    if (s.testPhraseActive != 0 && s.testPhrasePosition >= kTestPhraseDuration)
    {
        finishCorrection (true);
        s.testPhraseActive = 0;
        s.spectrumAccumulating = 0;
    }
}

void captureProcessBlock()
{
    auto& s = engineState();
    // Filtering in place means that all states below, and the measurements they feed, see the
    // high-passed return with its noise.
    runBiquadBlock (&s.returnHighPass, s.returnBlock, s.returnBlock);
    for (float& sample : s.returnBlock)
    {
        const auto r = static_cast<float> (nextRandom());
        // Maps 0 to -1 and 32,767 to +1. The generator advances 16 draws per block even at noise
        // level 0.
        sample += (r / kRandomMax * 2.0f - 1.0f) * s.noiseLevel;
    }

    // Starts silent and stays so during both sweeps, so the test signals are not heard on the
    // monitor.
    float monitor[kBlockSize] {};
    switch (s.captureState)
    {
        case CaptureIdle:
            if (s.passThrough != 0)
            {
                std::copy (s.dryBlock, s.dryBlock + kBlockSize, s.sendBlock);
                std::copy (s.returnBlock, s.returnBlock + kBlockSize, monitor);
            }
            else
            {
                std::fill (s.sendBlock, s.sendBlock + kBlockSize, 0.0f);
            }
            break;
        case CaptureLevelSweep:
            runLevelSweepBlock();
            break;
        case CaptureToneSweep:
            runToneSweepBlock();
            break;
        case CaptureVerify:
        {
            verifyProcessBlock();
            // A silent level sweep measured no reference level; the listener then hears
            // silence instead of an infinite gain.
            const float reference = kMonitorReference / s.referenceLevel;
            // Brings the measured reference level to 1/12: a level of 0.25 gives a gain of about
            // 0.333.
            const float gain = s.testPhraseActive == 0 && std::isfinite (reference) && reference > 0.0f ? reference : 0.0f;
            if (s.testPhraseActive == 0)
                for (int i = 0; i < kBlockSize; ++i)
                    monitor[i] = s.monitorBlock[i] * gain;
            else
                std::copy (s.monitorBlock, s.monitorBlock + kBlockSize, monitor);
            break;
        }
        default:
            std::fill (s.sendBlock, s.sendBlock + kBlockSize, 0.0f);
            break;
    }

    // verifyProcessBlock leaves its result in monitorBlock, which is overwritten here. That is why
    // the scaled signal goes through the local array.
    for (int i = 0; i < kBlockSize; ++i)
        s.monitorBlock[i] = monitor[i] * s.outputGain;
}

void verifyProcessBlock()
{
    auto& s = engineState();
    float work[kBlockSize];

    if (s.testPhraseActive != 0)
    {
        const float* phrase = testPhrase();
        // The position moves in steps of 16 and 32,768 is a multiple of 16, so the highest start
        // is 32,752 and the copy stays inside the phrase. The phrase repeats until verifyStep ends
        // it.
        const uint32_t start = s.testPhrasePosition % kTestPhraseLength;
        std::copy (phrase + start, phrase + start + kBlockSize, work);
        s.testPhrasePosition += kBlockSize;
    }
    else
    {
        std::copy (s.dryBlock, s.dryBlock + kBlockSize, work);
    }

    // The device gets the signal without inputGain, which acts on the model's copy alone.
    std::copy (work, work + kBlockSize, s.sendBlock);
    for (float& v : work)
        v *= s.inputGain;

    runBlockFir (&s.g1Filter, work, work);
    for (float& v : work)
        v = tanhFloat (v);
    runBiquadBlock (&s.modelHighPass, work, work);
    runBlockFir (&s.g2Filter, work, work);

    // Tapped ahead of the correction filter, so a new measurement does not include the correction
    // already loaded.
    if (s.spectrumAccumulating != 0)
        pushTransferCapture (s.returnBlock, work);

    runBlockFir (&s.correctionFilter, work, work);

    const int32_t requested = s.requestedSource;
    for (int j = 0; j < kBlockSize; ++j)
    {
        const float v = s.currentSource != 0 ? work[j] : s.returnBlock[j];
        s.monitorBlock[j] = v;

        if (s.crossfadeActive != 0)
        {
            int32_t p = s.crossfadePosition;
            if (p < kCrossfadeLength)
            {
                // The gain falls to zero and rises again: p = 0 gives k = 256 and gain 1, p = 128
                // gives 0.5, p = 256 gives 0, and p = 384 gives 0.5.
                const int32_t k = p < kCrossfadeHalf ? kCrossfadeHalf - p : p - kCrossfadeHalf;
                const float angle = static_cast<float> (k) * kCrossfadeAngleStep;
                const auto sine = static_cast<float> (std::sin (static_cast<double> (angle)));
                const auto g = static_cast<float> (static_cast<double> (sine) * sine);
                s.monitorBlock[j] = v * g;
            }
            p += 1;
            // The source changes when p becomes 256, so the first sample of the new source has
            // gain 0 and the switch makes no step.
            if (p == kCrossfadeHalf)
                s.currentSource = requested;
            else if (p >= kCrossfadeLength)
                s.crossfadeActive = 0;
            s.crossfadePosition = p;
        }
    }

    if (s.testPhraseActive != 0)
        std::fill (s.monitorBlock, s.monitorBlock + kBlockSize, 0.0f);
}

float captureProgress()
{
    const auto& s = engineState();
    switch (s.captureState)
    {
        case CaptureLevelSweep:
            // Step 23 gives exactly 0.3. Later the probe's sample count takes over, where 262,144
            // samples give 0.35.
            if (s.levelStep < kLevelProbeStepCount)
                return static_cast<float> (s.levelStep) / 23.0f * kLevelSpan;
            return kLevelSpan + static_cast<float> (s.levelSampleCount) * kProbeProgressScale * kProbeShare;
        case CaptureToneSweep:
            return s.toneCount == 0 ? kToneStart
                                    : kToneStart + static_cast<float> (s.toneIndex) / static_cast<float> (s.toneCount) * kToneSpan;
        case CaptureVerify:
            if (s.testPhraseActive != 0)
                return kVerifyStart + static_cast<float> (s.testPhrasePosition) / static_cast<float> (kTestPhraseDuration) * kVerifySpan;
            return 1.0f;
        default:
            return 0.0f;
    }
}

void setNoiseLevel (float level)
{
    // captureStart sets the level back to 0, so a level for a capture has to be set after it.
    engineState().noiseLevel = level;
}

int32_t toggleMonitorSource()
{
    auto& s = engineState();
    s.crossfadeActive = 1;
    s.crossfadePosition = 0;
    // The return value is the source asked for; the audible one follows 256 samples later, once
    // verifyProcessBlock has run the first half of the fade.
    s.requestedSource = s.requestedSource != 1 ? 1 : 0;
    return s.requestedSource;
}

void toggleCorrectionMeasurement()
{
    auto& s = engineState();
    if (s.testPhraseActive != 0)
        return;

    if (s.spectrumAccumulating != 0)
    {
        // If this comes before the first frame is complete, the correction filter becomes neutral.
        finishCorrection (false);
        s.spectrumAccumulating = 0;
    }
    else
    {
        startTransferCapture (kManualFrameLength);
        s.spectrumAccumulating = 1;
    }
}

void restoreCorrection()
{
    auto& s = engineState();
    // The saved values are already in reversed order and can be loaded as they are.
    loadBlockFir (&s.correctionFilter, s.savedCorrection);
}

void playModelBlock()
{
    auto& s = engineState();
    float work[kBlockSize];
    std::copy (s.dryBlock, s.dryBlock + kBlockSize, s.sendBlock);
    std::copy (s.dryBlock, s.dryBlock + kBlockSize, work);
    // These are the same filter objects, with the same history, that verifyProcessBlock uses, so
    // running both on one block would advance the history twice.
    runBlockFir (&s.g1Filter, work, work);
    for (float& v : work)
        v = tanhFloat (v);
    runBlockFir (&s.g2Filter, work, work);
    if (s.currentSource == 1)
        std::copy (work, work + kBlockSize, s.monitorBlock);
    else
        std::copy (s.returnBlock, s.returnBlock + kBlockSize, s.monitorBlock);
}
} // namespace capture
