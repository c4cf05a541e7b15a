#include "outputbuffer.h"

#include "questionfile/codepage.h"
#include "questionfile/sha256.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace questionfile {
namespace {

const QByteArray lineEnd = QByteArrayLiteral("\r\n");

// What is read back of the records on disk at a time.
constexpr qsizetype chunkSize = 256 * 1024;

// A file without a name for the records, readable and writable by this user alone.
disk::Descriptor newKeptFile(const QString& folder) {
    if (!disk::namelessFiles()) {
        return {};  // a file under a name would be left behind by a kill
    }
    return disk::Descriptor(
        ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

bool writeAllAt(int fd, QByteArrayView bytes, qsizetype offset) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.data() + done,
                                         static_cast<size_t>(bytes.size() - done), offset + done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

bool holdsLineBreak(QStringView line) {
    return std::any_of(line.begin(), line.end(),
                       [](QChar c) { return codepage::isLineBreak(c.unicode()); });
}

void OutputBuffer::clear() {
    bytes_.clear();
    records_ = 0;
    completeEnd_ = 0;
    openRecord_.clear();
    lastRecord_.clear();
    completeHash_ = newHash();
    kept_.reset();
    keptBytes_ = 0;
    keptDigest_.clear();
    keepFailed_ = false;
}

void OutputBuffer::keepRecordsIn(const QString& folder) { keptFolder_ = folder; }

bool OutputBuffer::append(QStringView line) {
    if (!appendBytes(line)) {
        return false;
    }
    openRecord_.append(line.toString());
    return true;
}

bool OutputBuffer::appendBytes(QStringView line) {
    // A Windows-1251 character is one byte and one UTF-16 unit: the line takes exactly as many
    // bytes as it has units. The code page refuses CR and LF; the Unicode separators have no
    // byte in Windows-1251, so it refuses them too.
    const qsizetype start = bytes_.size();
    bytes_.resize(start + line.size() + lineEnd.size());
    char* out = bytes_.data() + start;
    if (!codepage::encodeLineInto(line, out)) {
        bytes_.resize(start);
        return false;
    }
    std::copy(lineEnd.begin(), lineEnd.end(), out + line.size());
    return true;
}

void OutputBuffer::endRecord() {
    const qsizetype start = completeSize() - keptBytes_;
    completeHash_->addData(QByteArrayView(bytes_).sliced(start));
    ++records_;
    completeEnd_ = size();
    lastRecord_ = std::exchange(openRecord_, {});
    keepOnDisk();
}

bool OutputBuffer::appendRecords(const QStringList& lines) {
    const qsizetype start = bytes_.size();
    for (const QString& line : lines) {
        if (!appendBytes(line)) {
            bytes_.resize(start);
            return false;
        }
    }
    // A long run's lines held once more as strings would take several times its bytes.
    openRecord_.clear();
    endRecord();
    return true;
}

// The bytes in memory are all complete when a record ends: they go to the file on disk whole,
// or stay whole in memory.
void OutputBuffer::keepOnDisk() {
    if (keptFolder_.isEmpty() || keepFailed_) {
        return;
    }
    if (!kept_.valid()) {
        kept_ = newKeptFile(keptFolder_);
        if (!kept_.valid()) {
            return;
        }
        Sha256::prepare();  // while the author types, not at the last press
    }
    if (!writeAllAt(kept_.get(), bytes_, keptBytes_)) {
        keepFailed_ = true;  // what a short write left after keptBytes_ is never read
        return;
    }
    keptBytes_ += bytes_.size();
    keptDigest_ = completeHash_->result();
    bytes_.clear();  // frees them: a recovered run's bytes come in one record
}

OutputBuffer::Written OutputBuffer::readKept(
    const std::function<bool(QByteArrayView bytes)>& take) const {
    if (keptBytes_ == 0) {
        return Written::done;
    }
    QFile file;
    if (!file.open(kept_.get(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle) ||
        !file.seek(0)) {
        return Written::changed;  // no longer readable
    }
    Sha256 hash;
    QByteArray chunk(std::min(chunkSize, keptBytes_), Qt::Uninitialized);
    for (qsizetype done = 0; done < keptBytes_;) {
        const qint64 read = file.read(chunk.data(), std::min(chunkSize, keptBytes_ - done));
        if (read <= 0) {
            return Written::changed;  // cut short, or no longer readable
        }
        const QByteArrayView bytes(chunk.constData(), read);
        hash.add(bytes);
        if (!take(bytes)) {
            return Written::failed;
        }
        done += read;
    }
    return hash.result() == keptDigest_ ? Written::done : Written::changed;
}

std::optional<QByteArray> OutputBuffer::fileBytes() const {
    QByteArray all;
    all.reserve(size());
    if (readKept([&all](QByteArrayView bytes) {
            all.append(bytes);
            return true;
        }) != Written::done) {
        return std::nullopt;
    }
    return all + bytes_;
}

std::optional<QByteArray> OutputBuffer::completeBytes() const {
    if (keptBytes_ == 0) {
        return QByteArray::fromRawData(bytes_.constData(), completeSize());
    }
    std::optional<QByteArray> all = fileBytes();
    if (all) {
        all->truncate(completeSize());
    }
    return all;
}

QByteArray OutputBuffer::completeDigest() const {
    // The hash goes on taking bytes after its result is read.
    return completeHash_->result().toHex();
}

OutputBuffer::Written OutputBuffer::writeComplete(int fd) const {
    const Written kept = readKept([fd](QByteArrayView bytes) { return disk::writeAll(fd, bytes); });
    if (kept != Written::done) {
        return kept;
    }
    const QByteArrayView rest = QByteArrayView(bytes_).first(completeSize() - keptBytes_);
    return disk::writeAll(fd, rest) ? Written::done : Written::failed;
}

QByteArray OutputBuffer::keptFile() const {
    return kept_.valid() ? disk::openFilePath(kept_.get()) : QByteArray();
}

std::unique_ptr<QCryptographicHash> OutputBuffer::newHash() {
    return std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
}

}  // namespace questionfile
