#include "picturefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tstconv {
namespace {

namespace disk = questionfile::disk;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The folder open for its entries and locked, so that a running conversion's
// temporary folder is told from a killed one's; invalid when it is a link or
// another conversion holds it.
disk::Descriptor lockedFolder(const QString& path) {
    disk::Descriptor fd(
        ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        fd.reset();
    }
    return fd;
}

// Removes the regular files of the open folder, then the folder.
void removeFolder(const disk::Descriptor& folder, const QString& path) {
    const int fd = ::dup(folder.get());
    DIR* entries = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (entries == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        struct stat info {};
        if (::fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
            ::unlinkat(folder.get(), entry->d_name, 0);
        }
    }
    ::closedir(entries);
    ::rmdir(encoded(path).constData());
}

// Gives the folder from the name to where nothing has it yet.
int renameWhereFree(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: the name is looked at first.
    struct stat info {};
    if (::lstat(encoded(to).constData(), &info) == 0) {
        return EEXIST;
    }
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno;
}

}  // namespace

PictureFolder::PictureFolder(const QString& output) {
    const QFileInfo out(output);
    parent_ = out.absolutePath();
    path_ = QDir(parent_).filePath(out.completeBaseName() + QStringLiteral(".files"));
    struct stat info {};
    existed_ = ::lstat(encoded(path_).constData(), &info) == 0;
}

std::optional<QString> PictureFolder::refusal() const {
    struct stat info {};
    if (::lstat(encoded(path_).constData(), &info) != 0) {
        return errno == ENOENT
                   ? std::nullopt
                   : std::optional<QString>(
                         QCoreApplication::translate(
                             "convert", "the folder of the pictures %1 cannot be read: %2")
                             .arg(path_, systemReason(errno)));
    }
    if (S_ISLNK(info.st_mode)) {
        return QCoreApplication::translate(
                   "convert",
                   "the folder of the pictures %1 is a symbolic link; pictures go only into a "
                   "real folder")
            .arg(path_);
    }
    if (!S_ISDIR(info.st_mode)) {
        return QCoreApplication::translate("convert",
                                           "the folder of the pictures %1 is not a folder")
            .arg(path_);
    }
    return std::nullopt;
}

QSet<QString> PictureFolder::takenNames() const {
    QSet<QString> names;
    if (!existed_) {
        return names;
    }
    const QStringList entries = QDir(path_).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        names.insert(entry.toLower());
    }
    return names;
}

bool PictureFolder::holds(const QString& name, const QByteArray& bytes) const {
    struct stat info {};
    const disk::Descriptor fd =
        disk::openRegular(QDir(path_).filePath(name), O_RDONLY | O_NOFOLLOW, &info);
    if (!fd.valid() || info.st_size != bytes.size()) {
        return false;
    }
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return false;
    }
    return file.readAll() == bytes;
}

bool PictureFolder::stage(const QString& name, const QByteArray& bytes, QString* error) {
    const QString target = QDir(path_).filePath(name);
    disk::NewFile file(existed_ ? path_ : parent_, 0666);
    if (!file.valid() || !file.fill(bytes)) {
        const int why = errno != 0 ? errno : EIO;
        *error = QCoreApplication::translate("convert", "the picture %1 cannot be written: %2")
                     .arg(target, systemReason(why));
        return false;
    }
    staged_.emplace_back(name, std::move(file));
    return true;
}

bool PictureFolder::place(QString* error) {
    if (staged_.empty()) {
        return true;
    }
    QString folder = path_;
    disk::Descriptor lock;
    if (!existed_) {
        // A new folder under a temporary name, locked while it is filled.
        for (int attempt = 0; !lock.valid() && attempt < 100; ++attempt) {
            folder = disk::freshName(parent_);
            if (::mkdir(encoded(folder).constData(), 0777) == 0) {
                lock = lockedFolder(folder);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (!lock.valid()) {
            *error = QCoreApplication::translate("convert", "the folder %1 cannot be made: %2")
                         .arg(path_, systemReason(errno));
            return false;
        }
    }
    for (auto& [name, file] : staged_) {
        const QString target = QDir(folder).filePath(name);
        if (const int why = file.name(target, false)) {
            *error = QCoreApplication::translate("convert", "the picture %1 cannot be written: %2")
                         .arg(QDir(path_).filePath(name), systemReason(why));
            existed_ ? removePlaced() : removeFolder(lock, folder);
            placed_.clear();
            return false;
        }
        placed_ << QDir(path_).filePath(name);
        disk::reached("picture named");
    }
    staged_.clear();
    if (!existed_) {
        if (const int why = renameWhereFree(folder, path_)) {
            *error = QCoreApplication::translate("convert", "the folder %1 cannot be made: %2")
                         .arg(path_, systemReason(why));
            removeFolder(lock, folder);
            placed_.clear();
            return false;
        }
        madeFolder_ = true;
        disk::syncFolder(parent_);
    }
    return true;
}

void PictureFolder::withdraw() {
    removePlaced();
    if (madeFolder_) {
        ::rmdir(encoded(path_).constData());
        disk::syncFolder(parent_);
    }
    placed_.clear();
}

void PictureFolder::removePlaced() {
    for (const QString& picture : placed_) {
        ::unlink(encoded(picture).constData());
    }
    if (!placed_.isEmpty()) {
        disk::syncFolder(path_);
    }
}

void removePictureLeftovers(const QString& folder) {
    const QDir dir(folder);
    const QStringList entries = dir.entryList({QStringLiteral(".tstwriter-*.tmp")},
                                              QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        const QString path = dir.filePath(entry);
        struct stat info {};
        if (!disk::isFreshName(entry) || ::lstat(encoded(path).constData(), &info) != 0 ||
            info.st_uid != ::geteuid()) {
            continue;
        }
        const disk::Descriptor lock = lockedFolder(path);
        if (lock.valid()) {
            removeFolder(lock, path);
        }
    }
}

}  // namespace tstconv
