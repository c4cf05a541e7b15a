#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The backups of a replaced file: the last version as "<name>~", the older ones as
// "<name>.~1~", "<name>.~2~", ... (the numbered backups of GNU tools and Emacs), so that no
// version a replace took away is ever lost.
namespace questionfile::disk {

// The longest file name, in bytes, that Linux file systems take.
constexpr qsizetype longestName = 255;

// The path of the last version's backup of the file at path: path~, or, where that name would
// be longer than longestName bytes, the name cut at the end of a whole character so that "~",
// the first 8 hex digits of the SHA-256 of the whole name, the name's extension and the final
// "~" fit: "<cut>~1a2b3c4d.tst~".
QString backupPath(const QString& path);

// The path of the n-th older version's backup: path.~n~, cut as backupPath cuts where that
// would not fit (leaving room for any number).
QString numberedBackupPath(const QString& path, int n);

// The numbered backups of the file at path that its folder holds, the newest (highest
// number) first.
QStringList numberedBackups(const QString& path);

// Keeps the old content of the file at path as its backup. Where the backup already holds
// other bytes, it is first kept as the next numbered backup (one more than the highest there
// is). A hard link costs no copy and shares the file's permissions; where the file system has
// no hard links the bytes are copied, whole or not at all. The backup always holds one whole
// file. Nothing when done, else the backup that could not be made and the errno (0 for a write
// that fell short).
struct BackupFailure {
    QString backup;
    int error = 0;
};
std::optional<BackupFailure> keepBackup(const QString& path);

}  // namespace questionfile::disk
