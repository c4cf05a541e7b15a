#pragma once

#include <QByteArray>
#include <QString>

// The floors of a write: what any program that writes these bytes must do,
// and nothing of this program's own (no conversion, no check of the target,
// no backup, no search for leftovers).
namespace floorwrite {

// write() of every byte to a new file (never one that is there: O_EXCL),
// and fsync() when flush.
bool plainWrite(const QString& path, const QByteArray& bytes, bool flush);

// The least any crash-safe replace does: the bytes to a new file under a
// temporary name in folder, fsync(), rename() to path, fsync() of the folder.
bool safeWrite(const QString& folder, const QString& path, const QByteArray& bytes);

}  // namespace floorwrite
