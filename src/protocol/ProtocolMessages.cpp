/*
 * Builds outgoing SysEx messages from plain arguments and unpacks pedal replies and text that come
 * back. Short requests go through the shared builders, while whole presets and the neural slot
 * request are assembled by hand because their data is encoded straight into the message. A model
 * with several parts per preset gets one message per part, in part order. No state is kept between
 * calls, and most functions read a fixed or given number of bytes from the caller's pointer
 * without checking it.
 */
#include "protocol/ProtocolMessages.h"

#include <algorithm>

using namespace sysex;

namespace krmessages
{
namespace
{
constexpr int versionParts = 4;
constexpr uint8_t nibbleMask = 0x0F;
constexpr int pedalMessageBytes = 12;
// Five pedal bytes, two of which travel as two nibbles each: 3 + 2 x 2 = 7. The long form adds the
// type byte and four more, giving 12.
constexpr int shortPedalMessageBytes = 7;
constexpr int shortPedalBytes = 5;
constexpr int moduleOrderBytes = 12;
constexpr int looperPadding = 4;
constexpr uint8_t neuralRequestCommandSub = SUB_GET;
} // namespace

Bytes applicationVersion (const juce::String& version)
{
    const auto parts = juce::StringArray::fromTokens (version, ".", "");
    // "1.2.3" has three tokens and yields an empty result. An empty or non-numeric token counts as
    // 0, and the casts below keep only the low eight bits, so a part has to lie in 0-127 to be a
    // valid SysEx data byte.
    if (parts.size() != versionParts)
        return {};

    return buildFixedRequest (CMD_APP_VERSION, SUB_SET,
                              { static_cast<uint8_t> (parts[0].getIntValue()), static_cast<uint8_t> (parts[1].getIntValue()),
                                static_cast<uint8_t> (parts[2].getIntValue()), static_cast<uint8_t> (parts[3].getIntValue()) });
}

Bytes setDeviceState (uint8_t preset, uint8_t module)
{
    return buildFixedRequest (CMD_DEVICE_STATE, SUB_SET, { preset, module });
}

Bytes setTempo (uint8_t high7, uint8_t low7, uint8_t mode)
{
    return buildFixedRequest (CMD_TEMPO, SUB_SET, { high7, low7, mode });
}

std::vector<Bytes> getPreset (const DeviceModel& model, uint8_t n)
{
    // A one-part model gets no part byte at all; with three parts the requests carry (n, 0), (n,
    // 1) and (n, 2).
    if (model.partsPerPreset == 1)
        return { buildFixedRequest (CMD_PRESET, SUB_GET, { n }) };

    std::vector<Bytes> requests;
    for (int p = 0; p < model.partsPerPreset; ++p)
        requests.push_back (buildFixedRequest (CMD_PRESET, SUB_GET, { n, static_cast<uint8_t> (p) }));
    return requests;
}

std::vector<Bytes> getCurrentPreset (const DeviceModel& model)
{
    if (model.partsPerPreset == 1)
        return { buildPlainRequest (CMD_CURRENT_PRESET) };

    std::vector<Bytes> requests;
    // The leading 0 fills the place that the preset number has in getPreset, which keeps the part
    // number in the same position.
    for (int p = 0; p < model.partsPerPreset; ++p)
        requests.push_back (buildFixedRequest (CMD_CURRENT_PRESET, SUB_GET, { 0, static_cast<uint8_t> (p) }));
    return requests;
}

// preset has to hold partsPerPreset x partSize bytes, 3 x 142 = 426 on the KR58, with the parts
// lying back to back.
std::vector<Bytes> writePreset (const DeviceModel& model, uint8_t command, uint8_t target, const uint8_t* preset)
{
    std::vector<Bytes> messages;
    const auto wire = static_cast<size_t> (wordsWireLength (model.partSize));

    for (int p = 0; p < model.partsPerPreset; ++p)
    {
        Bytes m { start, maker, family, commandFrame, command, SUB_SET, target };
        if (model.partsPerPreset > 1)
            m.push_back (static_cast<uint8_t> (p));

        // Where the coded data begins: 7 without a part byte, 8 with one. The resize must come
        // before m.data() is taken, as growing the vector can move its storage.
        const auto at = m.size();
        m.resize (at + wire);
        wordsTo7Bit (preset + p * model.partSize, m.data() + at, model.partSize);
        m.push_back (sysex::end);
        messages.push_back (std::move (m));
    }
    return messages;
}

Bytes setPresetName (const DeviceModel& model, uint8_t current, const uint8_t* name, int length)
{
    // One byte for current plus the full name field, zeroed so that a short name is padded. A null
    // name or a length of 0 sends an all-zero name; a longer one is cut by bytes, not characters.
    Bytes payload (static_cast<size_t> (model.nameLength + 1), 0);
    payload[0] = current;
    if (name != nullptr && length > 0)
        std::copy_n (name, std::min (length, model.nameLength), payload.begin() + 1);
    return buildPayloadMessage (CMD_PRESET_NAME, SUB_SET, payload.data(), payload.size());
}

Bytes setSystemSet (const uint8_t* block, int size)
{
    // An odd block would read one byte past its end in the pair codec: pad with zero.
    Bytes padded (block, block + size);
    // Only the buffer grows. The wire length and the codec call below still use the original size,
    // so the extra zero serves the codec's read and is not counted as a block byte.
    if (size % 2 != 0)
        padded.push_back (0);

    Bytes wire (static_cast<size_t> (wordsWireLength (size)));
    wordsTo7Bit (padded.data(), wire.data(), size);
    return buildPayloadMessage (CMD_SYSTEM, SUB_SET, wire.data(), wire.size());
}

Bytes setMidiSet (const uint8_t* table, int size)
{
    return buildPayloadMessage (CMD_MIDI_TABLE, SUB_SET, table, static_cast<size_t> (size));
}

// Any count above five is taken as the long form, so only 5 and 9 match what setPedalSet builds.
int pedalWireLength (int count) noexcept
{
    return count <= shortPedalBytes ? shortPedalMessageBytes : pedalMessageBytes;
}

Bytes setPedalSet (const uint8_t* part, int g, int count)
{
    // A SysEx data byte has seven bits, so the two bytes that may need eight are split, low nibble
    // first: 0x14 goes out as 4, 1.
    Bytes payload { part[g],
                    part[g + 1],
                    part[g + 2],
                    static_cast<uint8_t> (part[g + 3] & nibbleMask),
                    static_cast<uint8_t> (part[g + 3] >> 4),
                    static_cast<uint8_t> (part[g + 4] & nibbleMask),
                    static_cast<uint8_t> (part[g + 4] >> 4) };

    if (count > shortPedalBytes)
    {
        // Fills message byte 13, so the last four pedal bytes land at 14-17, the positions
        // storePedalReply reads them from.
        payload.push_back (0); // the pedal type travels only from the device
        for (int i = shortPedalBytes; i < count; ++i)
            payload.push_back (part[g + i]);
    }
    return buildPayloadMessage (CMD_PEDAL, SUB_SET, payload.data(), payload.size());
}

Bytes setLoopSet (const uint8_t* looper)
{
    // Zero initialisation supplies the four padding bytes after the looper bytes.
    uint8_t payload[4 + looperPadding] {};
    std::copy_n (looper, 4, payload);
    return buildPayloadMessage (CMD_LOOPER, SUB_SET, payload, sizeof (payload));
}

Bytes setDrumSet (const uint8_t* drum)
{
    return buildPayloadMessage (CMD_DRUM, SUB_SET, drum, 8);
}

Bytes setModuleOrder (const uint8_t* order)
{
    return buildPayloadMessage (CMD_MODULE_LINK, SUB_SET, order, moduleOrderBytes);
}

// Shares its command with setModuleOrder and differs only by the flags byte after the order, which
// makes it 20 bytes long instead of 19.
Bytes setModuleLink (uint8_t flags, const uint8_t* order)
{
    uint8_t payload[13] {};
    std::copy_n (order, 12, payload);
    payload[12] = flags;
    return buildPayloadMessage (CMD_MODULE_LINK, SUB_SET, payload, sizeof (payload));
}

Bytes neuralSlotInfoRequest (uint8_t bank, uint8_t slot, uint8_t kind)
{
    // The request carries just a header, yet the whole zeroed block is packed, so the message has
    // the length of a full chunk.
    uint8_t block[ChunkHeader::size + maxChunkData] {};
    ChunkHeader h;
    h.bank = bank;
    h.slot = slot;
    h.kind = kind;
    h.write (block);

    Bytes m { start, maker, family, commandFrame, CMD_NEURAL_SLOT, neuralRequestCommandSub };
    const auto at = m.size();
    m.resize (at + packedLength (sizeof (block)));
    bytesTo7Bit (block, m.data() + at, sizeof (block));
    m.push_back (sysex::end);
    return m;
}

void storePedalReply (uint8_t* part, int g, int count, const uint8_t* r)
{
    constexpr int firstLateByte = 14; // after the pedal type at byte 13
    // Reply data starts at byte 6, after the sub-command.
    part[g] = r[6];
    part[g + 1] = r[7];
    part[g + 2] = r[8];
    // Inverse of the split in setPedalSet for values up to 31: nibbles 4 and 1 give 4 | (1 << 4) =
    // 0x14. Higher bits of the second nibble are dropped.
    part[g + 3] = static_cast<uint8_t> (r[9] | ((r[10] & 1) << 4));
    part[g + 4] = static_cast<uint8_t> (r[11] | ((r[12] & 1) << 4));
    // Pedal bytes 5-8 come from reply bytes 14-17, passing over the type at 13. With a count of
    // five the loop does not run and the later part bytes keep their values.
    for (int i = shortPedalBytes; i < count; ++i)
        part[g + i] = r[firstLateByte + i - shortPedalBytes];
}

// Zeros are skipped and do not end the text: 'A', 0, 'B' gives "AB", whereas nameFromBytes stops
// at "A".
juce::String textFromBytes (const uint8_t* bytes, int length)
{
    juce::String s;
    for (int i = 0; i < length; ++i)
        if (bytes[i] != 0)
            s += static_cast<juce::juce_wchar> (bytes[i]);
    return s;
}

juce::String nameFromBytes (const uint8_t* bytes, int maxLength)
{
    int length = 0;
    // The bound is tested before the byte, so a name that fills its field without a zero is not
    // read beyond it.
    while (length < maxLength && bytes[length] != 0)
        ++length;

    const auto* text = reinterpret_cast<const char*> (bytes);
    // Plain ASCII passes as UTF-8. A lone 0xE9, or a multi-byte character cut off at the field's
    // end, fails the test and is read one character per byte.
    if (juce::CharPointer_UTF8::isValidString (text, length))
        return juce::String::fromUTF8 (text, length);
    return textFromBytes (bytes, length);
}
} // namespace krmessages
