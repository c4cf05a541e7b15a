// A package of large files is read a run of files to a core: it reads as it
// was written, and of its faults the first in the directory's order is told.
#include "tstconv/formats/zippackage.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

// Text of about size bytes that is the file's own.
QByteArray textOf(int file, qsizetype size) {
    QByteArray text;
    for (int line = 0; text.size() < size; ++line) {
        text += "<row r=\"" + QByteArray::number(line) + "\">Вопрос " + QByteArray::number(file) +
                "</row>\n";
    }
    return text;
}

// Five files of 1.5 MB among small ones: more than one run.
Files largeFiles() {
    Files files{{QStringLiteral("a.xml"), "<a/>"}};
    for (int k = 1; k <= 5; ++k) {
        files.emplace_back(QStringLiteral("big%1.xml").arg(k), textOf(k, 3 << 19));
        files.emplace_back(QStringLiteral("small%1.xml").arg(k), textOf(10 + k, 100));
    }
    return files;
}

QByteArray packageOf(const Files& files) {
    QString error;
    return formats::writeZip(files, &error).value();
}

// The package with a byte in the middle of the named file's data changed.
QByteArray withDataSpoilt(QByteArray package, const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    for (qsizetype at = package.indexOf("PK\x03\x04"); at >= 0;
         at = package.indexOf("PK\x03\x04", at + 4)) {
        if (package.mid(at + 30, utf8.size()) == utf8) {
            const auto field = [&](int offset) {
                return static_cast<quint8>(package[at + offset]) |
                       static_cast<quint8>(package[at + offset + 1]) << 8;
            };
            const qsizetype data = at + 30 + field(26) + field(28);
            package[data + 40] = static_cast<char>(package[data + 40] ^ 0x5A);
            return package;
        }
    }
    ADD_FAILURE() << "no file " << name.toStdString();
    return package;
}

TEST(ZipReading, ManyLargeFilesReadAsTheyWereWritten) {
    const Files files = largeFiles();
    const formats::ZipContents contents = formats::readZip(packageOf(files));
    ASSERT_TRUE(contents.error.isEmpty()) << contents.error.toStdString();
    const std::map<QString, QByteArray> expected(files.begin(), files.end());
    EXPECT_EQ(contents.files, expected);
}

struct FaultCase {
    const char* name;
    std::vector<const char*> spoilt;  // files whose data is changed
    Files more;                       // files after the others
    const char* error;
};

class ZipFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ZipFaults, TheFirstInTheDirectorysOrderIsTold) {
    Files files = largeFiles();
    files.insert(files.end(), GetParam().more.begin(), GetParam().more.end());
    QByteArray package = packageOf(files);
    for (const char* name : GetParam().spoilt) {
        package = withDataSpoilt(package, QString::fromUtf8(name));
    }
    const formats::ZipContents contents = formats::readZip(package);
    EXPECT_EQ(contents.error, QString::fromUtf8(GetParam().error));
    EXPECT_TRUE(contents.files.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Packages, ZipFaults,
    ::testing::Values(FaultCase{"OneFileSpoilt",
                                {"big4.xml"},
                                {},
                                "the size of big4.xml in the package does not match its data"},
                      FaultCase{"TwoFilesSpoilt",
                                {"big5.xml", "big2.xml"},
                                {},
                                "the size of big2.xml in the package does not match its data"},
                      FaultCase{"SpoiltBeforeAPathOutside",
                                {"big3.xml"},
                                {{QStringLiteral("../x.xml"), "x"}},
                                "the size of big3.xml in the package does not match its data"},
                      FaultCase{"PathOutsideAfterSoundFiles",
                                {},
                                {{QStringLiteral("../x.xml"), "x"}},
                                "the package names a path outside itself: ../x.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
