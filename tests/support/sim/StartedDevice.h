#pragma once

// A simulated KR-family device that has been read out, ready for a test's own traffic.

#include <gtest/gtest.h>

#include <memory>

#include "support/sim/KrHarness.h"

namespace sim
{
/** A connected device of the model after the start-up read-out and its follow-ups, with
    the bus record and the device's logs cleared. Message thread. */
inline std::unique_ptr<KrHarness> startedDevice (const KrModelCase& c)
{
    auto h = std::make_unique<KrHarness> (c);
    EXPECT_TRUE (h->connected);
    EXPECT_TRUE (h->runStartUp());
    EXPECT_TRUE (h->engine.sentAndAnswered());
    h->bus.clear();
    h->device->clearLogs();
    return h;
}
} // namespace sim
