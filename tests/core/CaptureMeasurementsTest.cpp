/*
 * Runs the engine's measurements against simulated devices whose right answer is known in advance.
 * For the level sweep, a loop lets the engine write a block to send, passes it through the device
 * into answer and calls the analysis until it reports completion; the finished engine state is
 * cached per device and copied into the live state by each test. The transfer tests push pairs of
 * blocks, accumulate frames at intervals and finish with a correction filter. Others cover the
 * random generator, the probe ring, failed allocations and running the current model.
 */
#include "CaptureTestSupport.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "models/capture/CaptureMeasurements.h"
#include "models/capture/CaptureUtilities.h"
#include "models/capture/Spectral.h"
#include "models/nam/NamDsp.h"
#include "models/nam/NamLinear.h"

using namespace capture;
using CaptureMeasurements = capturetest::CaptureTest;

namespace
{
/** A device under test: one output sample per input sample. */
using Device = std::function<float (float)>;

Device pureGain (float g)
{
    return [g] (float x) { return g * x; };
}

/** A 2 kHz low-pass biquad, run in double precision (a minimum-phase system). */
struct LowPassDevice
{
    // Coefficients are already divided by a0, so the recurrence needs no further scaling.
    double b0, b1, b2, a1, a2;
    // The last two inputs and outputs. They persist between calls, so one object must see the
    // samples of a single signal in order.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    LowPassDevice()
    {
        const double w = 2.0 * M_PI * 2000.0 / 48000.0, alpha = std::sin (w) / (2.0 * 0.707), c = std::cos (w);
        const double a0 = 1.0 + alpha;
        // The gain at 0 Hz is (b0 + b1 + b2) / (1 + a1 + a2) = 2(1 - c) / (2 - 2c) = 1, so low
        // frequencies pass unchanged.
        b0 = (1.0 - c) / 2.0 / a0;
        b1 = (1.0 - c) / a0;
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }

    float operator() (float x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must be moved before the newer one overwrites it; in the other order
        // both delays would hold the same sample.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return static_cast<float> (y);
    }
};

/** Runs the whole level sweep through a device that answers one block later. */
bool runLevelSweepThrough (Device device)
{
    // The engine is given these buffers once, at the start, and the later calls take no arguments,
    // so both arrays have to live as long as the loop.
    float send[kBlockSize] {}, answer[kBlockSize] {};
    startLevelSweep (send, answer);
    constexpr int kProbeAnalysisEvery = 2048; // blocks: 16 frames of the probe
    // Bounds the loop, so a sweep that never completes fails the test instead of hanging it.
    constexpr int kMaxBlocks = 120000;

    for (int block = 0; block < kMaxBlocks; ++block)
    {
        // Runs before the device does, so the engine works with the answer to the previous block;
        // this is where the delay of one block comes from.
        runLevelSweepBlock();
        for (int i = 0; i < kBlockSize; ++i)
            answer[i] = device (send[i]);

        const bool probing = engineState().levelStep == kProbeStep;
        // The level steps are analysed after every block, the probe only on every 2048th. The
        // short circuit matters: on skipped blocks analyseLevelSweep is not called at all.
        if ((! probing || block % kProbeAnalysisEvery == 0) && analyseLevelSweep() == 1)
            return true;
    }
    return false;
}

/** A snapshot of the engine after a level sweep through a device, taken once per device. */
const CaptureEngineState& sweptState (const std::string& key, Device device)
{
    static std::map<std::string, std::unique_ptr<CaptureEngineState>> cache;
    auto& slot = cache[key];
    if (slot == nullptr)
    {
        // Starts from a fresh record, so the snapshot does not depend on which test asked for it
        // first.
        resetEngineState();
        EXPECT_TRUE (runLevelSweepThrough (std::move (device)));
        slot = std::make_unique<CaptureEngineState> (engineState());
        // The snapshot must not share heap buffers with the live record.
        slot->transferRingA = slot->transferRingB = slot->transferSumA = slot->transferSumB = nullptr;
        // Goes with the null pointers above: a copy without buffers must not claim that a capture
        // is running.
        slot->accumulationArmed = 0;
    }
    return *slot;
}

std::vector<float> halfMagnitude (const float* response)
{
    std::vector<float> m (kHalfSpectrum);
    // The last argument selects magnitude; 0 would return power, its square.
    EXPECT_EQ (powerSpectrum (response, m.data(), static_cast<float> (kSpectrumSize), 1), 1);
    return m;
}
} // namespace

TEST_F (CaptureMeasurements, GeneratorFollowsTheLinearCongruentialRecurrence)
{
    seedRandom (33);
    uint32_t stateValue = 33;
    for (int i = 0; i < 100; ++i)
    {
        // Unsigned arithmetic wraps modulo 2^32, as the recurrence requires. From seed 33 the
        // first state is 33 * 214013 + 2531011 = 9593440, and its bits 16 to 30 give 146.
        stateValue = stateValue * 214013u + 2531011u;
        ASSERT_EQ (nextRandom(), static_cast<int> ((stateValue >> 16) & 0x7FFF));
    }
}

TEST_F (CaptureMeasurements, LevelTableAndReferenceStep)
{
    float send[kBlockSize], answer[kBlockSize] {};
    startLevelSweep (send, answer);
    // The 24 levels run from 1e-5, or -100 dB, to 0 dB in equal steps of 100 / 23 = 4.35 dB. Step
    // 20 is three steps below the top, hence -13.04 dB.
    EXPECT_NEAR (state().levelTable[0], 1e-5f, 1e-10f);
    EXPECT_EQ (state().levelTable[23], 1.0f);
    EXPECT_EQ (state().referenceLevelStep, 20);
    EXPECT_NEAR (20.0 * std::log10 (state().levelTable[20]), -13.04, 0.01);
}

TEST_F (CaptureMeasurements, MultisineHasUnitPeakAndEnergyOnlyOnExcitedBins)
{
    float send[kBlockSize], answer[kBlockSize] {};
    startLevelSweep (send, answer);
    // A copy is needed because the second startLevelSweep below writes the signal again.
    const std::vector<float> first (state().multisine, state().multisine + kSpectrumSize);

    float peak = 0.0f;
    for (float v : first)
        peak = std::max (peak, std::abs (v));
    EXPECT_EQ (peak, 1.0f);

    std::vector<float> power (kHalfSpectrum);
    ASSERT_EQ (powerSpectrum (first.data(), power.data(), static_cast<float> (kSpectrumSize), 0), 1);
    // The two factors of 1e-3 multiply to 1e-6, so a single threshold relative to bin 7 separates
    // excited bins from the rest. Bin 7 has to be excited itself, or its own comparison would
    // fail.
    const float excitedFloor = power[7] * 1e-3f;
    for (int k = 0; k < kHalfSpectrum; ++k)
    {
        if (isExcitedBin (k) != 0)
            ASSERT_GT (power[k], excitedFloor * 1e-3f) << k;
        else
            ASSERT_LT (power[k], power[7] * 1e-6f) << k;
    }

    // The same signal at every start.
    startLevelSweep (send, answer);
    for (int n = 0; n < kSpectrumSize; ++n)
        ASSERT_EQ (state().multisine[n], first[static_cast<size_t> (n)]);
}

TEST_F (CaptureMeasurements, LevelSweepOfPureGainMeasuresFlatResponseAndNoDistortion)
{
    constexpr float kGain = 0.5f;
    state() = sweptState ("gain", pureGain (kGain));

    for (int step = 0; step < kLevelSteps; ++step)
    {
        // Relative to the level's own weighted total, the residual is rounding noise.
        const float level = state().levelTable[step] * kGain;
        // The factors multiply to 0.01 * level². At the top step the level is 0.5, so the bound is
        // 0.0025.
        EXPECT_LT (state().levelDistortionRatio[step], 1e-8f * level * level * 1e6f) << step;
    }

    const auto magnitude = halfMagnitude (state().levelSweepResponse);
    for (int k = 1; k < kHalfSpectrum; ++k)
        ASSERT_NEAR (magnitude[static_cast<size_t> (k)], kGain, 0.01f * kGain) << k;
    // A flat magnitude belongs to a single impulse, so the first sample carries the whole gain.
    EXPECT_NEAR (state().levelSweepResponse[0], kGain, 0.01f);

    // Reference level: the answer's RMS at the reference step, A-weighted against a flat mean.
    std::vector<float> answer (kSpectrumSize), power (kHalfSpectrum);
    // Rebuilds what the device answers at step 20: the multisine, scaled by the step's level and
    // by the gain.
    for (int n = 0; n < kSpectrumSize; ++n)
        answer[static_cast<size_t> (n)] = state().multisine[n] * state().levelTable[20] * kGain;
    ASSERT_EQ (powerSpectrum (answer.data(), power.data(), static_cast<float> (kSpectrumSize), 0), 1);
    double squares = 0, ap = 0, a = 0, p = 0;
    for (float v : answer)
        squares += v * v;
    for (int k = 1; k < kHalfSpectrum; ++k)
    {
        // The factor 5.859375 Hz is 48000 / 8192, the distance between bins.
        const double w = aWeighting (k * 5.859375);
        ap += w * power[static_cast<size_t> (k)];
        a += w;
        p += power[static_cast<size_t> (k)];
    }
    // The plain RMS is scaled by the root of A-weighted mean power over unweighted mean power, so
    // the correction expresses only how the spectrum is spread and not how loud it is.
    const double expected = std::sqrt (squares / kSpectrumSize) * std::sqrt ((ap / a) / (p / kHalfSpectrum));
    EXPECT_NEAR (state().referenceLevel, expected, 1e-3 * expected);
}

TEST_F (CaptureMeasurements, LevelSweepOfLowPassRebuildsItsImpulseResponse)
{
    state() = sweptState ("lowpass", LowPassDevice());

    LowPassDevice reference;
    std::vector<float> impulse (kSpectrumSize);
    // Uses a new filter with empty delays; the one that went through the sweep still holds old
    // samples.
    for (int n = 0; n < kSpectrumSize; ++n)
        impulse[static_cast<size_t> (n)] = reference (n == 0 ? 1.0f : 0.0f);

    // Comparing sample by sample also shows that the one-block delay of the answer does not appear
    // in the response.
    for (int n = 0; n < 200; ++n)
        ASSERT_NEAR (state().levelSweepResponse[n], impulse[static_cast<size_t> (n)], 2e-3f) << n;
}

TEST_F (CaptureMeasurements, LevelSweepFindsTheCleanestLevelOfASaturatingDevice)
{
    // For small inputs this device has a gain of 1. At step 15 the level is about 0.018, so tanh
    // sees at most 0.15 and stays nearly linear; at step 23 it sees up to 8 and is fully
    // saturated.
    state() = sweptState ("saturating", [] (float x) { return static_cast<float> (std::tanh (8.0 * x) / 8.0); });

    // Loud steps drive the tanh hard; their distortion measure grows with the level.
    EXPECT_GT (state().levelDistortionRatio[23], 100.0f * state().levelDistortionRatio[15]);
    EXPECT_LT (state().selectedLevelStep, 20u);
}

TEST_F (CaptureMeasurements, TransferCaptureOfEqualSignalsGivesUnitCorrection)
{
    startTransferCapture (8192);
    ASSERT_EQ (state().accumulationArmed, 1);
    const auto noise = capturetest::randomSignal (8192 * 6, 41, 0.3f);
    for (size_t i = 0; i < noise.size(); i += kBlockSize)
    {
        pushTransferCapture (noise.data() + i, noise.data() + i);
        if (i % 4096 == 0)
            accumulateTransferFrame();
    }
    // Needed for the checks below to mean anything: finishing without frames also gives a unit
    // impulse.
    ASSERT_GT (getTransferFrameCount(), 0u);

    float correction[kFilterTaps];
    finishTransferCapture (kFilterTaps, correction);
    // The correction is stored time reversed, so the tap without delay is the last one.
    EXPECT_NEAR (correction[kFilterTaps - 1], 1.0f, 1e-3f);
    for (int i = 0; i < kFilterTaps - 1; ++i)
        ASSERT_NEAR (correction[i], 0.0f, 1e-3f) << i;
    EXPECT_EQ (state().accumulationArmed, 0);
    EXPECT_EQ (state().transferRingA, nullptr);
}

TEST_F (CaptureMeasurements, TransferCaptureCorrectsTheDeviceOverTheChain)
{
    startTransferCapture (8192);
    const auto chain = capturetest::randomSignal (8192 * 6, 42, 0.3f);
    std::vector<float> device (chain.size());
    for (size_t i = 0; i < chain.size(); ++i)
        device[i] = 2.0f * chain[i];
    for (size_t i = 0; i < chain.size(); i += kBlockSize)
    {
        // The order of the arguments sets the direction of the ratio: device first, chain second.
        // Swapped, the expected gain of 2 would become 0.5.
        pushTransferCapture (device.data() + i, chain.data() + i);
        if (i % 4096 == 0)
            accumulateTransferFrame();
    }
    float correction[kFilterTaps];
    finishTransferCapture (kFilterTaps, correction);
    EXPECT_NEAR (correction[kFilterTaps - 1], 2.0f, 2e-3f);
}

TEST_F (CaptureMeasurements, TransferRingsStartAtThe8194thSampleAndFramesAfterAFullRing)
{
    startTransferCapture (16);
    const std::vector<float> ones (kBlockSize, 1.0f);
    for (int block = 0; block < 8192 / kBlockSize; ++block)
        pushTransferCapture (ones.data(), ones.data());
    EXPECT_EQ (state().transferWriteIndex, 0u);
    // This block brings samples 8,193 to 8,208. The first of them is still skipped, so 15 reach
    // the ring.
    pushTransferCapture (ones.data(), ones.data());
    EXPECT_EQ (state().transferWriteIndex, 15u); // samples 8,194 .. 8,208

    // The first frame needs more than ring length + 8,192 pushed samples.
    while (state().transferSampleCount <= state().transferRingLength + 8192)
    {
        // Tried before every push, so the frame count is seen to stay at 0 right up to the
        // threshold.
        accumulateTransferFrame();
        ASSERT_EQ (getTransferFrameCount(), 0u);
        pushTransferCapture (ones.data(), ones.data());
    }
    accumulateTransferFrame();
    EXPECT_EQ (getTransferFrameCount(), 1u);
}

TEST_F (CaptureMeasurements, FinishWithoutFramesGivesUnitImpulseAndReleasesTheBuffers)
{
    startTransferCapture (32768);
    float out[16];
    // A fill value that is no valid result shows whether each output was really written.
    std::fill (std::begin (out), std::end (out), -1.0f);
    finishTransferCapture (16, out);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (out[i], 0.0f);
    // With nothing measured, the result is a filter that passes the signal unchanged, again with
    // the undelayed tap last.
    EXPECT_EQ (out[15], 1.0f);
    EXPECT_EQ (state().transferRingA, nullptr);
    EXPECT_EQ (state().transferSumB, nullptr);
    EXPECT_EQ (state().accumulationArmed, 0);

    // Pushing after the release is harmless.
    const std::vector<float> block (kBlockSize, 0.5f);
    pushTransferCapture (block.data(), block.data());
}

TEST_F (CaptureMeasurements, RestartingATransferCaptureReleasesTheEarlierOne)
{
    startTransferCapture (8192);
    float* first = state().transferRingA;
    ASSERT_NE (first, nullptr);
    startTransferCapture (8192);
    EXPECT_EQ (state().accumulationArmed, 1);
    // The new pointer is not compared with the old one, since an allocator may hand out the same
    // address again.
    EXPECT_NE (state().transferRingA, nullptr);
    // The leak checker of the sanitizer build verifies the first buffers were released.
}

TEST_F (CaptureMeasurements, TransferCaptureOutOfMemoryLeavesTheCaptureAsItWas)
{
    setWorkAllocationLimit (2);
    startTransferCapture (8192);
    EXPECT_EQ (state().transferAllocFailed, 1);
    EXPECT_EQ (state().accumulationArmed, 0);
    // A failed start must not keep buffers it had already obtained, and the capture must stay
    // unarmed.
    EXPECT_EQ (state().transferRingA, nullptr);
}

TEST_F (CaptureMeasurements, LevelAnalysisOutOfMemoryRetriesTheSameStep)
{
    float send[kBlockSize] {}, answer[kBlockSize] {};
    startLevelSweep (send, answer);
    // Feeds the output straight back without analysing in between, so the first analysis of step 0
    // is the one that runs out of memory.
    for (int block = 0; block < 1024; ++block)
    {
        runLevelSweepBlock();
        std::copy (send, send + kBlockSize, answer);
    }
    setWorkAllocationLimit (0);
    EXPECT_EQ (analyseLevelSweep(), 0);
    EXPECT_EQ (state().levelAllocFailed, 1);
    EXPECT_EQ (state().levelStep, 0u);

    // Lifts the limit. No further blocks are played, so success here shows that the failed attempt
    // kept the recorded answer. The result is still 0 because only step 0 is done, not the sweep.
    setWorkAllocationLimit (-1);
    EXPECT_EQ (analyseLevelSweep(), 0);
    EXPECT_EQ (state().levelStep, 1u);
}

TEST_F (CaptureMeasurements, ProbeRingReadsBackwardAcrossIndexZero)
{
    float send[kBlockSize] {}, answer[kBlockSize] {};
    startLevelSweep (send, answer);
    // Jumps straight to the probe, so the level steps need not be played first.
    state().levelStep = kProbeStep;
    // Fill the linear probe with a ramp so positions are recognisable.
    for (int n = 0; n < kSpectrumSize; ++n)
        state().linearProbe[n] = static_cast<float> (n);

    // Play until the ring index has wrapped and stands a little past 0.
    while (! (state().levelSampleCount > 16384 + 12288 && state().probeRingIndex > 0 && state().probeRingIndex < 64))
        runLevelSweepBlock();

    // The index names the next slot to write, so the latest sample sits one below it; the loop
    // above guarantees an index of at least 1.
    const uint32_t index = state().probeRingIndex;
    const float latest = state().probeSendRing[index - 1];
    const float beforeWrap = state().probeSendRing[kProbeRingLength - 1];
    EXPECT_EQ (latest, static_cast<float> ((state().levelSampleCount - 1) % kSpectrumSize));
    // The last slot was written just before the wrap. With an index of 16, slots 0 to 15 hold the
    // latest 16 samples, so this one is 16 samples older than the latest.
    EXPECT_EQ (beforeWrap, static_cast<float> ((state().levelSampleCount - 1 - index) % kSpectrumSize));
}

TEST_F (CaptureMeasurements, RunCurrentModelRunsTheLoadedModelOrLeavesTheOutput)
{
    // Takes the global model away, which leaves the pointer null for the first half of the test.
    // It is put back at the end so that later tests find it again.
    auto previous = std::move (nam::currentModel);
    std::vector<float> in (64), out (64, -2.0f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float> (i);

    runCurrentModel (in.data(), out.data(), 64);
    for (float v : out)
        ASSERT_EQ (v, -2.0f);

    // Two taps (0.5 x current + 2 x previous) and a bias of 1.
    nam::currentModel = std::make_unique<nam::Linear> (2, true, std::vector<float> { 0.5f, 2.0f, 1.0f }, 48000.0);
    nam::currentModel->prepareForRate (48000.0, 64);
    runCurrentModel (in.data(), out.data(), 64);
    // Starts at 1 because output 0 depends on the sample before the block. For i = 2 the sum is 1
    // + 0.5 * 2 + 2 * 1 = 4.
    for (size_t i = 1; i < in.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], 1.0f + 0.5f * in[i] + 2.0f * in[i - 1]) << i;

    nam::currentModel.reset();
    nam::currentModel = std::move (previous);
}
