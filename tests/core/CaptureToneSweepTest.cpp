/*
 * Runs the tone sweep against simulated devices and checks the two filters derived from it, G1 and
 * G2. startToneSweep binds a send and an answer buffer; then, block by block, runToneSweepBlock
 * writes the tone, the device turns it into the answer, and analyseToneSweep measures each
 * finished tone until it returns 1. The levels are compared with the small-signal response in
 * levelSweepResponse, which must be in place before the last tone is analysed. Other tests set the
 * sweep position or call buildToneFilters directly to reach edge cases without a full run.
 */
#include "CaptureTestSupport.h"

#include <algorithm>
#include <complex>
#include <functional>
#include <vector>

#include "models/capture/CaptureUtilities.h"
#include "models/capture/Spectral.h"
#include "models/capture/ToneSweep.h"

using namespace capture;
using CaptureToneSweep = capturetest::CaptureTest;

namespace
{
/** Runs the whole tone sweep through a device that answers one block later; the level
    sweep's small-signal response is set to the given impulse response first. */
bool runToneSweepThrough (const std::function<float (float)>& device, const std::vector<float>& smallSignalResponse)
{
    auto& s = engineState();
    // The response is zeroed over its full length first, so a short one, such as the single-value
    // impulse, is followed by silence. Longer input is cut at kSpectrumSize.
    std::fill (std::begin (s.levelSweepResponse), std::end (s.levelSweepResponse), 0.0f);
    std::copy_n (smallSignalResponse.begin(), std::min<size_t> (smallSignalResponse.size(), kSpectrumSize), s.levelSweepResponse);

    float send[kBlockSize] {}, answer[kBlockSize] {};
    // The sweep keeps using these two arrays in the later calls, which take no buffer arguments,
    // so they must stay alive until the loop ends.
    startToneSweep (send, answer);
    // The bound turns a sweep that never completes into a false result instead of a hanging test.
    constexpr int kMaxBlocks = 200000;
    for (int block = 0; block < kMaxBlocks; ++block)
    {
        runToneSweepBlock();
        // The answer is filled after the block has run, so the engine first sees it in the next
        // runToneSweepBlock. That is the one-block delay of the simulated device.
        for (int i = 0; i < kBlockSize; ++i)
            answer[i] = device (send[i]);
        if (analyseToneSweep() == 1)
            return true;
    }
    return false;
}

/** The same with a small-signal response of gain x unit impulse. */
bool runToneSweepThrough (const std::function<float (float)>& device, float smallSignalGain)
{
    return runToneSweepThrough (device, std::vector<float> { smallSignalGain });
}

/** A +6 dB peaking biquad at 1 kHz (Q 1), run in double precision: a linear device whose
    response is known in closed form. */
struct PeakingDevice
{
    static constexpr double kSampleRate = 48000.0, kFrequency = 1000.0, kGainDb = 6.0, kQ = 1.0;
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Audio-EQ-cookbook peaking design, normalised by a0. The amplitude a is 10^(6/40), about
    // 1.413, and the gain at the centre is a squared, about 1.995 or 6 dB.
    PeakingDevice()
    {
        const double a = std::pow (10.0, kGainDb / 40.0), w = 2.0 * M_PI * kFrequency / kSampleRate;
        const double alpha = std::sin (w) / (2.0 * kQ), c = std::cos (w), a0 = 1.0 + alpha / a;
        b0 = (1.0 + alpha * a) / a0;
        b1 = -2.0 * c / a0;
        b2 = (1.0 - alpha * a) / a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha / a) / a0;
    }

    float operator() (float x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older sample is overwritten first; reversing either pair would put the same value in
        // both history slots.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return static_cast<float> (y);
    }

    /** |H| at a frequency in Hz, evaluated directly. */
    double magnitude (double hz) const
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * hz / kSampleRate), z2 = z1 * z1;
        return std::abs ((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
    }

    /** The first samples of the device's impulse response, from rest. */
    static std::vector<float> impulseResponse (size_t length)
    {
        // A new instance starts with empty history, so the response is not mixed with the tail of
        // a device already in use.
        PeakingDevice fresh;
        std::vector<float> h (length);
        for (size_t n = 0; n < length; ++n)
            h[n] = fresh (n == 0 ? 1.0f : 0.0f);
        return h;
    }
};

constexpr double kSquareWaveLevelDb = 2.0982; // 20 log10 (4 / pi): a unit sine reads pi / 4
} // namespace

TEST_F (CaptureToneSweep, ToneTableHas94TonesAnd83HarmonicBins)
{
    float send[kBlockSize], answer[kBlockSize] {};
    startToneSweep (send, answer);
    // A tone at bin b has its third harmonic at 3b, measured only while that lies below bin 4096.
    // Bin 1317 is the last to fit, at 3951; the next, 1395, would need 4185. Hence 83 harmonic
    // bins for 94 tones, and a zero entry for the rest.
    const int expectedBins[] = { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 27, 28, 30, 32, 34, 36, 38, 41, 43,
                                 46, 48, 51, 54, 58, 61, 65, 69, 73, 77, 82, 86, 92, 97, 103, 109, 116, 123, 130, 138, 146, 155,
                                 164, 174, 184, 195, 207, 219, 232, 246, 260, 276, 292, 310, 328, 348, 369, 391, 414, 439, 465,
                                 492, 522, 553, 586, 621, 658, 697, 738, 782, 829, 878, 931, 986, 1045, 1107, 1173, 1243, 1317,
                                 1395, 1478, 1566, 1660, 1758, 1863, 1974, 2092, 2216, 2348, 2488 };
    ASSERT_EQ (state().toneCount, 94u);
    ASSERT_EQ (state().harmonicCount, 83u);
    for (int c = 0; c < 94; ++c)
    {
        EXPECT_EQ (state().toneBins[c], expectedBins[c]) << c;
        EXPECT_EQ (state().toneFrequencies[c], expectedBins[c] * 48000.0f / 8192.0f) << c;
        EXPECT_EQ (state().harmonicBins[c], c < 83 ? 3 * expectedBins[c] : 0) << c;
    }
    EXPECT_EQ (state().harmonicBins[0], 30);
    EXPECT_EQ (state().harmonicBins[82], 3951);
}

TEST_F (CaptureToneSweep, TonesFadeInAndOutAroundAFullScaleSine)
{
    float send[kBlockSize], answer[kBlockSize] {};
    startToneSweep (send, answer);
    std::vector<float> tone;
    // The loop runs 64 samples past the tone without calling analyseToneSweep, so the sweep cannot
    // move on to the next tone.
    for (unsigned n = 0; n < kToneLength + 64; n += kBlockSize)
    {
        runToneSweepBlock();
        tone.insert (tone.end(), send, send + kBlockSize);
    }
    const double f = state().toneFrequencies[0];
    EXPECT_EQ (tone[0], 0.0f);
    for (unsigned n : { 3000u, 8000u, 14000u })
        EXPECT_NEAR (tone[n], std::sin (2.0 * M_PI * f * n / 48000.0), 1e-3) << n;
    // Sample 1024 is halfway through the fade-in. Tone 0 sits on bin 10, so 1024 samples are 1.25
    // cycles and the sine is at its peak: the expected value is 0.5, where an error in the fade
    // shows most clearly.
    EXPECT_NEAR (tone[1024], 0.5 * std::sin (2.0 * M_PI * f * 1024 / 48000.0), 2e-3);
    for (unsigned n = kToneLength; n < tone.size(); ++n)
        ASSERT_EQ (tone[n], 0.0f) << n; // silent until the tone is analysed
}

TEST_F (CaptureToneSweep, PureGainMeasuresFundamentalsAndNoHarmonics)
{
    constexpr float kGain = 0.5f;
    // The small-signal gain must match the device's gain; the ratio of the two is what makes the
    // device count as linear.
    ASSERT_TRUE (runToneSweepThrough ([] (float x) { return kGain * x; }, kGain));

    for (uint32_t c = 0; c < state().toneCount; ++c)
    {
        // A sine of amplitude 0.5 reads 0.5 * pi / 4 = 0.3927, as levels are scaled so that a
        // square wave reads its own height.
        EXPECT_NEAR (state().fundamentalLevels[c], 0.7853982f * kGain, 0.005f * kGain) << c;
        EXPECT_LT (state().harmonicLevels[c], 1e-3f * kGain) << c;
        // A linear device puts all of its response into G2: G1 only carries the square-wave scale.
        EXPECT_NEAR (state().toneResponseDb[c], kSquareWaveLevelDb, 0.05) << c;
    }
    for (int k = 0; k < kHalfSpectrum; k += 97)
    {
        EXPECT_NEAR (state().g1CurveDb[k], kSquareWaveLevelDb, 0.05) << k;
        // For gain 0.5 the G2 curve is -6.02 - 2.10 = -8.12 dB. G1 adds the 2.10 dB back, so the
        // two in series give -6.02 dB.
        EXPECT_NEAR (state().g2CurveDb[k], 20.0 * std::log10 (kGain) - kSquareWaveLevelDb, 0.05) << k;
    }

    // Both captured responses are scaled unit impulses, and G1 followed by G2 is the gain.
    const float g1 = getCapturedG1()[0];
    // In linear terms G1 is about 1.273 and G2 about 0.393, and their product is the device gain
    // of 0.5.
    const float g2 = getCapturedG2()[0];
    EXPECT_NEAR (g1, std::pow (10.0, kSquareWaveLevelDb / 20.0), 0.01);
    EXPECT_NEAR (g1 * g2, kGain, 0.005f);
    for (int n = 1; n < 1024; ++n)
    {
        ASSERT_NEAR (getCapturedG1()[n], 0.0f, 1e-3f) << n;
        ASSERT_NEAR (getCapturedG2()[n], 0.0f, 1e-3f) << n;
    }
}

TEST_F (CaptureToneSweep, LinearFilterPutsItsResponseIntoG2AndLeavesG1Flat)
{
    PeakingDevice device;
    // The response comes from a separate instance, so the device in the sweep still starts from
    // rest.
    const auto response = PeakingDevice::impulseResponse (kSpectrumSize);
    ASSERT_TRUE (runToneSweepThrough ([&device] (float x) { return device (x); }, response));
    constexpr double kToleranceDb = 0.05; // the smoothing rounds the peak by about 0.02 dB

    for (uint32_t c = 0; c < state().toneCount; ++c)
    {
        const double expected = 0.7853982 * device.magnitude (state().toneFrequencies[c]);
        EXPECT_NEAR (state().fundamentalLevels[c], expected, 0.005 * expected) << c;
        EXPECT_LT (state().harmonicLevels[c], 1e-3 * expected) << c;
        EXPECT_NEAR (state().toneResponseDb[c], kSquareWaveLevelDb, kToleranceDb) << c;
    }

    constexpr double kBinHz = 48000.0 / 8192.0;
    // Bin 10 is the lowest tone; below it there is no measurement to compare with. The step of 37
    // samples the curve without testing every bin.
    for (int k = 10; k < kHalfSpectrum; k += 37)
    {
        const double filterDb = 20.0 * std::log10 (device.magnitude (k * kBinHz));
        EXPECT_NEAR (state().g1CurveDb[k], kSquareWaveLevelDb, kToleranceDb) << k;
        EXPECT_NEAR (state().g2CurveDb[k], filterDb - kSquareWaveLevelDb, kToleranceDb) << k;
    }

    // G2's own spectrum carries the peak, scaled by the square-wave level G1 takes.
    std::vector<float> g2Magnitude (kHalfSpectrum);
    ASSERT_EQ (powerSpectrum (getCapturedG2(), g2Magnitude.data(), static_cast<float> (kSpectrumSize), 1), 1);
    for (double hz : { 100.0, 1000.0, 5000.0 })
    {
        // The expected level is taken at the centre of the nearest bin, not at the nominal
        // frequency: 1000 Hz falls on bin 171, which is 1001.95 Hz.
        const int k = static_cast<int> (std::lround (hz / kBinHz));
        const double expectedDb = 20.0 * std::log10 (device.magnitude (k * kBinHz)) - kSquareWaveLevelDb;
        EXPECT_NEAR (20.0 * std::log10 (g2Magnitude[static_cast<size_t> (k)]), expectedDb, kToleranceDb) << hz;
    }
}

TEST_F (CaptureToneSweep, SaturatingDeviceMovesItsDriveIntoG1)
{
    // tanh (4x) / 4: small-signal gain 1, a full-scale sine comes out near a square wave of 0.25.
    ASSERT_TRUE (runToneSweepThrough ([] (float x) { return static_cast<float> (std::tanh (4.0 * x) / 4.0); }, 1.0f));

    for (uint32_t c = 0; c < state().toneCount; c += 7)
    {
        // The peak is tanh(4) / 4 = 0.2498 and the wave is nearly square, so the level reads close
        // to 0.25. With a small-signal gain of 1 the tone response is about 12 dB, against 2.1 dB
        // for a linear device.
        EXPECT_NEAR (state().fundamentalLevels[c], 0.25f, 0.03f) << c;
        // Tones whose third harmonic lies beyond the spectrum have bin 0 and no harmonic level to
        // check.
        if (state().harmonicBins[c] != 0)
        {
            EXPECT_NEAR (state().harmonicLevels[c], 0.2f, 0.08f) << c;
        }
        EXPECT_NEAR (state().toneResponseDb[c], 12.0, 1.5) << c; // about 20 log10 (1 / 0.25)
    }
}

TEST_F (CaptureToneSweep, EnvelopeIsLinearInBinButG1CurveIsLinearInLogBin)
{
    float send[kBlockSize], answer[kBlockSize] {};
    startToneSweep (send, answer);
    // The table has one entry per tone, so startToneSweep must run first to set toneCount.
    std::vector<float> values (state().toneCount, 0.0f);
    // Tone 38 (bin 103) = 0 dB, tone 39 (bin 109) = 6 dB.
    for (uint32_t c = 39; c < state().toneCount; ++c)
        values[c] = 6.0f;
    buildToneFilters (values.data());

    const int a = state().toneBins[38], b = state().toneBins[39];
    ASSERT_EQ (a, 103);
    ASSERT_EQ (b, 109);
    const int k = 106;
    // Bin 106 is midway between the tones in bins, but at 0.5071 of the way in log frequency. The
    // curve must read 3.042 dB there; interpolation by bin would give 3.0, well outside the
    // tolerance.
    const double w = (std::log10 (k) - std::log10 (a)) / (std::log10 (b) - std::log10 (a));
    EXPECT_NEAR (state().g1CurveDb[k], 6.0 * w, 1e-4);
    // Outside the measured range the end values are held: bin 5 lies below the first tone at 10,
    // and bin 4095 above the last at 2488.
    EXPECT_NEAR (state().g1CurveDb[5], 0.0f, 1e-6f);
    EXPECT_NEAR (state().g1CurveDb[4095], 6.0f, 1e-6f);
}

TEST_F (CaptureToneSweep, NoSendAfterTheLastTone)
{
    float send[kBlockSize], answer[kBlockSize] {};
    startToneSweep (send, answer);
    state().toneIndex = state().toneCount;
    // The 0.75 marks the buffer, so writing even silence after the end of the sweep would be
    // noticed.
    std::fill (std::begin (send), std::end (send), 0.75f);
    runToneSweepBlock();
    for (float v : send)
        EXPECT_EQ (v, 0.75f);
    EXPECT_EQ (analyseToneSweep(), 0);
}

TEST_F (CaptureToneSweep, SilentDeviceGivesFiniteFilters)
{
    // The last tone of a sweep whose answers and small-signal response are all silent.
    float send[kBlockSize], answer[kBlockSize] {};
    startToneSweep (send, answer);
    // Setting the last tone with a full sample count lets one analyse call finish the sweep. All
    // measured levels are then zero, so the logarithms and ratios must still give finite results.
    state().toneIndex = state().toneCount - 1;
    state().toneSampleCount = kToneLength;
    ASSERT_EQ (analyseToneSweep(), 1);
    for (int n = 0; n < kSpectrumSize; ++n)
    {
        ASSERT_TRUE (std::isfinite (getCapturedG1()[n])) << n;
        ASSERT_TRUE (std::isfinite (getCapturedG2()[n])) << n;
    }
}

TEST_F (CaptureToneSweep, FilterMemoryFailureKeepsTheEarlierFiltersButWritesTheCurves)
{
    float send[kBlockSize], answer[kBlockSize] {};
    startToneSweep (send, answer);
    // The marker stands for a filter from an earlier run; it survives only if the failed build
    // leaves the stored response untouched.
    getCapturedG1()[0] = 0.125f;
    std::vector<float> values (state().toneCount, 3.0f);
    // A limit of 0 makes the work allocation fail. The fixture's TearDown sets it back to -1, so
    // later tests are not affected.
    setWorkAllocationLimit (0);
    buildToneFilters (values.data());
    EXPECT_EQ (state().toneAllocFailed, 1);
    // The curve needs no work memory, so it is written despite the failure. Equal values at all
    // tones give a flat 3 dB.
    EXPECT_EQ (state().g1CurveDb[500], 3.0f);
    EXPECT_EQ (getCapturedG1()[0], 0.125f);
}
