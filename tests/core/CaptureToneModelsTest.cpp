/*
 * Checks the tone-shaping stages behind the amplifier models: biquad and first-order filters, tone
 * stacks and their designers, fixed voicings, knob tables, level ramp, parallel bank and the block
 * player that joins them. The stage tests call one function on local buffers and compare the
 * result with a difference equation or a known gain. The voicings and the player work on the
 * global engine state instead: a test fills fields such as dryBlock, calls the function and reads
 * the output. The fixture resets that state around each test, so nothing a test sets there reaches
 * the next one.
 */
#include "CaptureTestSupport.h"

#include "models/capture/BlockFilters.h"
#include "models/capture/DeepPlayer.h"
#include "models/capture/ToneStack.h"

using namespace capture;
using CaptureToneModels = capturetest::CaptureTest;

namespace
{
/** Gain of a tone-stack matrix at a frequency, from a long sine run through it. */
double toneStackGain (const ToneStackMatrix& m, double frequency)
{
    // A zeroed state starts the stack from rest, so the reading depends only on the matrix and the
    // frequency.
    ToneStackState s {};
    // 9600 samples are 0.2 s at 48 kHz. The second half, which is the part measured, holds 8 full
    // cycles at 80 Hz.
    constexpr int kLength = 48000 / 5;
    std::vector<float> in (kLength), out (kLength);
    for (int n = 0; n < kLength; ++n)
        in[static_cast<size_t> (n)] = static_cast<float> (std::sin (2.0 * M_PI * frequency * n / 48000.0));
    runToneStack (in.data(), out.data(), &m, &s, kLength);
    double peak = 0.0;
    // The first half is left out because the start-up transient could exceed the settled
    // amplitude. At 8000 Hz there are just six samples per cycle, so the peak found can be up to
    // 13 percent low (cos 30 degrees = 0.866); callers need a margin wider than that.
    for (int n = kLength / 2; n < kLength; ++n)
        peak = std::max (peak, std::abs (static_cast<double> (out[static_cast<size_t> (n)])));
    return peak;
}

/** True when the impulse response stays finite and has died away after `kLength` samples. */
bool settles (const ToneStackMatrix& m, int kLength = 4800)
{
    ToneStackState s {};
    std::vector<float> in (kLength, 0.0f), out (kLength);
    // A unit impulse excites the modes reachable from the input, so a pole on or outside the unit
    // circle shows up as a tail that does not fade.
    in[0] = 1.0f;
    runToneStack (in.data(), out.data(), &m, &s, kLength);
    for (float v : out)
        if (! std::isfinite (v))
            return false;
    // Only the last sample is tested for decay. A slow but stable pole therefore needs a larger
    // kLength, not a looser limit.
    return std::abs (out.back()) < 1e-6f;
}

ToneStackMatrix identityStack()
{
    // The matrix is stored row by row and row 4 yields the output. With the other entries zero the
    // stack keeps no memory, so a voicing run after it shows its own response alone.
    ToneStackMatrix m {};
    m.m[4 * kToneStackColumns] = 1.0f; // output = input
    return m;
}
} // namespace

TEST_F (CaptureToneModels, BiquadWithMatchingPolesAndZerosPassesTheInput)
{
    // The order is b0, b1, b2, a1, a2. Numerator and denominator are the same polynomial and
    // cancel, with poles at radius sqrt(0.6), about 0.77, so rounding errors in the recursion die
    // out; they are why the check allows 1e-5 and not equality.
    const BiquadCoefficients c { 1.0f, -1.3f, 0.6f, -1.3f, 0.6f };
    BiquadHistory h {};
    const auto in = capturetest::randomSignal (64, 51);
    std::vector<float> out (64);
    runBiquadDf1 (in.data(), out.data(), &c, &h, 64);
    for (size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR (out[n], in[n], 1e-5f) << n;
}

TEST_F (CaptureToneModels, FirstOrderFollowsItsDifferenceEquation)
{
    // The third value is the feedback coefficient and is subtracted, giving y[n] = 0.5 x[n] + 0.25
    // x[n-1] + 0.5 y[n-1]. For the input 1, 0, 0, 2 this gives 0.5, 0.5, 0.25 and 1.125.
    const FirstOrderCoefficients c { 0.5f, 0.25f, -0.5f };
    FirstOrderHistory h {};
    const float in[] = { 1.0f, 0.0f, 0.0f, 2.0f };
    float out[4];
    runFirstOrder (in, out, &c, &h, 4);
    EXPECT_FLOAT_EQ (out[0], 0.5f);
    EXPECT_FLOAT_EQ (out[1], 0.25f + 0.25f);
    EXPECT_FLOAT_EQ (out[2], 0.25f);
    EXPECT_FLOAT_EQ (out[3], 1.0f + 0.125f);
}

TEST_F (CaptureToneModels, ToneStackRunsTheSameInOneOrTwoBlocks)
{
    ToneStackMatrix m;
    buildToneStack1 (&m, 30, 70);
    const auto in = capturetest::randomSignal (16, 52);
    // Both states start at zero; only the split run has to carry its state across a call boundary.
    // The comparison is exact because the same arithmetic must run in the same order however the
    // samples are divided.
    ToneStackState whole {}, split {};
    float a[16], b[16];
    runToneStack (in.data(), a, &m, &whole, 16);
    runToneStack (in.data(), b, &m, &split, 8);
    runToneStack (in.data() + 8, b + 8, &m, &split, 8);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (a[i], b[i]);
    for (int i = 0; i < kToneStackRows; ++i)
        EXPECT_EQ (whole.s[i], split.s[i]);
    // The first state entry is the newest input sample, which the next call needs as its previous
    // input.
    EXPECT_EQ (whole.s[0], in[15]);
}

TEST_F (CaptureToneModels, VoicingsWithTheZeroMatrixAreSilent)
{
    const auto in = capturetest::randomSignal (kBlockSize, 53);
    // The voicings take no matrix argument; they read toneStackMatrix from the engine state, which
    // the fixture's reset has left at zero.
    for (auto voicing : { runVoicing0, runVoicing1, runVoicing2, runVoicing3 })
    {
        float out[kBlockSize];
        voicing (in.data(), out, kBlockSize);
        for (float v : out)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST_F (CaptureToneModels, VoicingEqualisersHaveTheirStatedLowFrequencyGain)
{
    state().toneStackMatrix = identityStack();
    struct Case
    {
        void (*voicing) (const float*, float*, int);
        double dcGainDb;
    };
    const Case cases[] = { { runVoicing0, 14.0 }, { runVoicing3, 10.0 }, { runVoicing2, 0.0 } };
    for (const auto& c : cases)
    {
        // Each case needs a fresh start, as the previous voicing leaves its filter history in the
        // engine state. The reset also clears the matrix, so the identity stack has to be set
        // again after it.
        capture::resetEngineState();
        state().toneStackMatrix = identityStack();
        // A constant input of 1 makes the settled output equal to the gain at 0 Hz. One second
        // lets the filters settle, so the last sample is read: 14 dB appears as about 5.01.
        std::vector<float> ones (48000, 1.0f), out (48000);
        c.voicing (ones.data(), out.data(), 48000);
        EXPECT_NEAR (20.0 * std::log10 (out.back()), c.dcGainDb, 0.2) << c.dcGainDb;
    }
}

TEST_F (CaptureToneModels, FirstDesignerUsesItsTaperEndValues)
{
    EXPECT_EQ (toneStackTaper (1, 1, 0), 0.001000116f);
    EXPECT_EQ (toneStackTaper (1, 2, 100), 0.001000014f);
    // The taper is linear between points 25 apart. Setting 10 is 10/25 of the way from 0.001 to
    // 0.03, about 0.0126; setting 60 in the next check is 10/25 of the way from 0.6 to 0.33, which
    // is 0.492.
    EXPECT_NEAR (toneStackTaper (1, 1, 10), 0.001000116f + (0.03f - 0.001000116f) * 10.0f / 25.0f, 1e-7f);
    EXPECT_NEAR (toneStackTaper (3, 3, 60), 0.6f + (0.33f - 0.6f) * 10.0f / 25.0f, 1e-7f);
    EXPECT_EQ (toneStackTaper (4, 3, 75), toneStackTaper (4, 2, 75));

    ToneStackMatrix m;
    buildToneStack1 (&m, 0, 100);
    // These are the taper values for knob 1 at 0 and knob 2 at 100, the settings passed to the
    // designer. They make d about 5.223 and the expected m[1] about -0.0179.
    const double p1 = 0.001000116, p2 = 0.001000014;
    const double d = 3.7693982 + 0.45160517 * p2 + 1452.884 * p1 - 0.65247935 * p2 * p2 + 174.35474 * p1 * p2 - 251.04488 * p1 * p2 * p2;
    EXPECT_NEAR (m.m[1], (-0.066381715 - 27.12911 * p1) / d, 1e-6);
    EXPECT_NEAR (m.m[4 * kToneStackColumns + 4], (0.03763136 + 0.11289407 * p2 + 334.7265 * p1 + 1004.1795 * p1 * p2) / d, 1e-6);
}

TEST_F (CaptureToneModels, EveryDesignerIsStableOverItsKnobRange)
{
    for (int a : { 0, 50, 100 })
        for (int b : { 0, 50, 100 })
        {
            // One matrix is reused for all designers. Each returns the pointer it was given, so
            // the matrix is rebuilt before settles reads it.
            ToneStackMatrix m;
            EXPECT_TRUE (settles (*buildToneStack1 (&m, a, b), 48000)) << a << " " << b; // slow bass pole at knob 1 = 100
            EXPECT_TRUE (settles (*buildToneStack2 (&m, a, b))) << a << " " << b;
            for (int c : { 0, 50, 100 })
            {
                EXPECT_TRUE (settles (*buildToneStack3 (&m, a, b, c))) << a << " " << b << " " << c;
                EXPECT_TRUE (settles (*buildToneStack4 (&m, a, b, c))) << a << " " << b << " " << c;
            }
        }
}

TEST_F (CaptureToneModels, DesignersShiftBassAgainstTrebleWithTheirKnobs)
{
    ToneStackMatrix bass2, treble2;
    buildToneStack2 (&bass2, 100, 0);
    buildToneStack2 (&treble2, 0, 100);
    // Dividing the gain at 80 Hz by the gain at 8000 Hz cancels the overall level, which also
    // changes with the knobs. The factor 4 asks for at least 12 dB difference in tilt.
    EXPECT_GT (toneStackGain (bass2, 80.0) / toneStackGain (bass2, 8000.0),
               4.0 * toneStackGain (treble2, 80.0) / toneStackGain (treble2, 8000.0));

    for (auto designer : { buildToneStack3, buildToneStack4 })
    {
        ToneStackMatrix bassHeavy, trebleHeavy;
        // The middle argument stays at 50 in both matrices, so the tilt can only come from the
        // first and third knobs.
        designer (&bassHeavy, 100, 50, 0);
        designer (&trebleHeavy, 0, 50, 100);
        const double bassTilt = toneStackGain (bassHeavy, 80.0) / toneStackGain (bassHeavy, 8000.0);
        const double trebleTilt = toneStackGain (trebleHeavy, 80.0) / toneStackGain (trebleHeavy, 8000.0);
        EXPECT_GT (bassTilt, 4.0 * trebleTilt);
    }
}

TEST_F (CaptureToneModels, KnobsOutsideTheRangeAreClamped)
{
    ToneStackMatrix a, b;
    // 150 must act as 100 and -20 as 0. All entries are compared exactly, since clamping before
    // the design leaves identical arithmetic.
    buildToneStack3 (&a, 150, -20, 100);
    buildToneStack3 (&b, 100, 0, 100);
    for (int i = 0; i < kToneStackRows * kToneStackColumns; ++i)
        EXPECT_EQ (a.m[i], b.m[i]);
}

TEST_F (CaptureToneModels, KnobTableInterpolationKeepsKnob100InTheLastInterval)
{
    // The five entries belong to knob settings 0, 25, 50, 75 and 100. Positions are scaled
    // slightly short, so knob 100 falls at 0.9999 of the last interval, giving 39.999; a position
    // of exactly 4 would need a sixth entry as its upper neighbour. Knob 250 gives the same result
    // as 100.
    const float table[] = { 0.0f, 10.0f, 20.0f, 30.0f, 40.0f };
    float out;
    interpolateKnobTable (&out, table, 25, 1);
    EXPECT_NEAR (out, 9.99975f, 1e-4f);
    interpolateKnobTable (&out, table, 100, 1);
    EXPECT_NEAR (out, 30.0f + 0.9999f * 10.0f, 1e-3f);
    interpolateKnobTable (&out, table, 250, 1);
    EXPECT_NEAR (out, 39.999f, 1e-3f);

    // The value 10 * row + column shows which knob picks which axis. Knobs 50 and 75 give about
    // 23; swapped axes would give about 32.
    float grid[25];
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            grid[r * 5 + c] = static_cast<float> (10 * r + c);
    interpolateKnobGrid (&out, grid, 50, 75, 1);
    EXPECT_NEAR (out, 10.0f * 1.99998f + 2.99997f, 1e-3f);
}

TEST_F (CaptureToneModels, LevelRampMovesFivePercentPerSample)
{
    LevelRamp ramp { 0.0f, 1.0f };
    const std::vector<float> ones (16, 1.0f);
    std::vector<float> out (16);
    runLevelRamp (ones.data(), out.data(), &ramp, kDriveLevelSmoothing, 16);
    // Each sample closes 5 percent of the remaining distance, so after 16 samples the level is 1 -
    // 0.95^16 = 0.5599. The first output is 0 because a sample is multiplied before the level
    // moves.
    EXPECT_NEAR (ramp.current, 0.5599f, 1e-4f);
    EXPECT_EQ (out[0], 0.0f);

    LevelRamp steady { 0.7f, 0.7f };
    runLevelRamp (ones.data(), out.data(), &steady, kDriveLevelSmoothing, 16);
    for (float v : out)
        EXPECT_NEAR (v, 0.7f, 1e-6f);
}

TEST_F (CaptureToneModels, ParallelBankIsDirectGainPlusItsSections)
{
    const ParallelBankCoefficients bank { 2.0f, { { 0.5f, 0.1f, -0.9f, 0.3f }, { -0.2f, 0.4f, 0.2f, 0.1f } } };
    ParallelSectionHistory h[2] {};
    std::vector<float> impulse (64, 0.0f), out (64);
    impulse[0] = 1.0f;
    runParallelBank (impulse.data(), out.data(), &bank, h, 2, 64);

    // The expected response is summed section by section in double precision. Sample 0 is 2 + 0.5
    // - 0.2 = 2.3; sample 1 is (0.1 + 0.9 * 0.5) + (0.4 + 0.2 * 0.2) = 0.99.
    std::vector<double> expected (64, 0.0);
    expected[0] = 2.0;
    for (const auto& sec : bank.section)
    {
        if (sec[0] == 0.0f && sec[1] == 0.0f)
            continue;
        double y1 = 0, y2 = 0;
        for (int n = 0; n < 64; ++n)
        {
            const double x = n == 0 ? 1.0 : 0.0, x1 = n == 1 ? 1.0 : 0.0;
            const double y = sec[0] * x + sec[1] * x1 - sec[2] * y1 - sec[3] * y2;
            y2 = y1; y1 = y;
            expected[static_cast<size_t> (n)] += y;
        }
    }
    for (size_t n = 0; n < out.size(); ++n)
        ASSERT_NEAR (out[n], expected[n], 1e-5) << n;
}

TEST_F (CaptureToneModels, PlayerAtProcessStartIsSilentButSendsTheDrySignal)
{
    const auto dry = capturetest::randomSignal (kBlockSize, 54);
    std::copy (dry.begin(), dry.end(), state().dryBlock);
    // The 9s make silence meaningful: the check passes only if the player writes every monitor
    // sample.
    std::fill (std::begin (state().monitorBlock), std::end (state().monitorBlock), 9.0f);
    playDeepModelBlock();
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ (state().sendBlock[i], dry[static_cast<size_t> (i)]);
        EXPECT_EQ (state().monitorBlock[i], 0.0f);
    }
}

TEST_F (CaptureToneModels, BypassedPlayerMonitorsTheReturnAndKeepsRunning)
{
    state().deepBypass = 1;
    state().deepBypassLevel = 0.5f;
    const auto dry = capturetest::randomSignal (kBlockSize, 55);
    const auto ret = capturetest::randomSignal (kBlockSize, 56);
    std::copy (dry.begin(), dry.end(), state().dryBlock);
    std::copy (ret.begin(), ret.end(), state().returnBlock);
    playDeepModelBlock();
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ (state().monitorBlock[i], ret[static_cast<size_t> (i)] * 0.5f);
        EXPECT_EQ (state().sendBlock[i], dry[static_cast<size_t> (i)]);
    }
    EXPECT_NE (state().voicingHistory1.x1, 0.0f); // voicing 0 ran and advanced its history
}

TEST_F (CaptureToneModels, FilterChainModeWithoutChainPlaysTheDeepModelOnly)
{
    state().toneMode = 2;
    state().deepOutputLevel = 2.0f;
    // Each identity filter delays by one sample, so the monitor is 2 tanh(dry) two samples late.
    // The factor 2 is deepOutputLevel, applied after the tanh.
    initBlockFir (&state().deepG1Filter, kFilterTaps); // identity: one-sample delay each
    initBlockFir (&state().deepG2Filter, kFilterTaps);
    const auto dry = capturetest::randomSignal (2 * kBlockSize, 57);

    std::vector<float> monitor;
    // Two blocks are needed to show that the delays carry over: the first two monitor samples of
    // block 1 come from the end of block 0.
    for (int b = 0; b < 2; ++b)
    {
        std::copy (dry.begin() + b * kBlockSize, dry.begin() + (b + 1) * kBlockSize, state().dryBlock);
        playDeepModelBlock();
        monitor.insert (monitor.end(), state().monitorBlock, state().monitorBlock + kBlockSize);
    }
    for (size_t n = 2; n < monitor.size(); ++n)
        ASSERT_NEAR (monitor[n], 2.0 * std::tanh (dry[n - 2]), 1e-6) << n;
}

TEST_F (CaptureToneModels, DriveGainIsResetOnlyWithoutADriveModel)
{
    state().driveGain = 3.0f;
    playDeepModelBlock();
    EXPECT_EQ (state().driveGain, 1.0f);

    // With a drive type selected the gain belongs to the drive model, so the player has to leave
    // the 3 in place.
    state().driveType = 2;
    state().driveGain = 3.0f;
    playDeepModelBlock();
    EXPECT_EQ (state().driveGain, 3.0f);
}
