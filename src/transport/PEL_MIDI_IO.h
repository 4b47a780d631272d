#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

#include "transport/MidiPortLayer.h"
#include "transport/PelLibUSBManager.h"

namespace juce
{
/** The program's MIDI engine: finds, opens and watches the device's pair of ports, and
    sends everything through one queue served by the thread "SendThread".

    Threads
    - Message thread: timers, USB changes, port opening and closing, the sends of the
      user interface, every bus post.
    - "SendThread": sends the head of the queue, waits for its reply or holds it; with
      nothing to send it sleeps until wakeEvent is signalled (an item queued into the empty
      queue, an output opened, a reply, the queue cleared, the engine deleted).
    - MIDI input thread (the port layer's): reply checkers run there inside
      handleIncomingMidiMessage, holding the re-entrant queue lock; unclaimed messages go
      on to the engine's listeners after the lock is released. A checker may queue more
      items and call its request's completion; it must hand user-interface work to the
      message thread itself and must never wait for the message thread.

    Requests that await a reply are sent again every time-out until a checker accepts a
    reply. The resending is bounded: once a request has gone unanswered for the give-up
    time (10 s in the program), it is dropped, its completion is called with
    completionTimedOut on "SendThread" (under the queue lock, like a checker, so
    clearQueue waits for it), and "PEL_MIDI_IO_WaitDataTimeout" is posted on the message
    thread.

    Transfers: a multi-request operation fails as a whole. Its requests carry one Transfer
    (set explicitly, or taken from the TransferScope open on the queuing thread; a checker
    runs inside the scope of its request's transfer, so follow-ups it queues belong to the
    same operation). When one of them is given up, every other queued request of that
    transfer is dropped without callbacks, the transfer is marked failed (later requests
    queued for it are dropped at once) and its failure handler runs once, on "SendThread"
    under the queue lock. The generic time-out notification is posted only for requests of
    no transfer, or of one that asks for it. Closing the output (an unplug) fails every
    transfer it drops the same way, once, on the message thread; an operation that waits
    for a completion must therefore queue its request in a transfer whose failure tells it.
*/
class PEL_MIDI_IO : public MidiInputCallback,
                    public PelLibUSBManager::Listener,
                    private MultiTimer,
                    private AsyncUpdater
{
public:
    struct SendData;

    /** A reply checker: gets every incoming message while its request is at the head of the
        queue and returns a CheckResult. Runs on the MIDI input thread under the queue lock. */
    using Checker = std::function<int (const MidiMessage& incoming, const SendData* request)>;

    /** A completion: (status, data, size). The engine calls it only with completionTimedOut;
        checkers call it with completionDone when their exchange has finished. */
    using Completion = std::function<void (int status, void* data, unsigned int size)>;

    /** What a checker returns. */
    enum CheckResult
    {
        replyAccepted = 0,     ///< this is the reply: the request is removed, the next one goes at once
        replyNotMine = -1,     ///< not the reply: the message goes on to the engine's listeners
        replyWakeSender = 1,   ///< claimed, request stays: the send thread wakes and sends it again now
        replyClearQueue = 2    ///< claimed: every queued item is dropped without callbacks
    };

    /** Completion status of a finished exchange. */
    static constexpr int completionDone = 2;

    /** Completion status of a request dropped after the give-up time without an accepted reply. */
    static constexpr int completionTimedOut = -1;

    /** One multi-request operation; shared by its requests and its owner. Any thread. */
    class Transfer
    {
    public:
        /** onFailed runs once when one of its requests is given up (on "SendThread") or
            dropped by closing the output (message thread), under the queue lock either way:
            hand user-interface work to the message thread. With
            connectionAlert the generic time-out notification is posted as well. */
        explicit Transfer (std::function<void()> onFailed = {}, bool connectionAlert = false)
            : failureHandler (std::move (onFailed)), alert (connectionAlert)
        {
        }

        /** True once one of its requests was given up. */
        bool hasFailed() const noexcept { return failed.load(); }

    private:
        friend class PEL_MIDI_IO;
        std::function<void()> failureHandler;
        bool alert = false;
        std::atomic<bool> failed { false };
    };

    using TransferPtr = std::shared_ptr<Transfer>;

    /** While alive, items queued on this thread without a transfer of their own belong to
        `transfer` (scopes nest; the innermost wins, a null one means none). */
    class TransferScope
    {
    public:
        explicit TransferScope (TransferPtr transfer);
        ~TransferScope();

        /** The transfer of the innermost scope open on this thread, or null. */
        static TransferPtr current();

    private:
        TransferPtr previous;
        JUCE_DECLARE_NON_COPYABLE (TransferScope)
    };

    /** One queued item, owned by the queue from the moment it is queued. */
    struct SendData
    {
        MidiMessage message;      ///< complete message: sysex with F0 and F7, 3-byte CC, 2-byte PC
        Checker checker;          ///< may be empty
        Completion completion;    ///< may be empty; called by the checker
        int timeoutMs = 0;        ///< resend interval when awaiting a reply, else the hold time
        bool coalesce = false;    ///< a newer CC for the same controller may replace this one
        TransferPtr transfer;     ///< the operation it belongs to; may be null

        /** True when the item waits for a reply (checker or completion set). */
        bool awaitsReply() const noexcept { return checker != nullptr || completion != nullptr; }

        /** How often the item has been sent so far. */
        int getSendCount() const noexcept { return sendCount; }

    private:
        friend class PEL_MIDI_IO;
        uint64 serial = 0;
        double firstAttemptMs = 0.0;
        int sendCount = 0;
    };

    /** Engine and peer listener: implemented by PelMidi and registered by MainWindow. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** An incoming message no waiting request claimed. MIDI input thread. */
        virtual void handleIncomingMidiMessage (MidiInput* source, const MidiMessage& message) {}

        /** A piece of a system-exclusive message still being received. MIDI input thread. */
        virtual void handlePartialSysexMessage (MidiInput* source, const uint8* data, int numBytes, double timestamp) {}

        /** Ports of a side were opened (state 1) for one expected name. Message thread. */
        virtual void deviceChanged (int state, bool isInput, String portName) {}

        /** Reserved; nothing in the program calls it. */
        virtual void queueCleared() {}
    };

    /** All engine timings, in milliseconds. */
    struct Timing
    {
        int pollPeriodMs = 1000;          ///< period of the port poll
        int startDelayMs = 2000;          ///< start (or USB change while disconnected) to the start of polling
        int pollWindowMs = 10000;         ///< polling ends startDelayMs + pollWindowMs after that
        int closeDelayMs = 100;           ///< USB change while connected to closing both ports
        int64 reconnectWindowMs = 10000;  ///< polling ends closeDelayMs + reconnectWindowMs after that change
        int announceDelayMs = 0;          ///< both ports open to the announcement
        int giveUpMs = 10000;             ///< unanswered request to its drop with completionTimedOut
    };

    /** The program's timing block. */
    static Timing programTiming() noexcept { return {}; }

    /** The program's form: the timing block with JUCE's (or the installed default) port layer. */
    PEL_MIDI_IO (int pollPeriodMs, int startDelayMs, int pollWindowMs, int closeDelayMs,
                 int64 reconnectWindowMs, int announceDelayMs);

    /** Any timing and port layer (tests: a short timing block and the simulated device). */
    explicit PEL_MIDI_IO (const Timing& timing, std::unique_ptr<MidiPortLayer> portLayer = MidiPortLayer::createDefault());

    /** Stops the timers, the send thread (waiting for it to end) and closes both ports; queued items
        are dropped without callbacks. Message thread; empty the listener list first. */
    ~PEL_MIDI_IO() override;

    //==============================================================================
    /** The process-wide engine, or null. Does not create one. */
    static PEL_MIDI_IO* getInstance() noexcept;

    /** Makes an engine the process-wide one (PelMidi adopts it instead of creating its own).
        The engine is deleted by deleteInstance or at shutdown. Message thread. */
    static void setInstance (PEL_MIDI_IO* engine);

    /** Clears the process-wide pointer, then deletes the engine. Message thread. */
    static void deleteInstance();

    //==============================================================================
    /** Starts the polling window (timers 1 and 2, or the poll at once with no start delay). Message thread. */
    void start();

    /** Makes `name` the only expected port name and `listener` the listener of inputs the poll opens. */
    bool setDefaultPort (String name, Listener* listener);

    /** Appends one expected name to each side. Message thread. */
    void addPortName (String inputName, String outputName);

    /** The system's inputs or outputs, in the system's order. Message thread. */
    Array<MidiDeviceInfo> getAvailableDevices (bool isInput);

    /** Opens an input with this engine as callback and moves `listener` (may be null) to
        the end of the listener list. Message thread. */
    bool openInput (String identifier, Listener* listener);

    /** Opens an output, replacing any open one. Message thread. */
    bool openOutput (String identifier);

    /** Closes a side and posts "MIDI Device Change". Closing the output empties the queue
        without calling completions; every transfer among the dropped requests fails once
        (its failure handler runs here, under the queue lock), so its operation ends as at
        a give-up, without the time-out notification. Message thread. */
    void closePort (bool isInput);

    /** True when both an input and an output are open. Any thread. */
    bool isConnected() const noexcept;

    /** Counts the connections of every engine of the process: it grows each time a port
        opens and both sides are then open. A value read while connected therefore names
        that connection alone; an unplug and a re-plug, even of the same device, give a new
        one. Any thread. */
    static uint64 getConnectionNumber() noexcept;

    /** True when a side is open. Any thread. */
    bool isPortOpen (bool isInput) const noexcept;

    /** Identifier of the open port of a side; empty when that side is closed. The main
        window and the port-choice panel find the port's name with it. Message thread. */
    String getOpenPortIdentifier (bool isInput) const;

    /** Calls every listener's deviceChanged for every expected name of the side, then posts
        "MIDI Device Change" {state, isInput}. Message thread. */
    void notifyDeviceChange (int state, bool isInput);

    /** One poll step for one side; true when it changed the side's state. Message thread. */
    bool tryOpenPort (bool isInput);

    /** USB watcher callback (events 0, 1, 2 alike; others ignored). Message thread. */
    void usbDeviceChanged (int event) override;

    /** Records a USB vendor/product pair for hot-plug notification. Message thread. */
    void addUsbDevice (int vendorId, int productId);

    /** Appends a listener (no duplicate check). Any thread. */
    void addListener (Listener* listener);

    /** Removes every occurrence of a listener; when it returns, the MIDI input thread no
        longer runs a callback of it. Do not call with the queue lock held. Any thread. */
    void removeListener (Listener* listener);

    /** Empties the listener list, with the same guarantee as removeListener. */
    void removeAllListeners();

    /** Number of entries in the listener list. */
    int getNumListeners() const;

    //==============================================================================
    /** Queues a system-exclusive message: bytes starting with F0 and ending with F7 are sent
        as they are, anything else is wrapped in F0 ... F7. Returns at once; the bytes are
        copied. Dropped silently while not connected. Any thread. */
    void sendSysEx (const uint8* data, int length, const Checker& checker, const Completion& completion,
                    bool wake, int timeoutMs);

    /** Queues a control change (channel clamped to 1..16, controller and value masked to 7
        bits) held `holdMs` after its send. Any thread. */
    void sendControlChange (int channel, int controller, int value, bool wake, int holdMs, bool coalesce);

    /** Queues a program change held `holdMs` after its send. Any thread. */
    void sendProgramChange (int channel, int program, bool wake, int holdMs);

    /** Takes ownership of an item and queues it while connected; otherwise deletes it
        without callbacks. Wakes the send thread when the queue was empty: it sleeps until
        then, so `wake` makes no difference. */
    void enqueue (SendData* item, bool wake);

    /** Deletes the head (without callbacks) and wakes the send thread. */
    void completeHead();

    /** Deletes every queued item, last first, without callbacks. */
    void clearQueue();

    /** One send step of the send thread: coalesces the head and sends it; false when no
        output is open or the queue is empty. */
    bool sendNext();

    /** Number of queued items. Any thread. */
    int getQueueLength() const;

    //==============================================================================
    /** Port layer input callback: offers the message to the head's checker, passes it on
        to the listeners when unclaimed. MIDI input thread. */
    void handleIncomingMidiMessage (MidiInput* source, const MidiMessage& message) override;

    /** Port layer partial sysex callback: passed on to the listeners. MIDI input thread. */
    void handlePartialSysexMessage (MidiInput* source, const uint8* data, int numBytes, double timestamp) override;

    /** The timing this engine was built with. */
    const Timing& getTiming() const noexcept { return timing; }

    /** The port layer (tests reach the simulated device through it). */
    MidiPortLayer& getPortLayer() noexcept { return *portLayer; }

    /** Timer numbers. */
    enum TimerId
    {
        timerPoll = 0,
        timerStartDelay = 1,
        timerPollWindowEnd = 2,
        timerCloseAfterUsbChange = 3,
        timerReconnectWindowEnd = 4,
        timerAnnounce = 6
    };

    /** True while the port poll runs (tests observe the polling windows). Message thread. */
    bool isPolling() const noexcept { return isTimerRunning (timerPoll); }

    /** True between opening both ports and their announcement. Message thread. */
    bool isAnnouncementPending() const noexcept { return isTimerRunning (timerAnnounce); }

private:
    class SendThread;

    void timerCallback (int timerId) override;
    void handleAsyncUpdate() override {}

    void stopAllTimers();
    void countConnection() noexcept;
    void pollPorts();
    void postDeviceChange (int state, bool isInput);
    void callListeners (const std::function<void (Listener&)>& call);
    void replaceOutput (std::unique_ptr<MidiPortLayer::OutputPort> newOutput);
    void dropHeadIfSerial (uint64 serial);
    bool giveUpHead (std::unique_ptr<SendData>& expired);
    void endCutOffTransfers();
    void runSendLoop (Thread& thread);

    PelLibUSBManager* usbManager = nullptr;
    bool watchesDeviceList = false;

    mutable CriticalSection listenerLock;
    Array<Listener*> listeners;
    CriticalSection dispatchLock;   // held on the input thread while one listener runs

    mutable CriticalSection queueLock;
    OwnedArray<SendData> sendQueue;
    uint64 nextSerial = 1;

    Listener* defaultListener = nullptr;
    StringArray inputPortNames, outputPortNames;

    std::unique_ptr<SendThread> sendThread;
    WaitableEvent wakeEvent;
    bool sendWaitsForOutput = false;   // queueLock: the head could not be sent, no output open

    std::unique_ptr<MidiPortLayer> portLayer;
    std::unique_ptr<MidiPortLayer::OutputPort> output;
    std::unique_ptr<MidiPortLayer::InputPort> input;
    std::atomic<bool> outputOpen { false }, inputOpen { false };

    Timing timing;
    bool polledInWindow = false;   // message thread: the ports were polled since the last window began

    JUCE_DECLARE_NON_COPYABLE (PEL_MIDI_IO)
};
} // namespace juce
