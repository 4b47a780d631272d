#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs a function on the message thread no sooner than a given time from now.

    JUCE's timer thread counts the time it slept before a timer was added against that
    timer, so a one-shot timer may fire up to a tenth of a second early. Delays that users
    see (a finished state, a banner's time) are re-armed until they are really over.
    Any thread; the function runs on the message thread. */
inline void callAfterAtLeast (int delayMs, std::function<void()> function)
{
    const auto due = juce::Time::getMillisecondCounterHiRes() + delayMs;

    struct Step
    {
        static void arm (double dueAt, std::function<void()> f)
        {
            const auto remaining = dueAt - juce::Time::getMillisecondCounterHiRes();

            if (remaining <= 0.0)
            {
                f();
                return;
            }

            juce::Timer::callAfterDelay (juce::jmax (1, juce::roundToInt (std::ceil (remaining))),
                                         [dueAt, f = std::move (f)]() mutable { arm (dueAt, std::move (f)); });
        }
    };

    juce::Timer::callAfterDelay (juce::jmax (1, delayMs), [due, f = std::move (function)]() mutable {
        Step::arm (due, std::move (f));
    });
}
