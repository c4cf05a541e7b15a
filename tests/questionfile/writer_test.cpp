/*
 * Runs writeQuestionFile and the backup naming of questionfile::disk and compares the outcome with
 * exact bytes, modes, folder listings and error texts. In the usual path a test sets a scene in
 * its own QTemporaryDir, turns records into lines with cycleLines, writes them, and then looks at
 * the disk through readBytes, entries and statOf. A listing is compared whole, so a stray
 * temporary file fails a test just as a wrong byte does. Some tests change state of the whole
 * process: the disk switches, the moment hook, the file size limit, user and mount namespace. They
 * put it back before the next test or change it in a child process.
 */
#include "questionfile/writer.h"

#include "printers.h"
#include "questionfile/backups.h"
#include "questionfile/disk.h"
#include "questionfile/journal.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/recordlines.h"
#include "support/buffer_lines.h"
#include "support/file_bytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;
using questionfile::writeQuestionFile;

constexpr qint32 kMinScore = std::numeric_limits<qint32>::min();
constexpr qint32 kMaxScore = std::numeric_limits<qint32>::max();

// One answer: its text fills a line of the file, and its score fills the next line after a comma
// or a full stop.
struct Option {
    QString text;
    qint32 score;
};

// One question as the tests describe it. An empty question list gives no question lines at all, so
// such a record starts with its marker line.
struct Record {
    QStringList question;
    QString picture;  // empty: none
    std::vector<Option> options;
};

// The lines the question cycle appends for the records, in its order.
QStringList cycleLines(const std::vector<Record>& records) {
    questionfile::OutputBuffer buffer;
    // EXPECT rather than ASSERT, because the lambda serves as a plain callable and the surrounding
    // function returns a value. A refused line fails the test but the remaining lines are still
    // appended.
    const auto append = [&buffer](const QString& line) { EXPECT_TRUE(buffer.append(line)); };
    for (const Record& record : records) {
        std::for_each(record.question.begin(), record.question.end(), append);
        // The marker closes the question lines. The expected bytes below show both forms: a single
        // "." without a picture, and "./" followed by the path on its own line with one.
        const QStringList marker = questionfile::pictureMarker(record.picture);
        std::for_each(marker.begin(), marker.end(), append);
        for (size_t k = 0; k < record.options.size(); ++k) {
            append(record.options[k].text);
            // The flag tells scoreLine that this option is the last of its record. With three
            // options, k = 0 and 1 give false and lines such as ",0", while k = 2 gives 3 == 3 and
            // the line ".0", which ends the record.
            append(
                questionfile::scoreLine(record.options[k].score, k + 1 == record.options.size()));
        }
    }
    return bufferLines(buffer);
}

using filebytes::readBytes;
using filebytes::writeBytes;

// Lists all that stands in the folder, sorted by name. Hidden is needed to see temporary names
// that start with a dot, and System to see pipes, sockets and links that lead nowhere; without
// these flags a leftover of such a kind would go unnoticed.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Follows symlinks, so a link is described by the file it names. A path that cannot be resolved,
// such as a missing file or a loop of links, gives nothing; callers that dereference the result at
// once rely on the file being there.
std::optional<struct stat> statOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

// The record most tests write. It has no picture, so its marker is a lone ".", and only the last
// of its three options gets a full stop before the score. The outcome is 60 bytes long, a size the
// test with the 32-byte limit relies on.
const std::vector<Record> kExample = {
    {{u"How much is two and two?"_s}, {}, {{u"three"_s, 0}, {u"four"_s, 1}, {u"five"_s, 0}}}};
const QByteArray kExampleBytes =
    "How much is two and two?\r\n.\r\nthree\r\n,0\r\nfour\r\n,1\r\nfive\r\n.0\r\n"_ba;

struct FileCase {
    const char* name;
    std::vector<Record> records;
    QByteArray bytes;
};

// GoogleTest finds this overload through the type of its argument and prints the case's name in
// messages. Without it the parameter would be shown as raw bytes. The same holds for the other
// PrintTo functions here.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileBytesTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileBytesTest, AreTheRecordsLineByLineWithCrLf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"questions"_s);

    const questionfile::WriteResult result =
        writeQuestionFile(path, cycleLines(GetParam().records));

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(readBytes(path), GetParam().bytes);
    EXPECT_EQ(entries(dir.path()), QStringList({u"questions"_s}));  // no extension, no leftovers
}

// The empty question field starts at once with ".", and its empty first answer still takes a line
// of its own. Text that looks like a marker or a score passes unchanged. With six options only the
// sixth score, minimum plus one, gets the full stop: ".-2147483647". In the Cyrillic case the
// literal is split after \xB9 because a hex escape takes in every hex digit that follows, and the
// "1" would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Records, FileBytesTest,
    ::testing::Values(
        FileCase{"NoQuestions", {}, ""_ba},
        FileCase{"OneLineThreeOptions", kExample, kExampleBytes},
        FileCase{"EmptyQuestionField",
                 {{{}, {}, {{QString(), 5}, {u"b"_s, -3}}}},
                 ".\r\n\r\n,5\r\nb\r\n.-3\r\n"_ba},
        FileCase{"MarkerLikeTextUnchanged",
                 {{{u"."_s, u"./"_s, u","_s}, {}, {{u",a"_s, 1}, {u".b"_s, -1}}}},
                 ".\r\n./\r\n,\r\n.\r\n,a\r\n,1\r\n.b\r\n.-1\r\n"_ba},
        FileCase{"SixOptionsAndScoreExtremes",
                 {{{u"  blanks kept  "_s},
                   {},
                   {{u"1"_s, kMinScore},
                    {u"2"_s, kMaxScore},
                    {u"3"_s, 0},
                    {u"4"_s, -1},
                    {u"5"_s, 10},
                    {u"6"_s, kMinScore + 1}}}},
                 "  blanks kept  \r\n.\r\n1\r\n,-2147483648\r\n2\r\n,2147483647\r\n3\r\n,0\r\n"
                 "4\r\n,-1\r\n5\r\n,10\r\n6\r\n.-2147483647\r\n"_ba},
        FileCase{"Picture",
                 {{{u"Sum?"_s}, u"C:\\Pictures\\sum.bmp"_s, {{u"a"_s, 0}, {u"b"_s, 1}}}},
                 "Sum?\r\n./\r\nC:\\Pictures\\sum.bmp\r\na\r\n,0\r\nb\r\n.1\r\n"_ba},
        FileCase{"CyrillicInWindows1251",
                 {{{u"Два + два?"_s, u"Ёж №1"_s},
                   u"/home/автор/рис.bmp"_s,
                   {{u"четыре"_s, 1}, {u"пять"_s, 0}}}},
                 "\xC4\xE2\xE0 + \xE4\xE2\xE0?\r\n\xA8\xE6 \xB9"
                 "1\r\n./\r\n/home/\xE0\xE2\xF2\xEE\xF0/\xF0\xE8\xF1.bmp\r\n"
                 "\xF7\xE5\xF2\xFB\xF0\xE5\r\n,1\r\n\xEF\xFF\xF2\xFC\r\n.0\r\n"_ba},
        FileCase{"SeveralRecordsInOrder",
                 {{{u"Q1"_s}, {}, {{u"a"_s, 1}, {u"b"_s, 0}}},
                  {{u"Q2 line 1"_s, u"Q2 line 2"_s},
                   u"/p/x.bmp"_s,
                   {{u"c"_s, 0}, {u"d"_s, 0}, {u"e"_s, 7}}},
                  {{}, {}, {{u"f"_s, -2}, {u"g"_s, 2}}}},
                 "Q1\r\n.\r\na\r\n,1\r\nb\r\n.0\r\n"
                 "Q2 line 1\r\nQ2 line 2\r\n./\r\n/p/x.bmp\r\nc\r\n,0\r\nd\r\n,0\r\ne\r\n.7\r\n"
                 ".\r\nf\r\n,-2\r\ng\r\n.2\r\n"_ba}),
    [](const auto& info) { return std::string(info.param.name); });

// A type of its own, rather than a bare mode_t, so that PrintTo can show the permissions in octal.
struct Mode {
    mode_t bits;
};

// Octal is a lasting setting of the stream, so it is set back to decimal for whatever is printed
// next.
void PrintTo(const Mode& mode, std::ostream* os) { *os << std::oct << mode.bits << std::dec; }

class ReplaceTest : public ::testing::TestWithParam<Mode> {};

TEST_P(ReplaceTest, LeavesNothingOfTheOldFileAndKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    // 4098 bytes against the 60 of the new content: were the file overwritten without being cut,
    // the rest of the old bytes would show in the comparison.
    const QByteArray old = QByteArray(4096, 'x') + "\r\n"_ba;
    writeBytes(path, old);
    // chmod sets the bits exactly, whereas a mode given at creation would be narrowed by the
    // umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), GetParam().bits), 0);

    const questionfile::WriteResult result = writeQuestionFile(path, cycleLines(kExample));

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(readBytes(path), kExampleBytes);
    // The mask drops the file type from st_mode and leaves the permission bits together with
    // setuid, setgid and sticky.
    EXPECT_EQ(statOf(path)->st_mode & 07777, GetParam().bits);
    EXPECT_EQ(entries(dir.path()), QStringList({u"q.tst"_s, u"q.tst~"_s}));
    EXPECT_EQ(readBytes(path + u'~'), old) << "the old content is kept beside the file";
    EXPECT_EQ(statOf(path + u'~')->st_mode & 07777, GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplaceTest,
                         ::testing::Values(Mode{0644}, Mode{0600}, Mode{0604}, Mode{0755}));

// What stood at the path before a write, and what the write leaves there and as its backups.
struct BackupCase {
    const char* name;
    std::optional<QByteArray> before;       // the file at the path; nothing: no file
    std::optional<QByteArray> olderBackup;  // an earlier path~
    // Each pair is a file name inside the test's folder and its bytes. The names are UTF-16
    // literals, turned into QString where they are used.
    std::vector<std::pair<const char16_t*, QByteArray>> numbered;  // earlier numbered backups
    std::optional<QByteArray> backupAfter;  // path~ after the write; nothing: none
    // Has to list all numbered backups expected after the write, including those that were there
    // before, because the test compares the whole folder.
    std::vector<std::pair<const char16_t*, QByteArray>> numberedAfter;
};

void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

// A file of several hundred kilobytes whose last line is the given one.
QByteArray largeBytes(const char* lastLine) {
    return QByteArray(300 * 1000, 'x') + "\r\n" + lastLine + "\r\n";
}

class BackupTest : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupTest, KeepsTheOldBytesBesideTheNewFileAndNoVersionIsLost) {
    const BackupCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    if (c.before) {
        writeBytes(path, *c.before);
    }
    if (c.olderBackup) {
        writeBytes(path + u'~', *c.olderBackup);
    }
    for (const auto& [name, bytes] : c.numbered) {
        writeBytes(dir.filePath(QString::fromUtf16(name)), bytes);
    }

    ASSERT_TRUE(writeQuestionFile(path, cycleLines(kExample)).ok);

    EXPECT_EQ(readBytes(path), kExampleBytes);
    // Grows with each file the case expects, so that the final comparison also catches files no
    // case speaks of.
    QStringList expected = {u"q.tst"_s};
    if (c.backupAfter) {
        EXPECT_EQ(readBytes(path + u'~'), *c.backupAfter);
        expected.append(u"q.tst~"_s);
    } else {
        EXPECT_FALSE(QFile::exists(path + u'~'));
    }
    for (const auto& [name, bytes] : c.numberedAfter) {
        EXPECT_EQ(readBytes(dir.filePath(QString::fromUtf16(name))), bytes)
            << QString::fromUtf16(name).toStdString();
        expected.append(QString::fromUtf16(name));
    }
    // The names were appended in the order of the checks, while entries sorts them. By code unit
    // "." comes before "~", so "q.tst.~1~" stands before "q.tst~", and "~10~" stands before "~2~".
    expected.sort();
    EXPECT_EQ(entries(dir.path()), expected) << "no temporary file is left";
}

// The next number follows the highest one found and fills no gap: with 2 and 10 present the older
// backup becomes 11, not 1 or 3. An older backup gets a number only when it would be lost
// otherwise, so one that is empty or equal to the new backup gets none. An empty file at the path
// does not push out the older backup, since that would trade content for nothing.
INSTANTIATE_TEST_SUITE_P(
    Backups, BackupTest,
    ::testing::Values(
        BackupCase{"NewFile", std::nullopt, std::nullopt, {}, std::nullopt, {}},
        BackupCase{"OldFile", "old\r\n"_ba, std::nullopt, {}, "old\r\n"_ba, {}},
        BackupCase{"OlderBackupKeptAsTheFirstNumbered",
                   "newer\r\n"_ba,
                   "oldest\r\n"_ba,
                   {},
                   "newer\r\n"_ba,
                   {{u"q.tst.~1~", "oldest\r\n"_ba}}},
        BackupCase{"NextNumberAfterTheHighest",
                   "newer\r\n"_ba,
                   "older\r\n"_ba,
                   {{u"q.tst.~2~", "2\r\n"_ba}, {u"q.tst.~10~", "10\r\n"_ba}},
                   "newer\r\n"_ba,
                   {{u"q.tst.~2~", "2\r\n"_ba},
                    {u"q.tst.~10~", "10\r\n"_ba},
                    {u"q.tst.~11~", "older\r\n"_ba}}},
        BackupCase{"OlderBackupOfTheSameBytesNeedsNoNumber",
                   "same\r\n"_ba,
                   "same\r\n"_ba,
                   {},
                   "same\r\n"_ba,
                   {}},
        BackupCase{"LargeOlderBackupOtherOnlyAtTheEndKeptAsTheFirstNumbered",
                   largeBytes("a"),
                   largeBytes("b"),
                   {},
                   largeBytes("a"),
                   {{u"q.tst.~1~", largeBytes("b")}}},
        BackupCase{"LargeOlderBackupOfTheSameBytesNeedsNoNumber",
                   largeBytes("a"),
                   largeBytes("a"),
                   {},
                   largeBytes("a"),
                   {}},
        BackupCase{"EmptyOlderBackupNeedsNoNumber", "newer\r\n"_ba, ""_ba, {}, "newer\r\n"_ba, {}},
        BackupCase{"EmptyFileKeepsTheOlderBackup", ""_ba, "older\r\n"_ba, {}, "older\r\n"_ba, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first write finds no file and so makes no backup; the second finds "first" and keeps it.
TEST(WriteQuestionFile, TwoWritesLeaveTheFirstAsTheBackup) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    ASSERT_TRUE(writeQuestionFile(path, {u"first"_s}).ok);
    ASSERT_TRUE(writeQuestionFile(path, {u"second"_s}).ok);

    EXPECT_EQ(readBytes(path), "second\r\n"_ba);
    EXPECT_EQ(readBytes(path + u'~'), "first\r\n"_ba);
}

// The same file chosen in three runs (or by two instances, one after the other): the
// author's original and every run's file stay, with hard links or, as on FAT, without them.
class ThreeRunsTest : public ::testing::TestWithParam<bool> {
protected:
    // The switches hold for the whole process. TearDown also runs when an ASSERT leaves the test
    // early, so later tests do not inherit the FAT-like behaviour.
    void TearDown() override { likeFat(false); }
    // Turns the three abilities off together for true and on together for false, so a call with
    // false is also the way back to the normal state.
    static void likeFat(bool fat) {
        questionfile::disk::setNamelessFiles(!fat);
        questionfile::disk::setHardLinks(!fat);
        questionfile::disk::setFileMarks(!fat);
    }
};

// Run 1 moves the original to "q.tst~". Run 2 moves it on to number 1 and keeps run 1 as "q.tst~".
// Run 3 gives run 1 the number 2 and keeps run 2. The highest number is thus the newest of the
// numbered versions, and "q.tst~" is newer than all of them.
TEST_P(ThreeRunsTest, OverAnOriginalKeepEveryVersion) {
    likeFat(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    writeBytes(path, "original\r\n"_ba);
    ASSERT_TRUE(writeQuestionFile(path, {u"run 1"_s}).ok);
    ASSERT_TRUE(writeQuestionFile(path, {u"run 2"_s}).ok);
    ASSERT_TRUE(writeQuestionFile(path, {u"run 3"_s}).ok);

    EXPECT_EQ(readBytes(path), "run 3\r\n"_ba);
    EXPECT_EQ(readBytes(path + u'~'), "run 2\r\n"_ba);
    EXPECT_EQ(readBytes(dir.filePath(u"q.tst.~1~"_s)), "original\r\n"_ba);
    EXPECT_EQ(readBytes(dir.filePath(u"q.tst.~2~"_s)), "run 1\r\n"_ba);
    EXPECT_EQ(entries(dir.path()),
              QStringList({u"q.tst"_s, u"q.tst.~1~"_s, u"q.tst.~2~"_s, u"q.tst~"_s}));
    // Checked for the FAT-like runs only: a link count of 1 means that the numbered backup is a
    // file of its own and shares its content with no other name.
    if (GetParam()) {
        EXPECT_EQ(statOf(dir.filePath(u"q.tst.~1~"_s))->st_nlink, 1u) << "copies, not links";
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ThreeRunsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LikeFat" : "WithHardLinks"; });

// Where the file system has no hard links, the older backup is copied to its number.
TEST(WriteQuestionFile, KeepsTheNumberedBackupWithoutHardLinksAsACopy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    writeBytes(path, "newer\r\n"_ba);
    writeBytes(path + u'~', "oldest\r\n"_ba);
    ASSERT_EQ(::chmod(QFile::encodeName(path + u'~').constData(), 0640), 0);
    // The extra links go into a folder inside the temporary one, because hard links cannot cross
    // file systems and the limit must be reached on the very file the write will handle.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"links"_s));
    const QByteArray from = QFile::encodeName(path + u'~');
    const QByteArray links = QFile::encodeName(dir.filePath(u"links/"_s));
    bool full = false;
    // Links the older backup again and again until the file system answers EMLINK. 70000 is enough
    // for ext4, which stops at 65000; a file system with a higher limit ends the loop with full
    // still false. Any other error does not count as reaching the limit.
    for (int n = 0; n < 70000 && !full; ++n) {
        full = ::link(from.constData(), (links + QByteArray::number(n)).constData()) != 0 &&
               errno == EMLINK;
    }
    // Below the limit the write could still make a link, and the checks for a copy would say
    // nothing about the case meant here.
    if (!full) {
        GTEST_SKIP() << "this file system has no limit of hard links within reach";
    }

    ASSERT_TRUE(writeQuestionFile(path, cycleLines(kExample)).ok);

    EXPECT_EQ(readBytes(path + u'~'), "newer\r\n"_ba);
    EXPECT_EQ(readBytes(dir.filePath(u"q.tst.~1~"_s)), "oldest\r\n"_ba);
    EXPECT_EQ(statOf(dir.filePath(u"q.tst.~1~"_s))->st_nlink, 1u) << "a copy, not a link";
    // A copy is a new file, so unlike a link it does not share the old one's mode; the permissions
    // have to be carried over, and 0640 shows that they were.
    EXPECT_EQ(statOf(dir.filePath(u"q.tst.~1~"_s))->st_mode & 07777, 0640u);
}

// The link stays a link to the file it named; the file is replaced, and its
// backup stands beside it, not beside the link.
TEST(WriteQuestionFile, ReplacesTheFileBehindASymlinkKeepingTheLinkAndTheBackupBesideTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"real.tst"_s);
    const QString link = dir.filePath(u"link.tst"_s);
    writeBytes(file, "old content\r\n"_ba);
    ASSERT_TRUE(QFile::link(file, link));

    ASSERT_TRUE(writeQuestionFile(link, cycleLines(kExample)).ok);

    // Had the new file been put in place under the link's own name, link.tst would now be a
    // regular file without a target and real.tst would still hold the old content.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
    EXPECT_EQ(readBytes(file), kExampleBytes);
    EXPECT_EQ(readBytes(file + u'~'), "old content\r\n"_ba);
    EXPECT_EQ(entries(dir.path()), QStringList({u"link.tst"_s, u"real.tst"_s, u"real.tst~"_s}));
}

// Runs check in a child process as the user nobody, in folder, which then
// belongs to nobody: root may add files to any folder and link any file. The
// child's failures come back as its exit status.
void expectAsNobody(const QTemporaryDir& dir, const QString& folder,
                    const std::function<bool()>& check) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // QTemporaryDir makes its folder for the owner alone. Execute permission for others lets
    // nobody pass through to the folder inside without being able to list the outer one.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    const auto child = [&] {
        // The order matters: changing the owner, clearing the supplementary groups and setting the
        // group all need root's rights, which setuid gives up for good. If any step fails the
        // check is not run and the child exits with 1, so a test cannot pass while still being
        // root.
        const bool dropped =
            ::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) == 0 &&
            ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
            ::setuid(nobody->pw_uid) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    };
    // EXPECT_EXIT runs the statement in a child, so the change of user does not reach the test
    // program. The child leaves through _exit, which runs no destructors, and the temporary folder
    // stays for the parent to look at and remove.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(WriteQuestionFile, CopiesTheOldFileWhereNoHardLinkCanBeMade) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    writeBytes(path, "old content\r\n"_ba);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // The file takes no more hard links once it has as many as its file system allows.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"links"_s));
    const QByteArray from = QFile::encodeName(path);
    const QByteArray links = QFile::encodeName(dir.filePath(u"links/"_s));
    bool full = false;
    // Here the file itself is brought to its limit, not its backup, so the write cannot keep the
    // old content by giving it a second name.
    for (int n = 0; n < 70000 && !full; ++n) {
        full = ::link(from.constData(), (links + QByteArray::number(n)).constData()) != 0 &&
               errno == EMLINK;
    }
    if (!full) {
        GTEST_SKIP() << "this file system has no limit of hard links within reach";
    }

    ASSERT_TRUE(writeQuestionFile(path, cycleLines(kExample)).ok);

    EXPECT_EQ(readBytes(path), kExampleBytes);
    EXPECT_EQ(readBytes(path + u'~'), "old content\r\n"_ba);
    // The old file has thousands of names by now. A count of 1 shows that the backup is a new file
    // with the same bytes.
    EXPECT_EQ(statOf(path + u'~')->st_nlink, 1u) << "a copy, not a link";
    EXPECT_EQ(statOf(path + u'~')->st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList({u"links"_s, u"q.tst"_s, u"q.tst~"_s}));
}

// The folder's mode 0555 forbids new names in it, while the file's own mode 0666 would still allow
// writing into it. The size limit makes that way fail too, and the old 14705 bytes must survive
// the attempt.
TEST(WriteQuestionFile, FailsAndLeavesTheOldFileWhereTheFolderTakesNoNewFileAndTheDiskIsFull) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"locked"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"locked"_s));
    const QString path = QDir(folder).filePath(u"q.tst"_s);
    const QByteArray old = QByteArray(14705, 'x');
    writeBytes(path, old);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);

    // Runs in a child process, where a failed EXPECT would not reach the parent. It therefore
    // reports through its return value, which becomes the exit status.
    const auto check = [&] {
        if (::chmod(QFile::encodeName(folder).constData(), 0555) != 0) {
            return false;
        }
        rlimit full{};
        ::getrlimit(RLIMIT_FSIZE, &full);
        // Only the soft limit is lowered. The new content is 60 bytes long, so a write of it
        // cannot be completed under a limit of 32.
        full.rlim_cur = 32;  // the disk takes no more than a few bytes
        // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit
        // returns an error that the code under test can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &full);
        const questionfile::WriteResult result = writeQuestionFile(path, cycleLines(kExample));
        // Only the start of the message is compared, which leaves the system's reason open. The
        // folder must still hold nothing but the old file with its old bytes.
        return !result.ok && result.error.startsWith(u"Cannot create file \"%1\". "_s.arg(path)) &&
               readBytes(path) == old && entries(folder) == QStringList({u"q.tst"_s});
    };
    // Permission bits do not hold root back, so as root the check has to run as another user.
    // Otherwise a child is still needed, because the limit and the ignored signal would stay with
    // the test program; afterwards the folder gets its write permission back so that it can be
    // removed.
    if (::geteuid() == 0) {
        expectAsNobody(dir, folder, check);
    } else {
        EXPECT_EXIT(::_exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

TEST(WriteQuestionFile, NeitherWaitsForNorWritesToAPipeWithAReader) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer. With the reader there, a writer's open
    // would succeed at once, so only a check of the file's kind keeps the lines out of the pipe.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const questionfile::WriteResult result = writeQuestionFile(path, cycleLines(kExample));

    char received[16];
    // Gives 0 when no writer has the pipe open and -1 when one has but sent nothing. Both mean
    // that no byte arrived, hence the comparison with "at most 0".
    const ssize_t got = ::read(reader, received, sizeof received);
    ::close(reader);
    EXPECT_EQ(result.error, u"Cannot create file \"%1\". Not a regular file"_s.arg(path));
    EXPECT_LE(got, 0) << "nothing reached the pipe";
    // The pipe must also not have been replaced by a regular file of the same name.
    EXPECT_TRUE(S_ISFIFO(statOf(path)->st_mode));
}

// Makes writes beyond the given size fail, as a full disk does, for as long as it lives.
class FileSizeLimit {
public:
    // Lowers the soft limit and leaves the hard one alone, which is what allows the destructor to
    // raise it again without special rights. The limit counts for the whole process, so the object
    // should live no longer than the write under test.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the process
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would put the old limit and handler back a second time, possibly while the other
    // object still needs its own.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// What a failed write must leave as it was: the folder's entries and the target's kind and bytes.
struct Scene {
    QStringList entries;
    int targetKind;  // the file type bits of its mode, -1 when there is no target
    QByteArray targetBytes;
    bool operator==(const Scene&) const = default;
};

Scene sceneOf(const QString& folder, const QString& target) {
    const std::optional<struct stat> info = statOf(target);
    const int kind = info ? static_cast<int>(info->st_mode & S_IFMT) : -1;
    // Bytes are read from regular files only: opening a pipe without a writer would block the
    // test, and a device has no fixed content to compare.
    return {entries(folder), kind,
            info && S_ISREG(info->st_mode) ? readBytes(target) : QByteArray()};
}

const QByteArray kOldBytes = "the file as it was\r\n"_ba;

struct FailureCase {
    const char* name;
    // Called before the first Scene is taken, so whatever it creates counts as the state that must
    // be left alone.
    std::function<QString(const QTemporaryDir&)> target;  // sets the scene, gives the path
    QStringList lines;
    const char16_t* error;     // {path} stands for the target's path
    rlim_t fileSizeLimit = 0;  // 0: none
};

QString existingFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(u"q.tst"_s);
    writeBytes(path, kOldBytes);
    return path;
}

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, GivesTheErrorAndLeavesEverythingAsItWas) {
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = c.target(dir);
    const Scene before = sceneOf(dir.path(), path);

    // The limit starts only after the scene is set and ends right after the write. Were it still
    // in force during the checks, writing the test's own output to a file could fail as well.
    std::optional<FileSizeLimit> limit;
    if (c.fileSizeLimit != 0) {
        limit.emplace(c.fileSizeLimit);
    }
    const questionfile::WriteResult result = writeQuestionFile(path, c.lines);
    limit.reset();

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QString::fromUtf16(c.error).replace(u"{path}"_s, path));
    EXPECT_EQ(sceneOf(dir.path(), path), before);
}

const QStringList kLines = {u"line"_s, u".0"_s};

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(
        FailureCase{"MissingFolder",
                    [](const QTemporaryDir& dir) { return dir.filePath(u"missing %1/q.tst"_s); },
                    kLines, u"Cannot create file \"{path}\". No such file or directory"},
        FailureCase{"FolderAsTarget",
                    [](const QTemporaryDir& dir) {
                        QDir(dir.path()).mkdir(u"folder.tst"_s);
                        return dir.filePath(u"folder.tst"_s);
                    },
                    kLines, u"Cannot create file \"{path}\". Is a directory"},
        FailureCase{"Device", [](const QTemporaryDir&) { return u"/dev/full"_s; }, kLines,
                    u"Cannot create file \"{path}\". Not a regular file"},
        FailureCase{"PipeWithoutReader",
                    [](const QTemporaryDir& dir) {
                        const QString path = dir.filePath(u"pipe"_s);
                        ::mkfifo(QFile::encodeName(path).constData(), 0600);
                        return path;
                    },
                    kLines, u"Cannot create file \"{path}\". Not a regular file"},
        FailureCase{"Socket",
                    [](const QTemporaryDir& dir) {
                        const QString path = dir.filePath(u"socket"_s);
                        ::mknod(QFile::encodeName(path).constData(), S_IFSOCK | 0600, 0);
                        return path;
                    },
                    kLines, u"Cannot create file \"{path}\". Not a regular file"},
        FailureCase{"SymlinkLoop",
                    [](const QTemporaryDir& dir) {
                        // A symlink may name a file that does not exist yet, so the first link can
                        // be made before the second. Each then leads to the other, statOf finds no
                        // target, and the scene records the kind as -1.
                        QFile::link(dir.filePath(u"b.tst"_s), dir.filePath(u"a.tst"_s));
                        QFile::link(dir.filePath(u"a.tst"_s), dir.filePath(u"b.tst"_s));
                        return dir.filePath(u"a.tst"_s);
                    },
                    kLines, u"Cannot create file \"{path}\". Too many levels of symbolic links"},
        FailureCase{"NameTooLong",
                    [](const QTemporaryDir& dir) { return dir.filePath(QString(300, u'n')); },
                    kLines, u"Cannot create file \"{path}\". File name too long"},
        FailureCase{"WriteFallsShort",
                    existingFile,
                    {QString(200, u'a'), u".0"_s},
                    u"Stream write error",
                    64},
        FailureCase{"CharacterWindows1251CannotHold",
                    existingFile,
                    {u"ok"_s, u"ok \u6F22"_s},
                    u"Cannot create file \"{path}\". Line 2 holds a character that Windows-1251 "
                    u"cannot hold"},
        FailureCase{"LineBreakInALine",
                    existingFile,
                    {u"a"_s, u"b"_s, u"c\r\nd"_s},
                    u"Cannot create file \"{path}\". Line 3 holds a line break"}),
    [](const auto& info) { return std::string(info.param.name); });

// The question file chosen is a picture of the run, named one way or another.
struct PictureCase {
    const char* name;
    const char16_t* target;  // inside the folder, which holds pictures/p.bmp
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureAsTargetTest : public ::testing::TestWithParam<PictureCase> {};

// The picture gets a symlink and a hard link beside it, and the write is handed the list of the
// run's pictures. A comparison of path strings would catch only the plain spelling; the other ways
// in must be recognised as the same file.
TEST_P(PictureAsTargetTest, IsRefusedAndThePictureStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"pictures"_s));
    const QString picture = dir.filePath(u"pictures/p.bmp"_s);
    writeBytes(picture, "BM picture"_ba);
    ASSERT_TRUE(QFile::link(picture, dir.filePath(u"link.bmp"_s)));
    ASSERT_EQ(::link(QFile::encodeName(picture).constData(),
                     QFile::encodeName(dir.filePath(u"hard.bmp"_s)).constData()),
              0);
    const QString path = dir.filePath(QString::fromUtf16(GetParam().target));

    // other.bmp is in the list but not on the disk. It is refused as a target all the same, and
    // the listing at the end shows that it was not created.
    const questionfile::WriteResult result =
        writeQuestionFile(path, cycleLines(kExample), {dir.filePath(u"other.bmp"_s), picture});

    EXPECT_EQ(result.error,
              u"Cannot create file \"%1\". The file is the picture of a question"_s.arg(path));
    EXPECT_EQ(readBytes(picture), "BM picture"_ba);
    EXPECT_EQ(entries(dir.path()), QStringList({u"hard.bmp"_s, u"link.bmp"_s, u"pictures"_s}));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, PictureAsTargetTest,
    ::testing::Values(PictureCase{"SamePath", u"pictures/p.bmp"},
                      PictureCase{"DotsInThePath", u"pictures/../pictures/p.bmp"},
                      PictureCase{"Symlink", u"link.bmp"}, PictureCase{"HardLink", u"hard.bmp"},
                      PictureCase{"MissingPicture", u"other.bmp"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder of the recovery journals, reached one way or another, is never the question
// file's: the start would take the author's file for a damaged journal.
enum class Alias { SamePath, DotsInThePath, SymlinkedFolder, FolderInside, BindMount, Elsewhere };

// Elsewhere is the counter-check: an ordinary folder, where the write has to succeed. Without it a
// function that refused everything would pass.
struct StateFolderCase {
    const char* name;
    Alias alias;
};

void PrintTo(const StateFolderCase& c, std::ostream* os) { *os << c.name; }

class StateFolderTest : public ::testing::TestWithParam<StateFolderCase> {};

// The folder by which the case reaches the journals' folder, made in dir; empty when it cannot
// be made here.
QString aliasOfStateFolder(Alias alias, const QTemporaryDir& dir) {
    const QString state = questionfile::RecoveryJournal::folder();
    switch (alias) {
        case Alias::SamePath:
            return state;
        // Leads out of the folder and back in by its own name, so the text of the path differs
        // while the folder is the same.
        case Alias::DotsInThePath:
            return state + u"/../"_s + QFileInfo(state).fileName();
        case Alias::SymlinkedFolder:
            QFile::link(state, dir.filePath(u"alias"_s));
            return dir.filePath(u"alias"_s);
        case Alias::FolderInside:
            // The result is not looked at, because the folder may be there from an earlier run. It
            // lies outside the temporary folder and is not removed with it.
            QDir(state).mkdir(u"inside"_s);
            return state + u"/inside"_s;
        case Alias::BindMount: {
            // In a mount namespace of this process's own, which goes with it.
            const QString mountPoint = dir.filePath(u"mounted"_s);
            QDir(dir.path()).mkdir(u"mounted"_s);
            // The order matters: first a mount namespace of its own, then all mounts in it made
            // private, and only then the bind mount. Without the second step the new mount could
            // spread to the namespace it was copied from. The chain stops at the first step that
            // is not permitted.
            const bool mounted =
                ::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount(QFile::encodeName(state).constData(),
                        QFile::encodeName(mountPoint).constData(), nullptr, MS_BIND, nullptr) == 0;
            return mounted ? mountPoint : QString();
        }
        case Alias::Elsewhere:
            QDir(dir.path()).mkdir(u"elsewhere"_s);
            return dir.filePath(u"elsewhere"_s);
    }
    return {};
}

TEST_P(StateFolderTest, IsRefusedHoweverItIsReached) {
    const StateFolderCase& c = GetParam();
    // The symlink and the bind mount need a folder that exists, and the journals' folder may not
    // have been made yet.
    ASSERT_TRUE(QDir().mkpath(questionfile::RecoveryJournal::folder()));
    QTemporaryDir dir;
    // Returns 0 when all is as expected, 1 when not and 2 when the alias cannot be made here.
    // Plain numbers are used so that the same code can serve in this process and as the exit
    // status of a child.
    const auto check = [&] {
        const QString folder = aliasOfStateFolder(c.alias, dir);
        if (folder.isEmpty()) {
            return 2;  // no bind mount without the right to mount
        }
        const QString path = folder + u"/q.tst"_s;
        const bool refused = c.alias != Alias::Elsewhere;
        const QString error =
            u"Cannot create file \"%1\". The file is in the folder of the recovery journals"_s.arg(
                path);
        // The refusal has to come with the same words at both points, when the file is chosen and
        // when it is written. For the folder elsewhere the first gives no value and the second
        // succeeds.
        const std::optional<QString> atChoice = questionfile::refusedQuestionFile(path);
        const questionfile::WriteResult written = writeQuestionFile(path, cycleLines(kExample));
        const bool asExpected =
            refused ? atChoice == error && written.error == error && !QFile::exists(path)
                    : !atChoice && written.ok;
        return asExpected ? 0 : 1;
    };
    if (c.alias != Alias::BindMount) {
        EXPECT_EQ(check(), 0);
        return;
    }
    // The mount namespace stays with the child that made it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(check());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status; this check keeps such an end from being read
    // as a result.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "no right to mount here; the symlinked folder stands for the alias";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Aliases, StateFolderTest,
                         ::testing::Values(StateFolderCase{"SamePath", Alias::SamePath},
                                           StateFolderCase{"DotsInThePath", Alias::DotsInThePath},
                                           StateFolderCase{"SymlinkedFolder",
                                                           Alias::SymlinkedFolder},
                                           StateFolderCase{"FolderInside", Alias::FolderInside},
                                           StateFolderCase{"BindMount", Alias::BindMount},
                                           StateFolderCase{"Elsewhere", Alias::Elsewhere}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same list is written twice, first to a device that refuses it. The second file must hold
// just one set of the lines, so nothing of the failed attempt may be carried over.
TEST(WriteQuestionFile, WritesEveryLineOnceOnARetryAfterAFailure) {
    QTemporaryDir dir;
    const QStringList lines = cycleLines(kExample);
    ASSERT_FALSE(writeQuestionFile(u"/dev/full"_s, lines).ok);

    const questionfile::WriteResult retry = writeQuestionFile(dir.filePath(u"q.tst"_s), lines);

    ASSERT_TRUE(retry.ok) << retry.error.toStdString();
    EXPECT_EQ(readBytes(dir.filePath(u"q.tst"_s)), kExampleBytes);
}

// Names up to the longest a file system takes: the file is replaced like any other, and its
// backups take names that fit.
class LongNameTest : public ::testing::TestWithParam<int> {};

TEST_P(LongNameTest, IsReplacedAndEveryVersionKeptUnderANameThatFits) {
    QTemporaryDir dir;
    // The Cyrillic letter takes two bytes in UTF-8, and an odd length is made up with one "a". For
    // 251 that is 125 letters and an "a", 251 bytes, or 255 with the extension.
    const QString name = QString(GetParam() / 2, u'д') + QString(GetParam() % 2, u'a') + u".tst"_s;
    const QString path = dir.filePath(name);
    ASSERT_EQ(QFile::encodeName(name).size(), GetParam() + 4);
    writeBytes(path, "old\r\n"_ba);

    const questionfile::WriteResult result = writeQuestionFile(path, cycleLines(kExample));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Only a second write over an existing file pushes the first backup to a number, so both kinds
    // of backup name are put to use.
    ASSERT_TRUE(writeQuestionFile(path, {u"again"_s}).ok);

    const QString backup = questionfile::disk::backupPath(path);
    const QString numbered = questionfile::disk::numberedBackupPath(path, 1);
    EXPECT_EQ(readBytes(path), "again\r\n"_ba);
    EXPECT_EQ(readBytes(backup), kExampleBytes);
    EXPECT_EQ(readBytes(numbered), "old\r\n"_ba);
    QStringList expected = {name, QFileInfo(backup).fileName(), QFileInfo(numbered).fileName()};
    expected.sort();
    EXPECT_EQ(entries(dir.path()), expected);
    // The 5 stands for ".tst" and "~". 246 and 250 give 251 and 255 bytes, which fit; 251 gives
    // 256, so there the backup's name is cut and this check does not apply.
    if (GetParam() + 5 <= 255) {
        EXPECT_EQ(backup, path + u'~') << "a name that fits is not cut";
    }
}

// Bytes of the name in UTF-8, less ".tst": 250, 254 and 255 with the extension.
INSTANTIATE_TEST_SUITE_P(Lengths, LongNameTest, ::testing::Values(246, 250, 251));

// The backups' names: the name and "~" (or ".~N~") where that fits in 255 bytes, else the
// name cut at a whole character, "~", 8 hex digits of the whole name's SHA-256, the extension.
struct BackupNameCase {
    const char* name;
    QString file;
    int number;  // 0: the last version's backup
    QString backup;
};

void PrintTo(const BackupNameCase& c, std::ostream* os) { *os << c.name; }

class BackupNameTest : public ::testing::TestWithParam<BackupNameCase> {};

// Works out the tag independently of the code under test. It is 9 bytes long, "~" and 8 digits,
// and it depends on the whole name, so that long names with the same beginning get different
// backups.
QString tagOf(const QString& name) {
    return u"~"_s + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(name),
                                                                 QCryptographicHash::Sha256)
                                            .toHex()
                                            .left(8));
}

TEST_P(BackupNameTest, FitsInAFileName) {
    const BackupNameCase& c = GetParam();
    // The names are only computed; the folder need not exist and nothing is written.
    const QString path = u"/folder/"_s + c.file;
    const QString backup = c.number == 0 ? questionfile::disk::backupPath(path)
                                         : questionfile::disk::numberedBackupPath(path, c.number);
    EXPECT_EQ(backup, u"/folder/"_s + c.backup);
    EXPECT_LE(QFile::encodeName(QFileInfo(backup).fileName()).size(), 255);
}

const QString k254 = QString(254, u'a');
// 255 bytes, a name that is itself still allowed but has no room left for "~".
const QString k251Tst = QString(251, u'a') + u".tst"_s;
const QString k126Cyrillic = QString(125, u'ж') + u"ab.tst"_s;  // 256 bytes

// A cut name adds up to at most 255 bytes: 241 letters, 9 for the tag, 4 for ".tst" and 1 for "~".
// A numbered one keeps 13 bytes free for ".~2147483647~", so 229 + 9 + 4 + 13 = 255 whatever the
// number, and 233 + 9 + 13 = 255 without an extension. With Cyrillic letters 120 of them give 240
// + 9 + 4 + 1 = 254; one more would make 256.
INSTANTIATE_TEST_SUITE_P(
    Names, BackupNameTest,
    ::testing::Values(BackupNameCase{"Short", u"q.tst"_s, 0, u"q.tst~"_s},
                      BackupNameCase{"ShortNumbered", u"q.tst"_s, 12, u"q.tst.~12~"_s},
                      BackupNameCase{"FitsExactly", k254, 0, k254 + u"~"_s},
                      BackupNameCase{"CutKeepingTheExtension", k251Tst, 0,
                                     QString(241, u'a') + tagOf(k251Tst) + u".tst~"_s},
                      BackupNameCase{"NumberedLeavesRoomForAnyNumber", k251Tst, 3,
                                     QString(229, u'a') + tagOf(k251Tst) + u".tst.~3~"_s},
                      BackupNameCase{"NumberedOfANameThatFitsWithTilde", k254, 7,
                                     QString(233, u'a') + tagOf(k254) + u".~7~"_s},
                      BackupNameCase{"CutAtAWholeCharacter", k126Cyrillic, 0,
                                     QString(120, u'ж') + tagOf(k126Cyrillic) + u".tst~"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// A backup that cannot be made under a cut name says whose backup it is.
TEST(WriteQuestionFile, AFailedBackupUnderACutNameNamesTheFileToo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(k251Tst);
    writeBytes(path, "old\r\n"_ba);
    const QString backup = questionfile::disk::backupPath(path);
    // A file cannot take the place of a folder, so keeping the old content fails before the
    // question file is touched.
    ASSERT_TRUE(QDir().mkdir(backup));  // a folder in the backup's place

    const questionfile::WriteResult result = writeQuestionFile(path, cycleLines(kExample));

    EXPECT_FALSE(result.ok);
    // The cut name alone would not tell the user which file is meant, so the message gives both
    // paths. Both are filled in by one call of arg, which leaves any "%" in the first path alone.
    EXPECT_EQ(
        result.error,
        u"Cannot create file \"%1\". Is a directory; it keeps the old content of \"%2\""_s.arg(
            backup, path));
    EXPECT_EQ(readBytes(path), "old\r\n"_ba);
}

// Two instances write the same file at the same moment: the second comes while the first has
// kept its backup and not yet put its file in place. Neither version, nor the original, is lost.
std::atomic<bool> holdFirstWriter{false};
// Points to a local variable of the test below, so it may be used only while that test runs and
// the hook is set.
std::promise<void>* firstWriterHeld = nullptr;
std::shared_future<void> firstWriterGoesOn;

void holdTheFirstAfterItsBackup(const char* moment) {
    // The hook is called by both writers. exchange hands the old value to one caller only, so just
    // the first to reach this moment is held and the second passes straight through.
    if (std::strcmp(moment, "backed up") == 0 && holdFirstWriter.exchange(false)) {
        firstWriterHeld->set_value();
        // Waits on a copy of its own, since one shared_future object should not be used by several
        // threads at once.
        std::shared_future<void>(firstWriterGoesOn).wait();
    }
}

TEST(WriteQuestionFile, TwoInstancesAtTheSameMomentKeepEveryVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    writeBytes(path, "original\r\n"_ba);
    std::promise<void> held;
    std::promise<void> goOn;
    firstWriterHeld = &held;
    firstWriterGoesOn = goOn.get_future().share();
    holdFirstWriter = true;
    // Set last, after the promise, the future and the flag it uses are ready.
    questionfile::disk::setMomentHook(holdTheFirstAfterItsBackup);

    std::future<bool> first =
        std::async(std::launch::async, [&] { return writeQuestionFile(path, {u"first"_s}).ok; });
    // Returns once the first writer has kept its backup and stands still. Only then is the second
    // started, which makes the overlap certain instead of a matter of luck.
    held.get_future().wait();
    std::future<bool> second =
        std::async(std::launch::async, [&] { return writeQuestionFile(path, {u"second"_s}).ok; });
    // The second may wait for the first; it is let go either way.
    second.wait_for(std::chrono::seconds(1));
    // Must come before the get calls: the first writer waits for it, and the second may in turn be
    // waiting for the first.
    goOn.set_value();
    const bool firstOk = first.get();
    const bool secondOk = second.get();
    // Taken out once both writers are done and before the promises it refers to go out of scope.
    questionfile::disk::setMomentHook(nullptr);

    ASSERT_TRUE(firstOk);
    ASSERT_TRUE(secondOk);
    // Compares contents and not names, because which of the two writers ends up at the path is
    // left open. Each of the three versions must be there exactly once.
    QList<QByteArray> versions;
    for (const QString& name : entries(dir.path())) {
        versions.append(readBytes(dir.filePath(name)));
    }
    std::sort(versions.begin(), versions.end());
    EXPECT_EQ(versions, QList<QByteArray>({"first\r\n"_ba, "original\r\n"_ba, "second\r\n"_ba}))
        << entries(dir.path()).join(u' ').toStdString();
}

// A numbered backup already at the largest number there is: the next has no number to take, so
// the write fails, saying which, and every version stays as it was.
TEST(WriteQuestionFile, ABackupNumberAtTheLargestFailsTheWriteAndLosesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    writeBytes(path, "newer\r\n"_ba);
    writeBytes(path + u'~', "older\r\n"_ba);
    // 2147483647 is the largest 32-bit signed number, so adding one for the next backup is not
    // possible. The older backup differs from the file and is not empty, so it cannot do without a
    // number.
    const QString largest = dir.filePath(u"q.tst.~2147483647~"_s);
    writeBytes(largest, "planted\r\n"_ba);

    const questionfile::WriteResult result = writeQuestionFile(path, cycleLines(kExample));

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, u"Cannot create file \"%1\". File exists"_s.arg(largest));
    EXPECT_EQ(readBytes(path), "newer\r\n"_ba);
    EXPECT_EQ(readBytes(path + u'~'), "older\r\n"_ba);
    EXPECT_EQ(readBytes(largest), "planted\r\n"_ba);
    EXPECT_EQ(entries(dir.path()), QStringList({u"q.tst"_s, u"q.tst.~2147483647~"_s, u"q.tst~"_s}));
}

// What an earlier run that was killed part way may have left beside the file, or an author's
// file of a similar name, and whether the next write there takes it away.
enum class Held {
    Notes,         // bytes of its own
    LinkOfFile,    // a second name of q.tst
    FileCutShort,  // the start of q.tst's bytes, as a copy a kill cut short
    EmptyFile,     // nothing
};

// The mark is an extended attribute that repeats the random part of the file's name. A file that
// was copied or renamed with its attributes therefore no longer matches its name.
enum class Mark {
    None,
    OfItsName,     // the program's mark, with the random part of this very name
    OfAnotherName  // the program's mark, with another name's random part
};

struct LeftoverCase {
    const char* name;
    const char16_t* entry;
    Held held;
    Mark mark;
    bool locked;  // a running write holds it
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class LeftoverTest : public ::testing::TestWithParam<LeftoverCase> {};

// The form of a name the program gives its new files: a fixed beginning, 16 random characters and
// ".tmp". The test sets the mark to just these 16 characters.
constexpr char16_t kFresh[] = u".tstwriter-abcdefgh234567ab.tmp";

TEST_P(LeftoverTest, TheNextWriteRemovesOnlyWhatIsProvablyTheProgramsOwn) {
    const LeftoverCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    const QByteArray old = "old questions\r\n"_ba;
    writeBytes(path, old);
    const QString leftover = dir.filePath(QString::fromUtf16(c.entry));
    const QByteArray leftoverName = QFile::encodeName(leftover);
    switch (c.held) {
        case Held::Notes:
            writeBytes(leftover, "the author's notes\r\n"_ba);
            break;
        case Held::LinkOfFile:
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), leftoverName.constData()), 0);
            break;
        case Held::FileCutShort:
            // Leaves "old q", a true beginning of the old file's bytes.
            writeBytes(leftover, old.first(5));
            break;
        case Held::EmptyFile:
            writeBytes(leftover, {});
            break;
    }
    if (c.mark != Mark::None) {
        const char* random = c.mark == Mark::OfItsName ? "abcdefgh234567ab" : "zzzzzzzz234567ab";
        // The length 16 leaves out the closing zero byte. The file system has to support user
        // attributes, or the test stops here.
        ASSERT_EQ(::setxattr(leftoverName.constData(), "user.tstwriter.new", random, 16, 0), 0);
    }
    const QByteArray heldBefore = readBytes(leftover);
    // Declared outside the condition so that the descriptor, and with it the lock, lasts until the
    // end of the test and so through the whole write.
    questionfile::disk::Descriptor holder;
    if (c.locked) {
        holder.reset(::open(leftoverName.constData(), O_RDONLY | O_CLOEXEC));
        // flock belongs to the open file and not to the process, so the writer meets the lock even
        // though it runs in the same process, as soon as it opens the file anew.
        ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    }

    ASSERT_TRUE(writeQuestionFile(path, cycleLines(kExample)).ok);

    EXPECT_EQ(QFileInfo::exists(leftover), !c.removed);
    if (!c.removed) {
        // For a second name of q.tst this also shows that the write put a new file in place: had
        // it written into the old one, the bytes under the other name would have changed too.
        EXPECT_EQ(readBytes(leftover), heldBefore) << "the file is as it was";
    }
    EXPECT_EQ(readBytes(path), kExampleBytes);
    EXPECT_EQ(readBytes(path + u'~'), old);
}

// A leftover goes when its name has the program's form and something proves its origin: a matching
// mark, or content that is a link to the file, a beginning of it, or empty. A lock keeps even a
// proven one. A fitting name with foreign content stays, and so does a link or a marked file whose
// name has another form, such as one with ".txt" at the end.
INSTANTIATE_TEST_SUITE_P(
    Leftovers, LeftoverTest,
    ::testing::Values(
        LeftoverCase{"NewFileOfAKilledRun", kFresh, Held::Notes, Mark::OfItsName, false, true},
        LeftoverCase{"NewFileOfARunningWrite", kFresh, Held::Notes, Mark::OfItsName, true, false},
        LeftoverCase{"BackupLinkOfAKilledRun", kFresh, Held::LinkOfFile, Mark::None, false, true},
        LeftoverCase{"CopyOfTheFileCutShortByAKill", kFresh, Held::FileCutShort, Mark::None, false,
                     true},
        LeftoverCase{"EmptyNewFileOfAKilledRun", kFresh, Held::EmptyFile, Mark::None, false, true},
        LeftoverCase{"FreshNameWithoutProof", kFresh, Held::Notes, Mark::None, false, false},
        LeftoverCase{"FreshNameWithAnotherNamesMark", kFresh, Held::Notes, Mark::OfAnotherName,
                     false, false},
        LeftoverCase{"AuthorsNotesNamedLikeAnOlderVersionsNewFile", u".tstwriter-123-4.tmp",
                     Held::Notes, Mark::None, false, false},
        LeftoverCase{"AuthorsLinkNamedLikeAnOlderVersionsNewFile", u".tstwriter-123-5.tmp",
                     Held::LinkOfFile, Mark::None, false, false},
        LeftoverCase{"AuthorsLinkNamedLikeAnOlderBackupLink", u"q.tst~.4242.0", Held::LinkOfFile,
                     Mark::None, false, false},
        LeftoverCase{"AuthorsFileNamedLikeAnOlderBackupLink", u"q.tst~.4242.1", Held::Notes,
                     Mark::None, false, false},
        LeftoverCase{"AuthorsFileOfASimilarName", u".tstwriter-notes.tmp", Held::Notes, Mark::None,
                     false, false},
        LeftoverCase{"MarkedFileOfASimilarName", u".tstwriter-abcdefgh234567ab.tmp.txt",
                     Held::Notes, Mark::OfItsName, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// On a file system that gives no file without a name (FAT, exFAT), nothing is left either.
TEST(WriteQuestionFile, LeavesNoTemporaryFileWhereNewFilesNeedANameFirst) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.tst"_s);
    writeBytes(path, "old\r\n"_ba);
    questionfile::disk::setNamelessFiles(false);
    const questionfile::WriteResult result = writeQuestionFile(path, cycleLines(kExample));
    // Switched back before the first ASSERT, which would leave the test on failure and hand the
    // changed setting to later tests.
    questionfile::disk::setNamelessFiles(true);

    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(readBytes(path), kExampleBytes);
    EXPECT_EQ(entries(dir.path()), QStringList({u"q.tst"_s, u"q.tst~"_s}));
}

}  // namespace
