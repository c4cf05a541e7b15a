#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace questionfile {

// Whether line holds anything that would end a line of the question file or of its reader:
// CR, LF, or the Unicode line and paragraph separators.
bool holdsLineBreak(QStringView line);

// The lines of the question file being built, in the order they were appended. Each line is
// made into its Windows-1251 bytes and CR LF the moment it is appended, into one growing array:
// the buffer holds the file as it will be written, and the final write only writes it. The
// lines are grouped into records, one a complete question.
class OutputBuffer {
public:
    void clear();

    // Adds line after the last one. A line holding a line break would split one line of a record
    // into two and shift everything after it, and a character without a Windows-1251 byte would
    // be lost on the way to the disk, so such a line is refused: the buffer stays as it was and
    // the result is false.
    [[nodiscard]] bool append(QStringView line);
    // The lines appended since the last record make one more record.
    void endRecord();

    qsizetype recordCount() const { return static_cast<qsizetype>(recordEnds_.size()); }

    // The file's bytes: every line appended, each ended by CR LF.
    const QByteArray& bytes() const { return bytes_; }
    // The bytes of the complete records only, without the lines appended after the last one.
    // They share the buffer's memory: valid until the buffer next changes.
    QByteArray completeBytes() const;
    // The hex digits of the SHA-256 of completeBytes(), kept as each record ends, so that no
    // moment has to hash the whole file.
    QByteArray completeDigest() const;

    // The lines of the last complete record, as they were appended: what the journal keeps of
    // a question, without reading the bytes back.
    const QStringList& lastRecordLines() const { return lastRecord_; }

private:
    QByteArray bytes_;
    std::vector<qsizetype> recordEnds_;  // where each record's bytes end
    QStringList openRecord_;             // the lines appended since the last record ended
    QStringList lastRecord_;
    // Held apart, so that a buffer can move: a buffer moved from is cleared before it is used.
    std::unique_ptr<QCryptographicHash> completeHash_ = newHash();

    static std::unique_ptr<QCryptographicHash> newHash();
};

}  // namespace questionfile
