#include "protocol/Bus.h"

#include <juce_events/juce_events.h>

#include "transport/PelMessageManager.h"

namespace protocolbus
{
void post (int id, const void* data, int size)
{
    juce::PelMessageManager::getInstance()->postNotification (id, const_cast<void*> (data), size);
}

void postByte (int id, uint8_t value)
{
    post (id, &value, sizeof (value));
}

void postInt (int id, int32_t value)
{
    post (id, &value, sizeof (value));
}

void later (int delayMs, std::function<void()> task)
{
    juce::Timer::callAfterDelay (delayMs, std::move (task));
}

void async (std::function<void()> task)
{
    juce::MessageManager::callAsync (std::move (task));
}
} // namespace protocolbus
