#pragma once

#include <memory>

// How the program meets the signals that end it from outside. A logout or a
// shutdown (SIGHUP, SIGTERM) and Ctrl+C in a terminal (SIGINT) end it at once
// but cleanly: between two events, never in the middle of writing a file
// (unless that write is stuck, see EndAtOnceIfStuck). The
// complete questions are on disk already, in the recovery journal. A second
// such signal ends it even while an event is still being handled. SIGPIPE is
// ignored: a reader that goes away makes a write fail, which the program
// reports, instead of killing it.
//
// Call once the application exists; the process then dies of the signal as
// it would have without the set-up, so whoever started it sees why it ended.
void endCleanlyOnSignals();

// While one lives, a call that has not returned within a second (a write to a
// file system that no longer answers, which the kernel holds until the
// process is killed) no longer holds off the signals that end the program:
// from then on they take their default action at once, and one that came
// before ends the program then. Only around work that a kill may cut short:
// the run is in the journal, and files are replaced whole or not at all.
class EndAtOnceIfStuck {
public:
    EndAtOnceIfStuck();
    ~EndAtOnceIfStuck();
    EndAtOnceIfStuck(const EndAtOnceIfStuck&) = delete;
    EndAtOnceIfStuck& operator=(const EndAtOnceIfStuck&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};
