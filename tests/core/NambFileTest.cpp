/*
 * Tests the binary model reader, first on byte buffers in memory and then through files on disk.
 * Buffers from modeltest::nambBytes pass through checkBytes and come back as a status, a message,
 * a channel count and the weights. The checks run in a fixed order: header size, version, weight
 * count, then the region the weights occupy; the first failure sets status and message. Channels
 * follow from the weight count, so they can be known even when the region is refused.
 */
#include "ModelFileTestSupport.h"

#include "models/NamValidation.h"

#include <gtest/gtest.h>

using namespace modelfiles;

namespace
{
NamValidationResult checkBytes (const std::vector<uint8_t>& bytes)
{
    return validateNambData (bytes.data(), bytes.size());
}

// Writes four bytes in the machine's own byte order without a range check, so offset + 4 must stay
// within the buffer.
void setUint32 (std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy (bytes.data() + offset, &value, sizeof (value));
}
} // namespace

TEST (NambFile, ValidFilesGiveTheirChannelsAndWeights)
{
    for (int channels : { 1, 2, 3, 8 })
    {
        const auto count = (uint32_t) liteFamilyWeightCount (channels);
        const auto result = checkBytes (modeltest::nambBytes (count));
        EXPECT_EQ (result.status, 0) << channels << result.message;
        EXPECT_EQ (result.channels, channels);
        EXPECT_EQ (result.weightCount, (int32_t) count);
        ASSERT_EQ (result.weights.size(), count);
        EXPECT_EQ (result.weights[0], -3.0f);
        // Weight i holds i * 0.5 - 3, exact in a float: with 267 weights the last is 266 * 0.5 - 3
        // = 130.
        EXPECT_EQ (result.weights[count - 1], (float) (count - 1) * 0.5f - 3.0f);
        EXPECT_TRUE (result.message.empty());
    }
}

TEST (NambFile, FailuresFollowTheCheckOrder)
{
    // Too small: even with a bad version and count.
    auto tiny = modeltest::nambBytes (268, 7);
    // One byte less than the 32-byte header.
    tiny.resize (31);
    auto result = checkBytes (tiny);
    EXPECT_EQ (result.status, 2);
    EXPECT_EQ (result.message, "Failed to read namb header: file too small");

    // Version before count.
    result = checkBytes (modeltest::nambBytes (268, 2));
    EXPECT_EQ (result.status, 3);
    EXPECT_EQ (result.message, "Unsupported namb version: 2");

    // Count before bounds.
    result = checkBytes (modeltest::nambBytes (268, 1, 0xFFFFFFFFu, 0));
    EXPECT_EQ (result.status, 4);
    EXPECT_EQ (result.message, "Binary num_weights (268) does not match any lite-family architecture");
    // Channels stay 0 because no architecture matched the count.
    EXPECT_EQ (result.channels, 0);

    // C 129 is outside the binary range.
    result = checkBytes (modeltest::nambBytes (2989835, 1, 32, 0));
    EXPECT_EQ (result.status, 4);
    EXPECT_EQ (result.message, "Binary num_weights (2989835) does not match any lite-family architecture");
}

TEST (NambFile, WeightRegionIsCheckedAgainstTheFileLength)
{
    const std::string bounds = "Failed to read weights data from namb: bounds check failed";

    // The region ends one byte past the end: refused, channels already known.
    auto shortByOne = modeltest::nambBytes (267);
    shortByOne.pop_back();
    auto result = checkBytes (shortByOne);
    EXPECT_EQ (result.status, 2);
    EXPECT_EQ (result.message, bounds);
    EXPECT_EQ (result.channels, 1);
    EXPECT_TRUE (result.weights.empty());

    // Offsets beyond the end, and offsets whose sum with the size would wrap 32 bits.
    for (uint32_t offset : { 32u + 267u * 4u + 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF0u })
    {
        // The file has 32 + 267 * 4 = 1100 bytes. With offset 0xFFFFFFF0 a 32-bit sum would give
        // 1052, which seems to lie inside the file, so the check must not wrap.
        result = checkBytes (modeltest::nambBytes (267, 1, offset));
        EXPECT_EQ (result.status, 2) << offset;
        EXPECT_EQ (result.message, bounds) << offset;
    }

    // The largest binary model, with the header only.
    result = checkBytes (modeltest::nambBytes (2943746, 1, 32, 0));
    EXPECT_EQ (result.status, 2);
    EXPECT_EQ (result.channels, 128);
}

TEST (NambFile, OffsetMayPointAnywhereAndNeedNoAlignment)
{
    // Weights at offset 33 (unaligned) and a region that starts inside the header.
    auto bytes = modeltest::nambBytes (267);
    bytes.insert (bytes.begin() + 32, 0xAB);
    // The inserted byte moves the weights to 33, so the stored offset must follow. The region then
    // ends at 33 + 1068 = 1101, exactly the new length.
    setUint32 (bytes, 12, 33);
    auto result = checkBytes (bytes);
    ASSERT_EQ (result.status, 0);
    EXPECT_EQ (result.weights[1], -2.5f);

    setUint32 (bytes, 12, 0);
    result = checkBytes (bytes);
    ASSERT_EQ (result.status, 0);
    float first;
    std::memcpy (&first, bytes.data(), sizeof (first));
    // Compares bits, since header bytes read as a float could be a NaN, which never equals itself.
    EXPECT_EQ (std::memcmp (&result.weights[0], &first, sizeof (float)), 0);
}

TEST (NambFile, FileExtensionChoosesTheReader)
{
    modeltest::TempFolder folder;
    const auto binary = modeltest::nambBytes (267);
    const auto json = modeltest::liteDocument (1).dump();

    modeltest::writeBytes (folder.file ("model.NAMB"), binary);
    // Where file names ignore case this replaces model.NAMB, which does no harm because both hold
    // the same bytes.
    modeltest::writeBytes (folder.file ("model.namb"), binary);
    // Only the last extension counts, so this one is read as JSON.
    modeltest::writeText (folder.file ("model.namb.txt"), json);
    modeltest::writeText (folder.file ("model.nam"), json);
    modeltest::writeText (folder.file ("model"), json);
    modeltest::writeBytes (folder.file ("binary.nam"), binary);
    modeltest::writeBytes (folder.file ("xnamb"), binary);

    for (const char* name : { "model.NAMB", "model.namb", "model.namb.txt", "model.nam", "model" })
    {
        const auto result = validateNamModelFile (modeltest::wide (folder.file (name)), 0);
        EXPECT_EQ (result.status, 0) << name << ": " << result.message;
        EXPECT_EQ (result.channels, 1) << name;
    }
    // Binary content under a JSON name, and "namb" without a dot, are read as JSON.
    for (const char* name : { "binary.nam", "xnamb" })
        EXPECT_EQ (validateNamModelFile (modeltest::wide (folder.file (name)), 0).status, 2) << name;
}

TEST (NambFile, MissingFilesAndFoldersCannotBeOpened)
{
    modeltest::TempFolder folder;
    // The last name holds a UTF-8 accented letter, so the message must give back the same bytes
    // after the path went through its wide form.
    for (const auto& path : { folder.file ("missing.namb"), folder.path, folder.file ("caf\xC3\xA9.nam") })
    {
        const auto result = validateNamModelFile (modeltest::wide (path), 0);
        EXPECT_EQ (result.status, 1);
        EXPECT_EQ (result.message, "Cannot open file: " + path);
        EXPECT_EQ (result.channels, 0);
    }
}
