#include "protocol/Bus.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>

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

namespace
{
/*  Work handed to the message thread waits in one queue, ordered by when it is due, and a
    single framework timer runs what is due. One framework timer per task would cost, for
    every timer that fires, time in proportion to all the timers waiting: a device streaming
    messages faster than they were handled then built a backlog that took ever longer to work
    off, and the window stopped answering. A round stops after a short budget, so a long
    backlog never holds the message loop.
*/
class HandOverQueue
{
public:
    static HandOverQueue& get()
    {
        static HandOverQueue queue;
        return queue;
    }

    void add (int delayMs, std::function<void()> task)
    {
        delayMs = juce::jmax (0, delayMs);
        const double due = now() + delayMs;
        bool schedule = false;
        {
            const std::lock_guard<std::mutex> hold (lock);
            tasks.emplace (due, std::move (task));     // equal due times keep their order
            if (due < roundDue)
            {
                roundDue = due;
                schedule = true;
            }
        }
        if (schedule)
            scheduleRound (delayMs);
    }

private:
    static constexpr int roundBudgetMs = 20;
    static constexpr double noRound = std::numeric_limits<double>::infinity();

    static double now() { return juce::Time::getMillisecondCounterHiRes(); }

    void scheduleRound (int delayMs)
    {
        juce::Timer::callAfterDelay (delayMs, [this] { runRound(); });
    }

    void runRound()
    {
        const double budgetEnd = now() + roundBudgetMs;
        {
            const std::lock_guard<std::mutex> hold (lock);
            roundDue = noRound;   // this round takes over; what it leaves it schedules again
        }

        for (;;)
        {
            std::function<void()> task;
            int nextRoundInMs = -1;
            {
                const std::lock_guard<std::mutex> hold (lock);
                if (tasks.empty())
                    return;

                const double t = now();
                const auto first = tasks.begin();
                if (first->first <= t && t < budgetEnd)
                {
                    task = std::move (first->second);
                    tasks.erase (first);
                }
                else
                {
                    // Over budget, the next round comes after a millisecond in which the
                    // message loop does its other work.
                    const double next = juce::jmax (first->first, t + 1.0);
                    if (next < roundDue)
                    {
                        roundDue = next;
                        nextRoundInMs = juce::jmax (1, (int) std::ceil (next - t));
                    }
                }
            }

            if (! task)
            {
                if (nextRoundInMs > 0)
                    scheduleRound (nextRoundInMs);
                return;
            }
            task();
        }
    }

    std::mutex lock;
    std::multimap<double, std::function<void()>> tasks;
    double roundDue = noRound;   // when the earliest scheduled round runs
};
} // namespace

void later (int delayMs, std::function<void()> task)
{
    HandOverQueue::get().add (delayMs, std::move (task));
}

void async (std::function<void()> task)
{
    juce::MessageManager::callAsync (std::move (task));
}
} // namespace protocolbus
