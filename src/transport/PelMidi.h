#pragma once

#include "app/core/Singleton.h"
#include "transport/PEL_MIDI_IO.h"

/** The process-wide hub between the MIDI engine and the per-model protocol objects.

    Its first creation creates the engine with the program's timing block and starts it,
    unless an engine was installed before (PEL_MIDI_IO::setInstance; tests do this with a
    short timing block and the simulated device). Every incoming message that no waiting
    request claimed is passed to the attached protocol objects, last registered first.

    A protocol object that is deleted while the program runs must leave with
    removeListener first; once that returns, the hub no longer calls it.
*/
class PelMidi : public juce::PEL_MIDI_IO::Listener,
                public Singleton<PelMidi>
{
public:
    /** Interface of the protocol classes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A message from the device that no waiting request claimed. MIDI input thread. */
        virtual void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) = 0;
    };

    /** The process-wide engine; not owned (it outlives the hub). */
    juce::PEL_MIDI_IO* engine = nullptr;

    /** Appends a listener; null and a listener already attached are ignored. Message thread. */
    void addListener (Listener* listener);

    /** Detaches one listener; when it returns, the hub no longer runs a callback of it. */
    void removeListener (Listener* listener);

    /** Detaches every listener, with the same guarantee. Message thread. */
    void removeAllListeners();

    /** Number of attached listeners. */
    int getNumListeners() const;

    /** Attaches the hub to the process-wide engine again, creating the engine when none
        exists, and starts it. Message thread. */
    void attachToEngine();

    /** Engine listener callback: passes the message to the listeners, last first, each at
        most once; stops when the hub was deleted meanwhile. MIDI input thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

private:
    friend class Singleton<PelMidi>;
    PelMidi();
    ~PelMidi() override;

    void attach (bool avoidDuplicate);

    mutable juce::CriticalSection listLock;
    juce::Array<Listener*> listeners;

    // Cursors of the dispatches running now (under listLock), see handleIncomingMidiMessage.
    juce::Array<int*> activeCursors;

    // Held on the input thread while one listener runs; shared so that a hub deleted
    // from inside a callback does not take the lock with it.
    std::shared_ptr<juce::CriticalSection> dispatchLock = std::make_shared<juce::CriticalSection>();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PelMidi)
    JUCE_DECLARE_NON_COPYABLE (PelMidi)
};
