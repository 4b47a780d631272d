#pragma once

/*  Elementwise functions of the neural amp model core, on whole arrays.

    The exact functions are defined as the double-precision library function applied to the
    widened float and rounded back to float. The array forms compute the same bits many values
    at a time: they evaluate the function in double precision with an error far below 2^-42,
    and any value whose rounding to float could be affected by that error (it lies within 2^-42
    of the midpoint between two floats), any NaN and any value in a range the fast path does not
    cover is recomputed with the library function itself. The results are therefore identical to
    the one-value forms, on every processor; the widest instruction set the processor offers is
    chosen once at start-up.
*/

namespace nam::maths
{

/** (float) tanh ((double) x). */
float exactTanh (float x);

/** 1 / (e + 1) with e = (float) exp (-(double) x), the addition and division in float. */
float exactSigmoid (float x);

/** Replaces each of count floats by exactTanh of it. Thread-safe; allocates nothing. */
void exactTanh (float* data, long count);

/** Replaces each of count floats by exactSigmoid of it. Thread-safe; allocates nothing. */
void exactSigmoid (float* data, long count);

/** The rational tanh approximation, in float: with a = |v| and s = v v,
    ((a 0.82122666 + 0.89322984) s + (a 2.4555075 + 2.4555075)) v
    / (|(v 0.8146427) a + v| (s + 2.4450665) + 2.4450665). Odd, not bounded by 1. */
float rationalTanh (float v);

/** (rationalTanh (x 0.5) + 1) 0.5. */
float rationalSigmoid (float x);

/** Replaces each of count floats by rationalTanh of it. */
void rationalTanh (float* data, long count);

/** One product term of blockProduct: a column-major rows x depth matrix (leading dimension
    rows) applied to depth-row columns of an input, column t starting at input + t x inputStride. */
struct ProductTerm
{
    const float* weights;
    int depth;
    const float* input;
    long inputStride;
};

/** For t in [0, frames): output column t = residual column t + (bias + sum of the terms' products
    on column t), each part optional (nullptr); all weight matrices have rows rows. Every element
    is summed in the same order (bias, then each term's depth in order, multiply then add),
    whatever the frame count and the instruction set, so the result does not depend on how a
    signal is cut into blocks nor on the processor. The output must not overlap the inputs; the
    residual may be the output itself.
    Thread-safe; allocates nothing. */
void blockProduct (int rows, int frames, const float* bias, const ProductTerm* terms, int termCount,
                   const float* residual, long residualStride, float* output, long outputStride);

/** Fast block forms for the models' own signals, in single precision. Each value's result depends
    only on that value (not on its neighbours nor the count), so outputs do not depend on how a
    signal is cut into blocks; the last bits may differ between instruction sets.
    fastTanh: within 4 units in the last place of tanh (x) (at most 2^-149 apart below the normal
    range); -0 stays -0, +-infinity gives +-1, NaN stays NaN. */
void fastTanh (float* data, long count);

/** fastTanh, and each result added to sums[i] (sums must not overlap data). */
void fastTanhAccumulating (float* data, float* sums, long count);

/** Within 4 units in the last place of 1 / (1 + exp (-x)) (at most 2^-149 apart below the normal
    range); +infinity gives 1, -infinity 0, NaN stays NaN. */
void fastSigmoid (float* data, long count);

/** blockProduct with each multiply and its add fused where the instruction set has fused
    operations (AVX2 with FMA, AVX-512), in the same fixed order per element: the result does not
    depend on the frame count, but may differ from blockProduct's in the last bits. */
void fusedBlockProduct (int rows, int frames, const float* bias, const ProductTerm* terms, int termCount,
                        const float* residual, long residualStride, float* output, long outputStride);

/** Name of the instruction set the array forms use ("avx512f", "avx2" (with FMA) or "sse2"). */
const char* vectorInstructionSet();

/** For tests and benchmarks: makes the array forms use the named instruction set from now on;
    false (nothing changed) when the processor lacks it. Not safe while models run on other threads. */
bool useInstructionSet (const char* name);

} // namespace nam::maths
