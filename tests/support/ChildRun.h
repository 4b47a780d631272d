#pragma once

// Runs a step in a forked copy of the test process, so that the memory it takes is measured
// apart and a step that never ends can be stopped.

#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace testsupport
{
/** What a step run in a process of its own did. */
struct InChild
{
    bool ended = false;      ///< the process ended by itself
    int crashSignal = 0;     ///< the signal that ended it, when it crashed
    bool answer = false;     ///< what the step returned
    long grownKilobytes = 0; ///< its peak resident memory beyond this process's at the start
    double seconds = 0.0;    ///< from the fork to its end, or to when it was stopped
    double processorSeconds = 0.0; ///< the processor time it used, whatever else ran

    /** How it ended, for a failure message. */
    std::string howItEnded() const
    {
        if (ended)
            return "ended after " + std::to_string (seconds) + " s";
        if (crashSignal != 0)
            return "crashed with signal " + std::to_string (crashSignal);
        return "still at work after " + std::to_string (seconds) + " s, and stopped";
    }
};

/** Runs the step in a forked copy of this process. With a bound, a step still running after
    boundMs is killed and reported as not ended, with the memory it had reached; one that
    crashed is reported as not ended, with its signal. */
template <typename Step>
InChild runInChild (Step step, int boundMs = 0)
{
    std::fflush (nullptr);
    long pages = 0, resident = 0;
    std::ifstream ("/proc/self/statm") >> pages >> resident;
    const long before = resident * (sysconf (_SC_PAGESIZE) / 1024);
    timespec start {}, now {};
    clock_gettime (CLOCK_MONOTONIC, &start);
    auto elapsedMs = [&start, &now] {
        clock_gettime (CLOCK_MONOTONIC, &now);
        return (double) (now.tv_sec - start.tv_sec) * 1000.0 + (double) (now.tv_nsec - start.tv_nsec) / 1.0e6;
    };
    const pid_t child = fork();
    if (child == 0)
        _exit (step() ? 1 : 0);
    if (child < 0)
        return {};

    int status = 0;
    rusage usage {};
    bool stopped = false;
    for (;;)
    {
        const pid_t done = wait4 (child, &status, boundMs > 0 ? WNOHANG : 0, &usage);
        if (done == child)
            break;
        if (done < 0)
            return {};
        if (! stopped && elapsedMs() > boundMs)
        {
            kill (child, SIGKILL);
            stopped = true;
        }
        const timespec pause { 0, 2 * 1000 * 1000 };
        nanosleep (&pause, nullptr);
    }
    InChild result;
    result.seconds = elapsedMs() / 1000.0;
    result.grownKilobytes = usage.ru_maxrss - before;
    result.processorSeconds = (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                              + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1.0e6;
    result.ended = ! stopped && WIFEXITED (status);
    result.answer = result.ended && WEXITSTATUS (status) != 0;
    result.crashSignal = ! stopped && WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return result;
}
} // namespace testsupport
