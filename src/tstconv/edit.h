#pragma once

#include <QStringList>

class QTextStream;

namespace tstconv {

// tstconv edit FILE.tst: the file's questions in their plain-text form in the
// teacher's editor; once the whole text reads, the file is replaced the safe
// way, with its backup. Questions the teacher left as they were keep their
// lines byte for byte. The answers to "edit again?" come from standard input.
int runEdit(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace tstconv
