#include "disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace questionfile::disk {

void Descriptor::reset(int fd) noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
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

void syncFolderOf(const QString& path) { syncFolder(QFileInfo(path).absolutePath()); }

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
        if (::rename(link.constData(), QFile::encodeName(to).constData()) == 0) {
            return 0;
        }
        const int error = errno;
        ::unlink(link.constData());
        return error;
    }
    return EEXIST;
}

QByteArray openFilePath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

}  // namespace questionfile::disk
