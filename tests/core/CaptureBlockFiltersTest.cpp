/*
 * Checks the biquad sections and the block FIR filter against reference results worked out
 * separately, mostly in double precision. For the biquads, a Design goes through designed() to
 * become a ready section, which runBiquad feeds block by block; cookbook() turns the same Design
 * into the expected coefficients. The FIR tests take their filters from state() and must call
 * initBlockFir before loadBlockFir and runFir. Both kinds of filter carry history from block to
 * block, so comparing two runs takes two filters. Signals must be a whole number of blocks long.
 */
#include "CaptureTestSupport.h"

#include <array>

#include "models/capture/BlockFilters.h"

using namespace capture;
using CaptureBlockFilters = capturetest::CaptureTest;

namespace
{
// The fields are filled by position in the tables below, so their order matters. The type is a
// plain int, which lets a test pass a value that names no filter.
struct Design
{
    int type;
    float frequency;
    float q;
    float gainDb;
};

/** Audio EQ cookbook coefficients in double precision, normalised by a0: b0, b1, b2, a1, a2. */
std::array<double, 5> cookbook (const Design& d)
{
    // The square root of the linear gain, hence 40 and not 20: at 6 dB it is about 1.41, and its
    // square, about 2.0, is the gain a shelf or peak reaches.
    const double a = std::pow (10.0, d.gainDb / 40.0);
    // Angle per sample at a fixed rate of 48000 Hz: 1000 Hz gives about 0.131 radians.
    const double w = 2.0 * M_PI * d.frequency / 48000.0;
    const double s = std::sin (w), c = std::cos (w);
    const double alpha = s / (2.0 * d.q);
    const double beta = 2.0 * std::sqrt (a) * alpha;
    double b0, b1, b2, a0, a1, a2;
    switch (d.type)
    {
        case LowPass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case HighPass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case BandPass: b0 = alpha; b1 = 0; b2 = -alpha; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case LowShelf:
            b0 = a * ((a + 1) - (a - 1) * c + beta); b1 = 2 * a * ((a - 1) - (a + 1) * c);
            b2 = a * ((a + 1) - (a - 1) * c - beta); a0 = (a + 1) + (a - 1) * c + beta;
            a1 = -2 * ((a - 1) + (a + 1) * c); a2 = (a + 1) + (a - 1) * c - beta; break;
        case HighShelf:
            b0 = a * ((a + 1) + (a - 1) * c + beta); b1 = -2 * a * ((a - 1) + (a + 1) * c);
            b2 = a * ((a + 1) + (a - 1) * c - beta); a0 = (a + 1) - (a - 1) * c + beta;
            a1 = 2 * ((a - 1) - (a + 1) * c); a2 = (a + 1) - (a - 1) * c - beta; break;
        // Peaking shares the default, so an unknown type would get peaking coefficients here,
        // whereas designBiquad gives the identity. Use this reference for the six known types
        // only.
        default: b0 = 1 + alpha * a; b1 = -2 * c; b2 = 1 - alpha * a; a0 = 1 + alpha / a; a1 = -2 * c; a2 = 1 - alpha / a; break;
    }
    // After the division a0 is 1 and is left out, so index 3 is a1 and index 4 is a2. Both keep
    // the sign with which the difference equation subtracts them.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// The section is initialised first, then given its parameters, which designBiquad reads from it.
// Each call returns a new section without any signal history.
BiquadSection designed (const Design& d)
{
    BiquadSection s;
    initBiquad (&s);
    s.type = d.type;
    s.frequency = d.frequency;
    s.q = d.q;
    s.gainDb = d.gainDb;
    designBiquad (&s);
    return s;
}

// Each step handles a full block, so an input length that is not a multiple of kBlockSize would
// run past both buffers. The section is taken by reference and keeps its history for a later run.
std::vector<float> runBiquad (BiquadSection& s, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); i += kBlockSize)
        runBiquadBlock (&s, input.data() + i, out.data() + i);
    return out;
}
} // namespace

TEST_F (CaptureBlockFilters, BiquadDesignsFollowTheCookbookFormulas)
{
    const Design designs[] = { { LowPass, 1000.0f, 0.707f, 0.0f },  { HighPass, 15.0f, 0.707f, 0.0f },
                               { BandPass, 2500.0f, 2.0f, 0.0f },  { LowShelf, 200.0f, 0.8f, 6.0f },
                               { HighShelf, 5000.0f, 0.7f, -9.0f }, { Peaking, 700.0f, 1.4f, 4.5f } };
    for (const auto& d : designs)
    {
        const BiquadSection s = designed (d);
        const auto ref = cookbook (d);
        // The tolerance is absolute for coefficients up to 1 and relative above. The 15 Hz high
        // pass has an a1 near -2, which allows it about 4e-5.
        EXPECT_NEAR (s.b0, ref[0], 2e-5 * std::max (1.0, std::abs (ref[0]))) << d.type;
        EXPECT_NEAR (s.b1, ref[1], 2e-5 * std::max (1.0, std::abs (ref[1]))) << d.type;
        EXPECT_NEAR (s.b2, ref[2], 2e-5 * std::max (1.0, std::abs (ref[2]))) << d.type;
        EXPECT_EQ (s.a0, 1.0f);
        EXPECT_NEAR (s.a1, ref[3], 2e-5 * std::max (1.0, std::abs (ref[3]))) << d.type;
        EXPECT_NEAR (s.a2, ref[4], 2e-5 * std::max (1.0, std::abs (ref[4]))) << d.type;
    }
}

TEST_F (CaptureBlockFilters, BiquadBlocksMatchTheDifferenceEquation)
{
    const Design d { Peaking, 1200.0f, 0.9f, 8.0f };
    BiquadSection s = designed (d);
    const auto input = capturetest::randomSignal (256, 3);
    const auto output = runBiquad (s, input);

    // Direct form I in double precision with the section's own coefficients.
    const BiquadSection c = designed (d);
    // The history starts at zero, as in a fresh section, and runs through all 256 samples. State
    // lost at a block boundary would show up as a difference.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < input.size(); ++n)
    {
        const double y = c.b0 * input[n] + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        // The older values are moved before the newer ones are overwritten; the other way round,
        // both delays would hold the same sample.
        x2 = x1; x1 = input[n]; y2 = y1; y1 = y;
        ASSERT_NEAR (output[n], y, 1e-5) << n;
    }
}

TEST_F (CaptureBlockFilters, BiquadWithoutDesignOrNeutralDesignPassesTheSignal)
{
    const auto input = capturetest::randomSignal (64, 5);

    BiquadSection fresh;
    initBiquad (&fresh);
    // At 0 dB the gain factor is 1, which makes numerator and denominator equal, so each of these
    // designs reduces to a plain pass. The tolerance leaves room for float rounding.
    const Design neutral[] = { { Peaking, 800.0f, 1.0f, 0.0f }, { LowShelf, 300.0f, 0.7f, 0.0f }, { HighShelf, 3000.0f, 0.7f, 0.0f } };

    std::vector<BiquadSection> sections { fresh };
    for (const auto& d : neutral)
        sections.push_back (designed (d));

    for (auto& s : sections)
    {
        const auto out = runBiquad (s, input);
        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_NEAR (out[n], input[n], 2e-5f) << s.type << " " << n;
    }
}

TEST_F (CaptureBlockFilters, UnknownBiquadTypeDesignsIdentity)
{
    const BiquadSection s = designed ({ 9, 1000.0f, 0.7f, 3.0f });
    EXPECT_EQ (s.b0, 1.0f);
    EXPECT_EQ (s.b1, 0.0f);
    EXPECT_EQ (s.b2, 0.0f);
    EXPECT_EQ (s.a1, 0.0f);
    EXPECT_EQ (s.a2, 0.0f);
}

TEST_F (CaptureBlockFilters, EngineHighPassBlocksDcAndPassesOneKilohertz)
{
    const BiquadSection s = designed ({ HighPass, 15.0f, 0.707f, 0.0f });
    // At 0 Hz the response depends on b0 + b1 + b2, which is zero for a high pass because b1 is
    // minus twice b0.
    EXPECT_NEAR (capturetest::biquadMagnitude (s.b0, s.b1, s.b2, s.a1, s.a2, 0.0), 0.0, 1e-6);
    const double atKilohertz = capturetest::biquadMagnitude (s.b0, s.b1, s.b2, s.a1, s.a2, 2.0 * M_PI * 1000.0 / 48000.0);
    EXPECT_NEAR (20.0 * std::log10 (atKilohertz), 0.0, 0.01);
}

TEST_F (CaptureBlockFilters, BiquadWorksInPlace)
{
    const Design d { LowPass, 3000.0f, 0.707f, 0.0f };
    // Running changes a section's history, so each way of running needs its own. The arithmetic is
    // the same, so the results must be exactly equal.
    BiquadSection a = designed (d), b = designed (d);
    auto input = capturetest::randomSignal (kBlockSize, 8);
    float separate[kBlockSize];
    runBiquadBlock (&a, input.data(), separate);
    runBiquadBlock (&b, input.data(), input.data());
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ (input[static_cast<size_t> (i)], separate[i]);
}

namespace
{
std::vector<float> runFir (BlockFirFilter& f, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); i += kBlockSize)
        runBlockFir (&f, input.data() + i, out.data() + i);
    return out;
}
} // namespace

TEST_F (CaptureBlockFilters, FreshBlockFirDelaysByOneSample)
{
    auto& f = state().g1Filter;
    initBlockFir (&f, kFilterTaps);
    // An index of 11 bits spans 2048 positions.
    EXPECT_EQ (f.indexBits, 11);
    std::vector<float> input (64, 0.0f);
    input[0] = 1.0f;
    const auto out = runFir (f, input);
    for (size_t n = 0; n < out.size(); ++n)
        EXPECT_EQ (out[n], n == 1 ? 1.0f : 0.0f) << n;
}

TEST_F (CaptureBlockFilters, LoadedBlockFirIsTheCausalConvolutionWithOneSampleDelay)
{
    auto& f = state().g1Filter;
    initBlockFir (&f, kFilterTaps);
    // The taps are loaded last one first: the final entry is h[0], the direct tap.
    const auto reversed = capturetest::randomSignal (kFilterTaps, 12, 0.1f);
    loadBlockFir (&f, reversed.data());

    const auto input = capturetest::randomSignal (4096, 13);
    const auto out = runFir (f, input);

    // h[k] = reversed[size - 1 - k]; taps k >= size - 16 are dropped.
    for (size_t t = 0; t < input.size(); t += 37)
    {
        // The sum is h[k] * input[t - 1 - k]. The test on t leaves out samples before the start,
        // so the output at t = 0 is zero. The last k, kFilterTaps - 17, reads reversed[16], the
        // first entry that counts.
        double y = 0.0;
        for (int k = 0; k <= kFilterTaps - 17; ++k)
            if (t >= static_cast<size_t> (k) + 1)
                y += static_cast<double> (reversed[static_cast<size_t> (kFilterTaps - 1 - k)]) * input[t - 1 - static_cast<size_t> (k)];
        ASSERT_NEAR (out[t], y, 1e-4) << t;
    }
}

TEST_F (CaptureBlockFilters, FirstSixteenReversedValuesHaveNoEffect)
{
    auto& a = state().g1Filter;
    auto& b = state().g2Filter;
    initBlockFir (&a, kFilterTaps);
    initBlockFir (&b, kFilterTaps);

    std::vector<float> reversed (kFilterTaps, 0.0f);
    reversed[kFilterTaps - 1] = 1.0f; // direct tap: one-sample delay
    loadBlockFir (&a, reversed.data());
    // Only the first block of entries differs between the two loads, by a value large enough to be
    // plain in the output if it were used.
    for (int i = 0; i < kBlockSize; ++i)
        reversed[static_cast<size_t> (i)] = 5.0f;
    loadBlockFir (&b, reversed.data());

    const auto input = capturetest::randomSignal (2048, 14);
    const auto outA = runFir (a, input);
    const auto outB = runFir (b, input);
    for (size_t n = 0; n < input.size(); ++n)
    {
        ASSERT_EQ (outA[n], outB[n]) << n;
        ASSERT_EQ (outA[n], n == 0 ? 0.0f : input[n - 1]) << n;
    }
}

TEST_F (CaptureBlockFilters, ResetBlockFirKeepsTheHistory)
{
    auto& f = state().g1Filter;
    initBlockFir (&f, kFilterTaps);
    std::vector<float> reversed (kFilterTaps, 0.0f);
    // This entry is h[2], which adds two samples to the filter's own delay of one.
    reversed[kFilterTaps - 3] = 1.0f; // three-sample delay
    loadBlockFir (&f, reversed.data());

    float block[kBlockSize] {};
    // The impulse sits in the last place of the block, so it has not come out yet when the reset
    // happens. With the loaded tap still in force it would appear at out[2] of the next block; the
    // reset brings back the one-sample delay, so it appears at out[0]. A cleared history would
    // give silence.
    block[15] = 1.0f;
    float out[kBlockSize];
    runBlockFir (&f, block, out);

    resetBlockFir (&f);
    const float silence[kBlockSize] {};
    runBlockFir (&f, silence, out);
    EXPECT_EQ (out[0], 1.0f); // the last sample of the previous block, through the identity tap
}

TEST_F (CaptureBlockFilters, BlockFirWorksInPlace)
{
    auto& f = state().g1Filter;
    initBlockFir (&f, kFilterTaps);
    const auto reversed = capturetest::randomSignal (kFilterTaps, 15, 0.1f);
    loadBlockFir (&f, reversed.data());
    auto& g = state().g2Filter;
    initBlockFir (&g, kFilterTaps);
    loadBlockFir (&g, reversed.data());

    auto input = capturetest::randomSignal (kBlockSize * 4, 16);
    // Computed before the loop below overwrites the input. There the earlier samples survive only
    // in the filter's own history, so this also shows that the filter does not look back into the
    // caller's buffer.
    const auto separate = runFir (f, input);
    for (size_t i = 0; i < input.size(); i += kBlockSize)
        runBlockFir (&g, input.data() + i, input.data() + i);
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_EQ (input[n], separate[n]);
}

TEST_F (CaptureBlockFilters, NeverInitialisedBlockFirGivesSilenceAndStaysInBounds)
{
    auto& f = state().deepG1Filter; // all zero, as at process start
    // 200 blocks are 3200 samples, more than the 2048 positions of an initialised filter's index.
    const auto input = capturetest::randomSignal (kBlockSize * 200, 17);
    const auto out = runFir (f, input);
    for (float v : out)
        ASSERT_EQ (v, 0.0f);
}
