#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

/** Work of seconds (a picture's decode) on a thread of its own, so the window keeps answering.

    The work is given a stop flag, which it asks between its steps. What it returns goes to
    `done` on the message thread, unless the job was dropped before: then nothing is handed
    back. Dropping a job (drop(), or deleting it) asks the work to stop and returns at once: the
    window never waits for the work to notice, nor for what it let go of to be freed. The thread
    ends by itself, letting go of the work's result and of everything it held, and is joined
    later: by the next job's start, or by waitForAll, which the program's end calls.

    A job is started, dropped and deleted on the message thread. */
class BackgroundJob final
{
public:
    using Stop = std::atomic<bool>;

    /** Starts `work` on a new thread named `threadName`; `done` gets its result on the message
        thread unless the job was dropped first. */
    template <typename Result>
    BackgroundJob (const juce::String& threadName, std::function<Result (const Stop& stop)> work,
                   std::function<void (Result)> done)
        : handBack ([d = std::move (done)] (std::shared_ptr<void> result) {
              d (std::move (*std::static_pointer_cast<Result> (result)));
          })
    {
        start (threadName, [w = std::move (work)] (const Stop& stop) -> std::shared_ptr<void> {
            return std::make_shared<Result> (w (stop));
        });
    }

    /** Drops the job. */
    ~BackgroundJob();

    /** Asks the work to stop and makes sure nothing is handed back; returns at once. */
    void drop();

    /** Asks every job's work to stop (their results are wanted no more) and waits until every
        job's thread has ended. Any thread but a job's; the program's end. */
    static void waitForAll();

    /** How many jobs' threads have not ended yet: running, or letting go of what they held. */
    static int threadsRunning();

private:
    struct Shared;
    using Work = std::function<std::shared_ptr<void> (const Stop&)>;

    void start (const juce::String& threadName, Work work);
    void finish (std::shared_ptr<void> result);

    std::function<void (std::shared_ptr<void>)> handBack;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (BackgroundJob)
};
