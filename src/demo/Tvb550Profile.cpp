/*
 * Simulates an effects unit that is controlled over MIDI SysEx: it keeps presets, an edit copy of
 * the current one and impulse-response blocks, and answers requests about them. fillTestData has
 * to run first, since it draws the presets and blocks from a seed. After that handleMessage checks
 * each incoming message, reads or changes that state and replies through the SimDevice. Messages
 * of packet size go on to handleIRPacket, which either sends a block as the sequence built by
 * transferPackets or collects an upload across many calls. An upload must arrive in order as
 * start, data packets, summary and end, and it is stored only at the end packet.
 */
#include "demo/Tvb550Profile.h"

#include "demo/KrFamilyProfile.h"

#include <algorithm>
#include <cstring>

namespace sim
{
namespace
{
constexpr uint8_t frameHead[] = { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00 };
constexpr const char* presetLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ?!-':&@,.";
constexpr const char* irLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ: +.";

// A block travels as 84 packets of 14 groups of 7 bytes, so 98 bytes each and 84 * 98 = 8232 in
// all.
constexpr int packetsPerBlock = 84;
constexpr int groupCount = 14;
constexpr int groupSize = 7;

// Returns the position of the character in the alphabet, so the order of the letters is the
// encoding. A character that is not listed gives 0, the same code as the first letter: 'A' for
// preset names, '0' for response names, whose alphabet has no lower case.
uint8_t codeIn (const char* letters, juce::juce_wchar c)
{
    for (int i = 0; letters[i] != 0; ++i)
        if (static_cast<juce::juce_wchar> (letters[i]) == c)
            return static_cast<uint8_t> (i);
    return 0;
}

// Bytes 8 to 10 normally hold a data offset. All 0x7F would mean 2097151, far above the last real
// offset of 83 * 98 = 8134, so the marker can't be mistaken for one.
bool hasMarker (const uint8_t* p) { return p[8] == 0x7F && p[9] == 0x7F && p[10] == 0x7F; }
} // namespace

// Puts the payload at byte 8, between the eight leading bytes and the closing 0xF7. Payload bytes
// are copied unchecked, so callers must keep them below 0x80, the limit for data inside a SysEx
// message.
Tvb550Profile::Bytes Tvb550Profile::frame (uint8_t command, const Bytes& payload)
{
    Bytes m (std::begin (frameHead), std::end (frameHead));
    m.push_back (0x70);
    m.push_back (command);
    m.insert (m.end(), payload.begin(), payload.end());
    m.push_back (0xF7);
    return m;
}

namespace
{
// Models per effect module (index 0 is bypass) and the built-in amplifiers' device numbers.
constexpr int modelCounts[9] = { 1, 1, 12, 0, 1, 1, 13, 6, 4 };
constexpr int ampNumbers[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 40, 60 };
constexpr int cabinetNumbers[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 40, 41, 60, 61, 62 };
constexpr int modModule = 6, dlyModule = 7;

// The parameter slot (1-6) of the MOD and DLY groups that holds the position flag: one no
// MOD or DLY model uses for a control.
constexpr int positionFlagSlot = 6;

/** Controls narrower than 0-99: (module, model, parameter slot 1-6, highest). */
struct NarrowParameter
{
    // The highest value is inclusive: 9 means ten choices, 0 to 9.
    int module, model, slot, highest;
};

constexpr NarrowParameter narrowParameters[] = {
    { 2, 12, 1, 4 },                                                  // PITCH BENDER mode
    { 3, 1, 6, 1 },  { 3, 5, 6, 1 },  { 3, 21, 6, 1 },                // bright switches
    { 6, 1, 4, 9 },  { 6, 2, 4, 9 },  { 6, 3, 4, 9 },  { 6, 4, 3, 9 }, // subdivisions
    { 6, 6, 5, 9 },  { 6, 7, 2, 9 },  { 6, 8, 3, 9 },  { 6, 9, 3, 2 },  { 6, 9, 5, 9 },
    { 6, 10, 4, 1 }, { 6, 10, 5, 9 }, { 6, 11, 3, 9 }, { 6, 12, 3, 9 }, { 6, 13, 2, 1 }, { 6, 13, 3, 5 },
    { 7, 2, 4, 9 },  { 7, 4, 4, 9 },  { 7, 5, 4, 9 },  { 7, 6, 4, 9 },
};

// The position flag is tested before the table because it holds for each MOD and DLY model, bypass
// included. For example (7, 2, 4) gives 9 from the table, (7, 2, 6) gives 1 from the flag rule,
// and a combination found in neither gives 99.
int highestOf (int module, int model, int slot)
{
    if ((module == modModule || module == dlyModule) && slot == positionFlagSlot)
        return 1;
    for (const auto& n : narrowParameters)
        if (n.module == module && n.model == model && n.slot == slot)
            return n.highest;
    return 99;
}
} // namespace

// Every random value comes from one generator in a fixed order, so the same arguments give the
// same preset. Adding, removing or moving a draw changes all values drawn after it.
Tvb550Profile::Preset Tvb550Profile::makePreset (int seed, const juce::String& name, const juce::String& irName)
{
    juce::Random r (seed);
    const auto between = [&r] (int lo, int hi) { return lo + r.nextInt (hi - lo + 1); };
    // Zeroed first, because shorter names leave the rest of their letter fields unwritten.
    Preset p {};

    // Effect models: most blocks in use, the amplifier always.
    for (int m = 0; m <= 8; ++m)
        if (modelCounts[m] > 0)
            p[(size_t) m] = (uint8_t) (r.nextInt (4) == 0 ? 0 : between (1, modelCounts[m]));
    // The loop above skips module 3, whose model count is 0, because amplifier numbers have gaps
    // (25, 40, 60) and have to be picked from the list.
    p[3] = (uint8_t) ampNumbers[r.nextInt ((int) std::size (ampNumbers))];

    // The amplifier's own cabinet mostly, another now and then, the user response when named.
    if (irName.isNotEmpty())
        p[9] = 100;
    else if (r.nextInt (3) == 0)
        p[9] = (uint8_t) cabinetNumbers[r.nextInt ((int) std::size (cabinetNumbers))];
    else
        p[9] = p[3];
    p[10] = (uint8_t) r.nextInt (4);

    // Module groups: a type byte and six parameters each. MOD and DLY name the slot of their
    // position flag; the flags pick one of the four chain layouts.
    const int layout = r.nextInt (4);
    // Group m starts at 11 + 7 * (m - 1): module 1 at 11, module 8 at 60. The last group ends at
    // 66, just before the byte written after the loop.
    for (int m = 1; m <= 8; ++m)
    {
        auto* group = p.data() + 11 + 7 * (m - 1);
        const int model = p[(size_t) m];
        const bool positioned = m == modModule || m == dlyModule;
        // MOD and DLY store the slot number 6 here instead of their model, which is still found in
        // bytes 1 to 8.
        group[0] = (uint8_t) (positioned ? positionFlagSlot : model);
        for (int slot = 1; slot <= 6; ++slot)
        {
            const int highest = highestOf (m, model, slot);
            group[slot] = (uint8_t) (highest < 99 ? between (0, highest) : between (20, 80));
        }
        // Overwrites the value just drawn for slot 6, so both flags come from the one layout
        // number. Layout 2, for example, gives MOD flag 0 and DLY flag 1.
        if (positioned)
            group[positionFlagSlot] = (uint8_t) (m == modModule ? (layout & 1) : (layout >> 1));
    }
    p[67] = (uint8_t) r.nextInt (3);

    const int n = std::min (18, name.length());
    // The length has to be stored because the zeros after a short name are also the code for 'A'.
    p[68] = (uint8_t) n;
    for (int i = 0; i < n; ++i)
        p[(size_t) (69 + i)] = codeIn (presetLetters, name[i]);

    // 20 can't be confused with a real length, which is at most 10.
    if (irName.isEmpty())
        p[87] = 20;
    else
    {
        const int k = std::min (10, irName.length());
        p[87] = (uint8_t) k;
        for (int i = 0; i < k; ++i)
            p[(size_t) (88 + i)] = codeIn (irLetters, irName[i]);
    }

    p[98] = 20;
    p[99] = 0;
    const int bpm = between (60, 180);
    // Tempo is split into sixteenths and remainder so that both parts stay below 0x80: 180 bpm
    // becomes 11 and 4, 120 bpm becomes 7 and 8.
    p[100] = (uint8_t) (bpm / 16);
    p[101] = (uint8_t) (bpm % 16);
    p[102] = (uint8_t) between (40, 80);
    return p;
}

// Wraps round the six names, so 36 gives the first and 38 the third. The index must not be
// negative.
juce::String Tvb550Profile::irNameOf (int n)
{
    // At most ten of the device's impulse-response letters.
    static const char* const names[] = { "V30 4X12", "GREEN 4X12", "BLUE 2X12", "OPEN 1X12", "TWEED 1X12", "RIBBON MIX" };
    return names[n % (int) std::size (names)];
}

// Uses one generator for the response samples and a separate seed for each preset, so the samples
// drawn for one block don't disturb the contents of later presets.
void Tvb550Profile::fillTestData (int seed)
{
    juce::Random r (seed);
    deviceState = { 5, 1, 80, 3, 1, 10, 14 }; // USB levels on the device's 0..24 scale

    for (int n = 0; n < presetCount; ++n)
    {
        const auto name = plausiblePresetName (n);

        // Three user presets and two of the custom-cabinet factory presets hold a user
        // impulse response.
        juce::String irName;
        if (n == 1 || n == 5 || n == 9 || n == 36 || n == 38)
            irName = irNameOf (n);

        presets[(size_t) n] = makePreset (seed * 100 + n, name, irName);

        if (irName.isNotEmpty())
        {
            // Filled with floats from -0.4 up to 0.4. The loop writes four bytes at a time, so the
            // block size must be a multiple of 4.
            Bytes block ((size_t) irBlockBytes);
            for (int i = 0; i < irBlockBytes; i += 4)
            {
                const float v = (r.nextFloat() - 0.5f) * 0.8f;
                std::memcpy (block.data() + i, &v, sizeof (v));
            }
            irBlocks[n] = block;
        }
    }

    // Preset 5 matches the number in deviceState[0]. This is a copy, so later edits to the current
    // preset leave the stored one alone, and the other way round.
    currentPreset = presets[5];
}

//==============================================================================
Tvb550Profile::Bytes Tvb550Profile::tempoMessage (int high, int low)
{
    // The two parts are the tempo bytes as kept in a preset at 100 and 101, behind a leading zero.
    // handleMessage reads them back from bytes 9 and 10.
    return frame (0x17, { 0, (uint8_t) high, (uint8_t) low });
}

// The group is the same seven bytes as in a preset: the type byte, then six parameters.
Tvb550Profile::Bytes Tvb550Profile::moduleMessage (int module, int state, const std::array<uint8_t, 7>& group)
{
    Bytes payload { 0, (uint8_t) module, (uint8_t) state };
    payload.insert (payload.end(), group.begin(), group.end());
    return frame (0x1A, payload);
}

Tvb550Profile::Bytes Tvb550Profile::ampMessage (int state, int cabinet, int microphone, const std::array<uint8_t, 7>& group,
                                                int micPosition)
{
    Bytes payload { 0, (uint8_t) state, (uint8_t) cabinet, (uint8_t) microphone };
    payload.insert (payload.end(), group.begin(), group.end());
    payload.push_back ((uint8_t) micPosition);
    return frame (0x1B, payload);
}

// Carries the number in front of the preset bytes. handleMessage sends it in answer to 0x13, with
// the number from deviceState[0].
Tvb550Profile::Bytes Tvb550Profile::currentPresetMessage (int number, const Preset& preset)
{
    Bytes payload { (uint8_t) number };
    payload.insert (payload.end(), preset.begin(), preset.end());
    return frame (0x12, payload);
}

// Differs from currentPresetMessage only in the command, 0x0E, which is also the one handleMessage
// accepts for saving a preset.
Tvb550Profile::Bytes Tvb550Profile::storedPresetMessage (int number, const Preset& preset)
{
    Bytes payload { (uint8_t) number };
    payload.insert (payload.end(), preset.begin(), preset.end());
    return frame (0x0E, payload);
}

// Needs 98 readable bytes at the pointer. SysEx data has only seven bits per byte, so each group
// of seven sends its low bits from byte 25 on and its top bits together in one byte from byte 11
// on.
Tvb550Profile::Bytes Tvb550Profile::dataPacket (int offset, int index, const uint8_t* bytes98, bool breakSum)
{
    Bytes p ((size_t) packetSize, 0);
    std::copy (std::begin (frameHead), std::end (frameHead), p.begin());
    p[6] = 0x70;
    p[7] = 0x58;
    p[8] = (uint8_t) ((offset >> 14) & 0x7F);
    p[9] = (uint8_t) ((offset >> 7) & 0x7F);
    p[10] = (uint8_t) (offset & 0x7F);

    unsigned sum = 0;
    for (int g = 0; g < groupCount; ++g)
    {
        uint8_t high = 0;
        for (int j = 0; j < groupSize; ++j)
        {
            const uint8_t v = bytes98[g * groupSize + j];
            p[(size_t) (25 + g * groupSize + j)] = v & 0x7F;
            // The first byte of a group uses bit 6 and the last bit 0. A value of 0x85 at position
            // 2 is sent as 0x05, with 0x10 set in the group's high byte.
            if (v & 0x80)
                high |= (uint8_t) (0x40 >> j);
            sum = (sum + v) & 0xFFFF;
        }
        p[(size_t) (11 + g)] = high;
    }

    // Only the low 14 bits of the sum are sent. Ninety-eight bytes of 255 add up to 24990, which
    // leaves 8606, sent as 67 and 30.
    p[123] = (uint8_t) ((sum >> 7) & 0x7F);
    p[124] = (uint8_t) (sum & 0x7F);
    // Flipping the lowest bit makes the checksum wrong while keeping the byte within seven bits.
    if (breakSum)
        p[124] ^= 1;
    p[125] = (uint8_t) ((index >> 7) & 0x7F);
    p[126] = (uint8_t) (index & 0x7F);
    p[127] = 0xF7;
    return p;
}

Tvb550Profile::Bytes Tvb550Profile::endPacket()
{
    Bytes p ((size_t) packetSize, 0);
    std::copy (std::begin (frameHead), std::end (frameHead), p.begin());
    p[6] = 0x70;
    p[7] = 0x50;
    p[8] = p[9] = p[10] = 0x7F;
    p[127] = 0xF7;
    return p;
}

// Returns 87 packets in sending order: start, 84 data packets, summary and end. The slot is cut to
// seven bits.
std::vector<Tvb550Profile::Bytes> Tvb550Profile::transferPackets (const Bytes& block, int slot)
{
    std::vector<Bytes> packets;

    Bytes start ((size_t) packetSize, 0);
    std::copy (std::begin (frameHead), std::end (frameHead), start.begin());
    start[6] = 0x70;
    start[7] = 0x50;
    start[11] = (uint8_t) (slot & 0x7F);
    start[127] = 0xF7;
    packets.push_back (start);

    // Padding with zeros lets the last packet read a full 98 bytes; a block longer than the padded
    // size is cut off.
    Bytes padded ((size_t) (packetsPerBlock * dataPerPacket), 0);
    std::copy (block.begin(), block.begin() + std::min<size_t> (block.size(), padded.size()), padded.begin());

    uint32_t total = 0;
    for (int k = 0; k < packetsPerBlock; ++k)
    {
        const uint8_t* bytes = padded.data() + k * dataPerPacket;
        packets.push_back (dataPacket (k * dataPerPacket, k, bytes));

        // The total adds the running sum after each group, not the bytes alone, so it also depends
        // on their order. A packet of all ones adds 7 + 14 + ... + 98 = 735.
        unsigned running = 0;
        for (int i = 0; i < dataPerPacket; ++i)
        {
            running = (running + bytes[i]) & 0xFFFF;
            if (i % groupSize == groupSize - 1)
                total += running;
        }
    }

    Bytes summary ((size_t) packetSize, 0);
    std::copy (std::begin (frameHead), std::end (frameHead), summary.begin());
    summary[6] = 0x70;
    summary[7] = 0x58;
    summary[8] = summary[9] = summary[10] = 0x7F;
    summary[11] = (uint8_t) ((total >> 21) & 0x7F);
    summary[12] = (uint8_t) ((total >> 14) & 0x7F);
    summary[13] = (uint8_t) ((total >> 7) & 0x7F);
    summary[14] = (uint8_t) (total & 0x7F);
    summary[25] = (uint8_t) (slot & 0x7F);
    summary[125] = 0;
    summary[126] = (uint8_t) packetsPerBlock;
    summary[127] = 0xF7;
    packets.push_back (summary);

    packets.push_back (endPacket());
    return packets;
}

//==============================================================================
void Tvb550Profile::handleMessage (const juce::MidiMessage& m, SimDevice& device)
{
    const auto* b = m.getRawData();
    const int n = m.getRawDataSize();

    if (! m.isSysEx())
    {
        if (m.isController() && m.getChannel() == 1)
        {
            const int cc = m.getControllerNumber(), value = m.getControllerValue();
            controlChanges.emplace_back (cc, value);
            // Controllers 67, 68 and 69 go to state bytes 4, 5 and 6. Other controllers are only
            // recorded in controlChanges.
            if (cc >= 67 && cc <= 69)
                deviceState[(size_t) (cc - 63)] = (uint8_t) value;
        }
        return;
    }

    // Nine bytes is the shortest complete frame. Checking the length first keeps the reads of
    // bytes 6 and 7 within the message.
    if (n < 9 || ! std::equal (std::begin (frameHead), std::end (frameHead), b) || b[n - 1] != 0xF7)
        return;

    if (b[6] == 0x00)
    {
        if (n == 10)
        {
            Bytes reply (std::begin (frameHead), std::end (frameHead));
            reply.push_back (0x10);
            // Both texts have fixed widths, 32 and 8 bytes, padded with zeros or cut, so the reply
            // is 48 bytes whatever their length.
            for (int i = 0; i < 32; ++i)
                reply.push_back (i < firmware.length() ? (uint8_t) firmware[i] : 0);
            for (int i = 0; i < 8; ++i)
                reply.push_back (i < identity.length() ? (uint8_t) identity[i] : 0);
            reply.push_back (0xF7);
            device.reply (reply);
        }
        else if (n == 12)
        {
            Bytes reply (std::begin (frameHead), std::end (frameHead));
            reply.push_back (0x10);
            reply.push_back (refuseVersion ? 0 : 1);
            reply.push_back (0xF7);
            device.reply (reply);
        }
        return;
    }

    if (b[6] != 0x70)
        return;

    // Each command is accepted only at its exact length, and preset numbers are checked before
    // they index the array. Anything else gets no reply.
    switch (b[7])
    {
        case 0x07:
            if (n == 10 && b[8] < presetCount)
            {
                Bytes payload { b[8] };
                payload.insert (payload.end(), presets[b[8]].begin(), presets[b[8]].end());
                device.reply (frame (0x06, payload));
            }
            break;

        case 0x13:
            if (n == 10)
                device.reply (currentPresetMessage (deviceState[0], currentPreset));
            break;

        case 0x19:
            if (n == 10)
            {
                Bytes payload { 0 };
                payload.insert (payload.end(), deviceState.begin(), deviceState.end());
                device.reply (frame (0x18, payload));
            }
            break;

        case 0x2C:
            if (n == 11 && b[8] < presetCount && b[9] < presetCount)
            {
                std::swap (presets[b[8]], presets[b[9]]);
                device.reply (frame (0x2C, { b[8], b[9] }));
            }
            break;

        case 0x0E:
            // 113 bytes leave 103 for the preset, between the number at byte 8 and the closing
            // 0xF7.
            if (n == 113 && b[8] < presetCount)
            {
                std::copy (b + 9, b + 9 + presetSize, presets[b[8]].begin());
                device.reply (frame (0x0E, { 0 }));
            }
            break;

        case 0x29:
            if (n == 11)
                irSlotMessages.emplace_back (b, b + n);
            break;

        case 0x26:
            // Bytes 9 to 19 are the response name's length and ten letters, which replace preset
            // bytes 87 to 97. This changes the current preset only; 0x23 does the same to a stored
            // one.
            if (n == 21)
                std::copy (b + 9, b + 20, currentPreset.begin() + 87);
            break;

        case 0x23:
            if (n == 21 && b[8] < presetCount)
                std::copy (b + 9, b + 20, presets[b[8]].begin() + 87);
            break;

        case 0x17:
            if (n == 12)
            {
                currentPreset[100] = b[9];
                currentPreset[101] = b[10];
            }
            break;

        case 0x50:
        case 0x58:
        case 0x59:
            if (n == packetSize)
                handleIRPacket (b, device);
            break;

        default:
            break;
    }
}

// Command and marker together select the step. Upload progress lives in members between calls, and
// a start packet resets it, so a new upload can begin after an abandoned one.
void Tvb550Profile::handleIRPacket (const uint8_t* p, SimDevice& device)
{
    const uint8_t command = p[7];
    const bool marker = hasMarker (p);

    if (command == 0x59)
    {
        if (! marker)
            return;
        const int slot = p[11];
        auto found = irBlocks.find (slot);
        // A slot without a block is answered with a block of zeros, not with silence.
        const Bytes block = found != irBlocks.end() ? found->second : Bytes ((size_t) irBlockBytes, 0);
        int sent = 0;
        // A negative limit sends everything. With a limit of 3 only the start and the first two
        // data packets go out.
        for (const auto& packet : transferPackets (block, slot))
            if (downloadPacketsBeforeSilence < 0 || sent++ < downloadPacketsBeforeSilence)
                device.reply (packet);
        return;
    }

    // Echoes the command being answered, with the flag at byte 11 of the reply.
    auto acknowledge = [&] (uint8_t flag) { device.reply (frame (command, { 0, 0, 0, flag })); };

    if (command == 0x50 && ! marker)
    {
        upload.assign ((size_t) (packetsPerBlock * dataPerPacket), 0);
        uploadSlot = p[11];
        uploadPackets = 0;
        uploadTotal = 0;
        uploadOk = true;
        summaryOk = false;
        acknowledge ('f');
        return;
    }

    if (command == 0x58 && ! marker)
    {
        const int offset = (p[8] << 14) | (p[9] << 7) | p[10];
        const int index = (p[125] << 7) | p[126];

        unsigned sum = 0, running = 0;
        uint8_t bytes[dataPerPacket];
        for (int g = 0; g < groupCount; ++g)
            for (int j = 0; j < groupSize; ++j)
            {
                uint8_t v = p[25 + g * groupSize + j];
                if (p[11 + g] & (0x40 >> j))
                    v |= 0x80;
                bytes[g * groupSize + j] = v;
                sum = (sum + v) & 0xFFFF;
                running = sum;
                if (j == groupSize - 1)
                    uploadTotal += running;
            }

        // Packets must come in sequence with matching offsets: index 2 needs offset 196, sent as
        // 0, 1, 68. The size test keeps the copy inside the buffer and also rejects data that
        // arrives before any start.
        const bool good = ((sum & 0x3FFF) == (unsigned) ((p[123] << 7) | p[124])) && index == uploadPackets
                          && offset == index * dataPerPacket && offset + dataPerPacket <= (int) upload.size();
        if (good)
            std::copy (bytes, bytes + dataPerPacket, upload.begin() + offset);
        else
            uploadOk = false;

        // Counts rejected packets too. One bad packet spoils the whole upload, since uploadOk
        // stays false until the next start.
        ++uploadPackets;
        acknowledge ('f');
        return;
    }

    if (command == 0x58 && marker)
    {
        const uint32_t total = ((uint32_t) p[11] << 21) | ((uint32_t) p[12] << 14) | ((uint32_t) p[13] << 7) | p[14];
        const int count = (p[125] << 7) | p[126];
        summaryOk = total == (uploadTotal & 0x0FFFFFFF) && count == uploadPackets && p[25] == uploadSlot;
        acknowledge ('f');
        return;
    }

    if (command == 0x50 && marker)
    {
        // Success is reported only here, with 'v'; earlier steps answer 'f' even when a check
        // failed. The stored block is cut back to irBlockBytes, which drops the padding.
        if (uploadOk && summaryOk && uploadPackets == packetsPerBlock && uploadSlot >= 0)
        {
            irBlocks[uploadSlot] = Bytes (upload.begin(), upload.begin() + irBlockBytes);
            lastUploadSlot = uploadSlot;
            uploadedSlots.push_back (uploadSlot);
            ++uploadsStored;
            acknowledge ('v');
        }
        else
        {
            ++uploadsRefused;
            acknowledge ('f');
        }

        // Closes the upload, so a repeated end packet is refused instead of storing the block
        // twice.
        uploadSlot = -1;
        uploadOk = false;
    }
}

// Fills the profile before handing it out, so it has its presets and blocks when the first message
// arrives.
std::shared_ptr<Tvb550Profile> makeTvb550Profile (int seed)
{
    auto p = std::make_shared<Tvb550Profile>();
    p->fillTestData (seed);
    return p;
}
} // namespace sim
