#include "transport/PelMidi.h"

using namespace juce;

PelMidi::PelMidi()
{
    attach (false);
}

PelMidi::~PelMidi()
{
    // Out of the engine's list first, so the input thread never calls a deleted hub.
    if (engine != nullptr && PEL_MIDI_IO::getInstance() == engine)
        engine->removeListener (this);

    removeAllListeners();
    masterReference.clear();
}

void PelMidi::attach (bool avoidDuplicate)
{
    engine = PEL_MIDI_IO::getInstance();

    if (engine == nullptr)
    {
        const auto t = PEL_MIDI_IO::programTiming();
        engine = new PEL_MIDI_IO (t.pollPeriodMs, t.startDelayMs, t.pollWindowMs, t.closeDelayMs,
                                  t.reconnectWindowMs, t.announceDelayMs);
        PEL_MIDI_IO::setInstance (engine);
    }

    if (avoidDuplicate)
        engine->removeListener (this);

    engine->addListener (this);
    engine->start();
}

void PelMidi::attachToEngine()
{
    attach (true);
}

void PelMidi::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const ScopedLock sl (listLock);
    listeners.addIfNotAlreadyThere (listener);
}

void PelMidi::removeListener (Listener* listener)
{
    {
        const ScopedLock sl (listLock);

        for (int j = listeners.size(); --j >= 0;)
        {
            if (listeners.getUnchecked (j) != listener)
                continue;

            listeners.remove (j);

            // A dispatch running now goes on with the listener it would have called next.
            for (auto* cursor : activeCursors)
                if (j < *cursor)
                    --*cursor;
        }
    }

    const ScopedLock wait (*dispatchLock);
}

void PelMidi::removeAllListeners()
{
    {
        const ScopedLock sl (listLock);
        listeners.clear();
        listeners.minimiseStorageOverheads();

        for (auto* cursor : activeCursors)
            *cursor = 0;
    }

    const ScopedLock wait (*dispatchLock);
}

int PelMidi::getNumListeners() const
{
    const ScopedLock sl (listLock);
    return listeners.size();
}

void PelMidi::handleIncomingMidiMessage (MidiInput* source, const MidiMessage& message)
{
    const WeakReference<PelMidi> self (this);
    const MidiMessage copy (message);
    const auto lockKeeper = dispatchLock;
    const ScopedLock running (*lockKeeper);

    // Number of listeners still to call, from the end of the list; removals below it
    // move it down (removeListener), so nobody is called twice or skipped.
    int remaining = 0;
    {
        const ScopedLock sl (listLock);
        remaining = listeners.size();
        activeCursors.add (&remaining);
    }

    for (;;)
    {
        Listener* l = nullptr;

        {
            const ScopedLock sl (listLock);

            if (remaining < 1 || remaining > listeners.size())
            {
                activeCursors.removeFirstMatchingValue (&remaining);
                return;
            }

            --remaining;
            l = listeners.getUnchecked (remaining);
        }

        l->handleIncomingMidiMessage (source, copy);

        if (self == nullptr)   // the hub was deleted by that listener; its list went with it
            return;
    }
}
