/*
 * Evaluates tanh, sigmoid and small matrix products over float arrays at the vector width the
 * processor supports. Templates over a lane count hold the arithmetic, thin functions instantiate
 * them per instruction set, and a table of function pointers ties one set together. The public
 * array functions reach the current table through a process-wide atomic pointer, filled on first
 * use and replaceable by name. The exact forms compute in double, flag lanes whose rounding to
 * float is in doubt and redo those with the scalar functions. The fast forms are passed on to a
 * second table.
 */
#include "models/nam/NamVectorMaths.h"

#include "models/nam/NamFastKernels.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>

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

// Vector types with a common lane count, so conversions and masks match lane for lane. Comparing
// doubles gives a mask of 64-bit integers, comparing floats one of 32-bit integers (Mask), with -1
// for true and 0 for false.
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

// Splits exp (y) into scale = 2^k and p = expm1 (r), so exp (y) = scale + scale * p; the two stay
// apart so that tanh can subtract 1 without losing digits. For y = -2, k is -3, r about 0.0794,
// scale 0.125 and p about 0.0827, which gives 0.1353. The caller must keep y small enough for 2^k
// to be a normal double, as nothing here checks it.
template <int N>
NAM_ALWAYS_INLINE void expParts (typename Lanes<N>::Double y, typename Lanes<N>::Double& scale,
                                 typename Lanes<N>::Double& p)
{
    using D = typename Lanes<N>::Double;
    using I = typename Lanes<N>::Int;
    using B = typename Lanes<N>::Bits;

    const D shift = D {} + roundingShift;
    // The sum is so large that its last mantissa bit is worth 1, so the addition itself rounds y /
    // ln 2 to an integer. Algebraic reordering of these lines would cancel the shift and lose the
    // rounding.
    const D shifted = y * invLn2 + shift;
    const D k = shifted - shift;
    const D r = (y - k * ln2Hi) - k * ln2Lo;

    // Horner's scheme from the r^12 coefficient down. The last coefficient is 1, so q ends as
    // expm1 (r) / r, and the constant term that would swamp a small r never appears.
    D q = D {} + taylor[0];
#pragma GCC unroll 16
    for (int i = 1; i < (int) (sizeof (taylor) / sizeof (taylor[0])); ++i)
        q = q * r + taylor[i];
    p = q * r;

    // Both numbers share the same binary exponent, so subtracting their bit patterns as integers
    // gives k directly, negative values included.
    const I exponent = (I) shifted - (I) shift;
    // Places k + 1023 in the exponent field with an empty mantissa, which is 2^k: k = -3 gives
    // 1020 there and the value 0.125.
    scale = (D) ((B) (exponent + exponentBias) << mantissaBits);
}

// Flags lanes where a relative error of 2^-42 could change the rounded float: if both ends of that
// interval round to the same float, so does what lies between. NaN lanes are flagged as well,
// since NaN differs from itself.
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
        // memcpy allows io to have any alignment. The copy is also what the repair loop reads,
        // because io is overwritten below.
        std::memcpy (&input[u], io + u * N, sizeof (F));
        const D x = __builtin_convertvector (input[u], D);
        const B sign = (B) x & signBit;
        const D magnitude = (D) ((B) x & ~signBit);

        D y = magnitude * -2.0;
        // The floor keeps 2^k in range for huge or infinite inputs. A NaN fails the comparison and
        // passes through to be flagged later.
        y = y < tanhExponentFloor ? D {} + tanhExponentFloor : y;

        D scale, p;
        expParts<N> (y, scale, p);
        // expm1 (y) for y = -2|x|. With k = 0 the bracket is exactly zero and p survives in full.
        // Then tanh |x| = -expm1 / (expm1 + 2); for |x| = 1 this is 0.8647 / 1.1353 = 0.7616.
        const D expm1 = scale * p + (scale - 1.0);
        const D t = -expm1 / (expm1 + 2.0);

        D result = (D) ((B) t | sign);
        // Tiny arguments return themselves, which also keeps the sign of zero.
        result = magnitude < tanhIdentityBelow ? x : result;

        const F rounded = __builtin_convertvector (result, F);
        std::memcpy (io + u * N, &rounded, sizeof (F));

        doubtful[u] = nearRoundingMidpoint<N> (result) | (input[u] != input[u]);
        anyDoubtful |= doubtful[u];
    }

    // Flagged lanes are recomputed from the saved input. Merging the flags of the U vectors leaves
    // one test per chunk when nothing is in doubt.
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
        // Written as a negated range test because comparisons with NaN are false; testing for y
        // beyond either limit would let NaN through.
        const auto outside = ! (y >= -sigmoidExponentLimit && y <= sigmoidExponentLimit); // NaN included
        // Lanes out of range are computed as exp (0), giving a provisional 0.5 that the repair
        // loop replaces.
        const D inRange = outside ? D {} : y;

        D scale, p;
        expParts<N> (inRange, scale, p);
        const D e = scale * p + scale;

        // exactSigmoid rounds e to float before adding 1, so the same is done here. The float
        // steps after it are identical, and the midpoint test needs to look at e alone. For x = 2,
        // e is 0.1353 and the result 0.8808.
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

// Runs whole chunks in place, then the remainder through a padded copy, so no load or store passes
// the end of data. With 16 values per chunk, 20 values make one full chunk and one holding 4
// values and 12 zeros.
template <int N, int U, Function function>
NAM_ALWAYS_INLINE void applyInChunks (float* data, long count)
{
    constexpr long chunk = N * U;
    long i = 0;
    for (; i + chunk <= count; i += chunk)
        applyToChunk<N, U, function> (data + i);

    if (i < count)
    {
        // Zero padding stays on the fast path in both functions, so it does not cause library
        // calls.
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

// The target attribute compiles the inlined templates with AVX2 instructions for this function. A
// processor without them cannot run it, so it is reached through a table that supports() has
// accepted.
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

//==============================================================================
// Block products: each output column accumulates, vector by vector of rows, the broadcast input
// values times the weight columns. Separate multiply and add (no fused operations), in a fixed
// order, so every instruction set gives the same bits.

template <int N>
NAM_ALWAYS_INLINE typename Lanes<N>::Float broadcast (float value)
{
    using F = typename Lanes<N>::Float;
#if defined(__clang__)
    F result;
    for (int lane = 0; lane < N; ++lane)
        result[lane] = value;
    return result;
#else
    using M = typename Lanes<N>::Mask;
    return __builtin_shuffle (F { value }, M {}); // lane 0 everywhere
#endif
}

template <int N>
NAM_ALWAYS_INLINE typename Lanes<N>::Float loadFloats (const float* source)
{
    typename Lanes<N>::Float value;
    std::memcpy (&value, source, sizeof (value));
    return value;
}

template <int N>
NAM_ALWAYS_INLINE void storeFloats (float* target, typename Lanes<N>::Float value)
{
    std::memcpy (target, &value, sizeof (value));
}

/** T columns of one N-row chunk. */
template <int N, int T>
NAM_ALWAYS_INLINE void productColumns (long weightStride, int row, long t, const float* bias, const ProductTerm* terms,
                                       int termCount, const float* residual, long residualStride, float* output,
                                       long outputStride)
{
    using F = typename Lanes<N>::Float;
    F sum[T];
    const F start = bias != nullptr ? loadFloats<N> (bias + row) : F {};
#pragma GCC unroll 8
    for (int c = 0; c < T; ++c)
        sum[c] = start;

    for (int k = 0; k < termCount; ++k)
    {
        const ProductTerm& term = terms[k];
        // Weights are column-major: entry (row, j) sits at j * weightStride + row, so one load
        // covers N rows of column j.
        const float* weights = term.weights + row;
        const float* input = term.input + t * term.inputStride;
        for (int j = 0; j < term.depth; ++j)
        {
            const F w = loadFloats<N> (weights + (long) j * weightStride);
#pragma GCC unroll 8
            for (int c = 0; c < T; ++c)
                sum[c] += w * broadcast<N> (input[(long) c * term.inputStride + j]);
        }
    }

#pragma GCC unroll 8
    for (int c = 0; c < T; ++c)
    {
        // The residual is added last and read just before the store to the same position; that
        // order is what lets the residual be the output itself.
        F value = sum[c];
        if (residual != nullptr)
            value = loadFloats<N> (residual + (t + c) * residualStride + row) + value;
        storeFloats<N> (output + (t + c) * outputStride + row, value);
    }
}

// rows must be a multiple of N, or the last load and store would run past the column. Frames go in
// groups of T and then singly: 10 frames with T = 8 take one pass of 8 and two of 1. An element
// sees the same order of additions either way, so the grouping does not affect its value.
template <int N, int T>
NAM_ALWAYS_INLINE void productWithLanes (int rows, long weightStride, int frames, const float* bias,
                                         const ProductTerm* terms, int termCount, const float* residual,
                                         long residualStride, float* output, long outputStride)
{
    for (int row = 0; row < rows; row += N)
    {
        long t = 0;
        for (; t + T <= frames; t += T)
            productColumns<N, T> (weightStride, row, t, bias, terms, termCount, residual, residualStride, output,
                                  outputStride);
        for (; t < frames; ++t)
            productColumns<N, 1> (weightStride, row, t, bias, terms, termCount, residual, residualStride, output,
                                  outputStride);
    }
}

using ProductFunction = void (*) (int, long, int, const float*, const ProductTerm*, int, const float*, long, float*,
                                  long);

// Columns per pass: enough independent sums to hide the add latency without running out of registers.
constexpr int productColumnsWide = 8;
constexpr int productColumnsNarrow = 4;

// rows: a multiple of 4 computed here; weightStride: the weights' leading dimension (all their rows).
#define NAM_PRODUCT_PARAMETERS                                                                                         \
    int rows, long weightStride, int frames, const float *bias, const ProductTerm *terms, int termCount,               \
        const float *residual, long residualStride, float *output, long outputStride
#define NAM_PRODUCT_ARGUMENTS                                                                                          \
    rows, weightStride, frames, bias, terms, termCount, residual, residualStride, output, outputStride

void productSse2 (NAM_PRODUCT_PARAMETERS)
{
    productWithLanes<4, productColumnsNarrow> (NAM_PRODUCT_ARGUMENTS);
}

__attribute__ ((target ("avx2"))) void productAvx2 (NAM_PRODUCT_PARAMETERS)
{
    if (rows % 8 == 0)
        productWithLanes<8, productColumnsWide> (NAM_PRODUCT_ARGUMENTS);
    else
        productWithLanes<4, productColumnsWide> (NAM_PRODUCT_ARGUMENTS);
}

// Uses the widest lane count that divides the rows, for the whole product: 32 rows use 16 lanes,
// 24 rows use 8 and 20 rows use 4.
__attribute__ ((target ("avx512f"))) void productAvx512 (NAM_PRODUCT_PARAMETERS)
{
    if (rows % 16 == 0)
        productWithLanes<16, productColumnsWide> (NAM_PRODUCT_ARGUMENTS);
    else if (rows % 8 == 0)
        productWithLanes<8, productColumnsWide> (NAM_PRODUCT_ARGUMENTS);
    else
        productWithLanes<4, productColumnsWide> (NAM_PRODUCT_ARGUMENTS);
}

// The functions of one instruction set, exchanged as a unit so that exact and fast forms switch
// together. The fast table is referenced, not owned.
struct Kernels
{
    void (*tanh) (float*, long);
    void (*sigmoid) (float*, long);
    ProductFunction product;
    const fast::Kernels* fast;
    const char* name;
};

const Kernels sse2Kernels { tanhSse2, sigmoidSse2, productSse2, &fast::sse2Kernels, "sse2" };
const Kernels avx2Kernels { tanhAvx2, sigmoidAvx2, productAvx2, &fast::avx2Kernels, "avx2" };
const Kernels avx512Kernels { tanhAvx512, sigmoidAvx512, productAvx512, &fast::avx512Kernels, "avx512f" };

// Recognises the table by its address, so it must be given one of the constants above; a copy
// would count as the baseline set.
bool supports (const Kernels& candidate)
{
    __builtin_cpu_init();
    if (&candidate == &avx512Kernels)
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
               && __builtin_cpu_supports ("fma"); // the fast forms fuse, also on narrower vectors
    if (&candidate == &avx2Kernels)
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return true;
}

// The first call picks the widest supported table, and the language makes that initialisation
// happen once even with several threads. The returned reference lets useInstructionSet replace the
// choice.
std::atomic<const Kernels*>& chosenKernels()
{
    static std::atomic<const Kernels*> chosen { supports (avx512Kernels) ? &avx512Kernels
                                                : supports (avx2Kernels) ? &avx2Kernels
                                                                         : &sse2Kernels };
    return chosen;
}

// Relaxed order is enough because the pointer leads to constant tables, so no other data has to
// become visible with it.
const Kernels& kernels() { return *chosenKernels().load (std::memory_order_relaxed); }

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
    // The rounding to float is part of the function's definition; a sigmoid computed wholly in
    // double could end in another last bit. For large negative x, e becomes infinity and the
    // result 0.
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

void blockProduct (int rows, int frames, const float* bias, const ProductTerm* terms, int termCount,
                   const float* residual, long residualStride, float* output, long outputStride)
{
    if (rows <= 0 || frames <= 0)
        return;

    constexpr int smallestLanes = 4;
    // Whole groups of 4 rows go to the vector kernel: 6 rows give 4 and a rest of 2. The full row
    // count is still passed as the weight stride, since the matrices keep their height.
    const int vectorRows = rows - rows % smallestLanes;
    if (vectorRows > 0)
        kernels().product (vectorRows, rows, frames, bias, terms, termCount, residual, residualStride, output,
                           outputStride);

    // The remaining rows one value at a time, in the same order.
    for (int row = vectorRows; row < rows; ++row)
        for (long t = 0; t < frames; ++t)
        {
            float sum = bias != nullptr ? bias[row] : 0.0f;
            for (int k = 0; k < termCount; ++k)
            {
                const float* input = terms[k].input + t * terms[k].inputStride;
                for (int j = 0; j < terms[k].depth; ++j)
                    sum = sum + terms[k].weights[(long) j * rows + row] * input[j];
            }
            if (residual != nullptr)
                sum = residual[t * residualStride + row] + sum;
            output[t * outputStride + row] = sum;
        }
}

void fastTanh (float* data, long count)
{
    if (count > 0)
        kernels().fast->tanh (data, count);
}

void fastTanhAccumulating (float* data, float* sums, long count)
{
    if (count > 0)
        kernels().fast->tanhAccumulating (data, sums, count);
}

void fastSigmoid (float* data, long count)
{
    if (count > 0)
        kernels().fast->sigmoid (data, count);
}

// Hands the undivided row count to the fast kernel, without the split into vector and scalar rows
// done in blockProduct.
void fusedBlockProduct (int rows, int frames, const float* bias, const ProductTerm* terms, int termCount,
                        const float* residual, long residualStride, float* output, long outputStride)
{
    if (rows > 0 && frames > 0)
        kernels().fast->product (rows, frames, bias, terms, termCount, residual, residualStride, output,
                                 outputStride);
}

const char* vectorInstructionSet() { return kernels().name; }

// Switches only if the name matches a table and the processor supports it; an unknown name returns
// false too. The choice is shared by the whole process, so later calls on other threads use it as
// well.
bool useInstructionSet (const char* name)
{
    for (const Kernels* candidate : { &sse2Kernels, &avx2Kernels, &avx512Kernels })
        if (std::strcmp (candidate->name, name) == 0 && supports (*candidate))
        {
            chosenKernels().store (candidate, std::memory_order_relaxed);
            return true;
        }
    return false;
}

} // namespace nam::maths
