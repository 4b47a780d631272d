// Codecs and framing of the KR family's system-exclusive protocol.

#include <gtest/gtest.h>

#include "protocol/SysexCodec.h"

#include <numeric>
#include <random>

using namespace sysex;

namespace
{
// One worked example: raw bytes, an even number of them, and the same data as it travels, three
// wire bytes for two raw ones.
struct PairCase
{
    Bytes in;
    Bytes wire;
};

class CodecPairTable : public ::testing::TestWithParam<PairCase>
{
};

// Two bytes form a 16-bit word, high byte first, which is sent as its top 2 bits, middle 7 bits
// and low 7 bits. 0x1234 becomes 0x00, 0x24, 0x34, and 0x8000 becomes 0x02, 0x00, 0x00.
TEST_P (CodecPairTable, PairCodecMatchesTheWorkedExamplesBothWays)
{
    const auto& c = GetParam();
    Bytes wire (static_cast<size_t> (wordsWireLength (static_cast<int> (c.in.size()))));
    EXPECT_EQ (wordsTo7Bit (c.in.data(), wire.data(), static_cast<int> (c.in.size())), static_cast<int> (wire.size()));
    EXPECT_EQ (wire, c.wire);

    Bytes back (c.in.size());
    // The count passed for decoding is that of the decoded bytes, not of the wire bytes. Passing
    // the wire length would run past the end of `back`.
    EXPECT_EQ (wordsFrom7Bit (wire.data(), back.data(), static_cast<int> (back.size())), static_cast<int> (back.size()));
    EXPECT_EQ (back, c.in);
}

INSTANTIATE_TEST_SUITE_P (Examples, CodecPairTable,
                          ::testing::Values (PairCase { { 0x12, 0x34 }, { 0x00, 0x24, 0x34 } },
                                             PairCase { { 0xFF, 0xFF }, { 0x03, 0x7F, 0x7F } },
                                             PairCase { { 0x80, 0x00 }, { 0x02, 0x00, 0x00 } },
                                             PairCase { { 0x00, 0x80 }, { 0x00, 0x01, 0x00 } },
                                             PairCase { { 0x00, 0x00 }, { 0x00, 0x00, 0x00 } },
                                             // the first two pairs of a block for slot 3 at offset 32
                                             PairCase { { 0x03, 0x00, 0x20, 0x00 },
                                                        { 0x00, 0x06, 0x00, 0x00, 0x40, 0x00 } }));

struct PackCase
{
    Bytes in;
    Bytes wire;
};

class CodecPackTable : public ::testing::TestWithParam<PackCase>
{
};

// The bytes are treated as one bit stream, lowest bit first, and cut into groups of 7. From 0x61,
// 0x62 the first septet is 0x61; the second takes the top bit of 0x61, which is 0, below the low
// six bits of 0x62, giving 0x44. The bits left over at the end form a last septet, so 0xFF becomes
// 0x7F, 0x01.
TEST_P (CodecPackTable, PackingMatchesTheWorkedExamplesBothWays)
{
    const auto& c = GetParam();
    Bytes wire (packedLength (static_cast<unsigned> (c.in.size())));
    EXPECT_EQ (bytesTo7Bit (c.in.data(), wire.data(), static_cast<unsigned> (c.in.size())), wire.size());
    EXPECT_EQ (wire, c.wire);

    Bytes back (c.in.size());
    EXPECT_EQ (bytesFrom7Bit (wire.data(), back.data(), static_cast<int> (back.size())), static_cast<int> (back.size()));
    EXPECT_EQ (back, c.in);
}

INSTANTIATE_TEST_SUITE_P (Examples, CodecPackTable,
                          ::testing::Values (PackCase { { 0x61, 0x62, 0x63 }, { 0x61, 0x44, 0x0D, 0x03 } },
                                             PackCase { { 0xFF }, { 0x7F, 0x01 } },
                                             PackCase { { 0x01, 0x02, 0x03 }, { 0x01, 0x04, 0x0C, 0x00 } },
                                             PackCase { { 0xAB }, { 0x2B, 0x01 } },
                                             PackCase { {}, {} }));

TEST (CodecPacking, PackedLengthsFollowEightNPlusSixOverSeven)
{
    // The division drops the remainder, which amounts to rounding the bit count up to whole
    // septets: 140 bytes give 1126 / 7, so 160.
    const std::pair<unsigned, unsigned> cases[] = { { 0, 0 }, { 1, 2 }, { 7, 8 }, { 12, 14 }, { 140, 160 }, { 148, 170 } };
    for (auto [n, expected] : cases)
        EXPECT_EQ (packedLength (n), expected) << n;
}

TEST (CodecPacking, EveryLengthUpToAFullChunkRoundTrips)
{
    // The fixed seed produces the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random (58);
    // 148 is the 12-byte header plus 136 data bytes, the most one chunk carries. The range covers
    // every remainder modulo 7, and so every number of bits left for the last septet.
    for (unsigned n = 0; n <= 148; ++n)
    {
        Bytes in (n);
        for (auto& b : in)
            b = static_cast<uint8_t> (random());

        Bytes wire (packedLength (n));
        bytesTo7Bit (in.data(), wire.data(), n);
        // Inside a system-exclusive message a byte with bit 7 set would be taken for a status byte
        // and break the message.
        for (auto b : wire)
            ASSERT_LT (b, 0x80) << "septet with bit 7 set at length " << n;

        Bytes back (n);
        bytesFrom7Bit (wire.data(), back.data(), static_cast<int> (n));
        ASSERT_EQ (back, in) << n;
    }
}

TEST (CodecPacking, UnpackingNothingWritesNothing)
{
    uint8_t out[2] = { 0x55, 0x55 };
    const uint8_t in[2] = { 1, 2 };
    EXPECT_EQ (bytesFrom7Bit (in, out, 0), 0);
    // A negative count is handed back as it came, and the output stays untouched as it does for 0.
    EXPECT_EQ (bytesFrom7Bit (in, out, -3), -3);
    EXPECT_EQ (out[0], 0x55);
}

//==============================================================================
TEST (CodecChunk, HeaderPacksToTheWorkedExample)
{
    ChunkHeader h;
    h.bank = 0;
    h.slot = 2;
    h.kind = 1;
    h.subKind = 1;
    h.offset = 136;
    h.total = 8192;

    uint8_t raw[ChunkHeader::size];
    h.write (raw);
    // Bank, slot, kind and subKind take one byte each, followed by offset and total as 32-bit
    // values, lowest byte first: 136 is 0x88 and 8192 is 0x00, 0x20.
    EXPECT_EQ (Bytes (raw, raw + ChunkHeader::size),
               (Bytes { 0x00, 0x02, 0x01, 0x01, 0x88, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00 }));

    Bytes packed (packedLength (ChunkHeader::size));
    bytesTo7Bit (raw, packed.data(), ChunkHeader::size);
    // Twelve bytes pack into 14 septets. The 0x88 straddles two of them: its low three bits are
    // zero, and its upper five arrive as 0x11.
    EXPECT_EQ (packed, (Bytes { 0x00, 0x04, 0x04, 0x08, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00 }));

    const auto back = ChunkHeader::read (raw);
    EXPECT_EQ (back.slot, 2);
    EXPECT_EQ (back.offset, 136u);
    EXPECT_EQ (back.total, 8192u);
}

// What one simulated transfer produced: the number and lengths of its messages and the payload put
// together again from their contents.
struct ChunkRun
{
    int messages = 0;
    // Counts the messages for which buildChunkMessage reported `last`. A value of 1 means the end
    // was announced once; more would mean it was announced too early.
    int lastOnLastCall = 0;
    std::vector<int> lengths;
    Bytes reassembled;
};

/** Sends a payload in chunks as a chunked transfer does and unpacks each message again. */
ChunkRun runChunks (const Bytes& payload)
{
    ChunkRun run;
    run.reassembled.assign (payload.size(), 0);

    ChunkHeader h;
    h.slot = 2;
    h.kind = 1;
    h.subKind = 3;
    h.total = static_cast<uint32_t> (payload.size());

    // An empty payload fails the offset test at once, so the second condition lets it through for
    // one message that carries just the header.
    for (uint32_t offset = 0; offset < payload.size() || (payload.empty() && run.messages == 0); offset += maxChunkData)
    {
        h.offset = offset;
        uint8_t message[maxChunkMessageLength] = { 0xF0, 0x43, 0x58, 0x70, 0x58, 0x01 };
        bool last = false;
        const int length = buildChunkMessage (message, h, payload.data(), static_cast<unsigned> (payload.size()), last);
        ++run.messages;
        run.lengths.push_back (length);
        if (last)
            ++run.lastOnLastCall;

        EXPECT_EQ (message[length - 1], 0xF7);
        // The final chunk may hold fewer than maxChunkData bytes. Taking the full size there would
        // unpack the closing bytes as data and copy beyond the payload.
        const int dataBytes = static_cast<int> (std::min<size_t> (maxChunkData, payload.size() - offset));
        uint8_t chunk[ChunkHeader::size + maxChunkData];
        // Header and data are unpacked in one call because they were packed as one stream. The
        // header's 96 bits do not end on a septet boundary, so the data cannot be decoded
        // separately from its first septet.
        bytesFrom7Bit (message + payloadIndex, chunk, ChunkHeader::size + dataBytes);
        const auto header = ChunkHeader::read (chunk);
        EXPECT_EQ (header.offset, offset);
        EXPECT_EQ (header.total, payload.size());
        // The chunk is placed by its offset, not appended, so a wrong step between chunks leaves a
        // hole or a shift that the final comparison finds.
        std::copy_n (chunk + ChunkHeader::size, dataBytes, run.reassembled.begin() + offset);

        if (payload.empty())
            break;
    }
    return run;
}

TEST (CodecChunk, An8192BytePayloadTravelsAs61ChunksTheLastOf58Bytes)
{
    Bytes payload (8192);
    // The values wrap after 255. As 256 is not a multiple of the chunk size, neighbouring chunks
    // differ and a swap of two would be noticed.
    std::iota (payload.begin(), payload.end(), 0);

    const auto run = runChunks (payload);
    EXPECT_EQ (run.messages, 61);
    EXPECT_EQ (run.lastOnLastCall, 1);
    // A full chunk has 12 + 136 = 148 bytes, packed into 170, plus six bytes in front and the
    // closing 0xF7: 177.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ (run.lengths[static_cast<size_t> (i)], 177);
    // 58 is the length of the message, not of its data: 8192 - 60 * 136 leaves 32 bytes, with the
    // header 44, packed 51, plus 7.
    EXPECT_EQ (run.lengths.back(), 58);
    EXPECT_EQ (run.reassembled, payload);
}

TEST (CodecChunk, ChunkBoundaries)
{
    // 136 bytes fill one chunk exactly and must not be followed by an empty one; a single byte
    // more needs a second message.
    const std::pair<size_t, int> cases[] = { { 136, 1 }, { 137, 2 }, { 128, 1 } };
    for (auto [size, expected] : cases)
    {
        Bytes payload (size, 0x5A);
        const auto run = runChunks (payload);
        EXPECT_EQ (run.messages, expected) << size;
        EXPECT_EQ (run.lastOnLastCall, 1) << size;
        EXPECT_EQ (run.reassembled, payload) << size;
    }

    // One 128-byte payload in one chunk is a 167-byte message.
    EXPECT_EQ (runChunks (Bytes (128)).lengths.front(), 167);
}

TEST (CodecChunk, NonZeroOffsetKeepsTheHeadersTotal)
{
    Bytes payload (300, 1);
    ChunkHeader h;
    h.offset = 136;
    h.total = 200; // differs from the payload length: the header's total stands

    uint8_t message[maxChunkMessageLength] = { 0xF0, 0x43, 0x58, 0x70, 0x58, 0x01 };
    bool last = false;
    // `last` is worked out from the header's total as well: 200 - 136 fits into this chunk, while
    // the payload's own 300 - 136 = 164 would need another.
    buildChunkMessage (message, h, payload.data(), 300, last);
    uint8_t chunk[ChunkHeader::size];
    bytesFrom7Bit (message + payloadIndex, chunk, ChunkHeader::size);
    EXPECT_EQ (ChunkHeader::read (chunk).total, 200u);
    EXPECT_TRUE (last); // 64 bytes remained, all in this chunk
}

//==============================================================================
TEST (CodecFraming, BlockMessageIs205BytesWithThePairCodedBlock)
{
    uint8_t block[blockSize] {};
    block[0] = 3;
    block[2] = 32;
    const auto m = buildBlockMessage (CMD_IR_SAMPLES, block);
    // Six bytes in front and the closing 0xF7 leave 198 wire bytes, which is 66 pairs or 132 raw
    // bytes.
    ASSERT_EQ (m.size(), 205u);
    EXPECT_EQ (Bytes (m.begin(), m.begin() + 12), (Bytes { 0xF0, 0x43, 0x58, 0x70, 0x10, 0x01, 0x00, 0x06, 0x00, 0x00, 0x40, 0x00 }));
    EXPECT_EQ (m.back(), 0xF7);
}

TEST (CodecFraming, RequestForms)
{
    EXPECT_EQ (buildQuery (queryDeviceInfo), (Bytes { 0xF0, 0x43, 0x58, 0x00, 0xF7 }));
    EXPECT_EQ (buildPlainRequest (CMD_SYSTEM), (Bytes { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x00, 0xF7 }));
    // The two arguments are padded with zeros to eight bytes, so the request is 15 bytes long
    // whatever the number given here.
    EXPECT_EQ (buildFixedRequest (CMD_PRESET, SUB_GET, { 5, 2 }),
               (Bytes { 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x00, 0x05, 0x02, 0, 0, 0, 0, 0, 0, 0xF7 }));
}

TEST (CodecFraming, MessageRecognitionNeedsCommandSubCommandAndLength)
{
    const Bytes reply { 0xF0, 0x43, 0x58, 0x70, 0x15, 0x02, 1, 2, 3, 4, 5, 0, 0, 0, 0xF7 };
    EXPECT_TRUE (isMessage (reply.data(), 15, CMD_DEVICE_STATE, SUB_DATA, 15));
    EXPECT_FALSE (isMessage (reply.data(), 15, CMD_DEVICE_STATE, SUB_ACK, 15));
    EXPECT_FALSE (isMessage (reply.data(), 14, CMD_DEVICE_STATE, SUB_DATA, 15));
    // The sub-command sits at index 5, so five bytes are too short to hold it, and an expected
    // length of 0 does not change that. The buffer itself is longer, so the refusal must come from
    // the length passed in.
    EXPECT_FALSE (isMessage (reply.data(), 5, CMD_DEVICE_STATE, SUB_DATA, 0));
}
} // namespace
