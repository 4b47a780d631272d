// Test entry: every test runs with a private HOME (so the Documents folder and the
// settings file live in a temporary directory), a private TMPDIR inside it (test
// processes running side by side never race for the same temporary names) and with
// JUCE's message manager set up.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "app/core/BackgroundJob.h"
#include "app/core/ModelerConfig.h"
#include "support/Waits.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace
{
/*  A test that hangs would hold its whole shard until ctest's own timeout and say nothing of
    where it stood. Once one test has run longer than the bound, the watchdog names it, prints
    every thread's stack (when gdb is installed) and ends the process as a failure.
    MAROVISTA_TEST_WATCHDOG_SECONDS sets the bound; 0 turns the watchdog off.
*/
class Watchdog : public ::testing::EmptyTestEventListener
{
public:
    explicit Watchdog (int boundSeconds) : bound (boundSeconds), thread ([this] { run(); }) {}

    ~Watchdog() override
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            ending = true;
        }
        wake.notify_all();
        thread.join();
    }

    void OnTestStart (const ::testing::TestInfo& info) override
    {
        const std::lock_guard<std::mutex> hold (lock);
        current = std::string (info.test_suite_name()) + "." + info.name();
        started = std::chrono::steady_clock::now();
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        const std::lock_guard<std::mutex> hold (lock);
        current.clear();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> hold (lock);
        while (! ending)
        {
            wake.wait_for (hold, std::chrono::seconds (1));
            if (! current.empty() && std::chrono::steady_clock::now() - started > bound)
                report (current);   // does not return
        }
    }

    [[noreturn]] void report (const std::string& test)
    {
        std::fprintf (stderr, "\n*** %s has run longer than %d s: stopping the test program.\n",
                      test.c_str(), (int) bound.count());
        std::fflush (stderr);

        // Let a debugger started from here attach to this process.
        ::prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const auto command = "command -v gdb >/dev/null && gdb -p " + std::to_string (::getpid())
                             + " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' 1>&2";
        if (std::system (command.c_str()) != 0)
            std::fprintf (stderr, "*** (no stacks: gdb is not installed or could not attach)\n");

        std::fflush (stderr);
        std::_Exit (3);
    }

    const std::chrono::seconds bound;
    std::mutex lock;
    std::condition_variable wake;
    bool ending = false;
    std::string current;
    std::chrono::steady_clock::time_point started;
    std::thread thread;
};

int watchdogSeconds()
{
    // Far above the longest test under the sanitizers on two loaded cores, far below ctest's
    // timeout of a shard.
    int seconds = 600;
    if (const char* value = std::getenv ("MAROVISTA_TEST_WATCHDOG_SECONDS"))
        seconds = std::atoi (value);
    return seconds;
}
} // namespace

int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/marovista-test-home-XXXXXX";
    if (const char* home = ::mkdtemp (homeTemplate))
    {
        ::setenv ("HOME", home, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");

        const auto tmp = juce::File (juce::String (home)).getChildFile ("tmp");
        if (tmp.createDirectory().wasOk())
            ::setenv ("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    waits::failureReport() = [] (const char* what) { ADD_FAILURE() << "This did not happen in time: " << what; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;

        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        Watchdog* watchdog = nullptr;
        if (const int seconds = watchdogSeconds(); seconds > 0)
            listeners.Append (watchdog = new Watchdog (seconds));

        result = RUN_ALL_TESTS();
        // Work a test handed to the message thread and no later test waited for runs now.
        if (! waits::handOversRan())
            std::fprintf (stderr, "Hand-overs left after the tests did not run\n");

        // A decode a test dropped may still be letting go of its memory.
        BackgroundJob::waitForAll();

        // Tests that played a device leave its model lists behind, as the program does until
        // its window closes; the debug build's leak detector would count them at exit.
        ModelerConfig::deleteInstance();

        if (watchdog != nullptr)
            delete listeners.Release (watchdog);
    }

    juce::File (juce::String (homeTemplate)).deleteRecursively();
    return result;
}
