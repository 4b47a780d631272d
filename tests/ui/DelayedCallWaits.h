#pragma once

// The wait for the program's calls delayed by at least a period (callAfterAtLeast: a page's
// end step, the progress panel's end, a banner's time), on top of the waits in support/Waits.h.

#include <juce_events/juce_events.h>

#include "support/Waits.h"

namespace uiwaits
{
/** The program's calls delayed by at least `delayMs` from now ran. Such a call re-arms its
    framework timer until its time is really over, so a timer started now with the same
    period may run first: this waits out the time itself, then for the timers due within
    `delayMs` after that, which includes any the call has still armed (each is armed for no
    longer than the time left). Message thread only. */
[[nodiscard]] inline bool delayedCallsRan (int delayMs)
{
    const auto due = juce::Time::getMillisecondCounterHiRes() + delayMs;
    return waits::until ([due] { return juce::Time::getMillisecondCounterHiRes() >= due; })
           && waits::timersRan (delayMs + 1);
}
} // namespace uiwaits
