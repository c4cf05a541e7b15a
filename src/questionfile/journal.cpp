#include "journal.h"

#include "outputbuffer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace questionfile {
namespace {

const QByteArray formatLine = QByteArrayLiteral("tstwriter recovery journal 1\n");
const QByteArray fileKind = QByteArrayLiteral("file");
const QByteArray questionKind = QByteArrayLiteral("question");
const QString suffix = QStringLiteral(".journal");

QByteArray checksum(const QByteArray& kind, const QByteArray& payload) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kind);
    hash.addData(QByteArrayView(" "));
    hash.addData(payload);
    return hash.result().toHex().left(16);
}

QByteArray entry(const QByteArray& kind, const QByteArray& payload) {
    return kind + ' ' + QByteArray::number(payload.size()) + ' ' + checksum(kind, payload) + '\n' +
           payload + '\n';
}

QByteArray fileEntry(const QString& questionFile) { return entry(fileKind, questionFile.toUtf8()); }

QByteArray questionEntry(const QStringList& lines, const QString& picture) {
    QByteArray payload = picture.toUtf8() + '\n';
    for (const QString& line : lines) {
        payload += line.toUtf8() + '\n';
    }
    return entry(questionKind, payload);
}

// Applies one whole entry to contents; false when it makes no sense there.
bool apply(const QByteArray& kind, const QByteArray& payload, JournalContents& contents) {
    if (kind == fileKind) {
        contents.questionFile = QString::fromUtf8(payload);
        return !contents.questionFile.isEmpty();
    }
    if (contents.questionFile.isEmpty() || !payload.endsWith('\n')) {
        return false;
    }
    QList<QByteArray> lines = payload.split('\n');
    lines.removeLast();  // after the last line end
    contents.pictures.append(QString::fromUtf8(lines.takeFirst()));
    for (const QByteArray& line : lines) {
        contents.lines.append(QString::fromUtf8(line));
        if (holdsLineBreak(contents.lines.back())) {
            return false;
        }
    }
    ++contents.questions;
    return true;
}

using disk::syncFolder;

// Makes folder and the folders above it that are missing, each only for its owner, and
// syncs the folder that holds each new one.
bool makeFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0) {
        syncFolder(QFileInfo(folder).absolutePath());
        return true;
    }
    if (errno == EEXIST) {
        return true;
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (errno != ENOENT || parent == folder || !makeFolder(parent)) {
        return false;
    }
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    syncFolder(parent);
    return true;
}

// The same file still has this name: another instance may have removed the journal between
// this one's open and its lock.
bool stillNamed(int fd, const QString& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

QByteArray readAll(int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    return file.readAll();
}

void moveAside(const QString& folder, const QString& name) {
    const QString aside = QDir(folder).filePath(QStringLiteral("damaged"));
    if (makeFolder(aside)) {
        ::rename(QFile::encodeName(QDir(folder).filePath(name)).constData(),
                 QFile::encodeName(QDir(aside).filePath(name)).constData());
        syncFolder(folder);
    }
}

}  // namespace

ReadJournal readJournal(const QByteArray& bytes) {
    ReadJournal read;
    if (!bytes.startsWith(formatLine)) {
        read.damaged = !formatLine.startsWith(bytes);  // else cut short in the first line
        return read;
    }
    qsizetype position = formatLine.size();
    read.validLength = position;
    while (position < bytes.size()) {
        const qsizetype lineEnd = bytes.indexOf('\n', position);
        if (lineEnd < 0) {
            break;  // torn in the entry's first line
        }
        const QList<QByteArray> fields = bytes.sliced(position, lineEnd - position).split(' ');
        bool counted = false;
        const qsizetype length = fields.size() == 3 ? fields[1].toLongLong(&counted) : 0;
        if (!counted || length < 0 || (fields[0] != fileKind && fields[0] != questionKind)) {
            read.damaged = true;
            return read;
        }
        const qsizetype payloadStart = lineEnd + 1;
        if (length >= bytes.size() - payloadStart) {
            break;  // torn in the payload or before its line end
        }
        const QByteArray payload = bytes.sliced(payloadStart, length);
        if (bytes[payloadStart + length] != '\n' || checksum(fields[0], payload) != fields[2] ||
            !apply(fields[0], payload, read.contents)) {
            read.damaged = true;
            return read;
        }
        position = payloadStart + length + 1;
        read.validLength = position;
    }
    return read;
}

RecoveryJournal::RecoveryJournal(disk::Descriptor fd, QString path)
    : fd_(std::move(fd)), path_(std::move(path)) {}

QString RecoveryJournal::folder() {
    // A relative path is no valid state folder: it would depend on where the program starts.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return QDir::cleanPath(state + QStringLiteral("/tstwriter"));
}

bool RecoveryJournal::addQuestion(const QString& questionFile, const QStringList& lines,
                                  const QString& picture) {
    if (failed_) {
        return false;
    }
    QByteArray bytes;
    if (questionFile != questionFile_) {
        bytes += fileEntry(questionFile);
    }
    bytes += questionEntry(lines, picture);
    const bool kept = fd_.valid() ? append(bytes) : create(formatLine + bytes);
    if (kept) {
        questionFile_ = questionFile;
    }
    failed_ = !kept;
    return kept;
}

void RecoveryJournal::setQuestionFile(const QString& questionFile) {
    if (fd_.valid() && !failed_ && questionFile != questionFile_) {
        failed_ = !append(fileEntry(questionFile));
        questionFile_ = questionFile;
    }
}

void RecoveryJournal::remove() {
    if (fd_.valid()) {
        ::unlink(QFile::encodeName(path_).constData());
        fd_.reset();  // releases the lock
    }
    path_.clear();
    questionFile_.clear();
    failed_ = false;
}

bool RecoveryJournal::append(const QByteArray& bytes) {
    return disk::writeAll(fd_.get(), bytes) && disk::syncData(fd_.get());
}

// The file is made and filled under a name that no start looks at, and takes its own name
// only once its first question is on disk: a start never finds it empty.
bool RecoveryJournal::create(const QByteArray& firstBytes) {
    const QString where = folder();
    if (!makeFolder(where)) {
        return false;
    }
    const QString stem = QDir(where).filePath(
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
        QString::number(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + QLatin1Char('-') + QString::number(attempt) + suffix;
        const QString making = name + QStringLiteral(".new");
        disk::Descriptor fd(::open(QFile::encodeName(making).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600));
        if (!fd.valid() && errno == EEXIST) {
            continue;
        }
        if (!fd.valid()) {
            return false;
        }
        const bool filled = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
                            disk::writeAll(fd.get(), firstBytes) && disk::syncData(fd.get());
        const bool named = filled && ::link(QFile::encodeName(making).constData(),
                                            QFile::encodeName(name).constData()) == 0;
        const bool nameTaken = filled && !named && errno == EEXIST;
        ::unlink(QFile::encodeName(making).constData());
        if (!named) {
            if (nameTaken) {
                continue;  // a run of this process made in the same millisecond
            }
            return false;
        }
        syncFolder(where);
        fd_ = std::move(fd);
        path_ = name;
        return true;
    }
    return false;
}

std::optional<RecoveryJournal::Found> RecoveryJournal::takeOverOldest() {
    const QString where = folder();
    // The names begin with the time the run made them, so their order is the runs' order.
    const QStringList names =
        QDir(where).entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(where).filePath(name);
        disk::Descriptor fd(
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC));
        if (!fd.valid()) {
            continue;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd.get(), path)) {
            continue;  // a live run of another instance, or gone meanwhile
        }
        const ReadJournal read = readJournal(readAll(fd.get()));
        RecoveryJournal journal(std::move(fd), path);
        if (read.damaged) {
            journal.fd_.reset();
            moveAside(where, name);
            continue;
        }
        if (read.contents.questions == 0) {
            journal.remove();
            continue;
        }
        if (::ftruncate(journal.fd_.get(), read.validLength) != 0) {
            continue;  // cannot drop its torn end: it stays for a start that can
        }
        journal.questionFile_ = read.contents.questionFile;
        return Found{std::move(journal), read.contents};
    }
    return std::nullopt;
}

}  // namespace questionfile
