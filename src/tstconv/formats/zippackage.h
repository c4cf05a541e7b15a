#pragma once

#include "tstconv/formats/text.h"
#include "tstconv/formats/zipwriter.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A zip package read whole into memory with libzip, or made from files in
// memory, laid out as libzip lays them out (zipwriter.h). Reading refuses what
// a hostile package could do: a path that leaves the package, a name given
// twice, sizes beyond the limits or that the data does not bear out.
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
std::vector<PackedFile> packFiles(size_t count, const MakeFile& make,
                                  QThreadPool* pool = QThreadPool::globalInstance());

// Files made, deflated and laid out as the entries of a package on all cores,
// a run of them to a task: each run's bytes and its entries, which a package
// takes in their order (ZipWriter::append).
struct LaidOutFiles {
    LaidOutFiles() = default;
    LaidOutFiles(const LaidOutFiles&) = delete;
    LaidOutFiles& operator=(const LaidOutFiles&) = delete;

    QByteArray bytes;
    ZipWriter entries{[this](QByteArrayView laidOut) {
        bytes.append(laidOut);
        return true;
    }};
    qint64 unpacked = 0;  // the files' own bytes
    qint64 largest = 0;   // the largest file's
    bool failed = false;  // a file could not be laid out
};
std::vector<std::unique_ptr<LaidOutFiles>> layOutFiles(
    size_t count, const MakeFile& make, QThreadPool* pool = QThreadPool::globalInstance());

// A file deflated as its bytes come, a piece at a time, so that a file made
// in parts (a manifest that grows with each batch of items) is never held
// whole: the same deflated bytes and CRC as packFiles gives for the whole.
class PackingFile {
public:
    explicit PackingFile(QString name);
    ~PackingFile();
    PackingFile(const PackingFile&) = delete;
    PackingFile& operator=(const PackingFile&) = delete;

    // The file's next bytes.
    void add(QByteArrayView bytes);
    // The file, packed; nothing where it could not be deflated.
    std::optional<PackedFile> finish();

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    PackedFile file_;
};

// A package of the files in their order, with a fixed time stamp so that the
// same files always give the same bytes; nothing and an error on failure,
// also for files beyond what readZip takes, so that what is written can be
// read back. A first file named "mimetype" is stored uncompressed, as
// OpenDocument wants.
std::optional<QByteArray> writePackedZip(const std::vector<PackedFile>& files, QString* error);
std::optional<QByteArray> writeZip(std::vector<std::pair<QString, QByteArray>> files,
                                   QString* error);

// A packed file as the next entry of a package being laid out (the first
// one of the package where first); false when the package cannot take it.
bool addPacked(ZipWriter& writer, const PackedFile& file, bool first);

// Why a package beyond what readZip takes is not made.
QString beyondReadBack();

}  // namespace formats
