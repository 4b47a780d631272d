/*
 * Keeps the installed user interface in a process-wide atomic pointer; get() falls back to a
 * shared do-nothing object while that pointer is null.
 */
#include "app/core/UiServices.h"

namespace
{
UiServices& fallbackServices() noexcept
{
    static UiServices none;
    return none;
}

std::atomic<UiServices*>& installedServices() noexcept
{
    static std::atomic<UiServices*> current { nullptr };
    return current;
}
} // namespace

UiServices& UiServices::get() noexcept
{
    if (auto* s = installedServices().load())
        return *s;
    return fallbackServices();
}

void UiServices::install (UiServices* services) noexcept
{
    installedServices().store (services);
}
