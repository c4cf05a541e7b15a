#include "platform/termination.h"

#include "support/child_process.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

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

// A call that the kernel holds (a write to a file system whose daemon was
// stopped): the program never comes back to its event loop. A signal before
// the call is stuck, or while it is.
struct StuckCase {
    const char* name;
    std::chrono::milliseconds signalAfter;
    bool guarded;  // the call runs under EndAtOnceIfStuck
    bool ends;
};

void PrintTo(const StuckCase& c, std::ostream* os) { *os << c.name; }

class StuckCallTest : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckCallTest, ALogoutEndsTheProgramWhileACallIsStuck) {
    const StuckCase& c = GetParam();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        endCleanlyOnSignals();
        std::optional<EndAtOnceIfStuck> guard;
        if (c.guarded) {
            guard.emplace();
        }
        if (::write(ready[1], "x", 1) != 1) {
            std::_Exit(2);
        }
        for (;;) {
            ::pause();  // stands for the stuck call: a handled signal does not end it
        }
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    std::this_thread::sleep_for(c.signalAfter);
    ::kill(child, SIGTERM);
    int status = 0;
    const bool ended = childprocess::endsInTime(child, &status);
    EXPECT_EQ(ended, c.ends);
    if (c.ends) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    ::close(ready[0]);
    ::close(ready[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StuckCallTest,
    ::testing::Values(StuckCase{"SignalAsTheCallBegins", std::chrono::milliseconds(0), true, true},
                      StuckCase{"SignalOnceItIsStuck", std::chrono::milliseconds(1500), true, true},
                      StuckCase{"WithoutTheGuardTheHandlerWaitsForTheEventLoop",
                                std::chrono::milliseconds(0), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
