#pragma once

#include <QStringList>

// The program's command line as Qt's strings.
namespace tstconv {

struct CommandLine {
    QStringList arguments;
    // Arguments whose bytes are no text of the system's encoding (UTF-8) and
    // that name no file: a file could not be made under such a name.
    QStringList undecodable;
};

// The arguments, decoded from the system's encoding. A name whose bytes are
// not text of it (a file copied from an old disk in another code page) would
// decode to other bytes and name no file; where it names one, that file is
// opened as it is and the argument becomes its path under /proc/self/fd,
// open for the rest of the run, so that the file is found all the same.
CommandLine commandLineOf(int argc, const char* const* argv);

}  // namespace tstconv
