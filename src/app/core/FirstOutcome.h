#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <utility>

/** Hands the first outcome of an exchange to the message thread and drops the rest: a
    reply, a give-up and a transfer cut off by an unplug may each report the same exchange,
    on different threads. Share it (std::shared_ptr) between the callbacks that may finish
    it. finish: any thread; `then` runs on the message thread. */
template <typename Outcome>
class FirstOutcome
{
public:
    explicit FirstOutcome (std::function<void (Outcome)> then) : done (std::move (then)) {}

    /** Passes outcome on when it is the first; true then. */
    bool finish (Outcome outcome)
    {
        if (fired.exchange (true))
            return false;
        juce::MessageManager::callAsync ([d = done, o = std::move (outcome)] {
            if (d)
                d (o);
        });
        return true;
    }

private:
    std::atomic<bool> fired { false };
    std::function<void (Outcome)> done;
};
