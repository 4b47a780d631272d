#pragma once

// Test tool for the start-up benchmark (bench/startup): a one-pixel child of a top window
// that reports, on standard output, the milliseconds from the process's start to the window's
// first paint, and once the program says it is ready, the milliseconds to then, its resident
// memory and the processor time it used while idle for a few seconds (which still holds the
// tail of the device read-out), then the same for a few seconds more with everything settled
// ("quiet"); then it ends the application. Only programs started with --report-startup
// create one.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

class StartupProbe final : public juce::Component,
                           private juce::Timer
{
public:
    /** The command-line option that asks for a report. */
    static constexpr const char* option = "--report-startup";

    /** Seconds the program is watched while idle (the end of the read-out may still run), then
        while quiet (long enough to average the toolkit's own timers). */
    static constexpr int idleSeconds = 3;
    static constexpr int quietSeconds = 10;

    /** Seconds to wait for readiness before reporting a time-out. */
    static constexpr int readyTimeoutSeconds = 60;

    /** Attaches to window, which it paints with; a program that has nothing to wait for
        becomes ready right after its first paint. Message thread. */
    StartupProbe (juce::Component& window, bool readyAtFirstPaint) : readyAfterPaint (readyAtFirstPaint)
    {
        setInterceptsMouseClicks (false, false);
        setBounds (0, 0, 1, 1);
        window.juce::Component::addAndMakeVisible (this);
        startTimer (readyTimeoutSeconds * 1000);
    }

    /** The program is ready (device connected, or at once for a program without one):
        starts the idle measurement. Message thread. */
    void ready()
    {
        if (phase != Phase::waiting)
            return;

        phase = Phase::idle;
        std::printf ("ready-ms %.1f\n", sinceStartMs());
        std::printf ("ready-rss-kb %ld\n", residentKb());
        std::fflush (stdout);
        startInterval (idleSeconds);
    }

    void paint (juce::Graphics&) override
    {
        if (painted)
            return;

        painted = true;
        std::printf ("first-paint-ms %.1f\n", sinceStartMs());
        std::fflush (stdout);

        if (readyAfterPaint)
        {
            juce::Component::SafePointer<StartupProbe> self (this);
            juce::MessageManager::callAsync ([self] {
                if (self != nullptr)
                    self->ready();
            });
        }
    }

    /** Milliseconds of the monotonic clock (the same clock in every process). */
    static double monotonicMs()
    {
        timespec t {};
        ::clock_gettime (CLOCK_MONOTONIC, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
    }

    /** Milliseconds of the clock the kernel gives process start times in (it counts from boot,
        suspended time included). */
    static double bootClockMs()
    {
        timespec t {};
        ::clock_gettime (CLOCK_BOOTTIME, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
    }

    /** The start time of a process on bootClockMs, from the text of its /proc/PID/stat (field
        22, in clock ticks). The kernel truncates it to its tick (10 ms), so the middle of that
        tick is given: within half a tick of the true start. Negative when the text holds none. */
    static double startFromStat (const char* stat)
    {
        // The name in parentheses may hold spaces and parentheses: count fields after the last ')'.
        const char* p = stat != nullptr ? std::strrchr (stat, ')') : nullptr;
        if (p == nullptr)
            return -1.0;

        constexpr int fieldsToStartTime = 20;   // fields 3 (state) to 22 (start time)
        for (int field = 0; field < fieldsToStartTime; ++field)
        {
            while (*p != '\0' && *p != ' ')
                ++p;
            while (*p == ' ')
                ++p;
            if (*p == '\0')
                return -1.0;
        }

        char* end = nullptr;
        const auto ticks = std::strtoull (p, &end, 10);
        const long ticksPerSecond = ::sysconf (_SC_CLK_TCK);
        if (end == p || ticksPerSecond <= 0)
            return -1.0;
        return (static_cast<double> (ticks) + 0.5) * 1000.0 / static_cast<double> (ticksPerSecond);
    }

    /** This process's start on bootClockMs: the kernel's, so loading the program and its
        libraries counts; where /proc cannot tell, the reading taken while the program was
        being initialised, before main. */
    static double processStartMs()
    {
        static const double start = [] {
            char text[1024] {};
            if (auto* f = std::fopen ("/proc/self/stat", "r"))
            {
                const auto n = std::fread (text, 1, sizeof (text) - 1, f);
                text[n] = '\0';
                std::fclose (f);
            }
            const double fromKernel = startFromStat (text);
            return fromKernel >= 0.0 ? fromKernel : loadedAtMs;
        }();
        return start;
    }

    /** Milliseconds since this process started. */
    static double sinceStartMs() { return bootClockMs() - processStartMs(); }

private:
    enum class Phase
    {
        waiting,
        idle,
        quiet,
        done
    };

    void startInterval (int seconds)
    {
        idleStartCpu = cpuSeconds();
        idleStartMs = monotonicMs();
        startTimer (seconds * 1000);
    }

    double intervalCpuPercent() const
    {
        return 100.0 * (cpuSeconds() - idleStartCpu) / ((monotonicMs() - idleStartMs) / 1000.0);
    }

    void timerCallback() override
    {
        stopTimer();

        if (phase == Phase::idle)
        {
            std::printf ("idle-cpu-percent %.2f\n", intervalCpuPercent());
            std::fflush (stdout);
            phase = Phase::quiet;
            startInterval (quietSeconds);
            return;
        }

        if (phase == Phase::waiting)
            std::printf ("ready-timeout\n");
        else if (phase == Phase::quiet)
            std::printf ("quiet-cpu-percent %.2f\n", intervalCpuPercent());

        phase = Phase::done;
        std::fflush (stdout);

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    static long residentKb()
    {
        long pages = 0, resident = 0;
        if (auto* f = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose (f);
        }
        return resident * (::sysconf (_SC_PAGESIZE) / 1024);
    }

    static double cpuSeconds()
    {
        timespec t {};
        ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec / 1.0e9;
    }

    static inline const double loadedAtMs = bootClockMs();

    const bool readyAfterPaint;
    bool painted = false;
    Phase phase = Phase::waiting;
    double idleStartCpu = 0.0, idleStartMs = 0.0;
};
