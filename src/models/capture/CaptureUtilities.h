#pragma once

#include <vector>

#include "models/capture/CaptureTypes.h"

namespace capture
{
/** Width of one bin of the engine's 8,192-point spectra: 48,000 / 8,192 Hz. */
constexpr float kBinWidth = 5.859375f;
/** Lowest frequency the level sweep's measures look at. */
constexpr float kLowestMeasuredFrequency = 40.0f;
/** Highest frequency the level sweep excites (half the engine's 48,000 Hz). */
constexpr float kHighestExcitedFrequency = 24000.0f;
/** Largest odd prime the level sweep draws a phase for. */
constexpr int kLargestSweepPrime = 16369;

/** The odd primes from 3 to 16,369 in increasing order (1,898 values), built once. */
const std::vector<int>& sweepPrimes();

/** RBJ high-pass design from the sample rate (x1), cut-off (x2) and Q (y1) stored in the
    record; clears the state afterwards. Q at or below 0 designs with Q 0.00001. */
void designSimpleHighPass (SimpleBiquad* biquad);

/** Filters count samples; in and out may be the same array. */
void runSimpleBiquad (const float* in, float* out, SimpleBiquad* biquad, int count);

/** Writes value in base (2..36) into buffer (at least 34 characters) and returns buffer.
    Negative values carry a "-" in base 10; in other bases their 32-bit pattern is written. */
char* formatInteger (int value, char* buffer, int base);

/** 1 when bin k is excited by the level sweep's multisine: an odd prime with
    40 <= k x 5.859375 < 24,000 Hz (the primes 7 .. 4,093). */
int isExcitedBin (int k);

/** Total and non-excited weighted magnitude of a 4,096-value spectrum (bins above 40 Hz,
    weight sqrt(1/k)), and residual^2 / total. Returns result. */
PrimeBinDistortion* primeBinDistortion (PrimeBinDistortion* result, const float* spectrum);
} // namespace capture
