/*
 * Checks how the single "Capture" tree and the slot-based "MLCapture" tree are written and read
 * back, along with the chunk functions underneath. Trees come either from the engine's own
 * writers, which take the filters and the slot table from the shared engine state, or from
 * handTree, which joins arbitrary chunks so that malformed ones can be tried. In both, a chunk
 * starts with its int32 size, a second int32 and a zero-terminated name padded to four bytes,
 * followed by its data or children. The readers then fill plain arrays, where a slot gain of -1
 * marks an unused entry. The later tests damage trees by cutting, growing or mutating them and
 * check what the readers still accept.
 */
#include "CaptureTestSupport.h"

#include <cstring>

#include "models/capture/BlockFilters.h"
#include "models/capture/ChunkTree.h"

using namespace capture;
using CaptureChunkTree = capturetest::CaptureTest;

namespace
{
// Copies the bytes instead of casting the pointer, so any offset works whatever its alignment.
// There is no bounds check: offset + 4 must not exceed the buffer size.
int32_t chunkInt32At (const std::vector<uint8_t>& buffer, size_t offset)
{
    int32_t v;
    std::memcpy (&v, buffer.data() + offset, sizeof (v));
    return v;
}

// Skips the two int32 header fields (8 bytes) and reads up to the terminator, so the buffer must
// hold a zero byte after the name.
std::string nameAt (const std::vector<uint8_t>& buffer, size_t offset)
{
    return std::string (reinterpret_cast<const char*> (buffer.data() + offset + 8));
}

/** A slot whose responses are recognisable: g1[i] = gain + i / 1024, g2[i] = -g1[i]. */
DeepCaptureSlot makeSlot (int32_t gain, float norm)
{
    DeepCaptureSlot slot {};
    slot.gain = gain;
    slot.norm = norm;
    for (int i = 0; i < kFilterTaps; ++i)
    {
        // The sums are exact in float: gain 100 with i = 512 gives 100.5, and even 100 + 1023 /
        // 1024 needs only 17 significant bits. That lets the tests compare responses bit for bit.
        slot.g1[i] = static_cast<float> (gain) + static_cast<float> (i) / kFilterTaps;
        slot.g2[i] = -slot.g1[i];
    }
    return slot;
}

/** Writes an "MLCapture" tree of the given slots through the engine's table. */
std::vector<uint8_t> deepTree (const std::vector<DeepCaptureSlot>& slots, size_t capacity = kDeepCaptureTreeMaxSize)
{
    auto& s = engineState();
    // The table belongs to the shared engine state, so entries beyond the given slots must be
    // marked unused first; otherwise slots left by an earlier call could end up in the tree.
    for (auto& slot : s.deepSlots)
        slot.gain = -1;
    // No bounds check here: the caller passes at most kDeepSlotCount slots.
    for (size_t i = 0; i < slots.size(); ++i)
        s.deepSlots[i] = slots[i];
    std::vector<uint8_t> buffer (capacity, 0);
    writeDeepCaptureTree (buffer.data(), buffer.size());
    // The root's size field is the length of the whole tree. The buffer starts zeroed, so a writer
    // that refuses leaves size 0 and the result is an empty vector; the maximum keeps a negative
    // size from turning into a huge one.
    buffer.resize (static_cast<size_t> (std::max (chunkInt32At (buffer, 0), 0)));
    return buffer;
}

/** One chunk of a hand-built tree. */
struct ChildSpec
{
    std::string name;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> bytesOf (const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*> (p);
    return std::vector<uint8_t> (b, b + n);
}

// Builds the four chunks of one slot in the order gain, norm, G1, G2, with the slot number
// appended to each name. The byte counts cut the responses or pad them with zeros; 4096 is the
// regular size, 1024 floats of 4 bytes. Nothing is validated, so gains and norms outside the
// accepted range pass through on purpose.
std::vector<ChildSpec> slotChildren (int number, int32_t gain, float norm, size_t g1Bytes = 4096, size_t g2Bytes = 4096)
{
    const DeepCaptureSlot slot = makeSlot (gain, norm);
    std::vector<uint8_t> g1 = bytesOf (slot.g1, sizeof (slot.g1));
    std::vector<uint8_t> g2 = bytesOf (slot.g2, sizeof (slot.g2));
    g1.resize (g1Bytes, 0);
    g2.resize (g2Bytes, 0);
    const std::string n = std::to_string (number);
    return { { "gain" + n, bytesOf (&gain, 4) }, { "norm" + n, bytesOf (&norm, 4) }, { "G1" + n, g1 }, { "G2" + n, g2 } };
}

// Starts a root without data and appends the children in order. chunkAddChild goes through the
// same root cursor and enlarges its size, so root.size is the final tree length only after the
// loop. The scratch buffer must hold the largest tree built here, 18 slots or 148692 bytes.
std::vector<uint8_t> handTree (const std::string& rootName, const std::vector<ChildSpec>& children)
{
    std::vector<uint8_t> buffer (200000, 0);
    ChunkCursor root {}, child {};
    EXPECT_EQ (chunkBeginRoot (buffer.data(), buffer.size(), rootName.c_str(), nullptr, 0, 0, &root), 1);
    for (const auto& c : children)
        EXPECT_EQ (chunkAddChild (&root, c.name.c_str(), c.data.data(), static_cast<int32_t> (c.data.size()), 0, &child), 1);
    buffer.resize (static_cast<size_t> (root.size));
    return buffer;
}

// Returns how many slots the reader accepted. The callers pass uninitialised arrays, so the count
// relies on the reader setting the gain of every unused slot to -1.
int readSlots (const std::vector<uint8_t>& tree, DeepCaptureSlot* slots)
{
    readDeepCaptureTree (tree.data(), tree.size(), slots);
    int used = 0;
    for (int i = 0; i < kDeepSlotCount; ++i)
        used += slots[i].gain != -1 ? 1 : 0;
    return used;
}
} // namespace

TEST_F (CaptureChunkTree, CaptureTreeHasTheFixedLayout)
{
    auto& s = state();
    for (BlockFirFilter* f : { &s.g1Filter, &s.g2Filter, &s.correctionFilter })
        initBlockFir (f, kFilterTaps);
    // G1 response h[k] = 0.001 (k + 1), loaded time-reversed; correction stays the identity.
    std::vector<float> reversed (kFilterTaps);
    // The filter holds its response last value first: h[0] = 0.001 goes to index 1023 and h[1023]
    // = 1.024 to index 0.
    for (int k = 0; k < kFilterTaps; ++k)
        reversed[static_cast<size_t> (kFilterTaps - 1 - k)] = 0.001f * static_cast<float> (k + 1);
    loadBlockFir (&s.g1Filter, reversed.data());
    loadBlockFir (&s.g2Filter, reversed.data());
    // The two levels show up in different places: the input gain 2 scales G1, and the reference
    // level 0.25 becomes the norm 1 / 0.25 = 4, which scales G2.
    s.inputGain = 2.0f;
    s.referenceLevel = 0.25f;

    // The 0xEE fill exposes bytes the writer leaves untouched, for example in the padding after a
    // name, which the norm comparison below expects to be zero.
    std::vector<uint8_t> buffer (kCaptureTreeSize, 0xEE);
    ASSERT_EQ (writeCaptureTree (buffer.data(), buffer.size()), 1);

    // Little-endian 0x203C = 8252, the whole tree: a 16-byte root header, two responses of 4108
    // and a norm chunk of 20.
    const uint8_t rootHeader[] = { 0x3C, 0x20, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (buffer.data(), rootHeader, 4), 0);
    EXPECT_EQ (nameAt (buffer, 0), "Capture");
    // 8 bytes of header fields, 4 for "G1" with its terminator and padding, and 4096 of samples
    // make 4108; G2 therefore starts at 16 + 4108 = 4124 and norm at 8232.
    EXPECT_EQ (chunkInt32At (buffer, 16), 4108);
    EXPECT_EQ (nameAt (buffer, 16), "G1");
    EXPECT_EQ (chunkInt32At (buffer, 4124), 4108);
    EXPECT_EQ (nameAt (buffer, 4124), "G2");
    const uint8_t normChild[] = { 0x14, 0, 0, 0, 0, 0, 0, 0, 0x6E, 0x6F, 0x72, 0x6D, 0, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (buffer.data() + 8232, normChild, sizeof (normChild)), 0);

    float g1[kFilterTaps], g2[kFilterTaps], norm;
    std::memcpy (g1, buffer.data() + 16 + 12, sizeof (g1));
    std::memcpy (g2, buffer.data() + 4124 + 12, sizeof (g2));
    std::memcpy (&norm, buffer.data() + 8232 + 16, sizeof (norm));
    EXPECT_EQ (norm, 4.0f);
    EXPECT_NEAR (g1[0], 0.002f, 1e-7f);     // x input gain
    EXPECT_NEAR (g1[500], 1.002f, 1e-6f);
    EXPECT_EQ (g1[1010], 0.0f);            // the last 16 taps are not loaded
    EXPECT_NEAR (g2[500], 4.0f * 0.501f, 1e-4f); // convolved with the identity correction, x norm

    float readG1[kFilterTaps], readG2[kFilterTaps];
    // The reader hands back only the two responses, exactly as stored; the input gain and the norm
    // are already multiplied in.
    ASSERT_EQ (readCaptureTree (buffer.data(), buffer.size(), readG1, readG2), 1);
    EXPECT_EQ (std::memcmp (readG1, g1, sizeof (g1)), 0);
    EXPECT_EQ (std::memcmp (readG2, g2, sizeof (g2)), 0);
}

TEST_F (CaptureChunkTree, CaptureTreeWriterRefusesASmallBufferAndMemoryFailure)
{
    // One byte too few is refused without touching captureTreeAllocFailed, so the flag tells a
    // memory failure apart from a buffer that is too small. The second half allows no work memory
    // and expects the flag to be set.
    std::vector<uint8_t> buffer (kCaptureTreeSize - 1, 0);
    EXPECT_EQ (writeCaptureTree (buffer.data(), buffer.size()), 0);
    EXPECT_EQ (state().captureTreeAllocFailed, 0);

    buffer.resize (kCaptureTreeSize);
    setWorkAllocationLimit (0);
    EXPECT_EQ (writeCaptureTree (buffer.data(), buffer.size()), 0);
    EXPECT_EQ (state().captureTreeAllocFailed, 1);
}

TEST_F (CaptureChunkTree, CaptureTreeReaderNeedsBothResponses)
{
    const std::vector<uint8_t> g (4096, 0x11), norm (4, 0);
    float g1[kFilterTaps], g2[kFilterTaps];
    // Zero markers show whether a response was written: four bytes of 0x11 form a nonzero float.
    g1[0] = g2[0] = 0.0f;

    EXPECT_EQ (readCaptureTree (handTree ("Capture", { { "G1", g }, { "norm", norm } }).data(), 8252, g1, g2), 0);
    EXPECT_NE (g1[0], 0.0f); // copied before the missing G2 was noticed
    EXPECT_EQ (g2[0], 0.0f);

    // A G2 chunk of 4000 bytes holds only 1000 of the 1024 taps and fails the whole read, even
    // though its name is right.
    const auto shortG2 = std::vector<uint8_t> (4000, 0x11);
    const auto tree = handTree ("Capture", { { "G1", g }, { "G2", shortG2 } });
    EXPECT_EQ (readCaptureTree (tree.data(), tree.size(), g1, g2), 0);

    // An unknown chunk ahead of the responses is passed over, because children are found by name
    // and not by position.
    const auto withExtra = handTree ("Capture", { { "extra", norm }, { "G1", g }, { "G2", g }, { "norm", norm } });
    EXPECT_EQ (readCaptureTree (withExtra.data(), withExtra.size(), g1, g2), 1);
    EXPECT_EQ (readCaptureTree (withExtra.data(), withExtra.size() - 1, g1, g2), 0); // root runs past the buffer
}

TEST_F (CaptureChunkTree, DeepTreeOfTwoSlotsHasTheDocumentedSizeAndNames)
{
    const auto tree = deepTree ({ makeSlot (0, 1.0f), makeSlot (100, 0.5f) });
    // 20 bytes of root plus two slots of 8256, each 20 + 20 + 4108 + 4108, make 16532.
    ASSERT_EQ (tree.size(), 16532u);
    EXPECT_EQ (nameAt (tree, 0), "MLCapture");

    std::vector<std::string> names;
    // Walks the children by their own size rounded up to four. The first one starts at 20: 8 bytes
    // of fields plus "MLCapture" and its terminator, 10 bytes padded to 12.
    for (size_t offset = 20; offset < tree.size(); offset += static_cast<size_t> ((chunkInt32At (tree, offset) + 3) & ~3))
        names.push_back (nameAt (tree, offset));
    const std::vector<std::string> expected { "gain0", "norm0", "G10", "G20", "gain1", "norm1", "G11", "G21" };
    EXPECT_EQ (names, expected);

    DeepCaptureSlot slots[kDeepSlotCount];
    ASSERT_EQ (readSlots (tree, slots), 2);
    EXPECT_EQ (slots[0].gain, 0);
    EXPECT_EQ (slots[1].gain, 100);
    EXPECT_EQ (slots[1].norm, 0.5f);
    EXPECT_EQ (std::memcmp (slots[1].g1, makeSlot (100, 0.5f).g1, sizeof (slots[1].g1)), 0);
    EXPECT_EQ (std::memcmp (slots[1].g2, makeSlot (100, 0.5f).g2, sizeof (slots[1].g2)), 0);
    EXPECT_EQ (slots[2].gain, -1);
}

TEST_F (CaptureChunkTree, FullDeepTreeRoundTrips)
{
    std::vector<DeepCaptureSlot> table;
    // Slot 15 would get gain 90 from i * 6; it gets 100 instead because the writer produces
    // nothing for a table without a slot of gain 100.
    for (int i = 0; i < kDeepSlotCount; ++i)
        table.push_back (makeSlot (i == 15 ? 100 : i * 6, 1.0f + static_cast<float> (i)));
    const auto tree = deepTree (table);
    // Two-digit numbers lengthen the response names: "G110" with its terminator pads to 8 bytes,
    // so slots 10 to 15 take 8264 bytes instead of 8256. In total 20 + 10 * 8256 + 6 * 8264 =
    // 132164.
    ASSERT_EQ (tree.size(), kDeepCaptureTreeMaxSize);

    DeepCaptureSlot slots[kDeepSlotCount];
    ASSERT_EQ (readSlots (tree, slots), 16);
    for (int i = 0; i < kDeepSlotCount; ++i)
    {
        EXPECT_EQ (slots[i].gain, table[static_cast<size_t> (i)].gain);
        EXPECT_EQ (slots[i].norm, table[static_cast<size_t> (i)].norm);
        EXPECT_EQ (slots[i].g2[1023], table[static_cast<size_t> (i)].g2[1023]);
    }
}

TEST_F (CaptureChunkTree, DeepWriterWritesNothingWithoutAValidTableOrRoom)
{
    std::vector<uint8_t> buffer (kDeepCaptureTreeMaxSize, 0xAB);
    writeDeepCaptureTree (buffer.data(), buffer.size()); // initial all-zero table: no gain 100
    EXPECT_EQ (buffer[0], 0xAB);

    state().deepSlots[0] = makeSlot (0, 1.0f);
    state().deepSlots[1] = makeSlot (100, 1.0f);
    // One byte less than the 16532 that a tree of two slots takes. The writer must check the room
    // before its first write, since even byte 0 has to keep its old value.
    writeDeepCaptureTree (buffer.data(), 16531);
    EXPECT_EQ (buffer[0], 0xAB);
}

TEST_F (CaptureChunkTree, LongNamesAreCutWhenWrittenAndUnreadable)
{
    // The 0xFF fill proves that the terminator of the cut name is really written: 8 bytes of
    // fields, 23 characters and a zero give the root size of 32.
    std::vector<uint8_t> buffer (64, 0xFF);
    ChunkCursor root {};
    ASSERT_EQ (chunkBeginRoot (buffer.data(), buffer.size(), "abcdefghijklmnopqrstuvwxyz0123", nullptr, 0, 0, &root), 1);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (buffer.data() + 8)), "abcdefghijklmnopqrstuvw");
    EXPECT_EQ (root.size, 32);

    ChunkCursor opened {};
    // Writing and reading have different limits. A name is written with up to 23 characters, but
    // chunkOpen accepts no more than 19, so the cut name cannot be opened again.
    EXPECT_EQ (chunkOpen (buffer.data(), buffer.data() + buffer.size(), &opened), 0);

    ASSERT_EQ (chunkBeginRoot (buffer.data(), buffer.size(), "abcdefghijklmnopqrs", nullptr, 0, 0, &root), 1);
    EXPECT_EQ (chunkOpen (buffer.data(), buffer.data() + buffer.size(), &opened), 1); // 19 characters still read
    ASSERT_EQ (chunkBeginRoot (buffer.data(), buffer.size(), "abcdefghijklmnopqrst", nullptr, 0, 0, &root), 1);
    EXPECT_EQ (chunkOpen (buffer.data(), buffer.data() + buffer.size(), &opened), 0);
}

TEST_F (CaptureChunkTree, DeepReaderStopsAtTheFirstBadSlot)
{
    // One malformed tree: `what` labels a failure, and expectedSlots counts the slots kept before
    // the reader stopped.
    struct Case
    {
        const char* what;
        std::vector<ChildSpec> children;
        int expectedSlots;
    };

    auto join = [] (std::vector<std::vector<ChildSpec>> parts)
    {
        std::vector<ChildSpec> all;
        for (auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());
        return all;
    };

    // A bad slot is dropped as a whole and ends the reading, while the slots before it stay valid.
    // Numbers must be consecutive, gains 0 to 100 and norms not negative and not NaN. The
    // responses differ: a G1 of 5000 bytes is accepted, but a G2 of that size is refused.
    std::vector<Case> cases {
        { "slots 0 and 1", join ({ slotChildren (0, 0, 1.0f), slotChildren (1, 100, 1.0f) }), 2 },
        { "second slot numbered 2", join ({ slotChildren (0, 0, 1.0f), slotChildren (2, 100, 1.0f) }), 1 },
        { "gain 101", join ({ slotChildren (0, 0, 1.0f), slotChildren (1, 101, 1.0f) }), 1 },
        { "gain -5", join ({ slotChildren (0, -5, 1.0f) }), 0 },
        { "norm -0.5", join ({ slotChildren (0, 0, 1.0f), slotChildren (1, 100, -0.5f) }), 1 },
        { "norm not a number", join ({ slotChildren (0, 0, std::nanf ("")) }), 0 },
        { "G1 of 5000 bytes", join ({ slotChildren (0, 0, 1.0f, 5000) }), 1 },
        { "G2 of 5000 bytes", join ({ slotChildren (0, 0, 1.0f), slotChildren (1, 100, 1.0f, 4096, 5000) }), 1 },
    };
    // slotChildren puts G2 last, so pop_back removes exactly that chunk; an otherwise valid gain,
    // norm and G1 do not make a slot.
    auto withoutG2 = slotChildren (0, 0, 1.0f);
    withoutG2.pop_back();
    cases.push_back ({ "G2 missing", withoutG2, 0 });

    for (const auto& c : cases)
    {
        const auto tree = handTree ("MLCapture", c.children);
        DeepCaptureSlot slots[kDeepSlotCount];
        EXPECT_EQ (readSlots (tree, slots), c.expectedSlots) << c.what;
    }
}

TEST_F (CaptureChunkTree, SlotSixteenIsDroppedAndEndsTheReading)
{
    std::vector<ChildSpec> children;
    // Gains run from 0 to 85 in steps of 5 and so stay in range: reading ends at slot 16 because
    // the table holds 16 entries, not because of a bad value.
    for (int i = 0; i <= 17; ++i)
    {
        const auto slot = slotChildren (i, i * 5, 1.0f);
        children.insert (children.end(), slot.begin(), slot.end());
    }
    DeepCaptureSlot slots[kDeepSlotCount];
    EXPECT_EQ (readSlots (handTree ("MLCapture", children), slots), 16);
    EXPECT_EQ (slots[15].gain, 75);
}

TEST_F (CaptureChunkTree, WrongRootIsRefused)
{
    DeepCaptureSlot slots[kDeepSlotCount];
    EXPECT_EQ (readSlots (handTree ("Capture", slotChildren (0, 0, 1.0f)), slots), 0);
    float g1[kFilterTaps], g2[kFilterTaps];
    const auto deep = handTree ("MLCapture", slotChildren (0, 0, 1.0f));
    EXPECT_EQ (readCaptureTree (deep.data(), deep.size(), g1, g2), 0);
}

TEST_F (CaptureChunkTree, ChildRunningPastItsParentIsNotOpened)
{
    auto tree = handTree ("MLCapture", slotChildren (0, 0, 1.0f));
    // Grow "G20" (the last child) by 4 bytes without growing the root.
    const size_t g2Offset = 20 + 20 + 20 + 4108;
    ASSERT_EQ (nameAt (tree, g2Offset), "G20");
    const int32_t grown = chunkInt32At (tree, g2Offset) + 4;
    std::memcpy (tree.data() + g2Offset, &grown, 4);
    // The buffer grows along with the child, so the longer "G20" still lies inside it. Only the
    // root's unchanged size can make the reader refuse it.
    tree.resize (tree.size() + 4, 0);

    DeepCaptureSlot slots[kDeepSlotCount];
    EXPECT_EQ (readSlots (tree, slots), 0);

    ChunkCursor root {}, child {};
    ASSERT_EQ (chunkOpen (tree.data(), tree.data() + tree.size(), &root), 1);
    ASSERT_EQ (chunkFirstChild (&root, &child), 1);
    EXPECT_EQ (chunkNextSibling (&child), 1);
    EXPECT_EQ (chunkNextSibling (&child), 1);
    EXPECT_EQ (chunkNextSibling (&child), 0);
    // A failed step leaves the cursor where it was: from gain0 it moves to norm0 and G10, and the
    // refused move to "G20" keeps it on G10.
    EXPECT_TRUE (chunkMatches (&child, "G10", 0));
}

TEST_F (CaptureChunkTree, MatchingComparesNameAndValue)
{
    std::vector<uint8_t> buffer (32, 0);
    ChunkCursor c {};
    ASSERT_EQ (chunkBeginRoot (buffer.data(), buffer.size(), "norm", nullptr, 4, 7, &c), 1);
    EXPECT_EQ (chunkMatches (&c, "norm", 7), 1);
    EXPECT_EQ (chunkMatches (&c, "norm", 0), 0);
    // The whole name has to match; a leading part such as "nor" is not enough.
    EXPECT_EQ (chunkMatches (&c, "nor", 7), 0);
    EXPECT_EQ (chunkMatches (nullptr, "norm", 7), 0);
    EXPECT_EQ (chunkMatches (&c, nullptr, 7), 0);
    EXPECT_EQ (chunkCopyData (nullptr, buffer.data(), 4), nullptr);
}

TEST_F (CaptureChunkTree, TruncatedTreesGiveOnlyCompleteSlots)
{
    const auto tree = deepTree ({ makeSlot (0, 1.0f), makeSlot (50, 1.0f), makeSlot (100, 1.0f) });
    // The full tree has 20 + 3 * 8256 = 24788 bytes. 8276 ends exactly after the first slot and
    // 16531 one byte before the end of the second, yet even a complete first slot is not delivered
    // from a cut tree.
    for (size_t length : { size_t { 0 }, size_t { 11 }, size_t { 20 }, size_t { 100 }, size_t { 8276 }, size_t { 16531 }, tree.size() - 1 })
    {
        // The copy has exactly `length` bytes (one for an empty one), so the sanitizers see any
        // read past its end.
        std::vector<uint8_t> cut (tree.begin(), tree.begin() + static_cast<std::ptrdiff_t> (std::max<size_t> (length, 1)));
        DeepCaptureSlot slots[kDeepSlotCount];
        readDeepCaptureTree (cut.data(), length, slots);
        for (const auto& slot : slots)
            EXPECT_EQ (slot.gain, -1) << length; // the root's size runs past the end: nothing is read
    }
}

TEST_F (CaptureChunkTree, RandomMutationsNeverReadOutsideTheBuffer)
{
    std::vector<DeepCaptureSlot> table { makeSlot (0, 1.0f), makeSlot (40, 2.0f), makeSlot (100, 3.0f) };
    const auto deep = deepTree (table);

    auto& s = state();
    for (BlockFirFilter* f : { &s.g1Filter, &s.g2Filter, &s.correctionFilter })
        initBlockFir (f, kFilterTaps);
    s.inputGain = 1.0f;
    s.referenceLevel = 1.0f;
    std::vector<uint8_t> single (kCaptureTreeSize);
    ASSERT_EQ (writeCaptureTree (single.data(), single.size()), 1);

    // The fixed seed repeats the same edits on every run, so the m printed with a failure
    // identifies the mutation.
    std::mt19937 rng (2024);
    constexpr int kMutations = 3000;
    // Offsets of headers and names, where a mutation is most likely to matter.
    std::vector<size_t> hotSpots;
    for (size_t offset = 20; offset + 8 < deep.size(); offset += static_cast<size_t> ((chunkInt32At (deep, offset) + 3) & ~3))
        for (size_t b = 0; b < 16; ++b)
            hotSpots.push_back (offset + b);

    for (int m = 0; m < kMutations; ++m)
    {
        // Three of four rounds use the slot tree and the rest the single one. Both readers get
        // every result, so each also sees trees with the other's root name.
        const bool useDeep = m % 4 != 0;
        std::vector<uint8_t> data = useDeep ? deep : single;
        const int edits = 1 + static_cast<int> (rng() % 4);
        for (int e = 0; e < edits; ++e)
        {
            size_t at = rng() % data.size();
            if (useDeep && rng() % 2 == 0)
                at = hotSpots[rng() % hotSpots.size()];
            switch (rng() % 4)
            {
                case 0: data[at] ^= static_cast<uint8_t> (1u << (rng() % 8)); break;
                case 1: data[at] = static_cast<uint8_t> (rng()); break;
                case 2:
                {
                    const auto v = static_cast<int32_t> (rng());
                    if (at + 4 <= data.size())
                        std::memcpy (data.data() + at, &v, 4);
                    break;
                }
                default: data.resize (rng() % (data.size() + 1)); break;
            }
            // The next edit would take rng() modulo a size of zero.
            if (data.empty())
                break;
        }

        DeepCaptureSlot slots[kDeepSlotCount];
        readDeepCaptureTree (data.empty() ? nullptr : data.data(), data.size(), slots);
        for (const auto& slot : slots)
        {
            // Whatever the damage, an accepted slot must hold a gain of 0 to 100 and a finite norm
            // that is not negative; everything else has to be reported as unused.
            ASSERT_TRUE (slot.gain == -1 || (slot.gain >= 0 && slot.gain <= 100)) << m;
            ASSERT_TRUE (slot.gain == -1 || (slot.norm >= 0.0f && std::isfinite (slot.norm))) << m;
        }

        float g1[kFilterTaps], g2[kFilterTaps];
        // The return value is ignored because a mutated tree may still be valid; the call itself
        // is what gets exercised.
        readCaptureTree (data.empty() ? nullptr : data.data(), data.size(), g1, g2);
    }
}
