#include "zippackage.h"

#include "tstconv/formats/text.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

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

void deflateFile(PackedFile& file) {
    const QByteArray& bytes = file.bytes;
    z_stream stream{};
    if (deflateInit2(&stream, libzipLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return;
    }
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))),
                   Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.truncate(static_cast<qsizetype>(stream.total_out));
    out.squeeze();  // the bound it was made for is about the unpacked size
    deflateEnd(&stream);
    if (done) {
        file.deflated = std::move(out);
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
    std::vector<PackedFile> packed(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        packed[i].name = files[i].first;
        packed[i].size = files[i].second.size();
        packed[i].bytes = std::move(files[i].second);
    }
    QtConcurrent::blockingMap(packed, [](PackedFile& file) {
        // OpenDocument wants its media type stored as it is; libzip stores an empty file.
        if (!file.bytes.isEmpty() && file.name != u"mimetype") {
            deflateFile(file);
        }
    });
    return packed;
}

std::optional<QByteArray> writeZip(std::vector<std::pair<QString, QByteArray>> files,
                                   QString* error) {
    return writePackedZip(packFiles(std::move(files)), error);
}

std::optional<QByteArray> writePackedZip(const std::vector<PackedFile>& files, QString* error) {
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
            return std::nullopt;
        }
    }
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!buffer) {
        *error = zipError(&zerror);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        *error = zipError(&zerror);
        zip_source_free(buffer);
        return std::nullopt;
    }
    zip_source_keep(buffer);  // its bytes are the package once the archive is closed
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
            zip_source_free(buffer);
            return std::nullopt;
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), stamp, 0);
        if (index == 0 && files[i].name == u"mimetype") {
            zip_set_file_compression(archive, 0, ZIP_CM_STORE, 0);
        }
    }
    if (zip_close(archive) != 0) {
        *error = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }
    QByteArray package;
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
    zip_source_free(buffer);
    if (package.isEmpty()) {
        *error = QCoreApplication::translate("convert", "the package could not be made");
        return std::nullopt;
    }
    return package;
}

}  // namespace formats
