#pragma once

#include <juce_core/juce_core.h>

#include "protocol/DeviceModel.h"
#include "protocol/SysexCodec.h"

/** The request messages of the KR family as pure functions of their arguments, so every
    message can be checked byte for byte without an engine. The protocol objects queue
    what these return. */
namespace krmessages
{
using sysex::Bytes;

/** F0 43 58 70 62 01 p1 p2 p3 p4 00 00 00 00 F7 for a version "a.b.c.d"; empty when the
    version does not split into exactly four parts. */
Bytes applicationVersion (const juce::String& version);

/** F0 43 58 70 15 01 preset module 00x6 F7. */
Bytes setDeviceState (uint8_t preset, uint8_t module);

/** F0 43 58 70 03 01 high7 low7 mode 00x5 F7. */
Bytes setTempo (uint8_t high7, uint8_t low7, uint8_t mode);

/** Get requests for stored preset n: one per part (0B 00 n p), or one 0B 00 n. */
std::vector<Bytes> getPreset (const DeviceModel& model, uint8_t n);

/** Requests for the current preset: one per part (0C 00 00 p), or the plain 0C 00. */
std::vector<Bytes> getCurrentPreset (const DeviceModel& model);

/** Messages that write a whole preset with command 0B or 0C and the target byte (slot or
    current preset number): per part cmd 01 target p D F7, or one cmd 01 target D F7,
    D being the pair-coded part. */
std::vector<Bytes> writePreset (const DeviceModel& model, uint8_t command, uint8_t target, const uint8_t* preset);

/** F0 43 58 70 12 01 c, exactly nameLength name bytes (cut or zero-padded), F7. */
Bytes setPresetName (const DeviceModel& model, uint8_t current, const uint8_t* name, int length);

/** F0 43 58 70 14 01, the pair-coded system block, F7. */
Bytes setSystemSet (const uint8_t* block, int size);

/** F0 43 58 70 0F 01, the controller table as it is, F7. */
Bytes setMidiSet (const uint8_t* table, int size);

/** Pedal bytes of the first generation's messages (the second generation sends five). */
inline constexpr int longPedalBytes = 9;

/** Wire bytes of count pedal bytes: 12 for the nine-byte form, 7 for the five-byte form. */
int pedalWireLength (int count) noexcept;

/** F0 43 58 70 13 01, the pedal bytes of a part from offset, F7: the first three as they
    are, the fourth and fifth split into low and high nibble; the nine-byte form then
    sends a zero (byte 13, the pedal type travels only from the device) and the last four. */
Bytes setPedalSet (const uint8_t* part, int offset, int count = longPedalBytes);

/** F0 43 58 70 18 01, the 4 looper bytes, 00 00 00 00, F7. */
Bytes setLoopSet (const uint8_t* looper);

/** F0 43 58 70 19 01, the 8 drum bytes, F7. */
Bytes setDrumSet (const uint8_t* drum);

/** F0 43 58 70 0D 01, the 12 order bytes, the flags byte, F7. */
Bytes setModuleLink (uint8_t flags, const uint8_t* order);

/** F0 43 58 70 0D 01, the 12 order bytes, F7 (19 bytes). */
Bytes setModuleOrder (const uint8_t* order);

/** F0 43 58 70 58 00 and the packed 148-byte block {bank, slot, kind, 0, 0, 0, zeros}, F7. */
Bytes neuralSlotInfoRequest (uint8_t bank, uint8_t slot, uint8_t kind);

/** Writes a pedal reply into count pedal bytes of a part from offset: the first three as
    sent, the fourth and fifth rebuilt from their nibbles (only bit 0 of each high nibble
    comes back); the nine-byte form then takes reply bytes 14-17. reply holds every byte
    that count asks for (pedalWireLength after byte 6). */
void storePedalReply (uint8_t* part, int offset, int count, const uint8_t* reply);

/** The nine-byte form. */
inline void storePedalReply (uint8_t* part, int offset, const uint8_t* reply) { storePedalReply (part, offset, longPedalBytes, reply); }

/** Text of device bytes: each non-zero byte appended as one character. */
juce::String textFromBytes (const uint8_t* bytes, int length);

/** A name of at most maxLength bytes ending at the first zero byte, read as UTF-8 when it
    is valid UTF-8 and byte by byte otherwise. */
juce::String nameFromBytes (const uint8_t* bytes, int maxLength);
} // namespace krmessages
