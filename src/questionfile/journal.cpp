#include "journal.h"

#include "backups.h"
#include "outputbuffer.h"
#include "replace.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace questionfile {
namespace {

const QByteArray formatLine = QByteArrayLiteral("tstwriter recovery journal 1\n");
const QByteArray fileKind = QByteArrayLiteral("file");
const QByteArray questionKind = QByteArrayLiteral("question");
const QByteArray writtenKind = QByteArrayLiteral("written");
// Far beyond any run an author makes; a larger file is no journal and is never read whole.
constexpr qint64 largestJournal = qint64(128) << 20;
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

// Applies one whole entry to contents; false when it makes no sense there, and contents stay
// as they were.
bool apply(const QByteArray& kind, const QByteArray& payload, JournalContents& contents) {
    if (kind == fileKind) {
        if (payload.isEmpty()) {
            return false;
        }
        contents.questionFile = QString::fromUtf8(payload);
        return true;
    }
    if (kind == writtenKind) {
        const qsizetype lineEnd = payload.indexOf('\n');
        const QList<QByteArray> fields = payload.first(std::max<qsizetype>(lineEnd, 0)).split(' ');
        bool counted = false;
        const qint64 size = fields.size() == 2 ? fields[0].toLongLong(&counted) : -1;
        if (lineEnd < 0 || !counted || size < 0 || fields[1].size() != 64) {
            return false;
        }
        contents.writtenFile = QString::fromUtf8(payload.sliced(lineEnd + 1));
        contents.writtenSize = size;
        contents.writtenHash = fields[1];
        return true;
    }
    if (contents.questionFile.isEmpty() || !payload.endsWith('\n')) {
        return false;
    }
    QList<QByteArray> lines = payload.split('\n');
    lines.removeLast();  // after the last line end
    QStringList record;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        record.append(QString::fromUtf8(lines[i]));
        if (holdsLineBreak(record.back())) {
            return false;
        }
    }
    contents.pictures.append(QString::fromUtf8(lines.front()));
    contents.lines += record;
    ++contents.questions;
    contents.writtenFile.clear();  // a write begun before this question did not hold it
    contents.writtenSize = -1;
    contents.writtenHash.clear();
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

const QString damagedName = QStringLiteral("damaged");
const QString declinedName = QStringLiteral("declined");

// A name in the folder aside (damaged, declined) of the journal folder that nothing has yet,
// for the file name: a journal set aside never replaces one set aside before.
template <typename Place>
QString placeAside(const QString& folder, const QString& asideName, const QString& name,
                   Place place) {
    const QString aside = QDir(folder).filePath(asideName);
    if (!makeFolder(aside)) {
        return {};
    }
    for (int n = 0; n < 100; ++n) {
        const QString to =
            QDir(aside).filePath(n == 0 ? name : name + QLatin1Char('.') + QString::number(n));
        const int error = place(to);
        if (error == 0) {
            syncFolder(aside);
            syncFolder(folder);
            return to;
        }
        if (error != EEXIST) {
            return {};
        }
    }
    return {};
}

// Moves the file called name out of the way of the starts to come, into the folder aside;
// where it went, or nothing.
QString moveAside(const QString& folder, const QString& name,
                  const QString& asideName = damagedName) {
    const QByteArray from = QFile::encodeName(QDir(folder).filePath(name));
    return placeAside(folder, asideName, name, [&](const QString& to) {
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                           RENAME_NOREPLACE) == 0
                   ? 0
                   : errno;
    });
}

// Keeps bytes, a damaged journal as it was, in the folder "damaged"; where, or nothing.
QString copyAside(const QString& folder, const QString& name, const QByteArray& bytes) {
    return placeAside(folder, damagedName, name, [&](const QString& to) {
        disk::NewFile copy(QDir(folder).filePath(damagedName), 0600);
        if (!copy.valid() || !copy.fill(bytes)) {
            return errno == EEXIST ? EIO : errno;
        }
        return copy.name(to, false);
    });
}

// Whether the file at path holds exactly what a write of size bytes with this SHA-256 gave it.
bool holdsWritten(const QString& path, qint64 size, const QByteArray& hash) {
    struct stat info {};
    const disk::Descriptor fd = disk::openRegular(path, O_RDONLY, &info);
    if (!fd.valid() || info.st_size != size) {
        return false;
    }
    QFile file;
    QCryptographicHash sum(QCryptographicHash::Sha256);
    return file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) &&
           sum.addData(&file) && sum.result().toHex() == hash;
}

// The question file's bytes that the journal's questions make, and their SHA-256 in hex digits;
// nothing when a line cannot be in a question file (a journal changed by hand).
std::optional<std::pair<qint64, QByteArray>> questionsDigest(const JournalContents& contents) {
    OutputBuffer buffer;
    for (const QString& line : contents.lines) {
        if (!buffer.append(line)) {
            return std::nullopt;
        }
    }
    return std::pair(buffer.bytes().size(),
                     QCryptographicHash::hash(buffer.bytes(), QCryptographicHash::Sha256).toHex());
}

// Whether the run was written: its question file holds what the last write was begun with, or
// the question file or one of its backups holds the journal's questions exactly (the journal
// could not be marked or removed, and later writes put the run into a backup).
bool wasWritten(const JournalContents& contents) {
    disk::reached("comparing with the question file");
    if (!contents.writtenFile.isEmpty() &&
        holdsWritten(contents.writtenFile, contents.writtenSize, contents.writtenHash)) {
        return true;
    }
    const std::optional<std::pair<qint64, QByteArray>> digest = questionsDigest(contents);
    if (!digest) {
        return false;
    }
    const QString replaced = disk::replacedFile(contents.questionFile);
    const QStringList kept = QStringList{contents.questionFile, disk::backupPath(replaced)} +
                             disk::numberedBackups(replaced);
    return std::any_of(kept.begin(), kept.end(), [&](const QString& path) {
        return holdsWritten(path, digest->first, digest->second);
    });
}

// How long a start waits for the look at a question file: one on a file system that no longer
// answers must not hold the window.
constexpr std::chrono::seconds writtenCheckLimit(2);

// wasWritten on a thread of its own, waited for up to the limit; a run whose question file
// does not answer in time counts as not written, and is offered. The thread, if stuck, ends
// with the program.
bool wasWrittenInTime(const JournalContents& contents) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> written = answer->get_future();
    std::thread([answer, contents] { answer->set_value(wasWritten(contents)); }).detach();
    return written.wait_for(writtenCheckLimit) == std::future_status::ready && written.get();
}

// Whether files can be removed from the folder and made in it.
bool folderTakesChanges(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// A file that a killed start or run left on its way to a journal's name (an older version made
// journals under "<name>.new"; where the state folder gives no file without a name, under a
// fresh name), and that no running program holds: it gets a journal's name, so that what it
// holds is offered like any journal.
void adoptLeftovers(const QString& folder) {
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList({QStringLiteral("*.journal.new"), QStringLiteral(".tstwriter-*.tmp")},
                      QDir::Files | QDir::Hidden);
    bool adopted = false;
    for (const QString& entry : entries) {
        const QString path = dir.filePath(entry);
        const disk::Descriptor fd(::open(QFile::encodeName(path).constData(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;  // being written
        }
        const QByteArray from = QFile::encodeName(path);
        if (entry.endsWith(QStringLiteral(".new"))) {
            const int error = disk::renameNoReplace(from, QFile::encodeName(path.chopped(4)));
            // Taken: the older version had named it, and not yet removed this name.
            adopted = error == 0 || (error == EEXIST && ::unlink(from.constData()) == 0) || adopted;
            continue;
        }
        const QString stem =
            QFileInfo(path).lastModified().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
            QStringLiteral("0-");
        int error = EEXIST;
        for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
            error = disk::renameNoReplace(
                from, QFile::encodeName(dir.filePath(stem + QString::number(attempt) + suffix)));
        }
        adopted = error == 0 || adopted;
    }
    if (adopted) {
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
            read.torn = true;  // in the entry's first line
            break;
        }
        const QList<QByteArray> fields = bytes.sliced(position, lineEnd - position).split(' ');
        bool counted = false;
        const qsizetype length = fields.size() == 3 ? fields[1].toLongLong(&counted) : 0;
        if (!counted || length < 0 ||
            (fields[0] != fileKind && fields[0] != questionKind && fields[0] != writtenKind)) {
            read.damaged = true;
            return read;
        }
        const qsizetype payloadStart = lineEnd + 1;
        if (length >= bytes.size() - payloadStart) {
            // Torn in the payload or before its line end, unless what is there is the whole
            // entry and only its length is wrong: a kill never leaves a payload that checks.
            const QByteArray rest = bytes.sliced(payloadStart);
            read.damaged = rest.endsWith('\n') && checksum(fields[0], rest.chopped(1)) == fields[2];
            read.torn = !read.damaged;
            break;
        }
        const QByteArray payload = bytes.sliced(payloadStart, length);
        if (bytes[payloadStart + length] != '\n' || checksum(fields[0], payload) != fields[2] ||
            !apply(fields[0], payload, read.contents)) {  // what came before stays
            read.damaged = true;
            return read;
        }
        position = payloadStart + length + 1;
        read.validLength = position;
    }
    return read;
}

namespace {

// A journal's bytes read back, with CR LF line ends undone where that gives more: nothing the
// program writes holds a carriage return, so they are a copy's doing. Whether they were.
ReadJournal readUndoingCopies(QByteArray& bytes, bool* undone) {
    ReadJournal read = readJournal(bytes);
    *undone = false;
    if (read.damaged && bytes.contains("\r\n")) {
        QByteArray lf = bytes;
        lf.replace("\r\n", "\n");
        ReadJournal again = readJournal(lf);
        if (again.contents.questions > read.contents.questions ||
            (!again.damaged && again.contents.questions == read.contents.questions)) {
            bytes = std::move(lf);
            *undone = true;
            return again;
        }
    }
    return read;
}

}  // namespace

std::optional<ReadJournal> readJournalFile(const QString& path) {
    struct stat info {};
    const disk::Descriptor fd = disk::openRegular(path, O_RDONLY | O_NOFOLLOW, &info);
    if (!fd.valid() || info.st_size > largestJournal) {
        return std::nullopt;
    }
    QByteArray bytes = readAll(fd.get());
    bool undone = false;
    return readUndoingCopies(bytes, &undone);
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

QString RecoveryJournal::damagedFolder() { return QDir(folder()).filePath(damagedName); }

QString RecoveryJournal::declinedFolder() { return QDir(folder()).filePath(declinedName); }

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
        ++questions_;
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
    questions_ = 0;
}

namespace {

// Removes the oldest declined runs beyond the newest that are kept. The names begin with the
// time the run began, so their order is the runs' order, whatever the clock says now; the run
// just declined, at to, is never one of them, though a clock set back gave it the oldest name.
void pruneDeclined(const QString& to) {
    const QString declined = QFileInfo(to).absolutePath();
    QStringList names = QDir(declined).entryList({QStringLiteral("*") + suffix + u'*'},
                                                 QDir::Files | QDir::Hidden, QDir::Name);
    names.removeOne(QFileInfo(to).fileName());
    bool removed = false;
    while (names.size() >= RecoveryJournal::declinedKept) {
        removed =
            ::unlink(QFile::encodeName(QDir(declined).filePath(names.takeFirst())).constData()) ==
                0 ||
            removed;
    }
    if (removed) {
        syncFolder(declined);
    }
}

}  // namespace

QString RecoveryJournal::decline() {
    QString to;
    if (fd_.valid()) {
        to = moveAside(QFileInfo(path_).absolutePath(), QFileInfo(path_).fileName(), declinedName);
        if (!to.isEmpty()) {
            pruneDeclined(to);
        }
    }
    fd_.reset();  // releases the lock
    path_.clear();
    questionFile_.clear();
    failed_ = false;
    questions_ = 0;
    return to;
}

bool RecoveryJournal::append(const QByteArray& bytes) {
    return disk::writeAll(fd_.get(), bytes) && disk::syncData(fd_.get());
}

void RecoveryJournal::markWriting(const QString& questionFile, qsizetype size,
                                  const QByteArray& sha256Hex) {
    if (fd_.valid() && !failed_) {
        const QByteArray payload =
            QByteArray::number(size) + ' ' + sha256Hex + '\n' + questionFile.toUtf8();
        failed_ = !append(entry(writtenKind, payload));
    }
}

// The file is made and filled without a name (or under a name that no start looks at), and
// takes its own name only once its first question is on disk: a start never finds it empty,
// and a kill before leaves nothing.
bool RecoveryJournal::create(const QByteArray& firstBytes) {
    const QString where = folder();
    if (!makeFolder(where)) {
        return false;
    }
    disk::NewFile file(where, 0600);
    if (!file.valid() || !file.fill(firstBytes)) {
        return false;
    }
    disk::reached("journal whole");
    const QString stem = QDir(where).filePath(
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
        QString::number(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + QLatin1Char('-') + QString::number(attempt) + suffix;
        const int error = file.name(name, false);
        if (error == EEXIST) {
            continue;  // a run of this process made in the same millisecond
        }
        if (error != 0) {
            return false;
        }
        fd_ = file.release();
        path_ = name;
        return true;
    }
    return false;
}

namespace {

// A journal file opened for reading, and for appending where it may be.
struct Opened {
    disk::Descriptor fd;
    bool writable = false;
};

// Opens the file at path only if it is a regular file of a size a journal can have: a pipe
// never blocks the start, a link never leads elsewhere, a huge file is never read.
std::optional<Opened> openJournal(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    Opened opened{disk::openRegular(path, O_RDWR | O_APPEND | O_NOFOLLOW, &info), true};
    if (!opened.fd.valid() && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        opened = {disk::openRegular(path, O_RDONLY | O_NOFOLLOW, &info), false};
    }
    if (!opened.fd.valid() || info.st_size > largestJournal) {
        return std::nullopt;
    }
    return opened;
}

}  // namespace

std::optional<RecoveryJournal::Found> RecoveryJournal::takeOverOldest(
    std::vector<SetAside>* setAside) {
    const QString where = folder();
    if (!QFileInfo(where).isDir()) {
        return std::nullopt;
    }
    adoptLeftovers(where);
    // The names begin with the time the run made them, so their order is the runs' order.
    const QStringList names = QDir(where).entryList(
        {QStringLiteral("*") + suffix}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    const auto putAside = [&](const QString& name) {
        const QString to = moveAside(where, name);
        if (setAside) {
            setAside->push_back({QDir(where).filePath(name), to});
        }
    };
    for (const QString& name : names) {
        const QString path = QDir(where).filePath(name);
        std::optional<Opened> opened = openJournal(path);
        if (!opened) {
            putAside(name);
            continue;
        }
        if (::flock(opened->fd.get(), LOCK_EX | LOCK_NB) != 0 ||
            !stillNamed(opened->fd.get(), path)) {
            continue;  // a live run of another instance, or gone meanwhile
        }
        const QByteArray original = readAll(opened->fd.get());
        QByteArray bytes = original;
        bool undone = false;
        const ReadJournal read = readUndoingCopies(bytes, &undone);
        const bool rewrite = undone || !opened->writable;
        const bool damaged = read.damaged || read.torn;
        RecoveryJournal journal(std::move(opened->fd), path);
        if (read.contents.questions == 0) {
            if (damaged) {
                journal.fd_.reset();
                putAside(name);
            } else {
                journal.remove();
            }
            continue;
        }
        const JournalContents& contents = read.contents;
        if (wasWrittenInTime(contents)) {
            journal.remove();  // only the journal's removal never came, or could not be done
            continue;
        }
        Found found{RecoveryJournal(), contents, {}, false, !folderTakesChanges(where)};
        if (damaged) {
            found.damagedCopy = copyAside(where, name, original);
            found.copyFailed = found.damagedCopy.isEmpty();
        }
        const QByteArray whole = bytes.first(read.validLength);
        if (found.copyFailed) {
            journal.failed_ = true;  // what follows the whole entries has no other copy
        } else if (rewrite || (damaged && ::ftruncate(journal.fd_.get(), read.validLength) != 0)) {
            disk::NewFile anew(where, 0600);
            if (anew.valid() && anew.fill(whole) && anew.name(path, true) == 0) {
                journal.fd_ = anew.release();
            } else {
                journal.failed_ = true;  // it can be read, but takes no more questions
            }
        }
        journal.questionFile_ = contents.questionFile;
        journal.questions_ = contents.questions;
        found.journal = std::move(journal);
        return found;
    }
    return std::nullopt;
}

}  // namespace questionfile
