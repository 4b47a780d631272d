/*
 * Tests the scaling of an impulse response to a common level. The gain is 1 / sqrt (max * min) of
 * the spectrum magnitudes between two fixed bins, so after scaling the largest and smallest
 * multiply to 1. normalizeImpulseResponse is run on whole buffers and changes them in place, while
 * impulseResponseLevelGain is fed hand-made spectra to probe single bins. Buffers hold the last
 * sample first, so time zero sits at index kTaps - 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "spectrum/IRNormalizer.h"

namespace
{
constexpr int kTaps = FFTHelper::kImpulseTaps;
constexpr int kSize = FFTHelper::kTransformSize;

/** Band magnitudes of a buffer (last sample first) by a naive DFT in double precision. */
std::vector<double> naiveBandMagnitudes (const std::vector<float>& buffer)
{
    std::vector<double> result;
    for (int k = kIRLevelBandFirstBin; k <= kIRLevelBandLastBin; ++k)
    {
        std::complex<double> sum;
        // Samples past kTaps count as zero, so the sum stops there. Taking k * n modulo kSize
        // keeps the angle within one turn, which leaves the phase unchanged and avoids losing
        // precision on large angles.
        for (int n = 0; n < kTaps; ++n)
            sum += static_cast<double> (buffer[static_cast<size_t> (kTaps - 1 - n)])
                   * std::polar (1.0, -2.0 * M_PI * static_cast<double> ((static_cast<long> (k) * n) % kSize) / kSize);
        result.push_back (std::abs (sum));
    }
    return result;
}

/** A decaying random response, as an imported cabinet file might hold. */
std::vector<float> decayingResponse (unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> dist (0.0f, 1.0f);
    std::vector<float> timeOrder (kTaps);
    // The envelope falls to 1/e, about 0.37, after 300 samples.
    for (int i = 0; i < kTaps; ++i)
        timeOrder[static_cast<size_t> (i)] = amplitude * dist (rng) * std::exp (-static_cast<float> (i) / 300.0f);

    std::vector<float> buffer (kTaps);
    for (int i = 0; i < kTaps; ++i)
        buffer[static_cast<size_t> (kTaps - 1 - i)] = timeOrder[static_cast<size_t> (i)];
    return buffer;
}

/** x[0] = scale, x[64] = scale x echo, in buffer order: band magnitudes run from
    scale x (1 - echo) to scale x (1 + echo), both reached inside the band. */
std::vector<float> echoResponse (float scale, float echo)
{
    std::vector<float> buffer (kTaps, 0.0f);
    buffer[kTaps - 1] = scale;
    // The echo comes 64 samples after time zero, so the magnitude ripple repeats every kSize / 64
    // bins. A much shorter delay would widen the ripple, and the band could miss an extreme.
    buffer[kTaps - 1 - 64] = scale * echo;
    return buffer;
}
} // namespace

TEST (NormalizeIR, GainMatchesNaiveDftOverTheBand)
{
    FFTHelper fft (kTaps, kSize);
    for (unsigned seed : { 5u, 6u })
    {
        auto buffer = decayingResponse (seed, 0.3f);
        // Kept because the call overwrites the buffer.
        const auto original = buffer;
        const auto magnitudes = naiveBandMagnitudes (buffer);
        const double mMax = *std::max_element (magnitudes.begin(), magnitudes.end());
        const double mMin = *std::min_element (magnitudes.begin(), magnitudes.end());
        const double expectedGain = 1.0 / std::sqrt (mMax * mMin);

        ASSERT_TRUE (normalizeImpulseResponse (fft, buffer.data(), kTaps));
        // The tolerance is relative, with a tiny floor for samples close to zero in the decayed
        // tail.
        for (int i = 0; i < kTaps; ++i)
            ASSERT_NEAR (buffer[static_cast<size_t> (i)], original[static_cast<size_t> (i)] * expectedGain,
                         1e-4 * std::abs (original[static_cast<size_t> (i)] * expectedGain) + 1e-12)
                << "seed " << seed << " sample " << i;
    }
}

TEST (NormalizeIR, UnitImpulseStaysUnchanged)
{
    FFTHelper fft (kTaps, kSize);
    std::vector<float> buffer (kTaps, 0.0f);
    // A lone 1 at time zero has magnitude 1 in each bin, so the gain is 1 / sqrt (1 * 1) = 1.
    buffer[kTaps - 1] = 1.0f;
    ASSERT_TRUE (normalizeImpulseResponse (fft, buffer.data(), kTaps));
    EXPECT_EQ (buffer[kTaps - 1], 1.0f);
    for (int i = 0; i < kTaps - 1; ++i)
        ASSERT_EQ (buffer[static_cast<size_t> (i)], 0.0f);
}

TEST (NormalizeIR, BandRangeSetsTheGain)
{
    struct Case
    {
        float scale;
        double expectedGain;
    };
    // echo 0.6: magnitudes 0.4 .. 1.6 times the scale; scale 1.25 gives 0.5 .. 2.0 (gain 1),
    // scale 2.5 gives 1.0 .. 4.0 (gain 0.5).
    const Case cases[] = { { 1.25f, 1.0 }, { 2.5f, 0.5 } };

    FFTHelper fft (kTaps, kSize);
    for (const auto& c : cases)
    {
        auto buffer = echoResponse (c.scale, 0.6f);
        ASSERT_TRUE (normalizeImpulseResponse (fft, buffer.data(), kTaps));
        // Dividing the time-zero sample by its known input value recovers the gain that was
        // applied.
        EXPECT_NEAR (buffer[kTaps - 1] / c.scale, c.expectedGain, 1e-5) << c.scale;
    }
}

TEST (NormalizeIR, ResultDoesNotDependOnInputLevel)
{
    FFTHelper fft (kTaps, kSize);
    auto quiet = decayingResponse (9, 0.1f);
    auto loud = quiet;
    // Doubling is exact in binary floating point, so it adds no rounding error of its own: the
    // magnitudes double and the gain halves.
    for (auto& v : loud)
        v *= 2.0f;

    ASSERT_TRUE (normalizeImpulseResponse (fft, quiet.data(), kTaps));
    ASSERT_TRUE (normalizeImpulseResponse (fft, loud.data(), kTaps));
    for (int i = 0; i < kTaps; ++i)
    {
        const float q = quiet[static_cast<size_t> (i)];
        // Allows a difference of one representable float step next to q; for q = 0.5, nextafter
        // moves towards 2.
        ASSERT_LE (std::abs (loud[static_cast<size_t> (i)] - q), std::abs (std::nextafter (q, 2.0f * q + 1.0f) - q)) << i;
    }
}

TEST (NormalizeIR, OnlyTheFirstCountSamplesAreScaled)
{
    FFTHelper fft (kTaps, kSize);
    auto buffer = decayingResponse (8, 0.4f);
    auto fullyScaled = buffer;
    ASSERT_TRUE (normalizeImpulseResponse (fft, fullyScaled.data(), kTaps));

    const auto original = buffer;
    // A count of 1 limits what is written, not what is analysed: buffer[0] can match the full run
    // only if the gain still comes from the whole response. The buffer must therefore hold kTaps
    // samples even for a small count.
    ASSERT_TRUE (normalizeImpulseResponse (fft, buffer.data(), 1));
    EXPECT_EQ (buffer[0], fullyScaled[0]);
    for (int i = 1; i < kTaps; ++i)
        ASSERT_EQ (buffer[static_cast<size_t> (i)], original[static_cast<size_t> (i)]) << i;
}

TEST (NormalizeIR, BinsOutsideTheBandNeverInfluenceTheGain)
{
    std::vector<Complex> spectrum (kSize, Complex { 1.0f, 0.0f });
    // These two bins touch the band on either side. Counting the first would pull the gain down to
    // 1 / sqrt (100 * 1) = 0.1, and counting the second would make the minimum zero and refuse the
    // spectrum.
    spectrum[kIRLevelBandFirstBin - 1] = { 100.0f, 0.0f };
    spectrum[kIRLevelBandLastBin + 1] = { 0.0f, 0.0f };
    const auto gain = impulseResponseLevelGain (spectrum.data());
    ASSERT_TRUE (gain.has_value());
    EXPECT_DOUBLE_EQ (*gain, 1.0);

    // The first bin belongs to the band, and a purely imaginary value counts by its magnitude: 1 /
    // sqrt (4 * 1) = 0.5.
    spectrum[kIRLevelBandFirstBin] = { 0.0f, 4.0f };
    EXPECT_NEAR (*impulseResponseLevelGain (spectrum.data()), 0.5, 1e-12);
}

TEST (NormalizeIR, ZeroMagnitudeInTheBandIsRefused)
{
    std::vector<Complex> spectrum (kSize, Complex { 1.0f, 0.0f });
    // One zero bin makes the minimum zero, and the gain formula would then divide by zero.
    spectrum[500] = { 0.0f, 0.0f };
    EXPECT_FALSE (impulseResponseLevelGain (spectrum.data()).has_value());
}

TEST (NormalizeIR, SilentOrBrokenInputIsRefusedAndLeftUnchanged)
{
    FFTHelper fft (kTaps, kSize);

    std::vector<std::vector<float>> inputs;
    inputs.emplace_back (kTaps, 0.0f);
    // The samples are not zero, but their squares near 1e-60 lie far below the smallest positive
    // float, about 1.4e-45.
    inputs.push_back (decayingResponse (3, 1e-30f)); // band powers underflow to zero
    auto withNan = decayingResponse (4, 0.5f);
    // One bad sample is enough, since each bin sums over the whole response.
    withNan[100] = std::numeric_limits<float>::quiet_NaN();
    inputs.push_back (withNan);
    auto withInf = decayingResponse (4, 0.5f);
    withInf[kTaps - 1] = std::numeric_limits<float>::infinity();
    inputs.push_back (withInf);

    for (size_t c = 0; c < inputs.size(); ++c)
    {
        auto buffer = inputs[c];
        EXPECT_FALSE (normalizeImpulseResponse (fft, buffer.data(), kTaps)) << c;
        for (int i = 0; i < kTaps; ++i)
        {
            const float before = inputs[c][static_cast<size_t> (i)];
            const float after = buffer[static_cast<size_t> (i)];
            // NaN differs from itself, so an untouched NaN needs its own test; infinity compares
            // equal.
            ASSERT_TRUE (before == after || (std::isnan (before) && std::isnan (after))) << c << " " << i;
        }
    }
}
