/*
 * Codes and decodes tone images held in memory and builds the info record of a deep one. A table
 * computed at compile time places eight shuffled runs among filler values, and both coding
 * directions use it, so they agree on the layout. The plain decoder unshuffles two blocks and
 * reverses each array; the deep decoder takes its arrays from a capture tree and only reverses
 * them. Both check the exact size first and leave the output alone when they refuse a file. A
 * decoded deep image can then go to the record builder, which splits its trailer into fields.
 */
#include "models/ToneImageFiles.h"

#include "models/capture/ChunkTree.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

namespace modelfiles
{
namespace
{
constexpr int kRunLength = 128;
constexpr int kRunCount = kToneImageLength / kRunLength;
constexpr int kFillerCount = kCodedBlockLength - kToneImageLength;

/** Filler before each stored run and after the last one (124 values in all). */
constexpr std::array<int, kRunCount + 1> kFillerGaps { 13, 14, 14, 14, 14, 14, 14, 14, 13 };
/** Which run of the array each stored place holds, in coded order. */
constexpr std::array<int, kRunCount> kStoredRuns { 3, 6, 0, 5, 2, 7, 4, 1 };

constexpr int sumGaps()
{
    int sum = 0;
    for (int gap : kFillerGaps)
        sum += gap;
    return sum;
}
static_assert (sumGaps() == kFillerCount, "the filler gaps must fill the coded block exactly");

/** Start of each run of the array in the coded block. */
constexpr std::array<int, kRunCount> makeRunPositions()
{
    std::array<int, kRunCount> positions {};
    int at = 0;
    for (int place = 0; place < kRunCount; ++place)
    {
        // The gap comes before its run: place 0 puts run 3 at 13, place 1 puts run 6 at 13 + 128 +
        // 14 = 155 and place 2 puts run 0 at 297. The closing gap is not added here; only the sum
        // check above covers it.
        at += kFillerGaps[(size_t) place];
        positions[(size_t) kStoredRuns[(size_t) place]] = at;
        at += kRunLength;
    }
    return positions;
}
constexpr std::array<int, kRunCount> kRunPositions = makeRunPositions();

/** A seed from the operating system's random source (the clock if that is unavailable). */
uint32_t freshSeed() noexcept
{
    try
    {
        // Both the constructor and the call may throw, and this function is noexcept, so the whole
        // use sits inside the try.
        std::random_device device;
        return device();
    }
    catch (...)
    {
        return (uint32_t) std::chrono::steady_clock::now().time_since_epoch().count();
    }
}

float readFloat (const uint8_t* p)
{
    float value;
    // Copying the bytes works at any address; p need not be aligned for a float.
    std::memcpy (&value, p, sizeof (value));
    return value;
}

void reverseInto (const float* source, float* destination)
{
    std::reverse_copy (source, source + kToneImageLength, destination);
}
} // namespace

int codedBlockPosition (int run)
{
    return run >= 0 && run < kRunCount ? kRunPositions[(size_t) run] : -1;
}

void serializeData (const float* input, float* output)
{
    std::mt19937 generator (freshSeed());
    std::uniform_real_distribution<float> filler (-1.0f, 1.0f);
    // The whole block is filled first and the runs then overwrite their places; the other order
    // would destroy the data.
    for (int i = 0; i < kCodedBlockLength; ++i)
        output[i] = filler (generator);
    for (int run = 0; run < kRunCount; ++run)
        std::memcpy (output + kRunPositions[(size_t) run], input + run * kRunLength, kRunLength * sizeof (float));
}

void deserializeData (float* output, const float* input)
{
    for (int run = 0; run < kRunCount; ++run)
        std::memcpy (output + run * kRunLength, input + kRunPositions[(size_t) run], kRunLength * sizeof (float));
}

bool decodeToneImageFile (const uint8_t* bytes, size_t size, ToneImageData& out)
{
    if (bytes == nullptr || size != kToneImageFileSize)
        return false;

    std::array<float, kCodedBlockLength> coded;
    std::array<float, kToneImageLength> decoded;
    const size_t blockBytes = kCodedBlockLength * sizeof (float);

    std::memcpy (coded.data(), bytes, blockBytes);
    deserializeData (decoded.data(), coded.data());
    reverseInto (decoded.data(), out.first);

    std::memcpy (coded.data(), bytes + blockBytes, blockBytes);
    deserializeData (decoded.data(), coded.data());
    reverseInto (decoded.data(), out.second);

    out.gain = readFloat (bytes + kToneImageGainOffset);
    return true;
}

bool decodeDeepImageFile (const uint8_t* bytes, size_t size, DeepImageData& out)
{
    if (bytes == nullptr || size != kDeepImageFileSize)
        return false;

    // The reader expects the chunk area 4-byte aligned; a copy guarantees that.
    const auto area = std::make_unique<uint32_t[]> (kDeepImageChunkAreaSize / sizeof (uint32_t));
    std::memcpy (area.get(), bytes, kDeepImageChunkAreaSize);

    const auto slots = std::make_unique<capture::DeepCaptureSlot[]> (capture::kDeepSlotCount);
    capture::readDeepCaptureTree (area.get(), kDeepImageChunkAreaSize, slots.get());

    int used = 0;
    // The first slot whose gain is -1 ends the list; slots after it are ignored even if they are
    // filled.
    while (used < capture::kDeepSlotCount && slots[(size_t) used].gain != -1)
        ++used;
    if (used > kMaxDeepImageSlots)
        return false;

    out.slots.resize ((size_t) used);
    for (int i = 0; i < used; ++i)
    {
        const auto& slot = slots[(size_t) i];
        auto& target = out.slots[(size_t) i];
        // The id comes from the same field whose -1 ended the count, so no decoded slot has the id
        // -1.
        target.id = slot.gain;
        target.value = slot.norm;
        reverseInto (slot.g1, target.first);
        reverseInto (slot.g2, target.second);
    }
    std::memcpy (out.trailer, bytes + kDeepImageChunkAreaSize, kDeepImageTrailerSize);
    return true;
}

ModelInfoRecord makeDeepImageInfo (const std::string& utf8Path, const DeepImageData& image)
{
    constexpr size_t headerBytes = 4;
    constexpr size_t levelOffset = 4;
    constexpr size_t tagOffset = 8;
    constexpr size_t tagBytes = 8;
    constexpr size_t tailOffset = 16;
    constexpr size_t tailBytes = 4;

    auto record = makeModelInfo (utf8Path, ModelKindDeepImage, 0.0f);
    // The decoder refuses images with more slots than the record holds, but an image filled in
    // some other way may have more; the surplus is dropped.
    const size_t count = std::min (image.slots.size(), (size_t) kModelInfoSlots);
    record.slotCount = (uint8_t) count;
    std::memcpy (record.deepHeader, image.trailer, headerBytes);
    for (size_t i = 0; i < count; ++i)
    {
        // Only the low byte is kept, so ids 5 and 261 would both be stored as 5.
        record.slotIds[i] = (uint8_t) (image.slots[i].id & 0xFF);
        record.slotValues[i] = image.slots[i].value;
    }
    std::memcpy (&record.deepLevel, image.trailer + levelOffset, sizeof (float));
    std::memcpy (record.versionTag, image.trailer + tagOffset, tagBytes);
    std::memcpy (record.deepTail, image.trailer + tailOffset, tailBytes);
    return record;
}
} // namespace modelfiles
