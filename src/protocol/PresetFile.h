#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/DeviceModel.h"
#include "protocol/FileWriting.h"
#include "protocol/IRFileRecord.h"

/** Where the fields of one preset-file record lie for a model (all integers little-endian):
    preset index (int32), the preset, the impulse-response entry, the WAV header, the 2,048
    float32 samples and, where the model's files have one, the 600 int16 curve values. Files
    are recognised by their exact size only. */
struct PresetRecordLayout
{
    int presetOffset;
    int presetSize;
    int entryOffset;
    int headerOffset;
    int samplesOffset;
    int curveOffset; ///< -1 without a curve
    int size;

    /** The current record of a model (KR58 9,902 bytes, KR212 8,402). */
    static PresetRecordLayout current (const DeviceModel& model) noexcept;

    /** The older record of a model (KR58 9,616 bytes); size 0 when the model has none. */
    static PresetRecordLayout old (const DeviceModel& model) noexcept;
};

/** One preset-file record of a model: one preset and its user impulse response. */
class PresetFileRecord
{
public:
    /** A zero record (with the header's constant fields where the model's files carry them). */
    explicit PresetFileRecord (const DeviceModel& model);

    /** A record copied from size() bytes. */
    PresetFileRecord (const DeviceModel& model, const uint8_t* bytes);

    const DeviceModel& getModel() const noexcept { return *model; }
    const PresetRecordLayout& getLayout() const noexcept { return layout; }

    /** The record's bytes. */
    uint8_t* data() noexcept { return bytes.data(); }
    const uint8_t* data() const noexcept { return bytes.data(); }
    int size() const noexcept { return layout.size; }

    /** The preset index field (the slot the preset was exported from). */
    int32_t getIndex() const noexcept;
    void setIndex (int32_t index) noexcept;

    /** The preset image. */
    uint8_t* preset() noexcept { return bytes.data() + layout.presetOffset; }
    const uint8_t* preset() const noexcept { return bytes.data() + layout.presetOffset; }

    /** The impulse-response entry; its presence word is non-zero when the preset has one. */
    IREntry getEntry() const noexcept;

    /** The samples (buffer order) and the curve (zeros when the record has none). */
    void getSamples (float* out) const noexcept;
    void getCurve (int16_t* out) const noexcept;

    /** Takes the entry, header, samples and (where the record has one) curve of a stored
        record. */
    void setImpulseResponse (const IRFileRecord& stored) noexcept;

    /** The stored record of slot made from this record's impulse response (curve zero where
        the record has none). */
    IRFileRecord toIRFileRecord (int slot) const noexcept;

private:
    const DeviceModel* model;
    PresetRecordLayout layout;
    std::vector<uint8_t> bytes;
};

/** Reading, converting and writing the preset files of a model. */
namespace presetfiles
{
/** Bytes of a single-preset file and of an all-preset file (recordPlaces records), in the
    current and the older layout (0 where the model has none). */
int recordSize (const DeviceModel& model) noexcept;
int allFileSize (const DeviceModel& model) noexcept;
int oldRecordSize (const DeviceModel& model) noexcept;
int oldAllFileSize (const DeviceModel& model) noexcept;

/** What a file of a given size is for the model. */
enum class Kind
{
    none,
    single,
    all
};

Kind classify (const DeviceModel& model, juce::int64 fileSize) noexcept;

/** A fresh all-preset buffer: zeros, with the header's constant fields in every record
    place where the model's files carry them. */
std::vector<uint8_t> newAllFileBuffer (const DeviceModel& model);

/** Builds scene part p of the current layout from an older one-part preset (KR58 and
    KR58MK2 byte maps; the older part's scene word p says which modules are on). */
void convertOldPresetPart (const DeviceModel& model, const uint8_t* oldPreset, uint8_t* part, int p);

/** Strips the tags of a part's tagged bytes where the model's files are cleaned. */
void cleanPart (const DeviceModel& model, uint8_t* part) noexcept;

/** Converts one older record into a current one. */
PresetFileRecord convertOldRecord (const DeviceModel& model, const uint8_t* oldRecord);

/** Reads a single-preset file (converting the older layout, cleaning the parts); null with
    the reason in status when it cannot. */
std::unique_ptr<PresetFileRecord> readPresetFile (const DeviceModel& model, const juce::File& file,
                                                  FileStatus* status = nullptr);

/** Reads an all-preset file as recordPlaces current records (converted and cleaned as the
    single reader does); empty with the reason in status when it cannot. */
std::vector<uint8_t> readAllPresetFile (const DeviceModel& model, const juce::File& file, FileStatus* status = nullptr);

/** Writes a record or an all-preset buffer, replacing the file only when the write is
    complete. */
bool writePresetFile (const PresetFileRecord& record, const juce::File& file);
bool writeAllPresetFile (const DeviceModel& model, const std::vector<uint8_t>& buffer, const juce::File& file);

/** The file a single preset is exported to: folder, number text, a blank, the name and the
    model's extension, made a legal file name inside folder (a default File when none). */
juce::File singleFile (const DeviceModel& model, const juce::File& folder, const juce::String& numberText,
                       const juce::String& name);

/** The all-preset file inside folder. */
juce::File allFile (const DeviceModel& model, const juce::File& folder);
} // namespace presetfiles
