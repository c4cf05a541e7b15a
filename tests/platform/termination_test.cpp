/*
 * Checks how the program ends on SIGTERM, SIGHUP and SIGINT: the work in hand finishes first, and
 * then the process dies by that same signal. Each scenario runs in a child process, since it is
 * meant to die, and calls endCleanlyOnSignals before any signal comes. The simple ones use
 * GoogleTest's exit tests. The guarded calls use a child that reports when it is ready, gets its
 * signal from the parent and writes a byte to a pipe if its call returns.
 */
#include "platform/termination.h"

#include "support/child_process.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <fcntl.h>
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
    // raise() returns only after the handler has run, so the line on stderr shows that the signal
    // did not kill the process on the spot. KilledBySignal then wants a death by the signal, not
    // an exit code.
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
                             // A signal added to the values needs a case here, or it takes the
                             // name SIGINT a second time.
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
    // The pattern matches only an empty stderr, so the second raise() must not return. If it does,
    // _Exit ends the child with a status that fails the test.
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
    // Writing to a pipe without a reader raises SIGPIPE, which kills a process by default. Exit
    // code 1 means that the write did not fail with EPIPE, 2 that there was no pipe.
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

// A guarded call and a signal that ends the program while it runs: a slow call (a journal's
// sync on a slow stick) that returns after three seconds, or a call that the kernel holds
// (a write to a file system whose daemon was stopped), which never returns to the event loop.
enum class Call { Slow, Stuck };

struct GuardedCase {
    const char* name;
    Call call;
    int signal;
    std::chrono::milliseconds signalAfter;
    bool guarded;  // the call runs under EndAtOnceIfStuck
    bool ends;
};

void PrintTo(const GuardedCase& c, std::ostream* os) { *os << c.name; }

class GuardedCallTest : public ::testing::TestWithParam<GuardedCase> {};

TEST_P(GuardedCallTest, ASignalEndsTheProgramOnceTheCallReturnsOrSoonIfItIsStuck) {
    const GuardedCase& c = GetParam();
    // The parent keeps the writing end open too, so a blocking read of an empty pipe would wait
    // for ever; O_NONBLOCK makes it fail at once.
    int returned[2];
    ASSERT_EQ(::pipe2(returned, O_NONBLOCK), 0);
    const pid_t child = childprocess::startUntilReady([&](int ready) {
        endCleanlyOnSignals();
        {
            // The guard goes at the end of this block, so it covers the call but not the event
            // loop after it.
            std::optional<EndAtOnceIfStuck> guard;
            if (c.guarded) {
                guard.emplace();
            }
            // Told only once the handlers and the guard are in place, so the signal cannot come
            // too early.
            childprocess::tellReady(ready);
            if (c.call == Call::Slow) {
                std::this_thread::sleep_for(std::chrono::seconds(3));  // through the signal
            } else {
                for (;;) {
                    ::pause();  // a handled signal does not end it
                }
            }
            if (::write(returned[1], "r", 1) != 1) {
                std::_Exit(2);
            }
        }
        runEvents();
    });
    // Must stop the test here: kill() with 0 or -1 would signal a whole group of processes, the
    // test among them.
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(c.signalAfter);
    ::kill(child, c.signal);
    int status = 0;
    // Nine seconds leave room for the slow call's three; a child that should live on is watched
    // for three.
    const bool ended =
        childprocess::endsInTime(child, &status, std::chrono::seconds(c.ends ? 9 : 3));
    EXPECT_EQ(ended, c.ends);
    if (c.ends) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    char byte = 0;
    EXPECT_EQ(::read(returned[0], &byte, 1) == 1, c.call == Call::Slow)
        << "the slow call must finish, and the stuck one never does";
    for (const int fd : {returned[0], returned[1]}) {
        ::close(fd);
    }
}

using std::chrono::milliseconds;

// The last case differs from "SignalAsTheStuckCallBegins" only in having no guard, so it shows
// that the guard is what ends a stuck program.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedCallTest,
    ::testing::Values(GuardedCase{"ASlowCallFinishesThenTheLogoutEndsIt", Call::Slow, SIGTERM,
                                  milliseconds(0), true, true},
                      GuardedCase{"ASlowCallFinishesThenTheHangupEndsIt", Call::Slow, SIGHUP,
                                  milliseconds(500), true, true},
                      GuardedCase{"ASlowCallFinishesThenCtrlCEndsIt", Call::Slow, SIGINT,
                                  milliseconds(0), true, true},
                      GuardedCase{"SignalAsTheStuckCallBegins", Call::Stuck, SIGTERM,
                                  milliseconds(0), true, true},
                      GuardedCase{"SignalOnceItIsStuck", Call::Stuck, SIGHUP, milliseconds(1500),
                                  true, true},
                      GuardedCase{"WithoutTheGuardTheHandlerWaitsForTheEventLoop", Call::Stuck,
                                  SIGTERM, milliseconds(0), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
