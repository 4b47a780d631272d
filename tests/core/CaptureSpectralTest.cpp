/*
 * Compares the single-precision spectral routines with slow double-precision references, closed
 * formulas and hand-worked values. The transform is checked first against a naive DFT, through
 * helpers that prepare the twiddle table and convert interleaved data. Power spectra, convolution,
 * the analytic signal, minimum-phase responses and smoothing follow with inputs whose results are
 * known. The last tests set output buffers to a marker value, so that a refused size or a failed
 * allocation can be seen to write nothing.
 */
#include "CaptureTestSupport.h"

#include "models/capture/Spectral.h"

using namespace capture;
using CaptureSpectral = capturetest::CaptureTest;

namespace
{
using Cd = std::complex<double>;

// Takes and returns n complex values as 2n floats, real part first. The twiddle table must be
// built for the same n and the radix must match it, so both are derived here from one argument.
std::vector<float> transformed (unsigned n, const std::vector<float>& interleaved, bool inverse)
{
    // The transforms take a writable pointer, so they get a copy and the caller's input stays as
    // it was.
    std::vector<float> table (2 * n), work (interleaved), out (2 * n);
    fftTwiddles (table.data(), static_cast<int> (n));
    if (inverse)
        fftInverse (static_cast<int> (n), work.data(), table.data(), out.data(), fftRadix (n));
    else
        fftForward (static_cast<int> (n), work.data(), table.data(), out.data(), fftRadix (n));
    return out;
}

std::vector<Cd> toComplexDouble (const std::vector<float>& interleaved)
{
    std::vector<Cd> v (interleaved.size() / 2);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = { interleaved[2 * k], interleaved[2 * k + 1] };
    return v;
}

// The worst error is divided by the largest expected value and not by each bin's own, so bins that
// are almost zero do not dominate. The expected data must not be all zero.
double maxRelativeError (const std::vector<float>& actual, const std::vector<Cd>& expected)
{
    double peak = 0.0, worst = 0.0;
    for (size_t k = 0; k < expected.size(); ++k)
    {
        peak = std::max (peak, std::abs (expected[k]));
        worst = std::max (worst, std::abs (Cd (actual[2 * k], actual[2 * k + 1]) - expected[k]));
    }
    return worst / peak;
}

/** Real cepstrum method in double precision: the minimum-phase response of a full-circle magnitude. */
std::vector<double> cepstralMinimumPhase (const std::vector<double>& magnitude)
{
    // The length must be even, because the folding below uses a middle element, and each magnitude
    // must be above 0 for the logarithm.
    const size_t n = magnitude.size();
    std::vector<Cd> logs (n);
    for (size_t k = 0; k < n; ++k)
        logs[k] = std::log (magnitude[k]);
    auto cep = capturetest::naiveDft (logs, +1);
    for (auto& c : cep)
        c /= static_cast<double> (n);
    // Folding makes the cepstrum one-sided: elements 0 and n/2 stay single, those between are
    // doubled, and the upper half stays zero. The forward transform then gives the log magnitude
    // as real part and the minimum phase as imaginary part.
    std::vector<Cd> folded (n);
    folded[0] = cep[0];
    folded[n / 2] = cep[n / 2];
    for (size_t k = 1; k < n / 2; ++k)
        folded[k] = 2.0 * cep[k];
    auto spectrum = capturetest::naiveDft (folded, -1);
    // The exponential turns log magnitude and phase back into an ordinary complex spectrum.
    for (auto& s : spectrum)
        s = std::exp (s);
    auto h = capturetest::naiveDft (spectrum, +1);
    std::vector<double> result (n);
    // The naive transform does not scale, so the inverse needs its 1/n here, as the cepstrum did
    // above.
    for (size_t k = 0; k < n; ++k)
        result[k] = h[k].real() / static_cast<double> (n);
    return result;
}
} // namespace

TEST_F (CaptureSpectral, ForwardAndInverseMatchNaiveDftForEverySize)
{
    // The sizes include powers of four (4, 16, 64) and others (8, 32, 128, 512, 2048), so both
    // kinds of last stage are exercised.
    for (unsigned n : { 4u, 8u, 16u, 32u, 64u, 128u, 512u, 2048u })
    {
        const auto input = capturetest::randomSignal (2 * n, n);
        const auto expected = capturetest::naiveDft (toComplexDouble (input), -1);
        EXPECT_LT (maxRelativeError (transformed (n, input, false), expected), 1e-5) << n;

        auto expectedInverse = capturetest::naiveDft (toComplexDouble (input), +1);
        // The reference is unscaled while fftInverse includes the factor 1/n, so the reference is
        // divided before comparing.
        for (auto& v : expectedInverse)
            v /= static_cast<double> (n);
        EXPECT_LT (maxRelativeError (transformed (n, input, true), expectedInverse), 1e-5) << n;
    }
}

TEST_F (CaptureSpectral, InverseOfForwardReturnsTheSignal)
{
    for (unsigned n : { 4096u, 8192u })
    {
        const auto input = capturetest::randomSignal (2 * n, n + 1);
        const auto back = transformed (n, transformed (n, input, false), true);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (back[i], input[i], 1e-5) << n << " " << i;
    }
}

TEST_F (CaptureSpectral, LastStageRadixFollowsThePowerOfFour)
{
    // 4096 is 4^6, so radix-4 stages cover it completely; 8192 is 2 * 4^6 and needs a final stage
    // of radix 2.
    EXPECT_EQ (fftRadix (4096), 4);
    EXPECT_EQ (fftRadix (8192), 2);
    EXPECT_EQ (fftRadix (16), 4);
    EXPECT_EQ (fftRadix (32), 2);
}

TEST_F (CaptureSpectral, PowerSpectrumOfImpulseAndSine)
{
    constexpr unsigned n = 8192;
    std::vector<float> impulse (n, 0.0f), out (n / 2);
    impulse[0] = 1.0f;
    ASSERT_EQ (powerSpectrum (impulse.data(), out.data(), static_cast<float> (n), 0), 1);
    for (float v : out)
        ASSERT_EQ (v, 1.0f);

    // The sine has exactly 300 periods in the block, so its energy stays in one bin. The magnitude
    // there is n/2 = 4096 and the power is its square; five bins away almost nothing may remain.
    constexpr unsigned bin = 300;
    std::vector<float> sine (n);
    for (unsigned i = 0; i < n; ++i)
        sine[i] = static_cast<float> (std::sin (2.0 * M_PI * bin * i / n));
    ASSERT_EQ (powerSpectrum (sine.data(), out.data(), static_cast<float> (n), 0), 1);
    EXPECT_NEAR (out[bin], (n / 2.0) * (n / 2.0), 1e-3 * (n / 2.0) * (n / 2.0));
    EXPECT_LT (out[bin + 5], 1e-3);

    // The last argument switches from power to magnitude, so the same peak now reads 4096.
    ASSERT_EQ (powerSpectrum (sine.data(), out.data(), static_cast<float> (n), 1), 1);
    EXPECT_NEAR (out[bin], n / 2.0, 1e-3 * n);
}

TEST_F (CaptureSpectral, ComplexSpectrumMatchesNaiveDft)
{
    constexpr unsigned n = 256;
    const auto input = capturetest::randomSignal (n, 21);
    std::vector<Cd> asComplex (n);
    for (unsigned i = 0; i < n; ++i)
        asComplex[i] = input[i];
    // Room for all n complex bins, not only the lower half that powerSpectrum returns.
    std::vector<float> out (2 * n);
    ASSERT_EQ (complexSpectrum (input.data(), out.data(), static_cast<float> (n)), 1);
    EXPECT_LT (maxRelativeError (out, capturetest::naiveDft (asComplex, -1)), 1e-5);
}

TEST_F (CaptureSpectral, ConvolutionMatchesDirectSum)
{
    // Evaluates to 256, a power of two.
    constexpr unsigned n = 300 > 256 ? 256 : 300;
    const auto a = capturetest::randomSignal (n, 22);
    const auto b = capturetest::randomSignal (n, 23);
    std::vector<float> out (n);
    ASSERT_EQ (fftConvolve (a.data(), b.data(), n, out.data()), 1);
    for (unsigned k = 0; k < n; ++k)
    {
        double sum = 0.0;
        // Sums only j up to k, which is the linear convolution cut to its first n outputs. A
        // circular one would add products from the end of the blocks.
        for (unsigned j = 0; j <= k; ++j)
            sum += static_cast<double> (a[j]) * b[k - j];
        ASSERT_NEAR (out[k], sum, 1e-4) << k;
    }
}

TEST_F (CaptureSpectral, ConvolutionWithDelayedImpulseDelaysTheSignal)
{
    constexpr unsigned n = 1024, delay = 100;
    const auto signal = capturetest::randomSignal (n, 24);
    std::vector<float> impulse (n, 0.0f), out (n);
    impulse[delay] = 1.0f;
    ASSERT_EQ (fftConvolve (signal.data(), impulse.data(), n, out.data()), 1);
    // The first 100 outputs must be zero: the last 100 samples of the signal drop off the end and
    // do not wrap round to the start.
    for (unsigned k = 0; k < n; ++k)
        ASSERT_NEAR (out[k], k < delay ? 0.0f : signal[k - delay], 1e-5) << k;
}

TEST_F (CaptureSpectral, AnalyticSignalOfCosineIsComplexExponential)
{
    constexpr unsigned n = 1024, bin = 37;
    std::vector<float> input (2 * n, 0.0f), out (2 * n);
    // Only the real parts are set; the imaginary parts stay 0. With 37 whole periods the result is
    // exactly cos + i sin, without effects at the block edges.
    for (unsigned i = 0; i < n; ++i)
        input[2 * i] = static_cast<float> (std::cos (2.0 * M_PI * bin * i / n));
    ASSERT_EQ (analyticSignal (n, input.data(), out.data()), 1);
    for (unsigned i = 0; i < n; ++i)
    {
        ASSERT_NEAR (out[2 * i], std::cos (2.0 * M_PI * bin * i / n), 1e-4) << i;
        ASSERT_NEAR (out[2 * i + 1], std::sin (2.0 * M_PI * bin * i / n), 1e-4) << i;
    }
}

TEST_F (CaptureSpectral, MinimumPhaseOfFlatMagnitudeIsUnitImpulse)
{
    constexpr unsigned n = 8192;
    // The magnitude covers the full circle of n bins, not just half. The logarithm of 1 is 0
    // everywhere, which leaves an undelayed impulse.
    const std::vector<float> ones (n, 1.0f);
    std::vector<float> out (n);
    ASSERT_EQ (minimumPhase (n, ones.data(), out.data()), 1);
    EXPECT_NEAR (out[0], 1.0f, 1e-5f);
    for (unsigned i = 1; i < n; ++i)
        ASSERT_NEAR (out[i], 0.0f, 1e-5f) << i;
}

TEST_F (CaptureSpectral, MinimumPhaseRebuildsAMinimumPhaseFilter)
{
    // 1 - 0.5 z^-1 + 0.2 z^-2 has both zeros inside the unit circle.
    constexpr unsigned n = 256;
    // The zeros are a complex pair whose product is 0.2, so each has a radius of about 0.447.
    const double h[] = { 1.0, -0.5, 0.2 };
    std::vector<float> magnitude (n);
    std::vector<double> magnitudeDouble (n);
    for (unsigned k = 0; k < n; ++k)
    {
        const double w = 2.0 * M_PI * k / n;
        magnitudeDouble[k] = std::abs (h[0] + h[1] * std::polar (1.0, -w) + h[2] * std::polar (1.0, -2 * w));
        magnitude[k] = static_cast<float> (magnitudeDouble[k]);
    }

    std::vector<float> out (n);
    ASSERT_EQ (minimumPhase (n, magnitude.data(), out.data()), 1);
    // Two independent references: the known coefficients, and the cepstrum method in double
    // precision.
    const auto reference = cepstralMinimumPhase (magnitudeDouble);
    for (unsigned i = 0; i < n; ++i)
    {
        // The index test comes first, so h is not read beyond its three elements.
        ASSERT_NEAR (out[i], i < 3 ? h[i] : 0.0, 1e-4) << i;
        ASSERT_NEAR (out[i], reference[i], 1e-4) << i;
    }
}

TEST_F (CaptureSpectral, MinimumPhaseTreatsZeroMagnitudeAsTinyNotInfinite)
{
    constexpr unsigned n = 512;
    std::vector<float> magnitude (n, 1.0f), out (n);
    // Bins 10 and n - 10 mirror each other. Both must change together, because the magnitude of a
    // real response is symmetric.
    magnitude[10] = magnitude[n - 10] = 0.0f;
    ASSERT_EQ (minimumPhase (n, magnitude.data(), out.data()), 1);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));

    // The rebuilt response keeps the magnitude, with the zero bins near e^-30.
    std::vector<float> power (n / 2);
    ASSERT_EQ (powerSpectrum (out.data(), power.data(), static_cast<float> (n), 1), 1);
    EXPECT_NEAR (power[100], 1.0f, 1e-3f);
    EXPECT_LT (power[10], 1e-3f);
}

TEST_F (CaptureSpectral, SmoothingKeepsAConstantSpectrum)
{
    constexpr unsigned n = 8192;
    const std::vector<float> constant (n / 2, 0.37f);
    // A weighted mean of equal values is that value whatever the weights or the exponent, so any
    // deviation points to wrong normalisation, above all where the band is cut off at the edges.
    for (float power : { 1.0f, 2.0f })
    {
        std::vector<float> out (n / 2, -1.0f);
        smoothSpectrum (constant.data(), out.data(), n, n, power, kSmoothingFraction);
        for (unsigned i = 0; i < n / 2; ++i)
            ASSERT_NEAR (out[i], 0.37f, 1e-6f) << power << " " << i;
    }
}

TEST_F (CaptureSpectral, SmoothingIsATriangularPowerMeanOverANarrowLogBand)
{
    constexpr unsigned n = 8192;
    const auto raw = capturetest::randomSignal (n / 2, 31);
    std::vector<float> in (n / 2);
    // The offset keeps every input positive.
    for (unsigned i = 0; i < n / 2; ++i)
        in[i] = std::abs (raw[i]) + 0.1f;

    std::vector<float> out (n / 2);
    smoothSpectrum (in.data(), out.data(), n, n, 2.0f, kSmoothingFraction);

    // The band never reaches below bin 2, so bins 0 and 1 take over its result.
    EXPECT_EQ (out[0], out[2]);
    EXPECT_EQ (out[1], out[2]);

    // Reference for one bin: weights rising from 0 one bin below the band to 1 at the centre and
    // falling to 0 one bin above it, on a log-frequency axis; a root-mean-square of the values.
    for (unsigned centre : { 100u, 1000u, 3000u })
    {
        // The band reaches 1/48 octave to each side. For centre 100 it spans 98.57 to 101.45,
        // rounded outward to bins 98 to 102.
        const double r = std::pow (2.0, 1.0 / 48.0);
        // The lower limit of 2 keeps lo - 1 at 1 or more, so the logarithms below are defined.
        const int lo = std::max (2, static_cast<int> (std::floor (centre / r)));
        const int hi = std::min (static_cast<int> (n / 2 - 1), static_cast<int> (std::ceil (centre * r)));
        double weighted = 0.0, weights = 0.0;
        for (int j = lo; j <= hi; ++j)
        {
            // For centre 100, bin 98 gets the weight log(98/97) / log(100/97), about 0.34, and the
            // centre gets exactly 1.
            const double w = j <= static_cast<int> (centre) ? std::log (j / (lo - 1.0)) / std::log (centre / (lo - 1.0))
                                                            : std::log ((hi + 1.0) / j) / std::log ((hi + 1.0) / centre);
            weighted += w * in[static_cast<size_t> (j)] * in[static_cast<size_t> (j)];
            weights += w;
        }
        EXPECT_NEAR (out[centre], std::sqrt (weighted / weights), 1e-5) << centre;
        // A narrow band: every output lies within the range of the bins around it.
        EXPECT_GE (out[centre], *std::min_element (in.begin() + lo, in.begin() + hi + 1) - 1e-6f);
        EXPECT_LE (out[centre], *std::max_element (in.begin() + lo, in.begin() + hi + 1) + 1e-6f);
    }
}

TEST_F (CaptureSpectral, HannWindowIsSineSquared)
{
    std::vector<float> v (64, 2.0f);
    hannWindow (v.data(), 64);
    EXPECT_EQ (v[0], 0.0f);
    // The window is sin²(πi/64), applied in place to the constant 2. Its peak falls on element 32,
    // and element 16 gives 2 * 0.5 = 1. A window built on 63 intervals would miss these values.
    EXPECT_NEAR (v[32], 2.0f, 1e-6f);
    EXPECT_NEAR (v[16], 1.0f, 1e-6f);
}

TEST_F (CaptureSpectral, SmallHelpersDoWhatTheySay)
{
    const float in[] = { 1.0f, 2.0f, 3.0f, -4.0f };
    float out[4];
    // The input is read as the two complex numbers 1 + 2i and 3 - 4i.
    realParts (2, in, out);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[1], 3.0f);
    negatedImagParts (2, in, out);
    EXPECT_EQ (out[0], -2.0f);
    EXPECT_EQ (out[1], 4.0f);

    const float magnitudes[] = { 0.0f, 1.0f };
    logMagnitude (2, magnitudes, out);
    // Zero has no finite logarithm, so it is replaced by the floor of -30.
    EXPECT_EQ (out[0], -30.0f);
    EXPECT_EQ (out[1], 0.0f);

    EXPECT_EQ (bitReverse32 (1u), 0x80000000u);
    EXPECT_EQ (bitReverse32 (0x0000000Fu), 0xF0000000u);

    const float mag[] = { 2.0f };
    const float phase[] = { static_cast<float> (M_PI / 2) };
    // Magnitude 2 at a quarter turn is 0 + 2i.
    polarToComplex (1, mag, phase, out);
    EXPECT_NEAR (out[0], 0.0f, 1e-6f);
    EXPECT_NEAR (out[1], 2.0f, 1e-6f);
}

TEST_F (CaptureSpectral, AllocationFailureSetsTheFlagAndWritesNothing)
{
    constexpr unsigned n = 64;
    std::vector<float> in (n, 1.0f), out (n, -7.0f);

    // Allows no work allocation at all. Each routine reports the failure through its return value
    // and through a flag of its own.
    setWorkAllocationLimit (0);
    EXPECT_EQ (powerSpectrum (in.data(), out.data(), static_cast<float> (n), 0), 0);
    EXPECT_EQ (state().spectrumAllocFailed, 1);
    EXPECT_EQ (minimumPhase (n, in.data(), out.data()), 0);
    EXPECT_EQ (state().minimumPhaseAllocFailed, 1);
    for (float v : out)
        ASSERT_EQ (v, -7.0f);
}

TEST_F (CaptureSpectral, SizesThatAreNotPowersOfTwoAreRefused)
{
    std::vector<float> in (100, 1.0f), out (100, -7.0f);
    // A refused size returns the same 0 as a failed allocation, and the output keeps its marker
    // value.
    EXPECT_EQ (powerSpectrum (in.data(), out.data(), 100.0f, 0), 0);
    EXPECT_EQ (minimumPhase (100, in.data(), out.data()), 0);
    EXPECT_EQ (out[0], -7.0f);
}
