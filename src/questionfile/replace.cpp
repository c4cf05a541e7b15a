#include "replace.h"

#include "disk.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace questionfile::disk {
namespace {

std::optional<struct stat> statOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

// The mode a new file takes: the replaced file's, or what the umask leaves of rw for all.
unsigned newFileMode(const std::optional<struct stat>& replaced) {
    return replaced ? replaced->st_mode & 07777 : 0666;
}

// Puts a copy of the file at path under backup, whole or not at all, for file systems that
// have no hard links. The errno of a failure (0 for one that fell short), nothing when the copy
// is there.
std::optional<int> copyWhole(const QString& path, const QString& backup) {
    struct stat info {};
    const Descriptor old = openRegular(path, O_RDONLY, &info);
    if (!old.valid()) {
        return errno;
    }
    NewFile copy(QFileInfo(backup).absolutePath(), newFileMode(info));
    if (!copy.valid()) {
        return errno;
    }
    // The copy is one read of a question file, which is small.
    QFile file;
    if (!file.open(old.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return 0;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !copy.fill(bytes)) {
        return 0;
    }
    ::fchmod(copy.fd(), newFileMode(info));  // the umask does not narrow it
    if (const int error = copy.name(backup, true)) {
        return error;
    }
    return std::nullopt;
}

// Keeps the old content of the file at path as path~, replacing an older path~. A hard link
// costs no copy and shares the file's permissions; path~ always holds one whole file. Where the
// file system has no hard links the old bytes are copied.
std::optional<ReplaceFailure> keepBackup(const QString& path) {
    const QString backup = path + QLatin1Char('~');
    int error = linkThenRename(QFile::encodeName(path), backup);
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV) {
        const std::optional<int> copyError = copyWhole(path, backup);  // no hard link here
        if (!copyError) {
            return std::nullopt;
        }
        error = *copyError;
    } else if (error == 0) {
        return std::nullopt;
    }
    return ReplaceFailure{ReplaceFailure::Step::Backup, error, backup};
}

bool holdsBytes(const std::optional<struct stat>& info) {
    return info && S_ISREG(info->st_mode) && info->st_size > 0;
}

}  // namespace

QString replacedFile(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

std::optional<ReplaceFailure> replaceFile(const QString& path, QByteArrayView bytes) {
    using Step = ReplaceFailure::Step;
    const QString replaced = replacedFile(path);
    const QString folder = QFileInfo(replaced).absolutePath();
    removeLeftovers(folder);
    const std::optional<struct stat> old = statOf(replaced);
    // A file the author may not write stays as it is, though the folder would let it go.
    if (old && ::access(QFile::encodeName(replaced).constData(), W_OK) != 0) {
        return ReplaceFailure{Step::Target, errno, {}};
    }
    // A new file of our own rather than QSaveFile's: its temporary name is the target's plus
    // 7 characters, which fails for a name of 249 bytes or more and cannot be told from the
    // author's own files when a kill leaves it behind; ours has no name, or a short fresh one
    // that the next write proves its own (removeLeftovers above).
    NewFile file(folder, newFileMode(old));
    if (!file.valid()) {
        return ReplaceFailure{Step::Target, errno, {}};
    }
    if (old) {
        ::fchmod(file.fd(), newFileMode(old));  // the old file's permissions, whatever the umask
    }
    if (!file.fill(bytes)) {
        return ReplaceFailure{Step::Write, 0, {}};
    }
    reached("written");
    if (holdsBytes(old)) {
        if (std::optional<ReplaceFailure> failure = keepBackup(replaced)) {
            return failure;
        }
    }
    reached("backed up");
    if (const int error = file.name(replaced, true)) {
        return ReplaceFailure{Step::Target, error, {}};
    }
    reached("renamed");
    return std::nullopt;
}

}  // namespace questionfile::disk
