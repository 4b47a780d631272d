#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace capture
{
/** Lets the next `allowed` work allocations succeed and every later one fail, to exercise the
    engine's out-of-memory paths in tests; a negative value allows all (the default). */
void setWorkAllocationLimit (int allowed) noexcept;

/** True when the next work allocation may be attempted (counts it). */
bool takeWorkAllocation() noexcept;

/** A zeroed heap array for the duration of one call; empty when memory cannot be had. */
template <typename T>
std::unique_ptr<T[]> workArray (size_t count)
{
    if (! takeWorkAllocation())
        return nullptr;
    return std::unique_ptr<T[]> (new (std::nothrow) T[count]());
}
} // namespace capture
