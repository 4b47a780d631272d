#include "spectrum/FFTHelper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kTwiddleBits = 13;

int reverseBits (int value, int bits) noexcept
{
    int result = 0;
    for (int b = 0; b < bits; ++b)
        result |= ((value >> b) & 1) << (bits - 1 - b);
    return result;
}

template <typename T>
T* allocateArray (int count)
{
    // A count that cannot be represented counts as an allocation failure.
    if (count < 0 || static_cast<size_t> (count) > static_cast<size_t> (-1) / sizeof (T))
        throw std::bad_alloc();
    return new T[static_cast<size_t> (count)];
}
} // namespace

FFTHelper::FFTHelper (int tapsToUse, int sizeToUse)
    : size (kTransformSize),
      taps (std::clamp (tapsToUse, 1, kTransformSize))
{
    // The tables serve exactly one transform length; any other request gets that length.
    (void) sizeToUse;

    excitation = allocateArray<float> (size);
    try
    {
        spectrum = allocateArray<Complex> (size);
    }
    catch (...)
    {
        delete[] excitation;
        throw;
    }

    for (int i = 0; i < kHalfTableSize; ++i)
        bitReverseTable[i] = static_cast<int16_t> (reverseBits (i, kHalfBits));

    for (int k = 0; k < kTwiddleCount; ++k)
    {
        const double theta = kPi * reverseBits (k, kTwiddleBits) / static_cast<double> (kTwiddleCount);
        twiddles[k] = { static_cast<float> (std::cos (theta)), static_cast<float> (std::sin (theta)) };
    }
}

FFTHelper::~FFTHelper()
{
    delete[] spectrum;
    delete[] excitation;
}

void FFTHelper::setUnitImpulse() noexcept
{
    excitation[0] = 1.0f;
    std::fill (excitation + 1, excitation + size, 0.0f);
}

Complex* FFTHelper::forwardTransform (const float* samples)
{
    setUnitImpulse();

    // Convolving the reversed taps with the unit impulse is the reversed copy itself.
    for (int j = 0; j < taps; ++j)
        spectrum[j] = { samples[taps - 1 - j], 0.0f };

    // While a pass's half length is at least the number of nonzero inputs, every butterfly
    // meets a zero second input and only copies its first input into both outputs. Those
    // passes are done as one tiling; the remaining passes run in full.
    int span = size;
    while (span / 2 >= taps && span % 2 == 0)
        span /= 2;

    if (span < size)
    {
        std::fill (spectrum + taps, spectrum + span, Complex { 0.0f, 0.0f });
        for (int block = span; block < size; block += span)
            std::memcpy (spectrum + block, spectrum, sizeof (Complex) * static_cast<size_t> (span));
    }
    else
    {
        std::fill (spectrum + taps, spectrum + size, Complex { 0.0f, 0.0f });
    }

    if (span >= 2)
        runPasses (spectrum, twiddles, size, span / 2);

    bitReversePermute (spectrum, bitReverseTable, size);
    return spectrum;
}

void FFTHelper::butterflyPasses (Complex* data, const Complex* tw, int n) noexcept
{
    runPasses (data, tw, n, n / 2);
}

void FFTHelper::runPasses (Complex* data, const Complex* tw, int n, int firstHalf) noexcept
{
    for (int half = firstHalf, groups = n / (2 * firstHalf); half >= 1; half /= 2, groups *= 2)
    {
        for (int g = 0; g < groups; ++g)
        {
            const float c = tw[g].re;
            const float s = tw[g].im;
            Complex* lo = data + g * 2 * half;
            Complex* hi = lo + half;

            for (int i = 0; i < half; ++i)
            {
                const Complex a = lo[i];
                const Complex b = hi[i];
                const float tRe = b.re * c + b.im * s;
                const float tIm = b.im * c - b.re * s;
                hi[i] = { a.re - tRe, a.im - tIm };
                lo[i] = { a.re + tRe, a.im + tIm };
            }
        }
    }
}

void FFTHelper::bitReversePermute (Complex* data, const int16_t* table, int n) noexcept
{
    const int half = n / 2;
    int hi = 0;

    for (int j = 0; j < half; j += 2)
    {
        if (j % kHalfTableSize == 0)
            hi = table[j / kHalfTableSize];

        const int r = table[j % kHalfTableSize] * kHalfTableSize + hi;

        if (j < r)
            std::swap (data[j], data[r]);

        std::swap (data[j + 1], data[r + half]);

        if (j < r)
            std::swap (data[half + j + 1], data[half + r + 1]);
    }
}
