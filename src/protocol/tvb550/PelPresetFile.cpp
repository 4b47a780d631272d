/*
 * Turns presets and their impulse-response samples into fixed-size byte records, and reads or
 * writes those records through DataFile under one key. Both readers ask for the stored length
 * first, accept only the two exact sizes known for their kind of file, load the block, then check
 * product and version. Older data goes through convertOlderRecord, so a result with status ok is
 * in the current layout and the field accessors need no second set of offsets. The functions share
 * no mutable state; the layout constants in the header tie them together.
 */
#include "protocol/tvb550/PelPresetFile.h"

#include <algorithm>
#include <cstring>

#include "app/core/CommonText.h"
#include "protocol/IRWavFile.h"
#include "transport/DataFile.h"

namespace pelpreset
{
namespace
{
// Copying through memcpy lets the integer sit at any byte address, and the swap keeps the stored
// form little-endian on every host.
void putInt (uint8_t* at, int32_t v) noexcept
{
    auto u = juce::ByteOrder::swapIfBigEndian (static_cast<uint32_t> (v));
    std::memcpy (at, &u, sizeof (u));
}

int32_t getInt (const uint8_t* at) noexcept
{
    uint32_t u = 0;
    std::memcpy (&u, at, sizeof (u));
    return static_cast<int32_t> (juce::ByteOrder::swapIfBigEndian (u));
}

/** The data length stored in a keyed file, or -1. */
int storedLength (const juce::File& file)
{
    // The null buffer with capacity 0 asks for the length alone, so the caller can size its buffer
    // before the real load.
    return DataFile::load (key, nullptr, 0, file);
}

Status checkHead (int32_t product, int32_t version) noexcept
{
    // Product is tested before version, so a file that differs in both reports wrongProduct.
    if (product != productCode)
        return Status::wrongProduct;
    if (version != formatVersion)
        return Status::wrongVersion;
    return Status::ok;
}
} // namespace

Record emptyRecord()
{
    Record r {};
    // Slot 0 is a real preset, so a zeroed field could not mark an unused record; -1 can.
    putInt (r.data() + slotAt, -1);
    irwav::writeFixedHeaderFields (r.data() + headerAreaAt);
    return r;
}

Record makeRecord (int slot, const uint8_t* preset, const uint8_t* samples)
{
    Record r {};
    putInt (r.data() + versionAt, formatVersion);
    putInt (r.data() + slotAt, slot);
    putInt (r.data() + productAt, productCode);

    if (preset != nullptr)
        std::memcpy (r.data() + presetAt, preset, presetSize);

    if (samples != nullptr)
    {
        // Flag and samples are set together: without samples the flag stays 0 and the zeroed
        // sample area means nothing.
        r[flagAt] = 1;
        CommonText::fillIRWavHeader (r.data() + headerAreaAt);
        std::memcpy (r.data() + samplesAt, samples, sampleBlockBytes);
    }

    return r;
}

int32_t recordVersion (const uint8_t* record) noexcept { return getInt (record + versionAt); }
int32_t recordSlot (const uint8_t* record) noexcept { return getInt (record + slotAt); }
int32_t recordProduct (const uint8_t* record) noexcept { return getInt (record + productAt); }
bool recordHasIR (const uint8_t* record) noexcept { return record[flagAt] != 0; }
const uint8_t* recordPreset (const uint8_t* record) noexcept { return record + presetAt; }
const uint8_t* recordSamples (const uint8_t* record) noexcept { return record + samplesAt; }

Record convertOlderRecord (const uint8_t* older)
{
    Record r {};
    std::memcpy (r.data(), older, presetAt);
    // Fills record bytes 13 to 114 and leaves byte 115, the last preset byte of the current
    // layout, for the assignment below.
    std::memcpy (r.data() + presetAt, older + presetAt, olderPresetSize);

    auto* preset = r.data() + presetAt;
    // The cabinet code is translated on the copy: 26 becomes 100, any other selection passes
    // through unchanged.
    if (preset[cabinetSelectionAt] == olderCustomCabinet)
        preset[cabinetSelectionAt] = customCabinet;
    preset[olderPresetSize] = olderParameter74;

    // Header area and samples are adjacent in both layouts, so one copy of 8,236 bytes shifts them
    // up by one: 115 to 116, and 159 to 160.
    std::memcpy (r.data() + headerAreaAt, older + olderHeaderAreaAt, headerAreaSize + sampleBlockBytes);
    return r;
}

std::vector<uint8_t> makeAllPresetData (const std::array<Record, userSlots>& records)
{
    std::vector<uint8_t> data (static_cast<size_t> (allPresetDataSize), 0);
    putInt (data.data() + allVersionAt, formatVersion);
    putInt (data.data() + allProductAt, productCode);

    // Record i starts at 8 + i x 8,352; the last, i = 35, starts at 292,328 and ends exactly at
    // 300,680.
    for (int i = 0; i < userSlots; ++i)
        std::memcpy (data.data() + allHeadSize + static_cast<size_t> (i) * recordSize, records[static_cast<size_t> (i)].data(),
                     recordSize);

    return data;
}

const uint8_t* allPresetRecord (const std::vector<uint8_t>& data, int i) noexcept
{
    if (i < 0 || i >= userSlots || data.size() != static_cast<size_t> (allPresetDataSize))
        return nullptr;
    return data.data() + allHeadSize + static_cast<size_t> (i) * recordSize;
}

SingleFile readSingleFile (const juce::File& file)
{
    SingleFile result;
    const int length = storedLength (file);

    // A failed length query gives -1, which matches neither size, so it also leaves here with
    // notAPresetFile.
    if (length != recordSize && length != olderRecordSize)
        return result;

    std::vector<uint8_t> data (static_cast<size_t> (length));
    if (DataFile::load (key, data.data(), length, file) != length)
        return result;

    if (length == recordSize)
        std::memcpy (result.record.data(), data.data(), recordSize);
    else
        result.record = convertOlderRecord (data.data());

    // The head fields lie before the preset, at the same offsets in both forms, so checking after
    // conversion judges the file's own values.
    result.status = checkHead (recordProduct (result.record.data()), recordVersion (result.record.data()));
    return result;
}

AllPresetFile readAllPresetFile (const juce::File& file)
{
    AllPresetFile result;
    const int length = storedLength (file);

    if (length != allPresetDataSize && length != olderAllPresetDataSize)
        return result;

    std::vector<uint8_t> data (static_cast<size_t> (length));
    if (DataFile::load (key, data.data(), length, file) != length)
        return result;

    // The 8-byte head is the same in both forms and can be checked before any conversion; on a
    // mismatch the returned data stays empty.
    result.status = checkHead (getInt (data.data() + allProductAt), getInt (data.data() + allVersionAt));
    if (result.status != Status::ok)
        return result;

    if (length == allPresetDataSize)
    {
        result.data = std::move (data);
        return result;
    }

    result.data.assign (static_cast<size_t> (allPresetDataSize), 0);
    putInt (result.data.data() + allVersionAt, formatVersion);
    putInt (result.data.data() + allProductAt, productCode);

    for (int i = 0; i < userSlots; ++i)
    {
        // Source and target strides differ by one byte, so record 1 is read at 8,359 and written
        // at 8,360.
        const auto record = convertOlderRecord (data.data() + allHeadSize + static_cast<size_t> (i) * olderRecordSize);
        std::memcpy (result.data.data() + allHeadSize + static_cast<size_t> (i) * recordSize, record.data(), recordSize);
    }

    return result;
}

bool writeSingleFile (const juce::File& file, const Record& record)
{
    return DataFile::save (key, record.data(), recordSize, file);
}

bool writeAllPresetFile (const juce::File& file, const std::vector<uint8_t>& data)
{
    // Refuses a wrong size before touching the file, since the save below reads a fixed 300,680
    // bytes.
    if (data.size() != static_cast<size_t> (allPresetDataSize))
        return false;
    return DataFile::save (key, data.data(), allPresetDataSize, file);
}
} // namespace pelpreset
