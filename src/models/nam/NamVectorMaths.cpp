#include "models/nam/NamVectorMaths.h"

#include <cmath>
#include <cstring>

// Several doubles per instruction through the compiler's generic vector types. The wide
// versions are compiled for their instruction sets with target attributes and chosen at run
// time, so the program still runs on any x86-64 processor. The vector types never cross a
// call (everything is inlined), so the ABI notes about them do not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace nam::maths
{

namespace
{
#define NAM_ALWAYS_INLINE inline __attribute__ ((always_inline))

template <int N>
struct Lanes
{
    typedef double Double __attribute__ ((vector_size (N * sizeof (double))));
    typedef long long Int __attribute__ ((vector_size (N * sizeof (long long))));
    typedef unsigned long long Bits __attribute__ ((vector_size (N * sizeof (long long))));
    typedef float Float __attribute__ ((vector_size (N * sizeof (float))));
    typedef int Mask __attribute__ ((vector_size (N * sizeof (int))));
};

// exp (y) = 2^k (1 + p): y = k ln2 + r with |r| <= ln2 / 2, ln2 split in two so that k ln2Hi is exact.
constexpr double ln2Hi = 6.93147180369123816490e-01;
constexpr double ln2Lo = 1.90821492927058770002e-10;
constexpr double invLn2 = 1.44269504088896338700e+00;
constexpr double roundingShift = 0x1.8p52; // adding it rounds a double of moderate size to an integer
constexpr long long exponentBias = 1023;
constexpr int mantissaBits = 52;

// expm1 (r) on |r| <= 0.347 by its Taylor series to r^12: truncation below 5e-16 relative.
constexpr double taylor[] = { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                              1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,     1.0 / 120.0,
                              1.0 / 24.0,        1.0 / 6.0,        0.5,             1.0 };

// Values within this relative distance of a float rounding midpoint are recomputed by the library.
constexpr double tieTolerance = 0x1p-42;

// tanh: below this magnitude the float result is the argument itself (x^2 / 3 < half a float step);
// at 2|x| = 40 the double result is already 1.
constexpr double tanhIdentityBelow = 0x1p-13;
constexpr double tanhExponentFloor = -40.0;

// exp for the sigmoid: the fast path keeps e a normal, finite float.
constexpr double sigmoidExponentLimit = 87.0;

template <int N>
NAM_ALWAYS_INLINE void expParts (typename Lanes<N>::Double y, typename Lanes<N>::Double& scale,
                                 typename Lanes<N>::Double& p)
{
    using D = typename Lanes<N>::Double;
    using I = typename Lanes<N>::Int;
    using B = typename Lanes<N>::Bits;

    const D shift = D {} + roundingShift;
    const D shifted = y * invLn2 + shift;
    const D k = shifted - shift;
    const D r = (y - k * ln2Hi) - k * ln2Lo;

    D q = D {} + taylor[0];
#pragma GCC unroll 16
    for (int i = 1; i < (int) (sizeof (taylor) / sizeof (taylor[0])); ++i)
        q = q * r + taylor[i];
    p = q * r;

    const I exponent = (I) shifted - (I) shift;
    scale = (D) ((B) (exponent + exponentBias) << mantissaBits);
}

template <int N>
NAM_ALWAYS_INLINE typename Lanes<N>::Mask nearRoundingMidpoint (typename Lanes<N>::Double value)
{
    using F = typename Lanes<N>::Float;
    const F above = __builtin_convertvector (value * (1.0 + tieTolerance), F);
    const F below = __builtin_convertvector (value * (1.0 - tieTolerance), F);
    return above != below;
}

template <int N>
NAM_ALWAYS_INLINE bool anyLane (typename Lanes<N>::Mask mask)
{
    int any = 0;
    for (int i = 0; i < N; ++i)
        any |= mask[i];
    return any != 0;
}

/** N x U values: tanh in double, rounded; doubtful lanes by the library. */
template <int N, int U>
NAM_ALWAYS_INLINE void tanhChunk (float* io)
{
    using D = typename Lanes<N>::Double;
    using B = typename Lanes<N>::Bits;
    using F = typename Lanes<N>::Float;
    using M = typename Lanes<N>::Mask;

    const B signBit = B {} + 0x8000000000000000ull;
    F input[U];
    M doubtful[U];
    M anyDoubtful = M {};

#pragma GCC unroll 8
    for (int u = 0; u < U; ++u)
    {
        std::memcpy (&input[u], io + u * N, sizeof (F));
        const D x = __builtin_convertvector (input[u], D);
        const B sign = (B) x & signBit;
        const D magnitude = (D) ((B) x & ~signBit);

        D y = magnitude * -2.0;
        y = y < tanhExponentFloor ? D {} + tanhExponentFloor : y;

        D scale, p;
        expParts<N> (y, scale, p);
        const D expm1 = scale * p + (scale - 1.0);
        const D t = -expm1 / (expm1 + 2.0);

        D result = (D) ((B) t | sign);
        result = magnitude < tanhIdentityBelow ? x : result;

        const F rounded = __builtin_convertvector (result, F);
        std::memcpy (io + u * N, &rounded, sizeof (F));

        doubtful[u] = nearRoundingMidpoint<N> (result) | (input[u] != input[u]);
        anyDoubtful |= doubtful[u];
    }

    if (anyLane<N> (anyDoubtful))
        for (int u = 0; u < U; ++u)
            for (int i = 0; i < N; ++i)
                if (doubtful[u][i] != 0)
                    io[u * N + i] = exactTanh (input[u][i]);
}

/** N x U values: exp (-x) in double, rounded, then the sigmoid in float; doubtful lanes by the library. */
template <int N, int U>
NAM_ALWAYS_INLINE void sigmoidChunk (float* io)
{
    using D = typename Lanes<N>::Double;
    using F = typename Lanes<N>::Float;
    using M = typename Lanes<N>::Mask;

    F input[U];
    M doubtful[U];
    M anyDoubtful = M {};

#pragma GCC unroll 8
    for (int u = 0; u < U; ++u)
    {
        std::memcpy (&input[u], io + u * N, sizeof (F));
        const D y = -__builtin_convertvector (input[u], D);
        const auto outside = ! (y >= -sigmoidExponentLimit && y <= sigmoidExponentLimit); // NaN included
        const D inRange = outside ? D {} : y;

        D scale, p;
        expParts<N> (inRange, scale, p);
        const D e = scale * p + scale;

        const F rounded = __builtin_convertvector (e, F);
        const F sigmoid = 1.0f / (rounded + 1.0f);
        std::memcpy (io + u * N, &sigmoid, sizeof (F));

        doubtful[u] = nearRoundingMidpoint<N> (e) | __builtin_convertvector (outside, M);
        anyDoubtful |= doubtful[u];
    }

    if (anyLane<N> (anyDoubtful))
        for (int u = 0; u < U; ++u)
            for (int i = 0; i < N; ++i)
                if (doubtful[u][i] != 0)
                    io[u * N + i] = exactSigmoid (input[u][i]);
}

enum class Function
{
    tanh,
    sigmoid
};

template <int N, int U, Function function>
NAM_ALWAYS_INLINE void applyToChunk (float* io)
{
    if constexpr (function == Function::tanh)
        tanhChunk<N, U> (io);
    else
        sigmoidChunk<N, U> (io);
}

template <int N, int U, Function function>
NAM_ALWAYS_INLINE void applyInChunks (float* data, long count)
{
    constexpr long chunk = N * U;
    long i = 0;
    for (; i + chunk <= count; i += chunk)
        applyToChunk<N, U, function> (data + i);

    if (i < count)
    {
        float padded[chunk] = {};
        std::memcpy (padded, data + i, (size_t) (count - i) * sizeof (float));
        applyToChunk<N, U, function> (padded);
        std::memcpy (data + i, padded, (size_t) (count - i) * sizeof (float));
    }
}

// Per instruction set: doubles per vector, vectors per chunk (independent chains keep the units busy).
constexpr int sseLanes = 4, sseUnroll = 4;
constexpr int avx2Lanes = 4, avx2Unroll = 4;
constexpr int avx512Lanes = 8, avx512Unroll = 2;

void tanhSse2 (float* data, long count)
{
    applyInChunks<sseLanes, sseUnroll, Function::tanh> (data, count);
}

void sigmoidSse2 (float* data, long count)
{
    applyInChunks<sseLanes, sseUnroll, Function::sigmoid> (data, count);
}

__attribute__ ((target ("avx2"))) void tanhAvx2 (float* data, long count)
{
    applyInChunks<avx2Lanes, avx2Unroll, Function::tanh> (data, count);
}

__attribute__ ((target ("avx2"))) void sigmoidAvx2 (float* data, long count)
{
    applyInChunks<avx2Lanes, avx2Unroll, Function::sigmoid> (data, count);
}

__attribute__ ((target ("avx512f"))) void tanhAvx512 (float* data, long count)
{
    applyInChunks<avx512Lanes, avx512Unroll, Function::tanh> (data, count);
}

__attribute__ ((target ("avx512f"))) void sigmoidAvx512 (float* data, long count)
{
    applyInChunks<avx512Lanes, avx512Unroll, Function::sigmoid> (data, count);
}

struct Kernels
{
    void (*tanh) (float*, long);
    void (*sigmoid) (float*, long);
    const char* name;
};

const Kernels& kernels()
{
    static const Kernels chosen = []
    {
        __builtin_cpu_init();
        if (__builtin_cpu_supports ("avx512f"))
            return Kernels { tanhAvx512, sigmoidAvx512, "avx512f" };
        if (__builtin_cpu_supports ("avx2"))
            return Kernels { tanhAvx2, sigmoidAvx2, "avx2" };
        return Kernels { tanhSse2, sigmoidSse2, "sse2" };
    }();
    return chosen;
}

// The rational approximation's constants: the floats nearest to these decimals.
constexpr float rationalA = 0.82122666f;
constexpr float rationalB = 0.89322984f;
constexpr float rationalC = 2.4555075f;
constexpr float rationalD = 0.8146427f;
constexpr float rationalE = 2.4450665f;

} // namespace

float exactTanh (float x) { return (float) std::tanh ((double) x); }

float exactSigmoid (float x)
{
    const float e = (float) std::exp (-(double) x);
    return 1.0f / (e + 1.0f);
}

void exactTanh (float* data, long count)
{
    if (count > 0)
        kernels().tanh (data, count);
}

void exactSigmoid (float* data, long count)
{
    if (count > 0)
        kernels().sigmoid (data, count);
}

float rationalTanh (float v)
{
    const float a = std::fabs (v);
    const float s = v * v;
    const float numerator = ((a * rationalA + rationalB) * s + (a * rationalC + rationalC)) * v;
    const float denominator = std::fabs ((v * rationalD) * a + v) * (s + rationalE) + rationalE;
    return numerator / denominator;
}

float rationalSigmoid (float x) { return (rationalTanh (x * 0.5f) + 1.0f) * 0.5f; }

void rationalTanh (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = rationalTanh (data[i]);
}

const char* vectorInstructionSet() { return kernels().name; }

} // namespace nam::maths
