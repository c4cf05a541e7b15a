#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace {

// The write end of the pipe through which a signal reaches the event loop:
// a handler may do almost nothing, and writing one byte is among it.
int signalPipeIn = -1;
volatile std::sig_atomic_t signalPending = 0;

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
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (::write(signalPipeIn, &byte, 1) != 1) {
        dieOf(signal);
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
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : endingSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}
