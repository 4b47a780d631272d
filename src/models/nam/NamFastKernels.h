#pragma once

#include "models/nam/NamVectorMaths.h"

/*  The per-instruction-set forms of the fast block functions (NamFastMaths.cpp, the one file of
    the core compiled with fused multiply-adds), for the dispatch in NamVectorMaths.cpp. */

namespace nam::maths::fast
{

struct Kernels
{
    void (*tanh) (float* data, long count);
    void (*tanhAccumulating) (float* data, float* sums, long count);
    void (*sigmoid) (float* data, long count);
    void (*product) (int rows, int frames, const float* bias, const ProductTerm* terms, int termCount,
                     const float* residual, long residualStride, float* output, long outputStride);
};

extern const Kernels sse2Kernels;
extern const Kernels avx2Kernels;   // needs FMA besides AVX2
extern const Kernels avx512Kernels; // AVX-512F and VL, with FMA

} // namespace nam::maths::fast
