/*
 * Checks the small capture helpers: prime-bin selection and distortion, integer formatting and the
 * simple high-pass. Each test works on local data, and expected values are exact wherever the
 * helper must be.
 */
#include "CaptureTestSupport.h"

#include <climits>
#include <string>

#include "models/capture/CaptureUtilities.h"

using namespace capture;
using CaptureUtilities = capturetest::CaptureTest;

TEST_F (CaptureUtilities, ExcitedBinsAreTheOddPrimesFrom40HzTo24kHz)
{
    struct Case
    {
        int bin;
        int excited;
    };
    // With 48000 / 8192 = 5.86 Hz per bin, bin 5 is 29 Hz and bin 7 is 41 Hz, the first prime
    // above 40 Hz. Bin 4093 is just below 24 kHz and 4099 just above.
    const Case cases[] = { { 5, 0 }, { 7, 1 }, { 9, 0 }, { 11, 1 }, { 4093, 1 }, { 4099, 0 }, { 2, 0 }, { 4095, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (isExcitedBin (c.bin), c.excited) << c.bin;

    EXPECT_EQ (sweepPrimes().size(), 1898u);
    EXPECT_EQ (sweepPrimes().front(), 3);
    EXPECT_EQ (sweepPrimes().back(), 16369);
}

TEST_F (CaptureUtilities, PrimeBinDistortionOfACleanSpectrumIsZero)
{
    std::vector<float> spectrum (kHalfSpectrum, 0.0f);
    for (int k = 0; k < kHalfSpectrum; ++k)
        if (isExcitedBin (k) != 0)
            spectrum[static_cast<size_t> (k)] = 1.0f;
    PrimeBinDistortion d {};
    primeBinDistortion (&d, spectrum.data());
    EXPECT_GT (d.total, 0.0f);
    EXPECT_EQ (d.residual, 0.0f);
    EXPECT_EQ (d.ratio, 0.0f);

    // The weighted value is 4 / sqrt(100) = 0.4, and the ratio uses its square, 0.16.
    spectrum[100] = 4.0f; // a non-excited bin: weight 1/sqrt(100)
    primeBinDistortion (&d, spectrum.data());
    EXPECT_NEAR (d.residual, 0.4f, 1e-6f);
    EXPECT_NEAR (d.ratio, 0.16f / d.total, 1e-6f);
}

TEST_F (CaptureUtilities, FormatIntegerWritesSignedDecimalAndOtherBases)
{
    struct Case
    {
        int value;
        int base;
        const char* text;
    };
    // Only base 10 has a sign; other bases print the 32-bit pattern. INT_MIN has no positive int
    // counterpart, and base 1 gives an empty string.
    const Case cases[] = { { -42, 10, "-42" }, { 255, 16, "FF" }, { 0, 10, "0" }, { 1234567, 10, "1234567" },
                           { INT_MIN, 10, "-2147483648" }, { -1, 16, "FFFFFFFF" }, { 5, 2, "101" }, { 7, 1, "" } };
    for (const auto& c : cases)
    {
        char buffer[40];
        EXPECT_STREQ (formatInteger (c.value, buffer, c.base), c.text) << c.value << " base " << c.base;
    }
}

TEST_F (CaptureUtilities, SimpleHighPassFollowsTheCookbookAndClearsItsState)
{
    SimpleBiquad f {};
    // Before the design call the history fields carry its parameters: sample rate, cutoff and Q.
    // The call must clear them, or they would enter the filter as past samples.
    f.x1 = 48000.0f;
    f.x2 = 100.0f;
    f.y1 = 0.707f;
    designSimpleHighPass (&f);
    EXPECT_EQ (f.x1, 0.0f);
    EXPECT_EQ (f.x2, 0.0f);
    EXPECT_EQ (f.y1, 0.0f);
    EXPECT_EQ (f.y2, 0.0f);
    EXPECT_NEAR (capturetest::biquadMagnitude (f.b0, f.b1, f.b2, f.a1, f.a2, 0.0), 0.0, 1e-6);
    EXPECT_NEAR (capturetest::biquadMagnitude (f.b0, f.b1, f.b2, f.a1, f.a2, M_PI), 1.0, 1e-5);
    EXPECT_NEAR (capturetest::biquadMagnitude (f.b0, f.b1, f.b2, f.a1, f.a2, 2 * M_PI * 100.0 / 48000.0), 0.707, 2e-3);

    // In place equals out of place.
    SimpleBiquad g = f;
    auto signal = capturetest::randomSignal (32, 71);
    std::vector<float> separate (32);
    runSimpleBiquad (signal.data(), separate.data(), &f, 32);
    runSimpleBiquad (signal.data(), signal.data(), &g, 32);
    EXPECT_EQ (signal, separate);
}

TEST_F (CaptureUtilities, SimpleHighPassWithoutQUsesATinyQ)
{
    SimpleBiquad zeroQ {}, tinyQ {};
    zeroQ.x1 = tinyQ.x1 = 48000.0f;
    zeroQ.x2 = tinyQ.x2 = 1000.0f;
    // Q is a divisor in the design, so 0 is replaced by this tiny value; both designs must then
    // match exactly.
    zeroQ.y1 = 0.0f;
    tinyQ.y1 = 9.9999997e-06f;
    designSimpleHighPass (&zeroQ);
    designSimpleHighPass (&tinyQ);
    EXPECT_EQ (zeroQ.b0, tinyQ.b0);
    EXPECT_EQ (zeroQ.a2, tinyQ.a2);
}
