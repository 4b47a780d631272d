// Impulse-response curve maths: dB spectra, the dB axis top, the column scan on the log axis,
// the 600-value device curve and the cut-response tables.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "spectrum/FFTHelper.h"
#include "spectrum/SpectrumCurve.h"

using namespace spectrum;

namespace
{
constexpr int kBins = FFTHelper::kTransformSize / 2;

/** A dB buffer of kBins values where bin i reads value (i). */
template <typename F> std::vector<float> binsOf (F value, int count = kBins)
{
    std::vector<float> db ((size_t) count);
    for (int i = 0; i < count; ++i)
        db[(size_t) i] = value (i);
    return db;
}

std::vector<int> valuesOf (const juce::Array<juce::int16>& a)
{
    std::vector<int> v;
    for (auto x : a)
        v.push_back (x);
    return v;
}

double cutRule (bool lowCut, int row, double column)
{
    const auto pi = 3.14159265358979323846;
    const auto fk = 20.0 * std::pow (1100.0, column / 599.0);
    const auto fc = lowCut ? 20.0 * std::pow (50.0, row / 100.0) : 5000.0 * std::pow (4.0, row / 100.0);
    const auto wk = std::tan (pi * fk / 48000.0), wc = std::tan (pi * fc / 48000.0);
    const auto ratio = lowCut ? wc / wk : wk / wc;
    return -10.0 * std::log10 (1.0 + ratio * ratio);
}
} // namespace

TEST (SpectrumCurve, CutTablesHoldTheFirstOrderResponsesAtTheirTellingValues)
{
    EXPECT_NEAR (lowCutResponseRow (0)[0], -3.0103f, 1.0e-4f);
    EXPECT_NEAR (lowCutResponseRow (100)[0], -33.994f, 1.0e-3f);
    EXPECT_NEAR (highCutResponseRow (0)[599], -27.004f, 1.0e-3f);
    EXPECT_NEAR (highCutResponseRow (100)[599], -7.112f, 1.0e-3f);
    EXPECT_NEAR (lowCutFrequency (50), 141.42, 0.01);
    EXPECT_NEAR (highCutFrequency (50), 10000.0, 1.0e-6);
    EXPECT_NEAR (cutTableFrequency (599), 22000.0, 1.0e-6);

    for (int row : { 0, 1, 37, 50, 99, 100 })
        for (int column : { 0, 1, 123, 300, 598, 599 })
        {
            EXPECT_NEAR (lowCutResponseRow (row)[column], cutRule (true, row, column), 1.0e-5) << row << "," << column;
            EXPECT_NEAR (highCutResponseRow (row)[column], cutRule (false, row, column), 1.0e-5)
                << row << "," << column;
        }
}

TEST (SpectrumCurve, CutRowsOutsideTheTablesAreKeptAtTheirEnds)
{
    EXPECT_EQ (lowCutResponseRow (101), lowCutResponseRow (100));
    EXPECT_EQ (lowCutResponseRow (255), lowCutResponseRow (100));
    EXPECT_EQ (highCutResponseRow (-4), highCutResponseRow (0));
}

TEST (SpectrumCurve, CutRowsAreSpreadOverThePlotsColumnsByFrequency)
{
    const auto* row = highCutResponseRow (20);

    // 599 columns: column k is table column k.
    std::vector<float> same (599);
    cutCurveForWidth (row, 599, same.data());
    for (int k : { 0, 1, 300, 598 })
        EXPECT_EQ (same[(size_t) k], row[k]) << k;

    // Twice as many: even columns hit table columns, odd ones lie halfway between.
    std::vector<float> twice (1198);
    cutCurveForWidth (row, 1198, twice.data());
    EXPECT_EQ (twice[400], row[200]);
    EXPECT_FLOAT_EQ (twice[401], 0.5f * (row[200] + row[201]));
    EXPECT_FLOAT_EQ (twice[1197], 0.5f * (row[598] + row[599]));

    // A 463-column plot (the 500-pixel page) still reaches the top of the axis: its last
    // column stands for 20 x 1100^(462/463) Hz, about 21.7 kHz.
    std::vector<float> page (463);
    cutCurveForWidth (row, 463, page.data());
    const auto lastColumnHz = 20.0 * std::pow (1100.0, 462.0 / 463.0);
    const auto tableColumn = 599.0 * std::log (lastColumnHz / 20.0) / std::log (1100.0);
    EXPECT_NEAR (page.back(), cutRule (false, 20, tableColumn), 0.05);
}

TEST (SpectrumCurve, LevelOffsetRunsFromMinusTwelveToTwelveDecibels)
{
    const std::pair<int, double> cases[] = { { 0, -12.0 },  { 25, -6.0 },  { 50, 0.0 },
                                             { 100, 12.0 }, { 255, 12.0 }, { -3, -12.0 } };
    for (auto [level, db] : cases)
        EXPECT_NEAR (levelOffsetDecibels (level), db, 1.0e-6) << level;
}

TEST (SpectrumCurve, DecibelsOfAUnitImpulseAreZeroAndSilentBinsDoNotCountAsPeak)
{
    std::vector<Complex> spectrum (FFTHelper::kTransformSize, Complex { 1.0f, 0.0f });
    spectrum[3] = { 0.0f, 0.0f };
    spectrum[4] = { 0.0f, 10.0f };
    std::vector<float> db (kBins);
    const auto peak = decibelsOfSpectrum (spectrum.data(), FFTHelper::kTransformSize, db.data());

    EXPECT_FLOAT_EQ (db[0], 0.0f);
    EXPECT_TRUE (std::isinf (db[3]) && db[3] < 0.0f);
    EXPECT_FLOAT_EQ (db[4], 20.0f);
    EXPECT_FLOAT_EQ (peak, 20.0f);

    std::vector<Complex> silent (FFTHelper::kTransformSize, Complex { 0.0f, 0.0f });
    EXPECT_EQ (decibelsOfSpectrum (silent.data(), FFTHelper::kTransformSize, db.data()), kNoPeak);
}

TEST (SpectrumCurve, AxisTopIsTheFirstTenDecibelStepAtOrAboveThePeak)
{
    const std::pair<float, float> cases[] = { { kNoPeak, 20.0f },
                                              { -40.0f, 20.0f },
                                              { 20.0f, 20.0f },
                                              { 20.5f, 30.0f },
                                              { 30.0f, 30.0f },
                                              { 71.0f, 80.0f },
                                              { std::numeric_limits<float>::infinity(), 20.0f },
                                              { std::numeric_limits<float>::quiet_NaN(), 20.0f } };
    for (auto [peak, top] : cases)
        EXPECT_EQ (topDecibelsForPeak (peak), top) << peak;
}

TEST (SpectrumCurve, ColumnScanOnTheSystemAxisTakesBinSixFirstAndEndsAtBin7422)
{
    // Each bin reads its own index, so a column's value is the last bin it took.
    const auto db = binsOf ([] (int i) { return (float) i; });
    std::vector<float> values (kCurveColumnCount);
    bool hasBin[kCurveColumnCount];
    scanColumns (db.data(), kBins, kImpulseNyquist, kAxisLowestFrequency, kAxisFrequencySpan, kCurveColumnCount,
                 values.data(), hasBin);

    EXPECT_TRUE (hasBin[0]);
    EXPECT_EQ (values[0], 6.0f);
    EXPECT_EQ (values[599], 7422.0f);

    int empty = 0, lastEmpty = -1, firstEmpty = kCurveColumnCount;
    for (int j = 0; j < kCurveColumnCount; ++j)
        if (! hasBin[j])
        {
            ++empty;
            EXPECT_EQ (values[(size_t) j], kEmptyColumn);
            firstEmpty = std::min (firstEmpty, j);
            lastEmpty = j;
        }
    EXPECT_EQ (empty, 138);
    EXPECT_GE (firstEmpty, 1);
    EXPECT_LE (lastEmpty, 214);
}

TEST (SpectrumCurve, CurveColumnsFillAnInnerGapOnAStraightLine)
{
    // Sixteen bins 1 Hz apart, axis 2.5 .. 16 Hz over 8 columns: the column edges are 2.5,
    // 3.15, 3.98, 5.02, 6.32, 7.98, 10.06, 12.69; column 2 gets no bin. Bin i reads 2i - 10 dB,
    // so the columns read -6, -4, (gap), 0, 2, 4, 10, 14 and the gap takes -2.
    const auto db = binsOf ([] (int i) { return 2.0f * (float) i - 10.0f; }, 16);
    const auto out = curveColumns (db.data(), 16, 16.0f, 2.5f, 13.5f, 8, 100);
    EXPECT_EQ (valuesOf (out), (std::vector<int> { 0, 10, 20, 30, 40, 50, 80, 100 }));
}

TEST (SpectrumCurve, CurveColumnsGiveLeadingEmptyColumnsTheFirstValue)
{
    // Axis from 2 Hz: column 0 ends at bin 2 exactly and holds nothing. Columns read
    // (gap), -6, -4, -2, 0, 4, 8, 14.
    const auto db = binsOf ([] (int i) { return 2.0f * (float) i - 10.0f; }, 16);
    const auto out = curveColumns (db.data(), 16, 16.0f, 2.0f, 14.0f, 8, 100);
    EXPECT_EQ (valuesOf (out), (std::vector<int> { 0, 0, 10, 20, 30, 50, 70, 100 }));
}

TEST (SpectrumCurve, CurveColumnsKeepTheLastValueOverATrailingGapAndNeverReadPastTheBins)
{
    // Only ten bins: the last column reaches beyond them, holds nothing and keeps the value
    // before it rather than dragging the range down to -99999 dB. Columns -6, -6, -4, -2, 0,
    // 4, 8, (8) over -6 .. 8.
    const auto db = binsOf ([] (int i) { return 2.0f * (float) i - 10.0f; }, 10);
    const auto out = curveColumns (db.data(), 10, 10.0f, 2.0f, 14.0f, 8, 100);
    EXPECT_EQ (valuesOf (out), (std::vector<int> { 0, 0, 14, 28, 42, 71, 100, 100 }));
}

TEST (SpectrumCurve, CurveColumnsOfAFlatOrSilentResponseAreAllZero)
{
    const auto flat = binsOf ([] (int) { return 0.0f; });
    auto out = curveColumns (flat.data(), kBins, kImpulseNyquist, kAxisLowestFrequency, kAxisFrequencySpan, 600, 305);
    ASSERT_EQ (out.size(), 600);
    EXPECT_EQ (valuesOf (out), std::vector<int> (600, 0));

    const auto silent = binsOf ([] (int) { return -std::numeric_limits<float>::infinity(); });
    out = curveColumns (silent.data(), kBins, kImpulseNyquist, kAxisLowestFrequency, kAxisFrequencySpan, 600, 305);
    EXPECT_EQ (valuesOf (out), std::vector<int> (600, 0));

    EXPECT_TRUE (curveColumns (flat.data(), kBins, kImpulseNyquist, 20.0f, 21980.0f, 0, 305).isEmpty());
}

TEST (SpectrumCurve, CurveColumnsScaleTheRangeThatHoldsZeroDecibelsOntoTheHeight)
{
    // -30 dB below 290 Hz, 0 dB up to 2.9 kHz, +10 dB above: -30 maps to 0, +10 to 305 and
    // 0 dB to 30 / 40 x 305 = 228.75, truncated.
    const auto db = binsOf ([] (int i) { return i < 100 ? -30.0f : (i < 1000 ? 0.0f : 10.0f); });
    const auto out =
        curveColumns (db.data(), kBins, kImpulseNyquist, kAxisLowestFrequency, kAxisFrequencySpan, 600, 305);
    ASSERT_EQ (out.size(), 600);
    EXPECT_EQ (out[0], 0);
    EXPECT_EQ (out[599], 305);
    EXPECT_EQ (out[300], 228); // about 650 Hz

    // A response entirely below 0 dB still reaches 0 dB at the top.
    const auto quiet = binsOf ([] (int i) { return i < 1000 ? -40.0f : -20.0f; });
    const auto q =
        curveColumns (quiet.data(), kBins, kImpulseNyquist, kAxisLowestFrequency, kAxisFrequencySpan, 600, 305);
    EXPECT_EQ (q[0], 0);
    EXPECT_EQ (q[599], 152); // 20 / 40 x 305
}

TEST (SpectrumCurve, AnOverflowingBinGivesAZeroCurveRatherThanGarbage)
{
    auto db = binsOf ([] (int i) { return (float) (i % 7); });
    db[500] = std::numeric_limits<float>::infinity();
    const auto out =
        curveColumns (db.data(), kBins, kImpulseNyquist, kAxisLowestFrequency, kAxisFrequencySpan, 600, 305);
    EXPECT_EQ (valuesOf (out), std::vector<int> (600, 0));
}
