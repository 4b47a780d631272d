/*
 * Tests the coded-block form of a kToneImageLength float array and the loading of an image file
 * that carries two such arrays and a gain. The coding tests call serializeData and deserializeData
 * directly and compare results bit by bit. The loader tests write a file into a temporary folder,
 * load it, and compare the events that the callbacks left in CallbackLog with what went in. That
 * log is shared by the tests, so the fixture empties it and registers the callbacks before each
 * one, and unregisters them afterwards.
 */
#include "ModelCallbackLog.h"
#include "ModelFileTestSupport.h"

#include "models/PFileUtility.h"
#include "models/ToneImageFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace modelfiles;
using modeltest::CallbackEvent;
using modeltest::CallbackLog;

namespace
{
std::vector<float> randomArray (uint64_t seed)
{
    modeltest::Random random (seed);
    std::vector<float> values (kToneImageLength);
    for (auto& v : values)
        v = random.unit() * 1000.0f;
    return values;
}

bool sameBits (const float* a, const float* b, size_t count)
{
    return std::memcmp (a, b, count * sizeof (float)) == 0;
}

/** The 1,024 indices the eight runs occupy in a coded block. */
std::set<int> runIndices()
{
    // A set collapses duplicates, so two overlapping runs would leave fewer than 1,024 entries.
    std::set<int> indices;
    for (int run = 0; run < 8; ++run)
        for (int i = 0; i < 128; ++i)
            indices.insert (codedBlockPosition (run) + i);
    return indices;
}

class ToneImageFile : public testing::Test
{
protected:
    void SetUp() override
    {
        CallbackLog::get().clear();
        CallbackLog::registerAll();
    }
    void TearDown() override { CallbackLog::registerNone(); }

    bool load (const std::string& path) { return PFileUtility::loadImageFile (modeltest::wide (path).c_str()); }

    modeltest::TempFolder folder;
};
} // namespace

TEST_F (ToneImageFile, CodingRoundTripsEveryBitPattern)
{
    for (uint64_t seed = 1; seed <= 20; ++seed)
    {
        auto input = randomArray (seed);
        // One seed is enough for the special values; the other nineteen keep plain random input.
        if (seed == 1)
        {
            input[0] = std::numeric_limits<float>::quiet_NaN();
            input[1] = std::numeric_limits<float>::infinity();
            input[2] = -std::numeric_limits<float>::infinity();
            input[3] = -0.0f;
            // 1023 is the last value of the last run (7 * 128 + 127), so this also covers the far
            // end of the array.
            input[1023] = std::numeric_limits<float>::denorm_min();
            // A quiet NaN with extra mantissa bits set. A coder that turned NaNs into the default
            // one would lose them, and the bit comparison would show it.
            uint32_t payloadNaN = 0x7FC12345u;
            std::memcpy (&input[500], &payloadNaN, 4);
        }
        std::vector<float> coded (kCodedBlockLength), output (kToneImageLength);
        serializeData (input.data(), coded.data());
        deserializeData (output.data(), coded.data());
        EXPECT_TRUE (sameBits (input.data(), output.data(), kToneImageLength)) << seed;
    }
}

TEST_F (ToneImageFile, RunsSitAtFixedShuffledPlacesAndFillerIsFresh)
{
    const auto indices = runIndices();
    // 8 runs of 128 distinct places each: no run overlaps another.
    ASSERT_EQ (indices.size(), 1024u);
    // The set is sorted, so its last element is the highest place used; if that fits in the block,
    // all runs do.
    EXPECT_LT (*indices.rbegin(), kCodedBlockLength);

    // Not the natural order.
    bool shuffled = false;
    // A single step downwards between neighbouring runs proves the order is not ascending.
    for (int run = 1; run < 8; ++run)
        shuffled = shuffled || codedBlockPosition (run) < codedBlockPosition (run - 1);
    EXPECT_TRUE (shuffled);

    const auto input = randomArray (3);
    std::vector<float> a (kCodedBlockLength), b (kCodedBlockLength);
    serializeData (input.data(), a.data());
    // Same input, second block: whatever differs between a and b can't come from the data.
    serializeData (input.data(), b.data());
    int fillerDifferences = 0;
    for (int i = 0; i < kCodedBlockLength; ++i)
    {
        // Places inside a run must match to the bit, while places outside are filler and are only
        // counted when they differ.
        if (indices.count (i) != 0)
            EXPECT_EQ (std::memcmp (&a[(size_t) i], &b[(size_t) i], 4), 0) << i;
        else if (a[(size_t) i] != b[(size_t) i])
            ++fillerDifferences;
    }
    EXPECT_GT (fillerDifferences, 100);

    // Run r holds input values r * 128 .. r * 128 + 127 in order.
    for (int run = 0; run < 8; ++run)
        EXPECT_TRUE (sameBits (&a[(size_t) codedBlockPosition (run)], &input[(size_t) run * 128], 128)) << run;
}

TEST_F (ToneImageFile, FillerIsIgnoredWhenDecoding)
{
    const auto input = randomArray (5);
    std::vector<float> coded (kCodedBlockLength), output (kToneImageLength);
    serializeData (input.data(), coded.data());
    const auto indices = runIndices();
    // The input is finite, so a NaN taken from the filler into the output would break the bit
    // comparison below.
    for (int i = 0; i < kCodedBlockLength; ++i)
        if (indices.count (i) == 0)
            coded[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
    deserializeData (output.data(), coded.data());
    EXPECT_TRUE (sameBits (input.data(), output.data(), kToneImageLength));
}

TEST_F (ToneImageFile, LoaderReversesBothArraysAndPassesTheGain)
{
    // Two different seeds, so that arrays handed over in swapped order would be noticed.
    const auto first = randomArray (7), second = randomArray (8);
    const auto path = folder.file ("Crunch Tone.image");
    modeltest::writeBytes (path, modeltest::toneImageBytes (first, second, 0.75f));

    ASSERT_TRUE (load (path));
    const auto events = CallbackLog::get().snapshot();
    // Stops the test unless exactly these two events came in this order, since events[0] and
    // events[1] are indexed below.
    ASSERT_EQ (modeltest::kinds (events), (std::vector<CallbackEvent::Kind> { CallbackEvent::ImageInfo, CallbackEvent::ImageEnd }));

    const auto& record = events[0].record;
    // The name is the file's name without its folder and extension.
    EXPECT_EQ (std::string (record.name), "Crunch Tone");
    EXPECT_EQ (record.kind, 1);
    EXPECT_EQ (record.slotCount, 1);
    EXPECT_EQ (record.slotIds[0], 0);
    EXPECT_EQ (record.slotValues[0], 0.75f);
    // The length is given explicitly, so the check doesn't depend on a terminator after the tag.
    EXPECT_EQ (std::string ((const char*) record.versionTag, 5), "22222");

    const auto& end = events[1];
    // The gain arrives twice, as the slot value above and here. 0.75 has an exact binary form, so
    // plain equality holds.
    EXPECT_EQ (end.gain, 0.75f);
    for (int j = 0; j < kToneImageLength; ++j)
    {
        // File value 0 arrives at index 1023 and file value 1023 at index 0, in both arrays.
        ASSERT_EQ (end.first[(size_t) (1023 - j)], first[(size_t) j]) << j;
        ASSERT_EQ (end.second[(size_t) (1023 - j)], second[(size_t) j]) << j;
    }
    // Callbacks ran on the calling thread.
    EXPECT_TRUE (end.onMessageThread);
}

TEST_F (ToneImageFile, OnlyExactly9188BytesLoad)
{
    // An empty file, one byte too few, one byte too many, and a far larger file.
    for (size_t size : { 0, 9187, 9189, 196628 })
    {
        const auto path = folder.file ("size" + std::to_string (size) + ".image");
        modeltest::writeBytes (path, std::vector<uint8_t> (size, 0));
        EXPECT_FALSE (load (path)) << size;
    }
    EXPECT_FALSE (load (folder.file ("missing.image")));
    EXPECT_FALSE (load (folder.path));
    EXPECT_FALSE (PFileUtility::loadImageFile (nullptr));
    // Refused loads must not reach the callbacks. The count of two events further down also relies
    // on the log still being empty here.
    EXPECT_TRUE (CallbackLog::get().snapshot().empty());

    // All zeros: zero arrays, gain 0, slot value 0.
    const auto zeros = folder.file ("zeros.image");
    modeltest::writeBytes (zeros, std::vector<uint8_t> (kToneImageFileSize, 0));
    ASSERT_TRUE (load (zeros));
    const auto events = CallbackLog::get().snapshot();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].record.slotValues[0], 0.0f);
    EXPECT_EQ (events[1].gain, 0.0f);
    EXPECT_EQ (events[1].first, std::vector<float> (kToneImageLength, 0.0f));
}

TEST_F (ToneImageFile, LoadWithoutCallbacksSucceedsQuietly)
{
    // Undoes the registration made by SetUp; the log then stays empty although the load reports
    // success.
    CallbackLog::registerNone();
    const auto path = folder.file ("quiet.image");
    modeltest::writeBytes (path, modeltest::toneImageBytes (randomArray (1), randomArray (2), 1.0f));
    EXPECT_TRUE (load (path));
    EXPECT_TRUE (CallbackLog::get().snapshot().empty());
}

TEST_F (ToneImageFile, DecoderRefusesWrongSizesInMemory)
{
    // One byte longer than a valid file, so that the oversized call still reads from memory the
    // test owns.
    std::vector<uint8_t> bytes (kToneImageFileSize + 1, 0);
    ToneImageData image;
    EXPECT_FALSE (decodeToneImageFile (bytes.data(), bytes.size(), image));
    EXPECT_FALSE (decodeToneImageFile (bytes.data(), kToneImageFileSize - 1, image));
    EXPECT_FALSE (decodeToneImageFile (nullptr, kToneImageFileSize, image));
    // The same buffer with the exact size is accepted, which shows that the refusals above came
    // from the size or the null pointer, not from the content.
    EXPECT_TRUE (decodeToneImageFile (bytes.data(), kToneImageFileSize, image));
}
