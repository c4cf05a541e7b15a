#pragma once

#include <QStringList>

class QTextStream;

namespace tstconv {

// tstconv template FILE: writes an empty sheet of questions (.xlsx, .ods or
// .csv) in layout (a), its header row and one worked example, in Russian, for
// a teacher to fill in and convert. Exits 0 when written, 1 when the file
// cannot be written, 2 for a usage error.
int runTemplate(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace tstconv
