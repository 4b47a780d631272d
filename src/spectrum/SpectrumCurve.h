#pragma once

#include <juce_core/juce_core.h>

#include "spectrum/FFTHelper.h"

/** The impulse-response curve maths behind the cabinet pages' frequency-response display:
    dB spectra, the dB axis, the 600-value curve that files and the device receive, and the
    low-cut and high-cut responses the display bends its curve by. Window-less and lock-free;
    every function may run on any thread (the displays call them on the message thread). */
namespace spectrum
{
/** The frequency axis of every spectrum display: 20 Hz to 22 kHz, logarithmic. */
constexpr float kAxisLowestFrequency = 20.0f;
constexpr float kAxisFrequencySpan = 21980.0f;

/** The impulse-response dB axis: from -60 dB up to the first of 20, 30, 40 ... dB at or above
    the loudest bin. */
constexpr float kBottomDecibels = -60.0f;
constexpr float kLowestTopDecibels = 20.0f;
constexpr float kTopDecibelsStep = 10.0f;

/** Sample rate of the devices' impulse responses, and its Nyquist frequency. */
constexpr float kImpulseSampleRate = 48000.0f;
constexpr float kImpulseNyquist = kImpulseSampleRate / 2.0f;

/** The value of a curve column that no FFT bin falls into (and of the silent spectrum). */
constexpr float kEmptyColumn = -99999.0f;

/** Peak reported for a spectrum without a single nonzero bin. */
constexpr float kNoPeak = -1.0e9f;

/** The device curve: 600 columns scaled to 0 .. 305. */
constexpr int kCurveColumnCount = 600;
constexpr int kCurveHeight = 305;

/** Rows (fader indices 0 .. 100) and columns of the two cut-response tables. */
constexpr int kCutTableRows = 101;
constexpr int kCutTableColumns = 600;

/** Stores 20 log10 |bin| of the first count/2 bins of spectrum in decibels (a zero bin gives
    -infinity) and returns the loudest finite value over the nonzero bins, or kNoPeak. */
float decibelsOfSpectrum (const Complex* spectrum, int count, float* decibels) noexcept;

/** The top of the dB axis for a peak: 20, or the first of 30, 40 ... at or above it. A
    non-finite peak counts as no peak. */
float topDecibelsForPeak (float peak) noexcept;

/** The per-column maxima on the logarithmic axis from minFrequency to minFrequency +
    frequencySpan over n columns whose upper edges grow by one ratio. Column j takes the bins
    from where column j - 1 stopped up to below minFrequency / binWidth x ratio^(j+1).
    values[j] is the loudest of its bins, kEmptyColumn when it has none (or only -infinity
    ones); hasBin[j] (may be null) says whether any bin fell into it. Bins at or past binCount
    are never read. */
void scanColumns (const float* decibels, int binCount, float nyquist, float minFrequency, float frequencySpan, int n,
                  float* values, bool* hasBin) noexcept;

/** The curve that files and the device receive: the column maxima over width columns, gaps
    filled (leading ones with the first value, inner ones on a straight line, a trailing one
    with the last value), then scaled from the range lo .. hi (which always holds 0 dB) to
    0 .. height and truncated. All zeros when the columns are flat (within a thousandth of a
    dB, float rounding) or nothing is known. */
juce::Array<juce::int16> curveColumns (const float* decibels, int binCount, float nyquist, float minFrequency,
                                       float frequencySpan, int width, int height);

/** The frequency that column k of the cut tables stands for: 20 x 1100^(k / 599) Hz. */
double cutTableFrequency (int column) noexcept;

/** The cutoff of low-cut row r (20 x 50^(r/100) Hz) and of high-cut row r (5000 x 4^(r/100) Hz). */
double lowCutFrequency (int row) noexcept;
double highCutFrequency (int row) noexcept;

/** Row of the low-cut / high-cut table: kCutTableColumns dB values of a first-order high-pass
    / low-pass (bilinear transform at 48 kHz). The row is clamped to 0 .. 100. */
const float* lowCutResponseRow (int row) noexcept;
const float* highCutResponseRow (int row) noexcept;

/** A cut-table row spread over a plot of width columns: plot column k stands for
    20 x 1100^(k / width) Hz, so it takes the row at table column 599 k / width, interpolated
    linearly between neighbouring columns. */
void cutCurveForWidth (const float* row, int width, float* out) noexcept;

/** The cabinet level's offset: -12 dB at level 0, 0 dB at 50, +12 dB at 100 and above. */
double levelOffsetDecibels (int level) noexcept;
} // namespace spectrum
