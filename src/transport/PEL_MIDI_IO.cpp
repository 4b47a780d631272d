/*
 * Sends MIDI requests one at a time through a port layer, matches replies to them, and opens and
 * closes the ports as devices come and go. The send methods put items in a queue; the send thread
 * transmits the head and waits, and the input thread offers each incoming message to the head's
 * checker before the listeners see it. An item leaves the queue when it is answered, held long
 * enough, given up or cleared. The queue lock guards the queue and the output port, while two
 * further locks guard the listener list and the running listener calls. Timers started by start()
 * and by USB changes drive the polling that finds the ports.
 */
#include "transport/PEL_MIDI_IO.h"

#include "transport/PelMessageManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace juce
{
namespace
{
// A negative wait on a JUCE event has no time limit, so only a signal ends it.
constexpr int waitForSignal = -1;
// With no output open, an item that expects no reply is held this long and then dropped, so such
// items do not pile up.
constexpr int noOutputWaitMs = 1;
constexpr uint8 sysexStart = 0xF0;
constexpr uint8 sysexEnd = 0xF7;
constexpr int firstChannel = 1;
constexpr int lastChannel = 16;
constexpr int dataMask = 0x7F;
constexpr int controlChangeStatus = 0xB0;
constexpr int controlChangeSize = 3;

std::atomic<PEL_MIDI_IO*> globalEngine { nullptr };

// Engines alive (tests may run more than one); the USB watcher goes with the last.
int liveEngines = 0;

// Connections made by any engine (see getConnectionNumber).
std::atomic<uint64> connectionsMade { 0 };

/** Deletes an engine still set when JUCE shuts down. */
class EngineShutdown final : public DeletedAtShutdown
{
public:
    ~EngineShutdown() override { PEL_MIDI_IO::deleteInstance(); }
};

// The mask removes the channel from the status byte: 0xB3 & 0xF0 gives 0xB0, so a control change
// on any of the 16 channels passes.
bool isControlChange (const MidiMessage& m) noexcept
{
    return m.getRawDataSize() == controlChangeSize && (m.getRawData()[0] & 0xF0) == controlChangeStatus;
}

// The operation that work on this thread belongs to; enqueue gives it to items that carry none of
// their own.
thread_local PEL_MIDI_IO::TransferPtr currentTransfer;

// Fits a 64-bit time into the int a timer takes: 3,000,000,000 ms becomes 2,147,483,647, and a
// negative value becomes 0.
int clampTimerInterval (int64 ms) noexcept
{
    return (int) jlimit<int64> (0, std::numeric_limits<int>::max(), ms);
}
} // namespace

// Only lends its thread to runSendLoop. It holds a plain reference, so the engine has to join it
// before its own members go away.
class PEL_MIDI_IO::SendThread final : public Thread
{
public:
    explicit SendThread (PEL_MIDI_IO& e) : Thread ("SendThread"), engine (e) {}
    void run() override { engine.runSendLoop (*this); }

private:
    PEL_MIDI_IO& engine;
};

//==============================================================================
PEL_MIDI_IO::TransferScope::TransferScope (TransferPtr transfer) : previous (std::move (currentTransfer))
{
    currentTransfer = std::move (transfer);
}

// Puts back the transfer that was current before, which lets scopes nest. They have to end in
// reverse order, on the thread that made them.
PEL_MIDI_IO::TransferScope::~TransferScope()
{
    currentTransfer = std::move (previous);
}

PEL_MIDI_IO::TransferPtr PEL_MIDI_IO::TransferScope::current()
{
    return currentTransfer;
}

//==============================================================================
PEL_MIDI_IO::PEL_MIDI_IO (int pollPeriodMs, int startDelayMs, int pollWindowMs, int closeDelayMs,
                          int64 reconnectWindowMs, int announceDelayMs)
    : PEL_MIDI_IO (Timing { pollPeriodMs, startDelayMs, pollWindowMs, closeDelayMs, reconnectWindowMs,
                            announceDelayMs, programTiming().giveUpMs })
{
}

// A null layer selects JUCE's ports. The send thread may start at once because it sleeps while the
// queue is empty.
PEL_MIDI_IO::PEL_MIDI_IO (const Timing& t, std::unique_ptr<MidiPortLayer> layer)
    : portLayer (layer != nullptr ? std::move (layer) : MidiPortLayer::createJuceLayer()),
      timing (t)
{
    sendThread = std::make_unique<SendThread> (*this);
    sendThread->startThread();

    usbManager = PelLibUSBManager::getInstance();
    usbManager->addListener (this);
    ++liveEngines;

    // Captures nothing, so an announcement still running while the engine is destroyed does not
    // touch the engine.
    portLayer->setDeviceChangeCallback ([] (int event) { PelLibUSBManager::postDeviceChange (event); });

    if (! portLayer->announcesDeviceChanges())
    {
        watchesDeviceList = true;
        // The prefix keeps the two directions apart: a device with the same identifier for both
        // gives two entries, so losing just its input still changes the list. The function
        // captures this, which is why the destructor has to take it out again.
        usbManager->setDeviceListSource ([this]
                                         {
                                             StringArray all;
                                             for (const bool isInput : { true, false })
                                                 for (const auto& d : portLayer->getAvailableDevices (isInput))
                                                     all.add ((isInput ? "in " : "out ") + d.identifier);
                                             return all;
                                         });
    }
}

PEL_MIDI_IO::~PEL_MIDI_IO()
{
    portLayer->setDeviceChangeCallback (nullptr);

    if (usbManager != nullptr)
    {
        if (watchesDeviceList)
            usbManager->setDeviceListSource (nullptr);
        usbManager->removeListener (this);

        // Compares with the current instance first, so a watcher that was already deleted or
        // replaced elsewhere is not deleted through an old pointer.
        if (--liveEngines == 0 && PelLibUSBManager::getInstanceWithoutCreating() == usbManager)
            PelLibUSBManager::deleteInstance();

        usbManager = nullptr;
    }

    stopAllTimers();

    // The send thread never waits for the message thread, so it ends as soon as it next runs,
    // however late that is on a busy machine. A thread killed by force (what a time limit here
    // comes to) can take the whole process down as it unwinds.
    sendThread->signalThreadShouldExit();
    // The send thread sleeps on wakeEvent, which the exit flag alone does not signal. The flag has
    // to be set first, so that the woken thread sees it.
    wakeEvent.signal();
    sendThread->waitForThreadToExit (-1);

    replaceOutput (nullptr);

    // Stopping the input waits for a running callback, which may need the queue lock:
    // never hold it here.
    input.reset();
    inputOpen = false;

    // Requests still queued are deleted without calling their completions or failure handlers.
    const ScopedLock sl (queueLock);
    sendQueue.clear();
}

//==============================================================================
PEL_MIDI_IO* PEL_MIDI_IO::getInstance() noexcept
{
    return globalEngine.load();
}

// Does not delete the engine it replaces; that one stays with the caller. Only the engine set last
// is deleted by deleteInstance.
void PEL_MIDI_IO::setInstance (PEL_MIDI_IO* engine)
{
    static bool shutdownHandlerMade = false;

    if (! shutdownHandlerMade)
    {
        shutdownHandlerMade = true;
        // JUCE keeps a list of DeletedAtShutdown objects and deletes them itself, so no pointer is
        // kept here.
        new EngineShutdown();
    }

    globalEngine.store (engine);
}

void PEL_MIDI_IO::deleteInstance()
{
    // The pointer is cleared before the engine is destroyed: getInstance already returns null
    // while the destructor runs, and a second call deletes nothing.
    delete globalEngine.exchange (nullptr);
}

//==============================================================================
void PEL_MIDI_IO::start()
{
    polledInWindow = false;

    // With a delay of 500 ms and a window of 3000 ms, polling begins at 500 and ends at 3500.
    // Without a delay no end timer is started here, and polling goes on until something else stops
    // it.
    if (timing.startDelayMs > 0)
    {
        startTimer (timerStartDelay, timing.startDelayMs);
        startTimer (timerPollWindowEnd, timing.startDelayMs + timing.pollWindowMs);
    }
    else
    {
        startTimer (timerPoll, timing.pollPeriodMs);
    }
}

// Replaces both name lists with this one name, dropping any that addPortName added. The listener
// is kept as a plain pointer and handed to openInput when a port is found.
bool PEL_MIDI_IO::setDefaultPort (String name, Listener* listener)
{
    if (listener == nullptr || name.isEmpty())
        return false;

    inputPortNames = StringArray (name);
    outputPortNames = StringArray (name);
    defaultListener = listener;
    return true;
}

// Adds without a check. An empty name matches every device, because containsName accepts an empty
// expectation.
void PEL_MIDI_IO::addPortName (String inputName, String outputName)
{
    inputPortNames.add (inputName);
    outputPortNames.add (outputName);
}

Array<MidiDeviceInfo> PEL_MIDI_IO::getAvailableDevices (bool isInput)
{
    return portLayer->getAvailableDevices (isInput);
}

// Opens the new port before the old one is closed, but a failed open closes the old one too, so
// false means that no input is open.
bool PEL_MIDI_IO::openInput (String identifier, Listener* listener)
{
    auto newInput = portLayer->openInput (identifier, *this);

    if (newInput == nullptr)
    {
        if (input != nullptr)
        {
            input->stop();
            input.reset();
            inputOpen = false;
        }
        return false;
    }

    // Taken out before the new port starts and added again afterwards, so the listener is in the
    // list exactly once and no new dispatch reaches it while the port is starting.
    if (listener != nullptr)
    {
        const ScopedLock sl (listenerLock);
        listeners.removeAllInstancesOf (listener);
    }

    newInput->start();

    if (listener != nullptr)
    {
        const ScopedLock sl (listenerLock);
        listeners.add (listener);
    }

    // The old port is deleted last. Its deletion waits for a running callback, which may need the
    // queue lock, so that lock must not be held here.
    auto previous = std::move (input);
    input = std::move (newInput);
    inputOpen = true;
    countConnection();
    previous.reset();
    return true;
}

// Swaps the output under the queue lock, so the send thread cannot be using the port being
// deleted. Null just closes it. The queue is kept, unlike in closePort.
void PEL_MIDI_IO::replaceOutput (std::unique_ptr<MidiPortLayer::OutputPort> newOutput)
{
    const ScopedLock sl (queueLock);

    if (output != nullptr)
    {
        output->clearAllPendingMessages();
        output.reset();
    }

    output = std::move (newOutput);
    outputOpen = output != nullptr;
    if (output != nullptr)
        countConnection();

    // A request the send thread could not send sleeps until its give-up time: wake it.
    if (output != nullptr && sendWaitsForOutput)
        wakeEvent.signal();
}

// Closes the old output first and opens the new one outside the lock, so a slow open does not
// block the queue. In between isConnected is false and enqueue drops what it is given. After a
// failed open no output is left.
bool PEL_MIDI_IO::openOutput (String identifier)
{
    {
        const ScopedLock sl (queueLock);
        if (output != nullptr)
        {
            output->clearAllPendingMessages();
            output.reset();
            outputOpen = false;
        }
    }

    auto newOutput = portLayer->openOutput (identifier);
    const bool opened = newOutput != nullptr;
    replaceOutput (std::move (newOutput));
    return opened;
}

void PEL_MIDI_IO::closePort (bool isInput)
{
    if (isInput)
    {
        if (input != nullptr)
        {
            input->stop();
            input.reset();
            inputOpen = false;
        }
    }
    else
    {
        const ScopedLock sl (queueLock);

        if (output != nullptr)
        {
            output->stopBackgroundThread();
            output->clearAllPendingMessages();
            output.reset();
            outputOpen = false;
            // Has to follow outputOpen = false: the failure handlers may queue new requests, and
            // enqueue refuses them only because the engine no longer counts as connected.
            endCutOffTransfers();
        }
    }

    // Posted even when the port was closed already, and only on the bus; the listeners'
    // deviceChanged is not called.
    postDeviceChange (0, isInput);
}

bool PEL_MIDI_IO::isConnected() const noexcept
{
    return inputOpen.load() && outputOpen.load();
}

uint64 PEL_MIDI_IO::getConnectionNumber() noexcept
{
    return connectionsMade.load();
}

// Called after either port opens, once its flag is set. If the input opens first, the count stays;
// when the output follows, it rises by one. Replacing one port while the other is open counts as a
// new connection.
void PEL_MIDI_IO::countConnection() noexcept
{
    if (isConnected())
        ++connectionsMade;
}

bool PEL_MIDI_IO::isPortOpen (bool isInput) const noexcept
{
    return isInput ? inputOpen.load() : outputOpen.load();
}

String PEL_MIDI_IO::getOpenPortIdentifier (bool isInput) const
{
    if (isInput)
        return input != nullptr ? input->getIdentifier() : String();

    const ScopedLock sl (queueLock);
    return output != nullptr ? output->getIdentifier() : String();
}

void PEL_MIDI_IO::postDeviceChange (int state, bool isInput)
{
    uint8 data[NotificationText::midiDeviceChangeSize] = { (uint8) state, (uint8) (isInput ? 1 : 0) };
    PelMessageManager::getInstance()->postNotification (String (NotificationText::midiDeviceChange), data,
                                                        NotificationText::midiDeviceChangeSize);
}

// The size is read again at each step, so a listener may add or remove listeners during its call.
// No lock is held then, so it may also call back into the engine.
void PEL_MIDI_IO::callListeners (const std::function<void (Listener&)>& call)
{
    // One element at a time under the lock, each call outside it.
    for (int i = 0;; ++i)
    {
        Listener* l = nullptr;

        {
            const ScopedLock sl (listenerLock);
            if (i >= listeners.size())
                return;
            l = listeners.getUnchecked (i);
        }

        if (l != nullptr)
            call (*l);
    }
}

// Each listener gets one call for every configured name, not only for the one that matched: two
// names mean two calls. The bus gets a single post.
void PEL_MIDI_IO::notifyDeviceChange (int state, bool isInput)
{
    const auto names = isInput ? inputPortNames : outputPortNames;

    callListeners ([&] (Listener& l)
                   {
                       for (const auto& name : names)
                           l.deviceChanged (state, isInput, name);
                   });

    postDeviceChange (state, isInput);
}

// True means that something was done, not that a port is open. It is returned after dropping a
// vanished port and also after an attempt to open whose result is not looked at. False means the
// port is still listed, no name matches or none is configured.
bool PEL_MIDI_IO::tryOpenPort (bool isInput)
{
    auto containsName = [] (const String& deviceName, const String& expected)
    { return expected.isEmpty() || deviceName.contains (expected); };

    if (isInput)
    {
        if (input != nullptr)
        {
            // An open port is checked against the current list. If it has vanished, this call only
            // drops it, and a later poll looks for a replacement.
            const auto id = input->getIdentifier();
            for (const auto& d : portLayer->getAvailableDevices (true))
                if (d.identifier == id)
                    return false;

            input.reset();   // gone without a USB change: dropped silently
            inputOpen = false;
            return true;
        }

        if (inputPortNames.isEmpty() || defaultListener == nullptr)
            return false;

        // Devices form the outer loop, so the first one in the system's order that matches any
        // name wins, whatever the order of the names.
        for (const auto& d : portLayer->getAvailableDevices (true))
            for (const auto& name : inputPortNames)
                if (containsName (d.name, name))
                {
                    openInput (d.identifier, defaultListener);
                    return true;
                }

        return false;
    }

    if (output != nullptr)
    {
        const auto id = output->getIdentifier();
        for (const auto& d : portLayer->getAvailableDevices (false))
            if (d.identifier == id)
                return false;

        replaceOutput (nullptr);   // the queue is left alone
        return true;
    }

    if (outputPortNames.isEmpty())
        return false;

    const auto devices = portLayer->getAvailableDevices (false);

    // An exact name is tried before a partial one. With "Amp" expected and "Amp Control" listed
    // ahead of "Amp", this pass picks "Amp"; the second pass alone would pick "Amp Control".
    for (const auto& d : devices)
        if (outputPortNames.contains (d.name))
        {
            openOutput (d.identifier);
            return true;
        }

    for (const auto& d : devices)
        for (const auto& name : outputPortNames)
            if (containsName (d.name, name))
            {
                openOutput (d.identifier);
                return true;
            }

    return false;
}

void PEL_MIDI_IO::stopAllTimers()
{
    for (const int id : { timerPoll, timerStartDelay, timerPollWindowEnd, timerCloseAfterUsbChange,
                          timerReconnectWindowEnd, timerAnnounce })
        stopTimer (id);
}

// Restarting the timers on each event makes a burst of USB changes act once, counted from the last
// one. A disconnected engine begins a new search; a connected one closes its ports after a delay
// and then searches, or, with no close delay, just polls to see whether they are still listed.
void PEL_MIDI_IO::usbDeviceChanged (int event)
{
    if (event < 0 || event > 2)
        return;

    polledInWindow = false;

    auto pollNow = [this]
    {
        startTimer (timerPoll, timing.pollPeriodMs);
        if (timing.pollWindowMs > 0)
            startTimer (timerPollWindowEnd, timing.pollWindowMs);
    };

    if (! isConnected())
    {
        if (timing.startDelayMs > 0)
        {
            stopAllTimers();
            startTimer (timerStartDelay, timing.startDelayMs);
            startTimer (timerPollWindowEnd, timing.startDelayMs + timing.pollWindowMs);
        }
        else
        {
            pollNow();
        }
        return;
    }

    if (timing.closeDelayMs > 0)
    {
        stopAllTimers();
        startTimer (timerCloseAfterUsbChange, timing.closeDelayMs);
        // Both timers count from now. With a close delay of 1000 ms and a window of 5000 ms, the
        // ports close at 1000 and the search ends at 6000. The sum is 64-bit, hence the clamp.
        startTimer (timerReconnectWindowEnd, clampTimerInterval (timing.closeDelayMs + timing.reconnectWindowMs));
    }
    else
    {
        pollNow();
    }
}

void PEL_MIDI_IO::addUsbDevice (int vendorId, int productId)
{
    if (usbManager != nullptr)
        usbManager->addUsbDevice (vendorId, productId);
}

// Tries the input first because a changed input is a reason to check an output that is still open.
void PEL_MIDI_IO::pollPorts()
{
    polledInWindow = true;
    const bool inputChanged = tryOpenPort (true);
    bool outputChanged = false;

    // The output is tried whenever it is closed, not only when the input changed,
    // so an output that appears after the input still connects.
    if (inputChanged || ! isPortOpen (false))
        outputChanged = tryOpenPort (false);

    // The news waits for the output: an input found in an earlier poll is announced once its
    // output has followed. Starting the timer again restarts the delay.
    if (outputChanged && (inputChanged || isPortOpen (true)))
        startTimer (timerAnnounce, timing.announceDelayMs);
}

void PEL_MIDI_IO::timerCallback (int timerId)
{
    switch (timerId)
    {
        case timerPoll:
            pollPorts();
            break;

        case timerStartDelay:
            // JUCE timers repeat, so each timer meant to fire once stops itself in its own case.
            stopTimer (timerStartDelay);
            startTimer (timerPoll, timing.pollPeriodMs);
            break;

        case timerPollWindowEnd:
            // A timer thread held up for the whole window fires its start and its end together:
            // the window still gets its one look at the ports.
            if (! polledInWindow)
                pollPorts();
            stopTimer (timerPoll);
            stopTimer (timerPollWindowEnd);
            break;

        case timerCloseAfterUsbChange:
            stopTimer (timerCloseAfterUsbChange);
            startTimer (timerPoll, timing.pollPeriodMs);
            // Closing the output also ends the operations whose requests were still queued. The
            // polling started above then looks for both ports until the reconnect window ends.
            closePort (false);
            closePort (true);
            break;

        case timerReconnectWindowEnd:
            if (! polledInWindow)
                pollPorts();
            stopTimer (timerPoll);
            stopTimer (timerReconnectWindowEnd);
            break;

        case timerAnnounce:
        {
            // One announcement stands for the whole connection: it is reported as an opened input,
            // with no separate one for the output.
            stopTimer (timerAnnounce);
            const auto names = inputPortNames;
            callListeners ([&] (Listener& l)
                           {
                               for (const auto& name : names)
                                   l.deviceChanged (1, true, name);
                           });
            postDeviceChange (1, true);
            break;
        }

        default:
            break;
    }
}

// A listener added twice is called twice; removeListener takes out all its entries.
void PEL_MIDI_IO::addListener (Listener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.add (listener);
}

void PEL_MIDI_IO::removeListener (Listener* listener)
{
    {
        // The list lock is released before the dispatch lock is taken. The input thread takes them
        // in the opposite order, dispatch first, so holding both here could deadlock. The caller
        // must not hold a lock that a running listener callback is waiting for.
        const ScopedLock sl (listenerLock);
        listeners.removeAllInstancesOf (listener);
    }

    // Wait for a callback that is running on the input thread right now.
    const ScopedLock wait (dispatchLock);
}

void PEL_MIDI_IO::removeAllListeners()
{
    {
        const ScopedLock sl (listenerLock);
        listeners.clear();
    }

    const ScopedLock wait (dispatchLock);
}

int PEL_MIDI_IO::getNumListeners() const
{
    const ScopedLock sl (listenerLock);
    return listeners.size();
}

//==============================================================================
void PEL_MIDI_IO::sendSysEx (const uint8* data, int length, const Checker& checker, const Completion& completion,
                             bool wake, int timeoutMs)
{
    jassert (data != nullptr && length >= 1);
    if (data == nullptr || length < 1)
        return;

    auto item = std::make_unique<SendData>();

    // Data already framed by F0 and F7 is used as it is; otherwise JUCE adds the frame, so 01 02
    // goes out as F0 01 02 F7.
    if (length >= 2 && data[0] == sysexStart && data[length - 1] == sysexEnd)
        item->message = MidiMessage (data, length);
    else
        item->message = MidiMessage::createSysExMessage (data, length);

    item->checker = checker;
    item->completion = completion;
    // For an item that awaits a reply this is the interval between resends; for any other it is
    // the time the item is held before the next may go out.
    item->timeoutMs = timeoutMs;
    item->coalesce = false;
    enqueue (item.release(), wake);
}

// The channel is clamped and the data bytes are masked: channel 20 becomes 16, but value 130
// becomes 2 and not 127. holdMs spaces this message from the next one.
void PEL_MIDI_IO::sendControlChange (int channel, int controller, int value, bool wake, int holdMs, bool coalesce)
{
    auto item = std::make_unique<SendData>();
    item->message = MidiMessage::controllerEvent (jlimit (firstChannel, lastChannel, channel),
                                                  controller & dataMask, value & dataMask);
    item->timeoutMs = holdMs;
    item->coalesce = coalesce;
    enqueue (item.release(), wake);
}

void PEL_MIDI_IO::sendProgramChange (int channel, int program, bool wake, int holdMs)
{
    auto item = std::make_unique<SendData>();
    item->message = MidiMessage::programChange (jlimit (firstChannel, lastChannel, channel), program & dataMask);
    item->timeoutMs = holdMs;
    item->coalesce = false;
    enqueue (item.release(), wake);
}

// Takes ownership in every case: a refused item is deleted here, and its completion is not called.
// The connection is tested under the queue lock, so no item can slip in after closePort has
// emptied the queue.
void PEL_MIDI_IO::enqueue (SendData* item, bool wake)
{
    std::unique_ptr<SendData> owned (item);
    if (owned == nullptr)
        return;

    // A request queued from within a checker, completion or failure handler thus joins the
    // operation that callback belongs to.
    if (owned->transfer == nullptr)
        owned->transfer = currentTransfer;

    const ScopedLock sl (queueLock);

    // A failed operation sends nothing more.
    if (! isConnected() || (owned->transfer != nullptr && owned->transfer->hasFailed()))
        return;

    const bool wasEmpty = sendQueue.isEmpty();
    // The serial tells items apart after the lock has been released. It must not be 0, which
    // runSendLoop reads as nothing to send.
    owned->serial = nextSerial++;
    sendQueue.add (owned.release());

    // The send thread sleeps while the queue is empty, so the first item wakes it whatever
    // `wake` says; otherwise it would wait for the next item that does.
    ignoreUnused (wake);
    if (wasEmpty)
        wakeEvent.signal();
}

// Removes whatever is at the head without checking which item it is; dropHeadIfSerial is the form
// for a caller that has let go of the lock.
void PEL_MIDI_IO::completeHead()
{
    const ScopedLock sl (queueLock);

    if (! sendQueue.isEmpty())
        sendQueue.remove (0);

    wakeEvent.signal();
}

// The queue may have changed during the hold. If item 7 was sent, the queue cleared and item 8
// added, the head no longer matches 7 and item 8 stays to be sent.
void PEL_MIDI_IO::dropHeadIfSerial (uint64 serial)
{
    const ScopedLock sl (queueLock);

    if (! sendQueue.isEmpty() && sendQueue.getUnchecked (0)->serial == serial)
        sendQueue.remove (0);

    wakeEvent.signal();
}

// Returns whether the user should be told: true for a request outside any operation, for an
// operation that asks for the alert, and for one with no failure handler. The item is passed out
// so that the caller can destroy it after releasing the lock.
bool PEL_MIDI_IO::giveUpHead (std::unique_ptr<SendData>& expired)
{
    // Queue lock held. Called under it like a checker's completion, so that clearing the
    // queue (an owner detaching before it is deleted) waits for the callbacks.
    expired.reset (sendQueue.removeAndReturn (0));
    const auto transfer = expired->transfer;
    bool alert = true;

    if (transfer != nullptr)
    {
        // The rest of the operation goes with it: nothing it still asks for is sent.
        for (int i = sendQueue.size(); --i >= 0;)
            if (sendQueue.getUnchecked (i)->transfer == transfer)
                sendQueue.remove (i);

        alert = transfer->alert || ! transfer->failureHandler;
    }

    // Marked first: whatever the callbacks queue for it is dropped.
    const bool firstFailure = transfer != nullptr && ! transfer->failed.exchange (true);
    // Requests queued inside the callbacks inherit this transfer, and that is how enqueue
    // recognises and refuses them.
    const TransferScope scope (transfer);

    // Only the expired request hears of the timeout; the others removed with it go without a call.
    if (expired->completion)
        expired->completion (completionTimedOut, nullptr, 0);

    if (firstFailure && transfer->failureHandler)
        transfer->failureHandler();

    return alert;
}

void PEL_MIDI_IO::endCutOffTransfers()
{
    // Queue lock held, output closed. The dropped requests' completions are not called, but
    // the operations they belong to are waiting: each ends once through its failure handler,
    // as at a give-up, under the same lock. Whatever a handler queues is dropped.
    std::vector<TransferPtr> cutOff;
    // Collects each operation once, in queue order: items of A, A, none and B give A and B. This
    // has to happen before the queue is cleared, since the items lead to the operations.
    for (auto* item : sendQueue)
        if (item->transfer != nullptr && std::find (cutOff.begin(), cutOff.end(), item->transfer) == cutOff.end())
            cutOff.push_back (item->transfer);

    clearQueue();

    for (const auto& transfer : cutOff)
    {
        const TransferScope scope (transfer);
        // exchange returns the old value, so an operation that has already failed does not get its
        // handler called again.
        if (! transfer->failed.exchange (true) && transfer->failureHandler)
            transfer->failureHandler();
    }
}

// The queue lock is re-entrant, so this may also be called by code that already holds it, such as
// a checker or endCutOffTransfers.
void PEL_MIDI_IO::clearQueue()
{
    const ScopedLock sl (queueLock);

    for (int i = sendQueue.size(); --i >= 0;)
        sendQueue.remove (i);

    // The send thread need not sit out the wait of an item that is gone.
    wakeEvent.signal();
}

int PEL_MIDI_IO::getQueueLength() const
{
    const ScopedLock sl (queueLock);
    return sendQueue.size();
}

// Sends the head but leaves it in the queue; runSendLoop or a reply removes it. False means
// nothing went out.
bool PEL_MIDI_IO::sendNext()
{
    const ScopedLock sl (queueLock);

    if (output == nullptr || sendQueue.isEmpty())
        return false;

    // Only consecutive control changes for one controller merge, and only at the head.
    auto* head = sendQueue.getUnchecked (0);
    if (sendQueue.size() > 1 && head->coalesce && isControlChange (head->message))
    {
        // Drops the older of two neighbours until the next item differs. Values 10, 20 and 30
        // queued for controller 7 go out as 30 alone. A different message in between ends the
        // merging, so the order of unlike messages is kept.
        while (sendQueue.size() > 1)
        {
            const auto& second = sendQueue.getUnchecked (1)->message;
            if (! isControlChange (second) || second.getRawData()[1] != sendQueue.getUnchecked (0)->message.getRawData()[1])
                break;
            sendQueue.remove (0);
        }
    }

    // Read again because merging may have deleted the item the pointer referred to.
    head = sendQueue.getUnchecked (0);
    output->sendMessageNow (head->message);
    ++head->sendCount;
    return true;
}

// Each pass decides under the lock whether to give up or send, then waits without it. After the
// wait an item that expects no reply is dropped; one that still awaits a reply stays at the head,
// and the next pass sends it again.
void PEL_MIDI_IO::runSendLoop (Thread& thread)
{
    while (! thread.threadShouldExit())
    {
        uint64 serial = 0;
        int waitMs = waitForSignal;
        bool awaitsReply = false;
        std::unique_ptr<SendData> expired;
        bool alert = false;

        {
            const ScopedLock sl (queueLock);
            sendWaitsForOutput = false;

            if (! sendQueue.isEmpty())
            {
                auto* head = sendQueue.getUnchecked (0);
                const double now = Time::getMillisecondCounterHiRes();

                // Set once, when the item first reaches the head, whether or not an output is
                // open. Resends do not restart the give-up time, and time spent without an output
                // counts towards it.
                if (head->firstAttemptMs <= 0.0)
                    head->firstAttemptMs = now;

                if (head->awaitsReply() && timing.giveUpMs > 0 && now - head->firstAttemptMs >= timing.giveUpMs)
                {
                    // Nobody answered in time: end the exchange (and its operation) with a failure.
                    alert = giveUpHead (expired);
                }
                else
                {
                    // A signal given before this send (an enqueue seen already, an earlier
                    // reply) says nothing about the message about to go out; only what
                    // comes after it may cut its wait short. Replies are matched under
                    // this same lock, so none can slip in between.
                    wakeEvent.reset();
                    const bool sent = sendNext();
                    head = sendQueue.getUnchecked (0);   // coalescing may have replaced it
                    serial = head->serial;
                    awaitsReply = head->awaitsReply();
                    sendWaitsForOutput = ! sent;

                    // With a first attempt at 1000, a limit of 5000 and now at 4000.4, 1999.6 ms
                    // remain and the wait is 2000. Rounding up avoids waking just short of the
                    // limit, and the minimum of 1 keeps the value from turning negative, which
                    // would mean waiting without end.
                    const int untilGiveUp = jmax (1, (int) std::ceil (head->firstAttemptMs + timing.giveUpMs - now));

                    if (sent)
                    {
                        waitMs = jmax (1, head->timeoutMs);

                        // A resend interval longer than the give-up time must not delay the give-up.
                        if (awaitsReply && timing.giveUpMs > 0)
                            waitMs = jmin (waitMs, untilGiveUp);
                    }
                    else if (! awaitsReply)
                        waitMs = noOutputWaitMs;
                    else if (timing.giveUpMs > 0)
                        waitMs = untilGiveUp;
                }
            }
        }

        if (expired != nullptr)
        {
            // Destroyed after the lock is released, so whatever its callbacks hold is not torn
            // down under it.
            expired.reset();
            if (! alert)
                continue;

            // Tell the user.
            MessageManager::callAsync ([]
                                       {
                                           // Runs later on the message thread, when the bus may
                                           // already be gone; it must not be created again just
                                           // for this.
                                           if (auto* bus = PelMessageManager::getInstanceWithoutCreating())
                                               bus->postNotification (String (NotificationText::waitDataTimeout), nullptr, 0);
                                       });
            continue;
        }

        // The destructor's signal may have come just before the reset above: look at the
        // exit flag again before a wait that may be long.
        if (thread.threadShouldExit())
            break;

        // The queue was empty. enqueue signals when it adds the first item, so the sleep needs no
        // limit.
        if (serial == 0)
        {
            wakeEvent.wait (waitForSignal);
            continue;
        }

        // For an item awaiting a reply, being woken means that it was answered or is to be sent
        // again now; a timeout means its resend interval is over. The reset below may swallow a
        // signal from enqueue or the destructor without harm, since the next pass checks the exit
        // flag and the queue before it sleeps.
        const bool woken = wakeEvent.wait (waitMs);

        if (! awaitsReply)
            dropHeadIfSerial (serial);

        // A held item always lasts its full hold time.
        if (! woken)
            wakeEvent.reset();
    }
}

//==============================================================================
void PEL_MIDI_IO::handleIncomingMidiMessage (MidiInput* source, const MidiMessage& message)
{
    // Stays at this value when no checker is waiting, so the message goes on to the listeners. Any
    // recognised verdict consumes it.
    int result = replyNotMine;

    {
        const ScopedLock sl (queueLock);

        if (! sendQueue.isEmpty() && sendQueue.getUnchecked (0)->checker)
        {
            auto* head = sendQueue.getUnchecked (0);
            // Remembered before the call because the checker can change the queue under the
            // re-entrant lock. Afterwards head may point to a deleted item, so only the serial is
            // compared.
            const auto serial = head->serial;
            const TransferScope scope (head->transfer);
            result = head->checker (message, head);

            // Acting under the same lock: the head cannot change between the checker's
            // verdict and its removal.
            switch (result)
            {
                case replyAccepted:
                    if (! sendQueue.isEmpty() && sendQueue.getUnchecked (0)->serial == serial)
                        sendQueue.remove (0);
                    wakeEvent.signal();
                    break;

                // The head stays queued, so one that awaits a reply is sent again at once instead
                // of after its interval.
                case replyWakeSender:
                    wakeEvent.signal();
                    break;

                case replyClearQueue:
                    clearQueue();
                    wakeEvent.signal();
                    break;

                // An unknown verdict counts as not recognised, so the listeners still get the
                // message.
                default:
                    result = replyNotMine;
                    break;
            }
        }
    }

    if (result != replyNotMine)
        return;

    for (int i = 0;; ++i)
    {
        // Taken afresh for each listener and held during its call. removeListener therefore waits
        // for the call in progress, not for the whole round. The queue lock has been released by
        // now, so a slow listener does not hold up the sender.
        const ScopedLock running (dispatchLock);
        Listener* l = nullptr;

        {
            const ScopedLock sl (listenerLock);
            if (i >= listeners.size())
                return;
            l = listeners.getUnchecked (i);
        }

        if (l != nullptr)
            l->handleIncomingMidiMessage (source, message);
    }
}

// Fragments go straight to the listeners; the head's checker does not see them. The locking is the
// same as for whole messages.
void PEL_MIDI_IO::handlePartialSysexMessage (MidiInput* source, const uint8* data, int numBytes, double timestamp)
{
    for (int i = 0;; ++i)
    {
        const ScopedLock running (dispatchLock);
        Listener* l = nullptr;

        {
            const ScopedLock sl (listenerLock);
            if (i >= listeners.size())
                return;
            l = listeners.getUnchecked (i);
        }

        if (l != nullptr)
            l->handlePartialSysexMessage (source, data, numBytes, timestamp);
    }
}
} // namespace juce
