#include "disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace questionfile::disk {

void Descriptor::reset(int fd) noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

Descriptor openRegular(const QString& path, int flags, struct stat* info) {
    // The type is checked on the open descriptor, not on the path, so nothing can be swapped in
    // between the check and the use.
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

bool beginsFile(const QString& path, QByteArrayView bytes) {
    struct stat info {};
    const Descriptor fd = openRegular(path, O_RDONLY, &info);
    QFile file;
    if (!fd.valid() || info.st_size < bytes.size() ||
        !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return false;
    }
    return file.read(bytes.size()) == bytes;
}

bool writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // With 10 bytes to write and a first call that takes 4, done becomes 4 and the next call
        // offers the remaining 6.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        // A write of zero bytes sets no errno and would repeat forever, so it counts as a full
        // disk.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

bool syncData(int fd) { return ::fdatasync(fd) == 0; }

// Failure to open or sync the folder is not reported to the caller.
void syncFolder(const QString& folder) {
    const Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

namespace {

constexpr qsizetype randomLength = 16;

// 16 letters and digits from the system's random source: 80 bits, which no author types and
// no other run draws.
QString randomPart() {
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz234567";
    QString random;
    quint64 bits = QRandomGenerator::system()->generate64();
    for (qsizetype i = 0; i < randomLength; ++i) {
        if (i == 12) {
            bits = QRandomGenerator::system()->generate64();
        }
        random += QLatin1Char(digits[bits & 31]);
        bits >>= 5;
    }
    return random;
}

QString freshName(const QString& folder, const QString& random) {
    return QDir(folder).filePath(QStringLiteral(".tstwriter-") + random + QStringLiteral(".tmp"));
}

const QRegularExpression& freshPattern() {
    static const QRegularExpression fresh(QStringLiteral("^\\.tstwriter-([a-z2-7]{16})\\.tmp$"));
    return fresh;
}

bool hardLinksAllowed = true;

// Links from under a fresh name beside to, the first tried made of random, then renames it
// over to.
int linkThenRenameAs(const QByteArray& from, const QString& to, const QString& random) {
    const QString folder = QFileInfo(to).absolutePath();
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray link =
            QFile::encodeName(freshName(folder, attempt == 0 ? random : randomPart()));
        if (const int error = hardLink(from, link)) {
            if (error == EEXIST) {
                continue;
            }
            return error;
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

}  // namespace

int hardLink(const QByteArray& from, const QByteArray& to) {
    if (!hardLinksAllowed) {
        return EPERM;  // as FAT says
    }
    return ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

QString freshName(const QString& folder) { return freshName(folder, randomPart()); }

bool isFreshName(const QString& name) { return freshPattern().match(name).hasMatch(); }

int linkThenRename(const QByteArray& from, const QString& to) {
    return linkThenRenameAs(from, to, randomPart());
}

int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return errno;
    }
    // A file system that does not know the flag: the names are the program's own, made for
    // this process, so that nothing else takes to in between.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0) {
        return EEXIST;
    }
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

QByteArray openFilePath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

namespace {

bool namelessAllowed = true;
bool marksAllowed = true;
void (*momentHook)(const char*) = nullptr;

}  // namespace

void setNamelessFiles(bool allowed) { namelessAllowed = allowed; }

bool namelessFiles() { return namelessAllowed; }

void setHardLinks(bool allowed) { hardLinksAllowed = allowed; }

void setFileMarks(bool allowed) { marksAllowed = allowed; }

namespace {

// The extended attribute that marks a new file as the program's, holding its fresh name's
// random part: only a file the program made carries the very mark of its name.
constexpr char markAttribute[] = "user.tstwriter.new";

}  // namespace

void reached(const char* moment) {
    if (momentHook) {
        momentHook(moment);
    }
}

void setMomentHook(void (*hook)(const char*)) { momentHook = hook; }

NewFile::NewFile(const QString& folder, unsigned mode) : random_(randomPart()) {
    const QByteArray where = QFile::encodeName(folder);
    if (namelessAllowed) {
        fd_.reset(::open(where.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        // Without support the kernel or the file system says so in one of these ways.
        if (!fd_.valid() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return;
        }
    }
    for (int attempt = 0; !fd_.valid() && attempt < 10; ++attempt) {
        if (attempt > 0) {
            random_ = randomPart();
        }
        const QString name = freshName(folder, random_);
        fd_.reset(::open(QFile::encodeName(name).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd_.valid()) {
            freshName_ = name;
        } else if (errno != EEXIST) {
            return;
        }
    }
    if (!fd_.valid()) {
        return;
    }
    if (marksAllowed) {
        // Where the file system keeps no such attribute, a leftover is proven in other ways.
        ::fsetxattr(fd_.get(), markAttribute, random_.toLatin1().constData(), randomLength, 0);
    }
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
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
    return fill([bytes](int fd) { return writeAll(fd, bytes); });
}

bool NewFile::fill(const std::function<bool(int fd)>& write) {
    if (!write(fd_.get())) {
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
            error = linkThenRenameAs(openFilePath(fd_.get()), to, random_);
        } else {
            error = hardLink(openFilePath(fd_.get()), target);
        }
    } else {
        const QByteArray from = QFile::encodeName(freshName_);
        // A rename that replaces nothing needs no hard link, which FAT lacks.
        error = replace ? (::rename(from.constData(), target.constData()) == 0 ? 0 : errno)
                        : renameNoReplace(from, target);
        if (error == 0) {
            freshName_.clear();
        }
    }
    if (error == 0) {
        ::fremovexattr(fd_.get(), markAttribute);  // a named file is no leftover
        syncFolder(QFileInfo(to).absolutePath());
    }
    return error;
}

namespace {

// Far beyond a question file; a larger leftover is never read to prove it.
constexpr qint64 largestProvenByBytes = qint64(64) << 20;

// Whether the file open at fd carries the mark of the fresh name whose random part is random.
bool carriesMark(int fd, const QString& random) {
    char mark[randomLength + 1] = {};
    const ssize_t size = ::fgetxattr(fd, markAttribute, mark, sizeof mark);
    return size == randomLength && QLatin1StringView(mark, randomLength) == random;
}

// Whether the file open at fd holds bytes that are kept elsewhere.
bool heldElsewhere(int fd, const struct stat& info,
                   const std::function<bool(QByteArrayView)>& keptElsewhere) {
    if (!keptElsewhere || info.st_size > largestProvenByBytes) {
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError && keptElsewhere(bytes);
}

// A file under a fresh name that the program made, that a killed run left, and whose removal
// loses nothing.
bool isOwnLeftover(const QDir& dir, const QString& entry,
                   const std::function<bool(QByteArrayView)>& keptElsewhere) {
    const QRegularExpressionMatch fresh = freshPattern().match(entry);
    if (!fresh.hasMatch()) {
        return false;
    }
    struct stat info {};
    const Descriptor fd = openRegular(dir.filePath(entry), O_RDONLY | O_NOFOLLOW, &info);
    if (!fd.valid() || info.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return false;  // another's, or being written
    }
    return carriesMark(fd.get(), fresh.captured(1)) || heldElsewhere(fd.get(), info, keptElsewhere);
}

}  // namespace

void removeLeftovers(const QString& folder,
                     const std::function<bool(QByteArrayView bytes)>& keptElsewhere) {
    const QDir dir(folder);
    const QStringList entries = dir.entryList({QStringLiteral(".tstwriter-*.tmp")},
                                              QDir::Files | QDir::Hidden | QDir::System);
    bool removed = false;
    for (const QString& entry : entries) {
        if (isOwnLeftover(dir, entry, keptElsewhere)) {
            removed = ::unlink(QFile::encodeName(dir.filePath(entry)).constData()) == 0 || removed;
        }
    }
    if (removed) {
        syncFolder(folder);
    }
}

}  // namespace questionfile::disk
