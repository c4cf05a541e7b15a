#include "outputbuffer.h"

#include "questionfile/codepage.h"

#include <algorithm>

namespace questionfile {
namespace {

const QByteArray lineEnd = QByteArrayLiteral("\r\n");

// The lines of bytes that are whole lines of the buffer, each ended by CR LF.
QStringList linesOf(QByteArrayView bytes) {
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf(lineEnd, start);
        lines.append(codepage::decode(bytes.sliced(start, end - start).toByteArray()));
        start = end + lineEnd.size();
    }
    return lines;
}

}  // namespace

bool holdsLineBreak(QStringView line) {
    return std::any_of(line.begin(), line.end(),
                       [](QChar c) { return codepage::isLineBreak(c.unicode()); });
}

void OutputBuffer::clear() {
    bytes_.clear();
    recordEnds_.clear();
    completeHash_ = newHash();
}

bool OutputBuffer::append(QStringView line) {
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
    const qsizetype start = recordEnds_.empty() ? 0 : recordEnds_.back();
    completeHash_->addData(QByteArrayView(bytes_).sliced(start));
    recordEnds_.push_back(bytes_.size());
}

QByteArray OutputBuffer::completeBytes() const {
    const qsizetype end = recordEnds_.empty() ? 0 : recordEnds_.back();
    return QByteArray::fromRawData(bytes_.constData(), end);
}

QByteArray OutputBuffer::completeDigest() const {
    // The hash goes on taking bytes after its result is read.
    return completeHash_->result().toHex();
}

std::unique_ptr<QCryptographicHash> OutputBuffer::newHash() {
    return std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
}

QStringList OutputBuffer::lastRecordLines() const {
    if (recordEnds_.empty()) {
        return {};
    }
    const qsizetype start = recordEnds_.size() > 1 ? recordEnds_[recordEnds_.size() - 2] : 0;
    return linesOf(QByteArrayView(bytes_).sliced(start, recordEnds_.back() - start));
}

}  // namespace questionfile
