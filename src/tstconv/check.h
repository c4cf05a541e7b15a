#pragma once

#include <QStringList>

class QTextStream;

namespace tstconv {

// tstconv check [--list] FILE...: reads each question file back and prints
// what is wrong with it, line by line; with --list also its questions.
// arguments are those after "check".
int runCheck(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace tstconv
