#pragma once

#include "tstconv/formats/text.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// A zip package read whole into memory, or made from files in memory into
// memory or straight to a file, with libzip. Reading refuses what a hostile
// package could do: a path that leaves the package, a name given twice, sizes
// beyond the limits or that the data does not bear out.
namespace formats {

// The most bytes the files of a package take unpacked, which readZip takes;
// each file also within maxDocumentBytes.
constexpr qint64 maxUnpackedBytes = 2 * maxDocumentBytes;

struct ZipContents {
    std::map<QString, QByteArray> files;  // by their path inside the package
    QString error;                        // empty when read
};

ZipContents readZip(const QByteArray& package);

// A file on its way into a package: deflated as libzip deflates it, its bytes
// let go, or where it is not deflated (empty, the media type, a failure), its
// bytes.
struct PackedFile {
    QString name;
    QByteArray bytes;
    QByteArray deflated;
    quint32 crc = 0;
    qint64 size = 0;  // unpacked
};

// The files deflated on all cores, in their order. A package of many files is
// made a batch at a time, so that it never holds all of them unpacked.
std::vector<PackedFile> packFiles(std::vector<std::pair<QString, QByteArray>> files);
// The same for files that make(i) makes, on all cores too, each deflated as
// soon as it is made: the i-th file's name and bytes, for i below count.
using MakeFile = std::function<std::pair<QString, QByteArray>(size_t)>;
std::vector<PackedFile> packFiles(size_t count, const MakeFile& make);

// A package of the files in their order, with a fixed time stamp so that the
// same files always give the same bytes; nothing and an error on failure,
// also for files beyond what readZip takes, so that what is written can be
// read back. A first file named "mimetype" is stored uncompressed, as
// OpenDocument wants.
std::optional<QByteArray> writePackedZip(const std::vector<PackedFile>& files, QString* error);
// The same package written straight to the new file open at fd as it is laid
// out, never held whole: its size, or nothing and an error, which is empty
// where the disk failed (errno then says how).
std::optional<qint64> writePackedZip(const std::vector<PackedFile>& files, int fd, QString* error);
std::optional<QByteArray> writeZip(std::vector<std::pair<QString, QByteArray>> files,
                                   QString* error);

}  // namespace formats
