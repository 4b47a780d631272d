/*
 * Owns the capture engine's single static record and the mutex its callers share, and can return
 * the record to its initial zeros.
 */
#include "models/capture/CaptureEngineState.h"

#include <cstring>
#include <type_traits>

#include "models/capture/CaptureMeasurements.h"

namespace capture
{
static_assert (std::is_trivially_copyable_v<CaptureEngineState>, "the record must stay a plain value");

namespace
{
// Static storage: zero before any operation runs.
CaptureEngineState state;
} // namespace

CaptureEngineState& engineState() noexcept
{
    return state;
}

std::mutex& captureEngineMutex() noexcept
{
    static std::mutex mutex;
    return mutex;
}

void resetEngineState() noexcept
{
    // The buffers go first, because clearing the record wipes the pointers to them.
    freeTransferCapture();
    std::memset (static_cast<void*> (&state), 0, sizeof (state));
}
} // namespace capture
