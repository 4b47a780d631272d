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
        listeners.removeAllInstancesOf (listener);
    }

    const ScopedLock wait (*dispatchLock);
}

void PelMidi::removeAllListeners()
{
    {
        const ScopedLock sl (listLock);
        listeners.clear();
        listeners.minimiseStorageOverheads();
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

    int i = 0;
    {
        const ScopedLock sl (listLock);
        i = listeners.size();
    }

    for (;;)
    {
        if (self == nullptr || i < 1)
            return;

        --i;
        Listener* l = nullptr;

        {
            const ScopedLock sl (listLock);
            const int count = listeners.size();

            if (i >= count)   // listeners were removed during an earlier call
                i = count - 1;
            if (i < 0)
                return;

            l = listeners.getUnchecked (i);
        }

        l->handleIncomingMidiMessage (source, copy);
    }
}
