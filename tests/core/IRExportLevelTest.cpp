// The level of an exported impulse response: the devices may hold a response louder than full
// scale (import levels it with no limit on the gain); its WAV file holds the whole response
// scaled down, never clipped, and every response within full scale is written as it stands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "protocol/IRFileRecord.h"
#include "protocol/IRWavFile.h"
#include "spectrum/IRNormalizer.h"

namespace
{
constexpr int levelSamples = 2048;
constexpr double levelFullScale = 8388608.0;

/** A decaying response in buffer order (element 2047 first in time) whose largest magnitude
    is peak, at sample 10 in time, with the sign given. */
std::vector<float> levelResponse (unsigned seed, float peak, bool negativePeak = false)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> buffer (levelSamples);
    for (int t = 0; t < levelSamples; ++t)
        buffer[(size_t) (levelSamples - 1 - t)] = 0.6f * peak * dist (rng) * std::exp (-(float) t / 250.0f);
    buffer[(size_t) (levelSamples - 1 - 10)] = negativePeak ? -peak : peak;
    return buffer;
}

/** What the writer wrote before responses above full scale were scaled: the header, then
    every sample truncated and clamped to 24 bits, in time order. */
juce::MemoryBlock levelReferenceWav (const std::vector<float>& buffer)
{
    juce::MemoryBlock file ((size_t) irdata::wavFileSize, true);
    auto* out = static_cast<uint8_t*> (file.getData());
    irdata::fillWavHeader (out);
    auto* p = out + irdata::wavHeaderSize;
    for (int i = levelSamples - 1; i >= 0; --i)
    {
        const auto v = (uint32_t) irdata::toPcm24 (buffer[(size_t) i]);
        *p++ = (uint8_t) (v & 0xFF);
        *p++ = (uint8_t) ((v >> 8) & 0xFF);
        *p++ = (uint8_t) ((v >> 16) & 0xFF);
    }
    return file;
}

/** The file's samples as 24-bit integers, in time order. */
std::vector<int> levelFileSamples (const juce::MemoryBlock& file)
{
    std::vector<int> values;
    const auto* s = static_cast<const uint8_t*> (file.getData()) + irdata::wavHeaderSize;
    for (int t = 0; t < levelSamples; ++t, s += 3)
    {
        int v = s[0] | (s[1] << 8) | (s[2] << 16);
        values.push_back (v & 0x800000 ? v - 0x1000000 : v);
    }
    return values;
}

/** Every exported file of a response: the writer of the KR models' pages and the TVB-550's. */
std::vector<std::pair<const char*, juce::MemoryBlock>> levelExports (const std::vector<float>& buffer)
{
    return { { "KR", irdata::makeWavFile (buffer.data()) }, { "TVB-550", irwav::buildUserIRWav (buffer.data()) } };
}
} // namespace

TEST (IRExportLevel, ResponsesWithinFullScaleAreWrittenExactlyAsBefore)
{
    auto touching = levelResponse (3, 1.0f);
    touching[100] = -1.0f;   // both ends of the range; +1.0 is one step past the largest code
    auto notFinite = levelResponse (4, 0.7f);
    notFinite[5] = std::numeric_limits<float>::quiet_NaN();
    notFinite[6] = std::numeric_limits<float>::infinity();
    notFinite[7] = -std::numeric_limits<float>::infinity();
    auto tiny = levelResponse (5, 1.0e-6f);

    const std::pair<const char*, std::vector<float>> cases[] = {
        { "room", levelResponse (1, 0.9f) },          { "negative peak", levelResponse (2, 0.999f, true) },
        { "at full scale", touching },                 { "not finite", notFinite },
        { "tiny", tiny },                              { "silent", std::vector<float> (levelSamples, 0.0f) },
    };

    for (const auto& [label, buffer] : cases)
        for (const auto& [writer, file] : levelExports (buffer))
            EXPECT_EQ (file, levelReferenceWav (buffer)) << label << ", " << writer;
}

TEST (IRExportLevel, ResponsesAboveFullScaleAreScaledWholeNotClipped)
{
    auto withNaN = levelResponse (13, 1.6f);
    withNaN[3] = std::numeric_limits<float>::quiet_NaN();

    // Peaks as measured on imported responses, a negative one, and one with a not-a-number.
    const std::pair<const char*, std::vector<float>> cases[] = {
        { "2.093", levelResponse (11, 2.093f) },
        { "1.005", levelResponse (12, 1.005f) },
        { "-3.5", levelResponse (14, 3.5f, true) },
        { "with NaN", withNaN },
    };

    for (const auto& [label, buffer] : cases)
    {
        double peak = 0.0;
        for (auto s : buffer)
            if (std::isfinite (s))
                peak = std::max (peak, std::abs ((double) s));

        for (const auto& [writer, file] : levelExports (buffer))
        {
            ASSERT_EQ (file.getSize(), (size_t) irdata::wavFileSize) << label;
            EXPECT_EQ (0, std::memcmp (file.getData(), levelReferenceWav (buffer).getData(), irdata::wavHeaderSize)) << label;

            // Each sample is the response's own divided by its peak, to the 24-bit step.
            const auto values = levelFileSamples (file);
            int atFullScale = 0;
            for (int t = 0; t < levelSamples; ++t)
            {
                const float s = buffer[(size_t) (levelSamples - 1 - t)];
                const double expected = std::isfinite (s) ? s / peak * levelFullScale : 0.0;
                ASSERT_NEAR (values[(size_t) t], expected, 1.0) << label << ", " << writer << ", sample " << t;
                atFullScale += std::abs (values[(size_t) t]) >= 8388607 ? 1 : 0;
            }
            EXPECT_EQ (atFullScale, 1) << "only the peak reaches full scale: " << label << ", " << writer;
        }
    }
}

TEST (IRExportLevel, ReimportingAScaledExportGivesTheSameLevelledResponse)
{
    // The level an import sets does not depend on the file's own level, so the scaled file
    // comes back as the response the device held.
    const auto held = levelResponse (21, 2.093f);
    const auto values = levelFileSamples (irdata::makeWavFile (held.data()));

    std::vector<float> reread (levelSamples);
    for (int t = 0; t < levelSamples; ++t)
        reread[(size_t) (levelSamples - 1 - t)] = (float) (values[(size_t) t] / levelFullScale);

    FFTHelper levelFft (FFTHelper::kImpulseTaps, FFTHelper::kTransformSize);
    auto levelledHeld = held;
    ASSERT_TRUE (normalizeImpulseResponse (levelFft, levelledHeld.data(), levelSamples));
    ASSERT_TRUE (normalizeImpulseResponse (levelFft, reread.data(), levelSamples));
    for (int i = 0; i < levelSamples; ++i)
        ASSERT_NEAR (reread[(size_t) i], levelledHeld[(size_t) i], 1.0e-5f * std::abs (levelledHeld[(size_t) i]) + 1.0e-6f) << i;
}
