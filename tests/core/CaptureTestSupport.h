#pragma once

// Helpers shared by the capture-engine tests.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "models/capture/CaptureEngineState.h"
#include "models/capture/WorkMemory.h"

namespace capturetest
{
/** Every capture test starts from the engine's process-start state. */
class CaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        capture::setWorkAllocationLimit (-1);
        capture::resetEngineState();
    }

    void TearDown() override
    {
        capture::setWorkAllocationLimit (-1);
        capture::resetEngineState();
    }

    static capture::CaptureEngineState& state() { return capture::engineState(); }
};

inline std::vector<float> randomSignal (size_t count, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v (count);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

/** Naive DFT in double precision of a complex sequence (sign -1 forward, +1 inverse, unscaled). */
inline std::vector<std::complex<double>> naiveDft (const std::vector<std::complex<double>>& x, int sign)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> out (n);
    for (size_t k = 0; k < n; ++k)
    {
        std::complex<double> sum;
        for (size_t m = 0; m < n; ++m)
            sum += x[m] * std::polar (1.0, sign * 2.0 * M_PI * static_cast<double> ((k * m) % n) / static_cast<double> (n));
        out[k] = sum;
    }
    return out;
}

/** Magnitude of the frequency response of a biquad (b0, b1, b2, a1, a2) at a normalised angle. */
inline double biquadMagnitude (double b0, double b1, double b2, double a1, double a2, double w)
{
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}
} // namespace capturetest
