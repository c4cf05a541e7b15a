// The package's bytes: entries deflated on all cores give the very bytes that
// libzip makes when it compresses each entry itself, one after another, in
// memory or written straight to a file.
#include "tstconv/formats/zippackage.h"

#include <QRandomGenerator>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

// The package as libzip alone makes it from the same files and time stamp.
QByteArray libzipsOwnPackage(const Files& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : files) {
        zip_source_t* data = zip_source_buffer(archive, bytes.constData(),
                                               static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 946684800, 0);
    }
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

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

QByteArray repeatedText(int times) {
    QByteArray text;
    for (int i = 0; i < times; ++i) {
        text += "<p>Вопрос " + QByteArray::number(i) + " о том, что повторяется.</p>\n";
    }
    return text;
}

struct PackageCase {
    const char* name;
    Files files;
};

class PackageBytes : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageBytes, AreLibzipsOwn) {
    const Files& files = GetParam().files;
    QString error;
    const std::optional<QByteArray> package = formats::writeZip(files, &error);
    ASSERT_TRUE(package) << error.toStdString();
    EXPECT_EQ(*package, libzipsOwnPackage(files));
    const formats::ZipContents read = formats::readZip(*package);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(read.files.at(name), bytes) << name.toStdString();
    }
}

// The same package written straight to a file as it is laid out, through
// libzip's going back to each entry's header: what is kept before a write
// and what is written already.
TEST_P(PackageBytes, AreLibzipsOwnWrittenToAFile) {
    const Files& files = GetParam().files;
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QString error;
    const std::optional<qint64> size =
        formats::writePackedZip(formats::packFiles(files), file.handle(), &error);
    ASSERT_TRUE(size) << error.toStdString();
    const QByteArray expected = libzipsOwnPackage(files);
    EXPECT_EQ(*size, expected.size());
    file.seek(0);
    EXPECT_EQ(file.readAll(), expected);
}

Files manyItems() {
    Files files;
    for (int i = 0; i < 300; ++i) {
        files.emplace_back(QStringLiteral("items/q%1.xml").arg(i), repeatedText(1 + i % 40));
    }
    return files;
}

INSTANTIATE_TEST_SUITE_P(
    Packages, PackageBytes,
    ::testing::Values(PackageCase{"text", {{QStringLiteral("imsmanifest.xml"), repeatedText(3)}}},
                      PackageCase{"large", {{QStringLiteral("big.xml"), repeatedText(20000)}}},
                      PackageCase{"empty",
                                  {{QStringLiteral("empty.txt"), QByteArray()},
                                   {QStringLiteral("after.xml"), repeatedText(1)}}},
                      PackageCase{"incompressible",
                                  {{QStringLiteral("picture.png"), randomBytes(70000, 7)}}},
                      PackageCase{"beyondAWrite",
                                  {{QStringLiteral("a.xml"), repeatedText(10)},
                                   {QStringLiteral("large.bmp"), randomBytes(3 << 20, 9)},
                                   {QStringLiteral("b.xml"), repeatedText(10)}}},
                      PackageCase{"many", manyItems()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
