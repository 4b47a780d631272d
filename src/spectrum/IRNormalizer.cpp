#include "spectrum/IRNormalizer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Starting points of the running extremes; any real band power replaces them.
constexpr double kInitialMaxPower = -9999999999.0;
constexpr double kInitialMinPower = 9999999999.0;
} // namespace

std::optional<double> impulseResponseLevelGain (const Complex* spectrum)
{
    double maxPower = kInitialMaxPower;
    double minPower = kInitialMinPower;

    for (int k = kIRLevelBandFirstBin; k <= kIRLevelBandLastBin; ++k)
    {
        const float power = spectrum[k].re * spectrum[k].re + spectrum[k].im * spectrum[k].im;
        if (! std::isfinite (power))
            return std::nullopt;

        maxPower = std::max (static_cast<double> (power), maxPower);
        minPower = std::min (static_cast<double> (power), minPower);
    }

    // A zero power would make the logarithm minus infinity and the gain infinite.
    if (! (minPower > 0.0))
        return std::nullopt;

    const double gain = std::pow (10.0, -0.5 * (std::log10 (std::sqrt (maxPower)) + std::log10 (std::sqrt (minPower))));
    if (! std::isfinite (gain) || ! (gain > 0.0))
        return std::nullopt;

    return gain;
}

bool normalizeImpulseResponse (FFTHelper& fft, float* samples, int count)
{
    const auto gain = impulseResponseLevelGain (fft.forwardTransform (samples));
    if (! gain)
        return false;

    const int n = std::clamp (count, 0, fft.getTaps());
    const auto scale = [&] (float sample) { return static_cast<float> (static_cast<double> (sample) * *gain); };

    // Check every result first, so an overflow leaves the caller's samples as they were.
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (scale (samples[i])))
            return false;

    for (int i = 0; i < n; ++i)
        samples[i] = scale (samples[i]);

    return true;
}
