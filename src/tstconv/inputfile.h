#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tstconv {

// The largest file read whole: far beyond any question file (100,000
// questions take a few megabytes), and far below what would exhaust memory.
constexpr qint64 largestInputFile = qint64{1} << 30;

// The bytes of the file at path, or nothing, with why in *error. A file that
// is not a regular file (a folder, a pipe, a device) is refused before it is
// opened, so that reading never blocks.
std::optional<QByteArray> readInputFile(const QString& path, QString* error);

}  // namespace tstconv
