#include "replace.h"

#include "backups.h"
#include "disk.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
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

bool holdsBytes(const std::optional<struct stat>& info) {
    return info && S_ISREG(info->st_mode) && info->st_size > 0;
}

// One replace at a time in a folder, among all instances: the look at the backup, the backup
// and the rename are one step only so, and two instances writing the same file at once keep
// each other's version. Without a lock (a folder that cannot be opened, a file system without
// flock) the replace goes on as before.
Descriptor lockFolder(const QString& folder) {
    Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (fd.valid() && ::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

}  // namespace

QString replacedFile(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

std::optional<ReplaceFailure> replaceFile(const QString& path, QByteArrayView bytes) {
    return replaceFile(path, [bytes](int fd) { return writeAll(fd, bytes); });
}

std::optional<ReplaceFailure> replaceFile(const QString& path,
                                          const std::function<bool(int fd)>& write) {
    using Step = ReplaceFailure::Step;
    const QString replaced = replacedFile(path);
    const QString folder = QFileInfo(replaced).absolutePath();
    const Descriptor lock = lockFolder(folder);
    removeLeftovers(folder, [&](QByteArrayView leftover) {
        return beginsFile(replaced, leftover) || beginsFile(backupPath(replaced), leftover);
    });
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
    if (!file.fill(write)) {
        return ReplaceFailure{Step::Write, 0, {}};
    }
    reached("written");
    if (holdsBytes(old)) {
        if (const std::optional<BackupFailure> failure = keepBackup(replaced)) {
            return ReplaceFailure{Step::Backup, failure->error, failure->backup};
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
