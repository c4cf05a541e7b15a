// check warns of a picture whose kind the testing program does not show:
// only bitmaps, icons, enhanced metafiles and metafiles, as their first bytes
// tell, whatever the file's name.
#include "support/file_bytes.h"
#include "tstconv/tstconv.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The name becomes the last part of the test's own name, so it must be unique here and hold only
// letters, digits or underscores.
struct KindCase {
    const char* name;
    QByteArray start;  // the picture file's first bytes
    bool warned;
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Byte 0 is 1 and " EMF" fills bytes 40 to 43, so the 44 bytes end exactly with it; the rest stay
// zero.
QByteArray emfStart() {
    QByteArray bytes(44, '\0');
    bytes[0] = 1;
    bytes.replace(40, 4, " EMF");
    return bytes;
}

class PictureKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(PictureKind, IsWarnedOfUnlessTheTestingProgramShowsIt) {
    QTemporaryDir folder;
    // The name is p.bmp in each case, so only the first bytes can make the result differ.
    filebytes::writeBytes(folder.filePath(QStringLiteral("p.bmp")), GetParam().start);
    const QString path = folder.filePath(QStringLiteral("q.tst"));
    filebytes::writeBytes(path, "q\r\n./\r\np.bmp\r\na\r\n,0\r\nb\r\n.1\r\n");
    QString said;
    QTextStream out(&said);
    QTextStream err(&said);
    const int code =
        tstconv::run({QStringLiteral("tstconv"), QStringLiteral("check"), path}, out, err);
    out.flush();
    // A warning leaves the exit code clean, so this holds for warned and unwarned kinds alike.
    EXPECT_EQ(code, tstconv::clean);
    const QString warning =
        path + QStringLiteral(
                   ":3: warning: the picture \"p.bmp\" is no BMP, ICO, EMF or WMF "
                   "file, the kinds the testing program shows");
    EXPECT_EQ(said.contains(warning), GetParam().warned) << said.toStdString();
}

// Starts with a zero byte before their end need the explicit length 6, since a plain literal is
// taken only up to its first zero: the icon's would be empty.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureKind,
    ::testing::Values(KindCase{"Bitmap", "BM\x36\0\0\0", false},
                      KindCase{"Icon", QByteArray("\0\0\1\0\1\0", 6), false},
                      KindCase{"EnhancedMetafile", emfStart(), false},
                      KindCase{"PlaceableMetafile", "\xD7\xCD\xC6\x9A\0\0", false},
                      KindCase{"Metafile", QByteArray("\1\0\x09\0\0\3", 6), false},
                      KindCase{"Png", "\x89PNG\r\n\x1A\n", true},
                      KindCase{"Jpeg", "\xFF\xD8\xFF\xE0", true}, KindCase{"Gif", "GIF89a", true},
                      KindCase{"Cursor", QByteArray("\0\0\2\0\1\0", 6), true},
                      KindCase{"Empty", QByteArray(), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
