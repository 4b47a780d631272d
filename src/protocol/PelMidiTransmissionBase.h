#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "protocol/DeviceModel.h"
#include "protocol/FileWriting.h"
#include "protocol/IRFileRecord.h"
#include "protocol/PresetFile.h"
#include "protocol/SysexCodec.h"
#include "protocol/UserDataBase.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"

class FFTHelper;

/** The protocol design shared by the KR family: every device operation is a request
    member that queues system-exclusive bytes on the MIDI engine with a reply checker; the
    checker stores the reply in the model's device-state object and hands user-interface
    work to the message thread. The per-model classes (PelMidiTransmissionKR58, ...) pass
    their DeviceModel, name their device-state object and add only what is their own;
    each calls detachFromDevice() first in its destructor.

    Threads
    - Request members run on the caller's thread: the message thread (panels, the main
      window) or the MIDI input thread (checkers and the incoming handler queue
      follow-ups).
    - Checkers (members ending in Check / _Check) run on the MIDI input thread inside the
      engine's reply matching, under its queue lock. They return 0 for their reply and -1
      for anything else, including a reply too short to hold what they read.
    - handleIncomingMidiMessage runs on the MIDI input thread, outside the queue lock.
    - Bus posts happen only on the message thread, 1 ms (300 ms after a preset import
      acknowledgement) after the checker, or at once for the neural-model replies.

    Transfers: every multi-request operation (read-out, preset read and write, import,
    impulse-response download and upload, paste, neural-model and picture uploads) queues
    its requests as one engine transfer. When the device stops answering one of them, the
    rest is dropped, nothing partial is stored, the progress overlay closes and the user
    gets one message naming the operation (the read-out: the connection alert instead).
    Follow-ups a checker queues belong to the transfer of the request it checks.

    Indexes taken from the device (preset, part, slot, program numbers) are checked
    against the model's counts before they touch memory.
*/
class PelMidiTransmissionBase : public PelMidi::Listener
{
public:
    using SendData = juce::PEL_MIDI_IO::SendData;
    using Checker = juce::PEL_MIDI_IO::Checker;
    using Completion = juce::PEL_MIDI_IO::Completion;
    using TransferPtr = juce::PEL_MIDI_IO::TransferPtr;
    using TransferScope = juce::PEL_MIDI_IO::TransferScope;

    /** Completion status of an exchange the device stopped answering (its transfer failed). */
    static constexpr int statusFailed = juce::PEL_MIDI_IO::completionTimedOut;

    /** Completion status of a finished exchange. */
    static constexpr int statusDone = juce::PEL_MIDI_IO::completionDone;

    /** Every request's resend interval. */
    static constexpr int requestTimeoutMs = 1000;

    /** Every request wakes the send thread when it goes into an empty queue. */
    static constexpr bool wakeSendThread = true;

    /** Time between two export steps and between the progress steps of an all-preset export. */
    static constexpr int exportStepMs = 5;

    /** Whether a device is connected: without one every request is dropped unanswered. Any thread. */
    static bool deviceConnected();

    /** The two kinds of impulse-response slot: a preset's own, and a collection slot. */
    enum class IRTarget
    {
        preset,
        collection
    };

    /** Delay of the step that follows an acknowledged preset import, until changed. */
    static constexpr int defaultImportStepDelayMs = 300;

    /** Delay of the step that follows an acknowledged preset import. */
    static int importStepDelayMs() noexcept { return importStepDelay().load(); }

    /** Changes that delay process-wide; for tests and demonstrations that import many
        presets. Any thread. */
    static void setImportStepDelayMs (int ms) noexcept { importStepDelay().store (ms); }

    /** Detaches (see detachFromDevice) if the per-model class has not done so already. */
    ~PelMidiTransmissionBase() override;

    /** The model's description. */
    const DeviceModel& getModel() const noexcept { return model; }

    /** The model's device-state object. */
    virtual UserDataBase& getUserData() = 0;

    //==============================================================================
    // Life cycle.

    /** Attaches this object to the hub so unclaimed device messages reach it. */
    void registerListener();

    /** The start-up read-out the main window runs when it has identified this model:
        drops whatever an earlier read-out left queued, rebuilds the preset store, attaches
        this object and queues device information, application version, system block,
        device state, controller table, looper and drum blocks, every impulse-response
        entry, every preset, every collection entry, (models with neural slots) the
        generation query and the slot names, and last the current preset, whose arrival
        calls onCurrentPreset with status 2 on the MIDI input thread. The whole read-out is
        one transfer: when a request of it is given up, the rest is dropped, the engine's
        connection alert is posted once and onCurrentPreset gets statusFailed ("SendThread").
        Message thread. */
    void startUpReadOut (const juce::String& portName, Completion onCurrentPreset);

    /** Completion of refreshCurrentPreset: on status 2, closes the overlay and posts 28,
        25, 14, 15, 26 and 10 (connected) on the message thread. */
    void afterMidiDataComming (int status, void* data, int size);

    //==============================================================================
    // Device messages, program changes and control changes (MIDI input thread).

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    //==============================================================================
    // Identity, version, device state, tempo, load and mode.

    void getDeviceInfo();
    int getDeviceInfoCheck (const juce::MidiMessage& reply, const SendData* request);
    void setMarovistaVersion();
    int setMarovistaVersionCheck (const juce::MidiMessage& reply, const SendData* request);
    void getDeviceState();
    int getDeviceStateCheck (const juce::MidiMessage& reply, const SendData* request);
    void setDeviceState (uint8_t preset, uint8_t module);
    int setDeviceStateCheck (const juce::MidiMessage& reply, const SendData* request);
    void getBPM();
    int getBPMCheck (const juce::MidiMessage& reply, const SendData* request);
    void setBPM (uint8_t high7, uint8_t low7, uint8_t mode);
    void getCPU();
    int getCPUheck (const juce::MidiMessage& reply, const SendData* request);
    void setUserFactory();
    void setImportState (uint8_t state);
    int setImportStateCheck (const juce::MidiMessage& reply, const SendData* request);
    void query7C (const Completion& completion);
    int query7CCheck (const juce::MidiMessage& reply, const SendData* request);

    //==============================================================================
    // Presets.

    void getPreset (uint8_t n);
    int getPresetCheck (const juce::MidiMessage& reply, const SendData* request);
    void getAllPreset();
    void getCurrentPreset (Completion completion);
    int getCurrentPresetCheck (const juce::MidiMessage& reply, const SendData* request);
    void refreshCurrentPreset();
    void setCurrentPreset (const uint8_t* preset);
    int setCurrentPresetCheck (const juce::MidiMessage& reply, const SendData* request);
    void sendSavePreset (const uint8_t* preset, uint8_t slot);
    int sendSavePresetCheck (const juce::MidiMessage& reply, const SendData* request);
    void sendLoadPreset (const uint8_t* preset, uint8_t slot);
    int sendLoadPresetCheck (const juce::MidiMessage& reply, const SendData* request);
    /** Asks the device to copy preset source to target; completion (may be empty) runs
        with status 2 on the MIDI input thread once the device has confirmed. */
    void copyPreset (uint8_t source, uint8_t target, const Completion& completion = {});
    int copyPresetCheck (const juce::MidiMessage& reply, const SendData* request);
    /** Asks the device to exchange presets a and b. completion (may be empty) runs with
        status 2 on the MIDI input thread once the device has confirmed, before the device
        state is sent, so local copies can follow the device and only then; with
        statusFailed on "SendThread" when the device never confirmed. */
    void swapPreset (uint8_t a, uint8_t b, const Completion& completion = {});
    int swapPresetCheck (const juce::MidiMessage& reply, const SendData* request);
    void setPresetName (const uint8_t* name, int length);
    int setPresetNameCheck (const juce::MidiMessage& reply, const SendData* request);
    void getCurrentPresetSavePreset (int status, void* data, int size);
    void getCurrentPresetResetPreset (int status, void* data, int size);

    /** The step run after the next acknowledged import, and whether a single file is
        being imported (both set by the preset import, message thread). */
    void setImportStep (std::function<void()> step);
    void setSingleImport (bool single);

    //==============================================================================
    // Preset files (message thread). Exports read the stored presets and the cached
    // impulse-response records; imports send each preset and its response to the device.

    /** Writes the all-preset file of the model into folder and advances the progress
        overlay once per preset, 5 ms apart. A file never carries an empty response for a
        preset whose entry holds one: when the program lacks such a response, it is read from
        the device first and the file written after that; without a device, or when the
        device's response still does not arrive, nothing is written (responseMissing, with
        the user told which presets, or transferFailed). Returns the status of a file written
        at once (the previous file stays when not), ok while the responses are read;
        onFinished (message thread, may be empty) gets the final status either way. */
    FileStatus exportAllPreset (const juce::File& folder, std::function<void (FileStatus)> onFinished = {});

    /** Writes one single-preset file per number, the highest first, one every 5 ms, each
        step advancing the progress overlay; responses the program lacks are read from the
        device first, as for exportAllPreset (without a device: responseMissing at once,
        nothing written). Returns at once: badFolder when folder cannot be made, nothingToDo
        for an empty list. onFinished (message thread) gets ok or the first failure after
        the last step. A call while an export runs replaces its list; the responses the new
        list lacks are read before its files are written. */
    FileStatus exportPreset (const juce::File& folder, juce::Array<int> numbers,
                             std::function<void (FileStatus)> onFinished = {});

    /** Imports a single-preset file into slot (the record's own index is not used): the
        response (entry, samples, curve where the model's files have one) and the preset are
        queued, and the slot's cached record is replaced. Nothing is sent when the status is
        not ok. */
    FileStatus importPreset (uint8_t slot, const juce::File& file);

    /** Starts importing an all-preset file: shows the progress overlay, sets the import
        state 1 and imports the first record; each acknowledged preset runs the next step
        300 ms later; import state 0 follows the last. Records whose index is not below the
        model's file preset count are skipped (and counted on the overlay). */
    FileStatus importAllPreset (const juce::File& file);

    /** The file kind (single, all, none) a file of this size is for the model. */
    presetfiles::Kind classifyPresetFile (const juce::File& file) const;

    //==============================================================================
    // Impulse-response entries.

    void getAllIRCrcAndName();

    /** Reads preset n's entry (getIRCrcAndNameCheck stores it). settled (may be empty) runs
        with statusDone on the MIDI input thread once the preset's record is settled: the
        entry stored and, when the response had to be downloaded, its record written; with
        statusFailed for a number that is no preset of the model. */
    void getIRCrcAndName (uint8_t n, const Completion& settled = {});

    /** Stores the entry; a response whose name differs from the cached record's drops the
        record and downloads samples (and, where the model reads curves, the curve). */
    int getIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request);
    void getAllCollectionIRCrcAndName();
    void getCollectionIRCrcAndName (uint8_t s);
    int getCollectionIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request);

    /** What an entry read gives: the entry the device reports, or nothing. */
    using EntryRead = std::function<void (std::optional<IREntry>)>;

    /** Reads the entry of a preset or collection slot without storing it; done runs once on
        the message thread with the entry the device reports, or with nothing on a time-out,
        without a connected device or when an unplug drops the request. The device answers it
        only after every request queued before it. */
    void readIREntry (IRTarget target, uint8_t slot, EntryRead done);

    //==============================================================================
    // Impulse responses of the preset slots. Requests run on the caller's thread, checkers
    // on the MIDI input thread; posts go to the message thread after 1 ms.

    /** Called when an export after a download ends (message thread): ok, cancelled or
        unwritable. A chosen name without ".wav" (in any case) is written with it added. */
    using ExportDone = std::function<void (FileStatus)>;

    /** Entry {1, name} for slot n (name cut at a character boundary to 32 bytes); posts 30. */
    void setIRCrcAndName (uint8_t n, const juce::String& name);
    int setIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Empties slot n; the acknowledgement names the entry "--------", drops the cached
        record and posts 30, 21, 17. */
    void deleteIR (uint8_t n);
    int deleteIRCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Copies the response of src to dst; the acknowledgement copies the entry and the
        cached record and posts 22 with the bytes {src, dst}. When the program does not hold
        src's response, dst's record is dropped and dst is read back from the device instead
        (its entry, and its samples downloaded). */
    void pasteToIR (uint8_t src, uint8_t dst);
    int pasteToIRCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Uploads 2,048 samples (buffer order) in 64 blocks. */
    void loadIR (uint8_t n, const float* samples);
    int loadIR_Check (const juce::MidiMessage& reply, const SendData* request);

    /** Uploads the 600 curve values in 10 blocks; unless silent, the final acknowledgement
        posts 29. */
    void loadIRCurve (uint8_t n, const int16_t* curve, bool silent);
    int loadIRCurve_Check (const juce::MidiMessage& reply, const SendData* request);
    int loadIRCurveSilent_Check (const juce::MidiMessage& reply, const SendData* request);

    /** Downloads the samples of slot n. With exportAfter the last block opens the save
        dialog ("Save As IR File") for them and onExported gets the result; every export
        asked for runs, whatever downloads follow it. Without it, a model that reads no
        curves stores the cached record. A download the device stops answering stores and
        writes nothing; onExported gets FileStatus::transferFailed (message thread). */
    void getIR (uint16_t n, bool exportAfter, ExportDone onExported = {});

    /** Downloads the curve of slot n; the last block stores the cached record with the
        samples of the last sample download. */
    void getIRCurve (uint16_t n);

    /** Converts, reads, levels and uploads a WAV (or other audio) file as the response of
        slot n; posts 18 with the samples first. Returns "" on success, "file format error"
        (unreadable, silent or band-empty file) or "sample rate error"; on an error nothing
        is sent or stored. Message thread. */
    juce::String importIR (uint8_t n, const juce::File& wavFile);

    /** 2,048 samples of a WAV image into out in buffer order: 2048, -1 when the rate is not
        48 kHz, -2 when no reader takes the data. */
    static int readIRWav (const void* data, size_t size, juce::AudioFormatManager& formats, float* out);

    /** Levels the samples (the import rule); false and unchanged when no finite gain exists.
        Message thread. */
    bool normalizeIR (float* samples, int count);

    /** Opens the save dialog for the samples of the last finished download. */
    void exportIRWavFile (ExportDone onExported = {});

    /** Copies of the last finished sample download and its slot (-1 before one). */
    std::vector<float> getIRSamples() const;
    int getIRSlot() const;

    //==============================================================================
    // Impulse-response collection.

    void setCollectionIRCrcAndName (uint8_t s, const juce::String& name);
    int setCollectionIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request);
    void loadCollectionIR (uint8_t s, const float* samples);
    int loadCollectionIR_Check (const juce::MidiMessage& reply, const SendData* request);
    void loadCollectionIRCurve (uint8_t s, const int16_t* curve);
    int loadCollectionIRCurve_Check (const juce::MidiMessage& reply, const SendData* request);
    void getCollectionIR (uint16_t s, bool exportAfter, ExportDone onExported = {});
    void getCollectionIRCurve (uint16_t s);

    /** Empties collection slot s; the acknowledgement names it "--------", drops its cached
        record and posts 20 with the byte s. */
    void deleteCollectionIR (uint8_t s);
    int deleteCollectionIRCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Makes the device load collection slot s into its current preset. completion (may be
        empty) runs with status 2 on the MIDI input thread when the device acknowledges (6E 02),
        with statusFailed on "SendThread" when it never does; the caller then gives the preset
        the slot (UserDataBase::copyCollectionIRToCurrentPreset or alike). */
    void applyCollectionIR (uint8_t s, const Completion& completion = {});
    int applyCollectionIRCheck (const juce::MidiMessage& reply, const SendData* request);

    /** importIR for collection slot s: posts 19 and uploads with 6A. */
    juce::String importCollectionIR (uint8_t s, const juce::File& wavFile);

    /** Downloads the response of slot (a preset, or a collection slot) as a changed entry
        does: the samples, and the curve where the model reads curves; the record, under the
        slot's entry, is written at the last block. */
    void downloadIR (bool collection, uint8_t slot);

    //==============================================================================
    // Settings blocks.

    void getSystemSet();
    int getSystemSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void setSystemSet();
    int setSystemSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void getMidiSet();
    int getMidiSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void setMidiSet();
    void getPedalSet();
    int getPedalSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void setPedalSet();
    int setPedalSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void getLoopSet();
    int getLoopSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void setLoopSet();
    int setLoopSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void getDrumSet();
    int getDrumSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void setDrumSet();
    int setDrumSetCheck (const juce::MidiMessage& reply, const SendData* request);
    void getModuleLink();
    int getModuleLinkCheck (const juce::MidiMessage& reply, const SendData* request);
    /** Sends the module order with the link flags (models that keep link flags). */
    void setModuleLink (uint8_t flags, const uint8_t* order);

    /** Sends the module order alone (KR916, KR580MK2). */
    void setModuleLink (const uint8_t* order);

    //==============================================================================
    // Neural-model slots (read-out).

    void getBlackBoxGen();
    int getBlackBoxGen_Check (const juce::MidiMessage& reply, const SendData* request);
    void getAllBlackBoxInfo();
    void getBlackBoxInfo (uint8_t bank, uint8_t slot, bool alternate);
    int getBlackBoxInfo_Check (const juce::MidiMessage& reply, const SendData* request);

    /** Bytes of a slot's information record and of each half of a model's data. */
    static constexpr int blackBoxInfoSize = 128;
    static constexpr int blackBoxHalfSize = 4096;

    /** Writes the information record of a slot (one chunk). */
    void setBlackBoxInfo (uint8_t bank, uint8_t slot, std::array<uint8_t, blackBoxInfoSize> info, bool alternate);
    int setBlackBoxInfo_Check (const juce::MidiMessage& reply, const SendData* request);

    /** Uploads 8,192 bytes of model data (the 4,096 at first, then the 4,096 at second) in
        61 chunks; the acknowledgement of the last posts 50. */
    void loadBlackBox (uint8_t bank, uint8_t slot, uint8_t modelKind, const uint8_t* first, const uint8_t* second);
    int loadBlackBox_Check (const juce::MidiMessage& reply, const SendData* request);

    /** Empties a slot, then reads every slot's name again. */
    void deleteBlackBox (uint8_t bank, uint8_t slot);
    int deleteBlackBox_Check (const juce::MidiMessage& reply, const SendData* request);

    //==============================================================================
    // Boot-up picture.

    /** Queues the picture bytes in pieces of 128 (a short last piece is filled with zeros),
        then posts 33 with the total; acknowledgements post 34 (status 2) and 35 (status 3)
        with the bytes acknowledged. Message thread. */
    void loadBootUpPicture (const uint8_t* picture, int size);
    int loadBootUpPicture_Check (const juce::MidiMessage& reply, const SendData* request);

    //==============================================================================
    /** Queues one chunk of a chunked transfer; message holds the frame's first six bytes
        and room for sysex::maxChunkMessageLength. True when it was the payload's last. */
    bool sendChunk (uint8_t* message, const sysex::ChunkHeader& header, const uint8_t* payload,
                    unsigned payloadLength, const Checker& checker);

    /** The transfer open on this thread (a checker's follow-ups join the operation they
        belong to), or a new one for `operation`. When it fails: on the message thread the
        progress overlay closes, onFailed runs (when this object still exists) and the user
        is told that `operation` failed. A page that shows the transfer's progress and its
        failure itself passes pageReports (it hears "PEL_MIDI_IO_TransferFailed"). Any thread. */
    TransferPtr transferFor (const juce::String& operation, std::function<void (PelMidiTransmissionBase&)> onFailed = {},
                             bool pageReports = false);

    /** A new transfer with the failure handling of transferFor, whatever scope is open. */
    TransferPtr newTransfer (const juce::String& operation, std::function<void (PelMidiTransmissionBase&)> onFailed = {});

protected:
    explicit PelMidiTransmissionBase (const DeviceModel& model);

    /** Queues one message with wake set and the request time-out; dropped when no engine. */
    void send (const sysex::Bytes& message, const Checker& checker, const Completion& completion = {});

    /** A checker that calls a member of this object. */
    Checker bindChecker (int (PelMidiTransmissionBase::*member) (const juce::MidiMessage&, const SendData*));

    /** A completion that calls a member of this object. */
    Completion bindCompletion (void (PelMidiTransmissionBase::*member) (int, void*, int));

    /** Runs task on the message thread after delayMs if this object still exists then. */
    void later (int delayMs, std::function<void (PelMidiTransmissionBase&)> task);

    /** Leaves the hub (waiting for a dispatch to this object that runs right now), drops
        the queued requests (their checkers call into this object, waiting for one that
        runs) and disarms pending hand-overs. When it returns, no other thread calls into
        this object. Every per-model class calls it first in its destructor: from the
        moment that destructor's body has run, the object is no longer whole, and a
        checker or dispatch reaching it then would call getUserData of a half-destroyed
        object. Message thread; calls after the first do nothing. */
    void detachFromDevice();

private:
    static std::atomic<int>& importStepDelay() noexcept
    {
        static std::atomic<int> delay { defaultImportStepDelayMs };
        return delay;
    }

    void handleDeviceNotification (const uint8_t* m);
    void handleProgramChange (uint8_t program);
    void handleControlChange (uint8_t controller, uint8_t value);
    void postAfter (int delayMs, std::vector<int> ids);

    /** Points at this object until it is deleted; lambdas check it on the message thread. */
    struct Anchor
    {
        PelMidiTransmissionBase* object;
    };

    const DeviceModel& model;
    std::shared_ptr<Anchor> anchor;
    bool detached = false;   // message thread

    // Written and read by checkers only (MIDI input thread, serialised by the queue).
    std::vector<uint8_t> presetAssemblyBuffer;
    int assemblyKey = -1;          // preset number, or currentPresetKey
    uint32_t assemblyParts = 0;    // bit p: part p of that preset has arrived
    static constexpr int currentPresetKey = 1000;
    /** Stores one part; true when this was the last part and every part of the same preset
        arrived since its first (a lost part never leaves an earlier preset's part behind). */
    bool assemblePart (int key, int part, const uint8_t* wire);

    std::atomic<int> saveTargetPreset { 0 };

    // Message thread.
    std::function<void()> importStep;
    bool singleImport = false;

    // Preset files (message thread).
    void exportAllPresetLogic (FileStatus& status);
    void exportPresetLogic();
    /** Reads presets' responses the program lacks from the device; then runs on the message
        thread once they are stored (true) or the device stopped answering (false). */
    void fetchResponses (const juce::Array<int>& presets, std::function<void (bool)> then);
    /** fetchResponses for the single-preset export: its steps wait until every read has ended,
        and the export ends as failed when one of them failed. */
    void fetchExportResponses (const juce::Array<int>& missing);
    /** Tells the user which presets were not exported for want of their response. */
    void tellResponsesMissing (const juce::Array<int>& presets);
    void importAllPresetLogic();
    void importRecord (const PresetFileRecord& record, uint8_t slot);
    juce::File exportPath;
    juce::Array<int> exportSlots;
    std::function<void (FileStatus)> exportDone;
    FileStatus exportResult = FileStatus::ok;
    bool exportRunning = false;
    int exportFetches = 0;           // reads of missing responses still running
    bool exportFetchFailed = false;  // one of them ended without its response
    bool exportStepQueued = false;   // the next step is already due
    juce::Array<int> exportSkipped;   // presets whose response was missing at their step
    std::vector<uint8_t> importBuffer;
    int importRecordIndex = 0;
    TransferPtr importTransfer;
    void abandonImport();

    /** What an imported slot held before its record was sent; put back when the device
        never acknowledges the record. */
    struct SlotSnapshot
    {
        bool valid = false;
        uint8_t slot = 0;
        std::vector<uint8_t> preset, current;
        IREntry entry;
        bool hadRecord = false;
        IRFileRecord record;
    };
    SlotSnapshot importSnapshot;
    void restoreImportedSlot();
    TransferPtr newImportTransfer();

    // Impulse-response transfers. Each download carries its own buffers (IRDownload), so
    // downloads queued behind one another never share a buffer or an export step; the
    // last finished one is kept for exportIRWavFile under irLock.
    struct IRDownload;
    /** onStored (may be empty) runs on the MIDI input thread once the record is written. */
    void startIRDownload (IRTarget target, uint8_t slot, bool withCurve, bool exportAfter, ExportDone onExported,
                          std::function<void()> onStored = {});
    /** A curve-only download: the record takes the samples of the last finished download. */
    void startCurveDownload (IRTarget target, uint8_t slot);
    void queueSampleRequests (const std::shared_ptr<IRDownload>& download);
    void queueCurveRequests (const std::shared_ptr<IRDownload>& download);
    int sampleBlockCheck (const juce::MidiMessage& reply, const SendData* request, const std::shared_ptr<IRDownload>& download);
    int curveBlockCheck (const juce::MidiMessage& reply, const SendData* request, const std::shared_ptr<IRDownload>& download);
    void storeDownloadedRecord (const IRDownload& download, const float* samples, const int16_t* curve);
    void exportSamples (std::vector<float> samples, const juce::String& name, ExportDone onExported);
    void uploadSamples (uint8_t command, uint8_t slot, const float* samples, const Checker& checker);
    void uploadCurve (uint8_t command, uint8_t slot, const int16_t* curve, const Checker& checker);
    void sendIREntry (uint8_t command, uint8_t slot, const IREntry& entry, const Checker& checker);
    juce::String importResponse (const juce::File& file, float* samples);
    bool irNeedsDownload (const IREntry& entry, const IRFileRecord& cached) const;

    /** The transfer open on this thread, else the upload `last` names while it still runs
        (the pieces of one upload queued by separate calls fail together), else a new one
        that `last` then names. Message thread. */
    TransferPtr uploadTransfer (std::weak_ptr<juce::PEL_MIDI_IO::Transfer>& last, const juce::String& operation);
    std::weak_ptr<juce::PEL_MIDI_IO::Transfer> lastIRUpload, lastNeuralUpload;

    mutable juce::CriticalSection irLock;
    std::vector<float> irSamples;
    std::vector<int16_t> irCurve;
    int irSlot = -1;
    IRTarget irTarget = IRTarget::preset;
    std::unique_ptr<FFTHelper> irFft;

    // Neural-model upload counters: reset on the message thread, counted by the checker.
    std::atomic<int> uploadsFinished { 0 }, uploadsExpected { 0 };

    // Boot-up picture progress: reset on the message thread, counted by the checker.
    std::atomic<int> pictureTotal { 0 }, pictureAcknowledged { 0 };

    JUCE_DECLARE_NON_COPYABLE (PelMidiTransmissionBase)
};
