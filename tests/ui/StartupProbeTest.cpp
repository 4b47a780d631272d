// The start-up report of --report-startup: its times count from the process's start, which
// the kernel keeps for every process.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

#include "app/StartupProbe.h"

extern char** environ;

namespace
{
// A file that can't be opened gives an empty string here, and startFromStat answers an empty text
// with -1.
std::string probeTestStatOf (const std::string& pid)
{
    std::ifstream in ("/proc/" + pid + "/stat");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double probeTestTickMs()
{
    // The stat text counts the start in clock ticks. At 100 ticks a second this gives 10 ms for
    // each tick.
    return 1000.0 / (double) ::sysconf (_SC_CLK_TCK);
}
} // namespace

TEST (StartupProbeClock, StartTimeIsField22OfTheStatTextInMilliseconds)
{
    const double tick = probeTestTickMs();
    // Field 22 is 12345 ticks (the start lies in the 12,346th); the name holds spaces and parentheses.
    const std::string tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 12345 99 100";
    // The process number and the name are fields 1 and 2, S is field 3 and the numbers 1 to 18 are
    // fields 4 to 21, so 12345 is field 22. The second name shows that the fields count from the
    // last closing parenthesis.
    const std::pair<std::string, double> cases[] = {
        { "4321 (Marovista)" + tail, 12345.5 * tick },
        { "4321 (a (b) c) d)" + tail, 12345.5 * tick },
        { "4321 (x)", -1.0 },
        { "4321 Marovista S 1 2 3", -1.0 },
        { "", -1.0 },
        { "4321 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 soon", -1.0 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ (StartupProbe::startFromStat (text.c_str()), expected) << text;
    EXPECT_LT (StartupProbe::startFromStat (nullptr), 0.0);
}

TEST (StartupProbeClock, AProcessStartsBetweenTheReadingsAroundItsSpawn)
{
    // The kernel truncates the start to its clock tick; the middle of the tick is given.
    const double before = StartupProbe::bootClockMs();
    pid_t pid = 0;
    char sleepName[] = "sleep";
    char seconds[] = "30";
    char* argv[] = { sleepName, seconds, nullptr };
    // A failed spawn must end the test here: pid would still be 0, and kill with 0 signals the
    // test's own process group.
    ASSERT_EQ (::posix_spawnp (&pid, "sleep", nullptr, nullptr, argv, environ), 0);
    const double after = StartupProbe::bootClockMs();

    // Read while the child still sleeps, since its entry in /proc is gone once waitpid has
    // collected it.
    const auto start = StartupProbe::startFromStat (probeTestStatOf (std::to_string (pid)).c_str());
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);

    // The middle of the tick can lie half a tick to either side of the true start, 5 ms at 100
    // ticks a second.
    EXPECT_GE (start, before - probeTestTickMs() / 2);
    EXPECT_LE (start, after + probeTestTickMs() / 2);
}

TEST (StartupProbeReport, FirstPaintIsReportedInMillisecondsSinceTheProcessStarted)
{
    const double processStart = StartupProbe::startFromStat (probeTestStatOf ("self").c_str());
    ASSERT_GE (processStart, 0.0);

    juce::Component window;
    window.setBounds (0, 0, 200, 100);
    StartupProbe probe (window, false);
    juce::Image image (juce::Image::ARGB, 200, 100, true);

    testing::internal::CaptureStdout();
    // Taken right before the paint, as the other reading is right after it, so the reported time
    // must fall between them, give or take 0.1 ms.
    const double before = StartupProbe::bootClockMs() - processStart;
    {
        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
    }
    const double after = StartupProbe::bootClockMs() - processStart;
    const auto printed = testing::internal::GetCapturedStdout();

    double reported = -1.0;
    ASSERT_EQ (std::sscanf (printed.c_str(), "first-paint-ms %lf", &reported), 1) << printed;
    EXPECT_GE (reported, before - 0.1) << printed;
    EXPECT_LE (reported, after + 0.1) << printed;
}
