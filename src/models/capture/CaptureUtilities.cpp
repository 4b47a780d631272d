/*
 * Helpers for the capture engine: a high-pass biquad that carries its own design inputs, integer
 * formatting, and a distortion measure over a spectrum. The prime table is built on first use and
 * shared; isExcitedBin searches it to tell driven bins from the rest, and primeBinDistortion adds
 * up the bins that fail that test. A SimpleBiquad has to go through designSimpleHighPass before
 * runSimpleBiquad, because until then its history fields hold the design inputs.
 */
#include "models/capture/CaptureUtilities.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>

namespace capture
{
namespace
{
constexpr float kMinimumQ = 9.9999997e-06f;
constexpr double kTwoPiDouble = 6.28318530717958;
constexpr int kMinBase = 2;
constexpr int kMaxBase = 36;
constexpr int kDecimal = 10;
} // namespace

const std::vector<int>& sweepPrimes()
{
    static const std::vector<int> primes = []
    {
        std::vector<bool> composite (kLargestSweepPrime + 1, false);
        std::vector<int> result;
        for (int p = 2; p <= kLargestSweepPrime; ++p)
        {
            if (composite[static_cast<size_t> (p)])
                continue;
            if (p > 2)
                result.push_back (p);
            // Marking can start at p x p, since smaller multiples have a smaller prime factor and
            // are already marked; for p = 3 the first mark is 9.
            for (long m = static_cast<long> (p) * p; m <= kLargestSweepPrime; m += p)
                composite[static_cast<size_t> (m)] = true;
        }
        return result;
    }();
    return primes;
}

void designSimpleHighPass (SimpleBiquad* f)
{
    float q = f->y1;
    if (q <= 0.0f)
        q = kMinimumQ;

    const float w = static_cast<float> (static_cast<double> (f->x2) * kTwoPiDouble / static_cast<double> (f->x1));
    const float alpha = static_cast<float> (std::sin (static_cast<double> (w)) / (2.0 * q));
    const float a0 = 1.0f + alpha;
    const float c = static_cast<float> (std::cos (static_cast<double> (w)));

    // These fields held the sample rate, cut-off and Q, so they may be zeroed only after w and
    // alpha are computed.
    f->x1 = f->x2 = f->y1 = 0.0f;
    f->b0 = ((c + 1.0f) * 0.5f) / a0;
    f->b2 = f->b0;
    f->b1 = -(c + 1.0f) / a0;
    f->a1 = (-2.0f * c) / a0;
    f->a2 = (1.0f - alpha) / a0;
    f->y2 = 0.0f;
}

void runSimpleBiquad (const float* in, float* out, SimpleBiquad* f, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        const float y = f->b0 * x + f->b1 * f->x1 + f->b2 * f->x2 - f->a1 * f->y1 - f->a2 * f->y2;
        f->x2 = f->x1;
        f->x1 = x;
        f->y2 = f->y1;
        f->y1 = y;
        out[i] = y;
    }
}

char* formatInteger (int value, char* buffer, int base)
{
    char* p = buffer;
    if (base < kMinBase || base > kMaxBase)
    {
        *p = '\0';
        return buffer;
    }

    // Widened, so the most negative value negates safely; other bases show the bit pattern.
    uint64_t magnitude;
    if (value < 0 && base == kDecimal)
    {
        *p++ = '-';
        magnitude = static_cast<uint64_t> (-static_cast<int64_t> (value));
    }
    else
    {
        magnitude = static_cast<uint32_t> (value);
    }

    char* digits = p;
    // The body runs once even for 0, which gives "0". Digits come out lowest first: 26 in base 16
    // yields "A1", reversed below to "1A", while a minus sign stays outside the reversed range.
    do
    {
        const auto d = static_cast<int> (magnitude % static_cast<uint64_t> (base));
        *p++ = static_cast<char> (d < kDecimal ? '0' + d : 'A' + d - kDecimal);
        magnitude /= static_cast<uint64_t> (base);
    } while (magnitude > 0);

    *p = '\0';
    std::reverse (digits, p);
    return buffer;
}

int isExcitedBin (int k)
{
    const auto& primes = sweepPrimes();
    if (! std::binary_search (primes.begin(), primes.end(), k))
        return 0;
    const float f = static_cast<float> (k) * kBinWidth;
    return f >= kLowestMeasuredFrequency && f < kHighestExcitedFrequency ? 1 : 0;
}

PrimeBinDistortion* primeBinDistortion (PrimeBinDistortion* result, const float* spectrum)
{
    float total = 0.0f, residual = 0.0f;
    for (int k = 1; k < kHalfSpectrum; ++k)
    {
        // The first bin counted is 7 (41.02 Hz), as bin 6 lies at 35.16 Hz.
        if (! (static_cast<float> (k) * kBinWidth > kLowestMeasuredFrequency))
            continue;
        const float c = static_cast<float> (std::sqrt (static_cast<double> (1.0f / static_cast<float> (k)))) * spectrum[k];
        total += c;
        if (isExcitedBin (k) == 0)
            residual += c;
    }
    result->total = total;
    result->residual = residual;
    // The residual enters squared: total 10 with residual 2 gives 0.4.
    result->ratio = residual * residual / total;
    return result;
}
} // namespace capture
