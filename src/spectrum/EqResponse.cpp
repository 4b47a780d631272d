/*
 * Designs one equaliser band as a biquad and evaluates its response in decibels across a plot's
 * columns. A gain step selects entries from tables filled once by the EqGainTables constructor, so
 * a design needs just one sine and one cosine. The coefficients, already divided by a0, then go to
 * computeMagnitudeResponse, which finds each column's frequency and evaluates the filter there.
 * The design rate is fixed at 48 kHz while evaluation takes its own rate, so the two agree only
 * when 48000 is passed.
 */
#include "spectrum/EqResponse.h"

#include <cmath>

namespace spectrum
{
namespace
{
constexpr double kDecibelsPerStep = 0.3;
constexpr double kAmplitudeDivisor = 40.0; // dB -> A = 10^(dB / 40)
constexpr double kRootDivisor = 80.0; // sqrt (A)
constexpr float kRadiansPerHertz = 0.00013089969f; // 2 pi / 48000
constexpr double kTwoPi = 6.28318530717958;
constexpr float kPowerDecibels = 10.0f;
} // namespace

EqGainTables::EqGainTables() noexcept
{
    for (int i = 0; i < kEqGainSteps; ++i)
    {
        // Step 100 is 15 dB, so gain holds 10^0.375, about 2.371, and root holds 10^0.1875, about
        // 1.540.
        const auto db = (double) (i - kEqFlatGainStep) * kDecibelsPerStep;
        gain[(size_t) i] = (float) std::pow (10.0, db / kAmplitudeDivisor);
        root[(size_t) i] = (float) std::pow (10.0, db / kRootDivisor);
    }
}

int eqGainIndex (float gainStep) noexcept
{
    // This test must come first: NaN fails both comparisons below and would reach the integer
    // cast, which is undefined for it.
    if (! std::isfinite (gainStep))
        return kEqFlatGainStep;
    if (gainStep <= 0.0f)
        return 0;
    if (gainStep >= (float) (kEqGainSteps - 1))
        return kEqGainSteps - 1;
    return (int) gainStep;
}

BiquadCoefficients designEqBand (int band, float frequency, float gainStep, float q,
                                 const EqGainTables& tables) noexcept
{
    BiquadCoefficients c;
    const float w0 = frequency * kRadiansPerHertz;
    const auto sn = (float) std::sin ((double) w0);
    const auto cs = (float) std::cos ((double) w0);
    const float alpha = sn / (2.0f * q);
    const auto index = (size_t) eqGainIndex (gainStep);
    const float a = tables.gain[index];
    const float s = tables.root[index];

    switch (band)
    {
        case eqLowShelf:
        {
            const float a0 = (a + 1.0f) + (a - 1.0f) * cs + 2.0f * s * alpha;
            c.b0 = a * ((a + 1.0f) - (a - 1.0f) * cs + 2.0f * s * alpha) / a0;
            c.b1 = 2.0f * a * ((a - 1.0f) - (a + 1.0f) * cs) / a0;
            c.b2 = a * ((a + 1.0f) - (a - 1.0f) * cs - 2.0f * s * alpha) / a0;
            c.a1 = -2.0f * ((a - 1.0f) + (a + 1.0f) * cs) / a0;
            c.a2 = ((a + 1.0f) + (a - 1.0f) * cs - 2.0f * s * alpha) / a0;
            break;
        }
        case eqPeaking:
        {
            // At step 50 a is 1, so numerator and denominator match and the band is flat. At the
            // centre frequency the gain is a squared, hence the divisor of 40 rather than 20 in
            // the tables.
            const float a0 = 1.0f + alpha / a;
            c.b0 = (1.0f + alpha * a) / a0;
            c.b1 = -2.0f * cs / a0;
            c.b2 = (1.0f - alpha * a) / a0;
            c.a1 = c.b1;
            c.a2 = (1.0f - alpha / a) / a0;
            break;
        }
        case eqHighShelf:
        {
            const float a0 = (a + 1.0f) - (a - 1.0f) * cs + 2.0f * s * alpha;
            c.b0 = a * ((a + 1.0f) + (a - 1.0f) * cs + 2.0f * s * alpha) / a0;
            c.b1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cs) / a0;
            c.b2 = a * ((a + 1.0f) + (a - 1.0f) * cs - 2.0f * s * alpha) / a0;
            c.a1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * cs) / a0;
            c.a2 = ((a + 1.0f) - (a - 1.0f) * cs - 2.0f * s * alpha) / a0;
            break;
        }
        default:
            break;
    }
    return c;
}

float magnitudeDecibelsAt (const BiquadCoefficients& k, float frequency, float rate) noexcept
{
    const auto w = (float) ((double) frequency * kTwoPi / (double) rate);
    const auto c = (float) std::cos ((double) w);
    const auto s = (float) std::sin ((double) w);
    const float c2 = 2.0f * c * c - 1.0f;
    const float s2 = 2.0f * s * c;

    // The sine terms are added although z^-1 has a negative imaginary part; this conjugates both
    // polynomials alike and leaves the magnitude unchanged.
    const float nr = k.b0 + k.b1 * c + k.b2 * c2;
    const float ni = k.b1 * s + k.b2 * s2;
    const float dr = 1.0f + k.a1 * c + k.a2 * c2;
    const float di = k.a1 * s + k.a2 * s2;
    const float m = dr * dr + di * di;

    const float re = (nr * dr + ni * di) / m;
    const float im = (ni * dr - nr * di) / m;
    // The argument is already a squared magnitude, so the factor is 10, not 20. All-zero
    // coefficients give minus infinity.
    return kPowerDecibels * std::log10 (re * re + im * im);
}

float columnFrequency (int i, int n, double lowestFrequency, double highestFrequency) noexcept
{
    const auto l0 = std::log10 (lowestFrequency);
    const auto l1 = std::log10 (highestFrequency);
    // Dividing by n leaves the last column one step short of the highest frequency. From 20 to
    // 20000 Hz over 300 columns, column 100 is 200 Hz.
    const auto e = (float) (l0 + (double) i * (l1 - l0) / (double) n);
    return (float) std::pow (10.0, (double) e);
}

void computeMagnitudeResponse (const BiquadCoefficients& c, float* output, int n, float rate, double lowestFrequency,
                               double highestFrequency) noexcept
{
    for (int i = 0; i < n; ++i)
        output[i] = magnitudeDecibelsAt (c, columnFrequency (i, n, lowestFrequency, highestFrequency), rate);
}
} // namespace spectrum
