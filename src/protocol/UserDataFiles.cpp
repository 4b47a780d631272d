// The device-state members that touch files: cached impulse-response records and preset files.

#include "protocol/UserDataBase.h"

namespace
{
juce::File documentsChild (const juce::String& folder)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (folder);
}

// The number is joined as plain decimal without padding: 5 gives IR5.bin and 12 gives IR12.bin.
// Reading, writing and deleting all reach a record through this name, so a changed pattern would
// leave the records already on disk unfound.
juce::File recordFile (const juce::File& folder, int n)
{
    return folder.getChildFile ("IR" + juce::String (n) + ".bin");
}

// A missing file, or one that can't be opened, yields the record as constructed, and a file
// shorter than the record fills only its first bytes. None of this is reported, so callers judge
// the content, as recordHolds does through the entry.
IRFileRecord readRecord (const juce::File& file)
{
    IRFileRecord record;
    if (file.existsAsFile())
        if (auto in = file.createInputStream())
            in->read (record.bytes, IRFileRecord::size);
    return record;
}

bool writeRecord (const juce::File& file, const IRFileRecord& record)
{
    return fileio::replaceFile (file, record.bytes, IRFileRecord::size);
}
} // namespace

//==============================================================================
juce::File UserDataBase::getPresetIRFolder() const
{
    return documentsChild (model.storageFolder);
}

juce::File UserDataBase::getCollectionIRFolder() const
{
    return documentsChild (model.collectionFolder());
}

juce::File UserDataBase::getPresetIRFilePath (uint8_t n) const
{
    return recordFile (getPresetIRFolder(), n);
}

juce::File UserDataBase::getCollectionIRFilePath (uint8_t n) const
{
    return recordFile (getCollectionIRFolder(), n);
}

// A number past the last preset gives the same default record as a missing file, so the result
// alone doesn't tell the two apart. The lock is a re-entrant juce::CriticalSection, which lets
// members that already hold it call this one.
IRFileRecord UserDataBase::readPresetIRFile (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return n < model.presetCount ? readRecord (getPresetIRFilePath (n)) : IRFileRecord {};
}

IRFileRecord UserDataBase::readCollectionIRFile (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return n < model.collectionSlots ? readRecord (getCollectionIRFilePath (n)) : IRFileRecord {};
}

// The target file is chosen by the slot stored inside the record, not by an argument. Whoever
// copies a record to another preset must therefore call setSlot first, or the write lands on the
// source's file.
bool UserDataBase::writePresetIRFile (const IRFileRecord* record)
{
    if (record == nullptr)
        return false;

    // Only slots of this model name a file (a number the device or a file made up would
    // otherwise overwrite another slot's record through its low byte).
    const auto slot = record->getSlot();
    if (slot < 0 || slot >= model.presetCount)
        return false;

    const juce::ScopedLock sl (lock);
    return writeRecord (getPresetIRFilePath (static_cast<uint8_t> (slot)), *record);
}

bool UserDataBase::writeCollectionIRFile (const IRFileRecord* record)
{
    if (record == nullptr)
        return false;

    const auto slot = record->getSlot();
    if (slot < 0 || slot >= model.collectionSlots)
        return false;

    const juce::ScopedLock sl (lock);
    return writeRecord (getCollectionIRFilePath (static_cast<uint8_t> (slot)), *record);
}

void UserDataBase::deletePresetIRFile (uint8_t n)
{
    const juce::ScopedLock sl (lock);
    if (n < model.presetCount)
        getPresetIRFilePath (n).deleteFile();
}

void UserDataBase::deleteCollectionIRFile (uint8_t n)
{
    const juce::ScopedLock sl (lock);
    if (n < model.collectionSlots)
        getCollectionIRFilePath (n).deleteFile();
}

// Copies rather than moves: the current preset's file is left in place and a relabelled record is
// written for n. The old record of n goes first, so when the current preset has no matching
// record, n ends up with no file instead of a stale one.
void UserDataBase::moveCurrentPresetIRFileTo (uint8_t n)
{
    const juce::ScopedLock sl (lock);
    if (n >= model.presetCount)
        return;

    // A record that does not hold the current preset's response would pass for it on n.
    const auto current = getCurrentPresetIndex();
    deletePresetIRFile (n);
    if (! holdsPresetIR (current))
        return;
    auto record = readPresetIRFile (current);
    record.setSlot (n);
    writePresetIRFile (&record);
}

// Both records are read into memory before either file is deleted, since each write goes to the
// other's name. A side without a response leaves its new place without a file: with a = 3, b = 7
// and a response only in 3, both files are deleted, the record gets slot 7 and is written as
// IR7.bin, and IR3.bin stays absent.
void UserDataBase::swapPresetIRFiles (uint8_t a, uint8_t b)
{
    const juce::ScopedLock sl (lock);
    if (a >= model.presetCount || b >= model.presetCount)
        return;

    auto recordA = readPresetIRFile (a);
    auto recordB = readPresetIRFile (b);
    deletePresetIRFile (a);
    deletePresetIRFile (b);

    if (recordA.getEntry().hasResponse())
    {
        recordA.setSlot (b);
        writePresetIRFile (&recordA);
    }
    if (recordB.getEntry().hasResponse())
    {
        recordB.setSlot (a);
        writePresetIRFile (&recordB);
    }
}

// Models are compared by address, so a record made for another model is refused before conversion.
// The range of n is not tested here; writePresetIRFile checks the slot carried by the converted
// record.
bool UserDataBase::writePresetIRFileFromRecord (uint8_t n, const PresetFileRecord* record)
{
    if (record == nullptr || &record->getModel() != &model)
        return false;
    const auto stored = record->toIRFileRecord (n);
    return writePresetIRFile (&stored);
}

void UserDataBase::copyCollectionIRToCurrentPreset (uint8_t s)
{
    copyCollectionIRToPreset (s, getCurrentPresetIndex());
}

// The preset's entry is set before the samples are looked for, so false after the range check
// doesn't mean nothing changed: the preset may already carry the new entry while its file has been
// removed. The lock spans both steps, so other users of it never see the entry without its file
// step.
bool UserDataBase::copyCollectionIRToPreset (uint8_t s, uint8_t preset)
{
    const juce::ScopedLock sl (lock);
    if (s >= model.collectionSlots || preset >= model.presetCount)
        return false;

    const auto entry = getCollectionIREntryCopy (s);
    setPresetIREntry (preset, &entry);

    // Without the slot's samples here an empty record would stand for a response the device holds.
    if (! holdsCollectionIR (s))
    {
        deletePresetIRFile (preset);
        return false;
    }
    auto record = readCollectionIRFile (s);
    record.setSlot (preset);
    return writePresetIRFile (&record);
}

namespace
{
// A record counts as an entry's own when both have a response and the names are equal; the samples
// are not compared. This is what detects a file left behind after the entry was given another
// name.
bool recordHolds (const IREntry& entry, const IRFileRecord& record)
{
    const auto held = record.getEntry();
    return entry.hasResponse() && held.hasResponse() && held.getName() == entry.getName();
}
} // namespace

bool UserDataBase::holdsCollectionIR (uint8_t s) const
{
    const juce::ScopedLock sl (lock);
    return recordHolds (getCollectionIREntryCopy (s), readCollectionIRFile (s));
}

bool UserDataBase::holdsPresetIR (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return recordHolds (getPresetIREntryCopy (n), readPresetIRFile (n));
}

// Keeps the order and any duplicates of the input, and silently skips numbers outside the model.
// The range test must come before the casts: 256 would otherwise become 0 and be answered for
// preset 0.
juce::Array<int> UserDataBase::presetsWithoutTheirResponse (const juce::Array<int>& presets) const
{
    const juce::ScopedLock sl (lock);
    juce::Array<int> missing;
    for (int n : presets)
        if (n >= 0 && n < model.presetCount && hasPresetIR (static_cast<uint8_t> (n)) && ! holdsPresetIR (static_cast<uint8_t> (n)))
            missing.add (n);
    return missing;
}

//==============================================================================
bool UserDataBase::writePresetFile (const PresetFileRecord& record, const juce::File& file) const
{
    return &record.getModel() == &model && presetfiles::writePresetFile (record, file);
}

bool UserDataBase::writeAllPresetFile (const std::vector<uint8_t>& image, const juce::File& file) const
{
    return presetfiles::writeAllPresetFile (model, image, file);
}

std::unique_ptr<PresetFileRecord> UserDataBase::readPresetFile (const juce::File& file, FileStatus* status) const
{
    return presetfiles::readPresetFile (model, file, status);
}

std::vector<uint8_t> UserDataBase::readAllPresetFile (const juce::File& file, FileStatus* status) const
{
    return presetfiles::readAllPresetFile (model, file, status);
}

void UserDataBase::convertOldPresetPart (const uint8_t* oldPreset, uint8_t* part, int p) const
{
    presetfiles::convertOldPresetPart (model, oldPreset, part, p);
}

// One lock covers the preset bytes and the response, so both come from the same state. The record
// is built even for a number without a stored preset; its preset bytes then stay as the
// constructor left them.
PresetFileRecord UserDataBase::makePresetFileRecord (int n) const
{
    PresetFileRecord record (model);
    record.setIndex (n);

    const juce::ScopedLock sl (lock);
    const auto preset = getPresetCopy (static_cast<uint32_t> (n));
    if (! preset.empty())
        std::copy (preset.begin(), preset.end(), record.preset());

    // Only a record that holds the preset's own response goes into the file; otherwise its
    // place is zeros, as for a preset without a record.
    if (n >= 0 && n < model.presetCount)
        record.setImpulseResponse (holdsPresetIR (static_cast<uint8_t> (n)) ? readPresetIRFile (static_cast<uint8_t> (n)) : IRFileRecord {});
    return record;
}
