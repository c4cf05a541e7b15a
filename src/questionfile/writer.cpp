#include "writer.h"

#include "outputbuffer.h"
#include "platform/codepage.h"

#include <QFile>
#include <QSaveFile>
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

// The whole file in Windows-1251, or nothing when some line cannot be written as it is. A
// Windows-1251 character is one byte and one UTF-16 unit, so the file has exactly as many bytes
// as its lines and line ends have units: the bytes go straight into one array of that size,
// held once beside the lines. A line that holds a line end of its own is refused as the code
// page converts it. (The other line breaks, the Unicode line and paragraph separators, have no
// byte in Windows-1251, so the code page refuses them anyway.)
std::optional<QByteArray> fileBytes(const QStringList& lines) {
    qsizetype units = 0;
    for (const QString& line : lines) {
        units += line.size() + 2;
    }
    QByteArray bytes(units, Qt::Uninitialized);
    char* out = bytes.data();
    for (const QString& line : lines) {
        if (!codepage::encodeLineInto(line, out)) {
            return std::nullopt;
        }
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    return bytes;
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

// A device, a pipe or a socket: renaming a new file over it would put a plain file in its place.
bool isSpecialFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

// The bytes have left the program's buffers and, where the file can say, reached the disk: a
// full disk may only show in fsync.
bool flushedToDisk(QFileDevice& file) {
    return file.flush() && (::fsync(file.handle()) == 0 || errno == EINVAL);
}

bool writeAll(QFileDevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size() && flushedToDisk(file);
}

// Opens a device or pipe for writing without waiting: a pipe that nobody reads
// would otherwise hold the window for ever, and fails at once this way. The
// writes themselves wait as usual.
int openWithoutWaiting(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

WriteResult writeInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = openWithoutWaiting(path);
    if (fd < 0) {
        return failure(cannotCreate(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(cannotCreate(path, file.errorString()));
    }
    if (!writeAll(file, bytes)) {
        return streamWriteError();
    }
    file.close();
    return file.error() == QFileDevice::NoError ? WriteResult{true, {}} : streamWriteError();
}

WriteResult writeThroughSaveFile(const QString& path, const QByteArray& bytes) {
    // The bytes go to a temporary file beside the target, which replaces the target only once
    // every byte is written; a failure leaves the old file whole.
    QSaveFile file(path);
    // A folder that lets the author change the file but not add one beside it leaves no room for
    // the temporary file. Then the file is written in place rather than not at all; only there
    // can a failure part way leave the old content cut short.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return failure(cannotCreate(path, file.errorString()));
    }
    if (!writeAll(file, bytes)) {
        file.cancelWriting();
        return streamWriteError();
    }
    if (!file.commit()) {
        return failure(cannotCreate(path, file.errorString()));
    }
    return {true, {}};
}

}  // namespace

WriteResult writeQuestionFile(const QString& path, const QStringList& lines) {
    const std::optional<QByteArray> bytes = fileBytes(lines);
    if (!bytes) {
        return failure(cannotCreate(path, refusal(lines)));
    }
    return isSpecialFile(path) ? writeInPlace(path, *bytes) : writeThroughSaveFile(path, *bytes);
}

}  // namespace questionfile
