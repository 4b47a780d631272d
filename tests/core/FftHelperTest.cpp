/*
 * Checks FFTHelper's forward transform against a slow direct DFT and against inputs whose spectrum
 * is known beforehand, such as silence and single impulses. The transform reads its input
 * backwards, so the last buffer sample counts as time zero. The pointer it returns refers to a
 * buffer that the helper reuses, so a spectrum needed after another call has to be copied. The
 * last two tests look at the lookup tables and run the butterfly and reordering stages by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "spectrum/FFTHelper.h"

namespace
{
constexpr int kTaps = FFTHelper::kImpulseTaps;
constexpr int kSize = FFTHelper::kTransformSize;

/** Reference DFT in double precision of the samples in buffer order (last sample first),
    zero-padded to the transform length: the spectrum FFTHelper promises. Every `step`-th bin. */
std::vector<std::complex<double>> naiveSpectrum (const std::vector<float>& buffer, int step)
{
    // One full turn of cosine and negated sine, the negation giving the forward transform's
    // exponent. Looking values up keeps trigonometry out of the inner loop.
    std::vector<double> cosines (kSize), sines (kSize);
    for (int m = 0; m < kSize; ++m)
    {
        cosines[static_cast<size_t> (m)] = std::cos (2.0 * M_PI * m / kSize);
        sines[static_cast<size_t> (m)] = -std::sin (2.0 * M_PI * m / kSize);
    }

    const float* x = buffer.data();
    const double* c = cosines.data();
    const double* s = sines.data();
    // Bins skipped by the step stay zero, so a caller must compare with the same step.
    std::vector<std::complex<double>> result (kSize);
    for (int k = 0; k < kSize; k += step)
    {
        double re = 0.0, im = 0.0;
        int index = 0;
        for (int n = 0; n < kTaps; ++n)
        {
            const double v = x[kTaps - 1 - n];
            re += v * c[index];
            im += v * s[index];
            // Keeps index equal to k * n modulo the size without forming the product. The mask
            // works only for a power of two: with size 8 and k = 3, index runs 0, 3, 6, 1.
            index = (index + k) & (kSize - 1);
        }
        result[static_cast<size_t> (k)] = { re, im };
    }
    return result;
}

std::vector<float> randomBuffer (unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> buffer (kTaps);
    for (auto& v : buffer)
        v = dist (rng);
    return buffer;
}
} // namespace

TEST (FftHelper, MatchesNaiveDftOnRandomInputs)
{
    FFTHelper fft (kTaps, kSize);

    // Every bin of one input, every seventh bin of two more.
    for (unsigned seed : { 1u, 2u, 3u })
    {
        // The direct sum costs one pass over the taps per bin, so only the first seed pays for all
        // bins.
        const int step = seed == 1 ? 1 : 7;
        const auto buffer = randomBuffer (seed);
        const auto expected = naiveSpectrum (buffer, step);
        const Complex* actual = fft.forwardTransform (buffer.data());

        double peak = 0.0, errorEnergy = 0.0, energy = 0.0, worst = 0.0;
        for (int k = 0; k < kSize; k += step)
        {
            const auto e = expected[static_cast<size_t> (k)];
            const std::complex<double> a (actual[k].re, actual[k].im);
            peak = std::max (peak, std::abs (e));
            worst = std::max (worst, std::abs (a - e));
            errorEnergy += std::norm (a - e);
            energy += std::norm (e);
        }

        // The worst error is measured against the highest peak, not against its own bin, because a
        // bin close to zero would make a tiny error look huge.
        EXPECT_LT (worst / peak, 1e-4) << "seed " << seed;
        // The error's RMS relative to the spectrum's, which catches a small error spread over many
        // bins.
        EXPECT_LT (std::sqrt (errorEnergy / energy), 1e-4) << "seed " << seed;
    }
}

TEST (FftHelper, SilentInputGivesZeroBins)
{
    FFTHelper fft (kTaps, kSize);
    const std::vector<float> zeros (kTaps, 0.0f);
    const Complex* spectrum = fft.forwardTransform (zeros.data());
    for (int k = 0; k < kSize; ++k)
    {
        ASSERT_EQ (spectrum[k].re, 0.0f) << k;
        ASSERT_EQ (spectrum[k].im, 0.0f) << k;
    }
}

TEST (FftHelper, ImpulseInLastSampleGivesFlatUnitSpectrum)
{
    FFTHelper fft (kTaps, kSize);
    std::vector<float> buffer (kTaps, 0.0f);
    // The last sample is time zero, where the exponent is 0 for every k, so each bin is 1 + 0i.
    buffer[kTaps - 1] = 1.0f;
    const Complex* spectrum = fft.forwardTransform (buffer.data());
    for (int k = 0; k < kSize; ++k)
    {
        ASSERT_FLOAT_EQ (spectrum[k].re, 1.0f) << k;
        ASSERT_NEAR (spectrum[k].im, 0.0f, 1e-6f) << k;
    }
}

TEST (FftHelper, ImpulseInFirstSampleGivesUnitMagnitudeWithLinearPhase)
{
    FFTHelper fft (kTaps, kSize);
    std::vector<float> buffer (kTaps, 0.0f);
    buffer[0] = 1.0f;
    const Complex* spectrum = fft.forwardTransform (buffer.data());
    for (int k = 0; k < kSize; k += 37)
    {
        // The first sample is delayed by kTaps - 1, which turns bin k by that many k-steps. Whole
        // turns are removed in integers, before the angle is formed, to keep it small and precise.
        const std::complex<double> expected = std::polar (1.0, -2.0 * M_PI * ((k * (kTaps - 1)) % kSize) / kSize);
        EXPECT_NEAR (spectrum[k].re, expected.real(), 1e-4) << k;
        EXPECT_NEAR (spectrum[k].im, expected.imag(), 1e-4) << k;
    }
}

TEST (FftHelper, BinZeroIsTheSumOfTheSamplesWithNoImaginaryPart)
{
    FFTHelper fft (kTaps, kSize);
    const auto buffer = randomBuffer (7);
    double sum = 0.0;
    for (float v : buffer)
        sum += v;

    const Complex* spectrum = fft.forwardTransform (buffer.data());
    EXPECT_NEAR (spectrum[0].re, sum, 1e-3);
    // Exactly zero, not just near it: bin zero of a real input adds up real values only.
    EXPECT_EQ (spectrum[0].im, 0.0f);
}

TEST (FftHelper, RepeatedCallsReturnTheSameValuesInTheSameBuffer)
{
    FFTHelper fft (kTaps, kSize);
    const auto first = randomBuffer (3);
    const auto other = randomBuffer (4);

    const Complex* a = fft.forwardTransform (first.data());
    // The second transform overwrites what a points to, so the first result must be saved here.
    const std::vector<Complex> copy (a, a + kSize);
    fft.forwardTransform (other.data());
    const Complex* b = fft.forwardTransform (first.data());

    EXPECT_EQ (a, b);
    EXPECT_EQ (b, fft.getSpectrum());
    for (int k = 0; k < kSize; ++k)
    {
        ASSERT_EQ (copy[static_cast<size_t> (k)].re, b[k].re) << k;
        ASSERT_EQ (copy[static_cast<size_t> (k)].im, b[k].im) << k;
    }
}

TEST (FftHelper, TablesFollowTheBitReversalRules)
{
    FFTHelper fft (kTaps, kSize);
    // Indices reversed over 7 bits: 1 (0000001) becomes 64 (1000000), 3 becomes 96, and 8 is the
    // middle bit and stays 8.
    const int16_t expectedStart[] = { 0, 64, 32, 96, 16, 80, 48, 112, 8 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (fft.getBitReverseTable()[i], expectedStart[i]);
    EXPECT_EQ (fft.getBitReverseTable()[127], 127);

    // Twiddles are stored in bit-reversed order of angle, so entries 0 to 3 stand at 0, 90, 45 and
    // 135 degrees.
    const Complex* tw = fft.getTwiddles();
    EXPECT_EQ (tw[0].re, 1.0f);
    EXPECT_EQ (tw[0].im, 0.0f);
    // The cosine of a rounded pi / 2 is this tiny value, not zero, and the table keeps it.
    EXPECT_FLOAT_EQ (tw[1].re, 6.123234e-17f);
    EXPECT_EQ (tw[1].im, 1.0f);
    EXPECT_EQ (tw[2].re, 0.70710677f);
    EXPECT_EQ (tw[2].im, 0.70710677f);
    EXPECT_EQ (tw[3].re, -0.70710677f);
    EXPECT_EQ (tw[3].im, 0.70710677f);
}

TEST (FftHelper, PassesAndPermutationAloneGiveTheSameSpectrum)
{
    FFTHelper fft (kTaps, kSize);
    const auto buffer = randomBuffer (11);
    const Complex* expected = fft.forwardTransform (buffer.data());
    const std::vector<Complex> reference (expected, expected + kSize);

    // Entries past the taps stay zero and form the padding up to the transform size.
    std::vector<Complex> data (kSize, Complex { 0.0f, 0.0f });
    for (int j = 0; j < kTaps; ++j)
        data[static_cast<size_t> (j)] = { buffer[static_cast<size_t> (kTaps - 1 - j)], 0.0f };

    FFTHelper::butterflyPasses (data.data(), fft.getTwiddles(), kSize);
    // The passes leave the bins in bit-reversed order, so the permutation has to come after them
    // to put bin k at index k.
    FFTHelper::bitReversePermute (data.data(), fft.getBitReverseTable(), kSize);

    for (int k = 0; k < kSize; ++k)
    {
        ASSERT_NEAR (data[static_cast<size_t> (k)].re, reference[static_cast<size_t> (k)].re, 1e-5f) << k;
        ASSERT_NEAR (data[static_cast<size_t> (k)].im, reference[static_cast<size_t> (k)].im, 1e-5f) << k;
    }
}
