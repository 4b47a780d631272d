#include "models/nam/NamFastKernels.h"

#include <cstring>

// Fast block forms of the neural core: single precision throughout, a whole vector of values per
// instruction through the compilers' generic vector types, and (this file only) multiply and add
// contracted to one fused operation wherever the instruction set has it. Each value's result still
// comes from a fixed sequence of operations that depends neither on its neighbours nor on how
// many values a call gets, so a model's output does not depend on how its signal is cut into
// blocks. Vector values never cross a call between functions of different instruction sets
// (everything below the per-set entry points is inlined), so the ABI notes about them do not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace nam::maths::fast
{

namespace
{
#define NAM_FAST_INLINE inline __attribute__ ((always_inline))

template <int N>
struct Vector
{
    typedef float Float __attribute__ ((vector_size (N * sizeof (float))));
    typedef int Int __attribute__ ((vector_size (N * sizeof (int))));
    typedef unsigned Bits __attribute__ ((vector_size (N * sizeof (unsigned))));
};

template <int N>
NAM_FAST_INLINE typename Vector<N>::Float load (const float* source)
{
    typename Vector<N>::Float value;
    std::memcpy (&value, source, sizeof (value));
    return value;
}

template <int N>
NAM_FAST_INLINE void store (float* target, typename Vector<N>::Float value)
{
    std::memcpy (target, &value, sizeof (value));
}

// y = k ln2 + r with |r| <= ln2 / 2; ln2 split so that k ln2Hi is exact for the k used here.
constexpr float invLn2 = 1.44269504088896341f;
constexpr float ln2Hi = 0.693359375f;
constexpr float ln2Lo = -2.12194440e-4f;
constexpr float roundingShift = 0x1.8p23f; // adding it rounds a float of moderate size to an integer
constexpr int exponentBias = 127;
constexpr int mantissaBits = 23;

// exp (r) - 1 = r + r^2 P (r) on |r| <= ln2 / 2, P the classic single-precision minimax fit
// (under one unit in the last place).
constexpr float expCoefficients[] = { 1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                                      4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f };

// tanh: below -2|x| = -20 the float result is 1 already. Sigmoid: exp (-104) rounds to 0, so
// clamping there keeps the exponent arithmetic in range without changing a result.
constexpr float tanhExponentFloor = -20.0f;
constexpr float sigmoidExponentFloor = -104.0f;

constexpr unsigned signBit = 0x80000000u;

template <int N>
NAM_FAST_INLINE void reduce (typename Vector<N>::Float y, typename Vector<N>::Float& r, typename Vector<N>::Int& k)
{
    using F = typename Vector<N>::Float;
    using I = typename Vector<N>::Int;
    const F shift = F {} + roundingShift;
    const F shifted = y * invLn2 + shift;
    const F kFloat = shifted - shift;
    r = (y - kFloat * ln2Hi) - kFloat * ln2Lo;
    k = (I) shifted - (I) shift;
}

template <int N>
NAM_FAST_INLINE typename Vector<N>::Float expm1Reduced (typename Vector<N>::Float r)
{
    using F = typename Vector<N>::Float;
    F q = F {} + expCoefficients[0];
    for (int i = 1; i < (int) (sizeof (expCoefficients) / sizeof (expCoefficients[0])); ++i)
        q = q * r + expCoefficients[i];
    return (r * r) * q + r;
}

/** 2^k for k in the normal exponent range. */
template <int N>
NAM_FAST_INLINE typename Vector<N>::Float powerOfTwo (typename Vector<N>::Int k)
{
    return (typename Vector<N>::Float) ((k + exponentBias) << mantissaBits);
}

/** tanh |x| = -expm1 (-2|x|) / (expm1 (-2|x|) + 2), the sign put back: no cancellation anywhere,
    tiny values come out as themselves, infinities as +-1 and NaN as NaN. */
template <int N>
NAM_FAST_INLINE typename Vector<N>::Float tanhOf (typename Vector<N>::Float x)
{
    using F = typename Vector<N>::Float;
    using I = typename Vector<N>::Int;
    using B = typename Vector<N>::Bits;

    const B sign = (B) x & signBit;
    const F magnitude = (F) ((B) x & ~signBit);
    F y = magnitude * -2.0f;
    y = y < tanhExponentFloor ? F {} + tanhExponentFloor : y; // NaN passes

    F r;
    I k;
    reduce<N> (y, r, k);
    const F scale = powerOfTwo<N> (k);
    const F expm1 = scale * expm1Reduced<N> (r) + (scale - 1.0f);
    // 0 - expm1 rather than -expm1: +0 for either zero, so t never carries a sign of its own.
    const F t = (0.0f - expm1) / (expm1 + 2.0f);
    return (F) ((B) t | sign);
}

/** e = exp (-|x|) in (0, 1]; 1 / (1 + e) for x >= 0, e / (1 + e) otherwise (NaN too). The scale
    is applied in two halves so that results below the normal range come out right. */
template <int N>
NAM_FAST_INLINE typename Vector<N>::Float sigmoidOf (typename Vector<N>::Float x)
{
    using F = typename Vector<N>::Float;
    using I = typename Vector<N>::Int;
    using B = typename Vector<N>::Bits;

    F y = (F) ((B) x | signBit);
    y = y < sigmoidExponentFloor ? F {} + sigmoidExponentFloor : y;

    F r;
    I k;
    reduce<N> (y, r, k);
    const I half = k >> 1;
    const F e = ((expm1Reduced<N> (r) + 1.0f) * powerOfTwo<N> (half)) * powerOfTwo<N> (k - half);
    const F positive = 1.0f / (e + 1.0f);
    return x >= 0.0f ? positive : e * positive;
}

enum class Function
{
    tanh,
    tanhAccumulating,
    sigmoid
};

template <int N, Function function>
NAM_FAST_INLINE void applyToVector (float* io, float* sums)
{
    const auto x = load<N> (io);
    if constexpr (function == Function::sigmoid)
    {
        store<N> (io, sigmoidOf<N> (x));
    }
    else
    {
        const auto t = tanhOf<N> (x);
        store<N> (io, t);
        if constexpr (function == Function::tanhAccumulating)
            store<N> (sums, load<N> (sums) + t);
    }
}

/** Two vectors per step for independent chains; the tail through a padded copy. */
template <int N, Function function>
NAM_FAST_INLINE void applyToArray (float* data, float* sums, long count)
{
    long i = 0;
    for (; i + 2 * N <= count; i += 2 * N)
    {
        applyToVector<N, function> (data + i, sums + i);
        applyToVector<N, function> (data + i + N, sums + i + N);
    }
    for (; i + N <= count; i += N)
        applyToVector<N, function> (data + i, sums + i);

    if (i < count)
    {
        float values[N] = {}, sumValues[N] = {};
        const auto rest = (size_t) (count - i) * sizeof (float);
        std::memcpy (values, data + i, rest);
        if constexpr (function == Function::tanhAccumulating)
            std::memcpy (sumValues, sums + i, rest);
        applyToVector<N, function> (values, sumValues);
        std::memcpy (data + i, values, rest);
        if constexpr (function == Function::tanhAccumulating)
            std::memcpy (sums + i, sumValues, rest);
    }
}

//==============================================================================
// Block products, in the order blockProduct defines (bias, then each term's depth in order, the
// residual last), each multiply and its add fused where the instruction set allows.

/** One term's products added to T column sums of an N-row chunk. A column stride known when
    compiling (S > 0) leaves every input address a constant offset, sparing the registers that T
    run-time offsets would take. */
template <int N, int T, int S>
NAM_FAST_INLINE void addTerm (typename Vector<N>::Float (&sum)[T], const float* weights, int rows, const float* input,
                              long inputStride, int depth)
{
    using F = typename Vector<N>::Float;
    const long stride = S > 0 ? S : inputStride;
    for (int j = 0; j < depth; ++j)
    {
        const F w = load<N> (weights + (long) j * rows);
#pragma GCC unroll 16
        for (int c = 0; c < T; ++c)
            sum[c] += w * input[(long) c * stride + j];
    }
}

/** T columns of one N-row chunk. */
template <int N, int T>
NAM_FAST_INLINE void productColumns (int rows, int row, long t, const float* bias, const ProductTerm* terms,
                                     int termCount, const float* residual, long residualStride, float* output,
                                     long outputStride)
{
    using F = typename Vector<N>::Float;
    F sum[T];
    const F start = bias != nullptr ? load<N> (bias + row) : F {};
#pragma GCC unroll 16
    for (int c = 0; c < T; ++c)
        sum[c] = start;

    for (int k = 0; k < termCount; ++k)
    {
        const ProductTerm& term = terms[k];
        const float* weights = term.weights + row;
        const float* input = term.input + t * term.inputStride;
        // The layers' signals have as many rows as the chunk (16 or 8 channels); the condition one.
        if (term.inputStride == N)
            addTerm<N, T, N> (sum, weights, rows, input, N, term.depth);
        else if (term.inputStride == 1)
            addTerm<N, T, 1> (sum, weights, rows, input, 1, term.depth);
        else
            addTerm<N, T, 0> (sum, weights, rows, input, term.inputStride, term.depth);
    }

#pragma GCC unroll 16
    for (int c = 0; c < T; ++c)
    {
        F value = sum[c];
        if (residual != nullptr)
            value = load<N> (residual + (t + c) * residualStride + row) + value;
        store<N> (output + (t + c) * outputStride + row, value);
    }
}

/** Every column of rows [row, row + N): T at a time, then four, then one. */
template <int N, int T>
NAM_FAST_INLINE void productRows (int rows, int row, int frames, const float* bias, const ProductTerm* terms,
                                  int termCount, const float* residual, long residualStride, float* output,
                                  long outputStride)
{
    long t = 0;
    for (; t + T <= frames; t += T)
        productColumns<N, T> (rows, row, t, bias, terms, termCount, residual, residualStride, output, outputStride);
    for (; t + 4 <= frames; t += 4)
        productColumns<N, 4> (rows, row, t, bias, terms, termCount, residual, residualStride, output, outputStride);
    for (; t < frames; ++t)
        productColumns<N, 1> (rows, row, t, bias, terms, termCount, residual, residualStride, output, outputStride);
}

/** One row at a time, for the rows no vector covers. */
NAM_FAST_INLINE void productRow (int rows, int row, int frames, const float* bias, const ProductTerm* terms,
                                 int termCount, const float* residual, long residualStride, float* output,
                                 long outputStride)
{
    for (long t = 0; t < frames; ++t)
    {
        float sum = bias != nullptr ? bias[row] : 0.0f;
        for (int k = 0; k < termCount; ++k)
        {
            const float* input = terms[k].input + t * terms[k].inputStride;
            for (int j = 0; j < terms[k].depth; ++j)
                sum += terms[k].weights[(long) j * rows + row] * input[j];
        }
        if (residual != nullptr)
            sum = residual[t * residualStride + row] + sum;
        output[t * outputStride + row] = sum;
    }
}

//==============================================================================
// Eight rows on sixteen lanes: lane 2r sums row r's products of even depth, lane 2r + 1 those of
// odd depth, so that one 64-bit broadcast of two neighbouring inputs feeds two depths at once and
// the 8-channel layers use whole vectors too. Each row's result is (bias + its even products in
// order) + (its odd products in order): still one fixed order per element.

using Sixteen = Vector<16>::Float;
typedef unsigned long long Pairs __attribute__ ((vector_size (64)));
typedef float Eight __attribute__ ((vector_size (32)));

// Interleaved weights are prepared per call on the stack; longer sums take the eight-lane path.
constexpr int maxPairedDepth = 64;

/** Input values j and j + 1 in every even and odd lane. */
NAM_FAST_INLINE Sixteen inputPair (const float* values)
{
    unsigned long long bits;
    std::memcpy (&bits, values, sizeof (bits));
    return (Sixteen) (Pairs {} + bits);
}

/** Input value j in every even lane, zero in the odd ones (the last of an odd depth). */
NAM_FAST_INLINE Sixteen inputSingle (const float* value)
{
    unsigned bits;
    std::memcpy (&bits, value, sizeof (bits));
    return (Sixteen) (Pairs {} + (unsigned long long) bits);
}

/** Writes even[0], odd[0], even[1], odd[1], ... (sixteen floats). */
NAM_FAST_INLINE void storeInterleaved (float* target, Eight even, Eight odd)
{
#if defined(__clang__)
    const Eight low = __builtin_shufflevector (even, odd, 0, 8, 1, 9, 2, 10, 3, 11);
    const Eight high = __builtin_shufflevector (even, odd, 4, 12, 5, 13, 6, 14, 7, 15);
#else
    typedef int Indices __attribute__ ((vector_size (32)));
    const Eight low = __builtin_shuffle (even, odd, Indices { 0, 8, 1, 9, 2, 10, 3, 11 });
    const Eight high = __builtin_shuffle (even, odd, Indices { 4, 12, 5, 13, 6, 14, 7, 15 });
#endif
    std::memcpy (target, &low, sizeof (low));
    std::memcpy (target + 8, &high, sizeof (high));
}

/** Row r's even and odd sums added, as eight lanes. */
NAM_FAST_INLINE Eight addPairs (Sixteen sum)
{
#if defined(__clang__)
    const Eight even = __builtin_shufflevector (sum, sum, 0, 2, 4, 6, 8, 10, 12, 14);
    const Eight odd = __builtin_shufflevector (sum, sum, 1, 3, 5, 7, 9, 11, 13, 15);
    return even + odd;
#else
    typedef int Indices __attribute__ ((vector_size (64)));
    const Sixteen even = __builtin_shuffle (sum, Indices { 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14 });
    const Sixteen odd = __builtin_shuffle (sum, Indices { 1, 3, 5, 7, 9, 11, 13, 15, 1, 3, 5, 7, 9, 11, 13, 15 });
    const Sixteen total = even + odd;
    Eight low;
    std::memcpy (&low, &total, sizeof (low));
    return low;
#endif
}

/** One term added to the sums; returns the next term's weights. S as in addTerm. */
template <int T, int S>
NAM_FAST_INLINE const float* addPairedTerm (Sixteen (&sum)[T], const float* weights, const float* input,
                                            long inputStride, int depth)
{
    const long stride = S > 0 ? S : inputStride;
    int j = 0;
    for (; j + 2 <= depth; j += 2, weights += 16)
    {
        const Sixteen w = load<16> (weights);
#pragma GCC unroll 16
        for (int c = 0; c < T; ++c)
            sum[c] += w * inputPair (input + c * stride + j);
    }
    if (j < depth)
    {
        const Sixteen w = load<16> (weights);
        weights += 16;
#pragma GCC unroll 16
        for (int c = 0; c < T; ++c)
            sum[c] += w * inputSingle (input + c * stride + j);
    }
    return weights;
}

/** T columns of the eight rows from row on; pairedWeights holds every term's interleaved weights. */
template <int T>
NAM_FAST_INLINE void pairedColumns (const float* pairedWeights, Sixteen start, int row, long t,
                                    const ProductTerm* terms, int termCount, const float* residual,
                                    long residualStride, float* output, long outputStride)
{
    Sixteen sum[T];
#pragma GCC unroll 16
    for (int c = 0; c < T; ++c)
        sum[c] = start;

    const float* weights = pairedWeights;
    for (int k = 0; k < termCount; ++k)
    {
        const ProductTerm& term = terms[k];
        const float* input = term.input + t * term.inputStride;
        if (term.inputStride == 8)
            weights = addPairedTerm<T, 8> (sum, weights, input, 8, term.depth);
        else if (term.inputStride == 1)
            weights = addPairedTerm<T, 1> (sum, weights, input, 1, term.depth);
        else
            weights = addPairedTerm<T, 0> (sum, weights, input, term.inputStride, term.depth);
    }

#pragma GCC unroll 16
    for (int c = 0; c < T; ++c)
    {
        Eight value = addPairs (sum[c]);
        if (residual != nullptr)
        {
            Eight before;
            std::memcpy (&before, residual + (t + c) * residualStride + row, sizeof (before));
            value = before + value;
        }
        std::memcpy (output + (t + c) * outputStride + row, &value, sizeof (value));
    }
}

/** Rows [row, row + 8) through pairedColumns; false (nothing done) when the terms are too deep. */
template <int T>
NAM_FAST_INLINE bool pairedRows (int rows, int row, int frames, const float* bias, const ProductTerm* terms,
                                 int termCount, const float* residual, long residualStride, float* output,
                                 long outputStride)
{
    int pairs = 0;
    for (int k = 0; k < termCount; ++k)
        pairs += (terms[k].depth + 1) / 2;
    if (pairs > maxPairedDepth)
        return false;

    float paired[maxPairedDepth * 16];
    float* target = paired;
    const Eight zeros {};
    for (int k = 0; k < termCount; ++k)
        for (int j = 0; j < terms[k].depth; j += 2, target += 16)
        {
            const float* even = terms[k].weights + (long) j * rows + row;
            Eight evenWeights, oddWeights = zeros;
            std::memcpy (&evenWeights, even, sizeof (evenWeights));
            if (j + 1 < terms[k].depth)
                std::memcpy (&oddWeights, even + rows, sizeof (oddWeights));
            storeInterleaved (target, evenWeights, oddWeights);
        }

    // Built in registers: eight scalar stores read back as one vector would stall the load.
    Sixteen start {};
    if (bias != nullptr)
    {
        const float* b = bias + row;
        start = Sixteen { b[0], 0.0f, b[1], 0.0f, b[2], 0.0f, b[3], 0.0f, b[4], 0.0f, b[5], 0.0f, b[6], 0.0f, b[7], 0.0f };
    }

    long t = 0;
    for (; t + T <= frames; t += T)
        pairedColumns<T> (paired, start, row, t, terms, termCount, residual, residualStride, output, outputStride);
    for (; t + 4 <= frames; t += 4)
        pairedColumns<4> (paired, start, row, t, terms, termCount, residual, residualStride, output, outputStride);
    for (; t < frames; ++t)
        pairedColumns<1> (paired, start, row, t, terms, termCount, residual, residualStride, output, outputStride);
    return true;
}

/** The rows in chunks of the widest vector that fits, down to four, then one by one; each chunk
    over columns as many at a time as give the fused units enough independent sums to work on
    through their latency without running out of registers. */
template <int widest, int columns>
NAM_FAST_INLINE void product (int rows, int frames, const float* bias, const ProductTerm* terms, int termCount,
                              const float* residual, long residualStride, float* output, long outputStride)
{
    int row = 0;
    if constexpr (widest >= 16)
        for (; row + 16 <= rows; row += 16)
            productRows<16, columns> (rows, row, frames, bias, terms, termCount, residual, residualStride, output,
                                      outputStride);
    if constexpr (widest >= 16)
        if (row + 8 <= rows
            && pairedRows<columns> (rows, row, frames, bias, terms, termCount, residual, residualStride, output,
                                    outputStride))
            row += 8;
    if constexpr (widest >= 8)
        for (; row + 8 <= rows; row += 8)
            productRows<8, columns> (rows, row, frames, bias, terms, termCount, residual, residualStride, output,
                                     outputStride);
    for (; row + 4 <= rows; row += 4)
        productRows<4, columns> (rows, row, frames, bias, terms, termCount, residual, residualStride, output,
                                 outputStride);
    for (; row < rows; ++row)
        productRow (rows, row, frames, bias, terms, termCount, residual, residualStride, output, outputStride);
}

#define NAM_PRODUCT_PARAMETERS                                                                                         \
    int rows, int frames, const float *bias, const ProductTerm *terms, int termCount, const float *residual,           \
        long residualStride, float *output, long outputStride
#define NAM_PRODUCT_ARGUMENTS rows, frames, bias, terms, termCount, residual, residualStride, output, outputStride

// The entry points of each instruction set: its vector width, and the columns per pass its
// register count allows (16 vector registers below AVX-512, 32 with it).
#define NAM_FAST_KERNELS(suffix, target, lanes, columns)                                                              \
    target void tanh##suffix (float* data, long count)                                                                \
    {                                                                                                                  \
        applyToArray<lanes, Function::tanh> (data, data, count);                                                       \
    }                                                                                                                  \
    target void tanhAccumulating##suffix (float* data, float* sums, long count)                                       \
    {                                                                                                                  \
        applyToArray<lanes, Function::tanhAccumulating> (data, sums, count);                                           \
    }                                                                                                                  \
    target void sigmoid##suffix (float* data, long count)                                                             \
    {                                                                                                                  \
        applyToArray<lanes, Function::sigmoid> (data, data, count);                                                    \
    }                                                                                                                  \
    target void product##suffix (NAM_PRODUCT_PARAMETERS) { product<lanes, columns> (NAM_PRODUCT_ARGUMENTS); }

NAM_FAST_KERNELS (Sse2, , 4, 8)
NAM_FAST_KERNELS (Avx2, __attribute__ ((target ("avx2,fma"))), 8, 12)
NAM_FAST_KERNELS (Avx512, __attribute__ ((target ("avx512f,avx512vl,fma"))), 16, 16)

} // namespace

const Kernels sse2Kernels { tanhSse2, tanhAccumulatingSse2, sigmoidSse2, productSse2 };
const Kernels avx2Kernels { tanhAvx2, tanhAccumulatingAvx2, sigmoidAvx2, productAvx2 };
const Kernels avx512Kernels { tanhAvx512, tanhAccumulatingAvx512, sigmoidAvx512, productAvx512 };

} // namespace nam::maths::fast
