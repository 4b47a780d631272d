/*
 * Packs float samples into the run of 128-byte messages that carries an impulse response, and
 * recognises and unpacks such messages on the way back. buildTransfer lays the samples out as
 * bytes, cuts them into blocks of 98 and splits each byte into its low 7 bits and a collected high
 * bit, because SysEx data bytes must stay below 0x80. While doing so it gathers the packet sums
 * and the transfer total that the summary packet reports. For incoming messages, classify comes
 * first, and decodeDataPacket takes only what it called data. Nothing is kept between calls.
 */
#include "protocol/tvb550/IRPacketBuilder.h"

#include <algorithm>
#include <cstring>

#include "protocol/tvb550/Tvb550Sysex.h"

namespace
{
constexpr int bitsPerGroup = 7;
constexpr uint8_t low7Mask = 0x7F;
constexpr uint8_t highBit = 0x80;
constexpr uint32_t sum16Mask = 0xFFFF;
constexpr int sumBits = 14;
constexpr int totalGroups = 4;

using Packet = std::array<uint8_t, IRPacketBuilder::packetLength>;

// Everything but the header, command and end byte starts as zero, so a field the caller doesn't
// set is sent as 0.
Packet emptyPacket (uint8_t command)
{
    Packet p {};
    std::copy (tvb550::header, tvb550::header + tvb550::headerLength, p.begin());
    p[tvb550::commandAt] = command;
    p[IRPacketBuilder::packetLength - 1] = tvb550::sysexEnd;
    return p;
}

void putMarker (Packet& p)
{
    for (int i = 0; i < 3; ++i)
        p[static_cast<size_t> (IRPacketBuilder::offsetAt + i)] = IRPacketBuilder::markerByte;
}

// Most significant group first. The last data offset, 8134, becomes 00 3F 46: 8134 >> 14 is 0,
// 8134 >> 7 is 63, and 70 remains.
void put21 (Packet& p, int at, int value)
{
    p[static_cast<size_t> (at)] = static_cast<uint8_t> ((value >> (2 * bitsPerGroup)) & low7Mask);
    p[static_cast<size_t> (at + 1)] = static_cast<uint8_t> ((value >> bitsPerGroup) & low7Mask);
    p[static_cast<size_t> (at + 2)] = static_cast<uint8_t> (value & low7Mask);
}

void put14 (Packet& p, int at, int value)
{
    p[static_cast<size_t> (at)] = static_cast<uint8_t> ((value >> bitsPerGroup) & low7Mask);
    p[static_cast<size_t> (at + 1)] = static_cast<uint8_t> (value & low7Mask);
}

void append (std::vector<uint8_t>& out, const Packet& p)
{
    out.insert (out.end(), p.begin(), p.end());
}

bool hasMarker (const uint8_t* p) noexcept
{
    return p[IRPacketBuilder::offsetAt] == IRPacketBuilder::markerByte
           && p[IRPacketBuilder::offsetAt + 1] == IRPacketBuilder::markerByte
           && p[IRPacketBuilder::offsetAt + 2] == IRPacketBuilder::markerByte;
}
} // namespace

// Appends to out without clearing it. The number of data packets follows count: 2,048 samples give
// 84, 100 samples (400 bytes) give 5, and 0 gives none, leaving start, summary and end. Null
// samples with a positive count are sent as zeros.
void IRPacketBuilder::buildTransfer (std::vector<uint8_t>& out, const juce::String&, const float* samples, int slot,
                                     int count) const
{
    // This limit also protects the buffer below: at 8,192 bytes the last packet starts at 8134 and
    // ends at 8232, exactly the size of work.
    count = juce::jlimit (0, sampleCount, count);
    const int blockBytes = count * static_cast<int> (sizeof (float));

    // Zero padding past the block: the last data packet carries 40 zero bytes.
    std::vector<uint8_t> work (static_cast<size_t> (dataPacketCount * dataBytesPerPacket), 0);
    if (samples != nullptr && blockBytes > 0)
        for (int i = 0; i < count; ++i)
        {
            uint32_t bits = 0;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            std::memcpy (work.data() + static_cast<size_t> (i) * sizeof (bits), &bits, sizeof (bits));
        }

    out.reserve (out.size() + static_cast<size_t> (transferBytes));

    auto start = emptyPacket (tvb550::CMD_IR_CONTROL);
    start[slotAt] = static_cast<uint8_t> (slot & low7Mask);
    append (out, start);

    uint32_t total = 0;
    int packets = 0;

    for (int offset = 0; offset < blockBytes; offset += dataBytesPerPacket, ++packets)
    {
        auto p = emptyPacket (tvb550::CMD_IR_DATA);
        uint32_t sum = 0;

        for (int g = 0; g < groupsPerPacket; ++g)
        {
            uint8_t high = 0;
            for (int j = 0; j < groupBytes; ++j)
            {
                const uint8_t b = work[static_cast<size_t> (offset + g * groupBytes + j)];
                p[static_cast<size_t> (dataAt + g * groupBytes + j)] = b & low7Mask;
                // Byte j of a group puts its top bit into bit 6 - j. A group 80 01 FF 00 00 00 00
                // is sent as 00 01 7F 00 00 00 00 with high bits 0x50.
                if ((b & highBit) != 0)
                    high = static_cast<uint8_t> (high | (1u << (groupBytes - 1 - j)));
                sum = (sum + b) & sum16Mask;
            }

            p[static_cast<size_t> (highBitsAt + g)] = high;
            // Has to stay inside the group loop, as the total takes the running sum after each
            // group. With 98 bytes of value 1 the sums run 7, 14, up to 98, and the packet adds
            // 735, not 98.
            total += sum;
        }

        put21 (p, offsetAt, offset);
        // Only 14 bits of the sum are sent. 98 bytes of 0xFF sum to 24990, which goes out as 24990
        // - 16384 = 8606, or 43 1E.
        put14 (p, sumAt, static_cast<int> (sum));
        put14 (p, indexAt, packets);
        append (out, p);
    }

    auto summary = emptyPacket (tvb550::CMD_IR_DATA);
    putMarker (summary);
    for (int i = 0; i < totalGroups; ++i)
        summary[static_cast<size_t> (totalAt + i)] =
            static_cast<uint8_t> ((total >> ((totalGroups - 1 - i) * bitsPerGroup)) & low7Mask);
    summary[summarySlotAt] = static_cast<uint8_t> (slot & low7Mask);
    // After the loop, packets is one past the last index, which makes it the count of data
    // packets.
    put14 (summary, indexAt, packets);
    append (out, summary);

    auto end = emptyPacket (tvb550::CMD_IR_CONTROL);
    putMarker (end);
    append (out, end);
}

std::vector<uint8_t> IRPacketBuilder::buildDownloadRequest (int slot)
{
    auto p = emptyPacket (tvb550::CMD_IR_DOWNLOAD);
    putMarker (p);
    p[slotAt] = static_cast<uint8_t> (slot & low7Mask);
    return { p.begin(), p.end() };
}

// Size is tested before the last byte is read. Summary and data share a command, as do start and
// end, and only the marker separates them; a data offset can't be mistaken for it, since offsets
// up to 8134 begin with 0.
IRPacketBuilder::PacketKind IRPacketBuilder::classify (const uint8_t* p, int size) noexcept
{
    if (p == nullptr || size != packetLength || p[0] != tvb550::sysexStart || p[packetLength - 1] != tvb550::sysexEnd)
        return PacketKind::invalid;

    switch (p[tvb550::commandAt])
    {
        case tvb550::CMD_IR_DATA:
            return hasMarker (p) ? PacketKind::summary : PacketKind::data;
        case tvb550::CMD_IR_CONTROL:
            return hasMarker (p) ? PacketKind::end : PacketKind::start;
        case tvb550::CMD_IR_DOWNLOAD:
            return PacketKind::downloadRequest;
        default:
            return PacketKind::other;
    }
}

// Reads 128 bytes without checking pointer or size, so classify must have accepted the packet.
// Offset can still reach 2,097,151 and index 16,383, so a caller has to check them against the
// block before placing the bytes.
IRPacketBuilder::DataPacket IRPacketBuilder::decodeDataPacket (const uint8_t* p) noexcept
{
    DataPacket d;
    // Only the low 7 bits of each offset byte count: a byte with its top bit set cannot
    // make the offset larger than the format allows.
    d.offset = ((p[offsetAt] & low7Mask) << (2 * bitsPerGroup)) | ((p[offsetAt + 1] & low7Mask) << bitsPerGroup)
               | (p[offsetAt + 2] & low7Mask);
    d.index = ((p[indexAt] & low7Mask) << bitsPerGroup) | (p[indexAt + 1] & low7Mask);

    uint32_t sum = 0;
    for (int g = 0; g < groupsPerPacket; ++g)
    {
        const uint8_t high = p[highBitsAt + g];
        for (int j = 0; j < groupBytes; ++j)
        {
            const int at = g * groupBytes + j;
            uint8_t b = p[dataAt + at] & low7Mask;
            if ((high & (1u << (groupBytes - 1 - j))) != 0)
                b = static_cast<uint8_t> (b | highBit);
            d.bytes[static_cast<size_t> (at)] = b;
            sum = (sum + b) & sum16Mask;
        }
    }

    // The decoded sum is cut to 14 bits to match what was sent; a full sum of 24990 is compared as
    // 8606. A mismatch is only flagged, and the bytes are returned either way.
    const uint32_t sent = (static_cast<uint32_t> (p[sumAt] & low7Mask) << bitsPerGroup) | (p[sumAt + 1] & low7Mask);
    d.sumMatches = (sum & ((1u << sumBits) - 1)) == sent;
    return d;
}
