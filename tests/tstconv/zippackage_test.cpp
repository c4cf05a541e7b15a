// The package's bytes: entries deflated on all cores and laid out by the
// program give the very bytes that libzip makes when it compresses and lays
// out each entry itself, one after another.
#include "tstconv/formats/zippackage.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zip.h>
#include <algorithm>
#include <memory>

#include <string>
#include <utility>
#include <vector>

namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

// The package as libzip alone makes it from the same files and time stamp.
QByteArray libzipsOwnPackage(const Files& files) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer that grows as libzip writes the archive into it, so no file on disk is
    // needed.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // zip_close drops the archive's hold on the source. This second reference keeps the buffer
    // alive so that the package can be read from it, and zip_source_free gives it back at the end.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : files) {
        // The last argument, 0, leaves the bytes with the caller. libzip reads them only in
        // zip_close, so files must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, bytes.constData(),
                                               static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        // A fixed time, since an entry from a buffer would otherwise carry the current one and the
        // bytes would differ from run to run.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 946684800, 0);
        // Only a first entry of this name is stored uncompressed, as OpenDocument asks. The other
        // entries keep libzip's default compression.
        if (index == 0 && name == u"mimetype") {
            zip_set_file_compression(archive, 0, ZIP_CM_STORE, 0);
        }
    }
    // The compressing and writing happen here, so the size asked for below is known only after
    // this call.
    zip_close(archive);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(buffer, &stat);
    QByteArray package(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    zip_source_open(buffer);
    zip_source_read(buffer, package.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return package;
}

// The same seed gives the same bytes on each run. Random bytes do not get smaller when deflated,
// which makes them the opposite of repeatedText.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

// The lines differ only in their number, so the text deflates to a small part of its size.
QByteArray repeatedText(int times) {
    QByteArray text;
    for (int i = 0; i < times; ++i) {
        text += "<p>Вопрос " + QByteArray::number(i) + " о том, что повторяется.</p>\n";
    }
    return text;
}

struct PackageCase {
    const char* name;
    // In the order of their entries, which matters both for the bytes and for the mimetype rule.
    Files files;
};

class PackageBytes : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageBytes, AreLibzipsOwn) {
    const Files& files = GetParam().files;
    QString error;
    const std::optional<QByteArray> package = formats::writeZip(files, &error);
    ASSERT_TRUE(package) << error.toStdString();
    // Compared byte for byte, so a difference in headers, order or compression fails, even where
    // the package would still unpack to the same files.
    EXPECT_EQ(*package, libzipsOwnPackage(files));
    const formats::ZipContents read = formats::readZip(*package);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    for (const auto& [name, bytes] : files) {
        // at throws for a name that is absent, so a lost file fails the test as well as a changed
        // one.
        EXPECT_EQ(read.files.at(name), bytes) << name.toStdString();
    }
}

// The way a QTI package is made: its first file alone, the others deflated and
// laid out in runs on all cores, then taken in their order.
TEST_P(PackageBytes, AreLibzipsOwnLaidOutInRuns) {
    const Files& files = GetParam().files;
    QByteArray package;
    // The writer hands its bytes to this function, and true tells it that they were taken.
    formats::ZipWriter writer([&package](QByteArrayView bytes) {
        package.append(bytes);
        return true;
    });
    const formats::PackedFile first = formats::packFiles({files.front()}).front();
    ASSERT_TRUE(formats::addPacked(writer, first, true));
    // Index i counts from the second file, as the first is already in the package. With one file
    // in all, zero files are asked for.
    const std::vector<std::unique_ptr<formats::LaidOutFiles>> runs =
        formats::layOutFiles(files.size() - 1, [&](size_t i) { return files[i + 1]; });
    for (const auto& run : runs) {
        ASSERT_FALSE(run->failed);
        // The run's bytes go straight into the same array that the writer's own function fills, so
        // the runs have to be appended in order and one at a time.
        ASSERT_TRUE(writer.append(run->entries, [&] {
            package.append(run->bytes);
            return true;
        }));
    }
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(package, libzipsOwnPackage(files));
}

Files manyItems(int count = 300) {
    Files files;
    for (int i = 0; i < count; ++i) {
        // Sizes go round from 1 to 40 lines: item 39 has 40 lines and item 40 has 1 again, so
        // neighbouring entries differ in length.
        files.emplace_back(QStringLiteral("items/q%1.xml").arg(i), repeatedText(1 + i % 40));
    }
    return files;
}

// The case "empty" puts a file after the one without bytes, to show that what follows is still
// placed right. 70000 random bytes are more than the 65535 that one stored deflate block can hold.
// 70000 entries are likewise more than a 16-bit count can hold.
INSTANTIATE_TEST_SUITE_P(
    Packages, PackageBytes,
    ::testing::Values(
        PackageCase{"text", {{QStringLiteral("imsmanifest.xml"), repeatedText(3)}}},
        PackageCase{"large", {{QStringLiteral("big.xml"), repeatedText(20000)}}},
        PackageCase{"empty",
                    {{QStringLiteral("empty.txt"), QByteArray()},
                     {QStringLiteral("after.xml"), repeatedText(1)}}},
        PackageCase{"incompressible", {{QStringLiteral("picture.png"), randomBytes(70000, 7)}}},
        PackageCase{"beyondAWrite",
                    {{QStringLiteral("a.xml"), repeatedText(10)},
                     {QStringLiteral("large.bmp"), randomBytes(3 << 20, 9)},
                     {QStringLiteral("b.xml"), repeatedText(10)}}},
        PackageCase{"many", manyItems()},
        // More entries than the end record counts: Zip64's end record.
        PackageCase{"beyondTheCount", manyItems(70000)},
        PackageCase{"openDocument",
                    {{QStringLiteral("mimetype"),
                      QByteArray("application/vnd.oasis.opendocument.spreadsheet")},
                     {QStringLiteral("content.xml"), repeatedText(2)}}},
        PackageCase{"cyrillicName", {{QStringLiteral("рисунки/карта.xml"), repeatedText(2)}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file deflated a piece at a time, as the manifest is while its items come,
// gives the package that the whole file gives.
struct PiecesCase {
    const char* name;
    QByteArray bytes;
    // Bytes given to each add. It must be above zero, or the loop over the file would not advance.
    qsizetype piece;
};

class FileInPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(FileInPieces, PacksAsTheWholeFile) {
    const PiecesCase& c = GetParam();
    const QString name = QStringLiteral("imsmanifest.xml");
    formats::PackingFile file(name);
    // For an empty file the loop does not run, so finish is called without an add before it.
    for (qsizetype at = 0; at < c.bytes.size(); at += c.piece) {
        // The last piece is whatever remains: 10 bytes in pieces of 7 go in as 7 and then 3.
        file.add(QByteArrayView(c.bytes).sliced(at, std::min(c.piece, c.bytes.size() - at)));
    }
    const std::optional<formats::PackedFile> packed = file.finish();
    ASSERT_TRUE(packed);
    QString error;
    EXPECT_EQ(formats::writePackedZip({*packed}, &error),
              formats::writeZip({{name, c.bytes}}, &error));
}

// Pieces of 1 and 7 bytes cut through the two-byte Cyrillic letters, so bytes and not characters
// must be carried over. A piece of 1 << 30 is longer than the file and gives it in one add, and
// (64 << 10) + 1 is one byte over 64 KiB.
INSTANTIATE_TEST_SUITE_P(
    Pieces, FileInPieces,
    ::testing::Values(PiecesCase{"empty", QByteArray(), 1},
                      PiecesCase{"whole", repeatedText(2000), 1 << 30},
                      PiecesCase{"bytes", repeatedText(200), 1},
                      PiecesCase{"odd", repeatedText(5000), 7},
                      PiecesCase{"beyondTheRoom", repeatedText(20000), (64 << 10) + 1},
                      PiecesCase{"incompressible", randomBytes(3 << 20, 11), 1 << 20}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
