#include "platform/termination.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Handles events until the process ends.
[[noreturn]] void runEvents() {
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, EndsTheProgramBetweenEventsAndByTheSignal) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            endCleanlyOnSignals();
            ::raise(signal);
            // The handler that is running when the signal comes runs to its end.
            std::fputs("the running handler ends\n", stderr);
            runEvents();
        },
        ::testing::KilledBySignal(signal), "the running handler ends");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SIGTERM:
                                     return std::string("SIGTERM");
                                 case SIGHUP:
                                     return std::string("SIGHUP");
                                 default:
                                     return std::string("SIGINT");
                             }
                         });

TEST(EndingSignals, ASecondSignalEndsTheProgramAtOnce) {
    EXPECT_EXIT(
        {
            endCleanlyOnSignals();
            ::raise(SIGTERM);
            ::raise(SIGTERM);  // the program is stuck in a handler
            std::fputs("still running\n", stderr);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "^$");
}

TEST(EndingSignals, ABrokenPipeIsAnErrorNotAnEnd) {
    EXPECT_EXIT(
        {
            endCleanlyOnSignals();
            int ends[2];
            if (::pipe(ends) != 0) {
                std::_Exit(2);
            }
            ::close(ends[0]);
            const bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
            std::_Exit(failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
