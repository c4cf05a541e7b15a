// A conversion into a question file with pictures writes the file and its
// pictures as one outcome, only as new regular files in a real folder beside
// the file, under names of their own; on a failure, a full disk or a kill it
// leaves what was there before, and nothing more.
#include "convert_test_support.h"

#include "questionfile/disk.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

using converttest::readFile;
using converttest::runTool;
using converttest::writeFile;

// A small PNG of its own colour for each name, so that the pictures differ.
QByteArray png(int shade, int side = 4) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(shade, 100, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Moodle XML with one question for each picture name, its picture embedded.
QByteArray bank(const QStringList& pictures, int side = 4) {
    QByteArray xml = "<quiz>\n";
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QByteArray name = pictures[i].toUtf8();
        xml += "<question type=\"multichoice\"><questiontext format=\"html\"><text><![CDATA[<p>Q" +
               QByteArray::number(i + 1) + "</p><img src=\"@@PLUGINFILE@@/" + name +
               "\">]]></text><file name=\"" + name + "\" path=\"/\" encoding=\"base64\">" +
               png(int(i) * 40, side).toBase64() +
               "</file></questiontext><answer fraction=\"100\"><text>a</text></answer><answer "
               "fraction=\"0\"><text>b</text></answer></question>\n";
    }
    return xml + "</quiz>\n";
}

// Every entry under folder, its path from there; a link as "name -> target",
// a folder with "/" after it.
QStringList entriesUnder(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString entry = QDir(folder).relativeFilePath(path);
        if (info.isSymLink()) {
            entry += QStringLiteral(" -> ") + info.symLinkTarget().section(u'/', -1);
        } else if (info.isDir()) {
            entry += u'/';
        }
        entries << entry;
    }
    entries.sort();
    return entries;
}

// The picture paths a question file names, by their file names.
QStringList picturesNamed(const QByteArray& tst) {
    QStringList names;
    const QList<QByteArray> lines = tst.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "./\r") {
            names << QString::fromLatin1(lines[i + 1].trimmed()).section(u'/', -1);
        }
    }
    return names;
}

struct SafetyCase {
    const char* name;
    QStringList pictures;                      // of the questions of bank.xml
    std::function<void(const QDir&)> prepare;  // what is in the folder before
    const char* output;
    QStringList options;
    int code;
    const char* error;  // a part of what stderr says; "" for none
    QStringList after;  // every entry of the folder afterwards
    QStringList named;  // the pictures the question file names
};

void PrintTo(const SafetyCase& c, std::ostream* os) { *os << c.name; }

class Safety : public ::testing::TestWithParam<SafetyCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(Safety, WritesOnlyNewFilesInARealFolderAndLeavesNothingOnFailure) {
    const SafetyCase& c = GetParam();
    const QDir dir(folder.path());
    writeFile(dir.filePath(QStringLiteral("bank.xml")), bank(c.pictures));
    c.prepare(dir);
    const converttest::Outcome outcome =
        runTool(c.options + QStringList{dir.filePath(QStringLiteral("bank.xml")),
                                        dir.filePath(QString::fromLatin1(c.output))});
    EXPECT_EQ(outcome.code, c.code) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(c.error))) << outcome.err.toStdString();
    EXPECT_EQ(entriesUnder(folder.path()), c.after);
    if (c.code == 0) {
        EXPECT_EQ(picturesNamed(readFile(dir.filePath(QStringLiteral("q.tst")))), c.named);
    }
    if (QFile::exists(dir.filePath(QStringLiteral("victim")))) {
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("victim"))), "keep");
    }
}

const auto nothing = [](const QDir&) {};

INSTANTIATE_TEST_SUITE_P(
    Rows, Safety,
    ::testing::Values(
        SafetyCase{"NewFolder",
                   {u"x.png"_qs},
                   nothing,
                   "q.tst",
                   {},
                   0,
                   "",
                   {u"bank.xml"_qs, u"q.files/"_qs, u"q.files/x.bmp"_qs, u"q.tst"_qs},
                   {u"x.bmp"_qs}},
        SafetyCase{"ALinkInTheFolderIsNeverWrittenThrough",
                   {u"x.png"_qs},
                   [](const QDir& dir) {
                       writeFile(dir.filePath(u"victim"_qs), "keep");
                       dir.mkdir(u"q.files"_qs);
                       QFile::link(dir.filePath(u"victim"_qs), dir.filePath(u"q.files/x.bmp"_qs));
                   },
                   "q.tst",
                   {},
                   0,
                   "",
                   {u"bank.xml"_qs, u"q.files/"_qs, u"q.files/Q1-x.bmp"_qs,
                    u"q.files/x.bmp -> victim"_qs, u"q.tst"_qs, u"victim"_qs},
                   {u"Q1-x.bmp"_qs}},
        SafetyCase{"TheFolderALinkIsRefused",
                   {u"x.png"_qs},
                   [](const QDir& dir) {
                       dir.mkdir(u"other"_qs);
                       QFile::link(dir.filePath(u"other"_qs), dir.filePath(u"q.files"_qs));
                   },
                   "q.tst",
                   {},
                   1,
                   "is a symbolic link; pictures go only into a real folder",
                   {u"bank.xml"_qs, u"other/"_qs, u"q.files -> other"_qs},
                   {}},
        SafetyCase{"TheFolderAFileIsRefused",
                   {u"x.png"_qs},
                   [](const QDir& dir) { writeFile(dir.filePath(u"q.files"_qs), "keep"); },
                   "q.tst",
                   {},
                   1,
                   "is not a folder",
                   {u"bank.xml"_qs, u"q.files"_qs},
                   {}},
        SafetyCase{"OutAFolder",
                   {u"x.png"_qs},
                   [](const QDir& dir) { dir.mkdir(u"q.tst"_qs); },
                   "q.tst",
                   {},
                   1,
                   "Is a directory",
                   {u"bank.xml"_qs, u"q.tst/"_qs},
                   {}},
        SafetyCase{"OutIsIn",
                   {u"x.png"_qs},
                   nothing,
                   "bank.xml",
                   {u"--to"_qs, u"tst"_qs},
                   1,
                   "bank.xml is the input; give another OUT",
                   {u"bank.xml"_qs},
                   {}},
        SafetyCase{"NamesThatMeet",
                   {u"x.png"_qs, u"Q3-x.png"_qs, u"x.png"_qs},
                   nothing,
                   "q.tst",
                   {},
                   0,
                   "",
                   {u"bank.xml"_qs, u"q.files/"_qs, u"q.files/Q3-2-x.bmp"_qs,
                    u"q.files/Q3-x.bmp"_qs, u"q.files/x.bmp"_qs, u"q.tst"_qs},
                   {u"x.bmp"_qs, u"Q3-x.bmp"_qs, u"Q3-2-x.bmp"_qs}},
        SafetyCase{"TheSameConversionAgainKeepsItsPictures",
                   {u"x.png"_qs},
                   [](const QDir& dir) {
                       ASSERT_EQ(
                           runTool({dir.filePath(u"bank.xml"_qs), dir.filePath(u"q.tst"_qs)}).code,
                           0);
                   },
                   "q.tst",
                   {},
                   0,
                   "",
                   {u"bank.xml"_qs, u"q.files/"_qs, u"q.files/x.bmp"_qs, u"q.tst"_qs, u"q.tst~"_qs},
                   {u"x.bmp"_qs}},
        SafetyCase{"OtherPicturesInTheFolderStay",
                   {u"x.png"_qs},
                   [](const QDir& dir) {
                       dir.mkdir(u"q.files"_qs);
                       writeFile(dir.filePath(u"q.files/x.bmp"_qs), "mine");
                   },
                   "q.tst",
                   {},
                   0,
                   "",
                   {u"bank.xml"_qs, u"q.files/"_qs, u"q.files/Q1-x.bmp"_qs, u"q.files/x.bmp"_qs,
                    u"q.tst"_qs},
                   {u"Q1-x.bmp"_qs}},
        SafetyCase{"AFileThatCannotBeWrittenTakesItsPicturesBack",
                   {u"x.png"_qs},
                   [](const QDir& dir) {
                       // The old file's backup cannot be made: a folder that is not empty has
                       // its name.
                       writeFile(dir.filePath(u"q.tst"_qs), "old");
                       dir.mkpath(u"q.tst~/inside"_qs);
                   },
                   "q.tst",
                   {},
                   1,
                   "q.tst~",
                   {u"bank.xml"_qs, u"q.tst"_qs, u"q.tst~/"_qs, u"q.tst~/inside/"_qs},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture staged, named, or the file written when the kill comes: the
// folder then holds what it held before (nothing but the input), or, at the
// last moment, everything; and the next conversion leaves only its own output.
struct KillCase {
    const char* name;
    const char* moment;
    int occurrence;
    bool nameless;     // new files get no name until they are whole (not on FAT)
    bool folderThere;  // q.files is there, empty, before the conversion
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillDuringPictures : public ::testing::TestWithParam<KillCase> {};

const char* killMoment = nullptr;
int killOccurrence = 0;

void killAtMoment(const char* moment) {
    if (std::strcmp(moment, killMoment) == 0 && --killOccurrence == 0) {
        ::kill(::getpid(), SIGKILL);
    }
}

// The folder of a kill test. The child runs the test again from its start, so
// it takes the folder the parent made, which made holds; made is empty in the child.
QString killTestFolder(std::optional<QTemporaryDir>& made) {
    QByteArray given = qgetenv("TSTCONV_KILL_TEST_FOLDER");
    if (given.isEmpty()) {
        made.emplace();
        given = QFile::encodeName(made->path());
        qputenv("TSTCONV_KILL_TEST_FOLDER", given);
    }
    return QFile::decodeName(given);
}

// Converts in into out in a child, killed at the occurrence-th moment of its name.
void convertKilledAt(const char* moment, int occurrence, bool nameless, const QString& in,
                     const QString& out) {
    EXPECT_EXIT(
        {
            killMoment = moment;
            killOccurrence = occurrence;
            questionfile::disk::setNamelessFiles(nameless);
            questionfile::disk::setMomentHook(killAtMoment);
            runTool({in, out});
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv("TSTCONV_KILL_TEST_FOLDER");
}

TEST_P(KillDuringPictures, LeavesNothingThatTheNextConversionKeeps) {
    const KillCase& c = GetParam();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<QTemporaryDir> made;
    const QDir dir(killTestFolder(made));
    const QString in = dir.filePath(u"bank.xml"_qs);
    const QString out = dir.filePath(u"q.tst"_qs);
    writeFile(in, bank({u"a.png"_qs, u"b.png"_qs, u"c.png"_qs}));
    if (c.folderThere) {
        dir.mkdir(u"q.files"_qs);
    }
    convertKilledAt(c.moment, c.occurrence, c.nameless, in, out);
    if (std::strcmp(c.moment, "renamed") == 0) {
        // Everything, and the list of the pictures, which the next conversion removes.
        QStringList left = entriesUnder(dir.path());
        EXPECT_EQ(left.removeIf([](const QString& entry) {
            return entry.startsWith(u"q.files/.tstwriter-"_qs);
        }),
                  1);
        EXPECT_EQ(left, QStringList({u"bank.xml"_qs, u"q.files/"_qs, u"q.files/a.bmp"_qs,
                                     u"q.files/b.bmp"_qs, u"q.files/c.bmp"_qs, u"q.tst"_qs}));
    } else {
        const QStringList left = entriesUnder(dir.path());
        EXPECT_EQ(left.contains(u"q.files/"_qs), c.folderThere) << left.join(u' ').toStdString();
        EXPECT_FALSE(left.contains(u"q.tst"_qs));
        // Pictures without a name vanish with the process. Without them, or
        // once they are being named in their folder under a temporary name, a
        // kill leaves that temporary name, which the next conversion removes.
        if (c.nameless && std::strcmp(c.moment, "new file written") == 0) {
            EXPECT_EQ(left, c.folderThere ? QStringList({u"bank.xml"_qs, u"q.files/"_qs})
                                          : QStringList{u"bank.xml"_qs});
        }
    }
    ASSERT_EQ(runTool({in, out}).code, 0);
    const QStringList expected = {u"bank.xml"_qs,      u"q.files/"_qs,      u"q.files/a.bmp"_qs,
                                  u"q.files/b.bmp"_qs, u"q.files/c.bmp"_qs, u"q.tst"_qs};
    QStringList again = entriesUnder(dir.path());
    again.removeAll(u"q.tst~"_qs);
    EXPECT_EQ(again, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KillDuringPictures,
    ::testing::Values(
        KillCase{"WhileThePicturesAreWritten", "new file written", 2, true, false},
        KillCase{"WhileThePicturesAreWrittenWithoutNamelessFiles", "new file written", 2, false,
                 false},
        KillCase{"WhileThePicturesAreWrittenIntoTheirFolder", "new file written", 2, true, true},
        KillCase{"WhileThePicturesAreWrittenIntoTheirFolderWithoutNamelessFiles",
                 "new file written", 2, false, true},
        KillCase{"WhileThePicturesAreNamed", "picture named", 2, true, false},
        KillCase{"WhileThePicturesAreNamedInTheirFolder", "picture named", 2, true, true},
        KillCase{"WhenTheFileIsInPlace", "renamed", 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A kill once the pictures are named and before the question file takes its
// place leaves them beside the old file; the next conversion into the folder,
// another one, removes them, and keeps what a question file names: the old
// file's pictures, and those of a file that took its place just before the kill.
struct GapCase {
    const char* name;
    bool folderThere;  // q.files is there, with a picture of the old file, before
    bool nameless;
    const char* moment = "written";  // of the question file
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class KillBeforeTheFile : public ::testing::TestWithParam<GapCase> {};

TEST_P(KillBeforeTheFile, LeavesPicturesThatTheNextConversionRemoves) {
    const GapCase& c = GetParam();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<QTemporaryDir> made;
    const QDir dir(killTestFolder(made));
    const QString in = dir.filePath(u"bank.xml"_qs);
    const QString out = dir.filePath(u"q.tst"_qs);
    if (made && c.folderThere) {
        // The old file and its own picture, which stay.
        const QString old = dir.filePath(u"old.xml"_qs);
        writeFile(old, bank({u"old.png"_qs}));
        EXPECT_EQ(runTool({old, out}).code, 0);
    }
    writeFile(in, bank({u"a.png"_qs, u"b.png"_qs}));
    convertKilledAt(c.moment, 1, c.nameless, in, out);
    const QStringList left = entriesUnder(dir.path());
    EXPECT_TRUE(left.contains(u"q.files/a.bmp"_qs)) << left.join(u' ').toStdString();
    const QString other = dir.filePath(u"other.xml"_qs);
    writeFile(other, bank({u"c.png"_qs}));
    ASSERT_EQ(runTool({other, out}).code, 0);
    QStringList expected = {u"bank.xml"_qs, u"other.xml"_qs, u"q.files/"_qs, u"q.files/c.bmp"_qs,
                            u"q.tst"_qs};
    if (c.folderThere) {
        expected << u"old.xml"_qs << u"q.files/old.bmp"_qs;
    }
    if (std::strcmp(c.moment, "renamed") == 0) {
        expected << u"q.files/a.bmp"_qs << u"q.files/b.bmp"_qs;
    }
    if (c.folderThere || std::strcmp(c.moment, "renamed") == 0) {
        expected << u"q.tst~"_qs;
    }
    if (c.folderThere && std::strcmp(c.moment, "renamed") == 0) {
        expected << u"q.tst.~1~"_qs;  // the old file, kept by the killed conversion
    }
    expected.sort();
    EXPECT_EQ(entriesUnder(dir.path()), expected)
        << entriesUnder(dir.path()).join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, KillBeforeTheFile,
                         ::testing::Values(GapCase{"IntoANewFolder", false, true},
                                           GapCase{"IntoTheOldFilesFolder", true, true},
                                           GapCase{"WithoutNamelessFiles", true, false},
                                           GapCase{"AfterTheFileTookItsPlace", true, true,
                                                   "renamed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk too small for the pictures, or for the file after them: the error
// names the file and says the disk is full, and the folder is as it was. It
// takes a file system of its own, which only root can mount.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(folder.path()).constData(),
                                        "tmpfs", 0, "size=96k") != 0) {
            GTEST_SKIP() << "mounting a small file system takes root";
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            ::umount(QFile::encodeName(folder.path()).constData());
        }
    }
    QTemporaryDir folder;
    bool mounted = false;
};

TEST_F(FullDisk, APictureTooLargeForTheDiskLeavesNothing) {
    const QDir dir(folder.path());
    // A picture of 200 x 200 pixels is 120 KB as a bitmap: the disk holds 96 KB.
    writeFile(dir.filePath(u"bank.xml"_qs), bank({u"x.png"_qs}, 200));
    const converttest::Outcome outcome =
        runTool({dir.filePath(u"bank.xml"_qs), dir.filePath(u"q.tst"_qs)});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains(dir.filePath(u"q.files/x.bmp"_qs)))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(u"No space left on device"_qs)) << outcome.err.toStdString();
    EXPECT_EQ(entriesUnder(folder.path()), QStringList{u"bank.xml"_qs});
}

TEST_F(FullDisk, AFileTooLargeForTheDiskLeavesNothing) {
    const QDir dir(folder.path());
    // A thousand questions of 100 characters are more than the disk holds.
    QByteArray gift;
    for (int i = 0; i < 1000; ++i) {
        gift += "::Q" + QByteArray::number(i) + ":: " + QByteArray(100, 'w') + " {=a ~b}\n\n";
    }
    const QTemporaryDir elsewhere;
    const QString in = QDir(elsewhere.path()).filePath(u"bank.gift"_qs);
    writeFile(in, gift);
    const converttest::Outcome outcome = runTool({in, dir.filePath(u"q.tst"_qs)});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains(dir.filePath(u"q.tst"_qs))) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(u"no space left on the disk"_qs, Qt::CaseInsensitive) ||
                outcome.err.contains(u"No space left on device"_qs))
        << outcome.err.toStdString();
    EXPECT_EQ(entriesUnder(folder.path()), QStringList());
}

// A GIFT or Moodle XML file goes to the disk in the runs of questions it is
// made in, and a package as it is laid out: the disk filling on the way names
// the file and leaves nothing, not even the part written.
class FullDiskRuns : public FullDisk, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullDiskRuns, AFileWrittenInRunsTooLargeForTheDiskLeavesNothing) {
    QStringList lines;
    for (int i = 0; i < 2000; ++i) {
        lines << QStringLiteral("Вопрос %1 ").arg(i).repeated(8) << u"."_qs << u"a"_qs << u",1"_qs
              << u"b"_qs << u".0"_qs;
    }
    const QTemporaryDir elsewhere;
    const QString in = QDir(elsewhere.path()).filePath(u"bank.tst"_qs);
    writeFile(in, converttest::tstBytes(lines));
    const QString out = QDir(folder.path()).filePath(QString::fromLatin1(GetParam()));
    const converttest::Outcome outcome = runTool({in, out});
    EXPECT_EQ(outcome.code, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(out)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(u"no space left on the disk"_qs)) << outcome.err.toStdString();
    EXPECT_EQ(entriesUnder(folder.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDiskRuns, ::testing::Values("q.xml", "q.gift", "q.zip"),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param).section(u'.', 1).toStdString();
                         });

}  // namespace
