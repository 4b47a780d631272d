/*
 * Plays the device side of the SysEx protocol in memory. The fill methods build seeded contents
 * (presets, tables, responses) in byte arrays sized by the model; handleMessage then decodes an
 * incoming message, reads or changes those arrays and answers through reply(), where pending
 * faults are applied. Stored presets and the edit buffer are separate: selecting a preset copies
 * it into the buffer, and edits there leave the store alone. The fill steps depend on their order,
 * since fillRandomTestData sets the current preset number that the later steps copy from.
 */
#include "demo/KrFamilyProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "protocol/SysexCodec.h"

namespace sim
{
namespace
{
using Bytes = std::vector<uint8_t>;

// An entry's 36 bytes take 54 on the wire, three wire bytes for two data bytes. Byte 0 of an entry
// is its in-use flag and the name starts at byte 4, which leaves 32 bytes for the name.
constexpr int entrySize = 36;
constexpr int entryWire = 54;
constexpr int irSampleCount = 2048;
constexpr int curveValues = 640; // 10 blocks of 64; the program uses 600
constexpr int samplesPerBlock = 32;
constexpr int curvePerBlock = 64;
// Offset of the final sample block, 2048 - 32; the curve's is 640 - 64. handleMessage recognises
// the end of an upload by these two values, so they must change together with the counts and block
// lengths above.
constexpr int lastSampleOffset = 2016;
constexpr int lastCurveOffset = 576;
constexpr int pictureBytes = 768000;
constexpr int generationLength = 37;
// Both reply lengths include the closing F7, so the buffers are sized to one less before it is
// appended. Here 45 is 4 header bytes, 32 of firmware text, 8 of identity and the F7.
constexpr int deviceInfoLength = 45;
constexpr int neuralBlock = 148;
// Presets 5, 13, 21, ... take a response of the collection; odd, so never one with its own.
constexpr int collectionPresetEvery = 8, collectionPresetPlace = 5;

// The six bytes that open a command message. Payload therefore starts at index 6, in the replies
// built here as in the messages handleMessage reads.
Bytes head (uint8_t command, uint8_t sub)
{
    return { 0xF0, 0x43, 0x58, 0x70, command, sub };
}

// The command and sub code being reported travel as the first two payload bytes, followed by up to
// six data bytes. The resize pads short data with zeros and cuts anything beyond 14 bytes, so the
// result is always 15 bytes long: four looper bytes give 6 + 2 + 4, then two zeros, then F7.
Bytes notificationBytes (uint8_t command, uint8_t sub, std::initializer_list<uint8_t> data)
{
    Bytes m = head (sysex::CMD_NOTIFICATION, sysex::SUB_DATA);
    m.push_back (command);
    m.push_back (sub);
    for (auto b : data)
        m.push_back (b);
    m.resize (14, 0);
    m.push_back (0xF7);
    return m;
}

// Little-endian, low 16 bits only: 300 (0x12C) is stored as 2C 01.
void putU16 (uint8_t* p, int v)
{
    p[0] = static_cast<uint8_t> (v & 0xFF);
    p[1] = static_cast<uint8_t> ((v >> 8) & 0xFF);
}

// The result is 0 to 65535. A caller that needs a signed value must cast it to int16_t, as
// storeBlock does for curves, where 65535 becomes -1.
int getU16 (const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}
} // namespace

/** A preset name a player might give preset n ("Blues Lead", "Blues Lead 2", ...). */
juce::String plausiblePresetName (int n)
{
    static const char* const names[] = { "Clean Chorus", "Crunch Rhythm", "Blues Lead", "Hi-Gain Chug", "Ambient Swell",
                                         "Funk Wah", "Country Twang", "Jazz Box", "Metal Lead", "Slapback Rock",
                                         "Shoegaze Wall", "Surf Spring", "Doom Fuzz", "Acoustic Sim", "Edge Delay",
                                         "Plexi Stack", "Tape Echo Solo", "Bass DI", "Octave Drive", "Lush Hall" };
    // From the second round through the list a number is added: n = 22 gives index 2 and round 22
    // / 20 + 1 = 2, hence "Blues Lead 2". n must not be negative. With 128 presets the longest
    // result, such as "Tape Echo Solo 6", is exactly the 16 characters a preset name holds.
    constexpr int count = (int) std::size (names);
    return juce::String (names[n % count]) + (n >= count ? " " + juce::String (n / count + 1) : juce::String());
}

// The modulo keeps every entry a valid controller number: with by = 40, entry 90 becomes 130 % 128
// = 2. A negative shift wraps correctly too, because 128 divides the range of size_t. Moving the
// table also moves the controllers that handleControlChange reacts to.
void KrFamilyProfile::shiftMidiTable (int by)
{
    for (size_t i = 0; i < midiTable.size(); ++i)
        midiTable[i] = static_cast<uint8_t> ((i + (size_t) by) % 128);
}

// Sizes the blocks from the model and leaves them zero, apart from the controller table, until a
// fill method runs. Later code copies model-sized ranges into these vectors, so their sizes must
// not change afterwards.
KrFamilyProfile::KrFamilyProfile (const KrSimModel& m)
    : model (m),
      systemBlock (static_cast<size_t> (m.systemSize), 0),
      deviceState (static_cast<size_t> (m.deviceStateSize), 0),
      midiTable (static_cast<size_t> (m.midiTableSize), 0),
      currentPreset (static_cast<size_t> (m.presetSize()), 0),
      presets (static_cast<size_t> (m.presetSize() * m.presetCount), 0),
      irEntries (static_cast<size_t> (m.presetCount)),
      collectionEntries (static_cast<size_t> (m.collectionSlots))
{
    shiftMidiTable (0);
    for (auto& e : irEntries)
        e.fill (0);
    for (auto& e : collectionEntries)
        e.fill (0);
}

// The random fill must come first: it sets deviceState, and the steps after it overwrite parts of
// its output with believable values. Each step seeds its own generator from seed, so an extra draw
// in the system settings does not change the presets. With a catalogue the presets are rebuilt
// entirely; the code after the return serves models without one.
void KrFamilyProfile::fillTestData (int seed)
{
    fillRandomTestData (seed);
    juce::Random settings (seed * 31 + 5);
    fillSystemSettings (settings);
    if (model.catalogue != nullptr)
    {
        fillPlausiblePresets (seed);
        return;
    }

    // Without a catalogue the presets keep their random bytes, but get names and tempos a
    // player would give them.
    juce::Random random (seed * 7919 + 17);
    constexpr int slowest = 60, fastest = 180, nameLength = 16;
    for (int n = 0; n < model.presetCount; ++n)
    {
        const auto name = plausiblePresetName (n).paddedRight (' ', nameLength);
        const int bpm = slowest + random.nextInt (fastest - slowest + 1);
        for (int part = 0; part < model.partsPerPreset; ++part)
        {
            auto* p = preset (n) + part * model.partSize;
            for (int i = 0; i < nameLength; ++i)
                p[model.nameOffset + i] = static_cast<uint8_t> (name[i]);
            // The tempo is split into two 7-bit halves, which CMD_TEMPO can send unpacked: 150
            // gives 150 >> 7 = 1 and 150 & 0x7F = 22.
            p[model.tempoHighOffset] = static_cast<uint8_t> (bpm >> 7);
            p[model.tempoHighOffset + 1] = static_cast<uint8_t> (bpm & 0x7F);
        }
    }

    // The edit buffer differs from the stored preset by its tempo.
    std::copy_n (preset (deviceState[0]), model.presetSize(), currentPreset.begin());
    for (int part = 0; part < model.partsPerPreset; ++part)
    {
        auto* p = currentPreset.data() + part * model.partSize + model.tempoHighOffset;
        // Joins the halves before adding so that a carry reaches the high byte: 0 and 127 become
        // 128, stored as 1 and 0.
        const int bpm = (p[0] << 7) + p[1] + 1;
        p[0] = static_cast<uint8_t> (bpm >> 7);
        p[1] = static_cast<uint8_t> (bpm & 0x7F);
    }
}

// The same seed gives the same contents, because all draws come from one generator in a fixed
// order; a draw added in the middle changes everything filled after it. Seed 7 gives firmware
// "V7.2.3" and identity "KRSIM007".
void KrFamilyProfile::fillRandomTestData (int seed)
{
    juce::Random random (seed);
    const auto byte = [&random] { return static_cast<uint8_t> (random.nextInt (256)); };

    firmware = "V" + juce::String (seed) + ".2.3";
    identity = "KRSIM" + juce::String (seed % 100).paddedLeft ('0', 3);

    for (auto& b : systemBlock)
        b = byte();
    // The device's default table: entry r is controller r.
    shiftMidiTable (0);
    fillDrumAndLooper (random);

    for (int n = 0; n < model.presetCount; ++n)
    {
        auto* p = preset (n);
        for (int i = 0; i < model.presetSize(); ++i)
            p[i] = byte();

        const auto name = ("Preset " + juce::String (n)).paddedRight (' ', 16);
        // Every scene part carries its own copy of the name at the same offset, so all copies are
        // written.
        for (int part = 0; part < model.partsPerPreset; ++part)
            for (int i = 0; i < 16; ++i)
                p[part * model.partSize + model.nameOffset + i] = static_cast<uint8_t> (name[i]);
    }

    deviceState.assign (deviceState.size(), 0);
    // Byte 0 is the current preset number; the modulo keeps it a valid index for the copy below.
    // Seed 7 selects preset 7.
    deviceState[0] = static_cast<uint8_t> (seed % model.presetCount);
    deviceState[1] = 3;
    // The state block is 3, 4 or 5 bytes depending on the model, so the scene (byte 3) and the
    // edited flag (byte 4) are written only where they exist.
    if (model.deviceStateSize > 3)
    {
        deviceState[2] = 1;
        deviceState[3] = 1; // scene 1
    }
    if (model.deviceStateSize > 4)
        deviceState[4] = 1; // edited

    std::copy_n (preset (deviceState[0]), model.presetSize(), currentPreset.begin());
    currentPreset[static_cast<size_t> (model.nameOffset)] = 'E'; // the edit buffer differs from the stored preset
    // Sets the first part's tempo to (0 << 7) + 100 = 100, the value CMD_TEMPO reads. fillTestData
    // copies a preset over the whole buffer again, so this and the changed name letter last only
    // when this method is used alone.
    currentPreset[static_cast<size_t> (model.tempoHighOffset)] = 0;
    currentPreset[static_cast<size_t> (model.tempoHighOffset + 1)] = 100;

    for (int n = 0; n < model.presetCount; ++n)
    {
        auto& e = irEntries[static_cast<size_t> (n)];
        e.fill (0);
        // Presets 0, 3, 6 and so on have a response of their own, the same rule as in irNameOf.
        // The others keep an all-zero entry, whose flag byte 0 reads as unused.
        if (n % 3 == 0)
        {
            e[0] = 1;
            const auto name = "Cab " + juce::String (n);
            std::memcpy (e.data() + 4, name.toRawUTF8(), static_cast<size_t> (name.getNumBytesAsUTF8()));
        }
    }

    for (int s = 0; s < model.collectionSlots; ++s)
    {
        auto& e = collectionEntries[static_cast<size_t> (s)];
        e.fill (0);
        // An empty name marks a slot that stays unfilled, so its entry keeps flag 0. The longest
        // name, "Collection 24", is well within the 32 bytes after the flag area.
        if (const auto name = collectionNameOf (s); name.isNotEmpty())
        {
            e[0] = 1;
            std::memcpy (e.data() + 4, name.toRawUTF8(), static_cast<size_t> (name.getNumBytesAsUTF8()));
        }
    }

    if (model.neuralSlots)
    {
        // Ten slots like the device's, the first three holding a model and the rest empty
        // (an empty slot reports an empty name).
        neuralSlotCount = neuralSlotsOfADevice;
        neuralSecondCount = 2;
        neuralNames = { "Tweed", "Plexi", "Recto" };
    }
}

void KrFamilyProfile::fillDrumAndLooper (juce::Random& random)
{
    // What a device holds after some use: the drum stopped on a pattern both designs list, a
    // tempo inside both designs' ranges, tone controls near the middle; the looper idle.
    constexpr int patternsOfBothDesigns = 68, slowest = 60, fastest = 180;
    const auto between = [&random] (int lo, int hi) { return static_cast<uint8_t> (lo + random.nextInt (hi - lo + 1)); };
    const int bpm = between (slowest, fastest);
    // Braced initialisers are evaluated left to right, so the draws happen in a fixed order and a
    // seed repeats. The positions matter: handleControlChange writes bytes 0 to 2 as on/off,
    // pattern and level, and the last two bytes are the tempo in 7-bit halves.
    drum = { 0,
             between (0, patternsOfBothDesigns - 1),
             between (40, 90),
             between (30, 70),
             between (30, 70),
             between (30, 70),
             static_cast<uint8_t> (bpm >> 7),
             static_cast<uint8_t> (bpm & 0x7F) };
    // Level, state, automatic recording, and one more setting. State 0 is idle in
    // looperStateAfter, and byte 2 decides whether the first record command waits or records at
    // once.
    looper = { between (40, 90), 0, between (0, 1), between (0, 1) };
}

// Overwrites selected bytes of the random system block with values in believable ranges; bytes not
// named here stay random. An offset of -1 in the model means that the setting does not exist, so
// nothing is written for it.
void KrFamilyProfile::fillSystemSettings (juce::Random& random)
{
    // Every model keeps the USB levels and the routing byte at the same places.
    constexpr int recordingLevel = 15, playbackLevel = 16, routing = 17;
    constexpr int micVolume = 20, gateThreshold = 4, gateDecay = 5, auxIn = 6;
    constexpr int routingModes = 3, footswitchModes = 3;
    const auto between = [&random] (int lo, int hi) {
        return static_cast<uint8_t> (lo + random.nextInt (hi - lo + 1));
    };
    const auto& fields = model.system;

    systemBlock[recordingLevel] = between (35, 65);
    systemBlock[playbackLevel] = between (35, 65);
    // The mask keeps just the flag bits the model has; the mode, 0 to 2, fills the lowest bits.
    // With the KR58's mask 0x70 a draw of 0x5A leaves 0x50, and mode 2 makes the byte 0x52.
    const int flags = random.nextInt (0x80) & fields.routingFlags;
    systemBlock[routing] = static_cast<uint8_t> (random.nextInt (routingModes) | flags);
    if (fields.bootPicture >= 0)
        systemBlock[(size_t) fields.bootPicture] = between (0, 1);
    if (fields.dryWet >= 0)
        systemBlock[(size_t) fields.dryWet] = between (20, 80);
    // These fixed places need a block of at least 21 bytes; the models that set the flag have 22
    // and 24. Byte 5 is the gate decay here but the boot picture on the KR58, so a model that had
    // both would lose the boot picture value to this one.
    if (fields.microphone)
    {
        systemBlock[micVolume] = between (40, 80);
        systemBlock[gateThreshold] = between (0, 40);
        systemBlock[gateDecay] = between (30, 70);
        systemBlock[auxIn] = between (40, 80);
    }
    if (fields.footswitchMode >= 0)
        systemBlock[(size_t) fields.footswitchMode] = between (0, footswitchModes - 1);
    if (fields.s3Switch >= 0)
        systemBlock[(size_t) fields.s3Switch] = between (0, 1);
}

// A pure transition function: it returns the next state and changes nothing itself. Repeated
// record commands without automatic recording go 0, 1, 2, 3, 34, and undo then switches between 34
// and 18. The commands are single values, not flags to combine: 3 matches no case and leaves the
// state alone.
uint8_t KrFamilyProfile::looperStateAfter (uint8_t state, bool autoRecord, int command)
{
    enum : uint8_t { idle = 0, recording = 1, playing = 2, overdubbing = 3, waiting = 9, redoable = 18, undoable = 34 };
    enum { rec = 1, stop = 2, clear = 4, undo = 8 };

    // Recording and waiting are left out, so a stop command does not end them; clear does.
    const bool looping = state == playing || state == overdubbing || state == redoable || state == undoable;
    switch (command)
    {
        case rec:
            // Recording closes the first loop; each pass of overdubbing adds a layer to undo.
            switch (state)
            {
                // With automatic recording the first command only arms the looper; a second one
                // moves it from waiting to recording.
                case idle: return autoRecord ? waiting : recording;
                case waiting: return recording;
                case recording: return playing;
                case overdubbing: return undoable;
                case playing:
                case redoable:
                case undoable: return overdubbing;
                default: return state;
            }
        // Stopping drops the loop: the idle state has no loop to play or clear.
        case stop: return looping ? uint8_t { idle } : state;
        case clear: return uint8_t { idle };
        case undo:
            if (state == undoable)
                return redoable;
            return state == redoable ? uint8_t { undoable } : state;
        default: return state;
    }
}

// Finds what a controller means by looking it up in the current table, so a table changed by
// CMD_MIDI_TABLE takes effect at once. Five consecutive entries from drumEnableEntry are searched:
// on the KR916 with its default table they are 80 to 84, the last five of 85. Other controllers
// are ignored.
void KrFamilyProfile::handleControlChange (int controller, int value, SimDevice& device)
{
    // The drum and looper controllers, in the order of their table entries.
    enum { drumEnable, drumType, drumLevel, loopLevel, loopState, controllers };
    // The loop stops at the first match, so if two of the five entries name the same controller,
    // the earlier function gets it. -1 falls through to the default case.
    int which = -1;
    for (int i = 0; i < controllers && which < 0; ++i)
        if (midiTable[(size_t) (model.drumEnableEntry + i)] == controller)
            which = i;

    const auto v = static_cast<uint8_t> (value);
    switch (which)
    {
        // The first three enum values double as indices into drum, so their order must match the
        // first three bytes of that block.
        case drumEnable:
        case drumType:
        case drumLevel: drum[(size_t) which] = v; break;
        case loopLevel: looper[0] = v; break;
        case loopState:
        {
            // The looper owns its state: a command moves it, and the device reports the block.
            const auto next = looperStateAfter (looper[1], looper[2] != 0, value);
            // A command that leaves the state as it was, such as stop while idle, is not reported.
            // Otherwise the new state is stored first, because the notification is built from the
            // looper block.
            if (next == looper[1])
                break;
            looper[1] = next;
            reply (device, notificationBytes (sysex::CMD_LOOPER, sysex::SUB_ACK,
                                              { looper[0], looper[1], looper[2], looper[3] }));
            break;
        }
        default: break;
    }
}

// Needs model.catalogue and a deviceState already set by fillRandomTestData. For each preset it
// chooses types, on/off states, chain order, name and tempo once, then has makePart write them
// into every scene part. The edit buffer and the response entries are rebuilt last, so they match
// the new presets.
void KrFamilyProfile::fillPlausiblePresets (int seed)
{
    const auto& cat = *model.catalogue;
    juce::Random random (seed * 7919 + 17);
    const auto between = [&random] (int lo, int hi) { return lo + random.nextInt (hi - lo + 1); };

    // Part bytes of the KR58 layout.
    constexpr int parameterBytes[12][2] = { { 13, 2 }, { 16, 4 }, { 21, 6 }, { 28, 8 },  { 37, 12 }, { 50, 4 },
                                            { 55, 6 }, { 62, 8 }, { 71, 4 }, { 76, 6 }, { 83, 3 },  { 87, 2 } };
    // In a part, byte m holds module m's type, with offBit added when the module is off: type 5 is
    // 0x05 when on and 0x45 when off. Types must therefore stay below 0x40; the highest count in
    // the catalogues is 44.
    constexpr int irModule = 9, srModule = 10, volModule = 11, offBit = 0x40;
    constexpr int firstStomp = 131;
    constexpr int stompAssignments = 10, parameterTop = 100;

    // Types count from 1, and 0 means the module has none. A module with no effects in the
    // catalogue gets 0 without a draw.
    const auto typeFor = [&] (int module) {
        const int count = cat.effectCounts[(size_t) module];
        return count > 0 ? between (1, count) : 0;
    };

    // The highest value a switch or mode knob accepts, or 100 for an ordinary parameter. In the
    // KR58 catalogue { 6, 1, 3, 9 } limits parameter 3 of type 1 in module 6 to 0 to 9, while a
    // parameter not listed gives 100.
    const auto highestOf = [&cat] (int module, int type, int parameter) {
        for (const auto& n : cat.narrowParameters)
            if (n.module == module && n.type == type && n.parameter == parameter)
                return n.highest;
        return parameterTop;
    };

    // Clears the part and then fills it, so any byte not written below is zero and anything added
    // to a part must be written after this call. Types, order, name and tempo are passed in and
    // shared by the scenes; parameter values are drawn anew for each part.
    const auto makePart = [&] (uint8_t* part, const std::array<int, 12>& types, const std::array<bool, 12>& on,
                               const juce::String& name, int bpm, const std::array<int, 12>& order) {
        std::fill (part, part + model.partSize, uint8_t {});
        for (int m = 0; m < 12; ++m)
            part[m] = static_cast<uint8_t> (types[(size_t) m] | (on[(size_t) m] ? 0 : offBit));

        for (int m = 0; m <= 8; ++m)
            for (int j = 0; j < parameterBytes[m][1]; ++j)
            {
                const int highest = highestOf (m, types[(size_t) m], j);
                // A narrow parameter uses its full range, since every position is a valid choice;
                // an ordinary one stays between 20 and 80, away from the extremes.
                part[parameterBytes[m][0] + j] = static_cast<uint8_t> (highest < parameterTop ? between (0, highest)
                                                                                              : between (20, 80));
            }

        auto* ir = part + parameterBytes[irModule][0];
        // The first byte is the microphone for a cabinet. For a preset that uses the collection,
        // the caller later replaces it with the slot number.
        ir[0] = static_cast<uint8_t> (between (0, cat.microphoneCount - 1));
        ir[1] = static_cast<uint8_t> (between (0, 2));
        for (int j = 2; j < parameterBytes[irModule][1]; ++j)
            ir[j] = static_cast<uint8_t> (between (30, 70));
        if (cat.secondLayout)
        {
            // Send/return or patch-level bytes: levels, a position switch, minimum and maximum.
            constexpr int firstTailByte = 83;
            // Six bytes at 83 to 88, drawn in array order. Offsets written further down may fall
            // inside this range, so this block must stay ahead of them.
            const int tail[] = { between (40, 80), between (40, 80), between (0, 1), between (0, 20), between (80, 100), between (50, 90) };
            for (int i = 0; i < (int) std::size (tail); ++i)
                part[firstTailByte + i] = static_cast<uint8_t> (tail[i]);
        }
        else
        {
            auto* sr = part + parameterBytes[srModule][0];
            sr[0] = static_cast<uint8_t> (between (40, 80));
            sr[1] = static_cast<uint8_t> (between (40, 80));
            sr[2] = static_cast<uint8_t> (between (0, 1));
            auto* vol = part + parameterBytes[volModule][0];
            vol[0] = static_cast<uint8_t> (between (0, 20));
            vol[1] = static_cast<uint8_t> (between (80, 100));
        }

        if (model.linkFlagsOffset >= 0)
            part[model.linkFlagsOffset] = static_cast<uint8_t> (cat.secondLayout ? 0 : random.nextInt (4));
        // On the KR916 this is byte 88, the last of the six written above, so this draw replaces
        // that one; both lie between 50 and 90.
        if (cat.masterVolumeOffset >= 0)
            part[cat.masterVolumeOffset] = static_cast<uint8_t> (between (50, 90));
        if (cat.tempoModeOffset >= 0)
            part[cat.tempoModeOffset] = 0;
        if (cat.chainLayoutOffset >= 0)
            part[cat.chainLayoutOffset] = static_cast<uint8_t> (random.nextInt (2));
        part[model.tempoHighOffset] = static_cast<uint8_t> (bpm >> 7);
        part[model.tempoHighOffset + 1] = static_cast<uint8_t> (bpm & 0x7F);
        for (int i = 0; i < 12; ++i)
            part[model.moduleOrderOffset + i] = static_cast<uint8_t> (order[(size_t) i]);

        // Cuts or pads to exactly 16 characters, so a long name cannot run into the bytes that
        // follow it in the part.
        const auto padded = name.substring (0, 16).paddedRight (' ', 16);
        for (int i = 0; i < 16; ++i)
            part[model.nameOffset + i] = static_cast<uint8_t> (padded[i]);

        if (cat.stompSwitches)
            for (int i = 0; i < 3; ++i)
                part[firstStomp + i] = static_cast<uint8_t> (random.nextInt (stompAssignments));
    };

    for (int n = 0; n < model.presetCount; ++n)
    {
        std::array<int, 12> types {};
        std::array<bool, 12> on {};
        for (int m = 0; m <= 8; ++m)
        {
            // Every module gets a type even when it is off, and is on with a chance of 60 in 100,
            // as the draw is 0 to 99.
            types[(size_t) m] = typeFor (m);
            on[(size_t) m] = random.nextInt (100) < 60;
        }
        on[3] = true;  // an amplifier is nearly always on
        // A combo amplifier with its own cabinet, every third preset its stored response,
        // otherwise a speaker cabinet.
        types[irModule] = cat.cabinetTypes[(size_t) random.nextInt ((int) cat.cabinetTypes.size())];
        for (const auto& [amp, cabinet] : cat.ownCabinets)
            if (amp == types[3])
                types[irModule] = cabinet;
        // The later choice wins: a random cabinet, then a combo's own, then the stored response,
        // then the collection. The two conditions here pick the multiples of 6 (0, 6, 12); presets
        // 3 and 9 have a stored response but use a cabinet.
        if (irNameOf (n).isNotEmpty() && n % 2 == 0)
            types[irModule] = cat.userIRType;
        // Now and then a response of the collection (never a preset with its own response).
        const bool fromCollection = cat.collectionIRType > 0 && n % collectionPresetEvery == collectionPresetPlace;
        // Chosen for presets 5, 13, 21 and so on. These are odd while the case above takes even
        // numbers, so the two never compete.
        if (fromCollection)
            types[irModule] = cat.collectionIRType;
        on[irModule] = true;
        types[srModule] = types[volModule] = 1;
        on[srModule] = random.nextBool();
        on[volModule] = true;

        // Device order, with the effects after the amplifier shuffled now and then.
        std::array<int, 12> order { 0, 1, 5, 2, 3, 9, 4, 10, 6, 7, 8, 11 };
        // Order positions swapped: reverb before modulation, modulation before the
        // equaliser, drive before the compressor.
        std::array<std::pair<int, int>, 3> swaps { { { 8, 10 }, { 6, 8 }, { 1, 3 } } };
        bool shuffled = true;
        if (cat.secondLayout)
        {
            // No WAH in the row, which ends with the patch level (module 10); where the pedal
            // page offers wah types, module 0 holds one of them.
            types[0] = cat.wahTypes > 0 ? 1 + n % cat.wahTypes : 0;
            on[0] = true;
            on[srModule] = true;
            // Module 11 has no place in this order, so its type is cleared unless the model keeps
            // twelve modules. The two closing zeros of the order only fill its 12 bytes, and the
            // swaps below do not reach them.
            if (! cat.twelveModules)
                types[volModule] = 0;
            order = { 1, 2, 5, 3, 9, 4, 6, 7, 8, 10, 0, 0 };
            swaps = { { { 6, 8 }, { 5, 6 }, { 0, 1 } } };
            shuffled = ! cat.fixedChain;
        }
        // The swaps exchange positions, not modules, so they build on each other. In the first
        // layout n = 10 meets the first two conditions: positions 8 and 10 are exchanged, then 6
        // and 8, which gives 0, 1, 5, 2, 3, 9, 8, 10, 4, 7, 6, 11. A swap never loses or doubles a
        // module.
        if (shuffled && n % 3 == 1)
            std::swap (order[(size_t) swaps[0].first], order[(size_t) swaps[0].second]);
        if (shuffled && n % 4 == 2)
            std::swap (order[(size_t) swaps[1].first], order[(size_t) swaps[1].second]);
        if (shuffled && n % 5 == 3)
            std::swap (order[(size_t) swaps[2].first], order[(size_t) swaps[2].second]);

        const auto name = plausiblePresetName (n);
        const int bpm = between (60, 180);

        for (int part = 0; part < model.partsPerPreset; ++part)
        {
            // Scenes differ in which effects are on and in the amplifier's gain.
            auto sceneOn = on;
            // Each scene starts again from the preset's own states, so the changes do not add up:
            // part 1 toggles module 2, part 2 toggles module 7.
            if (part > 0)
                sceneOn[(size_t) (part == 1 ? 2 : 7)] = ! sceneOn[(size_t) (part == 1 ? 2 : 7)];
            makePart (preset (n) + part * model.partSize, types, sceneOn, name, bpm, order);
            // Must follow makePart, which clears the whole part; the collection slot below
            // likewise replaces the microphone byte makePart wrote.
            writePedalAssignments (preset (n) + part * model.partSize, n);
            if (fromCollection)
                preset (n)[part * model.partSize + parameterBytes[irModule][0]] = static_cast<uint8_t> (collectionSlotOf (n));
        }
        // Runs after the loop over the parts, because each part stores the on/off states of all
        // scenes and those must be final.
        if (cat.moduleOnMasksOffset >= 0)
            writeModuleOnMasks (preset (n), cat.moduleOnMasksOffset);
    }

    // The edit buffer differs from the stored preset by a turned master volume (or, without
    // one, by its tempo).
    std::copy_n (preset (deviceState[0]), model.presetSize(), currentPreset.begin());
    for (int part = 0; part < model.partsPerPreset; ++part)
    {
        auto* p = currentPreset.data() + part * model.partSize;
        // The master volume was drawn from 50 to 90, so adding 5 keeps it at 95 or below. Without
        // that byte the tempo goes up by one, again across both 7-bit halves: 180 becomes 181,
        // stored as 1 and 53.
        if (cat.masterVolumeOffset >= 0)
            p[cat.masterVolumeOffset] += 5;
        else
        {
            const int bpm = (p[model.tempoHighOffset] << 7) + p[model.tempoHighOffset + 1] + 1;
            p[model.tempoHighOffset] = static_cast<uint8_t> (bpm >> 7);
            p[model.tempoHighOffset + 1] = static_cast<uint8_t> (bpm & 0x7F);
        }
    }

    for (int n = 0; n < model.presetCount; ++n)
    {
        auto& e = irEntries[static_cast<size_t> (n)];
        // Clears the entry written by the random fill first, so no part of the old "Cab n" name or
        // its flag remains.
        e.fill (0);
        if (const auto name = irNameOf (n); name.isNotEmpty())
        {
            e[0] = 1;
            std::memcpy (e.data() + 4, name.toRawUTF8(), static_cast<size_t> (name.getNumBytesAsUTF8()));
        }
    }
}

// Uses no random numbers, so the assignments depend on n alone and every part of a preset gets the
// same ones. A negative offset or another pedal block length writes nothing.
void KrFamilyProfile::writePedalAssignments (uint8_t* part, int n) const
{
    if (model.pedalGroupOffset >= 0 && model.pedalBytes == 9)
    {
        // CTRL on DLY with tap (or on SCENE), T and R on tap and delay or scene up and down,
        // pedal 1 on the wah, pedal 2 on the amplifier, delay or reverb with a narrower sweep.
        enum { tap = 1, delay = 8, scene = 10, sceneUp = 13, sceneDown = 14 };
        enum { wah = 1, amp = 3, dly = 5, rvb = 6, secondParameter = 0x10, tapOption = 0x20 };
        const uint8_t ctrl = n % 2 == 0 ? delay | tapOption : scene;
        const uint8_t t = n % 3 == 0 ? sceneUp : tap;
        const uint8_t r = n % 3 == 0 ? sceneDown : delay;
        const int targets[] = { amp, dly | secondParameter, rvb };
        // For n = 1 the block starts 10, 1, 8, 1, 0x15: the second pedal's target is 5 with 0x10
        // added. CMD_PEDAL sends such a byte as two 4-bit halves, here 5 and 1.
        const uint8_t group[] = { ctrl, t, r, wah, static_cast<uint8_t> (targets[n % 3]), 0, 100, 20, 80 };
        std::copy (std::begin (group), std::end (group), part + model.pedalGroupOffset);
    }
    else if (model.pedalGroupOffset >= 0 && model.pedalBytes == 5)
    {
        // CTRL 1 on tap tempo, CTRL 2 on delay or the third scene.
        enum { tap = 1, delay = 7, sceneThreeOn = 9 };
        // Only two of the five bytes are set; the rest keep the zeros makePart left. Preset 2 gets
        // 1 and 7, preset 3 gets 1 and 9.
        part[model.pedalGroupOffset] = tap;
        part[model.pedalGroupOffset + 1] = n % 2 == 0 ? delay : sceneThreeOn;
    }
    if (model.expTargetOffset >= 0)
    {
        // WAH where the device has a wah pedal, else the amplifier, delay or reverb.
        enum { wah = 1, amp = 3, dly = 5, rvb = 6 };
        const int targets[] = { amp, dly, rvb };
        const bool hasWah = model.catalogue != nullptr && model.catalogue->wahTypes > 0;
        // With a wah, even presets get 1; all others take the list by n % 3, so n = 1 gives 5, n =
        // 3 gives 3 and n = 5 gives 6.
        part[model.expTargetOffset] = static_cast<uint8_t> (hasWah && n % 2 == 0 ? wah : targets[n % 3]);
    }
}

// Reads the on/off bits of each scene part and writes the resulting word into all parts, low byte
// first. With modules 0, 3 and 9 on, the mask is 1 + 8 + 512 = 0x209, stored as 09 02. On the
// KR916 three words from byte 134 end at 139, the last byte of a part.
void KrFamilyProfile::writeModuleOnMasks (uint8_t* stored, int at) const
{
    // Every part holds a word per scene: bits 1-10 the modules of that scene that are on,
    // bit 0 module 0.
    constexpr int firstMasked = 1, lastMasked = 10, maskBytes = 2;
    // A clear bit means on, the reverse of the mask being built; this must agree with the head
    // bytes makePart writes.
    const auto isOn = [] (const uint8_t* part, int module) { return (part[module] & 0x40) == 0; };
    for (int scene = 0; scene < model.partsPerPreset; ++scene)
    {
        const auto* source = stored + scene * model.partSize;
        unsigned mask = isOn (source, 0) ? 1u : 0u;
        for (int m = firstMasked; m <= lastMasked; ++m)
            if (isOn (source, m))
                mask |= 1u << m;
        for (int part = 0; part < model.partsPerPreset; ++part)
        {
            auto* p = stored + part * model.partSize + at + maskBytes * scene;
            p[0] = static_cast<uint8_t> (mask & 0xFF);
            p[1] = static_cast<uint8_t> (mask >> 8);
        }
    }
}

// An empty result means the preset has no response of its own, and the fill code leaves its entry
// unused. With a catalogue, n / 3 walks through six names and starts again: preset 6 gets the
// third name, preset 18 the first.
juce::String KrFamilyProfile::irNameOf (int n) const
{
    if (n % 3 != 0)
        return {};
    if (model.catalogue == nullptr)
        return "Cab " + juce::String (n);

    static const char* const names[] = { "Greenback 4x12", "Alnico Blue 2x12", "Open Back 1x12",
                                         "V30 4x12 Close", "Tweed 1x12 Room",  "Ribbon 2x12 Mix" };
    return names[(n / 3) % (int) std::size (names)];
}

// With 24 slots a column has 12 rows, so slots 2 and 14 stay empty; with 12 slots it is 2 and 8.
// The size test comes first, which also prevents a modulo by zero when there are fewer than two
// slots.
bool KrFamilyProfile::isNeverFilledCollectionSlot (int slot) const
{
    // The third row of each column, where a user sees it at once.
    constexpr int neverFilledRow = 2;
    const int perColumn = model.collectionSlots / 2;
    return perColumn > neverFilledRow && slot % perColumn == neverFilledRow;
}

// Presets 5 and 13 give slots 0 and 1. Preset 21 gives slot 2, which stays empty, and moves on to
// 3, which preset 29 gets as well. The loop ends because at most one row of a column is passed
// over. The model must have collection slots, as their number is the divisor.
int KrFamilyProfile::collectionSlotOf (int preset) const
{
    // The slots in turn, the never-filled ones passed over.
    int slot = (preset / collectionPresetEvery) % model.collectionSlots;
    while (isNeverFilledCollectionSlot (slot))
        slot = (slot + 1) % model.collectionSlots;
    return slot;
}

juce::String KrFamilyProfile::collectionNameOf (int slot) const
{
    // Named by the row the page shows it on ("01" for slot 0).
    return isNeverFilledCollectionSlot (slot) ? juce::String() : "Collection " + juce::String (slot + 1);
}

// Returns null for a name not listed; the comparison is case-sensitive, so callers must check the
// result. The fixed seed gives a model the same contents in every run.
std::shared_ptr<KrFamilyProfile> makeKrProfile (const juce::String& modelName)
{
    constexpr int seed = 7;
    std::shared_ptr<KrFamilyProfile> profile;
    if (modelName == "KR58")
        profile = makeKr58Profile();
    else if (modelName == "KR58MK2")
        profile = makeKr58Mk2Profile();
    else if (modelName == "KR212")
        profile = makeKr212Profile();
    else if (modelName == "KR916")
        profile = makeKr916Profile();
    else if (modelName == "KR580MK2")
        profile = makeKr580Mk2Profile();

    if (profile != nullptr)
        profile->fillTestData (seed);
    return profile;
}

// Only builds the message. Unlike reply(), it neither sends anything nor uses up a pending fault.
juce::MidiMessage KrFamilyProfile::notification (uint8_t command, uint8_t sub, std::initializer_list<uint8_t> data)
{
    return makeMessage (notificationBytes (command, sub, data));
}

//==============================================================================
void KrFamilyProfile::reply (SimDevice& device, Bytes bytes)
{
    // Faults are applied to the bytes here rather than through SimDevice's mangling, which
    // assigns a new juce::MidiMessage over the reply (JUCE 7.0.5 leaks the old one then).
    if (replyFaultCount > 0 && replyFault)
    {
        // Counted down before the call, so each pending fault affects one reply and later ones go
        // out unchanged.
        --replyFaultCount;
        replyFault (bytes);
        // Keeps a shortened or altered message a complete SysEx: if a fault cuts a reply from 15
        // to 10 bytes, the tenth becomes F7 and its data is lost. A message that no longer starts
        // with F0 is left as the fault made it.
        if (bytes.size() >= 2 && bytes.front() == 0xF0)
            bytes.back() = 0xF7;
    }

    device.reply (makeMessage (bytes));
}

// Always 15 bytes: the header, up to eight data bytes padded with zeros, and F7. The resize would
// cut a longer list. The length matches the 15 bytes many of the set commands are checked for.
void KrFamilyProfile::ack (SimDevice& device, uint8_t command, std::initializer_list<uint8_t> data)
{
    Bytes m = head (command, sysex::SUB_ACK);
    m.insert (m.end(), data.begin(), data.end());
    m.resize (14, 0);
    m.push_back (0xF7);
    reply (device, m);
}

// Sends the whole state block, 3 to 5 bytes, padded to the same 15-byte form as an acknowledgement
// but marked as data.
void KrFamilyProfile::replyDeviceState (SimDevice& device)
{
    Bytes m = head (sysex::CMD_DEVICE_STATE, sysex::SUB_DATA);
    m.insert (m.end(), deviceState.begin(), deviceState.end());
    m.resize (14, 0);
    m.push_back (0xF7);
    reply (device, m);
}

// Creates a slot's response on first use, so no upload is needed before reading. A slot erased by
// a delete command comes back as the generated response on the next read, not as silence.
std::vector<float>& KrFamilyProfile::samplesFor (bool collection, int slot)
{
    auto& map = collection ? collectionSamples : irSamples;
    auto& v = map[slot];
    if (v.empty())
    {
        v = cabinetResponse (slot);
    }
    return v;
}

// Sends a single unit impulse through five filters in series and scales the result to a peak set
// by the slot. Slot 30 gets voice 1.0 + 0.012 * 6 = 1.072, so its low cut lies at 75 Hz, and a
// peak of 0.4 + 0.04 = 0.44. The same slot always gives the same samples.
std::vector<float> KrFamilyProfile::cabinetResponse (int slot)
{
    // A speaker cabinet's impulse response at 48 kHz: lows rolled off under a low resonance,
    // a presence bump, the highs falling away; each slot voiced a little differently.
    struct Biquad
    {
        double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double process (double x)
        {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The order matters: x1 must move to x2 before it takes the new sample, and likewise
            // for y, or the filter would lose its older value.
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };
    enum class Kind { lowCut, highCut, bell };
    const auto make = [] (Kind kind, double frequency, double q, double gainDb) {
        constexpr double rate = 48000.0;
        const double w = juce::MathConstants<double>::twoPi * frequency / rate;
        // The bell uses a twice, as alpha * a above and alpha / a below, so its gain at the centre
        // is a squared; this is why the exponent divides by 40 rather than 20. For 6 dB, a is
        // about 1.41 and the gain about 2. The two cuts ignore it.
        const double c = std::cos (w), alpha = std::sin (w) / (2.0 * q), a = std::pow (10.0, gainDb / 40.0);
        double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = -2.0 * c, a2 = 0;
        switch (kind)
        {
            case Kind::lowCut: b0 = b2 = (1.0 + c) / 2.0, b1 = -(1.0 + c), a0 = 1.0 + alpha, a2 = 1.0 - alpha; break;
            case Kind::highCut: b0 = b2 = (1.0 - c) / 2.0, b1 = 1.0 - c, a0 = 1.0 + alpha, a2 = 1.0 - alpha; break;
            case Kind::bell: b0 = 1.0 + alpha * a, b1 = -2.0 * c, b2 = 1.0 - alpha * a, a0 = 1.0 + alpha / a, a2 = 1.0 - alpha / a; break;
        }
        // Dividing by a0 here lets process() work without it. The history members start at zero,
        // so each response begins from silence.
        return Biquad { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    };

    // Every slot distinct: tests tell responses apart by their samples.
    const double voice = 1.0 + 0.012 * (slot % 24);
    Biquad stages[] = { make (Kind::lowCut, 70.0 * voice, 0.7, 0), make (Kind::bell, 110.0 * voice, 1.2, 5.0),
                        make (Kind::bell, 2400.0 * voice, 1.0, 6.0), make (Kind::highCut, 4800.0 * voice, 0.8, 0),
                        make (Kind::highCut, 6500.0 * voice, 0.7, 0) };
    std::vector<float> v (irSampleCount);
    for (int i = 0; i < irSampleCount; ++i)
    {
        double x = i == 0 ? 1.0 : 0.0;
        for (auto& stage : stages)
            x = stage.process (x);
        v[(size_t) i] = static_cast<float> (x);
    }
    // Compares magnitudes, so a negative peak counts as well; a plain maximum could leave samples
    // larger than the intended level.
    const auto louder = [] (float a, float b) { return std::abs (a) < std::abs (b); };
    const float peak = std::abs (*std::max_element (v.begin(), v.end(), louder));
    const float gain = (0.4f + 0.04f * (float) (slot / 24)) / peak;
    for (auto& sample : v)
        sample *= gain;
    return v;
}

std::vector<int16_t>& KrFamilyProfile::curveFor (bool collection, int slot)
{
    auto& map = collection ? collectionCurves : irCurves;
    auto& v = map[slot];
    if (v.empty())
    {
        // Fills 600 of the 640 values with a pattern that depends on the slot and leaves the rest
        // zero. For slot 1, value 0 is 1 and value 44 is (308 + 1) % 306 = 3.
        v.resize (curveValues);
        for (int i = 0; i < 600; ++i)
            v[static_cast<size_t> (i)] = static_cast<int16_t> ((i * 7 + slot) % 306);
    }
    return v;
}

// A block holds the slot and the offset, 16 bits each, then 128 bytes of data: 64 curve values or
// 32 floats. The address is repeated from the request, so the receiver can match the answer.
// Positions beyond the end of the data are sent as zero.
void KrFamilyProfile::replyBlock (SimDevice& device, uint8_t command, int slot, int offset, bool curve, bool collection)
{
    uint8_t block[sysex::blockSize] {};
    putU16 (block, slot);
    putU16 (block + 2, offset);

    if (curve)
    {
        const auto& c = curveFor (collection, slot);
        for (int i = 0; i < curvePerBlock; ++i)
        {
            const int index = offset + i;
            putU16 (block + 4 + 2 * i, index < curveValues ? static_cast<uint16_t> (c[static_cast<size_t> (index)]) : 0);
        }
    }
    else
    {
        const auto& s = samplesFor (collection, slot);
        // Samples are copied as raw float bytes without conversion; storeBlock reads them back the
        // same way.
        for (int i = 0; i < samplesPerBlock && offset + i < irSampleCount; ++i)
            std::memcpy (block + 4 + 4 * i, &s[static_cast<size_t> (offset + i)], 4);
    }

    Bytes m = head (command, sysex::SUB_DATA);
    m.resize (6 + sysex::wordsWireLength (sysex::blockSize));
    sysex::wordsTo7Bit (block, m.data() + 6, sysex::blockSize);
    m.push_back (0xF7);
    reply (device, m);
}

// The counterpart of replyBlock, with the same block layout. Values that would fall past the end
// are dropped. Fetching the slot first creates its generated contents, so a partial upload leaves
// those in the positions it does not reach.
void KrFamilyProfile::storeBlock (const uint8_t* block, uint8_t command)
{
    const int slot = getU16 (block);
    const int offset = getU16 (block + 2);
    const bool collection = command == sysex::CMD_COLLECTION_SAMPLES || command == sysex::CMD_COLLECTION_CURVE;

    if (command == sysex::CMD_IR_CURVE || command == sysex::CMD_COLLECTION_CURVE)
    {
        auto& c = curveFor (collection, slot);
        for (int i = 0; i < curvePerBlock && offset + i < curveValues; ++i)
            c[static_cast<size_t> (offset + i)] = static_cast<int16_t> (getU16 (block + 4 + 2 * i));
    }
    else
    {
        auto& s = samplesFor (collection, slot);
        for (int i = 0; i < samplesPerBlock && offset + i < irSampleCount; ++i)
            std::memcpy (&s[static_cast<size_t> (offset + i)], block + 4 + 4 * i, 4);
    }
}

void KrFamilyProfile::replyNeuralInfo (SimDevice& device, uint8_t bank, uint8_t slot, uint8_t kind)
{
    uint8_t block[neuralBlock] {};
    sysex::ChunkHeader h;
    h.bank = bank;
    h.slot = slot;
    h.kind = kind;
    h.total = 128;
    h.write (block);

    // A slot beyond the list is answered too, with a zeroed payload that reads as an empty name.
    // Names are cut at 32 bytes.
    if (slot < neuralNames.size())
    {
        const auto& name = neuralNames[slot];
        std::memcpy (block + sysex::ChunkHeader::size, name.toRawUTF8(),
                     std::min<size_t> (32, static_cast<size_t> (name.getNumBytesAsUTF8())));
    }

    Bytes m = head (sysex::CMD_NEURAL_SLOT, sysex::SUB_DATA);
    m.resize (6 + sysex::packedLength (neuralBlock));
    sysex::bytesTo7Bit (block, m.data() + 6, neuralBlock);
    m.push_back (0xF7);
    reply (device, m);
}

// Handles uploads (kind 1), names with their info block (3 and 5) and deletion (6). Every chunk
// long enough to hold a header is acknowledged, whatever its kind.
void KrFamilyProfile::handleNeuralChunk (SimDevice& device, const uint8_t* m, int size)
{
    // Leaves out the six header bytes and the F7. Eight 7-bit wire bytes carry seven data bytes,
    // and the division drops an incomplete rest: a 31-byte message has 24 wire bytes and gives 21.
    const int septets = size - 7;
    const int bytes = septets * 7 / 8;
    if (bytes < sysex::ChunkHeader::size)
        return;

    std::vector<uint8_t> chunk (static_cast<size_t> (bytes));
    sysex::bytesFrom7Bit (m + 6, chunk.data(), bytes);
    const auto h = sysex::ChunkHeader::read (chunk.data());
    // The payload ends at total even if the message holds more bytes. The casts keep the
    // subtraction signed, so an offset past the total gives a negative length, which the data > 0
    // tests below skip.
    const int data = std::min<int> (bytes - sysex::ChunkHeader::size, static_cast<int> (h.total) - static_cast<int> (h.offset));

    if (h.kind == 1)
    {
        // Offset 0 starts a new upload and discards the previous buffer, so the first chunk has to
        // arrive before the others.
        if (h.offset == 0)
            neuralUpload.assign (h.total, 0);
        if (data > 0 && h.offset + static_cast<uint32_t> (data) <= neuralUpload.size())
            std::copy_n (chunk.begin() + sysex::ChunkHeader::size, data, neuralUpload.begin() + h.offset);
        // The end is judged by position: the chunk whose full range would reach total finishes the
        // upload, and the buffer is then copied to its slot.
        if (h.offset + sysex::maxChunkData >= h.total)
        {
            ++neuralUploadsFinished;
            neuralModels[h.slot] = neuralUpload;
            neuralModelKinds[h.slot] = h.subKind;
        }
    }
    else if ((h.kind == 3 || h.kind == 5) && h.slot < 64)
    {
        // Naming slot 5 in a list of three makes it six long, with 3 and 4 empty. The limit of 64
        // above bounds this growth.
        if (neuralNames.size() <= h.slot)
            neuralNames.resize (h.slot + 1u);
        neuralNames[h.slot] = juce::String::fromUTF8 (reinterpret_cast<const char*> (chunk.data() + sysex::ChunkHeader::size),
                                                      static_cast<int> (strnlen (reinterpret_cast<const char*> (chunk.data() + sysex::ChunkHeader::size), 32)));
        if (data > 0)
            neuralInfo[h.slot].assign (chunk.begin() + sysex::ChunkHeader::size, chunk.begin() + sysex::ChunkHeader::size + data);
    }
    else if (h.kind == 6)
    {
        // Clears the name but keeps the list's length, so the slots after it keep their numbers.
        if (h.slot < neuralNames.size())
            neuralNames[h.slot] = {};
        neuralInfo.erase (h.slot);
        neuralModels.erase (h.slot);
        neuralModelKinds.erase (h.slot);
    }

    // The acknowledgement returns the received header, so the sender can tell which chunk it
    // belongs to.
    uint8_t header[sysex::ChunkHeader::size];
    h.write (header);
    Bytes r = head (sysex::CMD_NEURAL_SLOT, sysex::SUB_ACK);
    r.resize (6 + sysex::packedLength (sysex::ChunkHeader::size));
    sysex::bytesTo7Bit (header, r.data() + 6, sysex::ChunkHeader::size);
    r.push_back (0xF7);
    reply (device, r);
}

//==============================================================================
void KrFamilyProfile::selectPreset (int n)
{
    // The edit buffer takes the stored preset as it is, on its first scene: nothing edited.
    deviceState[0] = static_cast<uint8_t> (n);
    // Replaces the whole buffer, so unsaved edits are gone. n must be a valid preset; both callers
    // test it against presetCount first.
    std::copy_n (preset (n), model.presetSize(), currentPreset.begin());
    if (model.deviceStateSize > 3)
        deviceState[3] = 0;
    if (model.deviceStateSize > 4)
        deviceState[4] = 0;
}

// Sorts messages by form: controllers, program changes, five-byte queries, then commands with a
// sub code. Anything malformed, out of range or not supported by the model is normally dropped
// without an answer, so the sender sees silence rather than an error.
void KrFamilyProfile::handleMessage (const juce::MidiMessage& received, SimDevice& device)
{
    if (received.isController())
    {
        handleControlChange (received.getControllerNumber(), received.getControllerValue(), device);
        return;
    }
    if (received.isProgramChange())
    {
        // Taken on channel 1 only, and answered with nothing.
        if (received.getChannel() == 1 && received.getProgramChangeNumber() < model.presetCount)
            selectPreset (received.getProgramChangeNumber());
        return;
    }

    const auto* m = received.getRawData();
    const int size = received.getRawDataSize();
    if (size < 5 || m[0] != 0xF0 || m[1] != 0x43 || m[2] != 0x58)
        return;

    // The two short queries.
    if (size == 5)
    {
        // Short queries are counted from 0x100 up, so they cannot collide with the command bytes
        // counted below: query 0x60 is counted at 0x160.
        ++requestCounts[0x100 + m[3]];

        if (m[3] == sysex::queryDeviceInfo)
        {
            Bytes r { 0xF0, 0x43, 0x58, 0x00 };
            // Zeroing the buffer first pads both texts. The firmware takes bytes 4 to 35 and the
            // identity 36 to 43, which "KRSIM007" fills exactly.
            r.resize (deviceInfoLength - 1, 0);
            std::memcpy (r.data() + 4, firmware.toRawUTF8(), std::min<size_t> (32, firmware.getNumBytesAsUTF8()));
            std::memcpy (r.data() + 36, identity.toRawUTF8(), std::min<size_t> (8, identity.getNumBytesAsUTF8()));
            r.push_back (0xF7);
            reply (device, r);
        }
        else if (m[3] == sysex::queryNeuralGeneration && model.neuralSlots)
        {
            Bytes r { 0xF0, 0x43, 0x58, 0x60 };
            r.resize (generationLength - 1, 0);
            r[28] = static_cast<uint8_t> (neuralSlotCount);
            r[29] = static_cast<uint8_t> (neuralSecondCount);
            r.push_back (0xF7);
            reply (device, r);
        }
        return;
    }

    if (m[3] != 0x70 || size < 7)
        return;

    const uint8_t command = m[4];
    const uint8_t sub = m[5];
    // Counted before any check of the sub code or the model, so rejected and unsupported requests
    // are included.
    ++requestCounts[command];

    const int partWire = sysex::wordsWireLength (model.partSize);
    const bool scenes = model.partsPerPreset > 1;

    switch (command)
    {
        case sysex::CMD_APP_VERSION:
            if (sub == sysex::SUB_SET && size >= 15)
            {
                receivedVersion.assign (m + 6, m + 10);
                // The first data byte tells the program whether its version is accepted: 1 for
                // yes, 0 for a refusal, controlled by acceptVersion.
                ack (device, command, { static_cast<uint8_t> (acceptVersion ? 1 : 0) });
            }
            break;

        case sysex::CMD_SYSTEM:
            if (sub == sysex::SUB_GET)
            {
                // The encoder works on two-byte words, so an odd block such as the KR916's 23
                // bytes needs one spare byte to read. Decoding below likewise uses a buffer one
                // byte longer and copies back only the real size.
                std::vector<uint8_t> padded (systemBlock);
                padded.push_back (0);
                Bytes r = head (command, sysex::SUB_DATA);
                r.resize (6 + sysex::wordsWireLength (model.systemSize));
                sysex::wordsTo7Bit (padded.data(), r.data() + 6, model.systemSize);
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= 7 + sysex::wordsWireLength (model.systemSize))
            {
                std::vector<uint8_t> block (static_cast<size_t> (model.systemSize + 1));
                sysex::wordsFrom7Bit (m + 6, block.data(), model.systemSize);
                std::copy_n (block.begin(), model.systemSize, systemBlock.begin());
                ack (device, command, {});
            }
            break;

        case sysex::CMD_DEVICE_STATE:
            // The state is sent back for any request, so a preset number out of range is answered
            // with the unchanged state.
            if (sub == sysex::SUB_SET && size >= 15 && m[6] < model.presetCount)
            {
                selectPreset (m[6]);
                deviceState[1] = m[7];
            }
            replyDeviceState (device);
            break;

        case sysex::CMD_MIDI_TABLE:
            if (sub == sysex::SUB_GET)
            {
                // Controller numbers are below 128 and travel unpacked, one byte each: the KR916's
                // 85 entries make a reply of 6 + 85 + 1 = 92 bytes.
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), midiTable.begin(), midiTable.end());
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= 7 + model.midiTableSize)
            {
                std::copy_n (m + 6, model.midiTableSize, midiTable.begin()); // no reply
            }
            break;

        case sysex::CMD_LOOPER:
            if (sub == sysex::SUB_GET)
            {
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), looper.begin(), looper.end());
                r.resize (14, 0);
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= 15)
            {
                // Level and settings; the state stays the looper's own.
                looper[0] = m[6];
                // m[7] lies where the block has its state and is skipped, so settings can change
                // without disturbing a running loop.
                looper[2] = m[8];
                looper[3] = m[9];
                ack (device, command, {});
            }
            break;

        case sysex::CMD_DRUM:
            if (sub == sysex::SUB_GET)
            {
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), drum.begin(), drum.end());
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= 15)
            {
                std::copy_n (m + 6, 8, drum.begin());
                ack (device, command, {});
            }
            break;

        case sysex::CMD_PEDAL:
        {
            if (! model.pedalAndLink || model.pedalBytes == 0)
                break;
            const bool longForm = model.pedalBytes > 5;
            if (sub == sysex::SUB_GET)
            {
                // Reads the active scene's part; the modulo keeps the index within three parts
                // whatever the state byte holds. Models with one part use part 0.
                const auto* p = currentPreset.data() + (scenes ? deviceState[3] % 3 : 0) * model.partSize + model.pedalGroupOffset;
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), { p[0], p[1], p[2], static_cast<uint8_t> (p[3] & 0x0F), static_cast<uint8_t> (p[3] >> 4),
                                     static_cast<uint8_t> (p[4] & 0x0F), static_cast<uint8_t> (p[4] >> 4), pedalType });
                if (longForm)
                    r.insert (r.end(), { p[5], p[6], p[7], p[8] });
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= (longForm ? 19 : 14))
            {
                // Joins the halves that the reply above splits: m[9] = 5 and m[10] = 1 give 0x15.
                // m[13], where the reply carries pedalType, is not taken over.
                const uint8_t group[9] = { m[6], m[7], m[8], static_cast<uint8_t> (m[9] | (m[10] << 4)),
                                           static_cast<uint8_t> (m[11] | (m[12] << 4)), longForm ? m[14] : uint8_t {},
                                           longForm ? m[15] : uint8_t {}, longForm ? m[16] : uint8_t {}, longForm ? m[17] : uint8_t {} };
                // Written to every part, so the assignments stay the same when the scene changes.
                for (int part = 0; part < model.partsPerPreset; ++part)
                    std::copy_n (group, model.pedalBytes, currentPreset.begin() + part * model.partSize + model.pedalGroupOffset);
                // The second generation answers nothing; the first acknowledges.
                if (longForm)
                    ack (device, command, {});
            }
            break;
        }

        case sysex::CMD_MODULE_LINK:
            if (! model.pedalAndLink)
                break;
            if (sub == sysex::SUB_GET)
            {
                const auto* p = currentPreset.data() + (deviceState[3] % 3) * model.partSize;
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), p + model.moduleOrderOffset, p + model.moduleOrderOffset + 12);
                r.push_back (p[model.linkFlagsOffset]);
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= (model.linkInSetMessage ? 20 : 19))
            {
                // The module order goes to all scenes, while the link byte, where the message has
                // one, goes to the active scene alone. That byte makes the message 6 + 12 + 1 + 1
                // = 20 long instead of 19. Nothing is answered.
                for (int part = 0; part < model.partsPerPreset; ++part)
                    std::copy_n (m + 6, 12, currentPreset.begin() + part * model.partSize + model.moduleOrderOffset);
                if (model.linkInSetMessage)
                    currentPreset[static_cast<size_t> ((deviceState[3] % 3) * model.partSize + model.linkFlagsOffset)] = m[18];
            }
            break;

        case sysex::CMD_TEMPO:
            if (sub == sysex::SUB_GET)
            {
                const auto* p = currentPreset.data();
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), { p[model.tempoHighOffset], p[model.tempoHighOffset + 1], tempoMode });
                r.resize (14, 0);
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= 15)
            {
                // Keeps the tempo equal in all scenes, which lets the query above read the first
                // part alone. The mode is held outside the preset.
                for (int part = 0; part < model.partsPerPreset; ++part)
                {
                    currentPreset[static_cast<size_t> (part * model.partSize + model.tempoHighOffset)] = m[6];
                    currentPreset[static_cast<size_t> (part * model.partSize + model.tempoHighOffset + 1)] = m[7];
                }
                tempoMode = m[8];
            }
            break;

        case sysex::CMD_CPU_LOAD:
            if (model.cpuLoad && sub == sysex::SUB_GET)
            {
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), { cpuLoad1, cpuLoad2 });
                r.resize (14, 0);
                r.push_back (0xF7);
                reply (device, r);
            }
            break;

        case sysex::CMD_USER_FACTORY:
            // The DSP-load flag also decides whether this command is taken; there is no answer
            // either way.
            if (model.cpuLoad && sub == sysex::SUB_SET && size >= 15)
                userFactory = m[6];
            break;

        case sysex::CMD_IMPORT_STATE:
            if (sub == sysex::SUB_SET && size >= 15)
            {
                importState = m[6];
                Bytes r = head (command, sysex::SUB_DATA);
                r.push_back (importState);
                r.resize (14, 0);
                r.push_back (0xF7);
                reply (device, r);
            }
            break;

        case sysex::CMD_QUERY_7C:
            reply (device, { 0xF0, 0x43, 0x58, 0x70, 0x7C, 0x02, 0x00, 0xF7 });
            break;

        case sysex::CMD_PRESET:
        {
            // In a seven-byte message this is the closing F7, 247, which the range check rejects
            // as it does any number past the last preset.
            const int n = m[6];
            if (n >= model.presetCount)
                break;

            if (sub == sysex::SUB_GET)
            {
                const int part = scenes ? m[7] : 0;
                if (part >= model.partsPerPreset)
                    break;
                Bytes r = head (command, sysex::SUB_DATA);
                r.push_back (static_cast<uint8_t> (n));
                if (scenes)
                    r.push_back (static_cast<uint8_t> (part));
                // The data starts at byte 8 when a scene number is present and at 7 otherwise, the
                // same places the set branch reads from.
                const auto at = r.size();
                r.resize (at + static_cast<size_t> (partWire));
                sysex::wordsTo7Bit (preset (n) + part * model.partSize, r.data() + at, model.partSize);
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET)
            {
                const int dataAt = scenes ? 8 : 7;
                const int part = scenes ? m[7] : 0;
                if (size < dataAt + partWire + 1 || part >= model.partsPerPreset)
                    break;
                sysex::wordsFrom7Bit (m + dataAt, preset (n) + part * model.partSize, model.partSize);
                // The second byte of the acknowledgement is 1 for the final part only, so writing
                // a three-scene preset gives 0, 0, 1. This changes the stored preset, not the edit
                // buffer.
                const bool last = part == model.partsPerPreset - 1;
                ack (device, command, { static_cast<uint8_t> (n), static_cast<uint8_t> (last ? 1 : 0) });
            }
            break;
        }

        case sysex::CMD_CURRENT_PRESET:
            if (sub == sysex::SUB_GET)
            {
                const int part = scenes ? m[7] : 0;
                if (part >= model.partsPerPreset)
                    break;
                Bytes r = head (command, sysex::SUB_DATA);
                r.push_back (deviceState[0]);
                if (scenes)
                    r.push_back (static_cast<uint8_t> (part));
                const auto at = r.size();
                r.resize (at + static_cast<size_t> (partWire));
                sysex::wordsTo7Bit (currentPreset.data() + part * model.partSize, r.data() + at, model.partSize);
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && model.currentPresetSet && size >= 8 + partWire + 1 && m[7] < model.partsPerPreset)
            {
                // Goes into the edit buffer only. The number in m[6] is returned but neither
                // checked nor selected, so the current preset stays as it was.
                sysex::wordsFrom7Bit (m + 8, currentPreset.data() + m[7] * model.partSize, model.partSize);
                const bool last = m[7] == model.partsPerPreset - 1;
                ack (device, command, { m[6], m[7], static_cast<uint8_t> (last ? 1 : 0) });
            }
            break;

        case sysex::CMD_COPY_PRESET:
            if (sub == sysex::SUB_SET && size >= 15 && m[6] < model.presetCount && m[7] < model.presetCount)
            {
                // Copies the preset's bytes alone; its impulse response is copied by a separate
                // command, CMD_PASTE_IR.
                std::copy_n (preset (m[6]), model.presetSize(), preset (m[7]));
                ack (device, command, { m[6], m[7] });
            }
            break;

        case sysex::CMD_SWAP_PRESET:
            if (sub == sysex::SUB_SET && size >= 15 && m[6] < model.presetCount && m[7] < model.presetCount)
            {
                std::swap_ranges (preset (m[6]), preset (m[6]) + model.presetSize(), preset (m[7]));
                std::swap (irEntries[m[6]], irEntries[m[7]]);
                ack (device, command, { m[6], m[7] });
            }
            break;

        case sysex::CMD_PRESET_NAME:
            if (sub == sysex::SUB_SET && size >= 24)
            {
                // The minimum of 24 is 6 header bytes, one byte not used here, 16 characters and
                // F7. The name changes in the edit buffer, in all parts; the stored preset keeps
                // its old one.
                for (int part = 0; part < model.partsPerPreset; ++part)
                    std::copy_n (m + 7, 16, currentPreset.begin() + part * model.partSize + model.nameOffset);
                ack (device, command, {});
            }
            break;

        case sysex::CMD_IR_ENTRY:
        case sysex::CMD_COLLECTION_ENTRY:
        {
            const bool collection = command == sysex::CMD_COLLECTION_ENTRY;
            auto& table = collection ? collectionEntries : irEntries;
            const int n = m[6];
            if (n >= static_cast<int> (table.size()))
                break;

            if (sub == sysex::SUB_GET)
            {
                Bytes r = head (command, sysex::SUB_DATA);
                r.push_back (static_cast<uint8_t> (n));
                r.resize (7 + entryWire);
                sysex::wordsTo7Bit (table[static_cast<size_t> (n)].data(), r.data() + 7, entrySize);
                r.push_back (0xF7);
                reply (device, r);
            }
            else if (sub == sysex::SUB_SET && size >= 7 + entryWire + 1)
            {
                // With storeEntries off the write is still acknowledged but not kept, so reading
                // the entry back shows the old contents.
                if (storeEntries)
                    sysex::wordsFrom7Bit (m + 7, table[static_cast<size_t> (n)].data(), entrySize);
                ack (device, command, { static_cast<uint8_t> (n) });
            }
            break;
        }

        case sysex::CMD_DELETE_IR:
        case sysex::CMD_DELETE_COLLECTION:
        {
            auto& table = command == sysex::CMD_DELETE_IR ? irEntries : collectionEntries;
            if (sub == sysex::SUB_SET && m[6] < table.size())
            {
                table[m[6]].fill (0);
                // Dropping the cached samples and curve along with the entry means an earlier
                // upload cannot be read back from the slot.
                const bool collection = command == sysex::CMD_DELETE_COLLECTION;
                (collection ? collectionSamples : irSamples).erase (m[6]);
                (collection ? collectionCurves : irCurves).erase (m[6]);
                Bytes r = head (command, sysex::SUB_DATA);
                r.push_back (m[6]);
                r.resize (14, 0);
                r.push_back (0xF7);
                reply (device, r);
            }
            break;
        }

        case sysex::CMD_PASTE_IR:
            if (sub == sysex::SUB_SET && size >= 15 && m[6] < irEntries.size() && m[7] < irEntries.size())
            {
                irEntries[m[7]] = irEntries[m[6]];
                // Two references into the same container are in use at once, and either call may
                // insert a slot. The container must therefore keep references valid on insertion,
                // as std::map does.
                samplesFor (false, m[7]) = samplesFor (false, m[6]);
                curveFor (false, m[7]) = curveFor (false, m[6]);
                Bytes r = head (command, sysex::SUB_DATA);
                r.insert (r.end(), { m[6], m[7] });
                r.resize (14, 0);
                r.push_back (0xF7);
                reply (device, r);
            }
            break;

        case sysex::CMD_APPLY_COLLECTION:
            if (sub == sysex::SUB_SET && m[6] < collectionEntries.size())
            {
                // Copies the collection's response into the current preset's own slot. Later
                // changes to the collection do not affect the copy.
                irEntries[deviceState[0]] = collectionEntries[m[6]];
                samplesFor (false, deviceState[0]) = samplesFor (true, m[6]);
                curveFor (false, deviceState[0]) = curveFor (true, m[6]);
                Bytes r = head (command, sysex::SUB_DATA);
                r.push_back (m[6]);
                r.resize (14, 0);
                r.push_back (0xF7);
                reply (device, r);
            }
            break;

        case sysex::CMD_IR_SAMPLES:
        case sysex::CMD_IR_CURVE:
        case sysex::CMD_COLLECTION_SAMPLES:
        case sysex::CMD_COLLECTION_CURVE:
        {
            const bool curve = command == sysex::CMD_IR_CURVE || command == sysex::CMD_COLLECTION_CURVE;
            const bool collection = command == sysex::CMD_COLLECTION_SAMPLES || command == sysex::CMD_COLLECTION_CURVE;
            if (sub == sysex::SUB_GET && size >= 15)
            {
                uint8_t address[4];
                sysex::wordsFrom7Bit (m + 6, address, 4);
                replyBlock (device, command, getU16 (address), getU16 (address + 2), curve, collection);
            }
            else if (sub == sysex::SUB_SET && size == sysex::blockMessageLength)
            {
                uint8_t block[sysex::blockSize];
                sysex::wordsFrom7Bit (m + 6, block, sysex::blockSize);
                storeBlock (block, command);
                // Only the offset decides: the block at 576 or 2016 is answered with 3, any other
                // with 2, no matter how many blocks arrived before it.
                const bool last = getU16 (block + 2) == (curve ? lastCurveOffset : lastSampleOffset);
                ack (device, command, { static_cast<uint8_t> (last ? 3 : 2) });
            }
            break;
        }

        case sysex::CMD_BOOT_PICTURE:
            if (sub == sysex::SUB_SET && size == sysex::blockMessageLength)
            {
                uint8_t block[sysex::blockSize];
                sysex::wordsFrom7Bit (m + 6, block, sysex::blockSize);
                // Here the first four bytes are one 32-bit offset, low byte first, with no slot
                // number: 00 02 00 00 is 512.
                const int offset = block[0] | (block[1] << 8) | (block[2] << 16) | (block[3] << 24);
                pictureOffsets.push_back (offset);
                if (bootPicture.size() != static_cast<size_t> (pictureBytes))
                    bootPicture.assign (static_cast<size_t> (pictureBytes), 0);
                // A block outside the picture is not stored, yet its offset is recorded and its
                // bytes are counted.
                if (offset >= 0 && offset + sysex::blockDataSize <= pictureBytes)
                    std::copy_n (block + 4, sysex::blockDataSize, bootPicture.begin() + offset);

                // Counts repeated blocks as well, so after a resend the total can exceed the
                // picture's size.
                pictureBytesReceived += sysex::blockDataSize;
                const bool last = offset + sysex::blockDataSize >= pictureBytes;
                ack (device, command, { static_cast<uint8_t> (last ? 3 : 2) });
            }
            break;

        case sysex::CMD_NEURAL_SLOT:
            if (! model.neuralSlots)
                break;
            if (sub == sysex::SUB_GET && size >= 7 + 14)
            {
                uint8_t header[sysex::ChunkHeader::size];
                sysex::bytesFrom7Bit (m + 6, header, sysex::ChunkHeader::size);
                const auto h = sysex::ChunkHeader::read (header);
                replyNeuralInfo (device, h.bank, h.slot, h.kind);
            }
            else if (sub == sysex::SUB_SET)
            {
                // No length check is needed here, as handleNeuralChunk ignores a message too short
                // for a header.
                handleNeuralChunk (device, m, size);
            }
            break;

        default:
            break;
    }
}
} // namespace sim
