#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Wire form shared by KR58, KR58MK2, KR212, KR580MK2 and KR916: the fixed header, the
    command and sub-command bytes, the two payload codecs, the chunk header of chunked
    transfers and the 205-byte block message.

    Everything here is a pure function of its arguments; the protocol objects build their
    messages with it and the simulated device decodes them with it. Callers size the output
    buffers as each function says: none of them checks its buffers.
*/
namespace sysex
{
/** Bytes 0-3 of every request and reply; the two short queries carry their query byte
    at position 3 instead of 0x70. */
inline constexpr uint8_t start = 0xF0;
inline constexpr uint8_t end = 0xF7;
inline constexpr uint8_t maker = 0x43;
inline constexpr uint8_t family = 0x58;
inline constexpr uint8_t commandFrame = 0x70;

/** Query bytes of the two 5-byte queries. */
inline constexpr uint8_t queryDeviceInfo = 0x00;
inline constexpr uint8_t queryNeuralGeneration = 0x60;

/** Exact lengths of the two replies recognised by length alone. */
inline constexpr int deviceInfoReplyLength = 45;
inline constexpr int neuralGenerationReplyLength = 37;

/** Positions inside a message (byte 0 is F0). */
inline constexpr int commandIndex = 4;
inline constexpr int subCommandIndex = 5;
inline constexpr int payloadIndex = 6;

/** Byte 5: what a message is. */
enum SubCommand : uint8_t
{
    SUB_GET = 0x00,
    SUB_SET = 0x01,
    SUB_DATA = 0x02,
    SUB_ACK = 0x03
};

/** Byte 4: the command. Byte 6 of a device notification (command 7E) uses the same values. */
enum Command : uint8_t
{
    CMD_TEMPO = 0x03,
    CMD_CPU_LOAD = 0x05,
    CMD_SWAP_PRESET = 0x06,
    CMD_COPY_PRESET = 0x07,
    CMD_PASTE_IR = 0x08,
    CMD_IR_ENTRY = 0x09,
    CMD_PRESET = 0x0B,
    CMD_CURRENT_PRESET = 0x0C,
    CMD_MODULE_LINK = 0x0D,
    CMD_MIDI_TABLE = 0x0F,
    CMD_IR_SAMPLES = 0x10,
    CMD_IR_CURVE = 0x11,
    CMD_PRESET_NAME = 0x12,
    CMD_PEDAL = 0x13,
    CMD_SYSTEM = 0x14,
    CMD_DEVICE_STATE = 0x15,
    CMD_DELETE_IR = 0x16,
    CMD_USER_FACTORY = 0x17,
    CMD_LOOPER = 0x18,
    CMD_DRUM = 0x19,
    CMD_NEURAL_SLOT = 0x58,
    CMD_BOOT_PICTURE = 0x61,
    CMD_APP_VERSION = 0x62,
    CMD_COLLECTION_SAMPLES = 0x6A,
    CMD_COLLECTION_CURVE = 0x6B,
    CMD_COLLECTION_ENTRY = 0x6C,
    CMD_DELETE_COLLECTION = 0x6D,
    CMD_APPLY_COLLECTION = 0x6E,
    CMD_IMPORT_STATE = 0x75,
    CMD_FACTORY_RESTORE = 0x7B,
    CMD_QUERY_7C = 0x7C,
    CMD_NOTIFICATION = 0x7E
};

/** Lengths of the fixed forms. */
inline constexpr int queryLength = 5;
inline constexpr int plainRequestLength = 7;
inline constexpr int fixedRequestLength = 15;
inline constexpr int fixedArgumentCount = 8;
inline constexpr int notificationLength = 15;

/** One message as bytes, F0 to F7. */
using Bytes = std::vector<uint8_t>;

//==============================================================================
// Byte-pair codec: every pair (high byte first) travels as three 7-bit bytes.

/** Codes n bytes (n even; an odd n reads one byte past the input) into 3 x ((n + 1) / 2)
    septets; returns that count. */
int wordsTo7Bit (const uint8_t* in, uint8_t* out, int n);

/** Decodes 3 x ((n + 1) / 2) septets into 2 x ((n + 1) / 2) bytes; returns n. */
int wordsFrom7Bit (const uint8_t* in, uint8_t* out, int n);

/** Number of wire bytes that n bytes take in the pair codec. */
constexpr int wordsWireLength (int n) noexcept { return 3 * ((n + 1) / 2); }

//==============================================================================
// 8-to-7 packing: the input is one least-significant-bit-first stream cut into septets.

/** Packs n bytes into (8n + 6) / 7 septets; returns that count. */
unsigned bytesTo7Bit (const uint8_t* in, uint8_t* out, unsigned n);

/** Unpacks n bytes from (8n + 6) / 7 septets; returns n (nothing is written when n <= 0). */
int bytesFrom7Bit (const uint8_t* in, uint8_t* out, int n);

/** Number of septets that n packed bytes take. */
constexpr unsigned packedLength (unsigned n) noexcept { return (8u * n + 6u) / 7u; }

//==============================================================================
/** The 12-byte head of every chunk of a chunked transfer (integers little-endian). */
struct ChunkHeader
{
    uint8_t bank = 0;    ///< neural-model bank (always 0)
    uint8_t slot = 0;    ///< neural-model slot
    uint8_t kind = 0;    ///< 1 model data, 2/4 info request, 3/5 info write, 6 delete
    uint8_t subKind = 0; ///< model kind of a data upload, else 0
    uint32_t offset = 0; ///< offset of this chunk's data in the whole payload
    uint32_t total = 0;  ///< length of the whole payload

    static constexpr int size = 12;

    /** Writes the 12 bytes. */
    void write (uint8_t* out) const noexcept;

    /** Reads 12 bytes. */
    static ChunkHeader read (const uint8_t* in) noexcept;
};

/** Most data bytes one chunk carries. */
inline constexpr unsigned maxChunkData = 136;

/** Capacity a chunk message needs: 6 frame bytes, a full packed chunk, F7. */
inline constexpr int maxChunkMessageLength = 7 + static_cast<int> (packedLength (ChunkHeader::size + maxChunkData));

/** Builds one chunk message into out (bytes 0-5, the caller's frame, are kept; out holds
    maxChunkMessageLength bytes). When the header's offset is 0 the total becomes
    payloadLength, otherwise the header's total stands. Returns the message length and sets
    isLast when this chunk ends the payload. */
int buildChunkMessage (uint8_t* out, const ChunkHeader& header, const uint8_t* payload, unsigned payloadLength,
                       bool& isLast);

//==============================================================================
/** The 132-byte block of sample, curve and picture transfers: 4 addressing bytes and 128
    data bytes, coded as 66 pairs from byte 6 of a 205-byte message. */
inline constexpr int blockSize = 132;
inline constexpr int blockDataSize = 128;
inline constexpr int blockMessageLength = 205;

/** Builds a 205-byte block message: F0 43 58 70 cmd 01, the pair-coded block, F7. */
Bytes buildBlockMessage (uint8_t command, const uint8_t* block);

//==============================================================================
/** F0 43 58 q F7. */
Bytes buildQuery (uint8_t query);

/** F0 43 58 70 cmd 00 F7. */
Bytes buildPlainRequest (uint8_t command);

/** F0 43 58 70 cmd sub a1..a8 F7 (15 bytes); arguments beyond those given are 0. */
Bytes buildFixedRequest (uint8_t command, uint8_t sub, std::initializer_list<uint8_t> arguments = {});

/** F0 43 58 70 cmd sub, payload, F7. */
Bytes buildPayloadMessage (uint8_t command, uint8_t sub, const uint8_t* payload, size_t length);

/** True when data is at least minLength bytes and bytes 4 and 5 are command and sub. */
bool isMessage (const uint8_t* data, int size, uint8_t command, uint8_t sub, int minLength) noexcept;

} // namespace sysex
