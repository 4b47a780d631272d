#pragma once

#include <cstdint>

/** One complex value of a spectrum: real part, then imaginary part. An array of these is
    the interleaved re, im layout that callers read. */
struct Complex
{
    float re;
    float im;
};

/** Forward FFT of an impulse response of 2,048 samples, zero-padded to 16,384 points.

    The samples are read last sample first (the order in which the protocol objects keep
    impulse responses), so the transform sees the response in its natural time order.
    The result is unscaled, in natural bin order: bin k = sum of y[n] e^(-2 pi i k n / N).

    The transform is a radix-2 in-place FFT in 14 passes with a twiddle table and a
    bit-reversal table filled once at construction; a call does no trigonometry and no
    allocation. Not thread-safe: each owner keeps its own instance (message thread).
*/
class FFTHelper
{
public:
    /** Transform length this class supports. */
    static constexpr int kTransformSize = 16384;
    /** Number of input samples every owner uses. */
    static constexpr int kImpulseTaps = 2048;

    /** Builds the tables and allocates the two buffers. Every owner passes (2048, 16384);
        other sizes are clamped to what the tables serve. Throws std::bad_alloc when a buffer
        cannot be allocated. */
    FFTHelper (int taps, int size);
    ~FFTHelper();

    FFTHelper (const FFTHelper&) = delete;
    FFTHelper& operator= (const FFTHelper&) = delete;

    /** Transforms `taps` samples (read, not modified) and returns the 16,384 bins. The
        buffer stays valid until the next call or destruction. */
    Complex* forwardTransform (const float* samples);

    /** The bins of the last transform, without computing. */
    Complex* getSpectrum() const noexcept { return spectrum; }

    /** Sets the excitation buffer to the unit impulse (the first step of a transform). */
    void setUnitImpulse() noexcept;

    /** The butterfly passes for any power-of-two n whose n/2 twiddles are given in bit-reversed
        group order: natural order in, bit-reversed order out. */
    static void butterflyPasses (Complex* data, const Complex* twiddles, int n) noexcept;

    /** Swaps a 16,384-point array from bit-reversed into natural order using the 7-bit table;
        n must be 16,384. */
    static void bitReversePermute (Complex* data, const int16_t* table, int n) noexcept;

    /** Transform length. */
    int getSize() const noexcept { return size; }
    /** Number of input samples per transform. */
    int getTaps() const noexcept { return taps; }

    /** Read access to the tables, for checks. */
    const int16_t* getBitReverseTable() const noexcept { return bitReverseTable; }
    const Complex* getTwiddles() const noexcept { return twiddles; }

private:
    /** The passes from the one whose half length is firstHalf down to half length 1. */
    static void runPasses (Complex* data, const Complex* twiddles, int n, int firstHalf) noexcept;

    static constexpr int kHalfBits = 7;
    static constexpr int kHalfTableSize = 1 << kHalfBits;
    static constexpr int kTwiddleCount = kTransformSize / 2;

    int size = kTransformSize;
    int taps = kImpulseTaps;
    float* excitation = nullptr;
    Complex* spectrum = nullptr;
    int16_t bitReverseTable[kHalfTableSize] {};
    Complex twiddles[kTwiddleCount] {};
};
