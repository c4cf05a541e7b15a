#include "writer.h"

#include "disk.h"
#include "journal.h"
#include "outputbuffer.h"
#include "questionfile/codepage.h"
#include "replace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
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

// Whether path lies in the folder of the recovery journals (or a folder inside it), however
// it is reached: the journal of the very run being written must never become its question
// file. The folders on the way up are compared with it by device and inode, so that a symlink,
// a bind mount or any other alias of it is the folder itself.
bool inStateFolder(const QString& path) {
    const std::optional<struct stat> state = statOf(QFile::encodeName(RecoveryJournal::folder()));
    if (!state) {
        return false;  // no journal folder yet
    }
    QString folder = QFileInfo(disk::replacedFile(path)).absolutePath();
    for (;;) {
        const std::optional<struct stat> info = statOf(QFile::encodeName(folder));
        if (info && info->st_dev == state->st_dev && info->st_ino == state->st_ino) {
            return true;
        }
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) {
            return false;
        }
        folder = parent;
    }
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

// Why the backup of the file at path could not be made; a backup whose name had to be cut
// short says whose backup it is.
QString backupReason(const QString& path, const disk::ReplaceFailure& failed) {
    const QString reason =
        failed.error != 0 ? systemReason(failed.error) : QStringLiteral("Stream write error");
    const QString replaced = disk::replacedFile(path);
    if (failed.backup.startsWith(replaced)) {
        return reason;
    }
    return reason + QStringLiteral("; it keeps the old content of \"%1\"").arg(replaced);
}

// The bytes go through the disk rules' safe replace; its failure as the error text.
WriteResult replaceWhole(const QString& path, const std::function<bool(int fd)>& write) {
    const std::optional<disk::ReplaceFailure> failed = disk::replaceFile(path, write);
    if (!failed) {
        return {true, {}};
    }
    switch (failed->step) {
        case disk::ReplaceFailure::Step::Write:
            return streamWriteError();
        case disk::ReplaceFailure::Step::Backup:
            return failure(cannotCreate(failed->backup, backupReason(path, *failed)));
        case disk::ReplaceFailure::Step::Target:
            break;
    }
    return failure(cannotCreate(path, systemReason(failed->error)));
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
    return replaceWhole(path, [&](int fd) { return disk::writeAll(fd, *bytes); });
}

std::optional<QString> refusedQuestionFile(const QString& path) {
    const std::optional<QString> reason = refusedTarget(path, {});
    // A name too long for the file system is left to the write, which says so.
    if (reason && *reason != systemReason(ENAMETOOLONG)) {
        return cannotCreate(path, *reason);
    }
    const std::optional<struct stat> folder =
        statOf(QFile::encodeName(QFileInfo(disk::replacedFile(path)).absolutePath()));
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
    return replaceWhole(path, [&](int fd) { return disk::writeAll(fd, bytes); });
}

WriteResult writeCompleteRecords(const QString& path, const OutputBuffer& buffer,
                                 const QStringList& untouchable) {
    if (const std::optional<QString> reason = refusedTarget(path, untouchable)) {
        return failure(cannotCreate(path, *reason));
    }
    OutputBuffer::Written written = OutputBuffer::Written::done;
    WriteResult result = replaceWhole(path, [&](int fd) {
        written = buffer.writeComplete(fd);
        return written == OutputBuffer::Written::done;
    });
    if (written == OutputBuffer::Written::changed) {
        result = failure(cannotCreate(
            path, QStringLiteral("The questions kept on disk for this write were changed by "
                                 "another program or the disk since they were made")));
        result.keptRecordsChanged = true;
    }
    return result;
}

WriteResult writeFileWith(const QString& path, const std::function<bool(int fd)>& write,
                          const QStringList& untouchable) {
    if (const std::optional<QString> reason = refusedTarget(path, untouchable)) {
        return failure(cannotCreate(path, *reason));
    }
    return replaceWhole(path, write);
}

}  // namespace questionfile
