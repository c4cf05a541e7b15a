// tstconv pack: a question file and its pictures made ready for the testing
// computer, each picture kind as that computer's program shows it.
#include "convert_test_support.h"

#include "tstconv/pack.h"

#include <QBuffer>
#include <QImage>

namespace {

// Packs question files with pictures of several kinds into an output folder and checks the copied
// question file, the picture names in it and the picture bytes. The helpers make each picture in
// memory; a test writes it to a temporary folder, runs the pack command with a Windows folder as
// --base, and reads the output back. The picture lines must then be that base and the packed name,
// while the files lie in the local output folder. Further tests cover clashing names, missing
// pictures and output over the source, and the last group calls the check of the base folder
// directly.
QByteArray imageBytes(const char* format) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A GIF of one red pixel, written by hand from the GIF89a rules: header,
// screen of 1x1 with a global table of two colours, one image, LZW data.
QByteArray gifBytes() {
    return QByteArray::fromHex(
        "474946383961010001008000"
        "00ff0000000000"
        "2c00000000010001000002024401003b");
}

// The first bytes of an enhanced metafile and of a placeable metafile, which
// are copied as they are and never decoded.
QByteArray emfBytes() {
    // All zeros but for the two marks of the format: the record type 1 at the front and the
    // signature " EMF" at byte 40.
    QByteArray bytes(88, '\0');
    bytes[0] = 1;
    bytes.replace(40, 4, " EMF");
    return bytes;
}
QByteArray wmfBytes() { return QByteArray::fromHex("d7cdc69a") + QByteArray(40, '\0'); }

struct Kind {
    const char* name;
    const char* file;
    // A function and not the bytes, so a picture is made when its test runs and not when the table
    // is built. The lambdas in the table capture nothing and so convert to this pointer.
    QByteArray (*bytes)();
    // The name expected in the output folder and, after the base, in the question file. It differs
    // from file where the picture becomes a bitmap under another suffix.
    const char* packedName;
    bool asItIs;
};

QStringList questionWith(const QString& picture) {
    return {QStringLiteral("Что на рисунке?"),
            QStringLiteral("./"),
            picture,
            QStringLiteral("да"),
            QStringLiteral(",1"),
            QStringLiteral("нет"),
            QStringLiteral(".0")};
}

class PackKinds : public ::testing::TestWithParam<Kind> {
protected:
    QTemporaryDir folder;
};

TEST_P(PackKinds, CopiesShownKindsAndMakesBitmapsOfTheOthers) {
    const Kind& k = GetParam();
    const QString picture = folder.filePath(QString::fromUtf8(k.file));
    const QByteArray bytes = k.bytes();
    converttest::writeFile(picture, bytes);
    const QString tst = folder.filePath(QStringLiteral("физика.tst"));
    converttest::writeFile(tst, converttest::tstBytes(questionWith(picture)));
    const QString out = folder.filePath(QStringLiteral("out"));
    const converttest::Outcome r =
        converttest::runCommand({QStringLiteral("pack"), tst, out, QStringLiteral("--base"),
                                 QStringLiteral("C:\\Тесты\\физика")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    const QString name = QString::fromUtf8(k.packedName);
    // Only the picture line may change: the same record is built again with the base and the
    // packed name in place of the local path.
    EXPECT_EQ(converttest::readFile(out + QStringLiteral("/физика.tst")),
              converttest::tstBytes(questionWith(QStringLiteral("C:\\Тесты\\физика\\") + name)));
    const QByteArray packed = converttest::readFile(out + u'/' + name);
    if (k.asItIs) {
        EXPECT_EQ(packed, bytes);
    } else {
        EXPECT_TRUE(packed.startsWith("BM"));
        QImage image;
        // Naming the format makes the loader read the bytes as a bitmap, so a picture of another
        // kind fails here.
        ASSERT_TRUE(image.loadFromData(packed, "BMP"));
        // JPEG keeps the colour only nearly.
        EXPECT_GT(qRed(image.pixel(0, 0)), 200);
        EXPECT_LT(qGreen(image.pixel(0, 0)) + qBlue(image.pixel(0, 0)), 60);
    }
    // The question file and one picture, with no leftovers of the conversion beside them.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(converttest::readFile(picture), bytes) << "the picture itself is left as it was";
}

// The content decides, not the suffix: fake.bmp holds PNG data, so it is converted although its
// name stays the same. For the other converted kinds the suffix changes to .bmp.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PackKinds,
    ::testing::Values(
        Kind{"Bmp", "карта.bmp", [] { return imageBytes("BMP"); }, "карта.bmp", true},
        Kind{"Icon", "icon.ico", [] { return imageBytes("ICO"); }, "icon.ico", true},
        Kind{"Emf", "схема.emf", emfBytes, "схема.emf", true},
        Kind{"Wmf", "схема.wmf", wmfBytes, "схема.wmf", true},
        Kind{"Png", "карта.png", [] { return imageBytes("PNG"); }, "карта.bmp", false},
        Kind{"Jpeg", "photo.jpg", [] { return imageBytes("JPEG"); }, "photo.bmp", false},
        Kind{"Gif", "anim.gif", gifBytes, "anim.bmp", false},
        Kind{"PngNamedBmp", "fake.bmp", [] { return imageBytes("PNG"); }, "fake.bmp", false}),
    [](const auto& info) { return std::string(info.param.name); });

class Pack : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        // The names may hold folders, such as "a/карта.bmp", and these must exist before the file
        // is written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        converttest::writeFile(path, bytes);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(Pack, GivesTwoPicturesOfOneNameNamesOfTheirOwnAndOnePictureOneCopy) {
    // The two names differ only in case, which Windows takes for one name, so they would clash on
    // the testing computer even where the local file system keeps them apart.
    const QString a = write(QStringLiteral("a/карта.bmp"), imageBytes("BMP"));
    const QString b = write(QStringLiteral("b/Карта.BMP"), emfBytes());
    const QString tst =
        write(QStringLiteral("q.tst"),
              converttest::tstBytes(questionWith(a) + questionWith(b) + questionWith(a)));
    const QString out = folder.filePath(QStringLiteral("out"));
    const converttest::Outcome r =
        converttest::runCommand({QStringLiteral("pack"), tst, out, QStringLiteral("--base"),
                                 QStringLiteral("\\\\школа\\тесты")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The first picture keeps its name and the second gets the number of its question in front,
    // Q2-. Question 3 names the first picture again and must get the same name, not a third copy.
    EXPECT_EQ(converttest::readFile(out + QStringLiteral("/q.tst")),
              converttest::tstBytes(questionWith(QStringLiteral("\\\\школа\\тесты\\карта.bmp")) +
                                    questionWith(QStringLiteral("\\\\школа\\тесты\\Q2-Карта.BMP")) +
                                    questionWith(QStringLiteral("\\\\школа\\тесты\\карта.bmp"))));
    EXPECT_EQ(converttest::readFile(out + QStringLiteral("/карта.bmp")), imageBytes("BMP"));
    EXPECT_EQ(converttest::readFile(out + QStringLiteral("/Q2-Карта.BMP")), emfBytes());
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
}

TEST_F(Pack, WritesNothingWhenAPictureIsMissingUnlessToldToSkip) {
    const QString here = write(QStringLiteral("есть.bmp"), imageBytes("BMP"));
    const QString tst =
        write(QStringLiteral("q.tst"),
              converttest::tstBytes(questionWith(here) +
                                    questionWith(QStringLiteral("/нет/такого.png"))));
    const QString out = folder.filePath(QStringLiteral("out"));
    // Both runs share these arguments, so --skip alone makes the difference between them.
    const QStringList args{QStringLiteral("pack"), tst, out, QStringLiteral("--base"),
                           QStringLiteral("D:\\т")};
    const converttest::Outcome refused = converttest::runCommand(args);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(
        refused.out.contains(tst + QStringLiteral(":10: question 2: the picture /нет/такого.png")))
        << refused.out.toStdString();
    // Not even the folder may be made, though the first picture is there and could have been
    // copied.
    EXPECT_FALSE(QFileInfo::exists(out));

    const converttest::Outcome skipped =
        converttest::runCommand(args + QStringList{QStringLiteral("--skip")});
    ASSERT_EQ(skipped.code, 0) << skipped.err.toStdString();
    // The missing picture still gets its path under the base, with its .png suffix kept, as there
    // is nothing to convert. The output names that path, so it can be put there by hand.
    EXPECT_EQ(converttest::readFile(out + QStringLiteral("/q.tst")),
              converttest::tstBytes(questionWith(QStringLiteral("D:\\т\\есть.bmp")) +
                                    questionWith(QStringLiteral("D:\\т\\такого.png"))));
    EXPECT_TRUE(skipped.out.contains(QStringLiteral("D:\\т\\такого.png")))
        << skipped.out.toStdString();
}

TEST_F(Pack, NeverWritesOverTheFileItPacks) {
    const QString tst = write(
        QStringLiteral("q.tst"),
        converttest::tstBytes(questionWith(write(QStringLiteral("p.bmp"), imageBytes("BMP")))));
    const QByteArray before = converttest::readFile(tst);
    // The output folder is the one that holds q.tst, so the packed question file would land on its
    // own source. The run must be refused and the bytes left as they were.
    const converttest::Outcome r =
        converttest::runCommand({QStringLiteral("pack"), tst, folder.path(),
                                 QStringLiteral("--base"), QStringLiteral("C:\\t")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(converttest::readFile(tst), before);
}

struct Base {
    const char* name;
    const char* path;
    bool windows;
};

class BaseFolder : public ::testing::TestWithParam<Base> {};

TEST_P(BaseFolder, IsAWindowsPathTheQuestionFileCanHold) {
    const Base& b = GetParam();
    // No value means that the folder can be used; otherwise the value is the reason, which is
    // printed if the expectation fails.
    const std::optional<QString> problem = tstconv::windowsFolderProblem(QString::fromUtf8(b.path));
    EXPECT_EQ(!problem.has_value(), b.windows) << problem.value_or(QString()).toStdString();
}

// A drive needs its backslash and a share needs both server and folder, so "C:" and "\\server"
// alone are refused. A backslash at the end is accepted, but a doubled one inside the path is not.
// NotInTheCodePage is a well-formed path whose characters the question file can't hold.
INSTANTIATE_TEST_SUITE_P(
    Paths, BaseFolder,
    ::testing::Values(
        Base{"Drive", "C:\\Тесты\\физика", true}, Base{"DriveRoot", "C:\\", true},
        Base{"TrailingBackslash", "d:\\tests\\", true}, Base{"Share", "\\\\server\\share", true},
        Base{"ShareFolder", "\\\\school\\тесты\\9 класс", true}, Base{"Slashes", "C:/Тесты", false},
        Base{"Relative", "Тесты\\физика", false}, Base{"DriveOnly", "C:", false},
        Base{"ServerOnly", "\\\\server", false}, Base{"DoubleBackslash", "C:\\a\\\\b", false},
        Base{"ForbiddenCharacter", "C:\\a<b", false}, Base{"TrailingFullStop", "C:\\a.", false},
        Base{"TrailingBlank", "C:\\a ", false}, Base{"Device", "C:\\tests\\CON", false},
        Base{"NotInTheCodePage", "C:\\测试", false}, Base{"Unix", "/home/teacher", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
