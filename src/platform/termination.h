#pragma once

// How the program meets the signals that end it from outside. A logout or a
// shutdown (SIGHUP, SIGTERM) and Ctrl+C in a terminal (SIGINT) end it at once
// but cleanly: between two events, never in the middle of writing a file. The
// complete questions are on disk already, in the recovery journal. A second
// such signal ends it even while an event is still being handled. SIGPIPE is
// ignored: a reader that goes away makes a write fail, which the program
// reports, instead of killing it.
//
// Call once the application exists; the process then dies of the signal as
// it would have without the set-up, so whoever started it sees why it ended.
void endCleanlyOnSignals();
