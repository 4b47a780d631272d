/*
 * Measures the device under capture in two ways and supplies the random numbers used for both test
 * signals and noise. The level sweep plays a multisine at 24 rising levels, picks the step with
 * the least distortion measure, and then plays a broadband probe at that power to obtain a linear
 * response. The transfer capture compares two live signals by averaged power spectra and yields a
 * correction filter. In both, a per-block function only fills buffers and counters, and a
 * separately called function does the spectral work once enough samples exist. Everything is held
 * in the engine record, including the transfer capture's heap buffers.
 */
#include "models/capture/CaptureMeasurements.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cfloat>
#include <cmath>
#include <limits>

#include "models/capture/CaptureEngineState.h"
#include "models/capture/CaptureUtilities.h"
#include "models/capture/Spectral.h"
#include "models/capture/WorkMemory.h"
#include "models/nam/NamDsp.h"

namespace capture
{
namespace
{
constexpr uint32_t kRandomMultiplier = 214013u;
constexpr uint32_t kRandomIncrement = 2531011u;
constexpr int kRandomShift = 16;
constexpr int kRandomMask = 0x7FFF;
constexpr float kRandomMax = 32767.0f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kLowestLevelDb = -100.0f;
constexpr float kLevelSpanSteps = 23.0f;
constexpr float kReferenceLevelDb = -12.0f;
constexpr uint32_t kLastLevelStep = kLevelSteps - 1;
constexpr uint32_t kProbeStartSample = kLevelStepLength;
constexpr uint32_t kProbeFrameReady = 28672;
constexpr uint32_t kTransferLead = 8192;
constexpr unsigned kMinTransferFrame = 16;
constexpr unsigned kMaxTransferFrame = 1u << 24;

float levelGain (int step)
{
    // Step 0 is -100 dB, step 20 about -13 dB (gain 0.223) and step 23 is 0 dB.
    const float db = kLowestLevelDb - (static_cast<float> (step) / kLevelSpanSteps) * kLowestLevelDb;
    return static_cast<float> (std::pow (10.0, static_cast<double> (db / 20.0f)));
}

/** Adds sin (n w + phase) x amplitude to every sample of one period. */
void addSine (float* signal, float frequency, float phase, float amplitude)
{
    const float w = frequency / kSampleRate * kTwoPi;
    for (int n = 0; n < kSpectrumSize; ++n)
    {
        const float angle = static_cast<float> (n) * w + phase;
        signal[n] = static_cast<float> (signal[n] + std::sin (static_cast<double> (angle)) * amplitude);
    }
}

float randomPhase()
{
    return static_cast<float> (nextRandom()) / kRandomMax * kTwoPi;
}

void countSample (uint32_t& counter)
{
    // Stops at the maximum instead of wrapping to 0, which would make a full recording look empty.
    // At 48 kHz the maximum is reached after almost 25 hours.
    if (counter < std::numeric_limits<uint32_t>::max())
        ++counter;
}

/** Reads the latest count samples of a ring in time order, ending just before index. */
void readRingBackward (const float* ring, uint32_t ringLength, uint32_t index, float* out, uint32_t count)
{
    // index is the next place to be written, so the newest sample is one before it; with index 0
    // in a ring of 12,288 that is place 12,287. count must not exceed the ring length, or samples
    // would repeat.
    uint32_t i = index == 0 ? ringLength - 1 : index - 1;
    for (uint32_t m = 0; m < count; ++m)
    {
        out[count - 1 - m] = ring[i];
        i = i == 0 ? ringLength - 1 : i - 1;
    }
}

using SignalPeriod = std::array<float, kSpectrumSize>;

/** One period of the level sweep's multisine: odd primes from 40 Hz to 24 kHz, amplitude
    1/sqrt(f), phases from the generator seeded with 33, peak 1. Leaves the generator where
    the full draw of 1,898 phases leaves it. */
SignalPeriod buildMultisineShape()
{
    SignalPeriod signal {};
    for (int p : sweepPrimes())
    {
        // Drawn before the band check, so a prime outside the band still uses up one value and the
        // phases of the others do not depend on the band limits.
        const float phase = randomPhase();
        const float f = static_cast<float> (p) * kBinWidth;
        if (f >= kLowestMeasuredFrequency && f < kHighestExcitedFrequency)
            addSine (signal.data(), f, phase, std::sqrt (1.0f / f));
    }

    float peak = 0.0f;
    for (float v : signal)
        peak = std::max (peak, std::abs (v));
    if (peak > 0.0f)
        for (float& v : signal)
            v /= peak;
    return signal;
}

/** One period of the linear probe before its level is set: every bin 1 .. 4,095 with
    amplitude 1/sqrt(f) (1/sqrt(40) below 40 Hz), phases from the generator seeded with 33,
    plus a DC offset of 0.5/sqrt(40). */
SignalPeriod buildProbeShape()
{
    SignalPeriod signal {};
    const float lowestAmplitude = 1.0f / std::sqrt (kLowestMeasuredFrequency);
    for (int k = 1; k < kHalfSpectrum; ++k)
    {
        const float phase = randomPhase();
        const float f = static_cast<float> (k) * kBinWidth;
        const float amplitude = f < kLowestMeasuredFrequency ? lowestAmplitude : 1.0f / std::sqrt (f);
        addSine (signal.data(), f, phase, amplitude);
    }
    const float offset = 0.5f * lowestAmplitude;
    for (float& v : signal)
        v += offset;
    return signal;
}

/** The generator state after a builder's draws, so a cached shape leaves it as a build would. */
struct CachedShape
{
    SignalPeriod signal;
    uint32_t generatorAfter;
};

CachedShape buildCached (SignalPeriod (*builder)())
{
    // Built on a scratch generator state so the engine's own state is not disturbed here.
    auto& s = engineState();
    const uint32_t saved = s.randomState;
    s.randomState = kSignalSeed;
    // Braces evaluate their entries from left to right, so the builder has made its draws before
    // the generator state is read. With parentheses that order would not be guaranteed.
    CachedShape shape { builder(), s.randomState };
    s.randomState = saved;
    return shape;
}

const SignalPeriod& multisineShape()
{
    static const CachedShape shape = buildCached (buildMultisineShape);
    engineState().randomState = shape.generatorAfter;
    return shape.signal;
}

const SignalPeriod& linearProbeShape()
{
    static const CachedShape shape = buildCached (buildProbeShape);
    engineState().randomState = shape.generatorAfter;
    return shape.signal;
}

bool analyseLevelStep (CaptureEngineState& s)
{
    auto power = workArray<float> (kHalfSpectrum);
    // Uses the second period of the recording, leaving out the first, in which the device is still
    // settling. On failure the caller keeps the step, so the same recording is tried again on the
    // next call.
    if (! power || powerSpectrum (s.levelRecording + kSpectrumSize, power.get(), static_cast<float> (kSpectrumSize), 0) == 0)
        return false;

    double total = 0.0, residual = 0.0;
    for (int k = 1; k < kHalfSpectrum; ++k)
    {
        if (! (static_cast<float> (k) * kBinWidth > kLowestMeasuredFrequency))
            continue;
        const double weighted = power[k] / std::sqrt (static_cast<double> (k));
        total += weighted;
        // The multisine has energy in the excited bins alone, so power found elsewhere is
        // distortion or noise added on the way.
        if (isExcitedBin (k) == 0)
            residual += weighted;
    }
    // A silent answer has no measure; it must never be the cleanest step.
    s.levelDistortionRatio[s.levelStep] = total > 0.0 ? static_cast<float> (residual * residual / total) : FLT_MAX;

    if (static_cast<int32_t> (s.levelStep) == s.referenceLevelStep)
    {
        double squares = 0.0;
        // Covers the 8,192 samples of the second period, the same ones as the spectrum above.
        for (int n = kSpectrumSize; n < kRecordingLength; ++n)
            squares += static_cast<double> (s.levelRecording[n]) * s.levelRecording[n];
        const double rms = std::sqrt (squares / kSpectrumSize);

        double weightedPower = 0.0, weights = 0.0, plainPower = 0.0;
        for (int k = 1; k < kHalfSpectrum; ++k)
        {
            const double a = aWeighting (static_cast<double> (static_cast<float> (k) * kBinWidth));
            weightedPower += a * power[k];
            weights += a;
            plainPower += power[k];
        }
        // Scales the plain RMS by the ratio of weighted to unweighted mean power. For a flat
        // spectrum the ratio is about 1, so the level stays close to the RMS. A silent recording
        // gives 0, which the monitor path handles as silence.
        s.referenceLevel = plainPower > 0.0
                               ? static_cast<float> (rms * std::sqrt ((weightedPower / weights) / (plainPower / kHalfSpectrum)))
                               : 0.0f;
    }
    return true;
}

void prepareLinearProbe (CaptureEngineState& s)
{
    uint32_t selected = 0;
    // The strict comparison keeps the earlier, quieter step on a tie. If all steps were silent,
    // step 0 is chosen.
    for (uint32_t i = 1; i < kLevelSteps; ++i)
        if (s.levelDistortionRatio[i] < s.levelDistortionRatio[selected])
            selected = i;
    s.selectedLevelStep = selected;

    // Mean power of the multisine as it was sent at the chosen step. The probe is scaled to the
    // same power, so the device works at the level found to be cleanest.
    double power = 0.0;
    for (int n = 0; n < kSpectrumSize; ++n)
    {
        const float v = s.multisine[n] * s.levelTable[selected];
        power += static_cast<double> (v) * v;
    }
    s.selectedLevelPower = static_cast<float> (power / kSpectrumSize);

    seedRandom (kSignalSeed);
    const auto& shape = linearProbeShape();
    std::copy (shape.begin(), shape.end(), s.linearProbe);

    double squares = 0.0;
    for (float v : s.linearProbe)
        squares += static_cast<double> (v) * v;
    const double mean = squares / kSpectrumSize;
    // Powers are compared, so the amplitude factor is a square root: a target of 0.04 and a mean
    // of 4 give 0.1.
    const float scale = mean > 0.0 ? static_cast<float> (std::sqrt (s.selectedLevelPower / mean)) : 0.0f;
    for (float& v : s.linearProbe)
        v *= scale;
}

/** One frame of the probe's cross spectrum; at the end of the probe, the response. */
int analyseProbe (CaptureEngineState& s)
{
    // runLevelSweepBlock stores nothing in the rings during the probe's first kProbeStartSample
    // samples, so the analysis has to wait for them to fill.
    if (s.levelSampleCount <= kProbeFrameReady)
        return 0;

    auto sent = workArray<float> (kSpectrumSize);
    auto returned = workArray<float> (kSpectrumSize);
    auto sentSpectrum = workArray<float> (2 * kSpectrumSize);
    auto returnedSpectrum = workArray<float> (2 * kSpectrumSize);
    if (! sent || ! returned || ! sentSpectrum || ! returnedSpectrum)
    {
        // Returning 0 with the flag set leaves the counters alone, so the next call tries again
        // with newer samples.
        s.levelAllocFailed = 1;
        return 0;
    }

    // Both rings are written at the same index, so the two frames cover the same stretch of time.
    // A call takes the latest 8,192 samples, however many have arrived since the call before.
    readRingBackward (s.probeSendRing, kProbeRingLength, s.probeRingIndex, sent.get(), kSpectrumSize);
    readRingBackward (s.probeReturnRing, kProbeRingLength, s.probeRingIndex, returned.get(), kSpectrumSize);
    if (complexSpectrum (sent.get(), sentSpectrum.get(), static_cast<float> (kSpectrumSize)) == 0
        || complexSpectrum (returned.get(), returnedSpectrum.get(), static_cast<float> (kSpectrumSize)) == 0)
    {
        s.levelAllocFailed = 1;
        return 0;
    }

    // prepareLinearProbe resets the frame count but not the sums, so the first frame has to clear
    // what an earlier probe left.
    if (s.probeFrameCount == 0)
        std::fill (std::begin (s.crossSpectrumSum), std::end (s.crossSpectrumSum), 0.0f);

    for (int k = 0; k < kSpectrumSize; ++k)
    {
        const float xr = sentSpectrum[2 * k], xi = sentSpectrum[2 * k + 1];
        const float yr = returnedSpectrum[2 * k], yi = returnedSpectrum[2 * k + 1];
        // Adds the returned spectrum times the conjugate of the sent one. The device's answer
        // keeps the same phase relation in all frames and adds up, while unrelated noise tends to
        // cancel.
        s.crossSpectrumSum[2 * k] += yr * xr + yi * xi;
        s.crossSpectrumSum[2 * k + 1] += yi * xr - yr * xi;
    }
    ++s.probeFrameCount;

    if (s.levelSampleCount < kProbeLength)
        return 0;

    // The probe's own power over the whole circle. (Mirroring its half spectrum as element
    // 8191 - k would divide bin 8192 - k by the power of bin k - 1 and bend the low end.)
    auto probeSpectrum = workArray<float> (2 * kSpectrumSize);
    auto probePower = workArray<float> (kSpectrumSize);
    auto magnitude = workArray<float> (kSpectrumSize);
    if (! probeSpectrum || ! probePower || ! magnitude
        || complexSpectrum (s.linearProbe, probeSpectrum.get(), static_cast<float> (kSpectrumSize)) == 0)
    {
        s.levelAllocFailed = 1;
        return 0;
    }
    // The stored period can stand for any frame: the probe repeats every 8,192 samples, and a
    // shift around the circle changes the phases but not the power.
    for (int k = 0; k < kSpectrumSize; ++k)
        probePower[k] = probeSpectrum[2 * k] * probeSpectrum[2 * k] + probeSpectrum[2 * k + 1] * probeSpectrum[2 * k + 1];

    const auto frames = static_cast<float> (s.probeFrameCount);
    for (int k = 0; k < kSpectrumSize; ++k)
    {
        const float m = probePower[k];
        // Dividing the averaged cross spectrum by the sent power leaves the response, returned
        // over sent. Bins the probe does not excite are set to 0 to avoid a division by zero.
        const float re = m > 0.0f ? s.crossSpectrumSum[2 * k] / frames / m : 0.0f;
        const float im = m > 0.0f ? s.crossSpectrumSum[2 * k + 1] / frames / m : 0.0f;
        // Only the magnitude goes on to minimumPhase, so a fixed delay between sending and
        // returning has no effect on levelSweepResponse.
        magnitude[k] = std::sqrt (re * re + im * im);
    }

    if (minimumPhase (kSpectrumSize, magnitude.get(), s.levelSweepResponse) == 0)
    {
        s.levelAllocFailed = 1;
        return 0;
    }

    // From here on the array holds the mean complex response instead of a sum. This must come
    // after the last possible failure, because a retry would otherwise add frames to values
    // already divided.
    for (int k = 0; k < kSpectrumSize; ++k)
    {
        const float m = probePower[k];
        s.crossSpectrumSum[2 * k] = m > 0.0f ? s.crossSpectrumSum[2 * k] / frames / m : 0.0f;
        s.crossSpectrumSum[2 * k + 1] = m > 0.0f ? s.crossSpectrumSum[2 * k + 1] / frames / m : 0.0f;
    }
    return 1;
}
} // namespace

void runCurrentModel (const float* in, float* out, int frames)
{
    // Without a model, or with no frames, out is left untouched.
    if (nam::currentModel != nullptr && frames > 0)
        nam::currentModel->processBlock (in, out, frames);
}

void seedRandom (uint32_t seed)
{
    engineState().randomState = seed;
}

int nextRandom()
{
    auto& s = engineState();
    // The unsigned product wraps modulo 2^32, and the sequence depends on that. From state 1 the
    // new state is 2,745,024, and its bits 16 to 30 give 41.
    s.randomState = s.randomState * kRandomMultiplier + kRandomIncrement;
    return static_cast<int> ((s.randomState >> kRandomShift) & kRandomMask);
}

double aWeighting (double f)
{
    constexpr double kF1 = 20.6, kF2 = 107.7, kF3 = 737.9, kF4 = 12194.0;
    const double f2 = f * f;
    // Not scaled to 1 at 1 kHz, where it yields about 0.794. analyseLevelStep divides by the sum
    // of the weights, so a constant factor drops out.
    return kF4 * kF4 * f2 * f2
           / ((f2 + kF1 * kF1) * std::sqrt ((f2 + kF2 * kF2) * (f2 + kF3 * kF3)) * (f2 + kF4 * kF4));
}

int startLevelSweep (float* sendBlock, const float* returnBlock)
{
    auto& s = engineState();

    // The generator is reseeded by both builders, so their signals are the same at every start;
    // each shape is built once per process.
    seedRandom (kSignalSeed);
    const auto& shape = multisineShape();
    std::copy (shape.begin(), shape.end(), s.multisine);

    for (int i = 0; i < kLevelSteps; ++i)
        s.levelTable[i] = levelGain (i);

    s.referenceLevelStep = 0;
    float nearest = FLT_MAX;
    for (int i = 0; i < kLevelSteps; ++i)
    {
        // Picks the step nearest to -12 dB. With 24 steps that is step 20, at about -13.0 dB,
        // because step 21 is already at about -8.7 dB.
        const float distance = std::abs (static_cast<float> (20.0 * std::log10 (static_cast<double> (s.levelTable[i]))) - kReferenceLevelDb);
        if (distance < nearest)
        {
            nearest = distance;
            s.referenceLevelStep = i;
        }
    }

    // The addresses are stored, not the samples, so both arrays must outlive the sweep.
    s.levelSendBlock = sendBlock;
    s.levelReturnBlock = returnBlock;
    s.levelStep = 0;
    s.levelSampleCount = 0;
    s.probeRingIndex = 0;
    s.probeFrameCount = 0;
    std::fill (std::begin (s.probeSendRing), std::end (s.probeSendRing), 0.0f);
    std::fill (std::begin (s.probeReturnRing), std::end (s.probeReturnRing), 0.0f);
    return 0;
}

int runLevelSweepBlock()
{
    auto& s = engineState();
    if (s.levelSendBlock == nullptr || s.levelReturnBlock == nullptr)
        return 0;

    // Read the answer before the send block is cleared, in case a host passes one array for both.
    float returned[kBlockSize];
    std::copy (s.levelReturnBlock, s.levelReturnBlock + kBlockSize, returned);
    float* send = s.levelSendBlock;
    std::fill (send, send + kBlockSize, 0.0f);

    for (int i = 0; i < kBlockSize; ++i)
    {
        const uint32_t n = s.levelSampleCount;
        if (s.levelStep < kLevelSteps)
        {
            // When a step's recording is full the output falls silent and the recording stays as
            // it is until analyseLevelSweep moves on. A late analysis delays the sweep but loses
            // nothing.
            if (n < kLevelStepLength)
            {
                send[i] = s.multisine[n % kSpectrumSize] * s.levelTable[s.levelStep];
                s.levelRecording[n] = returned[i];
            }
        }
        else if (s.levelStep == kProbeStep)
        {
            send[i] = s.linearProbe[n % kSpectrumSize];
            // The probe already plays during the skipped samples, which gives the device time to
            // settle before anything is stored.
            if (n > kProbeStartSample)
            {
                s.probeSendRing[s.probeRingIndex] = send[i];
                s.probeReturnRing[s.probeRingIndex] = returned[i];
                s.probeRingIndex = (s.probeRingIndex + 1) % kProbeRingLength;
            }
        }
        countSample (s.levelSampleCount);
    }
    return 0;
}

int analyseLevelSweep()
{
    auto& s = engineState();

    if (s.levelStep < kLevelSteps)
    {
        if (s.levelSampleCount < kLevelStepLength)
            return 0;
        // The step number and sample count do not change on failure, and since the recording is
        // kept, the next call repeats the analysis.
        if (! analyseLevelStep (s))
        {
            s.levelAllocFailed = 1;
            return 0;
        }

        ++s.levelStep;
        // Starting again at 0 reopens the recording and restarts the multisine at the beginning of
        // its period.
        s.levelSampleCount = 0;
        if (s.levelStep <= kLastLevelStep)
            return 0;

        // The probe signal is computed before levelStep names the probe, because
        // runLevelSweepBlock begins to send it as soon as that value is set.
        prepareLinearProbe (s);
        s.levelStep = kProbeStep;
        s.levelSampleCount = 0;
        s.probeFrameCount = 0;
        return 0;
    }

    if (s.levelStep == kProbeStep)
        return analyseProbe (s);

    return 0;
}

float* getLevelSweepResponse()
{
    return engineState().levelSweepResponse;
}

void startTransferCapture (unsigned frameLength)
{
    auto& s = engineState();
    // A power of two shares no bit with the number below it: 8,192 & 8,191 is 0, but 12,288 &
    // 12,287 is 8,192. A refused length leaves a running capture as it was.
    if (frameLength < kMinTransferFrame || frameLength > kMaxTransferFrame || (frameLength & (frameLength - 1)) != 0)
        return;

    const unsigned ringLength = frameLength + kTransferLead;
    // All four buffers are obtained before the old ones are released, so a failed allocation keeps
    // the previous capture intact, and the new pieces free themselves.
    auto ringA = workArray<float> (ringLength);
    auto ringB = workArray<float> (ringLength);
    auto sumA = workArray<float> (frameLength / 2);
    auto sumB = workArray<float> (frameLength / 2);
    if (! ringA || ! ringB || ! sumA || ! sumB)
    {
        s.transferAllocFailed = 1;
        return;
    }

    // A capture that is still armed would otherwise lose its buffers.
    freeTransferCapture();
    // Ownership passes from the handles to the record, and from then on freeTransferCapture has to
    // delete the buffers.
    s.transferRingA = ringA.release();
    s.transferRingB = ringB.release();
    s.transferSumA = sumA.release();
    s.transferSumB = sumB.release();
    s.transferFrameLength = frameLength;
    s.transferRingLength = ringLength;
    s.transferWriteIndex = 0;
    s.transferSampleCount = 0;
    s.transferFrameCount = 0;
    s.accumulationArmed = 1;
}

void pushTransferCapture (const float* first, const float* second)
{
    auto& s = engineState();
    if (s.accumulationArmed == 0 || s.transferRingA == nullptr || s.transferRingB == nullptr)
        return;

    for (int i = 0; i < kBlockSize; ++i)
    {
        // Leaves out the first 8,193 samples, while filters and device are still settling.
        if (s.transferSampleCount > kTransferLead)
        {
            // The second argument goes to ring A and the first to ring B. finishTransferCapture
            // divides B by A, so swapping them would invert the correction.
            s.transferRingA[s.transferWriteIndex] = second[i];
            s.transferRingB[s.transferWriteIndex] = first[i];
            s.transferWriteIndex = s.transferWriteIndex + 1 >= s.transferRingLength ? 0 : s.transferWriteIndex + 1;
        }
        countSample (s.transferSampleCount);
    }
}

void accumulateTransferFrame()
{
    auto& s = engineState();
    if (s.accumulationArmed == 0 || s.transferRingA == nullptr
        || static_cast<uint64_t> (s.transferSampleCount) <= static_cast<uint64_t> (s.transferRingLength) + kTransferLead)
        return;

    const uint32_t n = s.transferFrameLength;
    auto frameA = workArray<float> (n);
    auto frameB = workArray<float> (n);
    auto powerA = workArray<float> (n / 2);
    auto powerB = workArray<float> (n / 2);
    if (! frameA || ! frameB || ! powerA || ! powerB)
    {
        s.transferAllocFailed = 1;
        return;
    }

    readRingBackward (s.transferRingA, s.transferRingLength, s.transferWriteIndex, frameA.get(), n);
    readRingBackward (s.transferRingB, s.transferRingLength, s.transferWriteIndex, frameB.get(), n);
    // The signals are not periodic in the frame, and without the window the jump at its ends would
    // spread power over neighbouring bins.
    hannWindow (frameA.get(), static_cast<int> (n));
    hannWindow (frameB.get(), static_cast<int> (n));
    if (powerSpectrum (frameA.get(), powerA.get(), static_cast<float> (n), 0) == 0
        || powerSpectrum (frameB.get(), powerB.get(), static_cast<float> (n), 0) == 0)
    {
        s.transferAllocFailed = 1;
        return;
    }

    if (s.transferFrameCount == 0)
    {
        std::fill (s.transferSumA, s.transferSumA + n / 2, 0.0f);
        std::fill (s.transferSumB, s.transferSumB + n / 2, 0.0f);
    }
    for (uint32_t k = 0; k < n / 2; ++k)
    {
        s.transferSumA[k] += powerA[k];
        s.transferSumB[k] += powerB[k];
    }
    ++s.transferFrameCount;
}

void finishTransferCapture (int length, float* out)
{
    auto& s = engineState();
    // With nowhere to write a result, the call just ends the capture and releases its buffers.
    if (length <= 0 || out == nullptr)
    {
        freeTransferCapture();
        return;
    }

    if (s.accumulationArmed == 0 || s.transferFrameCount == 0 || s.transferSumA == nullptr)
    {
        std::fill (out, out + length - 1, 0.0f);
        // The output is in reversed order, so a 1 in the last place is the first tap, a filter
        // that leaves the spectrum unchanged.
        out[length - 1] = 1.0f;
        freeTransferCapture();
        return;
    }

    s.accumulationArmed = 0;
    const uint32_t n = s.transferFrameLength;
    const auto frames = static_cast<float> (s.transferFrameCount);
    for (uint32_t k = 0; k < n / 2; ++k)
    {
        s.transferSumA[k] /= frames;
        s.transferSumB[k] /= frames;
    }

    auto smoothA = workArray<float> (n / 2);
    auto smoothB = workArray<float> (n / 2);
    auto correction = workArray<float> (n);
    auto response = workArray<float> (n);
    if (! smoothA || ! smoothB || ! correction || ! response)
    {
        s.transferAllocFailed = 1;
        freeTransferCapture();
        return;
    }

    // Smoothing comes before the division, so a narrow dip in the model's spectrum does not turn
    // into a tall peak in the correction.
    smoothSpectrum (s.transferSumA, smoothA.get(), n, n, 1.0f, kSmoothingFraction);
    smoothSpectrum (s.transferSumB, smoothB.get(), n, n, 1.0f, kSmoothingFraction);
    for (uint32_t i = 0; i < n / 2; ++i)
    {
        // Where the engine's own chain is silent the ratio has no finite value; such a band
        // gets no correction gain.
        const float ratio = smoothA[i] > 0.0f ? smoothB[i] / smoothA[i] : 0.0f;
        // The spectra hold power, so the root gives an amplitude gain: a return with four times
        // the model's power is corrected by 2.
        const float c = std::isfinite (ratio) ? std::sqrt (ratio) : 0.0f;
        correction[i] = c;
        correction[n - 1 - i] = c;
    }

    if (minimumPhase (n, correction.get(), response.get()) == 0)
    {
        s.transferAllocFailed = 1;
        freeTransferCapture();
        return;
    }

    std::fill (out, out + length, 0.0f);
    const auto count = std::min (static_cast<uint32_t> (length), n);
    // The first response value goes last: with length 1,024, response[0] lands in out[1023] and
    // response[1023] in out[0]. If length exceeds n, the front keeps its zeros; if it is shorter,
    // the end of the response is dropped.
    for (uint32_t i = 0; i < count; ++i)
        out[static_cast<uint32_t> (length) - 1 - i] = response[i];

    freeTransferCapture();
}

uint32_t getTransferFrameCount()
{
    // Still valid after finishTransferCapture, since releasing the buffers does not reset the
    // count; the next successful start does.
    return engineState().transferFrameCount;
}

void freeTransferCapture()
{
    auto& s = engineState();
    for (float** buffer : { &s.transferRingA, &s.transferRingB, &s.transferSumA, &s.transferSumB })
    {
        // Deleting a null pointer does nothing, and the pointers are nulled here, so repeated
        // calls are harmless.
        delete[] *buffer;
        *buffer = nullptr;
    }
    // Pushing into released rings must be impossible.
    s.accumulationArmed = 0;
}
} // namespace capture
