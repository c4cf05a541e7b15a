#pragma once

#include "questionfile/disk.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace questionfile {

// Whether line holds anything that would end a line of the question file or of its reader:
// CR, LF, or the Unicode line and paragraph separators.
bool holdsLineBreak(QStringView line);

// The lines of the question file being built, in the order they were appended. Each line is
// made into its Windows-1251 bytes and CR LF the moment it is appended: the buffer holds the
// file as it will be written, and the final write only writes it. The lines are grouped into
// records, one a complete question. The bytes are held in memory, or, for a long run that
// asks for it, the complete records' bytes in a file without a name on disk.
class OutputBuffer {
public:
    // Empties the buffer; where records are kept on disk, the next record begins a new file.
    void clear();

    // From the next record that ends on, the complete records' bytes go to a file without a
    // name in folder and leave memory: a long run then holds no more than its open record.
    // A kill leaves nothing of that file behind. Where it cannot be made (no such folder yet,
    // a file system without files that have no name), the bytes stay in memory and the next
    // record tries again; where it cannot be written (a full disk), the bytes stay in memory
    // for the rest of the run, and what the file holds stays there. Nothing is lost either way.
    void keepRecordsIn(const QString& folder);

    // Adds line after the last one. A line holding a line break would split one line of a record
    // into two and shift everything after it, and a character without a Windows-1251 byte would
    // be lost on the way to the disk, so such a line is refused: the buffer stays as it was and
    // the result is false.
    [[nodiscard]] bool append(QStringView line);
    // The lines appended since the last record make one more record.
    void endRecord();
    // Appends lines of complete records that are kept elsewhere already (a run brought back
    // from its journal) and ends them as one record, whose lines are not kept: lastRecordLines()
    // is then empty. A line that append() would refuse leaves the buffer as it was, and the
    // result is false.
    [[nodiscard]] bool appendRecords(const QStringList& lines);

    qsizetype recordCount() const { return records_; }

    // The size of the file's bytes: every line appended, each ended by CR LF.
    qsizetype size() const { return keptBytes_ + bytes_.size(); }
    // The size of the complete records' bytes, without the lines appended after the last one.
    qsizetype completeSize() const { return completeEnd_; }
    // The file's bytes held in memory: all of them, unless records are kept on disk; then those
    // after the first keptBytes(), which the file on disk holds.
    const QByteArray& bytes() const { return bytes_; }
    qsizetype keptBytes() const { return keptBytes_; }
    // The file's bytes, all of them, read back from the disk where they are kept there; nothing
    // when that file no longer holds what was written to it.
    std::optional<QByteArray> fileBytes() const;
    // The same for the complete records only. Where nothing is kept on disk, they share the
    // buffer's memory: valid until the buffer next changes.
    std::optional<QByteArray> completeBytes() const;
    // The hex digits of the SHA-256 of the complete records' bytes, kept as each record ends,
    // so that no moment has to hash the whole file.
    QByteArray completeDigest() const;

    // How a write of the complete records ended.
    enum class Written {
        done,
        failed,   // the descriptor took them not all (errno says why)
        changed,  // the file that keeps them on disk no longer holds what was written to it
    };
    // Writes the complete records' bytes at fd's position. Those kept on disk are read back
    // and checked against the digest of what was written there; changed since, they make the
    // write fail, so that they never reach a question file unnoticed.
    Written writeComplete(int fd) const;

    // The path by which the file that keeps the records on disk can be opened; empty while
    // there is none.
    QByteArray keptFile() const;

    // The lines of the last complete record, as they were appended: what the journal keeps of
    // a question, without reading the bytes back.
    const QStringList& lastRecordLines() const { return lastRecord_; }

private:
    bool appendBytes(QStringView line);
    void keepOnDisk();
    Written readKept(const std::function<bool(QByteArrayView bytes)>& take) const;

    QByteArray bytes_;  // the bytes from keptBytes_ on
    qsizetype records_ = 0;
    qsizetype completeEnd_ = 0;  // where the last record's bytes end in the file
    QStringList openRecord_;     // the lines appended since the last record ended
    QStringList lastRecord_;
    // Held apart, so that a buffer can move: a buffer moved from is cleared before it is used.
    std::unique_ptr<QCryptographicHash> completeHash_ = newHash();

    QString keptFolder_;  // where records go; empty: they stay in memory
    disk::Descriptor kept_;
    qsizetype keptBytes_ = 0;  // the first bytes of the file, in kept_
    QByteArray keptDigest_;    // the SHA-256 of those bytes
    bool keepFailed_ = false;  // kept_ could not take a record: the rest stays in memory

    static std::unique_ptr<QCryptographicHash> newHash();
};

}  // namespace questionfile
