/*
 * Drives the capture engine through its states by hand and checks what it sends to the device and
 * to the monitor. A test puts samples into dryBlock and returnBlock and calls captureProcessBlock,
 * which fills sendBlock and monitorBlock; captureStep or verifyStep then does the slower work that
 * moves the state on. Everything lives in the shared engine state, so tests often set a state,
 * position or counter directly instead of playing up to it. The last test runs the whole way from
 * captureStart to verification against a simulated device.
 */
#include "CaptureTestSupport.h"

#include "models/capture/BlockFilters.h"
#include "models/capture/CaptureControl.h"
#include "models/capture/CaptureMeasurements.h"
#include "models/capture/Spectral.h"
#include "models/capture/ToneSweep.h"

using namespace capture;
using CaptureControl = capturetest::CaptureTest;

namespace
{
// Copies one block starting at offset; values must hold at least offset + kBlockSize samples, as
// nothing is checked.
void fill (float* block, const std::vector<float>& values, size_t offset = 0)
{
    std::copy (values.begin() + static_cast<std::ptrdiff_t> (offset),
               values.begin() + static_cast<std::ptrdiff_t> (offset + kBlockSize), block);
}

/** Verification with all three filters at their identity and no test phrase or transfer capture. */
void quietVerification()
{
    // This call starts the test phrase and the transfer capture, so it has to come first; the
    // lines below switch both off again.
    captureBeginVerify();
    freeTransferCapture();
    engineState().testPhraseActive = 0;
    engineState().spectrumAccumulating = 0;
    engineState().captureState = CaptureVerify;
}
} // namespace

TEST_F (CaptureControl, IdleWithoutPassThroughIsSilent)
{
    captureInit();
    // Both inputs carry noise from different seeds, so silence at the outputs cannot come from
    // silent inputs.
    fill (state().dryBlock, capturetest::randomSignal (kBlockSize, 61));
    fill (state().returnBlock, capturetest::randomSignal (kBlockSize, 62));
    captureProcessBlock();
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ (state().sendBlock[i], 0.0f);
        EXPECT_EQ (state().monitorBlock[i], 0.0f);
    }
}

TEST_F (CaptureControl, PassThroughSendsDryAndMonitorsTheHighPassedReturn)
{
    captureInit();
    state().passThrough = 1;
    state().outputGain = 0.5f;
    // The copy is taken before the first block so that it starts with the same filter memory as
    // the engine. Both then run over four blocks, which also shows that the memory carries over
    // from one block to the next.
    BiquadSection reference = state().returnHighPass;

    const auto dry = capturetest::randomSignal (kBlockSize * 4, 63);
    const auto ret = capturetest::randomSignal (kBlockSize * 4, 64);
    for (size_t b = 0; b < 4; ++b)
    {
        fill (state().dryBlock, dry, b * kBlockSize);
        fill (state().returnBlock, ret, b * kBlockSize);
        captureProcessBlock();

        float expected[kBlockSize];
        runBiquadBlock (&reference, ret.data() + b * kBlockSize, expected);
        for (int i = 0; i < kBlockSize; ++i)
        {
            // The output gain of 0.5 applies to the monitor only; the dry signal goes out
            // unscaled.
            EXPECT_EQ (state().sendBlock[i], dry[b * kBlockSize + static_cast<size_t> (i)]);
            EXPECT_EQ (state().monitorBlock[i], expected[i] * 0.5f);
        }
    }
}

TEST_F (CaptureControl, NoiseMovesEveryReturnSampleByAtMostItsLevel)
{
    captureInit();
    state().passThrough = 1;
    setNoiseLevel (0.1f);
    BiquadSection reference = state().returnHighPass;
    const auto ret = capturetest::randomSignal (kBlockSize, 65);
    fill (state().returnBlock, ret);
    captureProcessBlock();
    float clean[kBlockSize];
    runBiquadBlock (&reference, ret.data(), clean);
    bool moved = false;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // The extra 1e-6 allows for rounding in the addition. The bound alone would also hold
        // without any noise, which is why `moved` is checked after the loop.
        EXPECT_LE (std::abs (state().monitorBlock[i] - clean[i]), 0.1f + 1e-6f);
        moved = moved || state().monitorBlock[i] != clean[i];
    }
    EXPECT_TRUE (moved);
}

TEST_F (CaptureControl, UnknownStateSilencesBothBlocksAndStepsNothing)
{
    captureInit();
    // 7 is a value the engine does not handle: both outputs must become silent, and captureStep
    // must leave the state as it is.
    state().captureState = 7;
    fill (state().dryBlock, capturetest::randomSignal (kBlockSize, 66));
    captureProcessBlock();
    captureStep();
    EXPECT_EQ (state().captureState, 7);
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ (state().sendBlock[i], 0.0f);
        EXPECT_EQ (state().monitorBlock[i], 0.0f);
    }
}

TEST_F (CaptureControl, ProgressFollowsTheStateAndCounters)
{
    EXPECT_EQ (captureProgress(), 0.0f);
    captureStep(); // idle: nothing
    EXPECT_EQ (state().captureState, CaptureIdle);

    state().captureState = CaptureLevelSweep;
    state().levelStep = 23;
    EXPECT_FLOAT_EQ (captureProgress(), 0.3f);
    state().levelStep = 25;
    state().levelSampleCount = 1u << 19;
    // The odd factors are differences of float bounds: 0.4f - 0.3f gives 0.099999994, 0.9f - 0.4f
    // gives 0.49999997 and 1.0f - 0.9f gives 0.10000002. The level sweep thus ends at 0.4, the
    // tone sweep runs from there to 0.9 and verification to 1.
    EXPECT_FLOAT_EQ (captureProgress(), 0.3f + 0.099999994f);

    state().captureState = CaptureToneSweep;
    state().toneCount = 94;
    state().toneIndex = 47;
    // Tone 47 of 94 is half of the tone sweep: 0.4 + 0.5 * 0.5 = 0.65.
    EXPECT_FLOAT_EQ (captureProgress(), 0.4f + 0.5f * 0.49999997f);

    state().captureState = CaptureVerify;
    state().testPhraseActive = 1;
    state().testPhrasePosition = 480000;
    EXPECT_FLOAT_EQ (captureProgress(), 0.9f + 0.5f * 0.10000002f);
    state().testPhraseActive = 0;
    EXPECT_EQ (captureProgress(), 1.0f);
}

TEST_F (CaptureControl, CrossfadeSwitchesSourceOnceAtTheSilentPoint)
{
    captureInit();
    quietVerification();
    // The model chain with silent captured filters outputs zeros; the return is a constant 1.
    std::fill (std::begin (state().returnBlock), std::end (state().returnBlock), 1.0f);

    // The call returns the source being faded to, here 0 for the return. currentSource stays 1,
    // the model, until the fade reaches its silent middle.
    EXPECT_EQ (toggleMonitorSource(), 0);
    std::vector<float> monitor;
    std::vector<int32_t> source;
    // One block more than the fade needs, so that position 512, the first after it, can be checked
    // at full gain.
    for (int b = 0; b < kCrossfadeLength / kBlockSize + 1; ++b)
    {
        verifyProcessBlock();
        monitor.insert (monitor.end(), state().monitorBlock, state().monitorBlock + kBlockSize);
        source.push_back (state().currentSource);
    }
    // Old source (model, silent) for positions 0 .. 255, then the return faded in.
    for (int p = 0; p < 256; ++p)
        ASSERT_EQ (monitor[static_cast<size_t> (p)], 0.0f) << p;
    EXPECT_EQ (monitor[256], 0.0f);
    // The second half follows a squared sine from position 256 on: the gain is 0 at 256 and
    // sin²(255π / 512), just below 1, at 511.
    EXPECT_NEAR (monitor[511], std::pow (std::sin (255.0 * M_PI / 512.0), 2.0), 1e-6);
    EXPECT_EQ (monitor[512], 1.0f);
    EXPECT_EQ (state().crossfadeActive, 0);
    // The switch comes right after position 255, the last sample of block 15.
    EXPECT_EQ (source[14], 1);
    EXPECT_EQ (source[15], 0);
    EXPECT_EQ (std::count (source.begin(), source.end(), 1), 15);

    // And back: the return fades out from gain 1.
    toggleMonitorSource();
    verifyProcessBlock();
    EXPECT_EQ (state().monitorBlock[0], 1.0f);
    EXPECT_LT (state().monitorBlock[15], 1.0f);
}

TEST_F (CaptureControl, CorrectionIsComputedOnceWhenTheTestPhraseEnds)
{
    captureInit();
    captureBeginVerify();
    state().captureState = CaptureVerify;

    // One block before the end nothing may happen yet: the phrase stays active and the saved
    // correction is still zero. Only the step at the full duration computes it and releases the
    // transfer buffers.
    state().testPhrasePosition = kTestPhraseDuration - kBlockSize;
    verifyStep();
    EXPECT_EQ (state().testPhraseActive, 1);
    EXPECT_EQ (state().savedCorrection[kFilterTaps - 1], 0.0f);

    state().testPhrasePosition = kTestPhraseDuration;
    verifyStep();
    EXPECT_EQ (state().testPhraseActive, 0);
    EXPECT_EQ (state().spectrumAccumulating, 0);
    // No frame was taken: the correction is the unit impulse, last value first.
    EXPECT_EQ (state().savedCorrection[kFilterTaps - 1], 1.0f);
    EXPECT_EQ (state().correctionFilter.coefficients[kFilterTaps - 1], 1.0f);
    EXPECT_EQ (state().transferRingA, nullptr);
}

TEST_F (CaptureControl, MonitorIsSilentWhileTheTestPhraseRuns)
{
    captureInit();
    captureBeginVerify();
    state().captureState = CaptureVerify;
    state().referenceLevel = 0.1f;
    // The constant return would be audible if the monitor were open, so silence here shows that it
    // is muted.
    std::fill (std::begin (state().returnBlock), std::end (state().returnBlock), 0.5f);
    for (int b = 0; b < 8; ++b)
    {
        captureProcessBlock();
        for (float v : state().monitorBlock)
            ASSERT_EQ (v, 0.0f);
    }
    EXPECT_EQ (state().testPhrasePosition, 8u * kBlockSize);
    // After eight blocks sendBlock holds the eighth one, whose first sample is phrase position 7 *
    // kBlockSize.
    EXPECT_EQ (state().sendBlock[0], testPhrase()[7 * kBlockSize]);
}

TEST_F (CaptureControl, SilentLevelSweepGivesASilentMonitorNotAnInfiniteOne)
{
    captureInit();
    quietVerification();
    // The model path is normalised by the reciprocal of this level, so zero would give an infinite
    // factor. The monitor has to be silent even though dry and return both carry 0.5.
    state().referenceLevel = 0.0f;
    std::fill (std::begin (state().dryBlock), std::end (state().dryBlock), 0.5f);
    std::fill (std::begin (state().returnBlock), std::end (state().returnBlock), 0.5f);
    state().currentSource = 0;
    for (int b = 0; b < 4; ++b)
    {
        captureProcessBlock();
        for (float v : state().monitorBlock)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST_F (CaptureControl, ToggledCorrectionMeasurementLoadsButDoesNotSave)
{
    captureInit();
    captureBeginVerify();
    toggleCorrectionMeasurement(); // test phrase running: nothing
    EXPECT_EQ (state().spectrumAccumulating, 1);
    EXPECT_NE (state().transferRingA, nullptr);

    quietVerification();
    // 0.25 is a marker that differs from the 1.0 of a freshly computed unit impulse, so the checks
    // can tell the saved correction from the loaded one.
    state().savedCorrection[kFilterTaps - 1] = 0.25f;
    // With the phrase off, the first toggle starts a measurement with frames of 8192 and the
    // second ends it. The result goes into the filter only; restoreCorrection then brings back the
    // saved value.
    toggleCorrectionMeasurement();
    EXPECT_EQ (state().spectrumAccumulating, 1);
    EXPECT_EQ (state().transferFrameLength, 8192u);
    toggleCorrectionMeasurement();
    EXPECT_EQ (state().spectrumAccumulating, 0);
    EXPECT_EQ (state().correctionFilter.coefficients[kFilterTaps - 1], 1.0f);
    EXPECT_EQ (state().savedCorrection[kFilterTaps - 1], 0.25f);

    restoreCorrection();
    EXPECT_EQ (state().correctionFilter.coefficients[kFilterTaps - 1], 0.25f);
}

TEST_F (CaptureControl, LoaderSequenceArmsThenReleasesTheTransferCapture)
{
    // As the model loader uses the engine: stop, then on the worker thread begin verify and start.
    captureStop();
    EXPECT_EQ (state().captureState, CaptureIdle);

    // captureStart follows captureBeginVerify and must leave the transfer capture armed while it
    // sets the state back to the level sweep. captureStop later has to release what was armed
    // here.
    captureBeginVerify();
    captureStart();
    EXPECT_EQ (state().captureState, CaptureLevelSweep);
    EXPECT_EQ (state().accumulationArmed, 1);
    EXPECT_EQ (state().transferFrameLength, 32768u);
    EXPECT_EQ (state().levelStep, 0u);
    EXPECT_EQ (state().inputGain, 1.0f);

    captureStop();
    EXPECT_EQ (state().captureState, CaptureIdle);
    EXPECT_EQ (state().accumulationArmed, 0);
    EXPECT_EQ (state().transferRingA, nullptr);
}

TEST_F (CaptureControl, CapturedFiltersAreLoadedInReverse)
{
    // The responses have to be set before captureBeginVerify, which loads them into the filters.
    // Index 0 lands on the last coefficient, 1023, and index 5 on 1018.
    getCapturedG1()[0] = 0.75f;
    getCapturedG2()[5] = -0.5f;
    captureBeginVerify();
    EXPECT_EQ (state().g1Filter.coefficients[kFilterTaps - 1], 0.75f);
    EXPECT_EQ (state().g2Filter.coefficients[kFilterTaps - 1 - 5], -0.5f);
}

TEST_F (CaptureControl, TestPhraseSoundsLikeAnInstrumentAtTheStatedLevel)
{
    const float* phrase = testPhrase();
    double squares = 0, head = 0, tail = 0, mean = 0;
    float lowest = 0, highest = 0;
    for (int n = 0; n < kTestPhraseLength; ++n)
    {
        const double v = phrase[n];
        squares += v * v;
        mean += v;
        lowest = std::min (lowest, phrase[n]);
        highest = std::max (highest, phrase[n]);
        // At 48 kHz the first 4096 samples are about 85 ms and the last 12288 about 256 ms. The
        // start must be about twice as loud as the average and the end much quieter, so the phrase
        // dies away.
        if (n < 4096)
            head += v * v;
        if (n >= kTestPhraseLength - 12288)
            tail += v * v;
    }
    EXPECT_GE (lowest, -0.1995f);
    EXPECT_LE (highest, 0.1995f);
    EXPECT_NEAR (std::sqrt (squares / kTestPhraseLength), 0.0183, 0.003);
    EXPECT_NEAR (std::sqrt (head / 4096), 0.037, 0.006);
    EXPECT_LT (std::sqrt (tail / 12288), 0.005);
    EXPECT_NEAR (mean / kTestPhraseLength, 0.0, 1e-3);

    // Spectral centroid of the whole phrase, and most energy between 200 Hz and 2 kHz.
    std::vector<float> power (kTestPhraseLength / 2);
    ASSERT_EQ (powerSpectrum (phrase, power.data(), static_cast<float> (kTestPhraseLength), 0), 1);
    double weighted = 0, total = 0, band = 0;
    // Bin 0 is left out because a constant offset would count towards the total without having a
    // pitch; the mean is checked separately above.
    for (int k = 1; k < kTestPhraseLength / 2; ++k)
    {
        const double f = k * 48000.0 / kTestPhraseLength;
        weighted += f * power[static_cast<size_t> (k)];
        total += power[static_cast<size_t> (k)];
        if (f >= 200 && f <= 2000)
            band += power[static_cast<size_t> (k)];
    }
    EXPECT_NEAR (weighted / total, 860.0, 150.0);
    EXPECT_GT (band / total, 0.5);
}

TEST_F (CaptureControl, FullCaptureOfAPureGainReachesVerificationWithMatchingFilters)
{
    constexpr float kGain = 0.5f;
    captureInit();
    captureStart();

    // The device answers one block later; the step runs every block, less often while the
    // linear probe plays (each probe step transforms two frames).
    float previousSend[kBlockSize] {};
    // 400000 blocks bound the loop, so a capture that never reaches verification fails the
    // assertion below, which prints the block count, instead of hanging.
    constexpr int kMaxBlocks = 400000;
    int block = 0;
    for (; block < kMaxBlocks && state().captureState != CaptureVerify; ++block)
    {
        // The return is built from the previous block's output before the current one is
        // processed, which gives the delay of one block; the first return is silent.
        for (int i = 0; i < kBlockSize; ++i)
            state().returnBlock[i] = kGain * previousSend[i];
        captureProcessBlock();
        std::copy (state().sendBlock, state().sendBlock + kBlockSize, previousSend);
        const bool probing = state().captureState == CaptureLevelSweep && state().levelStep == kProbeStep;
        if (! probing || block % 2048 == 0)
            captureStep();
    }
    ASSERT_EQ (state().captureState, CaptureVerify) << block;
    EXPECT_EQ (state().testPhraseActive, 1);

    // G1 then G2 reproduce the device's gain; G1 alone carries the square-wave scale.
    const float g1 = state().g1Filter.coefficients[kFilterTaps - 1];
    const float g2 = state().g2Filter.coefficients[kFilterTaps - 1];
    EXPECT_NEAR (g1, 1.273f, 0.02f);
    EXPECT_NEAR (g1 * g2, kGain, 0.01f);
    EXPECT_GT (state().referenceLevel, 0.0f);
    // Entering verification leaves the transfer capture running with its buffers allocated, so the
    // test releases them itself.
    freeTransferCapture();
}
