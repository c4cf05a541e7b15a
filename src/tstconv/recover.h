#pragma once

#include <QStringList>

class QTextStream;

namespace tstconv {

// tstconv recover: lists the runs of the window that its recovery journals
// hold and no question file does yet: those set aside (in damaged/ and
// declined/ of the journal folder) and the unfinished ones, each with when it
// began, its question file and how many whole questions it holds.
// tstconv recover RUN OUT.tst writes the whole questions of one of them into
// OUT.tst, the safe way (the old file kept as OUT.tst~). RUN is a name as the
// list gives it, or the path of a journal. Exits 0 when listed or written, 1
// when the run cannot be read or written, 2 for a usage error.
int runRecover(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace tstconv
