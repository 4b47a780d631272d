#pragma once

// Waiting on the message thread: tests run on it, so they must keep its loop turning
// while they wait for timers, hand-offs and the simulated device.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

#include "protocol/Bus.h"

namespace sim
{
/** Step of the dispatch loop while waiting. */
inline constexpr int pumpStepMs = 2;

/** Runs the message loop until `done` is true or `timeoutMs` passed; returns `done()`.
    Message thread only. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (pumpStepMs);
    }

    return true;
}

/** Runs the message loop until the work handed to it so far (protocolbus::later, such as a
    state change's notifications) has run, or `timeoutMs` passed; returns whether it ran. A
    hand-off left waiting when the process ends keeps its framework timer, which the sanitizer
    build reports as a leak. Message thread only. */
inline bool pumpHandOvers (int timeoutMs = 10000)
{
    auto ran = std::make_shared<bool> (false);
    protocolbus::later (protocolbus::handOverMs, [ran] { *ran = true; });
    return pumpUntil ([ran] { return *ran; }, timeoutMs);
}

/** As pumpHandOvers, for work handed over with a delay of up to `delayMs` (such as a step
    the program takes some time after a reply): hand-overs run in the order they are due,
    so once a task due `delayMs` from now has run, everything due before it has too. */
inline bool pumpHandOversDueWithin (int delayMs, int timeoutMs = 10000)
{
    auto ran = std::make_shared<bool> (false);
    protocolbus::later (delayMs, [ran] { *ran = true; });
    return pumpUntil ([ran] { return *ran; }, delayMs + timeoutMs);
}

/** Runs the message loop for `ms` milliseconds. Message thread only. */
inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}
} // namespace sim
