#include "outputbuffer.h"

#include "questionfile/codepage.h"

#include <algorithm>
#include <utility>

namespace questionfile {
namespace {

const QByteArray lineEnd = QByteArrayLiteral("\r\n");

}  // namespace

bool holdsLineBreak(QStringView line) {
    return std::any_of(line.begin(), line.end(),
                       [](QChar c) { return codepage::isLineBreak(c.unicode()); });
}

void OutputBuffer::clear() {
    bytes_.clear();
    recordEnds_.clear();
    openRecord_.clear();
    lastRecord_.clear();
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
    openRecord_.append(line.toString());
    return true;
}

void OutputBuffer::endRecord() {
    const qsizetype start = recordEnds_.empty() ? 0 : recordEnds_.back();
    completeHash_->addData(QByteArrayView(bytes_).sliced(start));
    recordEnds_.push_back(bytes_.size());
    lastRecord_ = std::exchange(openRecord_, {});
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

}  // namespace questionfile
