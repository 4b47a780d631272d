#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

/** The TVB-550's own system-exclusive dialect: every message is F0 00 11 22 66 00 70,
    a command byte, raw 7-bit payload bytes and F7. There is no packing or checksum outside
    the impulse-response packets, and replies are told apart by their exact length and one
    tested byte. The device-information query and its reply are the only messages whose
    byte 6 differs (00 in the query, 10 in the reply).

    Everything here is pure: byte builders and recognisers, usable on any thread.
*/
namespace tvb550
{
using Bytes = std::vector<uint8_t>;

/** The seven bytes that head every message of the dialect. */
inline constexpr uint8_t header[] = { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70 };
inline constexpr int headerLength = 7;

/** Positions within a message (byte 0 is F0). */
inline constexpr int kindAt = 6;      ///< 70 in every message but the identity exchange
inline constexpr int commandAt = 7;
inline constexpr int payloadAt = 8;

inline constexpr uint8_t sysexStart = 0xF0;
inline constexpr uint8_t sysexEnd = 0xF7;
inline constexpr uint8_t dialectKind = 0x70;
inline constexpr uint8_t identityQueryKind = 0x00;
inline constexpr uint8_t identityReplyKind = 0x10;

/** Payload bytes are 7-bit; anything above is cut to its low seven bits before sending. */
inline constexpr uint8_t dataMask = 0x7F;

/** Command bytes. */
enum Command : uint8_t
{
    CMD_PRESET_REPLY = 0x06,          ///< device: a stored preset (answer to 07)
    CMD_GET_PRESET = 0x07,            ///< program: stored preset n
    CMD_WRITE_PRESET = 0x0E,          ///< program: write a preset; device: its acknowledgement or a preset it stored
    CMD_CURRENT_PRESET = 0x12,        ///< device: the current preset
    CMD_GET_CURRENT_PRESET = 0x13,    ///< program: the current preset
    CMD_TEMPO = 0x17,                 ///< program: tempo nibbles
    CMD_DEVICE_STATE_REPLY = 0x18,    ///< device: the 7-byte device state (answer to 19)
    CMD_GET_DEVICE_STATE = 0x19,      ///< program: the device state
    CMD_STORED_IR_NAME = 0x23,        ///< program: impulse-response name of a stored preset
    CMD_CURRENT_IR_NAME = 0x26,       ///< program: impulse-response name of the current preset
    CMD_IR_SLOT_SAVED = 0x29,         ///< program: current preset number and the slot just saved to
    CMD_SWAP_PRESETS = 0x2C,          ///< both: exchange two stored presets / its acknowledgement
    CMD_IR_CONTROL = 0x50,            ///< impulse-response start and end packets
    CMD_IR_DATA = 0x58,               ///< impulse-response data and summary packets
    CMD_IR_DOWNLOAD = 0x59            ///< program: send me the impulse response of a slot
};

/** Exact lengths (F0 and F7 included). */
inline constexpr int requestLength = 10;            ///< the short requests (07, 13, 19) and the 0E acknowledgement
inline constexpr int deviceInfoReplyLength = 48;
inline constexpr int deviceStateReplyLength = 17;
inline constexpr int presetMessageLength = 113;     ///< 06, 0E, 12 with a preset
inline constexpr int swapMessageLength = 11;        ///< 2C both ways, 29
inline constexpr int tempoMessageLength = 12;       ///< 17 from the program, tempo from the device
inline constexpr int moduleMessageLength = 19;      ///< one effect module changed on the device
inline constexpr int ampMessageLength = 21;         ///< amplifier, cabinet and microphone; also 23 / 26 from the program
inline constexpr int irPacketLength = 128;
inline constexpr int irAckLength = 13;
inline constexpr int versionReplyLength = 9;
inline constexpr int versionMessageLength = 12;
inline constexpr int controlChangeLength = 3;

/** Device-information reply: firmware text at 7-38, device name at 39-46. */
inline constexpr int deviceInfoFirmwareAt = 7;
inline constexpr int deviceInfoFirmwareLength = 32;
inline constexpr int deviceInfoNameAt = 39;
inline constexpr int deviceInfoNameLength = 8;

/** Device-state reply: the 7 bytes start at 9. */
inline constexpr int deviceStateAt = 9;

/** 113-byte preset messages: byte 8 the slot, 9-111 the preset. */
inline constexpr int presetSlotAt = 8;
inline constexpr int presetBytesAt = 9;

/** Size of a preset on the wire and in the device state. */
inline constexpr int presetSize = 103;

/** Size of an encoded impulse-response name (count byte and ten codes). */
inline constexpr int irNameMessageBytes = 11;

/** Acknowledgement of an impulse-response packet: byte 11 is "v" or "f". */
inline constexpr int irAckFlagAt = 11;
inline constexpr uint8_t irAckStored = 0x76;    // 'v'
inline constexpr uint8_t irAckFollowing = 0x66; // 'f'

/** The application-version reply: byte 7 = 0 refuses the program. */
inline constexpr int versionVerdictAt = 7;

//==============================================================================
/** header, command, payload (each byte cut to 7 bits), F7. */
Bytes buildMessage (uint8_t command, std::initializer_list<uint8_t> payload);

/** header, command, the leading payload bytes, then `count` bytes from `data`, F7. */
Bytes buildMessage (uint8_t command, std::initializer_list<uint8_t> lead, const uint8_t* data, int count);

/** F0 00 11 22 66 00 00 00 00 F7. */
Bytes deviceInfoQuery();

/** F0 00 11 22 66 00 00 a b c d F7: the application version. */
Bytes versionMessage (int a, int b, int c, int d);

/** 19 00: the device state. */
Bytes getDeviceStateRequest();

/** 07 n: stored preset n. */
Bytes getPresetRequest (int n);

/** 13 00: the current preset. */
Bytes getCurrentPresetRequest();

/** 2C a b: exchange stored presets a and b. */
Bytes swapPresetsRequest (int a, int b);

/** 0E slot, the 103 preset bytes. */
Bytes writePresetRequest (int slot, const uint8_t* preset);

/** 29 current slot: the current preset number and the slot just saved to. */
Bytes irSlotSavedRequest (int currentPreset, int slot);

/** 26 (current) or 23 (stored) slot, the 11 bytes of an encoded impulse-response name. */
Bytes irNameRequest (bool stored, int slot, const uint8_t* encodedName);

/** 17 00 high low: the tempo as two nibbles. */
Bytes tempoRequest (int high, int low);

//==============================================================================
/** True when the message is exactly `length` bytes long and byte 7 is `command`. */
bool isMessage (const uint8_t* data, int size, int length, uint8_t command) noexcept;

/** True for a framed message of the dialect: F0 ... F7 with the dialect's header. */
bool hasDialectHeader (const uint8_t* data, int size) noexcept;
} // namespace tvb550
