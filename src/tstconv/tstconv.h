#pragma once

#include <QStringList>

class QTextStream;

// tstconv, the command-line companion of the window: one subcommand per job.
namespace tstconv {

// The exit codes of every subcommand.
enum ExitCode : int {
    clean = 0,   // every file as it should be (warnings allowed)
    failed = 1,  // an error in a file, or a file that cannot be read
    usage = 2,   // the command line is wrong
};

// Runs the tool on its command line (the program's name first) and returns
// its exit code. Output goes to out, messages about the command line and
// failures to err.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The whole program: the application object (for a command that lays text
// out, a layout's on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise: the layout of text needs fonts, no display), the translations for
// the system's locale, then run() with the conversion part loaded from its
// library where a command takes it.
int main(int argc, char** argv);

}  // namespace tstconv
