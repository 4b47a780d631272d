#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** The TVB-550's preset files (".pelpreset"): keyed data files (key "MZ922 Qzuwda Hylw")
    whose data block is one preset record, or, in "KR580AllPreset.pelpreset", an 8-byte head
    and the records of the 36 user presets.

    Record (8,352 bytes, little-endian): 0 int32 format version 1, 4 int32 the slot it was
    exported from, 8 int32 product code 102, 12 impulse-response flag, 13 the 103 preset
    bytes, 116 a 44-byte WAV header area (its variable fields only, when the flag is set),
    160 the 2,048 float32 samples last sample first (zeros when the flag is clear).
    Older records (8,351 bytes) hold a 102-byte preset, the header area at 115 and the
    samples at 159; they are read by converting them to the current layout.

    All-preset data (300,680 bytes): int32 version 1, int32 product 102, 36 records in slot
    order. Older all-preset data (300,644 bytes) holds 36 older records.

    Pure functions and file reads and writes on the caller's thread.
*/
namespace pelpreset
{
inline constexpr const char* key = "MZ922 Qzuwda Hylw";
inline constexpr const char* extension = ".pelpreset";
inline constexpr const char* allPresetFileName = "KR580AllPreset.pelpreset";

inline constexpr int32_t formatVersion = 1;
inline constexpr int32_t productCode = 102;

inline constexpr int presetSize = 103;
inline constexpr int olderPresetSize = 102;
inline constexpr int sampleBlockBytes = 8192;
inline constexpr int headerAreaSize = 44;
inline constexpr int userSlots = 36;

/** Record offsets. */
inline constexpr int versionAt = 0;
inline constexpr int slotAt = 4;
inline constexpr int productAt = 8;
inline constexpr int flagAt = 12;
inline constexpr int presetAt = 13;
inline constexpr int headerAreaAt = presetAt + presetSize;              // 116
inline constexpr int samplesAt = headerAreaAt + headerAreaSize;         // 160
inline constexpr int recordSize = samplesAt + sampleBlockBytes;         // 8,352
inline constexpr int olderHeaderAreaAt = presetAt + olderPresetSize;    // 115
inline constexpr int olderRecordSize = recordSize - 1;                  // 8,351

/** All-preset head. */
inline constexpr int allVersionAt = 0;
inline constexpr int allProductAt = 4;
inline constexpr int allHeadSize = 8;
inline constexpr int allPresetDataSize = allHeadSize + userSlots * recordSize;             // 300,680
inline constexpr int olderAllPresetDataSize = allHeadSize + userSlots * olderRecordSize;   // 300,644

/** Older presets: a cabinet selection of 26 meant the user impulse response, which is now
    100, and the preset had no byte 102, which becomes 50. */
inline constexpr uint8_t olderCustomCabinet = 26;
inline constexpr uint8_t customCabinet = 100;
inline constexpr int cabinetSelectionAt = 9;
inline constexpr uint8_t olderParameter74 = 50;

using Record = std::array<uint8_t, recordSize>;

/** What reading a file gave. */
enum class Status
{
    ok,
    notAPresetFile,   ///< missing, another key, or a data length of neither form: nothing to say
    wrongProduct,     ///< product code is not 102
    wrongVersion      ///< format version is not 1
};

/** A zeroed record with the format version 0 and slot -1 and the fixed texts and format
    fields of the WAV header area: the form of a record not yet exported. */
Record emptyRecord();

/** A record of an exported preset: version 1, slot, product 102, the preset, and when
    samples (8,192 bytes) are given the flag 1, the header area's variable fields and the
    samples; everything else zero. */
Record makeRecord (int slot, const uint8_t* preset, const uint8_t* samples);

/** Fields of a record in the current layout. */
int32_t recordVersion (const uint8_t* record) noexcept;
int32_t recordSlot (const uint8_t* record) noexcept;
int32_t recordProduct (const uint8_t* record) noexcept;
bool recordHasIR (const uint8_t* record) noexcept;
const uint8_t* recordPreset (const uint8_t* record) noexcept;
const uint8_t* recordSamples (const uint8_t* record) noexcept;

/** An older 8,351-byte record in the current layout. */
Record convertOlderRecord (const uint8_t* olderRecord);

/** The 300,680 bytes of an all-preset file from 36 records in slot order. */
std::vector<uint8_t> makeAllPresetData (const std::array<Record, userSlots>& records);

/** Record i (0-35) of all-preset data in the current layout. */
const uint8_t* allPresetRecord (const std::vector<uint8_t>& data, int i) noexcept;

/** A single-preset file as read. */
struct SingleFile
{
    Status status = Status::notAPresetFile;
    Record record {};   ///< in the current layout when status is ok
};

/** Reads a single-preset file (either record form). */
SingleFile readSingleFile (const juce::File& file);

/** An all-preset file as read. */
struct AllPresetFile
{
    Status status = Status::notAPresetFile;
    std::vector<uint8_t> data;   ///< 300,680 bytes in the current layout when status is ok
};

/** Reads an all-preset file (either form); the head alone decides product and version. */
AllPresetFile readAllPresetFile (const juce::File& file);

/** Writes a single-preset file (beside and rename); false when nothing was written. */
bool writeSingleFile (const juce::File& file, const Record& record);

/** Writes an all-preset file (beside and rename); false when nothing was written. */
bool writeAllPresetFile (const juce::File& file, const std::vector<uint8_t>& data);
} // namespace pelpreset
