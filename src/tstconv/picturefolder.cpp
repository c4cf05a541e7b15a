/*
 * Stages a conversion's pictures as unnamed files and names them only once all are written. The
 * constructor works out the folder and records in existed_ whether it was there, which decides in
 * later steps between adding to a folder and building a new one. A caller picks names with
 * takenNames and holds, calls stage for each picture and place once, writes the question file,
 * then calls settle on success or withdraw on failure. Locks on the list and the temporary folder
 * tell the two cleaning functions at the end which leftovers are still in use.
 */
#include "picturefolder.h"

#include "questionfile/reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace tstconv {
namespace {

namespace disk = questionfile::disk;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The folder open for its entries and locked, so that a running conversion's
// temporary folder is told from a killed one's; invalid when it is a link or
// another conversion holds it.
disk::Descriptor lockedFolder(const QString& path) {
    // O_NOFOLLOW makes the open fail on a link, and LOCK_NB makes a folder held elsewhere fail at
    // once instead of waiting. The lock lasts as long as the descriptor, so the caller has to keep
    // it.
    disk::Descriptor fd(
        ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        fd.reset();
    }
    return fd;
}

// Removes the regular files of the open folder, then the folder.
void removeFolder(const disk::Descriptor& folder, const QString& path) {
    // closedir closes the descriptor given to fdopendir, so that gets a duplicate and the caller's
    // stays open, with its lock, until the folder is gone.
    const int fd = ::dup(folder.get());
    DIR* entries = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (entries == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    // The entries "." and ".." and real subfolders are left alone; a subfolder makes the rmdir
    // below fail, so a folder holding one stays.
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
    // A plain rename would replace an empty folder of that name; with the flag the call fails with
    // EEXIST instead.
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: the name is looked at first.
    struct stat info {};
    // lstat counts a dangling link as a taken name too.
    if (::lstat(encoded(to).constData(), &info) == 0) {
        return EEXIST;
    }
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno;
}

// The first line of a list of pictures on their way, then the question file's name.
const QByteArray listHeading = "tstconv: pictures on their way to ";

// A file as the file system knows it, whatever the path that leads to it.
using FileId = std::pair<dev_t, ino_t>;

// The pictures the question file at path names, that are there; none where
// there is no such file, nothing where it cannot be read.
std::optional<std::set<FileId>> namedPictures(const QString& path) {
    // Device and inode are compared rather than names, so a picture counts as named however the
    // question file spells its path.
    std::set<FileId> named;
    QFile file(path);
    // An absent question file names nothing, so every listed picture may go; an unreadable one
    // gives no set at all, which stops the removal.
    if (!file.exists()) {
        return named;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    questionfile::readQuestionFile(file.readAll(), [&](questionfile::Question&& question, int) {
        struct stat info {};
        if (!question.picture.isEmpty() &&
            ::stat(encoded(QFileInfo(folder, question.picture).filePath()).constData(), &info) ==
                0) {
            named.emplace(info.st_dev, info.st_ino);
        }
    });
    return named;
}

}  // namespace

PictureFolder::PictureFolder(const QString& output) {
    const QFileInfo out(output);
    output_ = out.fileName();
    parent_ = out.absolutePath();
    // For /work/a.b.tst this gives /work/a.b.files, since only the last extension is dropped.
    path_ = QDir(parent_).filePath(out.completeBaseName() + QStringLiteral(".files"));
    struct stat info {};
    // With lstat a link under that name, even a dangling one, counts as there; refusal then turns
    // it down.
    existed_ = ::lstat(encoded(path_).constData(), &info) == 0;
    // Before its names are looked at: a killed conversion's pictures are no pictures to keep.
    if (existed_ && S_ISDIR(info.st_mode)) {
        removeKilledPictures(path_);
    }
}

std::optional<QString> PictureFolder::refusal() const {
    struct stat info {};
    if (::lstat(encoded(path_).constData(), &info) != 0) {
        // A missing folder is no obstacle, as place makes it.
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
    // The System filter brings in dangling links, which hold a name too. Lower case makes A.BMP
    // and a.bmp collide, as they do on Windows.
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
    // A different size settles it without reading the file.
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
    // A folder that is not there yet cannot take a file, so the file starts in the parent, where
    // place also makes the new folder.
    disk::NewFile file(existed_ ? path_ : parent_, 0666);
    if (!file.valid() || !file.fill(bytes)) {
        // A failure may leave errno at zero; EIO then gives the message a reason.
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
    // The names are given in folder, which is path_ or the temporary one. Messages and placed_ use
    // path_ throughout, since the temporary name is gone after the rename.
    QString folder = path_;
    disk::Descriptor lock;
    if (!existed_) {
        // A new folder under a temporary name, locked while it is filled.
        for (int attempt = 0; !lock.valid() && attempt < 100; ++attempt) {
            folder = disk::freshName(parent_);
            if (::mkdir(encoded(folder).constData(), 0777) == 0) {
                // Between mkdir and this lock another conversion's removePictureLeftovers can take
                // the folder for a leftover and remove it; the lock then fails and the loop tries
                // another name.
                lock = lockedFolder(folder);
            } else if (errno != EEXIST) {
                // Only a taken name is worth another try; a lack of permission, say, would meet
                // every name alike.
                break;
            }
        }
        if (!lock.valid()) {
            *error = QCoreApplication::translate("convert", "the folder %1 cannot be made: %2")
                         .arg(path_, systemReason(errno));
            return false;
        }
    }
    // No picture has a name yet, so on failure only a new folder needs removing.
    if (!writeList(folder, error)) {
        if (!existed_) {
            removeFolder(lock, folder);
        }
        return false;
    }
    for (auto& [name, file] : staged_) {
        const QString target = QDir(folder).filePath(name);
        if (const int why = file.name(target, false)) {
            *error = QCoreApplication::translate("convert", "the picture %1 cannot be written: %2")
                         .arg(QDir(path_).filePath(name), systemReason(why));
            // An existing folder may hold other pictures, so only the names given here are taken
            // back; a new one is cleared whole, with its list.
            existed_ ? removePlaced() : removeFolder(lock, folder);
            placed_.clear();
            settle();
            return false;
        }
        placed_ << QDir(path_).filePath(name);
        disk::reached("picture named");
    }
    staged_.clear();
    if (!existed_) {
        // If something has taken the name since the constructor looked, this fails with EEXIST
        // rather than mixing two folders.
        if (const int why = renameWhereFree(folder, path_)) {
            *error = QCoreApplication::translate("convert", "the folder %1 cannot be made: %2")
                         .arg(path_, systemReason(why));
            removeFolder(lock, folder);
            placed_.clear();
            // The list was removed with the folder, so closing it is enough.
            list_.reset();
            return false;
        }
        // Set only after the rename, so that withdraw removes the folder only where this object
        // made it.
        madeFolder_ = true;
        disk::syncFolder(parent_);
    }
    // The list is still held here: settle or withdraw has to follow to remove it.
    return true;
}

void PictureFolder::withdraw() {
    removePlaced();
    settle();
    // rmdir takes only an empty folder, so the pictures and the list go first; if anything else
    // has been put there meanwhile, the folder stays.
    if (madeFolder_) {
        ::rmdir(encoded(path_).constData());
        disk::syncFolder(parent_);
    }
    placed_.clear();
}

void PictureFolder::settle() {
    // The name goes before the lock does. The other way round, another conversion could find the
    // list unlocked and take it for a killed one's.
    if (list_) {
        ::unlink(encoded(listPath_).constData());
        list_.reset();
        disk::syncFolder(path_);
    }
}

bool PictureFolder::writeList(const QString& folder, QString* error) {
    // For quiz.tst with a.bmp and b.bmp the list has three lines: the heading ending in quiz.tst,
    // then a.bmp, then b.bmp.
    QByteArray list = listHeading + output_.toUtf8() + '\n';
    for (const auto& [name, file] : staged_) {
        list += name.toUtf8() + '\n';
    }
    disk::NewFile file(folder, 0600);
    const QString name = QFileInfo(disk::freshName(folder)).fileName();
    // The steps run in order and the first to fail gives the reason; zero means the list is
    // written and named.
    const int why = !file.valid()      ? errno
                    : !file.fill(list) ? (errno != 0 ? errno : EIO)
                                       : file.name(QDir(folder).filePath(name), false);
    if (why != 0) {
        *error = QCoreApplication::translate("convert", "the folder %1 cannot be written: %2")
                     .arg(path_, systemReason(why));
        return false;
    }
    list_.emplace(std::move(file));
    // Built on path_ although the list may still be in the temporary folder: the path holds once
    // that folder has been renamed.
    listPath_ = QDir(path_).filePath(name);
    return true;
}

void PictureFolder::removePlaced() {
    for (const QString& picture : placed_) {
        ::unlink(encoded(picture).constData());
    }
    if (!placed_.isEmpty()) {
        disk::syncFolder(path_);
    }
}

void removeKilledPictures(const QString& folder) {
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList({QStringLiteral(".tstwriter-*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        struct stat info {};
        const QString path = dir.filePath(entry);
        // The descriptor lives to the end of this pass and the lock with it, so two conversions
        // cannot work through one list at once.
        const disk::Descriptor fd = disk::openRegular(path, O_RDONLY | O_NOFOLLOW, &info);
        // A list that a running conversion holds is locked.
        if (!disk::isFreshName(entry) || !fd.valid() || info.st_uid != ::geteuid() ||
            info.st_size > (1 << 24) || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        QFile file;
        if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            continue;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (lines.isEmpty() || !lines.front().startsWith(listHeading)) {
            continue;  // no list of ours
        }
        const QString output = QString::fromUtf8(lines.front().mid(listHeading.size()));
        // The question file is looked for beside the folder: quiz.tst in the list of
        // /work/quiz.files means /work/quiz.tst. A name with a slash is treated like a file that
        // cannot be read.
        const std::optional<std::set<FileId>> named =
            output.contains(u'/')
                ? std::nullopt
                : namedPictures(QFileInfo(dir.absolutePath()).dir().filePath(output));
        // The pictures and the list both stay, so a later conversion can still deal with them.
        if (!named) {
            continue;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString name = QString::fromUtf8(lines[i]);
            // A listed name must be an entry of this very folder, so nothing outside it is
            // removed.
            if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") {
                continue;
            }
            const QByteArray picture = encoded(dir.filePath(name));
            struct stat pictureInfo {};
            // After a kill before the question file's rename, the old quiz.tst does not name the
            // new a.bmp, and it goes; after a kill behind the rename, quiz.tst names it, and only
            // the list goes.
            if (::lstat(picture.constData(), &pictureInfo) == 0 && S_ISREG(pictureInfo.st_mode) &&
                named->count({pictureInfo.st_dev, pictureInfo.st_ino}) == 0) {
                ::unlink(picture.constData());
            }
        }
        ::unlink(encoded(path).constData());
        disk::syncFolder(folder);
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
        // Without the lock the folder is left, as a running conversion may still be filling it.
        if (lock.valid()) {
            removeFolder(lock, path);
        }
    }
}

}  // namespace tstconv
