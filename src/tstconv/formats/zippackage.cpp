#include "zippackage.h"

#include "questionfile/disk.h"
#include "tstconv/formats/text.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <tuple>

namespace formats {
namespace {

constexpr qint64 maxTotalBytes = maxUnpackedBytes;
constexpr qint64 maxEntries = 2'000'000;

struct ArchiveCloser {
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
    for (QStringView part : QStringView(path).split(u'/')) {
        if (part == u"..") {
            return false;
        }
    }
    return true;
}

QString zipError(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

// An entry deflated before it is added, so that the entries of a package are
// compressed on all cores at once while libzip lays out the package itself.
// The stream is the one libzip makes (raw deflate at its default level 9 and
// memory level 9), so the package's bytes are the same either way. libzip
// reads it through deflatedSource.
struct DeflatedSource {
    const PackedFile* file = nullptr;
    qsizetype readAt = 0;
    zip_error_t error{};
};

constexpr int libzipLevel = Z_BEST_COMPRESSION;
// The general purpose bits 1 and 2 that libzip sets for that level.
constexpr zip_uint16_t maximumCompressionFlag = 1 << 1;

// A deflate stream and its output room, made once for a run of files: a
// stream at level 9 takes some 400 KB to set up, and each file then takes
// exactly its deflated size, with no room left over between the files that
// the package keeps.
class Deflater {
public:
    Deflater() {
        ready_ = deflateInit2(&stream_, libzipLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ready_) {
            deflateEnd(&stream_);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The raw deflate stream of bytes, as a fresh stream makes it; nothing on failure.
    std::optional<QByteArray> deflate(const QByteArray& bytes) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) {
            return std::nullopt;
        }
        room_.resize(deflateBound(&stream_, static_cast<uLong>(bytes.size())));
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        stream_.next_out = room_.data();
        stream_.avail_out = static_cast<uInt>(room_.size());
        if (::deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
            return std::nullopt;
        }
        return QByteArray(reinterpret_cast<const char*>(room_.data()),
                          static_cast<qsizetype>(stream_.total_out));
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    std::vector<Bytef> room_;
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

// libzip's view of a deflated entry: data already compressed, with its size,
// crc and method, which libzip copies as it is.
zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* entry = static_cast<DeflatedSource*>(state);
    const PackedFile& file = *entry->file;
    switch (command) {
        case ZIP_SOURCE_OPEN:
            entry->readAt = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const auto n = static_cast<qsizetype>(std::min<zip_uint64_t>(
                length, static_cast<zip_uint64_t>(file.deflated.size() - entry->readAt)));
            std::memcpy(data, file.deflated.constData() + entry->readAt, static_cast<size_t>(n));
            entry->readAt += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = static_cast<zip_uint64_t>(file.size);
            stat->comp_size = static_cast<zip_uint64_t>(file.deflated.size());
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->crc = file.crc;
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            auto* attributes = static_cast<zip_file_attributes_t*>(data);
            zip_file_attributes_init(attributes);
            attributes->valid = ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
            attributes->general_purpose_bit_flags = maximumCompressionFlag;
            attributes->general_purpose_bit_mask = 0x0006;
            return sizeof(zip_file_attributes_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&entry->error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            zip_error_set(&entry->error, ZIP_ER_INTERNAL, 0);
            return -1;
    }
}

// The file's data as libzip takes it: deflated already where that worked,
// else the bytes themselves for libzip to compress.
zip_source_t* fileSource(zip_t* archive, const PackedFile& file, DeflatedSource& source) {
    if (file.deflated.isEmpty()) {
        return zip_source_buffer(archive, file.bytes.constData(),
                                 static_cast<zip_uint64_t>(file.bytes.size()), 0);
    }
    source.file = &file;
    zip_error_init(&source.error);
    return zip_source_function(archive, deflatedSource, &source);
}

// Whether the files stay within what readZip takes; error says why not.
bool withinReadBack(const std::vector<PackedFile>& files, QString* error) {
    qint64 total = 0;
    for (const PackedFile& file : files) {
        total += file.size;
        if (file.size > maxDocumentBytes || total > maxTotalBytes) {
            *error = QCoreApplication::translate(
                         "convert",
                         "the package would hold more than the %1 MiB (%2 MiB a file) that "
                         "tstconv reads back; convert the questions in parts")
                         .arg(maxTotalBytes >> 20)
                         .arg(maxDocumentBytes >> 20);
            return false;
        }
    }
    return true;
}

// The package written to a file as libzip lays it out: what it writes is kept
// until a megabyte has come, and written then, so that the file takes few
// large writes; libzip's going back to complete an entry's header lands in
// what is kept, or is written where it goes.
struct FileSink {
    int fd = -1;
    std::vector<char> kept;  // the bytes from offset `base` on, not written yet
    qint64 base = 0;
    qint64 at = 0;   // where libzip writes next
    qint64 end = 0;  // the file's size so far
    int diskError = 0;
    zip_error_t error{};

    static constexpr size_t flushBytes = 1 << 20;

    bool flush() {
        if (!kept.empty() &&
            (::lseek(fd, base, SEEK_SET) != base ||
             !questionfile::disk::writeAll(
                 fd, QByteArrayView(kept.data(), static_cast<qsizetype>(kept.size()))))) {
            diskError = errno != 0 ? errno : EIO;
            zip_error_set(&error, ZIP_ER_WRITE, diskError);
            return false;
        }
        base += static_cast<qint64>(kept.size());
        kept.clear();
        return true;
    }

    zip_int64_t write(const char* data, zip_uint64_t length) {
        const qint64 keptEnd = base + static_cast<qint64>(kept.size());
        if (at < base || at > keptEnd) {
            if (!flush()) {
                return -1;
            }
            base = at;
        }
        const auto offset = static_cast<size_t>(at - base);
        const size_t over = std::min<size_t>(length, kept.size() - offset);
        std::memcpy(kept.data() + offset, data, over);
        kept.insert(kept.end(), data + over, data + length);
        at += static_cast<qint64>(length);
        end = std::max(end, at);
        if (kept.size() >= flushBytes && at == base + static_cast<qint64>(kept.size())) {
            if (!flush()) {
                return -1;
            }
        }
        return static_cast<zip_int64_t>(length);
    }
};

// libzip's view of the file: an empty archive to begin with, which takes writes.
zip_int64_t fileSink(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* sink = static_cast<FileSink*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_REMOVE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
            return 0;
        case ZIP_SOURCE_SEEK:
            return zip_source_seek_compute_offset(0, 0, data, length, &sink->error) < 0 ? -1 : 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = 0;
            stat->valid = ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_BEGIN_WRITE:
            sink->kept.reserve(FileSink::flushBytes + (64 << 10));
            sink->base = sink->at = sink->end = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            return sink->write(static_cast<const char*>(data), length);
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t at = zip_source_seek_compute_offset(
                static_cast<zip_uint64_t>(sink->at), static_cast<zip_uint64_t>(sink->end), data,
                length, &sink->error);
            if (at < 0) {
                return -1;
            }
            sink->at = at;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return sink->at;
        case ZIP_SOURCE_COMMIT_WRITE:
            return sink->flush() ? 0 : -1;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&sink->error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        default:
            zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// Lays out the package of the files into destination, a source that takes
// writes, which stays the caller's to free.
bool layOut(const std::vector<PackedFile>& files, zip_source_t* destination, QString* error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_t* archive = zip_open_from_source(destination, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        *error = zipError(&zerror);
        zip_error_fini(&zerror);
        return false;
    }
    zip_source_keep(destination);
    // 1 January 2000: zip time stamps begin in 1980, and a fixed one keeps
    // the bytes the same.
    constexpr time_t stamp = 946684800;
    std::vector<DeflatedSource> sources(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        zip_source_t* data = fileSource(archive, files[i], sources[i]);
        const zip_int64_t index =
            data ? zip_file_add(archive, files[i].name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8)
                 : -1;
        if (index < 0) {
            if (data) {
                zip_source_free(data);
            }
            *error = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), stamp, 0);
        if (index == 0 && files[i].name == u"mimetype") {
            zip_set_file_compression(archive, 0, ZIP_CM_STORE, 0);
        }
    }
    if (zip_close(archive) != 0) {
        *error = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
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
    std::unique_ptr<zip_t, ArchiveCloser> archive(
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
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            return fail(
                QCoreApplication::translate("convert", "file %1 of the package cannot be read")
                    .arg(i + 1));
        }
        const QString name = QString::fromUtf8(stat.name);
        if (!isSafePath(name)) {
            return fail(QCoreApplication::translate("convert",
                                                    "the package names a path outside itself: %1")
                            .arg(name));
        }
        if (name.endsWith(u'/')) {
            continue;  // a folder
        }
        if (stat.size > static_cast<zip_uint64_t>(maxDocumentBytes) ||
            (total += static_cast<qint64>(stat.size)) > maxTotalBytes) {
            return fail(QCoreApplication::translate(
                            "convert", "the files of the package are larger than %1 MiB")
                            .arg(maxTotalBytes >> 20));
        }
        if (contents.files.count(name) != 0) {
            return fail(
                QCoreApplication::translate("convert", "the package holds %1 twice").arg(name));
        }
        std::unique_ptr<zip_file_t, FileCloser> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
        if (!file) {
            return fail(
                QCoreApplication::translate("convert", "%1 in the package cannot be read: %2")
                    .arg(name, QString::fromLocal8Bit(zip_strerror(archive.get()))));
        }
        QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file.get(), bytes.data(), stat.size);
        char beyond = 0;
        // The data must be exactly as long as the directory says; reading to
        // the end also checks the CRC.
        if (read != static_cast<zip_int64_t>(stat.size) || zip_fread(file.get(), &beyond, 1) != 0) {
            return fail(QCoreApplication::translate(
                            "convert", "the size of %1 in the package does not match its data")
                            .arg(name));
        }
        contents.files.emplace(name, std::move(bytes));
    }
    return contents;
}

std::vector<PackedFile> packFiles(std::vector<std::pair<QString, QByteArray>> files) {
    return packFiles(files.size(), [&files](size_t i) { return std::move(files[i]); });
}

std::vector<PackedFile> packFiles(size_t count, const MakeFile& make) {
    std::vector<PackedFile> packed(count);
    // Runs of files on all cores, each run with a stream of its own.
    constexpr size_t run = 8;
    std::vector<size_t> starts;
    for (size_t start = 0; start < count; start += run) {
        starts.push_back(start);
    }
    QtConcurrent::blockingMap(starts, [&](size_t start) {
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

std::optional<QByteArray> writeZip(std::vector<std::pair<QString, QByteArray>> files,
                                   QString* error) {
    return writePackedZip(packFiles(std::move(files)), error);
}

std::optional<QByteArray> writePackedZip(const std::vector<PackedFile>& files, QString* error) {
    if (!withinReadBack(files, error)) {
        return std::nullopt;
    }
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!buffer) {
        *error = zipError(&zerror);
        return std::nullopt;
    }
    QByteArray package;
    if (layOut(files, buffer, error)) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
            package.resize(static_cast<qsizetype>(stat.size));
            const zip_int64_t read = zip_source_read(buffer, package.data(), stat.size);
            zip_source_close(buffer);
            if (read != static_cast<zip_int64_t>(stat.size)) {
                package.clear();
            }
        }
        if (package.isEmpty()) {
            *error = QCoreApplication::translate("convert", "the package could not be made");
        }
    }
    zip_source_free(buffer);
    if (package.isEmpty()) {
        return std::nullopt;
    }
    return package;
}

std::optional<qint64> writePackedZip(const std::vector<PackedFile>& files, int fd, QString* error) {
    if (!withinReadBack(files, error)) {
        return std::nullopt;
    }
    FileSink sink;
    sink.fd = fd;
    zip_error_init(&sink.error);
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* file = zip_source_function_create(fileSink, &sink, &zerror);
    if (!file) {
        *error = zipError(&zerror);
        return std::nullopt;
    }
    const bool made = layOut(files, file, error);
    zip_source_free(file);
    zip_error_fini(&sink.error);
    if (sink.diskError != 0) {
        error->clear();  // the disk's failure, which the writer names
        errno = sink.diskError;
        return std::nullopt;
    }
    if (!made) {
        return std::nullopt;
    }
    return sink.end;
}

}  // namespace formats
