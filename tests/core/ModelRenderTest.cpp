/*
 * Installs small models, renders the tone image from them and checks the levels, corrections and
 * filters against expected values. install builds a model from a document and puts it into
 * nam::currentModel, which renderToneImage works on; once that has returned true, toneRenderState
 * holds the measured levels and the two filters, and magnitudeOf turns a filter into its spectrum.
 * The current model and the work allocation limit outlast a test, so the fixture resets both at
 * its end.
 */
#include "ModelFileTestSupport.h"
#include "NamTestSupport.h"

#include "models/ToneImageRenderer.h"
#include "models/capture/Spectral.h"
#include "models/capture/WorkMemory.h"
#include "models/nam/Nam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace modelfiles;

namespace
{
constexpr double kPi = 3.14159265358979323846;
/** 20 log10 (4 / pi): the correction of a model that passes its input unchanged. */
constexpr double kIdentityCorrectionDb = 2.0982;

/** Installs a model built from a document as the loaded model, prepared as the loader does. */
void install (const modeltest::json& document)
{
    auto model = nam::createNamModel (namtest::describe (document.dump()));
    model->prepareForRate (model->modelSampleRate, kProbeLength);
    nam::currentModel = std::move (model);
}

std::vector<float> magnitudeOf (const float* response)
{
    std::vector<float> magnitude (kRenderHalfSpectrum);
    // The callers read the result as linear amplitude per bin, not in decibels: a filter with the
    // gain 4 / pi gives about 1.273.
    capture::powerSpectrum (response, magnitude.data(), (float) kRenderSpectrumSize, 1);
    return magnitude;
}

class ModelRender : public testing::Test
{
protected:
    void TearDown() override
    {
        // TearDown runs after a failed assertion too, so a low limit or a leftover model cannot
        // reach the next test. -1 lifts the limit.
        capture::setWorkAllocationLimit (-1);
        nam::currentModel.reset();
    }
};
} // namespace

TEST_F (ModelRender, ExcitationFollowsItsMagnitudeLaw)
{
    // The excitation is level in bins 0 to 6 and then falls with 1 / sqrt (k), to half the
    // amplitude at four times the bin. The two laws meet near bin 6.83, where 0.016921 / sqrt (k)
    // equals 0.0064764, hence the change between 6 and 7.
    const auto magnitude = magnitudeOf (toneExcitation());
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR (magnitude[(size_t) k], 0.0064764, 0.0064764 * 1e-3) << k;
    for (int k : { 7, 8, 100, 1000, 4095 })
        EXPECT_NEAR (magnitude[(size_t) k], 0.016921 / std::sqrt ((double) k), 0.016921 / std::sqrt ((double) k) * 1e-3) << k;

    double energy = 0.0, peak = 0.0;
    for (int i = 0; i < kRenderSpectrumSize; ++i)
    {
        energy += (double) toneExcitation()[i] * toneExcitation()[i];
        peak = std::max (peak, (double) std::fabs (toneExcitation()[i]));
    }
    // The peak has to lie between about 1.9 and 6.3 times the RMS level, which rules out an
    // excitation gathered in a single sample.
    EXPECT_NEAR (std::sqrt (energy / kRenderSpectrumSize), 7.94e-6, 0.05e-6);
    EXPECT_LT (peak, 5e-5);
    EXPECT_GT (peak, 1.5e-5);
}

TEST_F (ModelRender, TablesHoldTheProbeAndHarmonicBins)
{
    EXPECT_EQ (probeBins()[0], 10);
    EXPECT_EQ (probeBins()[kProbeCount - 1], 2488);
    for (int i = 1; i < kProbeCount; ++i)
        EXPECT_GT (probeBins()[i], probeBins()[i - 1]);
    // There are fewer harmonic than probe bins because the triples of the highest probes leave the
    // half spectrum: 3 * 1317 = 3951 still fits, 3 * 2488 = 7464 does not.
    for (int i = 0; i < kHarmonicCount; ++i)
        EXPECT_EQ (harmonicBins()[i], 3 * probeBins()[i]);
    EXPECT_EQ (harmonicBins()[kHarmonicCount - 1], 3951);
}

TEST_F (ModelRender, IdentityModelGivesFlatCorrectionsOfFourOverPi)
{
    install (modeltest::identityDocument());
    ASSERT_TRUE (renderToneImage());
    const auto& state = toneRenderState();

    // From bin 30 on; below a few hundred the small-signal ratio still carries the high-pass's
    // start-up (the excitation pass starts from a cleared filter), a few tenths of a dB.
    double lowSum = 0.0;
    int lowCount = 0;
    for (int i = 0; i < kProbeCount; ++i)
    {
        if (probeBins()[i] < 30)
            continue;
        EXPECT_NEAR (state.fundamentalLevels[i], kPi / 4, 0.01) << i;
        EXPECT_NEAR (state.bandCorrections[i], kIdentityCorrectionDb, probeBins()[i] < 400 ? 0.6 : 0.05) << i;
        // Single low bins may be off by 0.6 dB, so their mean is held to 0.1 dB, which catches a
        // shift common to all of them.
        if (probeBins()[i] < 400)
        {
            lowSum += state.bandCorrections[i];
            ++lowCount;
        }
        // The harmonic table is shorter than the probe table, so the later probes have no third
        // harmonic to check.
        if (i < kHarmonicCount)
        {
            EXPECT_LT (state.harmonicLevels[i], 1e-4) << i;
        }
    }

    EXPECT_NEAR (lowSum / lowCount, kIdentityCorrectionDb, 0.1);

    // The first filter is a gain of 4/pi there, the second pi/4.
    const auto first = magnitudeOf (state.firstToneFilter);
    const auto second = magnitudeOf (state.secondToneFilter);
    for (int k = 400; k < 4000; k += 97)
    {
        EXPECT_NEAR (first[(size_t) k], 4 / kPi, 0.02) << k;
        EXPECT_NEAR (second[(size_t) k], kPi / 4, 0.02) << k;
    }
    for (int k = 30; k < 400; k += 7)
    {
        EXPECT_NEAR (first[(size_t) k], 4 / kPi, 0.1) << k;
        EXPECT_NEAR (second[(size_t) k], kPi / 4, 0.1) << k;
    }
}

TEST_F (ModelRender, PureGainScalesTheSecondFilterOnly)
{
    install (modeltest::linearDocument ({ 0.5f }));
    ASSERT_TRUE (renderToneImage());
    const auto& state = toneRenderState();
    // 0.5 * pi / 4 = 0.393. The correction stays at 2.098 dB because it is a ratio, in which the
    // model's gain cancels.
    EXPECT_NEAR (state.fundamentalLevels[50], 0.5 * kPi / 4, 0.005);
    EXPECT_NEAR (state.bandCorrections[50], kIdentityCorrectionDb, 0.05);
    const auto second = magnitudeOf (state.secondToneFilter);
    EXPECT_NEAR (second[500], 0.5 * kPi / 4, 0.02);
}

TEST_F (ModelRender, SaturatingModelMeasuresItsThirdHarmonic)
{
    // A one-layer WaveNet with a large gain before tanh clips the full-scale probes: strong third
    // harmonics, a fundamental of about 4/pi of the clipped level.
    modeltest::json document { { "version", "0.5.4" },
                               { "architecture", "WaveNet" },
                               { "config", { { "layers", { { { "input_size", 1 }, { "condition_size", 1 }, { "head_size", 1 },
                                                             { "channels", 1 }, { "kernel_size", 1 }, { "dilations", { 1 } },
                                                             { "activation", "Tanh" }, { "gated", false }, { "head_bias", false } } } },
                                             { "head", nullptr },
                                             { "head_scale", 1.0 } } } };
    // Rechannel 1, layer conv 20 + bias 0, mixin 0, 1x1 1 + bias 0, head rechannel 1, head scale 1.
    document["weights"] = { 1.0, 20.0, 0.0, 0.0, 1.0, 0.0, 1.0, 1.0 };
    install (document);
    ASSERT_TRUE (renderToneImage());
    const auto& state = toneRenderState();
    // A square wave's third harmonic is a third of its fundamental; a tenth is asked for here. The
    // bound of 1.3 leaves a little room above 4 / pi = 1.273, the fundamental of a square wave of
    // height 1, the limit of tanh.
    EXPECT_GT (state.harmonicLevels[50], 0.1 * state.fundamentalLevels[50]);
    EXPECT_LT (state.fundamentalLevels[50], 1.3);
}

TEST_F (ModelRender, CurvesAreFlatAtTheEndsAndInterpolatedBetweenProbes)
{
    std::vector<float> levels (kProbeCount), curve (kRenderHalfSpectrum);
    // With level i at probe i, a curve value names the probe it came from.
    for (int i = 0; i < kProbeCount; ++i)
        levels[(size_t) i] = (float) i;
    // The fourth argument is the value for the bins before the first probe; the last level is held
    // from the last probe on.
    buildLevelCurve (levels.data(), probeBins(), kProbeCount, levels[0], curve.data());
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (curve[(size_t) k], 0.0f);
    for (int i = 0; i < kProbeCount; ++i)
        EXPECT_EQ (curve[(size_t) probeBins()[i]], (float) i);
    EXPECT_FLOAT_EQ (curve[22], 11.5f); // halfway between bins 21 and 23
    for (int k = 2488; k < kRenderHalfSpectrum; ++k)
        ASSERT_EQ (curve[(size_t) k], 93.0f);

    // The harmonic curve is 0 below bin 30.
    std::vector<float> harmonics (kHarmonicCount, 1.0f);
    buildLevelCurve (harmonics.data(), harmonicBins(), kHarmonicCount, 0.0f, curve.data());
    for (int k = 0; k < 30; ++k)
        EXPECT_EQ (curve[(size_t) k], 0.0f);
    EXPECT_EQ (curve[30], 1.0f);
    EXPECT_EQ (curve[4095], 1.0f);

    // Corrections interpolate in log frequency.
    buildCorrectionCurve (levels.data(), curve.data());
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (curve[(size_t) k], 0.0f);
    for (int k = 2488; k < kRenderHalfSpectrum; ++k)
        ASSERT_EQ (curve[(size_t) k], 93.0f);
    // u is 0.378 for bin 2400, where linear interpolation would give 52 / 140 = 0.371. The
    // difference is far above the tolerance of 1e-4, so the test tells the two apart.
    const double u = (std::log10 (2400.0) - std::log10 (2348.0)) / (std::log10 (2488.0) - std::log10 (2348.0));
    EXPECT_NEAR (curve[2400], 92.0 + u, 1e-4);

    std::vector<float> db (kRenderHalfSpectrum), full (kRenderSpectrumSize);
    // The values run from -20 to 19 dB and repeat: entry 20 is 0 dB and must come out as 1, entry
    // 0 is -20 dB and must come out as 0.1. The mirror lies between entries 4095 and 4096, so
    // entry 0 has its twin at 8191.
    for (int k = 0; k < kRenderHalfSpectrum; ++k)
        db[(size_t) k] = (float) (k % 40) - 20.0f;
    mirrorDbSpectrum (db.data(), full.data());
    for (int k = 0; k < kRenderHalfSpectrum; ++k)
        ASSERT_EQ (full[(size_t) (8191 - k)], full[(size_t) k]);
    EXPECT_EQ (full[4096], full[4095]);
    EXPECT_FLOAT_EQ (full[20], 1.0f);
    EXPECT_FLOAT_EQ (full[0], 0.1f);
}

TEST_F (ModelRender, SilentOrNonFiniteModelsAreRefused)
{
    install (modeltest::linearDocument ({ 0.0f }));
    EXPECT_FALSE (renderToneImage());

    // Both weights fit a float, whose limit is about 3.4e38, but a sum of 6e38 does not, so the
    // output can overflow to infinity.
    install (modeltest::linearDocument ({ 3e38f, 3e38f }));
    EXPECT_FALSE (renderToneImage());

    nam::currentModel.reset();
    EXPECT_FALSE (renderToneImage()); // nothing loaded: the output stays silent
}

TEST_F (ModelRender, MemoryFailureEndsTheRenderAsFailed)
{
    install (modeltest::identityDocument());
    // The render has to fail under these limits and succeed once the limit is lifted, so a failed
    // render must leave nothing behind that blocks the next.
    for (int allowed : { 0, 5, 14, 15, 16 })
    {
        capture::setWorkAllocationLimit (allowed);
        EXPECT_FALSE (renderToneImage()) << allowed;
    }
    capture::setWorkAllocationLimit (-1);
    EXPECT_TRUE (renderToneImage());
}

TEST_F (ModelRender, CancelStopsBetweenPasses)
{
    install (modeltest::identityDocument());
    // Set before the call, so the outcome does not hang on timing.
    std::atomic<bool> cancel { true };
    EXPECT_FALSE (renderToneImage (&cancel));
}

TEST_F (ModelRender, RenderIsDeterministicForAFixedModel)
{
    const auto document = modeltest::json::parse (namtest::readText (namtest::dataPath ("wavenet.nam")));
    std::vector<float> first[2], second[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        install (document);
        ASSERT_TRUE (renderToneImage());
        const auto& state = toneRenderState();
        // Copied out, because the next pass renders into the same state.
        first[pass].assign (state.firstToneFilter, state.firstToneFilter + kRenderSpectrumSize);
        second[pass].assign (state.secondToneFilter, state.secondToneFilter + kRenderSpectrumSize);
    }
    // Compares bytes, which is stricter than comparing values: 0.0 and -0.0 would count as
    // different.
    EXPECT_EQ (std::memcmp (first[0].data(), first[1].data(), first[0].size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (second[0].data(), second[1].data(), second[0].size() * sizeof (float)), 0);
}
