#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/core/Singleton.h"

/** The TVB-550's impulse-response packets: 128-byte messages of the dialect.

    A transfer of 2,048 float32 samples (8,192 bytes, little-endian, last sample first) is a
    start packet, 84 data packets, a summary packet and an end packet: 87 packets.

    Data packet: byte 7 = 58, bytes 8-10 the offset of its data in the sample block as three
    7-bit groups, 11-24 the high bits of its 14 groups of 7 bytes (bit 6 for a group's first
    byte down to bit 0 for its seventh), 25-122 the low 7 bits of the 98 bytes, 123-124 the
    14 low bits of the 16-bit sum of the 98 bytes, 125-126 the packet index.
    Summary: 58 7F 7F 7F, 11-14 the transfer total as four 7-bit groups, 25 the slot, 125-126
    the number of data packets. Start: 50 00 00 00 and the slot at 11. End: 50 7F 7F 7F.
    The transfer total is the sum, over every group of every data packet, of that packet's
    running 16-bit sum after the group.

    Stateless; one process-wide instance. Any thread.
*/
class IRPacketBuilder : public Singleton<IRPacketBuilder>
{
public:
    static constexpr int packetLength = 128;
    static constexpr int sampleCount = 2048;
    static constexpr int sampleBlockBytes = sampleCount * 4;
    static constexpr int groupBytes = 7;
    static constexpr int groupsPerPacket = 14;
    static constexpr int dataBytesPerPacket = groupBytes * groupsPerPacket;   // 98
    static constexpr int dataPacketCount = (sampleBlockBytes + dataBytesPerPacket - 1) / dataBytesPerPacket;   // 84
    static constexpr int packetCount = dataPacketCount + 3;   // start, data, summary, end
    static constexpr int transferBytes = packetCount * packetLength;

    /** Positions within a packet. */
    static constexpr int offsetAt = 8;
    static constexpr int slotAt = 11;
    static constexpr int highBitsAt = 11;
    static constexpr int totalAt = 11;
    static constexpr int dataAt = 25;
    static constexpr int summarySlotAt = 25;
    static constexpr int sumAt = 123;
    static constexpr int indexAt = 125;

    /** The offset value 7F 7F 7F that marks summary, end and download-request packets. */
    static constexpr uint8_t markerByte = 0x7F;

    /** Appends the start packet, the data packets, the summary packet and the end packet of
        `count` samples (2,048; larger counts are cut) for `slot` to `out`. The name is not
        sent. */
    void buildTransfer (std::vector<uint8_t>& out, const juce::String& name, const float* samples, int slot, int count) const;

    /** The 128-byte download request for a slot: 59 7F 7F 7F slot, zeros, F7. */
    static std::vector<uint8_t> buildDownloadRequest (int slot);

    /** What a received packet is. */
    enum class PacketKind
    {
        invalid,   ///< not a 128-byte packet of the dialect
        start,
        data,
        summary,
        end,
        downloadRequest,
        other
    };

    /** Tells a 128-byte message apart by byte 7 and the offset bytes. */
    static PacketKind classify (const uint8_t* packet, int size) noexcept;

    /** A decoded data packet. */
    struct DataPacket
    {
        int offset = 0;                                  ///< byte offset in the sample block
        int index = 0;                                   ///< packet index
        std::array<uint8_t, dataBytesPerPacket> bytes {};
        bool sumMatches = false;                         ///< the sum bytes agree with the decoded bytes
    };

    /** Decodes a data packet (classify gave `data`). */
    static DataPacket decodeDataPacket (const uint8_t* packet) noexcept;

private:
    friend class Singleton<IRPacketBuilder>;
    IRPacketBuilder() = default;
    ~IRPacketBuilder() = default;
};
