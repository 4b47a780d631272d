/*
 * Broadcasts a notification to the registered listeners one after another on the caller's thread.
 * Each running post keeps its own position in the list and publishes its address, so that a
 * removal made from a callback or another thread can correct it. The size is read anew before each
 * call, so a listener appended during a post is still reached by it.
 */
#include "transport/PelMessageManager.h"

namespace juce
{
void PelMessageManager::addListener (PelMessageManagerListener* listener)
{
    const ScopedLock sl (lock);
    listeners.add (listener);
}

void PelMessageManager::removeListener (PelMessageManagerListener* listener)
{
    const ScopedLock sl (lock);

    for (int i = listeners.size(); --i >= 0;)
    {
        if (listeners.getUnchecked (i) != listener)
            continue;

        listeners.remove (i);

        // With the cursor at 2, removing entry 0 moves it to 1, where the listener not yet called
        // now stands.
        for (auto* cursor : activeCursors)
            if (i < *cursor)
                --*cursor;
    }
}

int PelMessageManager::getNumListeners() const
{
    const ScopedLock sl (lock);
    return listeners.size();
}

template <typename Call>
void PelMessageManager::post (Call&& call)
{
    int next = 0;

    {
        const ScopedLock sl (lock);
        activeCursors.add (&next);
    }

    for (;;)
    {
        PelMessageManagerListener* listener = nullptr;

        {
            const ScopedLock sl (lock);

            if (next >= listeners.size())
                break;

            listener = listeners.getUnchecked (next);
            ++next;
        }

        if (listener != nullptr)
            call (*listener);
    }

    const ScopedLock sl (lock);
    activeCursors.removeFirstMatchingValue (&next);
}

void PelMessageManager::postNotification (int id, void* data, int size)
{
    post ([&] (PelMessageManagerListener& l) { l.handleNotification (id, data, size); });
}

void PelMessageManager::postNotification (juce::String message, void* data, int size)
{
    post ([&] (PelMessageManagerListener& l) { l.handleNotification (juce::String (message), data, size); });
}
} // namespace juce
