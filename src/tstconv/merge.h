#pragma once

#include <QStringList>

class QTextStream;

namespace tstconv {

// tstconv merge [--skip-duplicates] FILE... -o OUT: the questions of the
// files in their order, in one question file. A question equal to one before
// it is reported, and left out with --skip-duplicates.
int runMerge(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace tstconv
