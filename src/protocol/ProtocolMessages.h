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

/** F0 43 58 70 13 01, the 12 pedal bytes of a part (nibble split, byte 13 = 00), F7. */
Bytes setPedalSet (const uint8_t* part, int pedalGroupOffset);

/** F0 43 58 70 18 01, the 4 looper bytes, 00 00 00 00, F7. */
Bytes setLoopSet (const uint8_t* looper);

/** F0 43 58 70 19 01, the 8 drum bytes, F7. */
Bytes setDrumSet (const uint8_t* drum);

/** F0 43 58 70 0D 01, the 12 order bytes, the flags byte, F7. */
Bytes setModuleLink (uint8_t flags, const uint8_t* order);

/** F0 43 58 70 58 00 and the packed 148-byte block {bank, slot, kind, 0, 0, 0, zeros}, F7. */
Bytes neuralSlotInfoRequest (uint8_t bank, uint8_t slot, uint8_t kind);

/** Writes a pedal reply into a part: bytes 122-124 as sent, 125 and 126 rebuilt from their
    nibbles (only bit 0 of each high nibble comes back), 127-130 as sent. reply holds at
    least 18 bytes. */
void storePedalReply (uint8_t* part, int pedalGroupOffset, const uint8_t* reply);

/** Text of device bytes: each non-zero byte appended as one character. */
juce::String textFromBytes (const uint8_t* bytes, int length);

/** A name of at most maxLength bytes ending at the first zero byte, read as UTF-8 when it
    is valid UTF-8 and byte by byte otherwise. */
juce::String nameFromBytes (const uint8_t* bytes, int maxLength);
} // namespace krmessages
