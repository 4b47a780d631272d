#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/Singleton.h"
#include "protocol/ExportFileNames.h"
#include "protocol/tvb550/PelPresetFile.h"
#include "spectrum/FFTHelper.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"

/** The TVB-550's protocol object: builds every request of the device's own dialect
    (F0 00 11 22 66 00 70 command ... F7), checks every reply by its exact length and one
    byte, handles the device's own messages and stores what they carry in UserData; it also
    runs the impulse-response transfers (128-byte packets) and the ".pelpreset" exports and
    imports, one step at a time.

    Threads
    - Request members, exports, imports and every step run on the message thread.
    - Checkers (members ending in Check / _Check) run on the MIDI input thread inside the
      engine's reply matching; they return 0 for their reply, -1 for anything else.
    - handleIncomingMidiMessage and handleIRPacket run on the MIDI input thread.
    - Bus posts, banners and the progress panel happen on the message thread only: 1 ms
      after a checker, 300 ms after a preset import's acknowledgement, 5 ms between export
      steps.

    The step mechanism: pendingStep holds the one step to run when the running transfer
    ends (the end packet of a download, or the acknowledgement of an imported preset). A
    setter replaces it; the runner takes it out first, so the step may set the next one.
    Steps always run on the message thread: the end packet of a download hands its step
    there together with a copy of the downloaded block.

    Transfers: the read-out, a preset write, an import, an impulse-response upload and a
    download (its request waits for the end packet) are each one engine transfer. When the
    device stops answering, the rest is dropped, nothing partial is stored or written, the
    armed step is disarmed, the progress overlay closes and the user gets one message naming
    the operation (the read-out: the engine's connection alert).
*/
class PelMidiTransmission : public PelMidi::Listener,
                            public Singleton<PelMidiTransmission>
{
public:
    using SendData = juce::PEL_MIDI_IO::SendData;
    using Checker = juce::PEL_MIDI_IO::Checker;
    using Completion = juce::PEL_MIDI_IO::Completion;
    using TransferPtr = juce::PEL_MIDI_IO::TransferPtr;
    using TransferScope = juce::PEL_MIDI_IO::TransferScope;

    /** Completion status of an exchange the device stopped answering. */
    static constexpr int statusFailed = juce::PEL_MIDI_IO::completionTimedOut;

    /** Completion status of a finished exchange. */
    static constexpr int statusDone = juce::PEL_MIDI_IO::completionDone;

    /** Resend interval of every request; the hold time of requests without a reply. */
    static constexpr int requestTimeoutMs = 1000;

    /** Time the device may take to store an uploaded impulse response. */
    static constexpr int endPacketTimeoutMs = 10000;

    /** Every request wakes the send thread when it goes into an empty queue. */
    static constexpr bool wakeSendThread = true;

    /** Delays of the hand-overs to the message thread. */
    static constexpr int handOverMs = 1;
    static constexpr int loadAckStepDelayMs = 300;
    static constexpr int exportStepDelayMs = 5;

    /** Size of the download buffer: data packets may name any offset below it. */
    static constexpr int irBufferSize = 16384;

    /** Texts importIR gives back. */
    static constexpr const char* sampleRateError = "sample rate error";
    static constexpr const char* fileFormatError = "file format error";

    /** The export dialog's file title and the save dialog's title of an impulse response. */
    static constexpr const char* saveIRTitle = "Save As IR File";

    //==============================================================================
    // Life cycle.

    /** Attaches this object to the hub so unclaimed device messages reach it. Message thread. */
    void registerListener();

    /** The start-up read-out the main window runs when it has identified "PEL TVB-550":
        drops whatever an earlier read-out or transfer left queued, rebuilds the stored
        presets, attaches this object and queues the device information, the device state,
        the 72 stored presets and last the current preset, whose arrival calls
        onCurrentPreset with status 2 on the MIDI input thread. Message thread. */
    void startUpReadOut (const juce::String& portName, Completion onCurrentPreset);

    /** The device's own messages, by exact length: 128 impulse-response packets, 12 tempo,
        19 one effect module, 21 amplifier with cabinet and microphone, 113 the current
        preset changed (12) or a preset stored (0E), 3 a control change. MIDI input thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    //==============================================================================
    // Requests.

    /** Device information: stores the device name and firmware texts. The completion is
        handed to the engine; the checker does not call it. */
    void getDeviceInfo (Completion completion);
    int getDeviceInfoCheck (const juce::MidiMessage& reply, const SendData* request);

    /** The 7-byte device state. */
    void getDeviceState (Completion completion);
    int getDeviceStateCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Requests stored presets 0 to 71, in order. */
    void getAllPreset();
    int getPresetCheck (const juce::MidiMessage& reply, const SendData* request);

    /** The current preset; its checker stores it and calls the completion with status 2. */
    void getCurrentPreset (Completion completion);
    int getCurrentPresetCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Exchanges stored presets a and b on the device; the acknowledgement posts 28. */
    void switchPreset (int a, int b, Completion completion);
    int switchPresetCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Writes a preset (103 bytes) to slot; the acknowledgement posts 28, 26, 14, 15. When
        saving to another slot while the current preset uses a user impulse response, the
        29 message (current preset, slot) follows. */
    void sendSavePreset (const uint8_t* preset, int slot, bool sameSlot, Completion completion);
    int sendSavePresetCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Writes the preset to slot as an import (and makes it current in UserData when slot
        is the current preset); the acknowledgement runs the import's next step 300 ms later. */
    void sendLoadPreset (const uint8_t* preset, int slot);
    int sendLoadPresetCheck (const juce::MidiMessage& reply, const SendData* request);

    /** Names the user impulse response of the current preset (and, when stored, of stored
        preset slot) and sends the name (26, or 23 when stored); posts 30 at once. */
    void setPresetName (const juce::String& name, int slot, bool stored);

    /** Sends the tempo nibbles (tempo = high x 16 + low). */
    void setBPM (int high, int low);

    /** The application version in four parts; nothing in the program sends it. Its checker
        sets the connection-error flag when the device refuses (and posts 46). */
    void setMarovistaVersion();
    int setMarovistaVersionCheck (const juce::MidiMessage& reply, const SendData* request);

    //==============================================================================
    // Impulse responses.

    /** Converts, reads, normalises and uploads a WAV file as the impulse response of slot.
        result is empty when the upload was queued, else the reason ("sample rate error",
        "file format error"); nothing is sent then. */
    void importIR (juce::String& result, Completion completion, int slot, const juce::File& wavFile);

    /** Queues the 87 packets of 2,048 samples (device order) for slot; each acknowledgement
        goes to importIR_Check, a "v" posts 29. completion hears statusFailed once when the
        upload ends unfinished (a packet given up, or the device unplugged). */
    void loadImportedIR (Completion completion, int slot, const float* samples);

    /** The same for a preset file's impulse response, acknowledged by loadIR_Check. */
    void loadIR (const float* samples, int slot);

    int importIR_Check (const juce::MidiMessage& reply, const SendData* request);
    int loadIR_Check (const juce::MidiMessage& reply, const SendData* request);

    /** Downloads the impulse response of slot; when the end packet arrives the WAV export
        (or whatever step replaced it) runs. The completion is not used. The request waits
        for the end packet (the data packets go to handleIRPacket); a device that stops
        sending ends the download at the give-up time with nothing written. */
    void getIR (Completion completion, int slot);

    /** The download request's checker: takes the end packet (and runs what handleIRPacket
        runs for it); data packets go on to handleIRPacket. MIDI input thread. */
    int downloadCheck (const juce::MidiMessage& reply, const SendData* request);

    /** One packet of a download: data packets whose sum matches and whose 98 bytes fit in
        the buffer are stored at their offset; the end packet runs the pending step. MIDI
        input thread. */
    void handleIRPacket (const juce::MidiMessage& packet);

    /** The step getIR sets: asks for a file (named after the slot's impulse response, in
        the Desktop folder) and writes the downloaded block there as a WAV file; posts 17.
        Message thread. */
    void exportIRWavFile();

    //==============================================================================
    // Preset files.

    /** Exports the 36 user presets to "KR580AllPreset.pelpreset" in the folder. */
    void exportAllPreset (const juce::String& folderPath);
    void exportAllPresetLogic();
    void exportAllPresetAndIRFile();

    /** Exports the given presets, one ".pelpreset" file each, working from the array's end. */
    void exportPreset (const juce::String& folderPath, const juce::Array<int>& slots);
    void exportPresetLogic();
    void exportPresetAndIRFile();

    /** Imports one ".pelpreset" file into slot. */
    void importPreset (int slot, const juce::File& file);

    /** Imports an all-preset file into the user slots its records name. */
    void importAllPreset (const juce::File& file);
    void importAllPresetLogic();

    //==============================================================================
    // For tests and the shell.

    /** True while a step waits for the end of a transfer. Any thread. */
    bool hasPendingStep() const;

    /** The slot being exported or the next record of an import; -1 when idle. Message thread. */
    int getCurrentSlot() const noexcept { return currentSlot; }

    /** The first 8,192 bytes of the last completed download. Message thread. */
    const std::array<uint8_t, pelpreset::sampleBlockBytes>& getDownloadedBlock() const noexcept { return downloadedBlock; }

private:
    friend class Singleton<PelMidiTransmission>;
    PelMidiTransmission();
    ~PelMidiTransmission() override;

    using Step = std::function<void()>;

    void send (const std::vector<uint8_t>& message, const Checker& checker, const Completion& completion,
               int timeoutMs = requestTimeoutMs);
    Checker bindChecker (int (PelMidiTransmission::*member) (const juce::MidiMessage&, const SendData*));
    void later (int delayMs, std::function<void (PelMidiTransmission&)> task);
    void postAfter (int delayMs, std::vector<int> ids);

    TransferPtr transferFor (const juce::String& operation, std::function<void (PelMidiTransmission&)> onFailed = {});
    TransferPtr newTransfer (const juce::String& operation, std::function<void (PelMidiTransmission&)> onFailed);
    void abandonExport();
    void restoreImportedSlot();
    TransferPtr newImportTransfer();

    void setPendingStep (Step step);
    Step takePendingStep();

    /** Arms the step to run after the download of slot, then asks the device for it. */
    void requestDownload (int slot, Step afterDownload);
    void queueTransfer (const float* samples, int slot, const Checker& checker, const Completion& completion,
                        int lastPacketTimeoutMs);
    void afterPresetLoaded();
    /** Stores an imported record's preset in slot, loads its impulse response if it holds one
        and sends the preset to the device. */
    void loadRecord (const uint8_t* record, int slot);
    void abandonImport();
    void endImport();
    bool startExport();
    void handleControlChange (int controller, int value);
    void handleModuleMessage (const uint8_t* m);
    void handleAmpMessage (const uint8_t* m);
    void handlePresetMessage (const uint8_t* m);
    void writeExportedPreset (int slot, const uint8_t* samples);
    void reportWriteFailure (const juce::File& file);

    struct Anchor
    {
        PelMidiTransmission* object;
    };
    std::shared_ptr<Anchor> anchor;

    // Shared between the message thread and the MIDI input thread.
    mutable juce::CriticalSection transferLock;
    Step pendingStep;
    std::array<uint8_t, irBufferSize> irBuffer {};
    int irSlot = 0;

    // Message thread.
    int currentSlot = -1;
    juce::File exportFolder;
    juce::Array<int> exportSlots;
    exportnames::UniqueNames exportNames;
    std::array<pelpreset::Record, pelpreset::userSlots> presetRecords;
    bool singleImport = false;
    bool loadedIntoCurrent = false;   ///< the load waiting for its acknowledgement went into the current slot
    std::vector<uint8_t> allPresetImage;
    std::array<uint8_t, pelpreset::sampleBlockBytes> downloadedBlock {};
    TransferPtr importTransfer;
    struct SlotSnapshot
    {
        bool valid = false;
        int slot = 0;
        std::optional<std::array<uint8_t, 103>> preset;
        std::array<uint8_t, 103> current {};
    };
    SlotSnapshot importSnapshot;
    std::unique_ptr<FFTHelper> fft;

    JUCE_DECLARE_NON_COPYABLE (PelMidiTransmission)
};
