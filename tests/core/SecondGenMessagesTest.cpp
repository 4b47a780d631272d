// The worked examples of the KR916 and KR580MK2 wire form, byte for byte: the codecs, the
// chunk and block messages, and the requests of the connection, settings and preset
// members as their models build them.

#include <gtest/gtest.h>

#include <functional>

#include "protocol/DeviceModel.h"
#include "protocol/ProtocolMessages.h"
#include "protocol/SysexCodec.h"

using namespace sysex;

namespace
{
Bytes bytes (std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back (static_cast<uint8_t> (v));
    return b;
}

/** One example: what the code builds, and the bytes it must be. */
struct WireCase
{
    const char* name;
    // Called inside the test body, so an expectation that fails in a helper such as packed is
    // reported under its own case.
    std::function<Bytes()> build;
    Bytes expected;
};

class SecondGenWire : public ::testing::TestWithParam<WireCase>
{
};

TEST_P (SecondGenWire, BuildsTheExampleByteForByte)
{
    EXPECT_EQ (GetParam().build(), GetParam().expected);
}

// Bits go out low end first, seven to a wire byte. The returned length must equal packedLength,
// which sized the buffer; empty input gives an empty result.
Bytes packed (Bytes in)
{
    Bytes out (packedLength (static_cast<unsigned> (in.size())));
    EXPECT_EQ (bytesTo7Bit (in.data(), out.data(), static_cast<unsigned> (in.size())), out.size());
    return out;
}

// n counts decoded bytes, not wire bytes, and the wire must hold packedLength (n) of them: for
// three decoded bytes, four on the wire.
Bytes unpacked (Bytes wire, int n)
{
    Bytes out (static_cast<size_t> (n));
    EXPECT_EQ (bytesFrom7Bit (wire.data(), out.data(), n), n);
    return out;
}

// Each two bytes form a word, first byte high, sent as its top 2, next 7 and low 7 bits. 12 34 is
// the word 1234, so it goes as 00 24 34.
Bytes paired (Bytes in)
{
    Bytes out (static_cast<size_t> (wordsWireLength (static_cast<int> (in.size()))));
    wordsTo7Bit (in.data(), out.data(), static_cast<int> (in.size()));
    return out;
}

Bytes unpaired (Bytes wire, int n)
{
    Bytes out (static_cast<size_t> (n));
    wordsFrom7Bit (wire.data(), out.data(), n);
    return out;
}

/** A part of the model's size whose pedal bytes 121-125 are given. */
Bytes partWithPedal (const DeviceModel& m, uint8_t b124, uint8_t b125)
{
    Bytes part (static_cast<size_t> (m.partSize), 0);
    part[121] = 1;
    part[122] = 2;
    part[123] = 3;
    part[124] = b124;
    part[125] = b125;
    return part;
}

// The part starts zeroed, so the five bytes returned show only what the reply put there. In the
// example below, bytes 124 and 125 arrive as 05 03 and 07 02; only bit 0 of each second value is
// kept, as bit 4, which gives 15 and 07.
Bytes pedalStored (Bytes reply)
{
    const auto& m = kr916Model();
    Bytes part (static_cast<size_t> (m.partSize), 0);
    krmessages::storePedalReply (part.data(), m.layout.pedalSettings, m.layout.pedalSettingsLength, reply.data());
    return Bytes (part.begin() + 121, part.begin() + 126);
}

const Bytes order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };

// In the packed form 01 02 03 is the number 030201 read from its low end: 01, 04, 0C and a last 00
// for the three bits left over. The paired form takes bytes as they lie, so a little-endian value
// crosses with its bytes swapped: preset 7, stored as 07 00, is the word 0700 and goes as 00 0E
// 00; the offset E0 07 is the word E007 and goes as 03 40 07.
INSTANTIATE_TEST_SUITE_P (
    Codecs, SecondGenWire,
    ::testing::Values (
        WireCase { "PackThreeBytes", [] { return packed ({ 0x01, 0x02, 0x03 }); }, bytes ({ 0x01, 0x04, 0x0C, 0x00 }) },
        WireCase { "PackOneByte", [] { return packed ({ 0xAB }); }, bytes ({ 0x2B, 0x01 }) },
        WireCase { "PackNothing", [] { return packed ({}); }, Bytes {} },
        WireCase { "UnpackThreeBytes", [] { return unpacked ({ 0x01, 0x04, 0x0C, 0x00 }, 3); }, bytes ({ 0x01, 0x02, 0x03 }) },
        WireCase { "PairHighByteFirst", [] { return paired ({ 0x12, 0x34 }); }, bytes ({ 0x00, 0x24, 0x34 }) },
        WireCase { "PairAllOnes", [] { return paired ({ 0xFF, 0xFF }); }, bytes ({ 0x03, 0x7F, 0x7F }) },
        WireCase { "PairTopBit", [] { return paired ({ 0x80, 0x00 }); }, bytes ({ 0x02, 0x00, 0x00 }) },
        WireCase { "UnpairAllOnes", [] { return unpaired ({ 0x03, 0x7F, 0x7F }, 2); }, bytes ({ 0xFF, 0xFF }) },
        WireCase { "UnpairTopBit", [] { return unpaired ({ 0x02, 0x00, 0x00 }, 2); }, bytes ({ 0x80, 0x00 }) },
        WireCase { "BlockHeaderLittleEndianValues", [] { return paired ({ 0x03, 0x00, 0x20, 0x00 }); },
                   bytes ({ 0x00, 0x06, 0x00, 0x00, 0x40, 0x00 }) },
        WireCase { "SampleBlockOfPresetZeroStartsWithOne",
                   [] {
                       uint8_t block[blockSize] {};
                       // The first sample starts at block byte 4, after the four header bytes, so
                       // its two nonzero bytes are 6 and 7. They pair up as 803F, which goes as 02
                       // 00 3F.
                       block[6] = 0x80; // 1.0f little-endian: 00 00 80 3F
                       block[7] = 0x3F;
                       const auto m = buildBlockMessage (CMD_IR_SAMPLES, block);
                       // Six bytes in front and twelve for the first eight block bytes: the
                       // comparison stops right after the first sample.
                       return Bytes (m.begin(), m.begin() + 18);
                   },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x3F }) },
        WireCase { "SampleBlockHeaderOfPresetSevenAtTheLastOffset", [] { return paired ({ 0x07, 0x00, 0xE0, 0x07 }); },
                   bytes ({ 0x00, 0x0E, 0x00, 0x03, 0x40, 0x07 }) }),
    [] (const auto& info) { return std::string (info.param.name); });

// Fixed requests are filled with zeros up to eight data bytes, so a device state of 3 and 4 is
// followed by six of them; others, like the twelve-byte module order, go at their own length. A
// version needs exactly four parts, one byte each, so 10 becomes 0A; three or five parts give an
// empty message.
INSTANTIATE_TEST_SUITE_P (
    Requests, SecondGenWire,
    ::testing::Values (
        WireCase { "DeviceInformationQuery", [] { return buildQuery (queryDeviceInfo); }, bytes ({ 0xF0, 0x43, 0x58, 0x00, 0xF7 }) },
        WireCase { "NeuralGenerationQuery", [] { return buildQuery (queryNeuralGeneration); }, bytes ({ 0xF0, 0x43, 0x58, 0x60, 0xF7 }) },
        WireCase { "ApplicationVersion", [] { return krmessages::applicationVersion ("2.6.10.9"); },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x62, 0x01, 0x02, 0x06, 0x0A, 0x09, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "VersionOfThreePartsSendsNothing", [] { return krmessages::applicationVersion ("2.6.10"); }, Bytes {} },
        WireCase { "VersionOfFivePartsSendsNothing", [] { return krmessages::applicationVersion ("2.6.10.9.1"); }, Bytes {} },
        WireCase { "DeviceStateRequest", [] { return buildPlainRequest (CMD_DEVICE_STATE); },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x15, 0x00, 0xF7 }) },
        WireCase { "SetDeviceStateThreeFour", [] { return krmessages::setDeviceState (3, 4); },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x15, 0x01, 0x03, 0x04, 0, 0, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "TempoHighLowMode", [] { return krmessages::setTempo (1, 0x2C, 1); },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x03, 0x01, 0x01, 0x2C, 0x01, 0, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "PedalSetSplitsBytes124And125",
                   [] {
                       // Data bytes inside a SysEx message must stay below 0x80, so bytes 124 and
                       // 125 are split into nibbles, low one first: A5 goes as 05 0A and 3C as 0C
                       // 03. Bytes 121 to 123 go whole.
                       const auto part = partWithPedal (kr916Model(), 0xA5, 0x3C);
                       return krmessages::setPedalSet (part.data(), 121, kr916Model().layout.pedalSettingsLength);
                   },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x13, 0x01, 0x01, 0x02, 0x03, 0x05, 0x0A, 0x0C, 0x03, 0xF7 }) },
        WireCase { "PedalReplyKeepsBitZeroOfTheHighNibbles",
                   [] { return pedalStored (bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x13, 0x02, 9, 8, 7, 0x05, 0x03, 0x07, 0x02, 2, 0xF7 })); },
                   bytes ({ 9, 8, 7, 0x15, 0x07 }) },
        WireCase { "ModuleOrderAlone", [] { return krmessages::setModuleOrder (order.data()); },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0D, 0x01, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xF7 }) },
        WireCase { "LooperBlockAndFourZeros",
                   [] {
                       const uint8_t looper[4] = { 1, 2, 3, 4 };
                       return krmessages::setLoopSet (looper);
                   },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x18, 0x01, 1, 2, 3, 4, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "DrumBlock",
                   [] {
                       const uint8_t drum[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
                       return krmessages::setDrumSet (drum);
                   },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x19, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7 }) },
        WireCase { "ImportState", [] { return buildFixedRequest (CMD_IMPORT_STATE, SUB_SET, { 1 }); },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x75, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "StoredPresetPartTwoOfPresetNine", [] { return krmessages::getPreset (kr916Model(), 9)[2]; },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x00, 9, 2, 0, 0, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "CurrentPresetPartOne", [] { return krmessages::getCurrentPreset (kr580mk2Model())[1]; },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0C, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "RenameWithFiveNameBytes",
                   [] {
                       // The array has no terminator; the count of 5 ends the name, and the rest
                       // of the name field is filled with zeros.
                       const uint8_t name[] = { 'C', 'L', 'E', 'A', 'N' };
                       return krmessages::setPresetName (kr916Model(), 4, name, 5);
                   },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x12, 0x01, 4, 'C', 'L', 'E', 'A', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7 }) },
        WireCase { "Exchange", [] { return buildFixedRequest (CMD_SWAP_PRESET, SUB_SET, { 3, 7 }); },
                   bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x06, 0x01, 3, 7, 0, 0, 0, 0, 0, 0, 0xF7 }) }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct LengthCase
{
    const char* name;
    std::function<size_t()> length;
    size_t expected;
};

class SecondGenLengths : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P (SecondGenLengths, MessageHasItsLength)
{
    EXPECT_EQ (GetParam().length(), GetParam().expected);
}

// Gives the length of the one chunk that starts at offset, which must be below total. The
// payload's value does not matter; last, when given, receives the builder's flag.
size_t chunkLength (unsigned total, uint32_t offset, bool* last = nullptr)
{
    std::vector<uint8_t> payload (total, 0x55);
    uint8_t message[maxChunkMessageLength] {};
    ChunkHeader h;
    h.kind = 1;
    h.offset = offset;
    h.total = total;
    bool isLast = false;
    const int n = buildChunkMessage (message, h, payload.data(), total, isLast);
    if (last != nullptr)
        *last = isLast;
    return static_cast<size_t> (n);
}

size_t systemSetLength (const DeviceModel& m)
{
    const Bytes block (static_cast<size_t> (m.systemSetSize), 0x7F);
    return krmessages::setSystemSet (block.data(), m.systemSetSize).size();
}

size_t midiSetLength (const DeviceModel& m)
{
    const Bytes table (static_cast<size_t> (m.midiTableSize), 1);
    return krmessages::setMidiSet (table.data(), m.midiTableSize).size();
}

// A preset goes out as three messages, one per part; only the last one is measured.
size_t presetWriteLength (const DeviceModel& m)
{
    const Bytes preset (static_cast<size_t> (m.presetSize()), 0x42);
    const auto messages = krmessages::writePreset (m, CMD_PRESET, 5, preset.data());
    EXPECT_EQ (messages.size(), 3u);
    return messages.back().size();
}

// Each length is six bytes in front, the data and a closing F7. A full chunk has 12 + 136 = 148
// bytes, packed into 170, so 177. Paired data take three bytes for two: a KR916 part of 140 bytes
// becomes 210 and, with two further data bytes, 219; a KR580MK2 part of 126 becomes 189 and then
// 198. System settings take 12 words on both models: 36 + 7 = 43.
INSTANTIATE_TEST_SUITE_P (
    Lengths, SecondGenLengths,
    ::testing::Values (LengthCase { "FullChunk", [] { return chunkLength (8192, 0); }, 177 },
                       LengthCase { "SingleChunkOf128", [] { return chunkLength (128, 0); }, 167 },
                       LengthCase { "LastChunkOfAModel", [] { return chunkLength (8192, 8160); }, 58 },
                       LengthCase { "BlockMessage", [] { return buildBlockMessage (CMD_BOOT_PICTURE, Bytes (blockSize).data()).size(); }, 205 },
                       LengthCase { "KR916SystemSettings", [] { return systemSetLength (kr916Model()); }, 43 },
                       LengthCase { "KR580MK2SystemSettings", [] { return systemSetLength (kr580mk2Model()); }, 43 },
                       LengthCase { "KR916ControllerTable", [] { return midiSetLength (kr916Model()); }, 92 },
                       LengthCase { "KR580MK2ControllerTable", [] { return midiSetLength (kr580mk2Model()); }, 99 },
                       LengthCase { "KR916PresetPart", [] { return presetWriteLength (kr916Model()); }, 219 },
                       LengthCase { "KR580MK2PresetPart", [] { return presetWriteLength (kr580mk2Model()); }, 198 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SecondGenChunks, ModelDataGoesInSixtyOnePiecesAndOnlyTheLastSaysSo)
{
    int pieces = 0;
    int lastFlags = 0;
    // 60 steps of 136 reach 8160, where 32 bytes are left, so the flag must come with the 61st
    // piece and with no other.
    for (uint32_t offset = 0; offset < 8192; offset += maxChunkData)
    {
        bool last = false;
        chunkLength (8192, offset, &last);
        ++pieces;
        lastFlags += last ? 1 : 0;
        EXPECT_EQ (last, offset == 8160u);
    }
    EXPECT_EQ (pieces, 61);
    EXPECT_EQ (lastFlags, 1);
}

TEST (SecondGenChunks, PackingAndUnpackingGiveEveryBlockBack)
{
    // The fixed seed gives the same blocks in each run, so a failing length can be repeated.
    juce::Random random (11);
    // 148 is the size of a full chunk before packing, 12 header and 136 data bytes. The lengths up
    // to it include the empty block and each remainder by 7.
    for (int n = 0; n <= 148; ++n)
    {
        Bytes block (static_cast<size_t> (n));
        for (auto& b : block)
            b = static_cast<uint8_t> (random.nextInt (256));
        ASSERT_EQ (unpacked (packed (block), n), block) << n;
    }
}

TEST (SecondGenSystemBlock, KR916SendsItsOddBlockAsTwelveWordsEndingInZero)
{
    // The vector holds exactly 23 bytes, so the 24th has to be supplied by setSystemSet and not by
    // the input.
    Bytes block (23, 0x7F);
    const auto message = krmessages::setSystemSet (block.data(), 23);
    ASSERT_EQ (message.size(), 43u);
    Bytes back (24);
    wordsFrom7Bit (message.data() + 6, back.data(), 24);
    // Byte 22 is the high half of the last word and byte 23 the filler in its low half, so the
    // filler must not displace real data.
    EXPECT_EQ (back[22], 0x7F);
    EXPECT_EQ (back[23], 0x00);
}
} // namespace
