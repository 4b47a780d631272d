#pragma once

// The former names of the waits in support/Waits.h, kept while tests move to those.

#include "support/Waits.h"

namespace sim
{
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    return waits::until (done, timeoutMs);
}

inline bool pumpHandOvers (int timeoutMs = waits::deadlineMs)
{
    return waits::handOversRan (protocolbus::handOverMs, timeoutMs);
}

inline bool pumpHandOversDueWithin (int delayMs, int timeoutMs = waits::deadlineMs)
{
    return waits::handOversRan (delayMs, timeoutMs);
}

inline void pumpFor (int ms)
{
    waits::runFor (ms);
}
} // namespace sim
