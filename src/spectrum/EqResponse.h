#pragma once

#include <array>

/** The parametric equaliser display's band maths: shelf and peaking biquads at 48 kHz from a
    frequency, a gain step and a Q, and their magnitude response per plot column. Pure
    functions, any thread (the display calls them on the message thread). */
namespace spectrum
{
/** The equaliser's fixed design rate. */
constexpr float kEqSampleRate = 48000.0f;

/** Gain steps 0 .. 100 stand for -15 .. +15 dB in 0.3 dB steps; 50 is 0 dB. */
constexpr int kEqGainSteps = 101;
constexpr int kEqFlatGainStep = 50;

/** The three bands. */
enum EqBand
{
    eqLowShelf = 0,
    eqPeaking = 1,
    eqHighShelf = 2,
    eqBandCount = 3
};

/** b0, b1, b2, a1, a2 of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
struct BiquadCoefficients
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** The amplitude factor A of each gain step (10^((i - 50) x 0.3 / 40)) and its square root. */
struct EqGainTables
{
    EqGainTables() noexcept;

    std::array<float, kEqGainSteps> gain {};
    std::array<float, kEqGainSteps> root {};
};

/** The table index of a gain step: truncated toward zero and kept within 0 .. 100 (a
    non-finite step counts as flat). */
int eqGainIndex (float gainStep) noexcept;

/** The audio-EQ cookbook designs (shelf slope term 2 sqrt(A) alpha), in float arithmetic,
    with w0 = f x 2 pi / 48000. Band 0 low shelf, 1 peaking, 2 high shelf; any other band
    gives all zeros. */
BiquadCoefficients designEqBand (int band, float frequency, float gainStep, float q,
                                 const EqGainTables& tables) noexcept;

/** |H| in dB at one frequency, by the display's formula (float arithmetic). */
float magnitudeDecibelsAt (const BiquadCoefficients& c, float frequency, float rate) noexcept;

/** The frequency column i of n stands for on a log axis from lowest to highest Hz. */
float columnFrequency (int i, int n, double lowestFrequency, double highestFrequency) noexcept;

/** One response value per column: column i at columnFrequency (i, n, lowest, highest). */
void computeMagnitudeResponse (const BiquadCoefficients& c, float* output, int n, float rate, double lowestFrequency,
                               double highestFrequency) noexcept;
} // namespace spectrum
