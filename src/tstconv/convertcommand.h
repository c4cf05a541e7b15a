#pragma once

#include <QStringList>

class QTextStream;

namespace tstconv {

// tstconv convert [options] IN OUT: parses the arguments after "convert",
// converts, prints the report to out and errors to err. Exits 0 when written,
// 1 when a question was not taken (nothing is written then unless --skip) or
// the conversion failed, 2 for a usage error.
int runConvert(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace tstconv
