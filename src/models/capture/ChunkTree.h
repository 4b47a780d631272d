#pragma once

#include <cstddef>
#include <cstdint>

#include "models/capture/CaptureTypes.h"

// Capture chunk trees: every chunk is a little-endian int32 size (from its first byte to the
// end of its data or last child), an int32 value, a zero-terminated name padded to 4 bytes,
// then raw data or child chunks; chunks start on 4-byte boundaries. Every operation is told
// where its buffer ends and never reads or writes past it.

namespace capture
{
/** Bytes of a "Capture" tree. */
constexpr size_t kCaptureTreeSize = 8252;
/** Bytes of an "MLCapture" tree with all 16 slots used. */
constexpr size_t kDeepCaptureTreeMaxSize = 132164;
/** Most name characters a writer stores. */
constexpr int kMaxChunkNameLength = 23;

/** The in-memory handle of one chunk (owned by the caller, usually on the stack). */
struct ChunkCursor
{
    const uint8_t* start;    ///< first byte of the chunk
    const uint8_t* data;     ///< first data byte
    const uint8_t* next;     ///< where the next sibling begins (never past limit)
    const char* name;        ///< first name character (zero-terminated inside the buffer)
    ChunkCursor* parent;     ///< parent cursor, or null for a root
    int32_t value;
    int32_t size;
    int32_t dataLength;      ///< size minus header and name area; negative for a too-small size
    const uint8_t* limit;    ///< end of the buffer the chunk lies in
};

/** Writes a root chunk at the start of buffer (capacity bytes, 4-byte aligned). data may be
    null; length counts in the size anyway. Returns 1, or 0 when it does not fit. */
int chunkBeginRoot (void* buffer, size_t capacity, const char* name, const void* data, int32_t length, int32_t value,
                    ChunkCursor* cursor);

/** Appends a child at the parent's end and grows every ancestor to end where the child ends.
    The parent must come from chunkBeginRoot or chunkAddChild. Returns 1, or 0 when the child
    does not fit in the buffer. */
int chunkAddChild (ChunkCursor* parent, const char* name, const void* data, int32_t length, int32_t value,
                   ChunkCursor* child);

/** Opens the chunk at pointer in a buffer ending at limit. Returns 0 when it is not a chunk:
    fewer than 12 bytes left, a size below 12 or past the buffer's end, or a name of 20 or more
    characters. */
int chunkOpen (const void* pointer, const void* limit, ChunkCursor* cursor);

/** Opens the parent's first child; 0 unless it fits in the parent's data. */
int chunkFirstChild (ChunkCursor* parent, ChunkCursor* child);

/** Moves the cursor to its next sibling in place; 0 (cursor unchanged) at the end. */
int chunkNextSibling (ChunkCursor* cursor);

/** 1 when the chunk's name (compared over at most 24 characters) and value equal the given
    ones, else 0 (also for a missing cursor or name). */
int chunkMatches (const ChunkCursor* cursor, const char* name, int32_t value);

/** Copies count bytes when both pointers are given; returns destination or null. */
void* chunkCopyData (void* destination, const void* source, size_t count);

/** Writes the "Capture" tree of the verification filters (8,252 bytes). Returns 1, or 0 when
    working memory cannot be had (captureTreeAllocFailed = 1) or capacity is too small. */
int writeCaptureTree (void* buffer, size_t capacity);

/** Reads G1 and G2 of a "Capture" tree of `length` bytes. Returns 1 when both were read. */
int readCaptureTree (const void* buffer, size_t length, float* g1, float* g2);

/** Writes the engine's deep-capture slot table as an "MLCapture" tree; writes nothing when the
    table is not valid or the tree would not fit in capacity bytes. */
void writeDeepCaptureTree (void* buffer, size_t capacity);

/** Reads an "MLCapture" tree of `length` bytes into 16 slots (unread slots empty: gain -1).
    Reading stops at the first slot that is missing, misnamed, out of range or of the wrong
    size. The thread that calls the deep-image loader. */
void readDeepCaptureTree (const void* buffer, size_t length, DeepCaptureSlot* slots);
} // namespace capture
