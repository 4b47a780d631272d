// The forked-step runner the resource tests stand on: it must tell a step that ended, one that
// crashed and one it had to stop apart, or a crash reads as a hang and a hang as a refusal.

#include <gtest/gtest.h>

#include "support/ChildRun.h"

#include <csignal>

TEST (ChildRun, TellsAnEndACrashAndAStopApart)
{
    const auto ended = testsupport::runInChild ([] { return true; }, 20000);
    EXPECT_TRUE (ended.ended);
    EXPECT_TRUE (ended.answer);
    EXPECT_EQ (ended.crashSignal, 0);

    const auto crashed = testsupport::runInChild ([] {
        std::signal (SIGABRT, SIG_DFL);
        std::raise (SIGABRT);
        return true;
    }, 20000);
    EXPECT_FALSE (crashed.ended);
    EXPECT_FALSE (crashed.answer);
    EXPECT_EQ (crashed.crashSignal, SIGABRT);
    EXPECT_NE (crashed.howItEnded().find ("crashed"), std::string::npos) << crashed.howItEnded();

    const auto stopped = testsupport::runInChild ([] {
        for (volatile bool forever = true; forever;)
            ;
        return true;
    }, 200);
    EXPECT_FALSE (stopped.ended);
    EXPECT_EQ (stopped.crashSignal, 0);
    EXPECT_NE (stopped.howItEnded().find ("stopped"), std::string::npos) << stopped.howItEnded();
}
