#pragma once

// Test tool for the start-up benchmark (bench/startup): a one-pixel child of a top window
// that reports, on standard output, the monotonic time of the window's first paint, and
// once the program says it is ready, its resident memory and the processor time it used
// while idle for a few seconds (which still holds the tail of the device read-out), then
// the same for a few seconds more with everything settled ("quiet"); then it ends the
// application. Only programs started with --report-startup create one.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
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
        std::printf ("ready-ms %.1f\n", monotonicMs());
        std::printf ("ready-rss-kb %ld\n", residentKb());
        std::fflush (stdout);
        startInterval (idleSeconds);
    }

    void paint (juce::Graphics&) override
    {
        if (painted)
            return;

        painted = true;
        std::printf ("first-paint-ms %.1f\n", monotonicMs());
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

    const bool readyAfterPaint;
    bool painted = false;
    Phase phase = Phase::waiting;
    double idleStartCpu = 0.0, idleStartMs = 0.0;
};
