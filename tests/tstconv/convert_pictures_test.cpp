// Pictures both ways: a question file's picture into the package and Moodle
// XML (BMP and icons as PNG), and an embedded picture out into the folder
// beside the question file, as a bitmap where it is no kind the testing
// program shows.
#include "convert_test_support.h"

#include "qti_structure.h"
#include "tstconv/formats/zippackage.h"

#include <QBuffer>
#include <QImage>

namespace {

using converttest::runTool;
using converttest::tstBytes;

// The one red pixel is off the centre, so a mirrored picture is not equal to this one: at column
// 1, row 2 of a 4 by 3 image, it would move to column 2 or to row 0.
QImage smallImage() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(1, 2, QColor(250, 0, 0));
    return image;
}

// A question file of one question with the given picture. The tests use it for the input and again
// for the expected result, where the picture's path is the one thing that may differ.
QStringList record(const QString& picture) {
    return {QStringLiteral("Что на рисунке?"),
            QStringLiteral("./"),
            picture,
            QStringLiteral("куб"),
            QStringLiteral(",1"),
            QStringLiteral("шар"),
            QStringLiteral(".0")};
}

class PictureTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }
    // New for each test and removed with it, together with the folders of pictures that the tool
    // makes inside.
    QTemporaryDir folder;
};

TEST_F(PictureTest, ABmpGoesIntoThePackageAsPngAndComesBackBesideTheFileAsABmp) {
    const QString bmp = path(QStringLiteral("схема.bmp"));
    ASSERT_TRUE(smallImage().save(bmp, "BMP"));
    const QString tst = path(QStringLiteral("in.tst"));
    converttest::writeFile(tst, tstBytes(record(bmp)));
    const QString zip = path(QStringLiteral("out.zip"));
    const converttest::Outcome out = runTool({tst, zip});
    ASSERT_EQ(out.code, 0) << out.err.toStdString();
    // Turning a bitmap into PNG loses nothing, so the report has to stay empty.
    EXPECT_TRUE(out.out.isEmpty()) << out.out.toStdString();

    const formats::ZipContents package = formats::readZip(converttest::readFile(zip));
    ASSERT_TRUE(package.error.isEmpty());
    EXPECT_TRUE(qtistructure::checkPackage(package.files).isEmpty());
    const auto png = package.files.find(QStringLiteral("pictures/Q1.png"));
    // Stops the test if the picture is absent, since the iterator is dereferenced below.
    ASSERT_NE(png, package.files.end());
    EXPECT_TRUE(png->second.startsWith("\x89PNG"));
    // The decoder may choose another pixel format, so the image is brought to the format of
    // smallImage before the two are compared.
    EXPECT_EQ(QImage::fromData(png->second).convertToFormat(QImage::Format_RGB32), smallImage());

    const QString back = path(QStringLiteral("back.tst"));
    ASSERT_EQ(runTool({zip, back}).code, 0);
    // The name in the package, Q1, is kept on the way back and the kind changes to bmp; the first
    // name, схема, does not return.
    const QString kept = path(QStringLiteral("back.files/Q1.bmp"));
    EXPECT_TRUE(converttest::readFile(kept).startsWith("BM"));
    EXPECT_EQ(QImage(kept, "BMP").convertToFormat(QImage::Format_RGB32), smallImage());
    EXPECT_EQ(converttest::readFile(back), tstBytes(record(kept)));
}

TEST_F(PictureTest, APathOfAnotherMachineIsLookedUpByName) {
    QDir().mkpath(path(QStringLiteral("pictures")));
    QImage icon = smallImage().scaled(16, 16);
    ASSERT_TRUE(icon.save(path(QStringLiteral("pictures/значок.ico")), "ICO"));
    const QString tst = path(QStringLiteral("in.tst"));
    // The folder C:\Рисунки does not exist here. What can be matched is the name after the last
    // backslash, значок.ico, which lies in the pictures folder.
    converttest::writeFile(tst, tstBytes(record(QStringLiteral("C:\\Рисунки\\значок.ico"))));
    const QString xml = path(QStringLiteral("out.xml"));

    // The first run has no --pictures, so nothing says where to look. A lost picture is reported
    // but is no failure: the question is written and the exit code is 0.
    const converttest::Outcome without = runTool({tst, xml});
    EXPECT_EQ(without.code, 0);
    EXPECT_EQ(without.out.toStdString(),
              "Question 1 (Что на рисунке?): its picture C:\\Рисунки\\значок.ico cannot be found; "
              "it goes without\n");
    EXPECT_FALSE(converttest::readFile(xml).contains("<file"));

    // The same output path is used again, so what is read next is the file of this second run.
    const converttest::Outcome with =
        runTool({QStringLiteral("--pictures"), path(QStringLiteral("pictures")), tst, xml});
    EXPECT_EQ(with.code, 0);
    EXPECT_TRUE(with.out.isEmpty()) << with.out.toStdString();
    const QByteArray written = converttest::readFile(xml);
    // In Moodle XML the picture keeps its own name with the extension changed to png, unlike the
    // package, which names it after the question. Just the start of the data is compared.
    EXPECT_TRUE(
        written.contains("<file name=\"значок.png\" path=\"/\" encoding=\"base64\">iVBORw0KGgo"));

    const QString back = path(QStringLiteral("back.tst"));
    ASSERT_EQ(runTool({xml, back}).code, 0);
    const QString kept = path(QStringLiteral("back.files/значок.bmp"));
    EXPECT_EQ(QImage(kept, "BMP").size(), QSize(16, 16));
    EXPECT_EQ(converttest::readFile(back), tstBytes(record(kept)));
}

TEST_F(PictureTest, AMetafileIsReportedAndTheQuestionGoesWithoutIt) {
    const QString wmf = path(QStringLiteral("chart.wmf"));
    // The length counts 4 leading bytes and the 9 characters of " metafile", 13 together. There is
    // no drawing behind them, so the report must come from these few bytes.
    converttest::writeFile(wmf, QByteArray("\xD7\xCD\xC6\x9A metafile", 13));
    const QString tst = path(QStringLiteral("in.tst"));
    converttest::writeFile(tst, tstBytes(record(wmf)));
    const converttest::Outcome out = runTool({tst, path(QStringLiteral("out.zip"))});
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.out,
              QStringLiteral(
                  "Question 1 (Что на рисунке?): its picture %1 is a metafile, which cannot be "
                  "read; it goes without\n")
                  .arg(wmf));
}

TEST_F(PictureTest, OnlyTheFirstEmbeddedPictureIsKept) {
    const QByteArray xml = R"(<quiz><question type="multichoice"><name><text>Два</text></name>
<questiontext format="html"><text><![CDATA[<p>Какой больше?</p><img src="@@PLUGINFILE@@/a.png"><img src="@@PLUGINFILE@@/b.png">]]></text>
<file name="a.png" path="/" encoding="base64">%1</file><file name="b.png" path="/" encoding="base64">%1</file>
</questiontext><answer fraction="100"><text>a</text></answer><answer fraction="0"><text>b</text></answer></question></quiz>)";
    QByteArray png;
    QBuffer buffer(&png);
    // QImage writes to a device that is already open, so the buffer is opened first; the bytes
    // land in png.
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && smallImage().save(&buffer, "PNG"));
    const QString in = path(QStringLiteral("bank.xml"));
    // QString::arg replaces every %1, so both files of the question get the same picture data. The
    // XML passes through QString and back to UTF-8 for this.
    converttest::writeFile(
        in, QString::fromUtf8(xml).arg(QString::fromLatin1(png.toBase64())).toUtf8());
    const QString tst = path(QStringLiteral("quiz.tst"));
    const converttest::Outcome out = runTool({in, tst});
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.out.toStdString(),
              (QStringLiteral("bank.xml:1: Question 1 \"Два\" (Какой больше?): only its first "
                              "picture is kept, 1 more left out\n"))
                  .toStdString());
    const QString kept = path(QStringLiteral("quiz.files/a.bmp"));
    EXPECT_EQ(QImage(kept, "BMP").convertToFormat(QImage::Format_RGB32), smallImage());
    // Hidden entries and folders are listed too, so neither b.bmp nor a leftover working file can
    // go unnoticed.
    EXPECT_EQ(QDir(path(QStringLiteral("quiz.files")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.bmp")});
    EXPECT_EQ(
        converttest::readFile(tst),
        tstBytes({QStringLiteral("Какой больше?"), QStringLiteral("./"), kept, QStringLiteral("a"),
                  QStringLiteral(",1"), QStringLiteral("b"), QStringLiteral(".0")}));
}

}  // namespace
