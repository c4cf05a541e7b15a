#include "disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace questionfile::disk {

void Descriptor::reset(int fd) noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

Descriptor openRegular(const QString& path, int flags, struct stat* info) {
    Descriptor fd(::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
        return Descriptor();
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return Descriptor();
    }
    if (info) {
        *info = status;
    }
    return fd;
}

bool writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

bool syncData(int fd) { return ::fdatasync(fd) == 0; }

void syncFolder(const QString& folder) {
    const Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

QString freshName(const QString& folder, int attempt) {
    return QDir(folder).filePath(QStringLiteral(".tstwriter-%1-%2.tmp")
                                     .arg(QString::number(::getpid()), QString::number(attempt)));
}

bool isFreshName(const QString& name) {
    static const QRegularExpression fresh(QStringLiteral("^\\.tstwriter-\\d+-\\d+\\.tmp$"));
    return fresh.match(name).hasMatch();
}

int linkThenRename(const QByteArray& from, const QString& to) {
    const QString folder = QFileInfo(to).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray link = QFile::encodeName(freshName(folder, attempt));
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, link.constData(), AT_SYMLINK_FOLLOW) !=
            0) {
            if (errno == EEXIST) {
                continue;  // a name of an earlier run of this process id
            }
            return errno;
        }
        reached("linked");
        if (::rename(link.constData(), QFile::encodeName(to).constData()) == 0) {
            // Where to was already a name of the same file, the rename leaves both names.
            ::unlink(link.constData());
            return 0;
        }
        const int error = errno;
        ::unlink(link.constData());
        return error;
    }
    return EEXIST;
}

QByteArray openFilePath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

namespace {

bool namelessAllowed = true;
void (*momentHook)(const char*) = nullptr;

}  // namespace

void setNamelessFiles(bool allowed) { namelessAllowed = allowed; }

void reached(const char* moment) {
    if (momentHook) {
        momentHook(moment);
    }
}

void setMomentHook(void (*hook)(const char*)) { momentHook = hook; }

NewFile::NewFile(const QString& folder, unsigned mode) {
    const QByteArray where = QFile::encodeName(folder);
    if (namelessAllowed) {
        fd_.reset(::open(where.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        // Without support the kernel or the file system says so in one of these ways.
        if (!fd_.valid() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return;
        }
    }
    for (int attempt = 0; !fd_.valid() && attempt < 100; ++attempt) {
        const QString name = freshName(folder, attempt);
        fd_.reset(::open(QFile::encodeName(name).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd_.valid()) {
            freshName_ = name;
        } else if (errno != EEXIST) {
            return;
        }
    }
    if (fd_.valid() && ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        fd_.reset();
        errno = error;
    }
}

NewFile::~NewFile() {
    if (!freshName_.isEmpty()) {
        ::unlink(QFile::encodeName(freshName_).constData());
    }
}

bool NewFile::fill(QByteArrayView bytes) {
    if (!writeAll(fd_.get(), bytes)) {
        return false;
    }
    reached("new file written");
    return syncData(fd_.get());
}

int NewFile::name(const QString& to, bool replace) {
    const QByteArray target = QFile::encodeName(to);
    int error = 0;
    if (freshName_.isEmpty()) {
        if (replace) {
            error = linkThenRename(openFilePath(fd_.get()), to);
        } else if (::linkat(AT_FDCWD, openFilePath(fd_.get()).constData(), AT_FDCWD,
                            target.constData(), AT_SYMLINK_FOLLOW) != 0) {
            error = errno;
        }
    } else {
        const QByteArray from = QFile::encodeName(freshName_);
        if (replace) {
            error = ::rename(from.constData(), target.constData()) == 0 ? 0 : errno;
        } else {
            error = ::link(from.constData(), target.constData()) == 0 ? 0 : errno;
        }
        if (error == 0) {
            if (!replace) {
                ::unlink(from.constData());
            }
            freshName_.clear();
        }
    }
    if (error == 0) {
        syncFolder(QFileInfo(to).absolutePath());
    }
    return error;
}

namespace {

bool sameFile(const struct stat& a, const QString& path) {
    struct stat b {};
    return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// A file under a fresh name, made by this user, that no running program holds locked.
bool isDeadNewFile(const QString& path) {
    struct stat info {};
    const Descriptor fd = openRegular(path, O_RDONLY | O_NOFOLLOW, &info);
    return fd.valid() && info.st_uid == ::geteuid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

// A second name of name or name~, under the backup link names of an older version.
bool isOldBackupLink(const QDir& folder, const QString& entry) {
    static const QRegularExpression link(QStringLiteral("^(.+)~\\.\\d+\\.\\d+$"));
    const QRegularExpressionMatch match = link.match(entry);
    struct stat info {};
    if (!match.hasMatch() ||
        ::lstat(QFile::encodeName(folder.filePath(entry)).constData(), &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_nlink < 2) {
        return false;
    }
    const QString base = folder.filePath(match.captured(1));
    return sameFile(info, base) || sameFile(info, base + QLatin1Char('~'));
}

}  // namespace

void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList({QStringLiteral(".tstwriter-*.tmp"), QStringLiteral("*~.*.*")},
                      QDir::Files | QDir::Hidden | QDir::System);
    bool removed = false;
    for (const QString& entry : entries) {
        const QString path = dir.filePath(entry);
        if ((isFreshName(entry) && isDeadNewFile(path)) || isOldBackupLink(dir, entry)) {
            removed = ::unlink(QFile::encodeName(path).constData()) == 0 || removed;
        }
    }
    if (removed) {
        syncFolder(folder);
    }
}

}  // namespace questionfile::disk
