/*
 * Checks the reading of deep image files at two levels: decodeDeepImageFile on bytes in memory,
 * and PFileUtility::loadDeepImageFile on files in a temporary folder, whose callbacks are recorded
 * in a log. The modeltest helpers build a tree of chunks, a test may alter it at known offsets,
 * and deepImageBytes wraps it into a whole file. The log is shared by the process, so the fixture
 * clears it and registers the callbacks before a test and unregisters them afterwards. Tests that
 * load more than once clear it in between.
 */
#include "ModelCallbackLog.h"
#include "ModelFileTestSupport.h"

#include "models/PFileUtility.h"
#include "models/ToneImageFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace modelfiles;
using modeltest::CallbackEvent;
using modeltest::CallbackLog;

namespace
{
int32_t int32At (const std::vector<uint8_t>& bytes, size_t offset)
{
    // Copied with memcpy because the offset need not be aligned for an int32_t. The bytes are
    // taken in the host's order, and the caller has to keep offset + 4 inside the vector.
    int32_t value;
    std::memcpy (&value, bytes.data() + offset, 4);
    return value;
}

std::string textAt (const std::vector<uint8_t>& bytes, size_t offset, size_t length)
{
    // The explicit length keeps zero bytes in the string, so the padding of a name is compared
    // too.
    return std::string (reinterpret_cast<const char*> (bytes.data() + offset), length);
}

/** Number of slots the decoder finds, or -1 when it refuses the file. */
int decodedSlots (const std::vector<uint8_t>& bytes)
{
    DeepImageData image;
    return decodeDeepImageFile (bytes.data(), bytes.size(), image) ? (int) image.slots.size() : -1;
}

class DeepImageFile : public testing::Test
{
protected:
    void SetUp() override
    {
        CallbackLog::get().clear();
        CallbackLog::registerAll();
    }
    void TearDown() override { CallbackLog::registerNone(); }

    // The file name matters to the outcome: the loader reports it without its extension as the
    // name of the image.
    bool load (const std::vector<uint8_t>& bytes, const std::string& name = "Deep Stack.bin")
    {
        const auto path = folder.file (name);
        modeltest::writeBytes (path, bytes);
        return PFileUtility::loadDeepImageFile (modeltest::wide (path).c_str());
    }

    modeltest::TempFolder folder;
};
} // namespace

TEST_F (DeepImageFile, OneSlotFixtureHasTheChunkLayout)
{
    const auto tree = modeltest::deepChunkTree ({ modeltest::deepSlot (42, 0.5f, 0.0f) });
    // The root header takes 4 + 4 + 12 = 20 bytes. A slot adds two chunks of 20 and two of 4,108,
    // the latter being 8 bytes of size and value, 4 of name and 1,024 floats: 8,256 in all.
    ASSERT_EQ (tree.size(), 20u + 8256u);
    // Root "MLCapture": size, value 0, name padded to 12 bytes.
    EXPECT_EQ (int32At (tree, 0), 8276);
    EXPECT_EQ (int32At (tree, 4), 0);
    EXPECT_EQ (textAt (tree, 8, 12), std::string ("MLCapture\0\0\0", 12));
    // Children at 20, 40, 60 and 4,168.
    EXPECT_EQ (int32At (tree, 20), 20);
    EXPECT_EQ (textAt (tree, 28, 8), std::string ("gain0\0\0\0", 8));
    EXPECT_EQ (int32At (tree, 36), 42);
    EXPECT_EQ (int32At (tree, 40), 20);
    EXPECT_EQ (textAt (tree, 48, 8), std::string ("norm0\0\0\0", 8));
    EXPECT_EQ (int32At (tree, 60), 4108);
    EXPECT_EQ (textAt (tree, 68, 4), std::string ("G10\0", 4));
    EXPECT_EQ (int32At (tree, 4168), 4108);
    EXPECT_EQ (textAt (tree, 4176, 4), std::string ("G20\0", 4));

    const auto file = modeltest::deepImageBytes (tree);
    // The chunk area of 196,608 bytes is followed by the 20-byte trailer.
    ASSERT_EQ (file.size(), 196628u);

    ASSERT_TRUE (load (file));
    const auto events = CallbackLog::get().snapshot();
    ASSERT_EQ (modeltest::kinds (events), (std::vector<CallbackEvent::Kind> { CallbackEvent::DeepInfo, CallbackEvent::DeepEnd }));

    const auto& record = events[0].record;
    EXPECT_EQ (std::string (record.name), "Deep Stack");
    EXPECT_EQ (record.kind, 2);
    EXPECT_EQ (record.slotCount, 1);
    EXPECT_EQ (record.slotIds[0], 42);
    EXPECT_EQ (record.slotValues[0], 0.5f);
    EXPECT_EQ (record.slotIds[1], 0);
    // The trailer (bytes 1..20) is copied to offsets 34, 96, 100 and 108.
    const auto* raw = reinterpret_cast<const uint8_t*> (&record);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (raw[34 + i], i + 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (raw[96 + i], i + 5);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (raw[100 + i], i + 9);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (raw[108 + i], i + 17);
    // The three bytes after the first copied group must stay zero, which a copy longer than four
    // bytes would break.
    EXPECT_EQ (raw[38] | raw[39] | raw[40], 0);

    // Arrays reversed: time sample j arrives at 1023 - j.
    const auto& end = events[1];
    EXPECT_EQ (end.first[1023], 0.0f);
    EXPECT_EQ (end.first[0], 1023.0f);
    // The second array of the fixture holds the negated sample number, so its last sample, -1023,
    // comes first.
    EXPECT_EQ (end.second[0], -1023.0f);
    EXPECT_FALSE (end.gainGiven);
}

TEST_F (DeepImageFile, ElevenSlotsLoadTwelveAreRefused)
{
    ASSERT_TRUE (load (modeltest::deepImageBytes (modeltest::deepSlots (11))));
    auto events = CallbackLog::get().snapshot();
    // One info call comes first, followed by one end call per slot in slot order.
    ASSERT_EQ (events.size(), 12u);
    EXPECT_EQ (events[0].kind, CallbackEvent::DeepInfo);
    EXPECT_EQ (events[0].record.slotCount, 11);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (events[0].record.slotIds[i], 10 + i);
        EXPECT_EQ (events[0].record.slotValues[i], 0.5f + (float) i);
        EXPECT_EQ (events[(size_t) i + 1].kind, CallbackEvent::DeepEnd);
        EXPECT_EQ (events[(size_t) i + 1].first[1023], 1000.0f * (float) i) << i;
    }

    // Cleared so that the last check shows the refused files caused no callback at all, not even
    // the info call.
    CallbackLog::get().clear();
    EXPECT_FALSE (load (modeltest::deepImageBytes (modeltest::deepSlots (12))));
    EXPECT_FALSE (load (modeltest::deepImageBytes (modeltest::deepSlots (16))));
    EXPECT_TRUE (CallbackLog::get().snapshot().empty());
}

TEST_F (DeepImageFile, NoUsedSlotGivesOnlyTheInfoCall)
{
    // An image without slots is still a valid file: the load succeeds and reports a count of 0.
    ASSERT_TRUE (load (modeltest::deepImageBytes (modeltest::deepSlots (0))));
    auto events = CallbackLog::get().snapshot();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].record.slotCount, 0);

    // A file of zeros has no tree at all: also no slot.
    CallbackLog::get().clear();
    ASSERT_TRUE (load (std::vector<uint8_t> (kDeepImageFileSize, 0)));
    EXPECT_EQ (CallbackLog::get().snapshot().size(), 1u);
}

TEST_F (DeepImageFile, OnlyExactSizeLoads)
{
    auto bytes = modeltest::deepImageBytes (modeltest::deepSlots (1));
    auto longer = bytes;
    longer.push_back (0);
    auto shorter = bytes;
    shorter.pop_back();
    EXPECT_FALSE (load (longer, "longer.bin"));
    EXPECT_FALSE (load (shorter, "shorter.bin"));
    EXPECT_FALSE (PFileUtility::loadDeepImageFile (modeltest::wide (folder.file ("missing.bin")).c_str()));
    EXPECT_TRUE (CallbackLog::get().snapshot().empty());
}

TEST_F (DeepImageFile, BrokenSequencesStopTheReading)
{
    auto slots = modeltest::deepSlots (3);
    struct Case
    {
        const char* what;
        std::function<void (std::vector<uint8_t>&)> change;
        int expectedSlots;
    };
    // Offsets in the tree: slot n starts at 20 + 8,256 n; its children at +0, +20, +40, +4,148.
    const size_t slot1 = 20 + 8256;
    // A damaged slot ends the reading but does not refuse the file, so the expected number is the
    // count of slots before the damage. NaN has a row of its own because a plain "less than zero"
    // test is false for it. A size below 8 does not cover the chunk's own header, and a negative
    // one would lead backwards.
    const Case cases[] = {
        { "intact", [] (std::vector<uint8_t>&) {}, 3 },
        { "fifth child belongs to slot 2", [&] (std::vector<uint8_t>& t) { t[slot1 + 12] = '2'; }, 1 },
        { "slot 0 id 101", [] (std::vector<uint8_t>& t) { t[36] = 101; }, 0 },
        { "slot 0 id -1", [] (std::vector<uint8_t>& t) { std::memset (&t[36], 0xFF, 4); }, 0 },
        { "slot 0 value -1", [] (std::vector<uint8_t>& t) { const float v = -1.0f; std::memcpy (&t[56], &v, 4); }, 0 },
        { "slot 1 value NaN", [&] (std::vector<uint8_t>& t) { std::memset (&t[slot1 + 36], 0xFF, 4); }, 1 },
        { "root misnamed", [] (std::vector<uint8_t>& t) { t[8] = 'X'; }, 0 },
        { "root value", [] (std::vector<uint8_t>& t) { t[4] = 1; }, 0 },
        { "child value", [&] (std::vector<uint8_t>& t) { t[slot1 + 40 + 4] = 1; }, 1 },
        { "G2 too long", [&] (std::vector<uint8_t>& t) { const int32_t s = 4112; std::memcpy (&t[slot1 + 4148], &s, 4); }, 1 },
        { "G2 beyond its parent", [&] (std::vector<uint8_t>& t) { const int32_t s = 1 << 30; std::memcpy (&t[slot1 + 4148], &s, 4); }, 1 },
        { "child size below header", [&] (std::vector<uint8_t>& t) { const int32_t s = 4; std::memcpy (&t[slot1], &s, 4); }, 1 },
        { "negative child size", [&] (std::vector<uint8_t>& t) { const int32_t s = -8; std::memcpy (&t[slot1], &s, 4); }, 1 },
        { "root size past the area", [] (std::vector<uint8_t>& t) { const int32_t s = 0x7FFFFFF0; std::memcpy (&t[0], &s, 4); }, 0 },
        { "root size negative", [] (std::vector<uint8_t>& t) { const int32_t s = -20; std::memcpy (&t[0], &s, 4); }, 0 },
        { "unterminated root name", [] (std::vector<uint8_t>& t) { std::memset (&t[8], 'M', 12); }, 0 },
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, since the change is made in place and must not carry over.
        auto tree = modeltest::deepChunkTree (slots);
        c.change (tree);
        EXPECT_EQ (decodedSlots (modeltest::deepImageBytes (tree)), c.expectedSlots) << c.what;
    }
}

TEST_F (DeepImageFile, TruncatedTreesNeverReadPastTheArea)
{
    // A root that claims the whole area with the tree cut short at every chunk boundary and in
    // the middle of chunks: whatever is read stays inside the 196,608 bytes.
    const auto full = modeltest::deepChunkTree (modeltest::deepSlots (3));
    for (size_t cut : { (size_t) 0, (size_t) 8, (size_t) 20, (size_t) 30, (size_t) 4000, (size_t) 8276, (size_t) 16000, full.size() - 1 })
    {
        std::vector<uint8_t> tree (full.begin(), full.begin() + (std::ptrdiff_t) cut);
        const int slots = decodedSlots (modeltest::deepImageBytes (tree));
        // A result of -1 would mean refusal. A shortened tree may cost slots, but the file as a
        // whole is still accepted.
        EXPECT_GE (slots, 0) << cut;
        EXPECT_LE (slots, 3) << cut;
    }

    // A tree filling the area up to its last byte, root size exactly the area.
    std::vector<uint8_t> area (kDeepImageChunkAreaSize, 0);
    const auto one = modeltest::deepChunkTree (modeltest::deepSlots (1));
    std::memcpy (area.data(), one.data(), one.size());
    const int32_t areaSize = (int32_t) kDeepImageChunkAreaSize;
    std::memcpy (area.data(), &areaSize, 4);
    // After the one slot the area holds only zeros, which end the sequence although the root still
    // has room.
    EXPECT_EQ (decodedSlots (modeltest::deepImageBytes (area)), 1);
    // Four bytes more still lie within the file, because the trailer follows, but no longer within
    // the area. The root is therefore measured against the area, not the file.
    const int32_t beyond = areaSize + 4;
    std::memcpy (area.data(), &beyond, 4);
    EXPECT_EQ (decodedSlots (modeltest::deepImageBytes (area)), 0);
}
