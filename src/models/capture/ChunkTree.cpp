/*
 * Reads and writes a binary tree of named chunks and stores captures in it. A chunk is a size, a
 * value, a zero-terminated name padded to four bytes, and data that may itself be a run of chunks.
 * Writing starts with chunkBeginRoot and appends through chunkAddChild, which also enlarges the
 * ancestors; reading opens a root with chunkOpen and walks it with chunkFirstChild and
 * chunkNextSibling. Cursors own nothing: they point into the caller's buffer and at their parent
 * cursor, so both must outlive them. The capture writers take their data from the shared engine
 * state.
 */
#include "models/capture/ChunkTree.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "models/capture/CaptureEngineState.h"
#include "models/capture/DeepCapture.h"
#include "models/capture/Spectral.h"
#include "models/capture/WorkMemory.h"

namespace capture
{
namespace
{
constexpr int32_t kHeaderBytes = 8;
// Eight header bytes plus four for the smallest name area, which even an empty name takes up.
constexpr int32_t kMinChunkSize = 12;
constexpr int32_t kMaxNameArea = 24;
constexpr int32_t kResponseBytes = kFilterTaps * static_cast<int32_t> (sizeof (float));
constexpr int32_t kScalarBytes = 4;
constexpr int kMaxGainPercent = 100;
constexpr size_t kSlotNameLength = 16;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
constexpr int64_t roundUp4 (int64_t v)
{
    return (v + 3) & ~int64_t { 3 };
}

// Assembling single bytes keeps the stored format little-endian whatever the host's byte order,
// and lets p be unaligned.
int32_t readInt32 (const uint8_t* p)
{
    const uint32_t v = static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8)
                       | (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
    int32_t result;
    std::memcpy (&result, &v, sizeof (result));
    return result;
}

void writeInt32 (uint8_t* p, int32_t value)
{
    uint32_t v;
    std::memcpy (&v, &value, sizeof (v));
    p[0] = static_cast<uint8_t> (v & 0xFF);
    p[1] = static_cast<uint8_t> ((v >> 8) & 0xFF);
    p[2] = static_cast<uint8_t> ((v >> 16) & 0xFF);
    p[3] = static_cast<uint8_t> ((v >> 24) & 0xFF);
}

// A null name counts as empty, and a long one is cut at kMaxChunkNameLength.
size_t nameLengthToWrite (const char* name)
{
    size_t length = 0;
    while (name != nullptr && length < static_cast<size_t> (kMaxChunkNameLength) && name[length] != '\0')
        ++length;
    return length;
}

/** Writes one chunk at `at` (the writers' shared step). The buffer ends at limit. */
int writeChunk (uint8_t* at, const uint8_t* limit, const char* name, const void* data, int32_t length, int32_t value,
                ChunkCursor* cursor)
{
    if (at == nullptr || limit == nullptr || at > limit || length < 0 || cursor == nullptr)
        return 0;

    const size_t nameLength = nameLengthToWrite (name);
    // The extra byte is the terminating zero, so "G1" takes 4 bytes but "norm" takes 8.
    const int64_t nameArea = roundUp4 (static_cast<int64_t> (nameLength) + 1);
    const int64_t size = kHeaderBytes + nameArea + length;
    // The sum is 64-bit, so a large length cannot wrap. The test comes before the first write, so
    // a chunk that does not fit leaves the buffer and the cursor as they were.
    if (size > limit - at || size > INT32_MAX)
        return 0;

    uint8_t* nameStart = at + kHeaderBytes;
    if (nameLength > 0)
        std::memcpy (nameStart, name, nameLength);
    std::fill (nameStart + nameLength, nameStart + nameArea, uint8_t { 0 });

    uint8_t* dataStart = nameStart + nameArea;
    // With null data and a positive length the area is still reserved, but keeps whatever bytes
    // the buffer held.
    if (data != nullptr && length > 0)
        std::memcpy (dataStart, data, static_cast<size_t> (length));

    writeInt32 (at, static_cast<int32_t> (size));
    writeInt32 (at + 4, value);

    cursor->start = at;
    cursor->name = reinterpret_cast<const char*> (nameStart);
    cursor->data = dataStart;
    cursor->size = static_cast<int32_t> (size);
    cursor->value = value;
    cursor->dataLength = length;
    cursor->parent = nullptr;
    cursor->limit = limit;
    // The stored size is exact while next is padded: size 17 puts next 20 bytes on. The cap at
    // limit lets a last chunk end the buffer without its padding.
    cursor->next = at + std::min<int64_t> (roundUp4 (size), limit - at);
    return 1;
}

void copyResponse (const ChunkCursor& chunk, float* destination)
{
    std::memcpy (destination, chunk.data, static_cast<size_t> (kResponseBytes));
}

/** The time-order response of a block FIR (zeros past its size), as the "Capture" tree holds it. */
void filterResponse (const BlockFirFilter& filter, float* out)
{
    // Coefficients are held time-reversed, so the copy runs from the last one back: with size 512,
    // out[0] is coefficients[511].
    std::fill (out, out + kFilterTaps, 0.0f);
    const int count = std::min (kFilterTaps, std::clamp (filter.size, 0, kMaxFirSize));
    for (int i = 0; i < count; ++i)
        out[i] = filter.coefficients[filter.size - 1 - i];
}

/** "gain", "norm", "G1", "G2" followed by the slot number. */
void slotName (char* out, const char* prefix, int slot)
{
    std::snprintf (out, kSlotNameLength, "%s%d", prefix, slot);
}

/** Bytes the deep tree of the current table takes. */
size_t deepTreeSize (const CaptureEngineState& s)
{
    // This sum must follow writeDeepCaptureTree chunk by chunk, because that writer checks
    // capacity once against it and then ignores the result of each chunkAddChild. sizeof includes
    // the terminating zero, so the root takes 8 + 12 = 20 bytes.
    size_t total = kHeaderBytes + roundUp4 (sizeof ("MLCapture"));
    for (int i = 0; i < kDeepSlotCount; ++i)
    {
        // The unsigned cast turns negative gains into very large numbers, so one comparison skips
        // both -1 and values above 100.
        if (static_cast<uint32_t> (s.deepSlots[i].gain) > kMaxGainPercent)
            continue;
        char name[kSlotNameLength];
        for (const char* prefix : { "gain", "norm" })
        {
            slotName (name, prefix, i);
            total += static_cast<size_t> (kHeaderBytes + roundUp4 (static_cast<int64_t> (std::strlen (name)) + 1) + kScalarBytes);
        }
        for (const char* prefix : { "G1", "G2" })
        {
            slotName (name, prefix, i);
            // The slot number can lengthen the padding: "G19" gives 8 + 4 + 4,096 = 4,108 bytes,
            // "G110" gives 4,112.
            total += static_cast<size_t> (kHeaderBytes + roundUp4 (static_cast<int64_t> (std::strlen (name)) + 1) + kResponseBytes);
        }
    }
    return total;
}
} // namespace

int chunkBeginRoot (void* buffer, size_t capacity, const char* name, const void* data, int32_t length, int32_t value,
                    ChunkCursor* cursor)
{
    if (buffer == nullptr)
        return 0;
    auto* at = static_cast<uint8_t*> (buffer);
    return writeChunk (at, at + capacity, name, data, length, value, cursor);
}

// Appends after everything the parent already holds. The child cursor must be a different object
// from the parent, or the ancestor walk would never end. Finish a child's own children before
// adding its next sibling: the sibling does not move the earlier child's next, so a later addition
// there would overwrite it.
int chunkAddChild (ChunkCursor* parent, const char* name, const void* data, int32_t length, int32_t value,
                   ChunkCursor* child)
{
    if (parent == nullptr || child == nullptr)
        return 0;

    // Writers hand out cursors into the caller's writable buffer.
    auto* at = const_cast<uint8_t*> (parent->next);
    if (writeChunk (at, parent->limit, name, data, length, value, child) == 0)
        return 0;

    child->parent = parent;
    // Each ancestor now has to end where the new child's padding ends, both in its cursor and in
    // the size stored in the buffer. A "Capture" root of 16 bytes that gains a "G1" chunk of 4,108
    // bytes gets size 4,124.
    for (ChunkCursor* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
    {
        ancestor->next = child->next;
        ancestor->size = static_cast<int32_t> (child->next - ancestor->start);
        ancestor->dataLength = static_cast<int32_t> (child->next - ancestor->data);
        writeInt32 (const_cast<uint8_t*> (ancestor->start), ancestor->size);
    }
    return 1;
}

// Checks a chunk against the end of the buffer and fills the cursor only once all tests have
// passed, so a failed call leaves it unchanged.
int chunkOpen (const void* pointer, const void* limitPointer, ChunkCursor* cursor)
{
    if (pointer == nullptr || limitPointer == nullptr || cursor == nullptr)
        return 0;

    const auto* start = static_cast<const uint8_t*> (pointer);
    const auto* limit = static_cast<const uint8_t*> (limitPointer);
    if (start > limit || limit - start < kMinChunkSize)
        return 0;

    const int32_t size = readInt32 (start);
    // The lower bound also guarantees that a walk advances, since next then lies at least 12 bytes
    // on.
    if (size < kMinChunkSize || size > limit - start)
        return 0;

    const char* name = reinterpret_cast<const char*> (start + kHeaderBytes);
    const auto available = static_cast<int64_t> (limit - (start + kHeaderBytes));
    int64_t nameLength = 0;
    while (nameLength < kMaxChunkNameLength && nameLength < available && name[nameLength] != '\0')
        ++nameLength;
    if (nameLength >= available)
        return 0; // no terminating zero inside the buffer

    const int64_t nameArea = roundUp4 (nameLength + 1);
    // A name length of 19 gives an area of 20 and passes; 20 gives 24 and is refused.
    if (nameArea >= kMaxNameArea || kHeaderBytes + nameArea > limit - start)
        return 0;

    cursor->start = start;
    cursor->name = name;
    cursor->data = start + kHeaderBytes + nameArea;
    cursor->value = readInt32 (start + 4);
    cursor->size = size;
    // This can be negative, because size is not compared with the name area: size 12 with a
    // 16-byte area gives -12. chunkFirstChild refuses such a parent and chunkNextSibling clamps it
    // to 0.
    cursor->dataLength = static_cast<int32_t> (size - (kHeaderBytes + nameArea));
    cursor->parent = nullptr;
    cursor->limit = limit;
    cursor->next = start + std::min<int64_t> (roundUp4 (size), limit - start);
    return 1;
}

int chunkFirstChild (ChunkCursor* parent, ChunkCursor* child)
{
    if (parent == nullptr || child == nullptr || parent->dataLength < kMinChunkSize)
        return 0;

    ChunkCursor opened {};
    // The child must fit inside its parent's data as well as inside the buffer. Opening into a
    // local leaves the caller's cursor alone on failure.
    if (chunkOpen (parent->data, parent->limit, &opened) == 0 || opened.size > parent->dataLength)
        return 0;

    opened.parent = parent;
    *child = opened;
    return 1;
}

// Moves the cursor on in place; when there is no further chunk, or a malformed one, it stays on
// the current chunk. Without a parent the end of the buffer is the only bound.
int chunkNextSibling (ChunkCursor* cursor)
{
    if (cursor == nullptr)
        return 0;

    ChunkCursor opened {};
    if (cursor->parent == nullptr)
    {
        if (chunkOpen (cursor->next, cursor->limit, &opened) == 0)
            return 0;
    }
    else
    {
        const ChunkCursor* parent = cursor->parent;
        const uint8_t* end = parent->data + std::max<int32_t> (parent->dataLength, 0);
        if (cursor->next >= end)
            return 0;
        if (chunkOpen (cursor->next, cursor->limit, &opened) == 0 || opened.size > end - cursor->next)
            return 0;
        opened.parent = cursor->parent;
    }

    *cursor = opened;
    return 1;
}

int chunkMatches (const ChunkCursor* cursor, const char* name, int32_t value)
{
    if (cursor == nullptr || cursor->name == nullptr || name == nullptr)
        return 0;
    // The comparison includes the terminating zero, so "gain1" does not match "gain10".
    return std::strncmp (name, cursor->name, kMaxNameArea) == 0 && cursor->value == value ? 1 : 0;
}

void* chunkCopyData (void* destination, const void* source, size_t count)
{
    if (destination == nullptr || source == nullptr)
        return nullptr;
    std::memcpy (destination, source, count);
    return destination;
}

// Stores G1 as the first filter's response times the input gain, and G2 as the second filter
// convolved with the correction and scaled by norm. The root and G1 are written before the later
// allocations, so after a return of 0 the buffer may hold part of a tree and must not be used.
int writeCaptureTree (void* buffer, size_t capacity)
{
    auto& s = engineState();
    if (buffer == nullptr || capacity < kCaptureTreeSize)
        return 0;

    auto front = workArray<float> (kFilterTaps);
    if (! front)
    {
        s.captureTreeAllocFailed = 1;
        return 0;
    }

    ChunkCursor root {}, child {};
    chunkBeginRoot (buffer, capacity, "Capture", nullptr, 0, 0, &root);

    filterResponse (s.g1Filter, front.get());
    for (int i = 0; i < kFilterTaps; ++i)
        front[i] *= s.inputGain;
    chunkAddChild (&root, "G1", front.get(), kResponseBytes, 0, &child);

    auto back = workArray<float> (kFilterTaps);
    auto correction = workArray<float> (kFilterTaps);
    if (! back || ! correction)
    {
        s.captureTreeAllocFailed = 1;
        return 0;
    }

    filterResponse (s.g2Filter, back.get());
    filterResponse (s.correctionFilter, correction.get());
    // chunkAddChild has already copied G1 into the buffer, so front is free to take the
    // convolution result.
    if (fftConvolve (back.get(), correction.get(), kFilterTaps, front.get()) == 0)
    {
        s.captureTreeAllocFailed = 1;
        return 0;
    }
    back.reset();
    correction.reset();

    // A silent level sweep leaves no reference level; its capture gets norm 0 (unusable)
    // rather than an infinite one.
    const float norm = s.referenceLevel > 0.0f && std::isfinite (1.0f / s.referenceLevel) ? 1.0f / s.referenceLevel : 0.0f;
    // A reference level of 0.25 gives norm 4, so G2 is stored four times larger, and the same 4 is
    // written as its own chunk.
    for (int i = 0; i < kFilterTaps; ++i)
        front[i] *= norm;

    chunkAddChild (&root, "G2", front.get(), kResponseBytes, 0, &child);
    front.reset();
    chunkAddChild (&root, "norm", &norm, kScalarBytes, 0, &child);
    return 1;
}

// Children may come in any order and unknown ones are skipped; a repeated response overwrites the
// earlier one. The "norm" chunk only has its size checked, since G2 already contains the factor.
// On a return of 0 either output may have been filled, so use them only on 1.
int readCaptureTree (const void* buffer, size_t length, float* g1, float* g2)
{
    if (buffer == nullptr)
        return 0;

    const auto* start = static_cast<const uint8_t*> (buffer);
    ChunkCursor root {}, child {};
    if (chunkOpen (start, start + length, &root) == 0 || chunkMatches (&root, "Capture", 0) == 0
        || chunkFirstChild (&root, &child) == 0)
        return 0;

    bool haveG1 = false, haveG2 = false;
    do
    {
        if (chunkMatches (&child, "G1", 0) != 0)
        {
            if (child.dataLength != kResponseBytes)
                return 0;
            copyResponse (child, g1);
            haveG1 = true;
        }
        else if (chunkMatches (&child, "G2", 0) != 0)
        {
            if (child.dataLength != kResponseBytes)
                return 0;
            copyResponse (child, g2);
            haveG2 = true;
        }
        else if (chunkMatches (&child, "norm", 0) != 0)
        {
            if (child.dataLength != kScalarBytes)
                return 0;
        }
    } while (chunkNextSibling (&child) != 0);

    return haveG1 && haveG2 ? 1 : 0;
}

void writeDeepCaptureTree (void* buffer, size_t capacity)
{
    auto& s = engineState();
    // All conditions are tested before the first write, so a refused call leaves the buffer
    // untouched; with no return value, the caller gets no other sign of it.
    if (buffer == nullptr || deepSlotsValid() == 0 || capacity < deepTreeSize (s))
        return;

    ChunkCursor root {}, child {};
    chunkBeginRoot (buffer, capacity, "MLCapture", nullptr, 0, 0, &root);

    char name[kSlotNameLength];
    for (int i = 0; i < kDeepSlotCount; ++i)
    {
        const DeepCaptureSlot& slot = s.deepSlots[i];
        if (static_cast<uint32_t> (slot.gain) > kMaxGainPercent)
            continue;

        slotName (name, "gain", i);
        chunkAddChild (&root, name, &slot.gain, kScalarBytes, 0, &child);
        slotName (name, "norm", i);
        chunkAddChild (&root, name, &slot.norm, kScalarBytes, 0, &child);
        slotName (name, "G1", i);
        chunkAddChild (&root, name, slot.g1, kResponseBytes, 0, &child);
        slotName (name, "G2", i);
        chunkAddChild (&root, name, slot.g2, kResponseBytes, 0, &child);
    }
}

// Empties the whole table first, then fills slots from the front. Chunks must come in the order
// gain, norm, G1, G2; the first departure ends the reading, and slots completed before it are
// kept.
void readDeepCaptureTree (const void* buffer, size_t length, DeepCaptureSlot* slots)
{
    if (slots == nullptr || buffer == nullptr)
        return;

    for (int i = 0; i < kDeepSlotCount; ++i)
    {
        slots[i].gain = -1;
        slots[i].norm = 0.0f;
        std::fill (std::begin (slots[i].g1), std::end (slots[i].g1), 0.0f);
        std::fill (std::begin (slots[i].g2), std::end (slots[i].g2), 0.0f);
    }

    const auto* start = static_cast<const uint8_t*> (buffer);
    ChunkCursor root {}, child {};
    if (chunkOpen (start, start + length, &root) == 0 || chunkMatches (&root, "MLCapture", 0) == 0
        || chunkFirstChild (&root, &child) == 0)
        return;

    char name[kSlotNameLength];
    // A slot is gathered here and copied out only after its four chunks have passed, so a broken
    // tree never leaves half a slot in the table.
    DeepCaptureSlot reading {};
    int k = 0;
    for (bool first = true;; first = false)
    {
        // On the first pass the cursor already stands on the first child; stepping then would skip
        // "gain0".
        if (! first && chunkNextSibling (&child) == 0)
            return;

        // The expected name comes from the running count, so reading stops at a gap: after slot 0,
        // "gain2" does not match "gain1".
        slotName (name, "gain", k);
        if (chunkMatches (&child, name, 0) == 0 || child.dataLength != kScalarBytes)
            return;
        reading.gain = readInt32 (child.data);
        if (static_cast<uint32_t> (reading.gain) > kMaxGainPercent)
            return;

        slotName (name, "norm", k);
        if (chunkNextSibling (&child) == 0 || chunkMatches (&child, name, 0) == 0 || child.dataLength != kScalarBytes)
            return;
        std::memcpy (&reading.norm, child.data, sizeof (float));
        // A norm that is negative, infinite or not a number ends the reading like a wrong size.
        if (! (reading.norm >= 0.0f) || ! std::isfinite (reading.norm))
            return;

        slotName (name, "G1", k);
        if (chunkNextSibling (&child) == 0 || chunkMatches (&child, name, 0) == 0 || child.dataLength < kResponseBytes)
            return;
        copyResponse (child, reading.g1);

        slotName (name, "G2", k);
        if (chunkNextSibling (&child) == 0 || chunkMatches (&child, name, 0) == 0 || child.dataLength != kResponseBytes)
            return;
        copyResponse (child, reading.g2);

        // Once 16 slots are filled k stays at 16, so a further set numbered 16 is still parsed but
        // dropped, which keeps the write inside the table.
        if (k < kDeepSlotCount)
        {
            slots[k] = reading;
            ++k;
        }
    }
}
} // namespace capture
