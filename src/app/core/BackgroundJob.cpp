#include "app/core/BackgroundJob.h"

#include <list>
#include <mutex>
#include <thread>

struct BackgroundJob::Shared
{
    Stop stop { false };
    std::atomic<bool> ended { false }; ///< the thread let go of everything and is about to return
    std::shared_ptr<void> result;      ///< written by the thread before the hand-back is posted
};

namespace
{
/** The threads of every job not joined yet. A dropped job's thread goes on without its job, so
    the threads are kept here rather than by the jobs. */
class Threads
{
public:
    ~Threads() { waitForAll(); }

    void add (std::thread thread, std::shared_ptr<BackgroundJob::Stop> stop, std::shared_ptr<std::atomic<bool>> ended)
    {
        std::lock_guard<std::mutex> hold (lock);
        joinEnded();
        entries.push_back ({ std::move (thread), std::move (stop), std::move (ended) });
    }

    void waitForAll()
    {
        std::list<Entry> all;
        {
            std::lock_guard<std::mutex> hold (lock);
            all.swap (entries);
        }
        for (auto& entry : all)
            entry.stop->store (true);
        for (auto& entry : all)
            entry.thread.join();
    }

    int running()
    {
        std::lock_guard<std::mutex> hold (lock);
        int count = 0;
        for (const auto& entry : entries)
            count += entry.ended->load() ? 0 : 1;
        return count;
    }

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<BackgroundJob::Stop> stop;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    /** A thread that says it ended has nothing left but to return: joining it takes no time. */
    void joinEnded()
    {
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (it->ended->load())
            {
                it->thread.join();
                it = entries.erase (it);
            }
            else
                ++it;
        }
    }

    std::mutex lock;
    std::list<Entry> entries;
};

Threads& threads()
{
    static Threads all;
    return all;
}
} // namespace

void BackgroundJob::start (const juce::String& threadName, Work work)
{
    shared = std::make_shared<Shared>();
    // The stop and end flags outlive the job and its shared state for the list of threads; they
    // are aliases into the shared state, so the thread's last hold on it keeps them alive.
    std::shared_ptr<Stop> stop (shared, &shared->stop);
    std::shared_ptr<std::atomic<bool>> ended (shared, &shared->ended);
    auto state = shared;
    threads().add (std::thread ([state, name = threadName, work = std::move (work), this]() mutable {
                       juce::Thread::setCurrentThreadName (name);
                       {
                           auto result = work (state->stop);
                           work = nullptr; // what the work held (a file, say) goes here
                           if (! state->stop.load())
                           {
                               state->result = std::move (result);
                               // The job is alive while it is not dropped: dropping comes first,
                               // on the message thread, where this runs.
                               juce::MessageManager::callAsync ([state, job = this] {
                                   if (! state->stop.load())
                                       job->finish (std::move (state->result));
                               });
                           }
                           // A result no longer wanted is let go of here, off the message thread.
                       }
                       state->ended.store (true);
                   }),
                   std::move (stop), std::move (ended));
}

BackgroundJob::~BackgroundJob() { drop(); }

void BackgroundJob::drop()
{
    if (shared != nullptr)
        shared->stop.store (true);
}

void BackgroundJob::finish (std::shared_ptr<void> result)
{
    // Handed back once: a job whose work ended is done. The hand-back may delete the job.
    shared->stop.store (true);
    auto call = std::move (handBack);
    call (std::move (result));
}

void BackgroundJob::waitForAll() { threads().waitForAll(); }

int BackgroundJob::threadsRunning() { return threads().running(); }
