/*
 * Turns raw bytes into the 7-bit form that MIDI system exclusive data needs and back, and frames
 * requests between F0 and F7. Block messages go through the byte-pair codec and chunk messages
 * through the bit-stream packing, while the query, fixed and payload builders place their bytes as
 * given. For a chunked transfer the caller repeats buildChunkMessage, moving the header's offset
 * on, until isLast comes back true. No state is kept between calls.
 */
#include "protocol/SysexCodec.h"

#include <algorithm>

namespace sysex
{
namespace
{
constexpr unsigned septetBits = 7;
constexpr unsigned septetMask = 0x7F;
constexpr unsigned byteBits = 8;
constexpr unsigned byteMask = 0xFF;
constexpr unsigned wordHighShift = 14;
} // namespace

// Each pair forms a 16-bit value that is cut into its top 2, middle 7 and low 7 bits: AB CD
// becomes 02 57 4D. The first septet needs no mask, since only two bits are left after the shift.
int wordsTo7Bit (const uint8_t* in, uint8_t* out, int n)
{
    const int pairs = (n + 1) / 2;
    for (int i = 0; i < pairs; ++i)
    {
        const unsigned v = (static_cast<unsigned> (in[2 * i]) << byteBits) | in[2 * i + 1];
        out[3 * i] = static_cast<uint8_t> (v >> wordHighShift);
        out[3 * i + 1] = static_cast<uint8_t> ((v >> septetBits) & septetMask);
        out[3 * i + 2] = static_cast<uint8_t> (v & septetMask);
    }
    return 3 * pairs;
}

int wordsFrom7Bit (const uint8_t* in, uint8_t* out, int n)
{
    const int pairs = (n + 1) / 2;
    for (int i = 0; i < pairs; ++i)
    {
        const unsigned v = ((((static_cast<unsigned> (in[3 * i]) << septetBits) | in[3 * i + 1]) << septetBits)
                            | in[3 * i + 2])
                           & 0xFFFFu;
        out[2 * i] = static_cast<uint8_t> (v >> byteBits);
        out[2 * i + 1] = static_cast<uint8_t> (v & byteMask);
    }
    return n;
}

// Each byte enters the accumulator above the bits still held, at most six, so no more than 14 are
// in use. Input 81 02 gives 01, then 05, and the tail loop adds 00 to reach the three septets
// counted.
unsigned bytesTo7Bit (const uint8_t* in, uint8_t* out, unsigned n)
{
    const unsigned count = packedLength (n);
    uint32_t accumulator = 0;
    unsigned bitsHeld = 0;
    unsigned written = 0;

    for (unsigned i = 0; i < n; ++i)
    {
        accumulator |= static_cast<uint32_t> (in[i]) << bitsHeld;
        bitsHeld += byteBits;

        while (bitsHeld >= septetBits)
        {
            out[written++] = static_cast<uint8_t> (accumulator & septetMask);
            accumulator >>= septetBits;
            bitsHeld -= septetBits;
        }
    }

    // At most one septet is left here, padded with zero bits; after a multiple of seven bytes
    // there is none.
    while (written < count)
    {
        out[written++] = static_cast<uint8_t> (accumulator & septetMask);
        accumulator >>= septetBits;
    }

    return count;
}

int bytesFrom7Bit (const uint8_t* in, uint8_t* out, int n)
{
    if (n <= 0)
        return n;

    // Septets are taken as they come (bit 7 is not masked), as the device expects.
    uint32_t accumulator = 0;
    unsigned bitsHeld = 0;
    unsigned read = 0;

    for (int i = 0; i < n; ++i)
    {
        while (bitsHeld < byteBits)
        {
            // A set bit 7 lands on the lowest bit of the next septet and is ORed into it.
            accumulator |= static_cast<uint32_t> (in[read++]) << bitsHeld;
            bitsHeld += septetBits;
        }

        out[i] = static_cast<uint8_t> (accumulator & byteMask);
        accumulator >>= byteBits;
        bitsHeld -= byteBits;
    }

    return n;
}

//==============================================================================
void ChunkHeader::write (uint8_t* out) const noexcept
{
    out[0] = bank;
    out[1] = slot;
    out[2] = kind;
    out[3] = subKind;

    for (int i = 0; i < 4; ++i)
    {
        out[4 + i] = static_cast<uint8_t> ((offset >> (byteBits * static_cast<unsigned> (i))) & byteMask);
        out[8 + i] = static_cast<uint8_t> ((total >> (byteBits * static_cast<unsigned> (i))) & byteMask);
    }
}

ChunkHeader ChunkHeader::read (const uint8_t* in) noexcept
{
    ChunkHeader h;
    h.bank = in[0];
    h.slot = in[1];
    h.kind = in[2];
    h.subKind = in[3];

    for (int i = 0; i < 4; ++i)
    {
        h.offset |= static_cast<uint32_t> (in[4 + i]) << (byteBits * static_cast<unsigned> (i));
        h.total |= static_cast<uint32_t> (in[8 + i]) << (byteBits * static_cast<unsigned> (i));
    }

    return h;
}

// A 300-byte payload goes out as 136, 136 and 28 bytes at offsets 0, 136 and 272, the last with
// isLast set. The total filled in at offset 0 stays in the local copy, so the caller must put it
// into the later headers itself.
int buildChunkMessage (uint8_t* out, const ChunkHeader& header, const uint8_t* payload, unsigned payloadLength,
                       bool& isLast)
{
    ChunkHeader h = header;
    if (h.offset == 0)
        h.total = payloadLength;

    // An offset past the total carries no data rather than reading outside the payload.
    const uint32_t remaining = h.total > h.offset ? h.total - h.offset : 0;
    const uint32_t n = std::min<uint32_t> ({ maxChunkData, h.total, remaining });

    uint8_t chunk[ChunkHeader::size + maxChunkData] {};
    h.write (chunk);

    if (n > 0 && payload != nullptr)
        std::copy_n (payload + h.offset, n, chunk + ChunkHeader::size);

    const unsigned packed = bytesTo7Bit (chunk, out + payloadIndex, ChunkHeader::size + n);
    out[payloadIndex + static_cast<int> (packed)] = end;

    // An empty payload or an offset past the total also counts as last, since both sides are then
    // 0.
    isLast = (remaining == n);
    return payloadIndex + static_cast<int> (packed) + 1;
}

//==============================================================================
Bytes buildBlockMessage (uint8_t command, const uint8_t* block)
{
    Bytes m (blockMessageLength);
    m[0] = start;
    m[1] = maker;
    m[2] = family;
    m[3] = commandFrame;
    m[commandIndex] = command;
    m[subCommandIndex] = SUB_SET;
    wordsTo7Bit (block, m.data() + payloadIndex, blockSize);
    m[blockMessageLength - 1] = end;
    return m;
}

Bytes buildQuery (uint8_t query)
{
    return { start, maker, family, query, end };
}

Bytes buildPlainRequest (uint8_t command)
{
    return { start, maker, family, commandFrame, command, SUB_GET, end };
}

Bytes buildFixedRequest (uint8_t command, uint8_t sub, std::initializer_list<uint8_t> arguments)
{
    Bytes m (fixedRequestLength, 0);
    m[0] = start;
    m[1] = maker;
    m[2] = family;
    m[3] = commandFrame;
    m[commandIndex] = command;
    m[subCommandIndex] = sub;

    int i = payloadIndex;
    for (auto a : arguments)
    {
        // A ninth argument would land on byte 14, where F7 belongs.
        if (i >= payloadIndex + fixedArgumentCount)
            break;
        m[static_cast<size_t> (i++)] = a;
    }

    m[fixedRequestLength - 1] = end;
    return m;
}

Bytes buildPayloadMessage (uint8_t command, uint8_t sub, const uint8_t* payload, size_t length)
{
    Bytes m;
    m.reserve (length + plainRequestLength);
    m.insert (m.end(), { start, maker, family, commandFrame, command, sub });
    // The payload is copied uncoded, so its bytes must already be below 0x80.
    if (payload != nullptr)
        m.insert (m.end(), payload, payload + length);
    m.push_back (end);
    return m;
}

bool isMessage (const uint8_t* data, int size, uint8_t command, uint8_t sub, int minLength) noexcept
{
    // The size test comes first and covers byte 5 even when minLength is smaller. Bytes 0 to 3 are
    // not looked at.
    return data != nullptr && size >= std::max (minLength, subCommandIndex + 1) && data[commandIndex] == command
           && data[subCommandIndex] == sub;
}

} // namespace sysex
