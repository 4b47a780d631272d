#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "protocol/DeviceModel.h"
#include "protocol/SysexCodec.h"
#include "protocol/UserDataBase.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"

/** The protocol design shared by the KR family: every device operation is a request
    member that queues system-exclusive bytes on the MIDI engine with a reply checker; the
    checker stores the reply in the model's device-state object and hands user-interface
    work to the message thread. The per-model classes (PelMidiTransmissionKR58, ...) pass
    their DeviceModel, name their device-state object and add only what is their own.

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

    Indexes taken from the device (preset, part, slot, program numbers) are checked
    against the model's counts before they touch memory.
*/
class PelMidiTransmissionBase : public PelMidi::Listener
{
public:
    using SendData = juce::PEL_MIDI_IO::SendData;
    using Checker = juce::PEL_MIDI_IO::Checker;
    using Completion = juce::PEL_MIDI_IO::Completion;

    /** Completion status of a finished exchange. */
    static constexpr int statusDone = juce::PEL_MIDI_IO::completionDone;

    /** Every request's resend interval. */
    static constexpr int requestTimeoutMs = 1000;

    /** Every request wakes the send thread when it goes into an empty queue. */
    static constexpr bool wakeSendThread = true;

    /** Delay of the step that follows an acknowledged preset import. */
    static constexpr int importStepDelayMs = 300;

    /** Detaches from the hub and drops queued requests (their checkers belong to this object). */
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
        calls onCurrentPreset with status 2 on the MIDI input thread. Message thread. */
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
    void copyPreset (uint8_t source, uint8_t target);
    int copyPresetCheck (const juce::MidiMessage& reply, const SendData* request);
    void swapPreset (uint8_t a, uint8_t b);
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
    // Impulse-response entries.

    void getAllIRCrcAndName();
    void getIRCrcAndName (uint8_t n);
    int getIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request);
    void getAllCollectionIRCrcAndName();
    void getCollectionIRCrcAndName (uint8_t s);
    int getCollectionIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData* request);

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
    void setModuleLink (uint8_t flags, const uint8_t* order);

    //==============================================================================
    // Neural-model slots (read-out).

    void getBlackBoxGen();
    int getBlackBoxGen_Check (const juce::MidiMessage& reply, const SendData* request);
    void getAllBlackBoxInfo();
    void getBlackBoxInfo (uint8_t bank, uint8_t slot, bool alternate);
    int getBlackBoxInfo_Check (const juce::MidiMessage& reply, const SendData* request);

    //==============================================================================
    /** Queues one chunk of a chunked transfer; message holds the frame's first six bytes
        and room for sysex::maxChunkMessageLength. True when it was the payload's last. */
    bool sendChunk (uint8_t* message, const sysex::ChunkHeader& header, const uint8_t* payload,
                    unsigned payloadLength, const Checker& checker);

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

private:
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

    // Written and read by checkers only (MIDI input thread, serialised by the queue).
    std::vector<uint8_t> presetAssemblyBuffer;

    std::atomic<int> saveTargetPreset { 0 };

    // Message thread.
    std::function<void()> importStep;
    bool singleImport = false;

    JUCE_DECLARE_NON_COPYABLE (PelMidiTransmissionBase)
};
