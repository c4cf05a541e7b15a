// Files as teachers keep them (GIFT, Moodle XML, Aiken and a QTI package of
// another tool, all in Russian) into question files: the report and every
// line of the file as expected, kept beside each fixture.
#include "convert_test_support.h"

#include "tstconv/formats/zippackage.h"

#include <QDirIterator>
#include <QImage>

namespace {

struct FixtureCase {
    const char* name;
    const char* input;  // in fixtures/; a folder is zipped first
    const char* output;
    QStringList options;
};

QString fixture(const QString& name) {
    return QStringLiteral(TSTWRITER_SOURCE_DIR "/tests/tstconv/fixtures/") + name;
}

// A folder's files as a zip package.
QByteArray zipped(const QString& folder) {
    std::vector<std::pair<QString, QByteArray>> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.emplace_back(QDir(folder).relativeFilePath(path), converttest::readFile(path));
    }
    std::sort(files.begin(), files.end());
    QString error;
    return formats::writeZip(files, &error).value_or(QByteArray());
}

class Fixture : public ::testing::TestWithParam<FixtureCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(Fixture, ConvertsAsExpected) {
    const FixtureCase& c = GetParam();
    QString in = fixture(QString::fromLatin1(c.input));
    if (QFileInfo(in).isDir()) {
        const QString zip = folder.filePath(QStringLiteral("package.zip"));
        converttest::writeFile(zip, zipped(in));
        in = zip;
    }
    const QString out = folder.filePath(QString::fromLatin1(c.output));
    const converttest::Outcome outcome = converttest::runTool(c.options + QStringList{in, out});
    EXPECT_EQ(outcome.code, 0) << outcome.err.toStdString();
    const QString base = fixture(QString::fromLatin1(c.name));
    // The report names the input's lines by the fixture's own name.
    QString report = QString::fromUtf8(converttest::readFile(base + QStringLiteral(".report")));
    report.replace(QStringLiteral("{folder}"), folder.path());
    EXPECT_EQ(QString(outcome.out).replace(in, QFileInfo(in).fileName()).toStdString(),
              report.toStdString());
    QString expected = QString::fromUtf8(converttest::readFile(base + QStringLiteral(".expected")));
    expected.replace(QStringLiteral("{folder}"), folder.path());
    QStringList lines = expected.split(u'\n');
    lines.removeLast();  // after the last line end
    EXPECT_EQ(converttest::readFile(out).toStdString(), converttest::tstBytes(lines).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Teachers, Fixture,
    ::testing::Values(
        FixtureCase{"geography",
                    "geography.gift",
                    "g.tst",
                    {QStringLiteral("--skip"), QStringLiteral("--scale"), QStringLiteral("2")}},
        FixtureCase{"physics",
                    "physics.xml",
                    "p.tst",
                    {QStringLiteral("--skip"), QStringLiteral("--scale"), QStringLiteral("3")}},
        FixtureCase{
            "history", "history.txt", "h.tst", {QStringLiteral("--from"), QStringLiteral("aiken")}},
        FixtureCase{"biology-qti", "biology-qti", "b.tst", {QStringLiteral("--skip")}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The PNG that came with the Moodle XML question is beside the file as the
// bitmap the testing program shows: its one pixel (a grey of 0x33 in the
// fixture) in a 24-bit BMP.
TEST(Fixture, TheEmbeddedPictureIsWrittenBesideTheFile) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("p.tst"));
    ASSERT_EQ(
        converttest::runTool({QStringLiteral("--skip"), QStringLiteral("--scale"),
                              QStringLiteral("3"), fixture(QStringLiteral("physics.xml")), out})
            .code,
        0);
    const QByteArray bmp =
        converttest::readFile(folder.filePath(QStringLiteral("p.files/dynamometer.bmp")));
    EXPECT_TRUE(bmp.startsWith("BM"));
    const QImage image = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(image.pixel(0, 0),
              QImage::fromData(QByteArray::fromBase64(
                                   "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8"
                                   "AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC"))
                  .pixel(0, 0));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("p.files/dynamometer.png"))));
}

}  // namespace
