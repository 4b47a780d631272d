/*
 * Provides a power-of-two complex FFT and the spectral tools built on it: power spectra,
 * convolution, analytic signals, minimum-phase responses and smoothing on a logarithmic frequency
 * axis. Complex arrays interleave real and imaginary parts, so n points take 2n floats. A direct
 * transform needs a table from fftTwiddles for the same n and the last radix from fftRadix; it
 * uses its input as scratch space and writes to a separate output. The functions that return a
 * status prepare these themselves in temporary arrays, return 0 for an unsupported size or failed
 * allocation, and record the latter in the engine record.
 */
#include "models/capture/Spectral.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

#include "models/capture/CaptureEngineState.h"
#include "models/capture/WorkMemory.h"

namespace capture
{
namespace
{
constexpr double kTwiddlePi = 3.141592654;
constexpr float kWindowPi = 3.1415927f;
// Stands in for the natural log of zero, which would be minus infinity and spoil a whole
// transform. It corresponds to a magnitude of about 9.4e-14.
constexpr float kLogOfZero = -30.0f;
constexpr int kMinTransformSize = 4;
constexpr int kFloatsPerTwiddle = 6;

bool isTransformSize (unsigned n)
{
    // A power of two has a single set bit, which n & (n - 1) clears to zero. The upper bound keeps
    // interleaved indices up to 2n within unsigned range.
    return n >= kMinTransformSize && (n & (n - 1)) == 0 && n <= (1u << 30);
}

/** A float size argument as an integer transform size, or 0 when it is not one. */
unsigned sizeFromFloat (float n)
{
    // The negated comparison rejects NaN as well, and both bounds are checked before the cast,
    // which is undefined for values that do not fit.
    if (! (n >= static_cast<float> (kMinTransformSize)) || n > static_cast<float> (1u << 30))
        return 0;
    const auto size = static_cast<unsigned> (n);
    return isTransformSize (size) ? size : 0;
}

unsigned log2Of (unsigned n)
{
    unsigned bits = 0;
    while ((1u << bits) < n)
        ++bits;
    return bits;
}

unsigned reverseLowBits (unsigned value, unsigned bits)
{
    unsigned result = 0;
    // With 4 bits, 3 (0011) becomes 12 (1100).
    for (unsigned b = 0; b < bits; ++b)
        result |= ((value >> b) & 1u) << (bits - 1 - b);
    return result;
}

struct Cx
{
    float re, im;
};

inline Cx load (const float* data, unsigned index)
{
    return { data[2 * index], data[2 * index + 1] };
}

inline void store (float* data, unsigned index, Cx v)
{
    data[2 * index] = v.re;
    data[2 * index + 1] = v.im;
}

inline Cx add (Cx a, Cx b) { return { a.re + b.re, a.im + b.im }; }
inline Cx sub (Cx a, Cx b) { return { a.re - b.re, a.im - b.im }; }
/** a + sign i b. */
inline Cx addTimesI (Cx a, Cx b, float sign) { return { a.re - sign * b.im, a.im + sign * b.re }; }
/** v times e^(sign i theta), given cos and sin of theta. */
inline Cx rotate (Cx v, float c, float s, float sign)
{
    // Flipping sign conjugates the factor, so one twiddle table serves both directions.
    return { v.re * c - sign * v.im * s, v.im * c + sign * v.re * s };
}

/** The transform of fftForward (sign -1) or fftInverse (sign +1, scaled by 1/n). */
void transform (unsigned n, float* data, const float* table, float* output, int lastRadix, float sign, float scale)
{
    const unsigned radix = lastRadix == 4 ? 4u : 2u;
    unsigned size = n;
    unsigned offset = 0;

    // Each radix-4 pass splits a block into four until blocks of the last radix remain: 64 goes to
    // 16 and 4, 32 goes to 8 and 2. A lastRadix that does not come from fftRadix for this n would
    // finish with the wrong butterfly.
    while (size > radix)
    {
        const unsigned quarter = size / 4;
        for (unsigned block = 0; block < n; block += size)
        {
            for (unsigned b = 0; b < quarter; ++b)
            {
                const float* w = table + kFloatsPerTwiddle * (offset + b);
                const unsigned p0 = block + b;
                const Cx x0 = load (data, p0);
                const Cx x1 = load (data, p0 + quarter);
                const Cx x2 = load (data, p0 + 2 * quarter);
                const Cx x3 = load (data, p0 + 3 * quarter);

                const Cx sum02 = add (x0, x2);
                const Cx diff02 = sub (x0, x2);
                const Cx sum13 = add (x1, x3);
                const Cx diff13 = sub (x1, x3);

                store (data, p0, add (sum02, sum13));
                store (data, p0 + 2 * quarter, rotate (addTimesI (diff02, diff13, sign), w[0], w[1], sign));
                // The two middle results trade places: the second goes to the third quarter and
                // the third to the second. That leaves the data in plain bit-reversed order, so
                // one reversal below suits both last radices.
                store (data, p0 + quarter, rotate (sub (sum02, sum13), w[2], w[3], sign));
                store (data, p0 + 3 * quarter, rotate (addTimesI (diff02, diff13, -sign), w[4], w[5], sign));
            }
        }
        // The table holds the passes one after another, size / 4 entries each, so this must
        // advance in step with the layout written by fftTwiddles.
        offset += quarter;
        size /= 4;
    }

    const unsigned groups = n / 4;
    const unsigned bits = log2Of (n) - 2;
    for (unsigned g = 0; g < groups; ++g)
    {
        // The last pass also sorts the result. For n = 16, group 1 has r = 2 and its four results
        // go to bins 2, 6, 10 and 14.
        const unsigned r = reverseLowBits (g, bits);
        const Cx y0 = load (data, 4 * g);
        const Cx y1 = load (data, 4 * g + 1);
        const Cx y2 = load (data, 4 * g + 2);
        const Cx y3 = load (data, 4 * g + 3);
        Cx out[4];

        if (radix == 4)
        {
            const Cx sum02 = add (y0, y2);
            const Cx diff02 = sub (y0, y2);
            const Cx sum13 = add (y1, y3);
            const Cx diff13 = sub (y1, y3);
            out[0] = add (sum02, sum13);
            out[1] = addTimesI (diff02, diff13, sign);
            out[2] = sub (sum02, sum13);
            out[3] = addTimesI (diff02, diff13, -sign);
        }
        else
        {
            // Each group holds two 2-point blocks. The sums belong to the lower half of the
            // spectrum and the differences to the upper half, hence this order.
            out[0] = add (y0, y1);
            out[1] = add (y2, y3);
            out[2] = sub (y0, y1);
            out[3] = sub (y2, y3);
        }

        for (unsigned q = 0; q < 4; ++q)
        {
            Cx v = out[q];
            if (scale != 1.0f)
                v = { v.re * scale, v.im * scale };
            // Writes jump across the whole array, so output must not overlap data: later groups
            // would otherwise read results instead of their inputs.
            store (output, r + q * groups, v);
        }
    }
}

void flagSpectrumFailure()
{
    engineState().spectrumAllocFailed = 1;
}

void flagMinimumPhaseFailure()
{
    engineState().minimumPhaseAllocFailed = 1;
}
} // namespace

void fftTwiddles (float* table, int n)
{
    // The table is left untouched for sizes that have no transform.
    if (n < kMinTransformSize)
        return;

    float* out = table;
    const int quarter = n / 4;
    // j is the angle step of a pass, four times larger each time because the blocks are four times
    // shorter. For n = 16 this writes entries for i = 0 to 3 and then one for i = 0, 30 floats in
    // total; the sum stays below 2n, which is why callers allocate 2n floats.
    for (int j = 1; j <= quarter; j *= 4)
    {
        for (int i = 0; i < quarter; i += j)
        {
            for (int multiple = 1; multiple <= 3; ++multiple)
            {
                // The angle is rounded to float before cos and sin are taken, so doing it in
                // double throughout would change the low bits of the table.
                const float angle = static_cast<float> (2.0 * multiple * kTwiddlePi * i / n);
                *out++ = static_cast<float> (std::cos (static_cast<double> (angle)));
                *out++ = static_cast<float> (std::sin (static_cast<double> (angle)));
            }
        }
    }
}

void fftInitTwiddles (int n, float* table)
{
    fftTwiddles (table, n);
}

int fftRadix (unsigned n)
{
    if (n == 0)
        return 2;
    // 64 divides down to 1 and returns 4; 32 stops at 2 and returns 2.
    while (n > 1 && (n & 3u) == 0)
        n >>= 2;
    return n == 1 ? 4 : 2;
}

void fftForward (int n, float* input, const float* table, float* output, int lastRadix)
{
    // The sign is tested before the cast, which would turn a negative n into a large unsigned
    // value. A rejected size leaves output as it was and gives no status, so callers check the
    // size beforehand.
    if (n < 0 || ! isTransformSize (static_cast<unsigned> (n)))
        return;
    transform (static_cast<unsigned> (n), input, table, output, lastRadix, -1.0f, 1.0f);
}

void fftInverse (int n, float* input, const float* table, float* output, int lastRadix)
{
    if (n < 0 || ! isTransformSize (static_cast<unsigned> (n)))
        return;
    // The factor 1/n makes a forward transform followed by this one return the original values.
    transform (static_cast<unsigned> (n), input, table, output, lastRadix, 1.0f, 1.0f / static_cast<float> (n));
}

int powerSpectrum (const float* in, float* out, float nValue, int takeRoot)
{
    const unsigned n = sizeFromFloat (nValue);
    if (n == 0)
        return 0;

    auto table = workArray<float> (2 * n);
    auto work = workArray<float> (2 * n);
    auto spectrum = workArray<float> (2 * n);
    if (! table || ! work || ! spectrum)
    {
        flagSpectrumFailure();
        return 0;
    }

    fftTwiddles (table.get(), static_cast<int> (n));
    toComplex (n, in, work.get());
    fftForward (static_cast<int> (n), work.get(), table.get(), spectrum.get(), fftRadix (n));

    // For a whole n this yields n / 2 values, bins 0 to n/2 - 1; the bin at half the sample rate
    // is left out.
    for (unsigned k = 0; static_cast<float> (k) < nValue * 0.5f; ++k)
    {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        const float power = re * re + im * im;
        out[k] = takeRoot != 0 ? static_cast<float> (std::sqrt (static_cast<double> (power))) : power;
    }
    return 1;
}

int complexSpectrum (const float* in, float* out, float nValue)
{
    const unsigned n = sizeFromFloat (nValue);
    if (n == 0)
        return 0;

    auto table = workArray<float> (2 * n);
    auto work = workArray<float> (2 * n);
    if (! table || ! work)
    {
        flagSpectrumFailure();
        return 0;
    }

    fftTwiddles (table.get(), static_cast<int> (n));
    toComplex (n, in, work.get());
    // The result goes straight to out, which needs room for n complex values, 2n floats.
    fftForward (static_cast<int> (n), work.get(), table.get(), out, fftRadix (n));
    return 1;
}

int inverseComplexSpectrum (float* in, float* out, float nValue)
{
    const unsigned n = sizeFromFloat (nValue);
    if (n == 0)
        return 0;

    auto table = workArray<float> (2 * n);
    if (! table)
    {
        flagSpectrumFailure();
        return 0;
    }

    fftTwiddles (table.get(), static_cast<int> (n));
    // The caller's in array serves as scratch space here and does not keep its contents.
    fftInverse (static_cast<int> (n), in, table.get(), out, fftRadix (n));
    return 1;
}

int fftConvolve (const float* a, const float* b, unsigned n, float* out)
{
    // The bound on n comes before 2 * n is formed, so the product cannot wrap around.
    if (n == 0 || n > (1u << 29) || ! isTransformSize (2 * n))
        return 0;

    const unsigned m = 2 * n;
    auto table = workArray<float> (2 * m);
    auto workA = workArray<float> (2 * m);
    auto workB = workArray<float> (2 * m);
    auto spectrumA = workArray<float> (2 * m);
    auto spectrumB = workArray<float> (2 * m);
    if (! table || ! workA || ! workB || ! spectrumA || ! spectrumB)
    {
        flagSpectrumFailure();
        return 0;
    }

    // The upper halves stay zero (the arrays come zeroed), so the circular convolution of
    // length 2n holds the linear one.
    fftTwiddles (table.get(), static_cast<int> (m));
    toComplex (n, a, workA.get());
    toComplex (n, b, workB.get());
    const int radix = fftRadix (m);
    fftForward (static_cast<int> (m), workA.get(), table.get(), spectrumA.get(), radix);
    fftForward (static_cast<int> (m), workB.get(), table.get(), spectrumB.get(), radix);
    // The product replaces spectrumA, and the inverse transform then reuses workA, whose contents
    // are no longer needed, as its output.
    complexMultiply (m, spectrumB.get(), spectrumA.get());
    fftInverse (static_cast<int> (m), spectrumA.get(), table.get(), workA.get(), radix);

    // Returns the first n samples of the full result. For a = {1, 2} and b = {3, 4} the
    // convolution is 3, 10, 8 and out receives 3, 10.
    for (unsigned k = 0; k < n; ++k)
        out[k] = workA[2 * k];
    return 1;
}

int analyticSignal (unsigned n, float* in, float* out)
{
    if (! isTransformSize (n))
        return 0;

    auto table = workArray<float> (2 * n);
    auto spectrum = workArray<float> (2 * n);
    if (! table || ! spectrum)
    {
        flagMinimumPhaseFailure();
        return 0;
    }

    fftTwiddles (table.get(), static_cast<int> (n));
    const int radix = fftRadix (n);
    // Destroys in, which callers must allow for.
    fftForward (static_cast<int> (n), in, table.get(), spectrum.get(), radix);

    // Doubling the positive frequencies and clearing the negative ones leaves the real part equal
    // to a real input and puts its Hilbert transform in the imaginary part. Bins 0 and n/2 have no
    // mirror partner and stay as they are: for n = 8, bins 1 to 3 are doubled, 4 is kept and 5 to
    // 7 are cleared.
    if (n > 2)
        for (unsigned k = 1; k < n / 2; ++k)
        {
            spectrum[2 * k] *= 2.0f;
            spectrum[2 * k + 1] *= 2.0f;
        }

    for (unsigned k = n / 2 + 1; k < n; ++k)
        spectrum[2 * k] = spectrum[2 * k + 1] = 0.0f;

    fftInverse (static_cast<int> (n), spectrum.get(), table.get(), out, radix);
    return 1;
}

int minimumPhase (unsigned n, const float* magnitude, float* out)
{
    if (! isTransformSize (n))
        return 0;

    auto logs = workArray<float> (2 * n);
    auto analytic = workArray<float> (2 * n);
    auto table = workArray<float> (2 * n);
    if (! logs || ! analytic || ! table)
    {
        flagMinimumPhaseFailure();
        return 0;
    }

    // magnitude must cover all n bins, with the upper half mirroring the lower; otherwise the
    // response would not be real, and the last loop keeps just its real part.
    for (unsigned k = 0; k < n; ++k)
    {
        logs[2 * k] = magnitude[k] == 0.0f ? kLogOfZero : static_cast<float> (std::log (static_cast<double> (magnitude[k])));
        logs[2 * k + 1] = 0.0f;
    }

    // analyticSignal uses logs as scratch, so that array is free to hold the spectrum z
    // afterwards. A failure inside has already set the flag.
    if (analyticSignal (n, logs.get(), analytic.get()) == 0)
        return 0;

    // Z = magnitude e^(i phase), phase = -Hilbert transform of the log magnitude.
    float* z = logs.get();
    for (unsigned k = 0; k < n; ++k)
    {
        const float phase = -analytic[2 * k + 1];
        z[2 * k] = static_cast<float> (magnitude[k] * std::cos (static_cast<double> (phase)));
        z[2 * k + 1] = static_cast<float> (magnitude[k] * std::sin (static_cast<double> (phase)));
    }

    fftTwiddles (table.get(), static_cast<int> (n));
    fftInverse (static_cast<int> (n), z, table.get(), analytic.get(), fftRadix (n));

    for (unsigned k = 0; k < n; ++k)
        out[k] = analytic[2 * k];
    return 1;
}

void toComplex (unsigned n, const float* in, float* out)
{
    for (unsigned k = 0; k < n; ++k)
    {
        // out must not share memory with in, since each write at 2k would overwrite samples still
        // to be read.
        out[2 * k] = in[k];
        out[2 * k + 1] = 0.0f;
    }
}

void complexMultiply (unsigned n, const float* factor, float* inOut)
{
    for (unsigned k = 0; k < n; ++k)
    {
        // All four parts are read before either result is stored, since both results need the old
        // re and im.
        const float re = inOut[2 * k], im = inOut[2 * k + 1];
        const float fr = factor[2 * k], fi = factor[2 * k + 1];
        inOut[2 * k] = re * fr - im * fi;
        inOut[2 * k + 1] = re * fi + im * fr;
    }
}

void hannWindow (float* inOut, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // The argument covers half a turn, so sin squared gives 0 at i = 0 and 1 at n/2 without
        // returning to 0 at the last sample: n = 4 yields 0, 0.5, 1, 0.5.
        const float angle = kWindowPi * static_cast<float> (i) / static_cast<float> (n);
        const double s = std::sin (static_cast<double> (angle));
        inOut[i] = static_cast<float> (inOut[i] * static_cast<float> (s * s));
    }
}

void realParts (unsigned n, const float* in, float* out)
{
    // Reading at 2k never falls behind writing at k, so this can run in place.
    for (unsigned k = 0; k < n; ++k)
        out[k] = in[2 * k];
}

void negatedImagParts (unsigned n, const float* in, float* out)
{
    // Given the analytic signal of a log magnitude, this yields the minimum phase, with the same
    // sign as in minimumPhase; polarToComplex can then rebuild the spectrum from it.
    for (unsigned k = 0; k < n; ++k)
        out[k] = -in[2 * k + 1];
}

void logMagnitude (int n, const float* in, float* out)
{
    for (int k = 0; k < n; ++k)
        out[k] = in[k] == 0.0f ? kLogOfZero : static_cast<float> (std::log (static_cast<double> (in[k])));
}

void polarToComplex (unsigned n, const float* magnitude, const float* phase, float* out)
{
    for (unsigned k = 0; k < n; ++k)
    {
        out[2 * k] = static_cast<float> (magnitude[k] * std::cos (static_cast<double> (phase[k])));
        out[2 * k + 1] = static_cast<float> (magnitude[k] * std::sin (static_cast<double> (phase[k])));
    }
}

unsigned bitReverse32 (unsigned x)
{
    return reverseLowBits (x, 32);
}

void smoothSpectrum (const float* in, float* out, unsigned inCount, unsigned outCount, float power, float octaveFraction)
{
    constexpr unsigned kMinCount = 6;
    // Six output points make outHalf at least 3, so out[2] is computed before it is copied to bins
    // 0 and 1.
    if (inCount < kMinCount || outCount < kMinCount)
        return;

    // Ratio from the centre to either edge of the band, half the width each way: a third of an
    // octave gives 2^(1/6), about 1.122.
    const float r = static_cast<float> (std::pow (2.0, static_cast<double> (octaveFraction * 0.5f)));
    const unsigned step = inCount / outCount;
    const int limit = static_cast<int> (inCount / 2 - 1);
    const unsigned outHalf = outCount / 2;

    for (unsigned i = 2; i < outHalf; ++i)
    {
        const int centre = static_cast<int> (i * step);
        // With centre 100 and a ratio of 1.122 the band runs from 89 to 113, rounded outward on
        // both sides.
        int lo = static_cast<int> (static_cast<float> (centre) / r);
        int hi = static_cast<int> (std::ceil (static_cast<float> (centre) * r));
        // The floor of 2 keeps lo - 1 at 1 or more, so its logarithm is finite; the ceiling keeps
        // reads below the middle of the input.
        lo = std::min (std::max (lo, 2), limit);
        hi = std::min (std::max (hi, 2), limit);
        const int centreBin = std::max (centre, lo);
        const int end = std::max (hi, lo);

        const double logBelow = std::log10 (static_cast<double> (lo - 1));
        const double logCentre = std::log10 (static_cast<double> (centreBin));
        const double logAbove = std::log10 (static_cast<double> (end + 1));

        double weighted = 0.0, weights = 0.0;
        // The weights form a triangle over log frequency: 1 at the centre, falling to 0 one bin
        // outside the band, at lo - 1 and end + 1, so the edge bins still contribute. The centre's
        // own weight keeps the divisor above zero.
        for (int j = lo; j <= end; ++j)
        {
            const double logJ = std::log10 (static_cast<double> (j));
            double w;
            if (j <= centreBin)
            {
                const double den = logCentre - logBelow;
                w = den == 0.0 ? 1.0 : (logJ - logBelow) / den;
            }
            else
            {
                const double den = logAbove - logCentre;
                w = den == 0.0 ? 1.0 : (logAbove - logJ) / den;
            }
            // Averaging happens on values raised to power, and the last loop takes the root: power
            // 2 gives a weighted RMS, power 1 a plain weighted mean.
            const float value = power == 2.0f ? in[j] * in[j] : static_cast<float> (std::pow (in[j], power));
            weighted += w * value;
            weights += w;
        }
        out[i] = static_cast<float> (weighted / weights);
    }

    // Bins 0 and 1 are not smoothed themselves. They are copied before the root is taken, so the
    // last loop treats them like the rest.
    out[0] = out[1] = out[2];

    // power must not be zero. Entries from outHalf upward are left unwritten.
    const float inversePower = 1.0f / power;
    for (unsigned i = 0; i < outHalf; ++i)
        out[i] = inversePower == 1.0f ? out[i] : static_cast<float> (std::pow (out[i], inversePower));
}
} // namespace capture
