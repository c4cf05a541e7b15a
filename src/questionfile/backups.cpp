#include "backups.h"

#include "disk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace questionfile::disk {
namespace {

// Room that numbered backups leave after the name: ".~" and "~" around any int.
constexpr qsizetype numberRoom = 13;

qsizetype bytesOf(const QString& name) { return QFile::encodeName(name).size(); }

// The name itself where room more bytes fit after it, else the name cut to fit with its tag.
QString fitted(const QString& name, qsizetype room) {
    const QByteArray whole = QFile::encodeName(name);
    if (whole.size() + room <= longestName) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension =
        dot > 0 && bytesOf(name.sliced(dot)) <= 16 ? name.sliced(dot) : QString();
    const QString tag =
        QLatin1Char('~') +
        QString::fromLatin1(
            QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex().left(8)) +
        extension;
    QString stem = name.chopped(extension.size());
    while (!stem.isEmpty() && bytesOf(stem) + bytesOf(tag) + room > longestName) {
        stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() ? 2 : 1);
    }
    return stem + tag;
}

QString besideFile(const QString& path, const QString& name) {
    return QFileInfo(path).dir().filePath(name);
}

// The names of the numbered backups of the file at path in its folder, by their numbers.
std::map<qint64, QString> numberedNames(const QString& path) {
    const QString stem = fitted(QFileInfo(path).fileName(), numberRoom);
    const QRegularExpression numbered(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(stem) + QStringLiteral("\\.~([1-9][0-9]{0,9})~")));
    // Every name, not a wildcard that a "[" in the name would spoil.
    const QStringList names = QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System | QDir::NoDotAndDotDot);
    std::map<qint64, QString> byNumber;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch()) {
            byNumber.emplace(match.captured(1).toLongLong(), name);
        }
    }
    return byNumber;
}

// One more than the highest number among the numbered backups of the file at path.
int nextNumber(const QString& path) {
    const std::map<qint64, QString> byNumber = numberedNames(path);
    const qint64 highest = byNumber.empty() ? 0 : byNumber.rbegin()->first;
    return static_cast<int>(std::min<qint64>(highest + 1, std::numeric_limits<int>::max()));
}

std::optional<struct stat> lstatOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

QByteArray bytesIn(const QString& path) {
    const Descriptor fd = openRegular(path, O_RDONLY);
    QFile file;
    if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    return file.readAll();
}

// Whether the two files hold the same bytes, as bytesIn of each tells it. They are compared
// a room at a time, not read whole into two copies; where one cannot be read that way, as
// bytesIn reads them.
bool sameBytes(const QString& a, const QString& b) {
    const Descriptor first = openRegular(a, O_RDONLY);
    const Descriptor second = openRegular(b, O_RDONLY);
    QFile one;
    QFile other;
    constexpr auto mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
    if (first.valid() && second.valid() &&
        one.open(first.get(), mode, QFileDevice::DontCloseHandle) &&
        other.open(second.get(), mode, QFileDevice::DontCloseHandle)) {
        constexpr qsizetype room = 64 * 1024;
        std::vector<char> oneRoom(room);
        std::vector<char> otherRoom(room);
        for (;;) {
            // A file's read gives as many bytes as asked for, fewer only at its end.
            const qint64 got = one.read(oneRoom.data(), room);
            const qint64 gotToo = other.read(otherRoom.data(), room);
            if (got < 0 || gotToo < 0) {
                break;
            }
            if (got != gotToo ||
                std::memcmp(oneRoom.data(), otherRoom.data(), static_cast<size_t>(got)) != 0) {
                return false;
            }
            if (got < room) {
                return true;
            }
        }
    }
    return bytesIn(a) == bytesIn(b);
}

// Whether the backup is a file of its own that holds bytes the file at path does not: a
// version that replacing the backup would lose.
bool holdsOtherBytes(const QString& backup, const QString& path) {
    const std::optional<struct stat> kept = lstatOf(backup);
    const std::optional<struct stat> file = lstatOf(path);
    if (!kept || !S_ISREG(kept->st_mode) || kept->st_size == 0) {
        return false;
    }
    if (file && file->st_dev == kept->st_dev && file->st_ino == kept->st_ino) {
        return false;
    }
    return !file || file->st_size != kept->st_size || !sameBytes(backup, path);
}

bool noHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV;
}

// Puts a copy of the file at from under to, whole or not at all: a new file beside to, synced,
// then named. For file systems that have no hard links. replace as for NewFile::name.
std::optional<BackupFailure> copyWhole(const QString& from, const QString& to, bool replace) {
    struct stat info {};
    const Descriptor old = openRegular(from, O_RDONLY, &info);
    if (!old.valid()) {
        return BackupFailure{to, errno};
    }
    const unsigned mode = info.st_mode & 07777;
    NewFile copy(QFileInfo(to).absolutePath(), mode);
    if (!copy.valid()) {
        return BackupFailure{to, errno};
    }
    // The copy is one read of a question file, which is small.
    QFile file;
    if (!file.open(old.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return BackupFailure{to, 0};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !copy.fill(bytes)) {
        return BackupFailure{to, 0};
    }
    ::fchmod(copy.fd(), mode);  // the umask does not narrow it
    if (const int error = copy.name(to, replace)) {
        return BackupFailure{to, error};
    }
    return std::nullopt;
}

// Gives the backup's file one more name, the next numbered backup's, never replacing one.
std::optional<BackupFailure> keepNumbered(const QString& backup, const QString& path) {
    const QByteArray from = QFile::encodeName(backup);
    for (int n = nextNumber(path), attempt = 0; attempt < 100; ++n, ++attempt) {
        const QString to = numberedBackupPath(path, n);
        const int error = hardLink(from, QFile::encodeName(to));
        if (error == 0) {
            syncFolder(QFileInfo(to).absolutePath());
            return std::nullopt;
        }
        if (noHardLinks(error)) {
            const std::optional<BackupFailure> failure = copyWhole(backup, to, false);
            if (!failure || failure->error != EEXIST) {
                return failure;
            }
        } else if (error != EEXIST) {
            return BackupFailure{to, error};
        }
        if (n == std::numeric_limits<int>::max()) {
            return BackupFailure{to, EEXIST};  // no number is left above it
        }
        // another instance kept one under that number meanwhile
    }
    return BackupFailure{numberedBackupPath(path, nextNumber(path)), EEXIST};
}

}  // namespace

QString backupPath(const QString& path) {
    return besideFile(path, fitted(QFileInfo(path).fileName(), 1) + QLatin1Char('~'));
}

QString numberedBackupPath(const QString& path, int n) {
    return besideFile(
        path, fitted(QFileInfo(path).fileName(), numberRoom) + QStringLiteral(".~%1~").arg(n));
}

QStringList numberedBackups(const QString& path) {
    QStringList paths;
    const std::map<qint64, QString> byNumber = numberedNames(path);
    for (auto kept = byNumber.rbegin(); kept != byNumber.rend(); ++kept) {
        paths.append(besideFile(path, kept->second));
    }
    return paths;
}

std::optional<BackupFailure> keepBackup(const QString& path) {
    const QString backup = backupPath(path);
    if (holdsOtherBytes(backup, path)) {
        if (std::optional<BackupFailure> failure = keepNumbered(backup, path)) {
            return failure;
        }
    }
    const int error = linkThenRename(QFile::encodeName(path), backup);
    if (noHardLinks(error)) {
        return copyWhole(path, backup, true);
    }
    if (error != 0) {
        return BackupFailure{backup, error};
    }
    return std::nullopt;
}

}  // namespace questionfile::disk
