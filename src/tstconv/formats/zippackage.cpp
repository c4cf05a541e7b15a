#include "zippackage.h"

#include "questionfile/disk.h"
#include "tstconv/formats/text.h"
#include "tstconv/formats/zipwriter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <set>
#include <tuple>

namespace formats {
namespace {

constexpr qint64 maxTotalBytes = maxUnpackedBytes;
constexpr qint64 maxEntries = 2'000'000;

struct ArchiveCloser {
    // Discarding closes the archive without writing anything and also releases the source it was
    // opened from.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A path that stays inside the package: relative, no "..", no drive, no
// backslash that another system would take for a folder.
bool isSafePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') ||
        path.contains(QChar(0)) || (path.size() > 1 && path.at(1) == u':')) {
        return false;
    }
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
    for (QStringView part : QStringView(path).split(u'/')) {
        if (part == u"..") {
            return false;
        }
    }
    return true;
}

QString zipError(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

constexpr int deflateLevel = Z_BEST_COMPRESSION;  // libzip's, whose packages these bytes are

// A deflate stream and its output room, made once for a run of files: a
// stream at level 9 takes some 400 KB to set up, and each file then takes
// exactly its deflated size, with no room left over between the files that
// the package keeps.
class Deflater {
public:
    Deflater() {
        ready_ = deflateInit2(&stream_, deflateLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ready_) {
            deflateEnd(&stream_);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The raw deflate stream of bytes, as a fresh stream makes it; nothing on failure. It
    // comes out a room at a time, so that a large file takes no room of its own size.
    std::optional<QByteArray> deflate(const QByteArray& bytes) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) {
            return std::nullopt;
        }
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        QByteArray out;
        int result = Z_OK;
        while (result == Z_OK) {
            stream_.next_out = reinterpret_cast<Bytef*>(room_.data());
            stream_.avail_out = static_cast<uInt>(room_.size());
            result = ::deflate(&stream_, Z_FINISH);
            const auto made = static_cast<qsizetype>(room_.size() - stream_.avail_out);
            if (out.isEmpty()) {
                out = QByteArray(room_.data(), made);  // most files: one room, exactly
            } else {
                out.append(room_.data(), made);
            }
        }
        if (result != Z_STREAM_END) {
            return std::nullopt;
        }
        out.squeeze();
        return out;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    std::vector<char> room_ = std::vector<char>(64 << 10);
};

void deflateFile(Deflater& deflater, PackedFile& file) {
    const QByteArray& bytes = file.bytes;
    std::optional<QByteArray> deflated = deflater.deflate(bytes);
    if (deflated) {
        file.deflated = std::move(*deflated);
        file.crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()),
                                              static_cast<uInt>(bytes.size())));
        file.bytes = QByteArray();  // what is deflated no longer needs its bytes
    }
}

// Lets the output of a stream into out through room until the stream has
// taken all its input (flush Z_NO_FLUSH) or ended (Z_FINISH); false on failure.
bool drain(z_stream& stream, std::vector<char>& room, QByteArray& out, int flush) {
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(room.data());
        stream.avail_out = static_cast<uInt>(room.size());
        const int result = ::deflate(&stream, flush);
        out.append(room.data(), static_cast<qsizetype>(room.size() - stream.avail_out));
        if (result == Z_STREAM_END || result == Z_STREAM_ERROR) {
            return result == Z_STREAM_END && flush == Z_FINISH;
        }
        if (stream.avail_out != 0) {
            return flush != Z_FINISH;  // a finish that did not end failed
        }
    }
}

// Whether the files stay within what readZip takes; error says why not.
bool withinReadBack(const std::vector<PackedFile>& files, QString* error) {
    qint64 total = 0;
    for (const PackedFile& file : files) {
        total += file.size;
        if (file.size > maxDocumentBytes || total > maxTotalBytes) {
            *error = beyondReadBack();
            return false;
        }
    }
    return true;
}

}  // namespace

QString beyondReadBack() {
    return QCoreApplication::translate("convert",
                                       "the package would hold more than the %1 MiB (%2 MiB a "
                                       "file) that tstconv reads back; convert the questions in "
                                       "parts")
        .arg(maxTotalBytes >> 20)
        .arg(maxDocumentBytes >> 20);
}

bool addPacked(ZipWriter& writer, const PackedFile& packed, bool first) {
    PackedFile file = packed;  // shared, not copied
    using Kind = ZipWriter::Kind;
    Kind kind = Kind::Deflated;
    if (file.size == 0) {
        kind = Kind::Empty;
    } else if (first && file.name == u"mimetype") {
        kind = Kind::Stored;  // as OpenDocument wants it
        file.crc =
            static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(file.bytes.constData()),
                                       static_cast<uInt>(file.bytes.size())));
    } else if (file.deflated.isEmpty()) {
        Deflater deflater;  // what packFiles left as it is
        deflateFile(deflater, file);
        if (file.deflated.isEmpty()) {
            return false;
        }
    }
    const QByteArray& data = kind == Kind::Deflated ? file.deflated : file.bytes;
    return writer.add(file.name.toUtf8(), kind, data, file.crc, file.size);
}

struct PackingFile::Stream {
    z_stream stream{};
    bool ready = false;
    std::vector<char> room = std::vector<char>(64 << 10);
};

PackingFile::PackingFile(QString name) : stream_(std::make_unique<Stream>()) {
    file_.name = std::move(name);
    stream_->ready = deflateInit2(&stream_->stream, deflateLevel, Z_DEFLATED, -MAX_WBITS,
                                  MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) == Z_OK;
}

PackingFile::~PackingFile() {
    if (stream_->ready) {
        deflateEnd(&stream_->stream);
    }
}

void PackingFile::add(QByteArrayView bytes) {
    z_stream& stream = stream_->stream;
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    file_.crc = static_cast<quint32>(crc32(file_.crc, data, static_cast<uInt>(bytes.size())));
    file_.size += bytes.size();
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream_->ready = stream_->ready && drain(stream, stream_->room, file_.deflated, Z_NO_FLUSH);
}

std::optional<PackedFile> PackingFile::finish() {
    if (!stream_->ready || !drain(stream_->stream, stream_->room, file_.deflated, Z_FINISH)) {
        return std::nullopt;
    }
    file_.deflated.squeeze();
    return std::move(file_);
}

namespace {

// Lays out the package of the files through put, in their order. False with
// why in *error; an empty one where put failed.
bool layOut(const std::vector<PackedFile>& files, const ZipWriter::Put& put, QString* error) {
    bool putFailed = false;
    ZipWriter writer([&](QByteArrayView bytes) { return put(bytes) || !(putFailed = true); });
    const auto failed = [&] {
        *error = putFailed
                     ? QString()
                     : QCoreApplication::translate("convert", "the package could not be made");
        return false;
    };
    for (size_t i = 0; i < files.size(); ++i) {
        if (!addPacked(writer, files[i], i == 0)) {
            return failed();
        }
    }
    return writer.finish() || failed();
}

}  // namespace

namespace {

// A file of a package as its directory gives it.
struct Entry {
    zip_uint64_t index = 0;
    QString name;
    zip_uint64_t size = 0;
};

// The bytes of the entry, or why they cannot be read.
QString readEntry(zip_t* archive, const Entry& entry, QByteArray* bytes) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, entry.index, 0));
    if (!file) {
        return QCoreApplication::translate("convert", "%1 in the package cannot be read: %2")
            .arg(entry.name, QString::fromLocal8Bit(zip_strerror(archive)));
    }
    *bytes = QByteArray(static_cast<qsizetype>(entry.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file.get(), bytes->data(), entry.size);
    char beyond = 0;
    // The data must be exactly as long as the directory says; reading to
    // the end also checks the CRC.
    if (read != static_cast<zip_int64_t>(entry.size) || zip_fread(file.get(), &beyond, 1) != 0) {
        *bytes = QByteArray();
        return QCoreApplication::translate("convert",
                                           "the size of %1 in the package does not match its data")
            .arg(entry.name);
    }
    return QString();
}

// The package opened again for reading, its directory already checked; nothing where it does
// not open.
std::unique_ptr<zip_t, ArchiveCloser> openArchive(const QByteArray& package) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(
        package.constData(), static_cast<zip_uint64_t>(package.size()), 0, &error);
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (source && !archive) {
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return archive;
}

// Runs of entries in their order, each of about an equal share of the
// bytes on the cores, none under a MiB: a small package is one run.
std::vector<std::pair<size_t, size_t>> runsOf(const std::vector<Entry>& entries) {
    zip_uint64_t total = 0;
    for (const Entry& entry : entries) {
        total += entry.size;
    }
    const auto threads =
        static_cast<zip_uint64_t>(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    const zip_uint64_t share = std::max<zip_uint64_t>(1 << 20, total / threads);
    std::vector<std::pair<size_t, size_t>> runs;
    zip_uint64_t held = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (runs.empty() || held >= share) {
            runs.emplace_back(k, k);
            held = 0;
        }
        ++runs.back().second;
        held += entries[k].size;
    }
    return runs;
}

}  // namespace

ZipContents readZip(const QByteArray& package) {
    ZipContents contents;
    auto fail = [&](const QString& why) {
        contents.files.clear();
        contents.error = why;
        return contents;
    };
    if (package.size() > maxTotalBytes) {
        return fail(QCoreApplication::translate("convert", "the package is larger than %1 MiB")
                        .arg(maxTotalBytes >> 20));
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(
        package.constData(), static_cast<zip_uint64_t>(package.size()), 0, &error);
    if (!source) {
        return fail(zipError(&error));
    }
    const std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_source_free(source);
        const QString why =
            QCoreApplication::translate("convert", "not a zip package: %1").arg(zipError(&error));
        zip_error_fini(&error);
        return fail(why);
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > maxEntries) {
        return fail(QCoreApplication::translate("convert", "the package holds too many files"));
    }
    // The directory first, as far as it is sound; what stops it is said
    // after what an earlier file's data says.
    std::vector<Entry> entries;
    std::set<QString> names;
    QString directoryError;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count && directoryError.isEmpty(); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            directoryError =
                QCoreApplication::translate("convert", "file %1 of the package cannot be read")
                    .arg(i + 1);
            break;
        }
        const QString name = QString::fromUtf8(stat.name);
        if (!isSafePath(name)) {
            directoryError = QCoreApplication::translate(
                                 "convert", "the package names a path outside itself: %1")
                                 .arg(name);
        } else if (name.endsWith(u'/')) {
            continue;  // a folder
        } else if (stat.size > static_cast<zip_uint64_t>(maxDocumentBytes) ||
                   (total += static_cast<qint64>(stat.size)) > maxTotalBytes) {
            directoryError = QCoreApplication::translate(
                                 "convert", "the files of the package are larger than %1 MiB")
                                 .arg(maxTotalBytes >> 20);
        } else if (!names.insert(name).second) {
            directoryError =
                QCoreApplication::translate("convert", "the package holds %1 twice").arg(name);
        } else {
            entries.push_back({static_cast<zip_uint64_t>(i), name, stat.size});
        }
    }
    // The files' data, a run of them to a core, each run with an archive of
    // its own over the same bytes (one archive reads one file at a time).
    std::vector<QByteArray> bytes(entries.size());
    std::vector<QString> errors(entries.size());
    const std::vector<std::pair<size_t, size_t>> runs = runsOf(entries);
    const auto readRun = [&](zip_t* reader, const std::pair<size_t, size_t>& run) {
        for (size_t k = run.first; k < run.second; ++k) {
            errors[k] = readEntry(reader, entries[k], &bytes[k]);
            if (!errors[k].isEmpty()) {
                return;  // what follows is never taken
            }
        }
    };
    if (runs.size() == 1) {
        readRun(archive.get(), runs.front());
    } else {
        std::vector<char> opened(runs.size());
        std::vector<size_t> indexes(runs.size());
        std::iota(indexes.begin(), indexes.end(), size_t{0});
        QtConcurrent::blockingMap(indexes, [&](size_t r) {
            const std::unique_ptr<zip_t, ArchiveCloser> reader = openArchive(package);
            opened[r] = reader != nullptr;
            if (reader) {
                readRun(reader.get(), runs[r]);
            }
        });
        // A run whose archive did not open is read with the package's own.
        for (size_t r = 0; r < runs.size(); ++r) {
            if (!opened[r]) {
                readRun(archive.get(), runs[r]);
            }
        }
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        if (!errors[k].isEmpty()) {
            return fail(errors[k]);
        }
        contents.files.emplace(entries[k].name, std::move(bytes[k]));
    }
    if (!directoryError.isEmpty()) {
        return fail(directoryError);
    }
    return contents;
}

std::vector<PackedFile> packFiles(std::vector<std::pair<QString, QByteArray>> files) {
    return packFiles(files.size(), [&files](size_t i) { return std::move(files[i]); });
}

std::vector<PackedFile> packFiles(size_t count, const MakeFile& make, QThreadPool* pool) {
    std::vector<PackedFile> packed(count);
    // Runs of files on all cores, each run with a stream of its own.
    constexpr size_t run = 8;
    std::vector<size_t> starts;
    for (size_t start = 0; start < count; start += run) {
        starts.push_back(start);
    }
    QtConcurrent::blockingMap(pool, starts, [&](size_t start) {
        Deflater deflater;
        for (size_t i = start; i < std::min(count, start + run); ++i) {
            PackedFile& file = packed[i];
            std::tie(file.name, file.bytes) = make(i);
            file.size = file.bytes.size();
            // OpenDocument wants its media type stored as it is; libzip stores an empty file.
            if (!file.bytes.isEmpty() && file.name != u"mimetype") {
                deflateFile(deflater, file);
            }
        }
    });
    return packed;
}

std::vector<std::unique_ptr<LaidOutFiles>> layOutFiles(size_t count, const MakeFile& make,
                                                       QThreadPool* pool) {
    constexpr size_t run = 8;
    std::vector<std::unique_ptr<LaidOutFiles>> runs((count + run - 1) / run);
    std::vector<size_t> starts;
    for (size_t start = 0; start < count; start += run) {
        starts.push_back(start);
    }
    QtConcurrent::blockingMap(pool, starts, [&](size_t start) {
        auto laidOut = std::make_unique<LaidOutFiles>();
        Deflater deflater;
        for (size_t i = start; i < std::min(count, start + run); ++i) {
            PackedFile file;
            std::tie(file.name, file.bytes) = make(i);
            file.size = file.bytes.size();
            if (!file.bytes.isEmpty()) {
                deflateFile(deflater, file);
            }
            laidOut->unpacked += file.size;
            laidOut->largest = std::max(laidOut->largest, file.size);
            laidOut->failed = laidOut->failed || !addPacked(laidOut->entries, file, false);
        }
        runs[start / run] = std::move(laidOut);
    });
    return runs;
}

std::optional<QByteArray> writeZip(std::vector<std::pair<QString, QByteArray>> files,
                                   QString* error) {
    return writePackedZip(packFiles(std::move(files)), error);
}

std::optional<QByteArray> writePackedZip(const std::vector<PackedFile>& files, QString* error) {
    if (!withinReadBack(files, error)) {
        return std::nullopt;
    }
    QByteArray package;
    const bool made = layOut(
        files,
        [&package](QByteArrayView bytes) {
            package.append(bytes);
            return true;
        },
        error);
    return made ? std::optional<QByteArray>(package) : std::nullopt;
}

}  // namespace formats
