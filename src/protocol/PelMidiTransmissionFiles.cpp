// Preset files: exporting stored presets with their cached impulse responses, importing
// single-preset and all-preset files into the device.

#include "protocol/PelMidiTransmissionBase.h"

#include <atomic>
#include <utility>

#include "app/core/FirstOutcome.h"
#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "transport/NotificationId.h"

namespace
{
/** Progress overlay mode of an import. */
constexpr int progressModeImport = 1;

constexpr uint8_t importStateOn = 1;
constexpr uint8_t importStateOff = 0;

bool usableFolder (const juce::File& folder)
{
    return folder != juce::File() && (folder.isDirectory() || folder.createDirectory().wasOk());
}

juce::Array<int> presetRange (int count)
{
    juce::Array<int> all;
    for (int n = 0; n < count; ++n)
        all.add (n);
    return all;
}
} // namespace

//==============================================================================
void PelMidiTransmissionBase::fetchResponses (const juce::Array<int>& presets, std::function<void (bool)> then)
{
    /** Counts the settled presets; ends once, on the last one or on the transfer's failure. */
    struct Fetch
    {
        explicit Fetch (std::function<void (bool)> f) : outcome (std::move (f)) {}
        std::atomic<int> remaining { 0 };
        FirstOutcome<bool> outcome;
    };

    auto fetch = std::make_shared<Fetch> (std::move (then));
    fetch->remaining = presets.size();
    if (presets.isEmpty())
    {
        fetch->outcome.finish (true);
        return;
    }

    // Each preset's entry is read anew (the device may hold another response than the
    // program's entry names) and, when the record does not hold it, its response downloaded.
    // Only the exports read this way: a failure is told as theirs.
    const TransferScope scope (transferFor ("Preset export", [fetch] (PelMidiTransmissionBase&) { fetch->outcome.finish (false); }));
    for (int n : presets)
        getIRCrcAndName (static_cast<uint8_t> (n), [fetch] (int status, void*, unsigned int) {
            if (status != statusDone)
                fetch->outcome.finish (false);
            else if (--fetch->remaining == 0)
                fetch->outcome.finish (true);
        });
}

void PelMidiTransmissionBase::tellResponsesMissing (const juce::Array<int>& presets)
{
    juce::StringArray names;
    for (int n : presets)
        names.add (getUserData().getPresetNumberText (n));
    UiServices::get().showResponsesMissing (names);
}

FileStatus PelMidiTransmissionBase::exportAllPreset (const juce::File& folder, std::function<void (FileStatus)> onFinished)
{
    exportPath = folder;
    const auto finish = [onFinished] (FileStatus status) {
        if (onFinished)
            onFinished (status);
        return status;
    };

    const auto missing = getUserData().presetsWithoutTheirResponse (presetRange (model.presetFiles.presets));
    if (missing.isEmpty() || ! deviceConnected())
    {
        FileStatus status = FileStatus::ok;
        exportAllPresetLogic (status);
        return finish (status);
    }

    if (! usableFolder (folder))
        return finish (FileStatus::badFolder);

    fetchResponses (missing, [a = anchor, folder, finish] (bool fetched) {
        if (a->object == nullptr)
            return;
        // A failed read has told the user already and closed the progress overlay.
        if (! fetched)
        {
            finish (FileStatus::transferFailed);
            return;
        }
        a->object->exportPath = folder;
        FileStatus status = FileStatus::ok;
        a->object->exportAllPresetLogic (status);
        finish (status);
    });
    return FileStatus::ok;
}

void PelMidiTransmissionBase::exportAllPresetLogic (FileStatus& status)
{
    auto& state = getUserData();

    // A file with an empty response for a preset whose entry holds one would lose it.
    const auto missing = state.presetsWithoutTheirResponse (presetRange (model.presetFiles.presets));
    if (! missing.isEmpty())
    {
        status = FileStatus::responseMissing;
        tellResponsesMissing (missing);
        return;
    }

    const int size = presetfiles::recordSize (model);
    auto image = presetfiles::newAllFileBuffer (model);

    for (int n = 0; n < model.presetFiles.presets; ++n)
    {
        const auto record = state.makePresetFileRecord (n);
        std::copy_n (record.data(), size, image.data() + static_cast<size_t> (n) * static_cast<size_t> (size));

        // The overlay fills in steps whether or not the file can be written; the status
        // tells the panel what happened. The steps go with this object, so none reaches
        // the overlay of another device connected after it.
        later (exportStepMs * n, [] (PelMidiTransmissionBase&) { UiServices::get().progressAdd(); });
    }

    if (! usableFolder (exportPath))
        status = FileStatus::badFolder;
    else if (! state.writeAllPresetFile (image, presetfiles::allFile (model, exportPath)))
        status = FileStatus::unwritable;
}

FileStatus PelMidiTransmissionBase::exportPreset (const juce::File& folder, juce::Array<int> numbers,
                                                  std::function<void (FileStatus)> onFinished)
{
    if (numbers.isEmpty())
        return FileStatus::nothingToDo;
    if (! usableFolder (folder))
        return FileStatus::badFolder;

    const auto missing = getUserData().presetsWithoutTheirResponse (numbers);
    const bool canRead = deviceConnected();
    if (! missing.isEmpty() && ! canRead && ! exportRunning)
    {
        // Nothing can be read: no file goes without its response.
        tellResponsesMissing (missing);
        return FileStatus::responseMissing;
    }

    exportPath = folder;
    exportSlots = std::move (numbers);
    exportDone = std::move (onFinished);

    const bool starting = ! exportRunning;
    if (starting)
    {
        exportRunning = true;
        exportResult = FileStatus::ok;
        exportSkipped.clear();
        exportFetchFailed = false;
    }

    // A list that replaces a running one has its missing responses read as well before
    // its steps go on; the steps wait for every read.
    if (! missing.isEmpty() && canRead)
        fetchExportResponses (missing);
    else if (starting && ! exportStepQueued)
        exportPresetLogic();
    return FileStatus::ok;
}

void PelMidiTransmissionBase::fetchExportResponses (const juce::Array<int>& missing)
{
    ++exportFetches;
    fetchResponses (missing, [a = anchor] (bool fetched) {
        if (a->object == nullptr)
            return;
        auto& self = *a->object;
        self.exportFetchFailed = self.exportFetchFailed || ! fetched;
        if (--self.exportFetches > 0)
            return;

        // A failed read has told the user already and closed the progress overlay.
        if (self.exportFetchFailed)
        {
            self.exportRunning = false;
            self.exportSlots.clear();
            self.exportSkipped.clear();
            if (auto done = std::exchange (self.exportDone, nullptr))
                done (FileStatus::transferFailed);
            return;
        }

        // A step already queued goes on by itself.
        if (! self.exportStepQueued)
            self.exportPresetLogic();
    });
}

void PelMidiTransmissionBase::exportPresetLogic()
{
    exportStepQueued = false;

    // Responses still being read: their end goes on from here.
    if (exportFetches > 0)
        return;

    if (exportSlots.isEmpty())
    {
        exportRunning = false;
        if (! exportSkipped.isEmpty())
            tellResponsesMissing (std::exchange (exportSkipped, {}));
        if (auto done = std::exchange (exportDone, nullptr))
            done (exportResult);
        return;
    }

    // The panel passes the numbers in ascending order: the highest is written first.
    const int n = exportSlots.getLast();
    exportSlots.removeLast();

    auto& state = getUserData();
    auto status = FileStatus::ok;
    if (n < 0 || n >= model.presetCount)
        status = FileStatus::nothingToDo;
    else if (! state.presetsWithoutTheirResponse ({ n }).isEmpty())
    {
        // Its response never arrived: no file rather than one without it.
        status = FileStatus::responseMissing;
        exportSkipped.add (n);
    }
    else
    {
        const auto file = presetfiles::singleFile (model, exportPath, state.getPresetNumberText (n), state.getPresetName (static_cast<uint32_t> (n)));
        if (file == juce::File() || ! state.writePresetFile (state.makePresetFileRecord (n), file))
            status = FileStatus::unwritable;
    }

    if (status != FileStatus::ok && exportResult == FileStatus::ok)
        exportResult = status;

    exportStepQueued = true;
    later (exportStepMs, [] (PelMidiTransmissionBase& self) {
        self.exportPresetLogic();
        UiServices::get().progressAdd();
    });
}

//==============================================================================
presetfiles::Kind PelMidiTransmissionBase::classifyPresetFile (const juce::File& file) const
{
    return presetfiles::classify (model, file.existsAsFile() ? file.getSize() : 0);
}

FileStatus PelMidiTransmissionBase::importPreset (uint8_t slot, const juce::File& file)
{
    if (slot >= model.presetCount)
        return FileStatus::nothingToDo;

    FileStatus status = FileStatus::ok;
    const auto record = getUserData().readPresetFile (file, &status);
    if (record == nullptr)
        return status;

    singleImport = true;
    importTransfer = newImportTransfer();
    const TransferScope scope (importTransfer);
    importRecord (*record, slot);
    return FileStatus::ok;
}

PelMidiTransmissionBase::TransferPtr PelMidiTransmissionBase::newImportTransfer()
{
    // A record the device never acknowledges ends the import and puts its slot back.
    return newTransfer ("Preset import", [] (PelMidiTransmissionBase& self) {
        self.restoreImportedSlot();
        self.abandonImport();
    });
}

void PelMidiTransmissionBase::restoreImportedSlot()
{
    auto snapshot = std::exchange (importSnapshot, SlotSnapshot {});
    if (! snapshot.valid)
        return;

    auto& state = getUserData();
    if (! snapshot.preset.empty())
        state.setPresetData (snapshot.slot, snapshot.preset.data());
    if (! snapshot.current.empty())
        state.setCurrentPresetData (snapshot.current.data());
    state.setPresetIREntry (snapshot.slot, &snapshot.entry);

    if (snapshot.hadRecord)
        state.writePresetIRFile (&snapshot.record);
    else
        state.deletePresetIRFile (snapshot.slot);

    protocolbus::post (NOTIFY_PRESET_LIST_CHANGED);
    protocolbus::post (NOTIFY_PRESET_REFRESH);
}

void PelMidiTransmissionBase::abandonImport()
{
    const bool allImport = ! singleImport && importRecordIndex >= 0 && importTransfer != nullptr;
    importStep = nullptr;
    importRecordIndex = -1;
    importBuffer.clear();
    importTransfer = nullptr;

    // Leave the device's import state; quietly, the user has been told already.
    if (allImport)
    {
        const TransferScope scope (std::make_shared<juce::PEL_MIDI_IO::Transfer> ([] {}));
        setImportState (importStateOff);
    }
}

void PelMidiTransmissionBase::importRecord (const PresetFileRecord& record, uint8_t slot)
{
    auto& state = getUserData();

    importSnapshot.valid = true;
    importSnapshot.slot = slot;
    importSnapshot.preset = state.getPresetCopy (slot);
    importSnapshot.current = state.getCurrentPresetCopy();
    importSnapshot.entry = state.getPresetIREntryCopy (slot);
    importSnapshot.hadRecord = state.getPresetIRFilePath (slot).existsAsFile();
    if (importSnapshot.hadRecord)
        importSnapshot.record = state.readPresetIRFile (slot);

    state.deletePresetIRFile (slot);

    const auto stored = record.getEntry();
    if (stored.hasResponse())
    {
        // The entry sent carries presence word 1 and the name's bytes as the file holds them.
        IREntry entry;
        entry.setCrc (1);
        for (int i = 0; i < IREntry::nameSize && stored.bytes[4 + i] != 0; ++i)
            entry.bytes[4 + i] = stored.bytes[4 + i];

        state.setPresetIREntry (slot, &entry);
        sendIREntry (sysex::CMD_IR_ENTRY, slot, entry, bindChecker (&PelMidiTransmissionBase::setIRCrcAndNameCheck));
        postAfter (protocolbus::handOverMs, { NOTIFY_IR_NAME_CHANGED });

        std::vector<float> samples (static_cast<size_t> (irdata::sampleCount));
        record.getSamples (samples.data());
        loadIR (slot, samples.data());

        if (model.presetFiles.curve)
        {
            std::vector<int16_t> curve (static_cast<size_t> (irdata::curveCount));
            record.getCurve (curve.data());
            loadIRCurve (slot, curve.data(), true);
        }
    }

    sendLoadPreset (record.preset(), slot);

    if (stored.hasResponse())
        state.writePresetIRFileFromRecord (slot, &record);
}

FileStatus PelMidiTransmissionBase::importAllPreset (const juce::File& file)
{
    FileStatus status = FileStatus::ok;
    auto image = getUserData().readAllPresetFile (file, &status);
    if (image.empty())
        return status;

    UiServices::get().showPresetProgressPanel (model.presetFiles.presets, progressModeImport);

    importBuffer = std::move (image);
    importRecordIndex = 0;
    singleImport = false;
    importTransfer = newImportTransfer();
    const TransferScope scope (importTransfer);
    setImportState (importStateOn);
    importAllPresetLogic();
    return FileStatus::ok;
}

void PelMidiTransmissionBase::importAllPresetLogic()
{
    singleImport = false;
    importStep = [this] { importAllPresetLogic(); };
    const TransferScope scope (importTransfer);

    const int size = presetfiles::recordSize (model);
    for (;;)
    {
        const auto end = static_cast<size_t> (importRecordIndex + 1) * static_cast<size_t> (size);
        if (importRecordIndex < 0 || importRecordIndex >= model.presetFiles.presets || end > importBuffer.size())
        {
            setImportState (importStateOff);
            importRecordIndex = -1;
            importStep = nullptr;
            importBuffer.clear();
            importTransfer = nullptr;
            return;
        }

        const PresetFileRecord record (model, importBuffer.data() + end - static_cast<size_t> (size));
        ++importRecordIndex;

        // The slot comes from the record; one the model's files do not cover is skipped.
        const auto index = record.getIndex();
        if (index >= 0 && index < model.presetFiles.presets)
        {
            importRecord (record, static_cast<uint8_t> (index));
            return;
        }

        UiServices::get().progressAdd();
    }
}
