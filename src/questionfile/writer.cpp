#include "writer.h"

#include "disk.h"
#include "journal.h"
#include "outputbuffer.h"
#include "questionfile/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace questionfile {
namespace {

QString cannotCreate(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
}

WriteResult failure(QString error) { return {false, std::move(error)}; }

WriteResult streamWriteError() { return failure(QStringLiteral("Stream write error")); }

// The whole file in Windows-1251, made as the output buffer makes it, or nothing when some
// line cannot be written as it is.
std::optional<QByteArray> fileBytes(const QStringList& lines) {
    OutputBuffer buffer;
    for (const QString& line : lines) {
        if (!buffer.append(line)) {
            return std::nullopt;
        }
    }
    return buffer.bytes();
}

// Why fileBytes gave nothing: the first line at fault, counted from 1.
QString refusal(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (holdsLineBreak(lines[i])) {
            return QStringLiteral("Line %1 holds a line break").arg(i + 1);
        }
        if (!codepage::canHold(lines[i])) {
            return QStringLiteral("Line %1 holds a character that Windows-1251 cannot hold")
                .arg(i + 1);
        }
    }
    return QStringLiteral("The text holds a character that Windows-1251 cannot hold");
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::optional<struct stat> statOf(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

// The file a write at path replaces: the file itself, or the file a symlink leads to, so that
// the link stays and the file behind it takes the new bytes. The path itself for a new file.
QString replacedFile(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

// Whether path lies in the folder of the recovery journals (or a folder inside it), however
// it is spelt: the journal of the very run being written must never become its question file.
bool inStateFolder(const QString& path) {
    const QString state = QFileInfo(RecoveryJournal::folder()).canonicalFilePath();
    if (state.isEmpty()) {
        return false;  // no journal folder yet
    }
    QString folder = QFileInfo(replacedFile(path)).absolutePath();
    const QString real = QFileInfo(folder).canonicalFilePath();
    folder = real.isEmpty() ? folder : real;
    return folder == state || folder.startsWith(state + QLatin1Char('/'));
}

// Why nothing may be written at path, or nothing when it may. Only the kind of the target is
// looked at, without opening it: opening a pipe that nobody reads would hold the window, and a
// pipe, a device, a socket or a folder is never the author's question file.
std::optional<QString> refusedTarget(const QString& path, const QStringList& untouchable) {
    const std::optional<struct stat> target = statOf(QFile::encodeName(path));
    if (!target && errno != ENOENT) {
        return systemReason(errno);  // a symlink loop among them
    }
    if (target && S_ISDIR(target->st_mode)) {
        return systemReason(EISDIR);
    }
    if (target && !S_ISREG(target->st_mode)) {
        return QStringLiteral("Not a regular file");
    }
    for (const QString& kept : untouchable) {
        const std::optional<struct stat> other = statOf(QFile::encodeName(kept));
        const bool sameFile =
            target && other && other->st_dev == target->st_dev && other->st_ino == target->st_ino;
        if (sameFile || QFileInfo(kept).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
            return QStringLiteral("The file is the picture of a question");
        }
    }
    if (inStateFolder(path)) {
        return QStringLiteral("The file is in the folder of the recovery journals");
    }
    return std::nullopt;  // a regular file, or a new one: a missing folder shows when it is made
}

// The mode a new file takes: the replaced file's, or what the umask leaves of rw for all.
unsigned newFileMode(const std::optional<struct stat>& replaced) {
    return replaced ? replaced->st_mode & 07777 : 0666;
}

// Puts a copy of the file at path under backup, whole or not at all: a new file beside it,
// synced, then renamed. For file systems that have no hard links. The reason of a failure,
// nothing when the copy is there.
std::optional<QString> copyWhole(const QString& path, const QString& backup) {
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly)) {
        return old.errorString();
    }
    const std::optional<struct stat> info = statOf(QFile::encodeName(path));
    disk::NewFile copy(QFileInfo(backup).absolutePath(), newFileMode(info));
    if (!copy.valid()) {
        return systemReason(errno);
    }
    // The copy is one read of a question file, which is small.
    const QByteArray bytes = old.readAll();
    if (old.error() != QFileDevice::NoError || !copy.fill(bytes)) {
        return QStringLiteral("Stream write error");
    }
    ::fchmod(copy.fd(), newFileMode(info));  // the umask does not narrow it
    if (const int error = copy.name(backup, true)) {
        return systemReason(error);
    }
    return std::nullopt;
}

// Keeps the old content of the file at path as path~, replacing an older path~. A hard link
// costs no copy and shares the file's permissions; path~ always holds one whole file. Where the
// file system has no hard links the old bytes are copied. The reason of a failure, nothing
// when the backup is there.
std::optional<QString> keepBackup(const QString& path) {
    const QString backup = path + QLatin1Char('~');
    const int error = disk::linkThenRename(QFile::encodeName(path), backup);
    if (error == 0) {
        return std::nullopt;
    }
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV) {
        return copyWhole(path, backup);  // no hard link here
    }
    return systemReason(error);
}

bool holdsBytes(const std::optional<struct stat>& info) {
    return info && S_ISREG(info->st_mode) && info->st_size > 0;
}

// The bytes go to a new file beside the file, which replaces it only once every byte is on
// disk: at every instant the path holds the old file whole or the new one whole. Where the
// folder takes no new file, the write fails: the file is never written in place, where a
// failure or a kill part way would leave it cut short.
WriteResult replaceWhole(const QString& path, const QByteArray& bytes) {
    const QString replaced = replacedFile(path);
    const QString folder = QFileInfo(replaced).absolutePath();
    disk::removeLeftovers(folder);
    const std::optional<struct stat> old = statOf(QFile::encodeName(replaced));
    // A file the author may not write stays as it is, though the folder would let it go.
    if (old && ::access(QFile::encodeName(replaced).constData(), W_OK) != 0) {
        return failure(cannotCreate(path, systemReason(errno)));
    }
    disk::NewFile file(folder, newFileMode(old));
    if (!file.valid()) {
        return failure(cannotCreate(path, systemReason(errno)));
    }
    if (old) {
        ::fchmod(file.fd(), newFileMode(old));  // the old file's permissions, whatever the umask
    }
    if (!file.fill(bytes)) {
        return streamWriteError();
    }
    disk::reached("written");
    if (holdsBytes(old)) {
        if (const std::optional<QString> reason = keepBackup(replaced)) {
            return failure(cannotCreate(replaced + QLatin1Char('~'), *reason));
        }
    }
    disk::reached("backed up");
    if (const int error = file.name(replaced, true)) {
        return failure(cannotCreate(path, systemReason(error)));
    }
    disk::reached("renamed");
    disk::syncFolder(folder);
    return {true, {}};
}

}  // namespace

WriteResult writeQuestionFile(const QString& path, const QStringList& lines,
                              const QStringList& untouchable) {
    if (const std::optional<QString> reason = refusedTarget(path, untouchable)) {
        return failure(cannotCreate(path, *reason));
    }
    const std::optional<QByteArray> bytes = fileBytes(lines);
    if (!bytes) {
        return failure(cannotCreate(path, refusal(lines)));
    }
    return replaceWhole(path, *bytes);
}

std::optional<QString> refusedQuestionFile(const QString& path) {
    const std::optional<QString> reason = refusedTarget(path, {});
    // A name too long for the file system is left to the write, which says so.
    if (reason && *reason != systemReason(ENAMETOOLONG)) {
        return cannotCreate(path, *reason);
    }
    const std::optional<struct stat> folder =
        statOf(QFile::encodeName(QFileInfo(replacedFile(path)).absolutePath()));
    if (!folder && errno != ENAMETOOLONG) {
        return cannotCreate(path, systemReason(errno));
    }
    if (folder && !S_ISDIR(folder->st_mode)) {
        return cannotCreate(path, systemReason(ENOTDIR));
    }
    return std::nullopt;
}

WriteResult writeFileBytes(const QString& path, const QByteArray& bytes,
                           const QStringList& untouchable) {
    if (const std::optional<QString> reason = refusedTarget(path, untouchable)) {
        return failure(cannotCreate(path, *reason));
    }
    return replaceWhole(path, bytes);
}

}  // namespace questionfile
