#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The write end of the pipe through which a signal reaches the event loop:
// a handler may do almost nothing, and writing one byte is among it.
int signalPipeIn = -1;
volatile std::sig_atomic_t signalPending = 0;
// The signal that came first, for a watch that ends the program with it.
volatile std::sig_atomic_t firstSignal = 0;
// Whether the handlers are set up (the program, not every test).
bool handlersInstalled = false;

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Within its own handler a signal is blocked: it is let through, or raising
// it again would only leave it pending.
[[noreturn]] void dieOf(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached
}

void onEndingSignal(int signal) {
    if (signalPending != 0) {
        dieOf(signal);  // the event loop has not come to the first one
    }
    signalPending = 1;
    firstSignal = signal;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (::write(signalPipeIn, &byte, 1) != 1) {
        dieOf(signal);
    }
}

void handleEndingSignals() {
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : endingSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

void endByPipe(int pipeOut) {
    unsigned char byte = 0;
    if (::read(pipeOut, &byte, 1) == 1) {
        dieOf(byte);
    }
}

}  // namespace

void endCleanlyOnSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the default ending: the journal holds the run all the same
    }
    signalPipeIn = ends[1];
    auto* notifier =
        new QSocketNotifier(ends[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [pipeOut = ends[0]] { endByPipe(pipeOut); });
    handleEndingSignals();
    handlersInstalled = true;
}

// How long a signal waits for the call to return: the sync of a slow stick or a loaded disk
// takes seconds, and a session manager waits longer than this before it kills.
constexpr std::chrono::seconds callGrace(5);
// How often the watch looks for a signal: a handler may not wake a thread.
constexpr std::chrono::milliseconds signalPoll(50);

struct EndAtOnceIfStuck::Watch {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool defaults = false;  // the signals take their default action
    std::thread thread;

    void watch() {
        std::unique_lock lock(mutex);
        std::optional<std::chrono::steady_clock::time_point> signalled;
        while (!returned.wait_for(lock, signalPoll, [this] { return done; })) {
            const auto now = std::chrono::steady_clock::now();
            if (signalPending == 0) {
                continue;
            }
            if (!signalled) {
                signalled = now;
            } else if (now - *signalled >= callGrace) {
                endStuck();
                return;
            }
        }
    }

    // The call has not returned long after the signal: the signal ends the program now.
    void endStuck() {
        for (int signal : endingSignals) {
            std::signal(signal, SIG_DFL);
        }
        defaults = true;
        ::kill(::getpid(), firstSignal);
    }
};

EndAtOnceIfStuck::EndAtOnceIfStuck() {
    if (!handlersInstalled) {
        return;  // the signals end the program at once already
    }
    watch_ = std::make_unique<Watch>();
    watch_->thread = std::thread([watch = watch_.get()] { watch->watch(); });
}

EndAtOnceIfStuck::~EndAtOnceIfStuck() {
    if (!watch_) {
        return;
    }
    {
        const std::lock_guard lock(watch_->mutex);
        watch_->done = true;
    }
    watch_->returned.notify_one();
    watch_->thread.join();
    if (watch_->defaults) {
        handleEndingSignals();
    }
}
