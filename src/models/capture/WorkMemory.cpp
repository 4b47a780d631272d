/*
 * Counts work allocations down from a process-wide atomic limit, where a negative count means no
 * limit.
 */
#include "models/capture/WorkMemory.h"

#include <atomic>

namespace capture
{
namespace
{
std::atomic<int> allocationsLeft { -1 };
} // namespace

void setWorkAllocationLimit (int allowed) noexcept
{
    allocationsLeft.store (allowed);
}

bool takeWorkAllocation() noexcept
{
    int left = allocationsLeft.load();
    while (left >= 0)
    {
        if (left == 0)
            return false;
        // A failed exchange reloads left, so the loop judges the current count again.
        if (allocationsLeft.compare_exchange_weak (left, left - 1))
            return true;
    }
    return true;
}
} // namespace capture
