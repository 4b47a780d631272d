#pragma once

#include <juce_core/juce_core.h>

#include "app/core/Singleton.h"
#include "transport/NotificationId.h"

namespace juce
{
/** Receiver of bus notifications. Register with PelMessageManager::addListener in the
    constructor and leave with removeListener in the destructor.

    Both callbacks run on the thread that posted, which in this program is always the
    message thread. `data` is valid only during the call; copy what you keep.
*/
class PelMessageManagerListener
{
public:
    virtual ~PelMessageManagerListener() = default;

    /** An integer notification (see NotificationId for what `data` holds). Message thread. */
    virtual void handleNotification (int id, void* data, int size) {}

    /** A text notification ("MIDI Device Change", "PEL_MIDI_IO_WaitDataTimeout"). Message thread. */
    virtual void handleNotification (juce::String message, void* data, int size) {}
};

/** The process-wide notification bus: a synchronous broadcast to every registered listener.

    The list is guarded by one lock that is held only while a single element or the count
    is read or changed, never while a listener runs, so a listener may add or remove
    listeners or post again from inside its callback. A listener removed during a post is
    not called afterwards, and no other listener is skipped because of the removal.
*/
class PelMessageManager : public Singleton<PelMessageManager>
{
public:
    /** Appends a listener (no duplicate or null check). Any thread. */
    void addListener (PelMessageManagerListener* listener);

    /** Removes every occurrence of the listener. Any thread. */
    void removeListener (PelMessageManagerListener* listener);

    /** Calls every listener's integer handleNotification on the caller's thread before returning. */
    void postNotification (int id, void* data, int size);

    /** Calls every listener's text handleNotification; each gets its own copy of the message. */
    void postNotification (juce::String message, void* data, int size);

    /** Number of entries in the list (a listener registered twice counts twice). */
    int getNumListeners() const;

private:
    friend class Singleton<PelMessageManager>;
    PelMessageManager() = default;
    ~PelMessageManager() = default;

    template <typename Call>
    void post (Call&& call);

    mutable CriticalSection lock;
    Array<PelMessageManagerListener*> listeners;

    // Index of the next listener each running post will call; removals in front of it
    // move it back so that nobody behind a removed listener is skipped.
    Array<int*> activeCursors;

    JUCE_DECLARE_NON_COPYABLE (PelMessageManager)
};
} // namespace juce
