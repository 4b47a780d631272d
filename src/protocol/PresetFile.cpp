/*
 * Reads, converts and writes preset files, which hold either one record or a fixed number of
 * record places back to back. A record is an index, a preset, an impulse response entry, a WAV
 * header, samples and, on some models, a curve; layoutFor derives the offsets that the rest of the
 * code uses to reach them. The exact file size tells current from old data. Old records are
 * rebuilt by convertOldRecord, so callers of the read functions receive the current layout in
 * either case. A record keeps a pointer to its DeviceModel, which must therefore outlive it.
 */
#include "protocol/PresetFile.h"

#include <algorithm>
#include <cstring>

#include "protocol/PresetLayout.h"

using Old = DeviceModel::OldPresetLayout;

namespace
{
constexpr int indexSize = 4;

// Older one-part preset: 12 head bytes, parameters and settings, three scene words.
constexpr int oldHeadBytes = 12;
constexpr int oldSceneWordsAt = 134;

// Byte map of the conversion into a 142-byte scene part.
constexpr int copiedUpTo = 84;          // new bytes 12..84 are the old ones
constexpr int fixedModeByte = 82;       // then set to 3
constexpr uint8_t fixedModeValue = 3;
constexpr int fixedFlagByte = 84;       // then set to 0x80
constexpr uint8_t fixedFlagValue = 0x80;
constexpr int shiftedFrom = 85;         // new byte i + 1 = old byte i from here
constexpr int kr58LastShifted = 131;    // up to new byte 132
constexpr int kr58mk2LastShifted = 129; // up to new byte 130
constexpr int kr58mk2DroppedOld = 89;   // new byte 90 stays 0
constexpr int pedalTypeOld = 121;
constexpr uint8_t oldPedalTypes[] = { 0x18, 0x1A };
constexpr uint8_t pedalTypeHighNibble = 0x20;
constexpr uint8_t headOnMask = 0x3F;
constexpr uint8_t headOffBit = 0x40;

// Reads lowest byte first whatever the host's byte order: 01 02 00 00 gives 513. The unsigned
// casts keep the top byte from being shifted into a sign bit.
int32_t get32 (const uint8_t* p) noexcept
{
    return static_cast<int32_t> (static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8)
                                 | (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24));
}

void put32 (uint8_t* p, int32_t value) noexcept
{
    const auto v = static_cast<uint32_t> (value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t> (v >> (8 * i));
}

// Each offset is the previous one plus the size of the block before it. A 142-byte preset, for
// example, puts the entry at 4 + 142 = 146. Without a curve, curveOffset is -1, which the
// accessors test before touching curve bytes.
PresetRecordLayout layoutFor (int presetSize, bool curve) noexcept
{
    PresetRecordLayout l {};
    l.presetOffset = indexSize;
    l.presetSize = presetSize;
    l.entryOffset = l.presetOffset + presetSize;
    l.headerOffset = l.entryOffset + IREntry::size;
    l.samplesOffset = l.headerOffset + irdata::wavHeaderSize;
    l.curveOffset = curve ? l.samplesOffset + irdata::sampleBytes : -1;
    l.size = l.samplesOffset + irdata::sampleBytes + (curve ? irdata::curveBytes : 0);
    return l;
}

void cleanAllParts (const DeviceModel& model, uint8_t* preset) noexcept
{
    for (int p = 0; p < model.partsPerPreset; ++p)
        presetfiles::cleanPart (model, preset + p * model.partSize);
}
} // namespace

//==============================================================================
PresetRecordLayout PresetRecordLayout::current (const DeviceModel& model) noexcept
{
    return layoutFor (model.presetSize(), model.presetFiles.curve);
}

PresetRecordLayout PresetRecordLayout::old (const DeviceModel& model) noexcept
{
    // The zeroed layout has size 0, which the size functions and readers below take to mean that
    // the model has no old format.
    if (model.presetFiles.oldLayout == Old::none)
        return {};
    return layoutFor (model.presetFiles.oldPartSize, model.presetFiles.curve);
}

//==============================================================================
PresetFileRecord::PresetFileRecord (const DeviceModel& m)
    : model (&m), layout (PresetRecordLayout::current (m)), bytes (static_cast<size_t> (layout.size), 0)
{
    if (m.presetFiles.headerInEmptyRecords)
        irdata::fillWavHeaderConstants (bytes.data() + layout.headerOffset);
}

// Copies layout.size bytes, so source must hold a complete record in the current layout; old data
// goes through convertOldRecord instead.
PresetFileRecord::PresetFileRecord (const DeviceModel& m, const uint8_t* source)
    : model (&m), layout (PresetRecordLayout::current (m)), bytes (source, source + layout.size)
{
}

int32_t PresetFileRecord::getIndex() const noexcept
{
    return get32 (bytes.data());
}

void PresetFileRecord::setIndex (int32_t index) noexcept
{
    put32 (bytes.data(), index);
}

IREntry PresetFileRecord::getEntry() const noexcept
{
    IREntry e;
    std::memcpy (e.bytes, bytes.data() + layout.entryOffset, IREntry::size);
    return e;
}

void PresetFileRecord::getSamples (float* out) const noexcept
{
    irdata::readFloats (bytes.data() + layout.samplesOffset, out, irdata::sampleCount);
}

// Writes curveCount values in either case; a model without a curve yields zeros, so callers need
// not tell the models apart.
void PresetFileRecord::getCurve (int16_t* out) const noexcept
{
    if (layout.curveOffset < 0)
        std::fill_n (out, irdata::curveCount, int16_t { 0 });
    else
        irdata::readInt16s (bytes.data() + layout.curveOffset, out, irdata::curveCount);
}

// Index and preset stay untouched. The curve is copied on its own and is dropped when this model's
// records have no place for one.
void PresetFileRecord::setImpulseResponse (const IRFileRecord& stored) noexcept
{
    // Entry, header and samples lie back to back in both records.
    std::memcpy (bytes.data() + layout.entryOffset, stored.bytes + IRFileRecord::entryOffset,
                 static_cast<size_t> (IREntry::size + irdata::wavHeaderSize + irdata::sampleBytes));
    if (layout.curveOffset >= 0)
        std::memcpy (bytes.data() + layout.curveOffset, stored.bytes + IRFileRecord::curveOffset, irdata::curveBytes);
}

// Counterpart of setImpulseResponse. Without a curve in this record, the curve bytes of the result
// stay as the IRFileRecord constructor left them.
IRFileRecord PresetFileRecord::toIRFileRecord (int slot) const noexcept
{
    IRFileRecord r;
    r.setSlot (slot);
    std::memcpy (r.bytes + IRFileRecord::entryOffset, bytes.data() + layout.entryOffset,
                 static_cast<size_t> (IREntry::size + irdata::wavHeaderSize + irdata::sampleBytes));
    if (layout.curveOffset >= 0)
        std::memcpy (r.bytes + IRFileRecord::curveOffset, bytes.data() + layout.curveOffset, irdata::curveBytes);
    return r;
}

//==============================================================================
namespace presetfiles
{
int recordSize (const DeviceModel& model) noexcept
{
    return PresetRecordLayout::current (model).size;
}

int allFileSize (const DeviceModel& model) noexcept
{
    return model.presetFiles.recordPlaces * recordSize (model);
}

int oldRecordSize (const DeviceModel& model) noexcept
{
    return PresetRecordLayout::old (model).size;
}

int oldAllFileSize (const DeviceModel& model) noexcept
{
    return model.presetFiles.oldAllFile ? model.presetFiles.recordPlaces * oldRecordSize (model) : 0;
}

Kind classify (const DeviceModel& model, juce::int64 size) noexcept
{
    // Needed because the old sizes are 0 for models without old files; an empty file would
    // otherwise match them.
    if (size <= 0)
        return Kind::none;
    if (size == recordSize (model) || size == oldRecordSize (model))
        return Kind::single;
    if (size == allFileSize (model) || size == oldAllFileSize (model))
        return Kind::all;
    return Kind::none;
}

// Every place starts zeroed, its index included, and gets the WAV header constants if the model
// wants them in empty records.
std::vector<uint8_t> newAllFileBuffer (const DeviceModel& model)
{
    const auto layout = PresetRecordLayout::current (model);
    std::vector<uint8_t> buffer (static_cast<size_t> (allFileSize (model)), 0);
    if (model.presetFiles.headerInEmptyRecords)
        for (int i = 0; i < model.presetFiles.recordPlaces; ++i)
            irdata::fillWavHeaderConstants (buffer.data() + static_cast<size_t> (i * layout.size + layout.headerOffset));
    return buffer;
}

// Builds part p from an old preset, which has one set of parameters for all scenes and one 16-bit
// word of on/off bits per scene. There are three such words, so p must be 0 to 2.
void convertOldPresetPart (const DeviceModel& model, const uint8_t* old, uint8_t* part, int p)
{
    const auto oldLayout = model.presetFiles.oldLayout;
    if (oldLayout != Old::kr58Scenes && oldLayout != Old::kr58mk2Scenes)
        return;

    // Bytes that no later step writes depend on this clearing: byte 85, and the tail after byte
    // 132 or 130, depending on the model.
    std::fill_n (part, model.partSize, uint8_t { 0 });
    // The words are stored low byte first; scene 1 uses old bytes 136 and 137.
    const int word = old[oldSceneWordsAt + 2 * p] | (old[oldSceneWordsAt + 2 * p + 1] << 8);

    // Bit i decides the state of head byte i. With word 0x0005, old byte 0 = 0x41 is on and
    // becomes 0x01, while old byte 1 = 0x02 is off and becomes 0x42.
    for (int i = 0; i < oldHeadBytes; ++i)
        part[i] = (word >> i) & 1 ? static_cast<uint8_t> (old[i] & headOnMask) : static_cast<uint8_t> (old[i] | headOffBit);

    // The end is one past byte 84 because copiedUpTo is inclusive. Bytes 82 and 84 are copied too,
    // so their fixed values must be set afterwards.
    std::copy (old + oldHeadBytes, old + copiedUpTo + 1, part + oldHeadBytes);
    part[fixedModeByte] = fixedModeValue;
    part[fixedFlagByte] = fixedFlagValue;

    // From old byte 85 on, everything moves up by one.
    const int lastShifted = oldLayout == Old::kr58Scenes ? kr58LastShifted : kr58mk2LastShifted;
    for (int i = shiftedFrom; i <= lastShifted; ++i)
        part[i + 1] = old[i];

    // Has to follow the shift, which has just put old byte 89 here.
    if (oldLayout == Old::kr58mk2Scenes)
        part[kr58mk2DroppedOld + 1] = 0;

    // The type now sits at new byte 122, and this must come after the shift or it would be
    // overwritten. The two listed types keep their value bits under a new high nibble, so 0x18
    // becomes 0x28 with a low-nibble mask; other types stay as shifted.
    const uint8_t pedalType = old[pedalTypeOld];
    if (std::find (std::begin (oldPedalTypes), std::end (oldPedalTypes), pedalType) != std::end (oldPedalTypes))
        part[pedalTypeOld + 1] = static_cast<uint8_t> (pedalTypeHighNibble | (pedalType & presetlayout::valueNibbleMask));
}

// Reduces tagged bytes in the model's ranges to their value bits and leaves bytes below the
// threshold alone. Range ends are inclusive and cut off at partSize. Cleaning a part twice changes
// nothing more.
void cleanPart (const DeviceModel& model, uint8_t* part) noexcept
{
    for (const auto& range : model.presetFiles.cleanedRanges)
        for (int i = range.first; i <= range.last && i < model.partSize; ++i)
            if (part[i] >= presetlayout::taggedThreshold)
                part[i] &= presetlayout::valueNibbleMask;
}

// The model must have an old layout, and oldRecord must hold oldRecordSize bytes.
PresetFileRecord convertOldRecord (const DeviceModel& model, const uint8_t* oldRecord)
{
    const auto from = PresetRecordLayout::old (model);
    PresetFileRecord record (model);
    const auto& to = record.getLayout();

    std::copy_n (oldRecord, indexSize, record.data());

    const uint8_t* oldPreset = oldRecord + from.presetOffset;
    for (int p = 0; p < model.partsPerPreset; ++p)
    {
        auto* part = record.preset() + p * model.partSize;
        // A single old part is copied into every part of the new preset. If it is shorter than
        // partSize, the rest stays zero; if longer, the excess is left out.
        if (model.presetFiles.oldLayout == Old::singlePart)
            std::copy_n (oldPreset, std::min (from.presetSize, model.partSize), part);
        else
            convertOldPresetPart (model, oldPreset, part, p);
    }

    // Entry, header, samples (and curve) follow the preset in both layouts.
    std::copy (oldRecord + from.entryOffset, oldRecord + from.size, record.data() + to.entryOffset);

    // A copied part is in the current layout and is cleaned as such; converted scenes are not.
    if (model.presetFiles.oldLayout == Old::singlePart)
        cleanAllParts (model, record.preset());
    return record;
}

// Returns null unless the file was read in full with a fitting size. The status, if asked for, is
// set on success as well as on failure.
std::unique_ptr<PresetFileRecord> readPresetFile (const DeviceModel& model, const juce::File& file, FileStatus* status)
{
    const int current = recordSize (model);
    const int old = oldRecordSize (model);

    juce::MemoryBlock data;
    // Without an old format the current size is listed twice, so that 0 is not offered as a valid
    // file size.
    const auto result = fileio::readWholeFile (file, { current, old > 0 ? old : current }, data);
    if (status != nullptr)
        *status = result;
    if (result != FileStatus::ok)
        return nullptr;

    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    // After a successful read the size is one of the two listed, so anything other than the
    // current size is an old record.
    if (static_cast<int> (data.getSize()) == current)
    {
        auto record = std::make_unique<PresetFileRecord> (model, bytes);
        cleanAllParts (model, record->preset());
        return record;
    }

    return std::make_unique<PresetFileRecord> (convertOldRecord (model, bytes));
}

// Returns an empty vector on failure, otherwise a buffer of exactly allFileSize bytes, as
// writeAllPresetFile requires.
std::vector<uint8_t> readAllPresetFile (const DeviceModel& model, const juce::File& file, FileStatus* status)
{
    const int places = model.presetFiles.recordPlaces;
    const int current = allFileSize (model);
    const int old = oldAllFileSize (model);

    juce::MemoryBlock data;
    const auto result = fileio::readWholeFile (file, { current, old > 0 ? old : current }, data);
    if (status != nullptr)
        *status = result;
    if (result != FileStatus::ok)
        return {};

    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    const int size = recordSize (model);
    std::vector<uint8_t> buffer;

    if (static_cast<int> (data.getSize()) == current)
    {
        buffer.assign (bytes, bytes + current);
        // Each step skips i whole records and then the index, which is not part of the preset and
        // must not be cleaned.
        for (int i = 0; i < places; ++i)
            cleanAllParts (model, buffer.data() + static_cast<size_t> (i * size) + indexSize);
        return buffer;
    }

    buffer = newAllFileBuffer (model);
    const int oldSize = oldRecordSize (model);
    // Empty places are converted like filled ones, and each keeps its position and stored index.
    for (int i = 0; i < places; ++i)
    {
        const auto record = convertOldRecord (model, bytes + static_cast<size_t> (i) * static_cast<size_t> (oldSize));
        std::copy_n (record.data(), size, buffer.data() + static_cast<size_t> (i) * static_cast<size_t> (size));
    }
    return buffer;
}

bool writePresetFile (const PresetFileRecord& record, const juce::File& file)
{
    return fileio::replaceFile (file, record.data(), static_cast<size_t> (record.size()));
}

bool writeAllPresetFile (const DeviceModel& model, const std::vector<uint8_t>& buffer, const juce::File& file)
{
    // A buffer of any other length is refused before the existing file is touched.
    if (static_cast<int> (buffer.size()) != allFileSize (model))
        return false;
    return fileio::replaceFile (file, buffer.data(), buffer.size());
}

juce::File singleFile (const DeviceModel& model, const juce::File& folder, const juce::String& numberText,
                       const juce::String& name)
{
    // Stored names are padded with spaces to their full length; a blank name leaves the number alone.
    const auto shown = name.trimEnd();
    // Number "05" with the padded name "Lead   " gives "05 Lead" before the extension is added.
    const auto base = shown.trim().isEmpty() ? numberText : numberText + " " + shown;
    return fileio::legalChildFile (folder, base + model.presetFiles.extension);
}

juce::File allFile (const DeviceModel& model, const juce::File& folder)
{
    return fileio::legalChildFile (folder, model.presetFiles.allFileName);
}
} // namespace presetfiles
