/*
 * Turns FFT bins into decibels, folds them into logarithmically spaced columns and scales those to
 * the integer curve, and supplies the dB responses of the two cut filters. decibelsOfSpectrum
 * fills the array that scanColumns reads, and its return value is what topDecibelsForPeak expects.
 * curveColumns runs scanColumns itself, then closes the gaps and scales. The cut side is
 * independent of this: tables indexed by row and column are built on first request, stay constant
 * afterwards, and cutCurveForWidth stretches one row to the plot width.
 */
#include "spectrum/SpectrumCurve.h"

#include <cmath>
#include <vector>

namespace spectrum
{
namespace
{
constexpr double kDecibelsPerDecade = 20.0;
constexpr double kPowerDecibelsPerDecade = 10.0;
constexpr double kCutColumnSpanRatio = 1100.0; // 22 kHz / 20 Hz
constexpr double kLowCutLowestCutoff = 20.0;
constexpr double kLowCutCutoffRatio = 50.0; // 20 Hz .. 1 kHz
constexpr double kHighCutLowestCutoff = 5000.0;
constexpr double kHighCutCutoffRatio = 4.0; // 5 kHz .. 20 kHz
constexpr double kRowsPerRange = 100.0;
constexpr float kLevelRange = 100.0f;
constexpr double kLevelSwingDecibels = 24.0;
constexpr double kLevelBottomDecibels = -12.0;

/** Columns spread over less than this are flat: a unit impulse anywhere but at the first
    transform sample comes out of the float FFT within about 1e-5 dB of 0 dB, and scaling
    that rounding noise onto the full curve height would draw noise. */
constexpr float kFlatRangeDecibels = 0.001f;

// Bilinear-transform frequency mapping: the ratio of two mapped values gives the digital filter's
// response directly. The input must stay below 24 kHz, where the tangent has its pole; the table's
// top of 22 kHz does. 12 kHz maps to tan(pi/4) = 1.
double prewarped (double hz)
{
    return std::tan (juce::MathConstants<double>::pi * hz / (double) kImpulseSampleRate);
}

/** Both cut tables, computed once on first use (thread-safe static initialisation). */
struct CutTables
{
    CutTables()
        : lowCut ((size_t) (kCutTableRows * kCutTableColumns)),
          highCut (lowCut.size())
    {
        for (int r = 0; r < kCutTableRows; ++r)
        {
            const auto wLow = prewarped (lowCutFrequency (r));
            const auto wHigh = prewarped (highCutFrequency (r));
            for (int k = 0; k < kCutTableColumns; ++k)
            {
                const auto w = prewarped (cutTableFrequency (k));
                const auto index = (size_t) (r * kCutTableColumns + k);
                // Where column frequency and cutoff coincide the ratio is 1, which gives -10
                // log10(2), about -3.01 dB. Row 0, column 0 of the low cut is such a cell, both
                // being 20 Hz.
                lowCut[index] = (float) (-kPowerDecibelsPerDecade * std::log10 (1.0 + (wLow / w) * (wLow / w)));
                highCut[index] = (float) (-kPowerDecibelsPerDecade * std::log10 (1.0 + (w / wHigh) * (w / wHigh)));
            }
        }
    }

    std::vector<float> lowCut, highCut;
};

const CutTables& cutTables()
{
    static const CutTables tables;
    return tables;
}

int clampRow (int row) noexcept
{
    return juce::jlimit (0, kCutTableRows - 1, row);
}
} // namespace

float decibelsOfSpectrum (const Complex* spectrum, int count, float* decibels) noexcept
{
    auto peak = kNoPeak;
    for (int i = 0; i < count / 2; ++i)
    {
        const auto& bin = spectrum[i];
        const float power = bin.re * bin.re + bin.im * bin.im;
        const float magnitude = std::sqrt (power);
        // A bin of 3 + 4i has magnitude 5 and gives about 13.98 dB. Squaring very small parts can
        // underflow to 0, so even a nonzero bin may end up at -infinity here; the finite test
        // below covers that too.
        decibels[i] = (float) std::log10 ((double) magnitude) * (float) kDecibelsPerDecade;

        // Only finite values may raise the axis: an overflowing bin would push its top out
        // of reach.
        if ((bin.re != 0.0f || bin.im != 0.0f) && std::isfinite (decibels[i]) && decibels[i] > peak)
            peak = decibels[i];
    }
    return peak;
}

float topDecibelsForPeak (float peak) noexcept
{
    auto top = kLowestTopDecibels;
    // An infinite peak would keep the loop below running forever.
    if (! std::isfinite (peak))
        return top;
    // A peak of 34.2 stops at 40, a peak of exactly 30 at 30.
    while (peak > top)
        top += kTopDecibelsStep;
    return top;
}

void scanColumns (const float* decibels, int binCount, float nyquist, float minFrequency, float frequencySpan, int n,
                  float* values, bool* hasBin) noexcept
{
    if (n <= 0)
        return;

    const float binWidth = nyquist / (float) binCount;
    float f = minFrequency / binWidth;
    // A binCount of 0 makes the float division above non-finite instead of trapping. When this
    // test fails, the scan starts at binCount, so no bin is read and each column stays empty.
    const auto ok = binCount > 0 && std::isfinite (binWidth) && binWidth > 0.0f && std::isfinite (f) && f > 0.0f;

    float ratio = 1.0f;
    if (ok)
    {
        const auto la = (float) std::log10 ((double) ((minFrequency + frequencySpan) / binWidth));
        const auto lb = (float) std::log10 ((double) f);
        // The n-th root of top over bottom frequency, so n multiplications lead from one to the
        // other. For 20 Hz to 22 kHz over 600 columns it is 1100^(1/600), about 1.0117.
        ratio = (float) std::pow (10.0, (double) ((la - lb) / (float) n));
    }

    int i = ok ? (int) f : binCount;
    for (int j = 0; j < n; ++j)
    {
        auto v = kEmptyColumn;
        auto any = false;
        // i carries on from the previous column, so no bin is counted twice. At low frequencies a
        // column can be narrower than a bin; the loop then does not run and the column stays
        // empty.
        for (; i < binCount && (float) i < f; ++i)
        {
            v = juce::jmax (v, decibels[i]); // a NaN bin leaves v as it is
            any = true;
        }
        values[j] = v;
        if (hasBin != nullptr)
            hasBin[j] = any;
        f = f * ratio;
    }
}

juce::Array<juce::int16> curveColumns (const float* decibels, int binCount, float nyquist, float minFrequency,
                                       float frequencySpan, int width, int height)
{
    juce::Array<juce::int16> out;
    if (width <= 0)
        return out;

    const auto n = (size_t) width;
    std::vector<float> col (n);
    scanColumns (decibels, binCount, nyquist, minFrequency, frequencySpan, width, col.data(), nullptr);

    const auto zeros = [&out, width]
    {
        out.insertMultiple (0, 0, width);
        return out;
    };

    for (size_t v = 0; v < n; ++v)
    {
        // The exact comparison works because the marker is assigned and never computed.
        if (col[v] != kEmptyColumn)
            continue;

        auto k = v + 1;
        while (k < n && col[k] == kEmptyColumn)
            ++k;

        if (v == 0)
        {
            if (k == n)
                return zeros(); // no column holds a value at all
            for (size_t t = 0; t < k; ++t)
                col[t] = col[k];
        }
        else if (k < n)
        {
            // Example: -10 before a gap of two columns and -4 after it make steps 3, and the gap
            // becomes -8 and -6.
            const auto before = col[v - 1];
            const auto steps = (float) (k - v + 1);
            for (size_t t = 1; t <= k - v; ++t)
                col[v + t - 1] = (float) t * (col[k] - before) / steps + before;
        }
        else
        {
            // A gap up to the last column keeps the last value: left at kEmptyColumn it would
            // become the bottom of the range and flatten the whole curve.
            for (auto t = v; t < n; ++t)
                col[t] = col[v - 1];
        }
    }

    // Starting at 0 keeps 0 dB inside the range. Columns between -60 and -20 are therefore scaled
    // over -60 to 0, and at height 305 the -20 dB peak lands on 203, not on the top.
    auto lo = 0.0f, hi = 0.0f;
    for (auto c : col)
    {
        lo = juce::jmin (lo, c);
        hi = juce::jmax (hi, c);
    }

    const auto range = hi - lo;
    // Written as a negation so that a NaN range also ends in zeros.
    if (! (range > kFlatRangeDecibels) || ! std::isfinite (range))
        return zeros();

    out.ensureStorageAllocated (width);
    for (auto c : col)
    {
        const auto scaled = (c - lo) / range * (float) height;
        out.add ((juce::int16) (int) juce::jlimit (0.0f, (float) juce::jmax (0, height), scaled));
    }
    return out;
}

double cutTableFrequency (int column) noexcept
{
    return (double) kAxisLowestFrequency *
           std::pow (kCutColumnSpanRatio, (double) column / (double) (kCutTableColumns - 1));
}

// Row 50 gives 20 x sqrt(50), about 141 Hz. The row is not clamped here, unlike in
// lowCutResponseRow.
double lowCutFrequency (int row) noexcept
{
    return kLowCutLowestCutoff * std::pow (kLowCutCutoffRatio, (double) row / kRowsPerRange);
}

double highCutFrequency (int row) noexcept
{
    return kHighCutLowestCutoff * std::pow (kHighCutCutoffRatio, (double) row / kRowsPerRange);
}

// The pointer leads into the static table: it stays valid until the program ends and must not be
// freed.
const float* lowCutResponseRow (int row) noexcept
{
    return cutTables().lowCut.data() + clampRow (row) * kCutTableColumns;
}

const float* highCutResponseRow (int row) noexcept
{
    return cutTables().highCut.data() + clampRow (row) * kCutTableColumns;
}

// row must hold kCutTableColumns values and out must have room for width. With width 300, column
// 150 falls on table position 299.5, halfway between entries 299 and 300.
void cutCurveForWidth (const float* row, int width, float* out) noexcept
{
    constexpr auto lastColumn = kCutTableColumns - 1;
    for (int k = 0; k < width; ++k)
    {
        const auto t = (double) k * (double) lastColumn / (double) width;
        const auto below = juce::jmin ((int) t, lastColumn);
        const auto above = juce::jmin (below + 1, lastColumn);
        const auto share = (float) (t - (double) below);
        out[k] = row[below] + (row[above] - row[below]) * share;
    }
}

// Level 75 gives -12 + 24 x 0.75 = +6 dB; levels below 0 count as 0.
double levelOffsetDecibels (int level) noexcept
{
    const auto proportion = juce::jlimit (0.0f, 1.0f, (float) level / kLevelRange);
    return kLevelBottomDecibels + kLevelSwingDecibels * (double) proportion;
}
} // namespace spectrum
