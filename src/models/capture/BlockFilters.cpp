/*
 * Filters audio block by block, with second-order sections and with FIR filters over a circular
 * history. A section is initialised, given coefficients by designBiquad and then run; its two
 * memories carry the signal from block to block and survive a redesign. An FIR record must go
 * through initBlockFir, which fixes its size, before coefficients are loaded. Each run then stores
 * one block in the history, computes the output and moves the position on, while loading or
 * resetting coefficients leaves the history in place.
 */
#include "models/capture/BlockFilters.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

namespace capture
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kDefaultFrequency = 333.3f;
constexpr float kDefaultQ = 0.7f;
constexpr int kMinFirSize = kBlockSize;

void setIdentity (BlockFirFilter* filter)
{
    const int n = std::min (filter->size, kMaxFirSize);
    std::fill (filter->coefficients, filter->coefficients + n, 0.0f);
    std::fill (filter->coefficientCopy, filter->coefficientCopy + n, 0.0f);
    if (n > 0)
    {
        // Coefficients run backwards: in a record longer than one block, index size - k weights
        // the sample k steps back, so this 1 passes the input on one sample late.
        filter->coefficients[n - 1] = 1.0f;
        filter->coefficientCopy[n - 1] = 1.0f;
    }
}
} // namespace

void initBiquadParameters (BiquadSection* s)
{
    s->type = LowPass;
    s->gainDb = 0.0f;
    s->frequency = kDefaultFrequency;
    s->q = kDefaultQ;
}

void initBiquad (BiquadSection* s)
{
    initBiquadParameters (s);
    s->z1 = s->z2 = 0.0f;
    // These coefficients pass the signal through unchanged; the low-pass parameters set above have
    // no effect until designBiquad runs.
    s->b0 = 1.0f;
    s->b1 = s->b2 = 0.0f;
    s->a0 = 1.0f;
    s->a1 = s->a2 = 0.0f;
}

void designBiquad (BiquadSection* s)
{
    // This is 10^(gainDb / 40), the square root of the wanted gain: +12 dB gives 1.995, and the
    // peak and shelf formulas reach its square, 3.98. The other types do not use it.
    const float a = static_cast<float> (std::sqrt (std::pow (10.0, static_cast<double> (s->gainDb / 20.0f))));
    const float w = s->frequency * kTwoPi / kSampleRate;
    const float sn = static_cast<float> (std::sin (static_cast<double> (w)));
    const float c = static_cast<float> (std::cos (static_cast<double> (w)));
    // The divisions by q here and in beta need a q other than 0.
    const float alpha = sn / (2.0f * s->q);
    const float beta = static_cast<float> (std::sqrt (static_cast<double> (a))) / s->q * sn;

    // An unknown type keeps these values and so becomes a pass-through.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    switch (s->type)
    {
        case LowPass:
            b0 = (1.0f - c) / 2.0f;
            b1 = 1.0f - c;
            b2 = (1.0f - c) / 2.0f;
            a0 = 1.0f + alpha;
            a1 = -2.0f * c;
            a2 = 1.0f - alpha;
            break;
        case HighPass:
            b0 = (1.0f + c) / 2.0f;
            b1 = -(1.0f + c);
            b2 = (1.0f + c) / 2.0f;
            a0 = 1.0f + alpha;
            a1 = -2.0f * c;
            a2 = 1.0f - alpha;
            break;
        case BandPass:
            b0 = alpha;
            b1 = 0.0f;
            b2 = -alpha;
            a0 = 1.0f + alpha;
            a1 = -2.0f * c;
            a2 = 1.0f - alpha;
            break;
        case LowShelf:
            b0 = a * ((a + 1.0f) - (a - 1.0f) * c + beta);
            b1 = 2.0f * a * ((a - 1.0f) - (a + 1.0f) * c);
            b2 = a * ((a + 1.0f) - (a - 1.0f) * c - beta);
            a0 = (a + 1.0f) + (a - 1.0f) * c + beta;
            a1 = -2.0f * ((a - 1.0f) + (a + 1.0f) * c);
            a2 = (a + 1.0f) + (a - 1.0f) * c - beta;
            break;
        case HighShelf:
            b0 = a * ((a + 1.0f) + (a - 1.0f) * c + beta);
            b1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * c);
            b2 = a * ((a + 1.0f) + (a - 1.0f) * c - beta);
            a0 = (a + 1.0f) - (a - 1.0f) * c + beta;
            a1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * c);
            a2 = (a + 1.0f) - (a - 1.0f) * c - beta;
            break;
        case Peaking:
            b0 = 1.0f + alpha * a;
            b1 = -2.0f * c;
            b2 = 1.0f - alpha * a;
            a0 = 1.0f + alpha / a;
            a1 = -2.0f * c;
            a2 = 1.0f - alpha / a;
            break;
        default:
            break;
    }

    // Returning here keeps the previous coefficients instead of dividing by zero.
    if (a0 == 0.0f)
        return;

    // With everything divided by a0, runBiquadBlock can leave a0 out of its formula.
    s->b0 = b0 / a0;
    s->b1 = b1 / a0;
    s->b2 = b2 / a0;
    s->a0 = 1.0f;
    s->a1 = a1 / a0;
    s->a2 = a2 / a0;
}

void runBiquadBlock (BiquadSection* s, const float* in, float* out)
{
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float x = in[i];
        const float y = s->b0 * x + s->z1;
        // z1 must take the old z2 before the next line replaces it. Each input is read before its
        // output is written, so in and out may be the same buffer.
        s->z1 = s->b1 * x - s->a1 * y + s->z2;
        s->z2 = s->b2 * x - s->a2 * y;
        out[i] = y;
    }
}

void initBlockFir (BlockFirFilter* filter, int size)
{
    // Only powers of two from one block to the history length fit the circular history.
    int fitted = kMinFirSize;
    // A request for three blocks gives four if the maximum allows it, and a request below one
    // block gives a full block.
    while (fitted < size && fitted < kMaxFirSize)
        fitted *= 2;

    filter->position = 0;
    filter->size = fitted;
    filter->taps = fitted;
    filter->indexBits = static_cast<int32_t> (std::lround (std::log2 (static_cast<double> (fitted)))) + 1;
    setIdentity (filter);
    std::fill (std::begin (filter->history), std::end (filter->history), 0.0f);
}

void resetBlockFir (BlockFirFilter* filter)
{
    setIdentity (filter);
}

void loadBlockFir (BlockFirFilter* filter, const float* reversed)
{
    if (reversed == nullptr)
        return;

    const int n = std::min (filter->size, kMaxFirSize);
    // The first kBlockSize coefficients become 0 whatever reversed holds, since in runBlockFir
    // they can reach the current sample or later ones of the same block.
    std::fill (filter->coefficients, filter->coefficients + std::min (n, kBlockSize), 0.0f);
    for (int i = kBlockSize; i < n; ++i)
        filter->coefficients[i] = reversed[i];
    std::memcpy (filter->coefficientCopy, filter->coefficients, sizeof (float) * static_cast<size_t> (n));
}

void runBlockFir (BlockFirFilter* filter, const float* in, float* out)
{
    // A record that was never set up (size 0, no taps) gives silence; it must not walk its
    // history position outside the array.
    if (filter->size < kMinFirSize || filter->size > kMaxFirSize || (filter->size & (filter->size - 1)) != 0)
    {
        std::fill (out, out + kBlockSize, 0.0f);
        return;
    }

    // Clearing the low bits keeps the position on a block boundary inside the history, so the copy
    // does not run past its end. This needs kBlockSize to be a power of two.
    const int position = filter->position & (filter->size - 1) & ~(kBlockSize - 1);
    std::memmove (filter->history + position, in, sizeof (float) * kBlockSize);

    const int mask = filter->size - 1; // 2^(indexBits - 1) - 1 for every record initBlockFir built
    // More taps than the size would wrap around and count history samples twice.
    const int taps = std::clamp (filter->taps, 0, filter->size);
    const float* c = filter->coefficients;
    const float* h = filter->history;

    for (int j = 0; j < kBlockSize; ++j)
    {
        float sum = 0.0f;
        for (int i = 0; i < taps; ++i)
            sum += c[i] * h[(position + j + i) & mask];
        out[j] = sum;
    }

    filter->position = (position + kBlockSize) & (filter->size - 1);
}
} // namespace capture
