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

// Lines go to the converter in parts of at most this many UTF-16 units, or of one longer line.
constexpr qsizetype partUnits = 8 * 1024;

// Converts part, lineCount lines each ended by CR LF, onto the end of bytes. False when the
// converter refuses a character, or when a line holds a CR or LF of its own: then the part has
// more of them than line ends. (The other line breaks, the Unicode line and paragraph
// separators, have no byte in Windows-1251, so the converter refuses them.) Counting the bytes
// of the part is far quicker than looking through each line for each of the four.
bool appendConverted(QByteArray& bytes, const QString& part, qsizetype lineCount) {
    const std::optional<QByteArray> converted = codepage::encode(part);
    if (!converted || std::count(converted->cbegin(), converted->cend(), '\r') != lineCount ||
        std::count(converted->cbegin(), converted->cend(), '\n') != lineCount) {
        return false;
    }
    bytes.append(*converted);
    return true;
}

// The whole file in Windows-1251, or nothing when some line cannot be written as it is. The
// lines are converted a part at a time into one array, sized once: a Windows-1251 character is
// one byte and one UTF-16 unit, so the file has no more bytes than its lines and line ends have
// units. So the file's bytes are held once, beside the lines, and never a copy of the whole
// text. A part ends at a line end, and a line end splits no character.
std::optional<QByteArray> fileBytes(const QStringList& lines) {
    qsizetype units = 0;
    for (const QString& line : lines) {
        units += line.size() + 2;
    }
    QByteArray bytes;
    bytes.reserve(units);
    QString part;
    part.reserve(partUnits);
    qsizetype partLines = 0;
    for (const QString& line : lines) {
        // A part grows past its room only for a line longer than the room.
        if (partLines > 0 && part.size() + line.size() + 2 > partUnits) {
            if (!appendConverted(bytes, part, partLines)) {
                return std::nullopt;
            }
            part.resize(0);  // keeps its room for the next part
            partLines = 0;
        }
        part.append(line).append(u'\r').append(u'\n');
        ++partLines;
    }
    if (partLines > 0 && !appendConverted(bytes, part, partLines)) {
        return std::nullopt;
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
