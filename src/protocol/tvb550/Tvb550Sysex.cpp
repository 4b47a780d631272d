/*
 * Builds the program's outgoing messages as byte vectors and recognises incoming ones by header,
 * length and command byte. The command requests go through buildMessage, which starts from framed,
 * appends the command and payload cut to seven bits, and closes with F7. The two identity messages
 * call framed directly, because they carry no command byte. No state is kept between calls.
 */
#include "protocol/tvb550/Tvb550Sysex.h"

#include <algorithm>

namespace tvb550
{
namespace
{
constexpr uint8_t low7 (int value) noexcept { return static_cast<uint8_t> (value & dataMask); }

Bytes framed (uint8_t kind)
{
    Bytes m (header, header + headerLength);
    // Byte 6 is the last header byte, so overwriting it turns the common header into an identity
    // header without a second table.
    m[kindAt] = kind;
    return m;
}
} // namespace

Bytes buildMessage (uint8_t command, std::initializer_list<uint8_t> payload)
{
    return buildMessage (command, payload, nullptr, 0);
}

Bytes buildMessage (uint8_t command, std::initializer_list<uint8_t> lead, const uint8_t* data, int count)
{
    auto m = framed (dialectKind);
    // The 2 stands for the command byte and F7. A preset write needs 7 + 2 + 1 + 103 = 113 bytes.
    m.reserve (static_cast<size_t> (headerLength + 2 + static_cast<int> (lead.size()) + std::max (0, count)));
    m.push_back (low7 (command));

    for (auto b : lead)
        m.push_back (low7 (b));

    // Preset bytes may come from a file: a byte with its top bit set would end the
    // system-exclusive message early on the wire.
    for (int i = 0; data != nullptr && i < count; ++i)
        m.push_back (low7 (data[i]));

    m.push_back (sysexEnd);
    return m;
}

Bytes deviceInfoQuery()
{
    auto m = framed (identityQueryKind);
    m.push_back (0x00);
    m.push_back (0x00);
    m.push_back (sysexEnd);
    return m;
}

Bytes versionMessage (int a, int b, int c, int d)
{
    auto m = framed (identityQueryKind);
    for (int part : { a, b, c, d })
        m.push_back (low7 (part));
    m.push_back (sysexEnd);
    return m;
}

Bytes getDeviceStateRequest() { return buildMessage (CMD_GET_DEVICE_STATE, { 0 }); }

Bytes getPresetRequest (int n) { return buildMessage (CMD_GET_PRESET, { low7 (n) }); }

Bytes getCurrentPresetRequest() { return buildMessage (CMD_GET_CURRENT_PRESET, { 0 }); }

Bytes swapPresetsRequest (int a, int b) { return buildMessage (CMD_SWAP_PRESETS, { low7 (a), low7 (b) }); }

Bytes writePresetRequest (int slot, const uint8_t* preset)
{
    // The length is fixed here, so preset must point to at least 103 readable bytes.
    return buildMessage (CMD_WRITE_PRESET, { low7 (slot) }, preset, presetSize);
}

Bytes irSlotSavedRequest (int currentPreset, int slot)
{
    return buildMessage (CMD_IR_SLOT_SAVED, { low7 (currentPreset), low7 (slot) });
}

Bytes irNameRequest (bool stored, int slot, const uint8_t* encodedName)
{
    return buildMessage (stored ? CMD_STORED_IR_NAME : CMD_CURRENT_IR_NAME, { low7 (slot) }, encodedName,
                         irNameMessageBytes);
}

Bytes tempoRequest (int high, int low) { return buildMessage (CMD_TEMPO, { 0, low7 (high), low7 (low) }); }

bool isMessage (const uint8_t* data, int size, int length, uint8_t command) noexcept
{
    // The test against commandAt keeps byte 7 from being read when a caller passes a length of 7
    // or less.
    return data != nullptr && size == length && size > commandAt && data[commandAt] == command;
}

bool hasDialectHeader (const uint8_t* data, int size) noexcept
{
    if (data == nullptr || size < headerLength + 1 || data[size - 1] != sysexEnd)
        return false;

    // Byte 6 is compared as well, so an identity reply, which has 10 there, gives false. The
    // shortest match is the header plus F7, so a true result does not promise a command byte.
    return std::equal (header, header + headerLength, data);
}
} // namespace tvb550
