#include "writer.h"

#include "outputbuffer.h"
#include "platform/codepage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace questionfile {
namespace {

QString cannotCreate(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
}

WriteResult failure(QString error) { return {false, std::move(error)}; }

WriteResult streamWriteError() { return failure(QStringLiteral("Stream write error")); }

// The whole file in Windows-1251, or nothing when some line cannot be written as it is.
std::optional<QByteArray> fileBytes(const QStringList& lines) {
    if (std::any_of(lines.begin(), lines.end(), holdsLineBreak)) {
        return std::nullopt;
    }
    if (lines.isEmpty()) {
        return QByteArray();
    }
    const QString crlf = QStringLiteral("\r\n");
    return codepage::encode(lines.join(crlf) + crlf);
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

WriteResult writeInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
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
