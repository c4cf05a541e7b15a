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

// While one lives, a signal that ends the program waits for the call it
// guards (a journal's sync, the final write) to return, and ends the program
// as soon as it has; if it has not returned 5 seconds after the signal (a
// file system that no longer answers, which the kernel holds until the
// process is killed), the signal takes its default action then. A slow sync
// thus finishes and what it syncs is kept, and a hung one never holds off a
// logout for long. Only around work that a kill may cut short: the run is in
// the journal, and files are replaced whole or not at all.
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
