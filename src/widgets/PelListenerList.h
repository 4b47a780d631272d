#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The listener list every widget keeps.

    Null and duplicate registrations are ignored, so a listener hears each event once.
    Calls run from the last added listener to the first; a listener may add or remove
    listeners, or delete the widget, from inside its callback: a listener added during a
    pass is not called in that pass, a removed one is not called any more, none is called
    twice in one pass (removing an earlier entry shifts the list under the index), and
    nothing is touched after the widget is gone. Message thread only; no lock.
*/
template <typename ListenerType>
class PelListenerList
{
public:
    /** Appends listener unless it is null or already in the list. */
    void add (ListenerType* listener)
    {
        if (listener != nullptr && ! listeners.contains (listener))
            listeners.add (listener);
    }

    /** Removes the first entry equal to listener, if any. */
    void remove (ListenerType* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Number of registered listeners. */
    int size() const noexcept { return listeners.size(); }

    /** True when listener is registered. */
    bool contains (ListenerType* listener) const noexcept { return listeners.contains (listener); }

    /** Calls callback (listener&) on every listener, last added first, stopping as soon as
        widget has been deleted. The list must be a member of widget. */
    template <typename Callback>
    void call (juce::Component& widget, Callback&& callback)
    {
        const juce::Component::BailOutChecker checker (&widget);
        int index = listeners.size();
        juce::Array<ListenerType*> called;

        for (;;)
        {
            // The list dies with the widget: look at the checker before touching the list.
            if (checker.shouldBailOut() || index <= 0)
                return;

            --index;
            if (index >= listeners.size())
            {
                index = listeners.size() - 1;
                if (index < 0)
                    return;
            }

            auto* listener = listeners.getUnchecked (index);
            if (called.contains (listener))
                continue;

            called.add (listener);
            callback (*listener);
        }
    }

private:
    juce::Array<ListenerType*> listeners;
};
