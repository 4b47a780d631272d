#pragma once

#include <optional>

#include "spectrum/FFTHelper.h"

/** First and last bin (both included) of the band whose magnitudes set an imported
    impulse response's level: about 398 Hz to 2,997 Hz of a 16,384-point transform at 48 kHz. */
constexpr int kIRLevelBandFirstBin = 136;
constexpr int kIRLevelBandLastBin = 1023;

/** The level gain for a 16,384-bin spectrum: 1 / sqrt(Mmax x Mmin), Mmax and Mmin being the
    largest and smallest bin magnitude of the band, in double precision. Empty when the band
    holds a zero (or non-finite) magnitude, since no finite gain exists then. */
std::optional<double> impulseResponseLevelGain (const Complex* spectrum);

/** Brings an impulse response to the common import level, in place.

    samples holds 2,048 values last sample first (the protocol objects' order); the gain is
    computed from all of them with the caller's FFTHelper and applied to the first count
    values (clamped to 0..2048). Returns false and leaves the samples unchanged when no finite
    gain exists (a silent file, an exact zero in the band, non-finite input) or when scaling
    would overflow; the caller reports that as a file format error. Uses the helper's buffers,
    so it runs on the helper owner's thread (the message thread). */
bool normalizeImpulseResponse (FFTHelper& fft, float* samples, int count);
