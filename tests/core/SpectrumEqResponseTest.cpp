// Equaliser band maths: gain tables, the shelf and peaking designs against the cookbook
// formulas evaluated directly, and the per-column response.

#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "spectrum/EqResponse.h"

using namespace spectrum;

namespace
{
/** The cookbook biquad of a band in double precision, straight from the published formulas. */
struct DirectBiquad
{
    // Not normalised: a0 is kept as the formulas give it, so divide the other five by a0 before
    // comparing them with a designed band.
    double b0, b1, b2, a0, a1, a2;
};

// Takes f in Hz at a 48 kHz rate and the gain in dB; q must not be zero, as alpha divides by it.
// Every band other than the low shelf and the peak falls to the high shelf formulas.
DirectBiquad cookbook (int band, double f, double gainDb, double q)
{
    const auto pi = 3.14159265358979323846;
    // The square root of the band's linear gain, hence 40 and not 20: 15 dB gives 10^0.375 =
    // 2.3714, and its square, 5.623, is the full 15 dB.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto w0 = 2.0 * pi * f / 48000.0;
    const auto cs = std::cos (w0), sn = std::sin (w0);
    const auto alpha = sn / (2.0 * q);
    const auto sq = 2.0 * std::sqrt (a) * alpha;
    switch (band)
    {
        case eqLowShelf:
            return { a * ((a + 1) - (a - 1) * cs + sq), 2 * a * ((a - 1) - (a + 1) * cs),
                     a * ((a + 1) - (a - 1) * cs - sq), (a + 1) + (a - 1) * cs + sq,
                     -2 * ((a - 1) + (a + 1) * cs),     (a + 1) + (a - 1) * cs - sq };
        case eqPeaking:
            return { 1 + alpha * a, -2 * cs, 1 - alpha * a, 1 + alpha / a, -2 * cs, 1 - alpha / a };
        default:
            return { a * ((a + 1) + (a - 1) * cs + sq), -2 * a * ((a - 1) + (a + 1) * cs),
                     a * ((a + 1) + (a - 1) * cs - sq), (a + 1) - (a - 1) * cs + sq,
                     2 * ((a - 1) - (a + 1) * cs),      (a + 1) - (a - 1) * cs - sq };
    }
}

/** |H(e^jw)| in dB of a direct biquad at f Hz, 48 kHz. */
double directDecibels (const DirectBiquad& c, double f)
{
    const auto pi = 3.14159265358979323846;
    // This is z to the power -1 on the unit circle, so the b and a terms are plain polynomials in
    // it. A common factor a0 cancels in the quotient, which lets unnormalised coefficients go in
    // directly.
    const auto z1 = std::polar (1.0, -2.0 * pi * f / 48000.0);
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (c.a0 + c.a1 * z1 + c.a2 * z1 * z1);
    return 20.0 * std::log10 (std::abs (h));
}

const EqGainTables tables;
} // namespace

TEST (SpectrumEqResponse, GainTablesRunFromMinusToPlusFifteenDecibels)
{
    // Index i stands for (i - 50) x 0.3 dB. gain holds 10^(dB / 40) and root its square root, so
    // index 0, at -15 dB, reads 10^-0.375 = 0.4217 and 0.6494.
    EXPECT_FLOAT_EQ (tables.gain[0], 0.4216965f);
    EXPECT_FLOAT_EQ (tables.gain[50], 1.0f);
    EXPECT_FLOAT_EQ (tables.gain[100], 2.3713737f);
    EXPECT_FLOAT_EQ (tables.root[0], 0.6493816f);
    EXPECT_FLOAT_EQ (tables.root[50], 1.0f);
    EXPECT_FLOAT_EQ (tables.root[100], 1.5399265f);
    for (int i = 0; i < kEqGainSteps; ++i)
        EXPECT_NEAR (tables.root[(size_t) i] * tables.root[(size_t) i], tables.gain[(size_t) i], 1.0e-6f) << i;
}

TEST (SpectrumEqResponse, GainStepsAreTruncatedAndKeptOnTheTable)
{
    // Finite steps lose their fraction and are clamped to 0..100, so even 1.0e9 gives 100. NaN and
    // infinity go to 50, the 0 dB entry, instead of to an end.
    const std::pair<float, int> cases[] = { { 20.9f, 20 },   { 50.0f, 50 }, { 0.0f, 0 },
                                            { 100.0f, 100 }, { -3.0f, 0 },  { 101.5f, 100 },
                                            { 1.0e9f, 100 }, { NAN, 50 },   { INFINITY, 50 } };
    for (auto [step, index] : cases)
        EXPECT_EQ (eqGainIndex (step), index) << step;

    // Exact equality holds because the design looks its gain up by whole index without
    // interpolating: 20.9 and 20.0 both mean entry 20, which is -9 dB.
    const auto a = designEqBand (eqPeaking, 1000.0f, 20.9f, 1.0f, tables);
    const auto b = designEqBand (eqPeaking, 1000.0f, 20.0f, 1.0f, tables);
    EXPECT_EQ (a.b0, b.b0);
    EXPECT_EQ (a.a2, b.a2);
}

TEST (SpectrumEqResponse, TheDesignsMatchTheCookbookFormulas)
{
    const double frequencies[] = { 20.0, 95.0, 440.0, 1000.0, 3150.0, 9000.0, 19000.0 };
    for (int band : { 0, 1, 2 })
        for (float step : { 0.0f, 17.0f, 50.0f, 83.0f, 100.0f })
            for (float q : { 0.2f, 0.707f, 2.0f })
                for (float f : { 60.0f, 1000.0f, 12000.0f })
                {
                    const auto c = designEqBand (band, f, step, q, tables);
                    // Step 17 becomes -9.9 dB and step 83 becomes +9.9 dB. Keep the tested steps
                    // whole: the design truncates a fraction that this conversion would keep, and
                    // the two would then differ.
                    const auto direct = cookbook (band, f, ((double) step - 50.0) * 0.3, q);
                    // Same order as the designed array below, b0, b1, b2, a1, a2, since the loop
                    // compares them by index.
                    const double normalised[] = { direct.b0 / direct.a0, direct.b1 / direct.a0, direct.b2 / direct.a0,
                                                  direct.a1 / direct.a0, direct.a2 / direct.a0 };
                    const float designed[] = { c.b0, c.b1, c.b2, c.a1, c.a2 };
                    for (int k = 0; k < 5; ++k)
                        EXPECT_NEAR (designed[k], normalised[k], 1.0e-5)
                            << "coefficient " << k << " band " << band << " step " << step << " q " << q << " f " << f;

                    // The display works in float: near DC, where the poles crowd z = 1, that costs
                    // a few hundredths of a dB (a tenth of a pixel on the editor's plot).
                    for (auto probe : frequencies)
                        EXPECT_NEAR (magnitudeDecibelsAt (c, (float) probe, kEqSampleRate),
                                     directDecibels (direct, probe), probe < 100.0 ? 0.1 : 0.01)
                            << "band " << band << " step " << step << " q " << q << " f " << f << " at " << probe;
                }
}

TEST (SpectrumEqResponse, FlatGainMakesEveryBandTransparent)
{
    for (int band : { 0, 1, 2 })
    {
        // Step 50 is 0 dB, where the gain factor is 1 and the numerator equals the denominator.
        // After normalising, b0 is therefore 1 and the other b values match their a values,
        // whatever the frequency or q.
        const auto c = designEqBand (band, 800.0f, 50.0f, 0.9f, tables);
        EXPECT_NEAR (c.b0, 1.0f, 1.0e-6f) << band;
        EXPECT_FLOAT_EQ (c.b1, c.a1) << band;
        EXPECT_FLOAT_EQ (c.b2, c.a2) << band;
        for (float f : { 20.0f, 800.0f, 20000.0f })
            EXPECT_NEAR (magnitudeDecibelsAt (c, f, kEqSampleRate), 0.0f, 1.0e-4f) << band << " at " << f;
    }
}

TEST (SpectrumEqResponse, PeakingBandReachesItsGainAtItsFrequency)
{
    const auto boost = designEqBand (eqPeaking, 1000.0f, 100.0f, 1.0f, tables);
    const auto cut = designEqBand (eqPeaking, 1000.0f, 0.0f, 1.0f, tables);
    // At the centre frequency the response is the table gain squared, independent of q: 2.3714
    // squared is 5.623, or 15 dB, and the cut gives the reciprocal.
    EXPECT_NEAR (magnitudeDecibelsAt (boost, 1000.0f, kEqSampleRate), 15.0f, 1.0e-3f);
    EXPECT_NEAR (magnitudeDecibelsAt (cut, 1000.0f, kEqSampleRate), -15.0f, 1.0e-3f);
    EXPECT_NEAR (magnitudeDecibelsAt (boost, 20.0f, kEqSampleRate), 0.0f, 0.05f);
}

TEST (SpectrumEqResponse, ShelvesBoostTheirOwnEndAndLeaveTheOther)
{
    const auto low = designEqBand (eqLowShelf, 1000.0f, 100.0f, 0.707f, tables);
    EXPECT_NEAR (magnitudeDecibelsAt (low, 20.0f, kEqSampleRate), 15.0f, 0.1f);
    EXPECT_NEAR (magnitudeDecibelsAt (low, 20000.0f, kEqSampleRate), 0.0f, 0.1f);

    const auto high = designEqBand (eqHighShelf, 1000.0f, 100.0f, 0.707f, tables);
    EXPECT_NEAR (magnitudeDecibelsAt (high, 20.0f, kEqSampleRate), 0.0f, 0.1f);
    EXPECT_NEAR (magnitudeDecibelsAt (high, 20000.0f, kEqSampleRate), 15.0f, 0.2f);

    // An unknown band gives zero coefficients, unlike the reference above, whose default is the
    // high shelf. Zero is not the same as flat: a transparent band has b0 = 1.
    const auto none = designEqBand (7, 1000.0f, 100.0f, 0.707f, tables);
    EXPECT_EQ (none.b0, 0.0f);
    EXPECT_EQ (none.a2, 0.0f);
}

TEST (SpectrumEqResponse, ColumnsStandForALogarithmicAxis)
{
    // Column i of n stands for low x (high / low)^(i / n), so column 50 of 100 is 20 x 1000^0.5 =
    // 632.456 Hz. The division is by n, not n - 1, which leaves the last column short of the top:
    // column 99 is about 20.5 kHz on the axis to 22 kHz.
    EXPECT_FLOAT_EQ (columnFrequency (0, 100, 20.0, 20000.0), 20.0f);
    EXPECT_NEAR (columnFrequency (50, 100, 20.0, 20000.0), 632.456f, 0.01f);
    EXPECT_NEAR (columnFrequency (50, 100, 20.0, 22000.0), 20.0f * std::sqrt (1100.0f), 0.01f);
    EXPECT_LT (columnFrequency (99, 100, 20.0, 22000.0), 22000.0f);

    const auto peak = designEqBand (eqPeaking, 1000.0f, 100.0f, 1.0f, tables);
    float out[100];
    // Writes one value per column, so the buffer needs as many floats as the count passed. Each
    // checked column must agree with a single evaluation at columnFrequency, which ties the curve
    // to the same axis.
    computeMagnitudeResponse (peak, out, 100, kEqSampleRate, 20.0, 22000.0);
    for (int i : { 0, 37, 50, 99 })
        EXPECT_FLOAT_EQ (out[i], magnitudeDecibelsAt (peak, columnFrequency (i, 100, 20.0, 22000.0), kEqSampleRate))
            << i;
}
