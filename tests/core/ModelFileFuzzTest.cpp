// Random mutations of valid model files through every reader: each must give a result or a
// thrown error for the ".nam" reader, never a crash, a read outside its input or a hang. Run
// under AddressSanitizer and UndefinedBehaviorSanitizer by the sanitizer build.

#include "ModelFileTestSupport.h"
#include "NamTestSupport.h"

#include "models/NamFileReader.h"
#include "models/NamValidation.h"
#include "models/ToneImageFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

using modeltest::json;
using modeltest::Random;

namespace
{
// Slow builds run half as many rounds, to keep the running time down.
constexpr int kMutationsPerReader = NAM_TEST_SLOW_BUILD ? 2000 : 4000;

// Written over whole 32-bit fields. The values at the edge of the range provoke overflow in size
// arithmetic: 0x7FFFFFF0 plus 16 no longer fits a signed 32-bit integer.
const int32_t kInterestingInts[] = { 0, -1, 1, 4, 11, 12, 20, 4096, 4108, 196608, INT32_MAX, INT32_MIN, 0x7FFFFFF0 };
// Binary extremes and sign-bit patterns, together with the characters that shape JSON structure
// and numbers.
const uint8_t kInterestingBytes[] = { 0, 0xFF, 0x7F, 0x80, '0', '9', '"', '{', '[', ',', '-', '.', 'e' };

/** Applies one to eight byte-level mutations; hotSpots are offsets worth hitting more often. */
std::vector<uint8_t> mutateBytes (std::vector<uint8_t> bytes, Random& random, const std::vector<size_t>& hotSpots = {})
{
    // The loop ends early once a cut has emptied the buffer, because every mutation below needs at
    // least one byte to index.
    const int count = 1 + (int) random.below (8);
    for (int m = 0; m < count && ! bytes.empty(); ++m)
    {
        size_t at = random.below (bytes.size());
        // About half of the picks land 0 to 23 bytes after a hot spot, so offset 12 reaches 12 to
        // 35. The clamp to the last byte is needed because an earlier mutation may have shortened
        // the buffer below the hot spot.
        if (! hotSpots.empty() && random.below (2) == 0)
            at = std::min (bytes.size() - 1, hotSpots[random.below (hotSpots.size())] + random.below (24));
        switch (random.below (6))
        {
            case 0:
                bytes[at] ^= (uint8_t) (1u << random.below (8));
                break;
            case 1:
                bytes[at] = kInterestingBytes[random.below (sizeof (kInterestingBytes))];
                break;
            case 2:
            {
                const int32_t value = kInterestingInts[random.below (sizeof (kInterestingInts) / sizeof (int32_t))];
                // Rounds down to a multiple of four so that the value replaces one whole aligned
                // field: 13 becomes 12. With only 14 bytes left in the buffer, 12 + 4 does not fit
                // and the mutation is skipped.
                const size_t aligned = at & ~(size_t) 3;
                if (aligned + 4 <= bytes.size())
                    std::memcpy (bytes.data() + aligned, &value, 4);
                break;
            }
            case 3:
                // Since at is below the size, this drops at least one byte, and everything when at
                // is 0.
                bytes.resize (at);
                break;
            case 4:
                // Moves all later bytes up by one, which puts the fields behind this place out of
                // alignment.
                bytes.insert (bytes.begin() + (std::ptrdiff_t) at, (uint8_t) random.next());
                break;
            default:
            {
                // Copy a run from elsewhere over this place.
                const size_t from = random.below (bytes.size());
                // The run is 1 to 64 bytes, limited by what remains after both source and target.
                // The two ranges may overlap, which is why memmove is used and not memcpy.
                const size_t length = std::min ({ (size_t) 1 + random.below (64), bytes.size() - from, bytes.size() - at });
                std::memmove (bytes.data() + at, bytes.data() + from, length);
                break;
            }
        }
    }
    return bytes;
}

// Picks a replacement of a random JSON type, so that a field may get the wrong type, a number out
// of range or a plausible value in the wrong place.
json randomValue (Random& random)
{
    switch (random.below (10))
    {
        case 0: return nullptr;
        case 1: return random.below (2) == 0;
        case 2: return (int64_t) random.below (40) - 5;
        // The random shift of 0 to 63 bits spreads the magnitudes from tiny to huge; with no shift
        // the top bit can make the result negative.
        case 3: return (int64_t) (random.next() >> random.below (64));
        // Shifting by one keeps the value within int64_t, so the negation cannot overflow.
        case 4: return -(int64_t) (random.next() >> 1);
        // The exponent runs from -20 to 59, so some values are finite as double but too large for
        // float.
        case 5: return (double) random.unit() * std::pow (10.0, (double) random.below (80) - 20.0);
        case 6: return "Tanh";
        case 7: return json::array ({ 1, 2, 3 });
        case 8: return json::object ({ { "type", "LeakyReLU" }, { "negative_slope", 0.01 } });
        default: return "x";
    }
}

/** Every path in the document, as JSON pointers (arrays of weights sampled). */
void collectPointers (const json& value, const json::json_pointer& at, std::vector<json::json_pointer>& out, Random& random)
{
    // The node itself goes in before its children, so the list has at least the root and can be
    // indexed.
    out.push_back (at);
    if (value.is_object())
    {
        for (auto it = value.begin(); it != value.end(); ++it)
            collectPointers (it.value(), at / it.key(), out, random);
    }
    else if (value.is_array() && ! value.empty())
    {
        // Four random picks per array, repeats possible, keep long weight lists from crowding out
        // the other fields and limit the work.
        for (int i = 0; i < 4; ++i)
        {
            const size_t index = random.below (value.size());
            collectPointers (value[index], at / index, out, random);
        }
    }
}

/** Replaces, removes or resizes one to three nodes of a document. */
json mutateDocument (json document, Random& random)
{
    const int count = 1 + (int) random.below (3);
    for (int m = 0; m < count; ++m)
    {
        // Collected anew for each mutation, because the previous one may have removed or replaced
        // nodes that older pointers name.
        std::vector<json::json_pointer> pointers;
        collectPointers (document, json::json_pointer(), pointers, random);
        const auto& pointer = pointers[random.below (pointers.size())];
        // The root has no parent to erase it from, so this round changes nothing and the document
        // as a whole is never replaced.
        if (pointer.empty())
            continue;
        auto& node = document[pointer];
        switch (random.below (4))
        {
            case 0:
            case 1:
                node = randomValue (random);
                break;
            case 2:
                // Erasing by key works only on objects. An array element is set to null instead,
                // which keeps the array's length; the void casts give both branches one type.
                document[pointer.parent_pointer()].is_object() ? (void) document[pointer.parent_pointer()].erase (pointer.back())
                                                               : (void) (node = nullptr);
                break;
            default:
                // One element fewer or one more makes a list disagree with the lengths other
                // fields imply, such as a weight count. An empty array or any other node becomes
                // an empty array.
                if (node.is_array() && ! node.empty())
                    random.below (2) == 0 ? node.erase (node.size() - 1) : node.push_back (node[0]);
                else
                    node = json::array();
                break;
        }
    }
    return document;
}

std::vector<uint8_t> bytesOf (const std::string& text)
{
    return std::vector<uint8_t> (text.begin(), text.end());
}

/** Reads a ".nam" text: a model or an exception, nothing else. */
void readNam (const std::string& text)
{
    std::istringstream stream (text);
    nam::NamModelData data;
    try
    {
        // Anything derived from std::exception counts as a proper refusal; another thrown type
        // gets past the handler. A failed ASSERT leaves only this function, so the caller's rounds
        // go on.
        const auto model = nam::readNamModelStream (stream, data);
        ASSERT_NE (model, nullptr);
    }
    catch (const std::exception&)
    {
    }
}
} // namespace

TEST (ModelFileFuzz, NamReaderSurvivesMutatedFiles)
{
    const std::vector<std::string> seeds { namtest::readText (namtest::dataPath ("wavenet.nam")),
                                           namtest::readText (namtest::dataPath ("lstm.nam")),
                                           modeltest::identityDocument().dump() };
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    Random random (11);
    for (int i = 0; i < kMutationsPerReader; ++i)
    {
        const auto& seed = seeds[random.below (seeds.size())];
        // Even rounds damage the raw text and mostly exercise the parser. Odd rounds edit the
        // parsed document and write it out again, so the text stays well-formed JSON and reaches
        // the checks behind the parser.
        if (i % 2 == 0)
        {
            const auto bytes = mutateBytes (bytesOf (seed), random);
            readNam (std::string (bytes.begin(), bytes.end()));
        }
        else
        {
            readNam (mutateDocument (json::parse (seed), random).dump());
        }
    }
}

TEST (ModelFileFuzz, LiteCheckSurvivesMutatedJson)
{
    const std::vector<json> seeds { modeltest::liteDocument (1),
                                    modeltest::containerDocument ({ modeltest::liteDocument (1), modeltest::liteDocument (2) }) };
    Random random (12);
    for (int i = 0; i < kMutationsPerReader; ++i)
    {
        const auto& seed = seeds[random.below (seeds.size())];
        const auto text = i % 2 == 0 ? mutateDocument (seed, random).dump() : [&] {
            const auto bytes = mutateBytes (bytesOf (seed.dump()), random);
            return std::string (bytes.begin(), bytes.end());
        }();
        // The text is passed by pointer and length, without relying on a terminating zero. The
        // last argument varies over -1, 0 and 1.
        const auto result = modelfiles::validateNamJson (reinterpret_cast<const uint8_t*> (text.data()), text.size(),
                                                         (int32_t) random.below (3) - 1);
        ASSERT_GE (result.status, 0);
        ASSERT_LE (result.status, 4);
        // Status 0 must come with exactly the weight count that belongs to the reported channels;
        // every other status must explain itself in the message.
        if (result.status == 0)
            ASSERT_EQ ((int64_t) result.weights.size(), modelfiles::liteFamilyWeightCount (result.channels));
        else
            ASSERT_FALSE (result.message.empty());
    }
}

TEST (ModelFileFuzz, NambCheckSurvivesMutatedFiles)
{
    const std::vector<std::vector<uint8_t>> seeds { modeltest::nambBytes (267), modeltest::nambBytes (890) };
    Random random (13);
    for (int i = 0; i < kMutationsPerReader; ++i)
    {
        // The hot spots are the places where nambBytes writes the magic text, the version, the
        // weights offset and the weight count.
        const auto bytes = mutateBytes (seeds[random.below (seeds.size())], random, { 0, 4, 12, 16 });
        const auto result = modelfiles::validateNambData (bytes.data(), bytes.size());
        ASSERT_GE (result.status, 0);
        ASSERT_LE (result.status, 4);
        if (result.status == 0)
        {
            // An accepted file must report the number of weights it really delivered, however the
            // count field was altered.
            ASSERT_EQ ((size_t) result.weightCount, result.weights.size());
            ASSERT_GE (result.channels, 1);
            ASSERT_LE (result.channels, 128);
        }
    }
}

TEST (ModelFileFuzz, ToneImageDecoderSurvivesMutatedFiles)
{
    std::vector<float> first (1024, 0.25f), second (1024, -0.5f);
    const auto seed = modeltest::toneImageBytes (first, second, 1.0f);
    Random random (14);
    for (int i = 0; i < kMutationsPerReader; ++i)
    {
        const auto bytes = mutateBytes (seed, random);
        modelfiles::ToneImageData image;
        // Acceptance must depend on the length alone: altered content still decodes at 9188 bytes,
        // and any other length is refused. An insertion and a one-byte cut in the same round can
        // bring the length back to 9188.
        ASSERT_EQ (modelfiles::decodeToneImageFile (bytes.data(), bytes.size(), image), bytes.size() == 9188u);
    }
}

TEST (ModelFileFuzz, DeepImageDecoderSurvivesMutatedFiles)
{
    const auto tree = modeltest::deepChunkTree (modeltest::deepSlots (3));
    const auto seed = modeltest::deepImageBytes (tree);
    // Chunk headers: the root and each slot's four children.
    std::vector<size_t> headers { 0 };
    // The offsets follow from ChunkWriter. The root takes 8 + 12 = 20 bytes, the gain and norm
    // chunks 8 + 8 + 4 = 20 each, and G1 and G2 8 + 4 + 4096 = 4108 each. The children therefore
    // start at 0, 20, 40 and 4148, and a slot spans 8256 bytes.
    for (size_t slot = 0; slot < 3; ++slot)
        for (size_t offset : { 0, 20, 40, 4148 })
            headers.push_back (20 + 8256 * slot + offset);

    Random random (15);
    for (int i = 0; i < kMutationsPerReader; ++i)
    {
        auto bytes = mutateBytes (seed, random, headers);
        // Mostly keep the file's size so the tree itself is read.
        if (random.below (8) != 0)
            bytes.resize (modelfiles::kDeepImageFileSize, 0);
        modelfiles::DeepImageData image;
        if (modelfiles::decodeDeepImageFile (bytes.data(), bytes.size(), image))
        {
            ASSERT_EQ (bytes.size(), modelfiles::kDeepImageFileSize);
            ASSERT_LE (image.slots.size(), (size_t) modelfiles::kMaxDeepImageSlots);
        }
    }
}
