#include "questionfile/journal.h"

#include "questionfile/backups.h"
#include "questionfile/disk.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/writer.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;
using questionfile::readJournal;
using questionfile::RecoveryJournal;

// One question in the form addQuestion takes it; an empty picture means that it has none.
struct Question {
    QStringList lines;
    QString picture;
};

// Cyrillic letters make a path that survives only if the journal keeps text beyond ASCII.
const QString kQuestionFile = u"/home/автор/тесты/физика.tst"_s;

// Lines that a careless format would lose or misread: an empty one, one with blanks at both ends,
// and lines that begin with a dot or comma. The questions have 6, 6 and 5 lines, and the second
// alone has a picture, so a shifted or skipped entry shows up. The torn and damaged cases below
// aim at the third question, so changing the run moves their offsets.
const std::vector<Question> kRun = {
    {{u"Сколько будет 2+2?"_s, u"."_s, u"три"_s, u",0"_s, u"четыре"_s, u".1"_s}, {}},
    {{u"./"_s, u"/p/рис 1.bmp"_s, u""_s, u",6"_s, u"  b  "_s, u".-2147483648"_s},
     u"/p/рис 1.bmp"_s},
    {{u"."_s, u",x"_s, u",1"_s, u".y"_s, u".2"_s}, {}},
};

// The lines of the first count questions in one flat list, as a journal's contents give them: a
// count of 2 gives 12 lines for kRun. The index isn't checked, so count must not exceed the number
// of questions.
QStringList linesOf(const std::vector<Question>& questions, size_t count) {
    QStringList lines;
    for (size_t i = 0; i < count; ++i) {
        lines += questions[i].lines;
    }
    return lines;
}

using filebytes::readBytes;
using filebytes::writeBytes;

// Looks at the folder itself and not below it, so a journal moved to "damaged" no longer counts. A
// folder that doesn't exist gives an empty list.
QStringList journalsIn(const QString& folder) {
    return QDir(folder).entryList({u"*.journal"_s}, QDir::Files, QDir::Name);
}

// The journal folder of the test (the test main gives each test a fresh state folder).
class JournalTest : public ::testing::Test {
protected:
    // Asked anew on each call, because the answer follows XDG_STATE_HOME and tests change that
    // midway.
    QString folder() const { return RecoveryJournal::folder(); }

    // A journal of the first count questions of the run, closed as a killed run leaves it;
    // its path, and where each entry after the first question starts.
    QString leftBehind(size_t count, std::vector<qsizetype>* starts = nullptr) {
        // Its destructor runs at the return without remove() having been called, so the file stays
        // and no live object holds it.
        RecoveryJournal journal;
        for (size_t i = 0; i < count; ++i) {
            // The size before a question is added is the offset where its entry will start. This
            // relies on addQuestion having put its bytes in the file by the time it returns. After
            // three questions the last element is the start of the third entry.
            if (starts) {
                starts->push_back(QFileInfo(journal.path()).size());
            }
            // EXPECT and not ASSERT, since an ASSERT can't be used in a function that returns a
            // value.
            EXPECT_TRUE(journal.addQuestion(kQuestionFile, kRun[i].lines, kRun[i].picture));
        }
        return journal.path();
    }
};

TEST_F(JournalTest, HoldsThePathAndEveryLineExactly) {
    const QString path = leftBehind(kRun.size());

    const questionfile::ReadJournal read = readJournal(readBytes(path));

    EXPECT_FALSE(read.damaged);
    // The valid part reaches to the file's last byte, so a takeover would have nothing to cut off.
    EXPECT_EQ(read.validLength, QFileInfo(path).size());
    EXPECT_EQ(read.contents.questionFile, kQuestionFile);
    EXPECT_EQ(read.contents.questions, 3);
    EXPECT_EQ(read.contents.lines, linesOf(kRun, 3));
    // A question without a picture still has its empty entry, which keeps the list in step with
    // the questions.
    EXPECT_EQ(read.contents.pictures, QStringList({QString(), u"/p/рис 1.bmp"_s, QString()}));
}

TEST_F(JournalTest, LivesInAFolderOnlyItsOwnerMayEnter) {
    // Two folder levels that don't exist yet, so the journal has to make them itself. folder() is
    // evaluated here while the old setting still holds; the calls below see the new one.
    qputenv("XDG_STATE_HOME", QFile::encodeName(QDir(folder()).filePath(u"../new/state"_s)));
    const QString path = leftBehind(1);

    // The new setting still contains "..", so the folder is cleaned before the paths are compared.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::cleanPath(folder()));
    EXPECT_TRUE(folder().endsWith(u"/new/state/tstwriter"_s));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The parent is the state folder itself, also newly made, and it must be just as closed.
    ASSERT_EQ(::stat(QFile::encodeName(folder() + u"/.."_s).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(JournalTest, ANewQuestionFileIsRecordedForTheRun) {
    RecoveryJournal journal;
    ASSERT_TRUE(journal.addQuestion(kQuestionFile, kRun[0].lines, {}));

    // The write failed and the author chose another file; then the run is lost.
    journal.setQuestionFile(u"/elsewhere/q.tst"_s);

    // Read while the journal object is still open: the new path must be in the file already, as a
    // kill would give no later chance to write it.
    const questionfile::ReadJournal read = readJournal(readBytes(journal.path()));
    EXPECT_FALSE(read.damaged);
    // The path recorded last wins, while the question added under the earlier path is kept.
    EXPECT_EQ(read.contents.questionFile, u"/elsewhere/q.tst"_s);
    EXPECT_EQ(read.contents.lines, linesOf(kRun, 1));
}

// Where a kill cuts the last entry: so many bytes after its start (after the end of its first
// line, if so marked) plus a share of its length, less so many bytes.
struct Cut {
    // For an entry whose second line starts at byte 100 of a 160-byte journal, a share of 0.5
    // after the first line cuts at 100 + 30 = 130, and a share of 1.0 less 2 cuts at 158.
    const char* name;
    bool afterFirstLine;
    qsizetype bytes;
    double share;
    qsizetype less;
};

// GoogleTest finds this by argument lookup and shows the case's name in its messages instead of
// the struct's raw bytes. The other PrintTo functions serve the same end.
void PrintTo(const Cut& cut, std::ostream* os) { *os << cut.name; }

class TornJournalTest : public JournalTest, public ::testing::WithParamInterface<Cut> {
protected:
    // The offset in the whole journal at which the cut falls, which is also the number of bytes
    // kept.
    static qsizetype offsetIn(const QByteArray& whole, qsizetype start, const Cut& cut) {
        // One past the line end is the first byte of the next line. With less set to 1 the cut
        // therefore falls on the line end itself, and the first line loses it.
        const qsizetype from = cut.afterFirstLine ? whole.indexOf('\n', start) + 1 : start;
        return from + cut.bytes + static_cast<qsizetype>(cut.share * (whole.size() - from)) -
               cut.less;
    }
};

TEST_P(TornJournalTest, RecoversExactlyTheCompleteQuestions) {
    std::vector<qsizetype> starts;
    const QString path = leftBehind(kRun.size(), &starts);
    const QByteArray whole = readBytes(path);
    const qsizetype cutAt = offsetIn(whole, starts.back(), GetParam());
    ASSERT_GE(cutAt, starts.back());
    ASSERT_LT(cutAt, whole.size());
    writeBytes(path, whole.first(cutAt));

    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();

    ASSERT_TRUE(found);
    EXPECT_EQ(found->contents.questionFile, kQuestionFile);
    EXPECT_EQ(found->contents.questions, 2);
    EXPECT_EQ(found->contents.lines, linesOf(kRun, 2)) << "nothing of the torn question";
    EXPECT_EQ(readBytes(path), whole.first(starts.back())) << "the torn end is cut off";
    // A cut file and a kill in the middle of an append look the same: both are said.
    if (cutAt > starts.back()) {
        EXPECT_EQ(found->damagedCopy,
                  QDir(folder()).filePath(u"damaged/"_s + QFileInfo(path).fileName()));
        EXPECT_EQ(readBytes(found->damagedCopy), whole.first(cutAt)) << "the journal as it was";
    } else {
        EXPECT_TRUE(found->damagedCopy.isEmpty()) << "nothing was cut";
    }
    // The run goes on in the same journal, which stays whole.
    ASSERT_TRUE(found->journal.addQuestion(kQuestionFile, kRun[2].lines, kRun[2].picture));
    EXPECT_EQ(readBytes(path), whole);
}

// The cuts run from the entry's very start to one byte before its end. The middle ones matter
// because a torn first line and a torn payload are different states for the reader.
INSTANTIATE_TEST_SUITE_P(Offsets, TornJournalTest,
                         ::testing::Values(Cut{"NothingOfIt", false, 0, 0.0, 0},
                                           Cut{"OneByte", false, 1, 0.0, 0},
                                           Cut{"InItsFirstLine", false, 9, 0.0, 0},
                                           Cut{"BeforeItsFirstLineEnd", true, 0, 0.0, 1},
                                           Cut{"AfterItsFirstLine", true, 0, 0.0, 0},
                                           Cut{"InItsPayload", true, 0, 0.5, 0},
                                           Cut{"BeforeItsLastLineEnd", true, 0, 1.0, 2},
                                           Cut{"BeforeItsOwnLineEnd", true, 0, 1.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadJournal, ATornFirstLineLeavesNoQuestionAndNoDamage) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("tstwriter recov")}) {
        const questionfile::ReadJournal read = readJournal(bytes);
        EXPECT_FALSE(read.damaged);
        EXPECT_FALSE(read.torn);
        EXPECT_EQ(read.contents.questions, 0);
    }
}

// Damage that no kill can make: the journal is kept aside, whole.
struct Damage {
    const char* name;
    // Changes the journal's bytes in place; the test then writes them back over the file.
    std::function<void(QByteArray&)> apply;
};

void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

class DamagedJournalTest : public JournalTest, public ::testing::WithParamInterface<Damage> {};

// These damages lie in or before the first question, so no whole question precedes them that could
// be offered.
TEST_P(DamagedJournalTest, IsKeptAsideUnderItsOwnNameAndNothingIsOffered) {
    const QString path = leftBehind(kRun.size());
    QByteArray bytes = readBytes(path);
    GetParam().apply(bytes);
    writeBytes(path, bytes);

    EXPECT_FALSE(RecoveryJournal::takeOverOldest());

    EXPECT_TRUE(journalsIn(folder()).isEmpty());
    const QString aside = QDir(folder()).filePath(u"damaged/"_s + QFileInfo(path).fileName());
    // Compared with the bytes after the damage: the file is kept as it was found, neither repaired
    // nor shortened.
    EXPECT_EQ(readBytes(aside), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedJournalTest,
    ::testing::Values(
        Damage{"AnotherFormat", [](QByteArray& b) { b[0] = 'T'; }},
        Damage{"AByteOfTheFirstQuestionChanged",
               [](QByteArray& b) {
                   // The first "question" opens the first question's entry. Flipping one bit three
                   // bytes after that line's end changes the content but leaves the length right,
                   // so the length alone can't reveal it.
                   const qsizetype at = b.indexOf("question");
                   b[b.indexOf('\n', at) + 3] ^= 0x20;
               }},
        Damage{"AnUnknownKind",
               [](QByteArray& b) { b.replace(b.indexOf("question"), 8, "xuestion"); }},
        Damage{"ALengthThatIsNoNumber", [](QByteArray& b) { b[b.indexOf("question") + 9] = 'x'; }},
        Damage{"ANewerFormat", [](QByteArray& b) { b.replace("journal 1\n", "journal 2\n"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalTest, AJournalWithoutAQuestionIsRemoved) {
    // No journal has been made in this test yet, so the folder has to be made before the file is
    // planted.
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString path = QDir(folder()).filePath(u"20260101-000000000-1-0.journal"_s);
    writeBytes(path, "tstwriter recovery journal 1\n"_ba);

    // A first line with no question after it offers nothing to recover, and unlike a damaged
    // journal it is deleted instead of being moved to "damaged".
    EXPECT_FALSE(RecoveryJournal::takeOverOldest());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(JournalTest, TheOldestIsOfferedFirst) {
    const QString older = leftBehind(1);
    const QString newer = leftBehind(2);
    // Age is told by file name order, so two journals made in quick succession must still get
    // names that sort in the order of their making.
    ASSERT_LT(QFileInfo(older).fileName(), QFileInfo(newer).fileName());

    // Must stay in scope until the second call: its journal object is what keeps the run taken.
    std::optional<RecoveryJournal::Found> first = RecoveryJournal::takeOverOldest();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->journal.path(), older);
    EXPECT_EQ(first->contents.questions, 1);
    // While that run is taken, another start is offered the next one.
    std::optional<RecoveryJournal::Found> second = RecoveryJournal::takeOverOldest();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->journal.path(), newer);
}

TEST_F(JournalTest, ALiveRunOfAnotherInstanceIsNeverOffered) {
    int finish[2];
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = childprocess::startUntilReady([&finish](int ready) {
        // The other instance: its run is open until the test lets it end.
        RecoveryJournal journal;
        if (!journal.addQuestion(kQuestionFile, kRun[0].lines, {})) {
            ::_exit(1);
        }
        childprocess::tellReady(ready);
        char end = 0;
        ::read(finish[0], &end, 1);
        ::_exit(0);
    });
    ASSERT_GT(child, 0) << "the other instance has no run";
    ASSERT_EQ(journalsIn(folder()).size(), 1);

    EXPECT_FALSE(RecoveryJournal::takeOverOldest()) << "the run is live";

    ::write(finish[1], "x", 1);
    int status = 0;
    ASSERT_TRUE(childprocess::endsInTime(child, &status)) << "the other instance did not end";
    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();
    ASSERT_TRUE(found) << "the instance has ended: its run is lost unless offered";
    EXPECT_EQ(found->contents.lines, kRun[0].lines);
    for (int fd : {finish[0], finish[1]}) {
        ::close(fd);
    }
}

TEST_F(JournalTest, RemovedOnceTheQuestionsAreWritten) {
    RecoveryJournal journal;
    ASSERT_TRUE(journal.addQuestion(kQuestionFile, kRun[0].lines, {}));
    ASSERT_TRUE(QFile::exists(journal.path()));

    journal.remove();

    EXPECT_TRUE(journalsIn(folder()).isEmpty());
    // Hidden files and folders are listed as well, so a leftover lock, temporary file or empty
    // "damaged" folder would fail the test.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST_F(JournalTest, WhereNoJournalCanBeKeptTheRunGoesOnWithoutOne) {
    // A state folder that is a file: nothing can be made in it.
    const QString blocker = QDir::cleanPath(folder() + u"/../a file"_s);
    writeBytes(blocker, "not a folder");
    // With a regular file in the place of the state folder, no folder can be made below it,
    // whoever runs the test, root included.
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocker));
    RecoveryJournal journal;

    EXPECT_FALSE(journal.addQuestion(kQuestionFile, kRun[0].lines, {}));
    // A second call after the failure must also return false and do no harm, since a run goes on
    // adding questions.
    EXPECT_FALSE(journal.addQuestion(kQuestionFile, kRun[1].lines, {}));
    // Removing a journal that never came to be must leave other files alone.
    journal.remove();
    EXPECT_EQ(readBytes(blocker), "not a folder");
}

// Where the entry of question i (from 0) begins in a journal's bytes.
qsizetype questionEntryAt(const QByteArray& bytes, int i) {
    // Starting from -1 makes the first search begin at byte 0. The line end in the pattern ties
    // the match to the start of a line, and the return steps over it. For i = 2 the loop makes
    // three searches. The journal must hold more than i questions, because a failed search isn't
    // reported.
    qsizetype at = -1;
    for (int n = 0; n <= i; ++n) {
        at = bytes.indexOf("\nquestion ", at + 1);
    }
    return at + 1;
}

// Damage in the middle of a journal, after whole questions.
struct MiddleDamage {
    const char* name;
    std::function<void(QByteArray&)> apply;
    int intact;      // the whole questions before it
    bool copyAside;  // the journal as it was is kept in "damaged"
};

void PrintTo(const MiddleDamage& damage, std::ostream* os) { *os << damage.name; }

class PartlyDamagedJournalTest : public JournalTest,
                                 public ::testing::WithParamInterface<MiddleDamage> {};

// Unlike damage to the first question, this leaves something to offer: the journal goes on under
// its own path with the whole questions, while the damaged state is copied.
TEST_P(PartlyDamagedJournalTest, OffersTheWholeQuestionsBeforeTheDamageAndKeepsACopy) {
    const MiddleDamage& damage = GetParam();
    const QString path = leftBehind(kRun.size());
    QByteArray bytes = readBytes(path);
    damage.apply(bytes);
    writeBytes(path, bytes);

    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();

    ASSERT_TRUE(found);
    EXPECT_EQ(found->contents.questionFile, kQuestionFile);
    EXPECT_EQ(found->contents.questions, damage.intact);
    EXPECT_EQ(found->contents.lines, linesOf(kRun, damage.intact));
    if (damage.copyAside) {
        // The copy has the journal's file name, one folder down, so the two can be matched.
        EXPECT_EQ(found->damagedCopy,
                  QDir(folder()).filePath(u"damaged/"_s + QFileInfo(path).fileName()));
        EXPECT_EQ(readBytes(found->damagedCopy), bytes) << "the journal as it was";
    } else {
        EXPECT_TRUE(found->damagedCopy.isEmpty());
    }
    // The run goes on in a journal that is whole again.
    ASSERT_TRUE(found->journal.addQuestion(kQuestionFile, kRun[0].lines, {}));
    const questionfile::ReadJournal after = readJournal(readBytes(path));
    EXPECT_FALSE(after.damaged);
    // Had the damage been left in the file, the reader would stop there and never reach the
    // question just added. For damage to the third question the count is 2 + 1 = 3.
    EXPECT_EQ(after.contents.questions, damage.intact + 1);
}

// With changed line ends alone the three questions can still be read, so nothing is lost and no
// copy is made. The other cases lose bytes from the journal, even the one where only junk after
// the last entry goes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PartlyDamagedJournalTest,
    ::testing::Values(
        MiddleDamage{"AByteOfTheThirdQuestionFlipped",
                     [](QByteArray& b) { b[questionEntryAt(b, 2) + 40] ^= 0x01; }, 2, true},
        MiddleDamage{"AnExtraLineEndBeforeTheThirdQuestion",
                     [](QByteArray& b) { b.insert(questionEntryAt(b, 2), '\n'); }, 2, true},
        MiddleDamage{"AWrongLengthOfTheThirdQuestion",
                     [](QByteArray& b) {
                         // "question " is 9 characters long, so this is the first digit of the
                         // length. A 1 becomes 2 and any other digit becomes 1: the result is
                         // always a number, but a wrong one.
                         const qsizetype at = questionEntryAt(b, 2) + 9;
                         b[at] = b[at] == '1' ? '2' : '1';
                     },
                     2, true},
        MiddleDamage{"GarbageAfterTheLastEntry", [](QByteArray& b) { b.append("junk\nmore"); }, 3,
                     true},
        MiddleDamage{"CrLfLineEnds", [](QByteArray& b) { b.replace("\n", "\r\n"); }, 3, false},
        MiddleDamage{"CrLfLineEndsAndTheThirdQuestionDamaged",
                     [](QByteArray& b) {
                         // Flipped before the line ends change, as the added carriage returns
                         // would shift what lies 40 bytes into the entry.
                         b[questionEntryAt(b, 2) + 40] ^= 0x01;
                         b.replace("\n", "\r\n");
                     },
                     2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalTest, AJournalThatGivesNothingIsSetAsideAndSaidWhereItLies) {
    const QString path = leftBehind(1);
    QByteArray bytes = readBytes(path);
    bytes.replace("journal 1\n", "journal 2\n");
    writeBytes(path, bytes);
    const QString newer = leftBehind(2);

    // Passing a list is optional; with it the caller learns where each journal that gave nothing
    // came from and went to.
    std::vector<RecoveryJournal::SetAside> setAside;
    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest(&setAside);

    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(setAside[0].from, path);
    EXPECT_EQ(setAside[0].to, QDir(folder()).filePath(u"damaged/"_s + QFileInfo(path).fileName()));
    EXPECT_EQ(readBytes(setAside[0].to), bytes);
    ASSERT_TRUE(found) << "the search goes on";
    // A journal that gives nothing must not end the search, or it would hide later runs that can
    // be recovered.
    EXPECT_EQ(found->journal.path(), newer);
}

// Files planted in the journal folder under a journal's name, before a real journal.
struct Planted {
    const char* name;
    // Makes the file at the given path. A failed ASSERT in it leaves this function but not the
    // test.
    std::function<void(const QString& path)> plant;
};

void PrintTo(const Planted& planted, std::ostream* os) { *os << planted.name; }

class PlantedJournalTest : public JournalTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedJournalTest, NeitherBlocksNorReadsItAndTheSearchGoesOn) {
    // Made first, because this also makes the folder that the planted file goes into.
    const QString real = leftBehind(2);
    // The zeros sort before any real date, so the search meets this file before the real journal.
    const QString planted = QDir(folder()).filePath(u"00000000-000000000-1-0.journal"_s);
    GetParam().plant(planted);

    ::alarm(30);  // a start that blocks fails the test instead of holding it
    std::vector<RecoveryJournal::SetAside> setAside;
    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest(&setAside);
    ::alarm(0);

    ASSERT_TRUE(found);
    EXPECT_EQ(found->journal.path(), real);
    EXPECT_EQ(found->contents.questions, 2);
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(setAside[0].from, planted);
    // exists() follows a link and is false for a dangling one, so isSymLink() is asked too: the
    // entry itself must be gone.
    EXPECT_FALSE(QFileInfo(planted).exists() || QFileInfo(planted).isSymLink());
    EXPECT_TRUE(QFileInfo(setAside[0].to).exists() || QFileInfo(setAside[0].to).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedJournalTest,
    ::testing::Values(
        Planted{"Pipe",
                [](const QString& path) {
                    // Opening a pipe for reading normally waits for a writer, and none comes here.
                    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                }},
        Planted{"SymlinkToAnEndlessDevice",
                [](const QString& path) { ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path)); }},
        Planted{"SymlinkToAJournal",
                [](const QString& path) {
                    // The path is the planted file's own, so the first ".." leads to the journal
                    // folder and the second to its parent. The link's target thus lies outside the
                    // journal folder.
                    const QString elsewhere =
                        QDir::cleanPath(QDir(path).filePath(u"../../elsewhere.journal"_s));
                    writeBytes(elsewhere, "tstwriter recovery journal 1\n"_ba);
                    ASSERT_TRUE(QFile::link(elsewhere, path));
                }},
        Planted{"HugeFile",
                [](const QString& path) {
                    writeBytes(path, "tstwriter recovery journal 1\n"_ba);
                    // Stretches the file to 3 GiB, more than a signed 32-bit size can hold. The
                    // added part is a hole that reads as zeros and takes hardly any disk space.
                    // The qint64 is needed because 3 << 30 overflows an int.
                    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), qint64(3) << 30), 0);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal that this user may read but not write (another owner's, or mode 0444).
TEST_F(JournalTest, AJournalThatMayOnlyBeReadIsOfferedAndTakesTheNextQuestions) {
    // A home of the test's own, whose permissions the root branch below can loosen without
    // touching the usual state folder.
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(u"state"_s)));
    const QString path = leftBehind(2);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    // Gives a bool instead of asserting, as it may run in a child process from which only the exit
    // code comes back.
    const auto check = [&] {
        std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();
        // The path must stay the same even though the file refuses writes, so that a later start
        // finds one journal and not two.
        if (!found || found->contents.lines != linesOf(kRun, 2) || found->journal.path() != path ||
            !found->journal.addQuestion(kQuestionFile, kRun[2].lines, kRun[2].picture)) {
            return false;
        }
        return readJournal(readBytes(path)).contents.lines == linesOf(kRun, 3);
    };
    // For an ordinary user mode 0444 is enough to refuse the write, even to the owner.
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // Root writes any file: the journal is root's, read-only for the user nobody, whose
    // state folder holds it.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const QString& folder : {home.path(), home.filePath(u"state"_s)}) {
        // 0711 lets another user pass through the folder without listing it. Without it nobody
        // could not reach the journal by its path.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // The folder changes hands but the file stays root's, so nobody may make and replace files
    // there yet not write this one. The loop's variable is out of scope, so folder() is the
    // fixture's method again.
    ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto child = [&] {
        // The groups go first: once setuid has given up root, the process may no longer change
        // them.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
                             ::setuid(nobody->pw_uid) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    };
    // Runs the lambda in a child process, since the dropped rights can't be regained and would
    // spoil the tests that follow.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// The question file's write was begun: whether the next start offers the run again.
struct WriteCase {
    const char* name;
    // Whether the write reached the question file before the kill.
    bool fileHoldsTheBytes;
    // A question added after markWriting isn't part of the bytes that were marked.
    bool questionAfterTheMark;
    bool offered;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WrittenRunTest : public JournalTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WrittenRunTest, IsOfferedOnlyIfTheFileDoesNotHoldWhatWasWritten) {
    const WriteCase& c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(u"q.tst"_s);
    const QByteArray bytes = "the run's bytes\r\n"_ba;
    {
        RecoveryJournal journal;
        ASSERT_TRUE(journal.addQuestion(target, kRun[0].lines, {}));
        // Records the size and the SHA-256 of what is about to be written, so a later start can
        // compare the file with them without having the bytes themselves.
        journal.markWriting(target, bytes.size(),
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        if (c.questionAfterTheMark) {
            ASSERT_TRUE(journal.addQuestion(target, kRun[1].lines, kRun[1].picture));
        }
    }  // killed before the journal's removal
    // The two contents differ in length as well, 17 bytes against 20.
    writeBytes(target, c.fileHoldsTheBytes ? bytes : "the file as it was\r\n"_ba);

    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();

    EXPECT_EQ(found.has_value(), c.offered);
    // A run that the file already holds is dropped for good: its journal leaves the folder, so no
    // later start offers the questions a second time.
    EXPECT_EQ(journalsIn(folder()).isEmpty(), !c.offered);
}

// In the third case the file matches the mark, yet the run is offered, because the later question
// exists in the journal alone.
INSTANTIATE_TEST_SUITE_P(Cases, WrittenRunTest,
                         ::testing::Values(WriteCase{"Written", true, false, false},
                                           WriteCase{"NotWritten", false, false, true},
                                           WriteCase{"AQuestionCameAfterTheWrite", true, true,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The run's question file: whether the journal's questions are in it, in its backup, in an
// older numbered backup (two later writes of the file came after), or in neither; and whether
// a write was marked.
struct WrittenAsCase {
    const char* name;
    bool inTheFile;
    bool inTheBackup;
    bool offered;
    QString file = u"q.tst"_s;  // the question file's name
    bool inANumberedBackup = false;
};

void PrintTo(const WrittenAsCase& c, std::ostream* os) { *os << c.name; }

class UnmarkedWriteTest : public JournalTest,
                          public ::testing::WithParamInterface<WrittenAsCase> {};

// The bytes of the question file that holds the first count questions of the run.
QByteArray runBytes(size_t count) {
    questionfile::OutputBuffer buffer;
    for (const QString& line : linesOf(kRun, count)) {
        EXPECT_TRUE(buffer.append(line));
    }
    return buffer.bytes();
}

TEST_P(UnmarkedWriteTest, ARunWhoseQuestionsTheFileOrItsBackupHoldsIsNotOffered) {
    const WrittenAsCase& c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(c.file);
    {
        RecoveryJournal journal;
        ASSERT_TRUE(journal.addQuestion(target, kRun[0].lines, {}));
        ASSERT_TRUE(journal.addQuestion(target, kRun[1].lines, kRun[1].picture));
    }  // no written mark: the journal could take none
    writeBytes(target, c.inTheFile ? runBytes(2) : "a later run\r\n"_ba);
    writeBytes(questionfile::disk::backupPath(target), c.inTheBackup ? runBytes(2) : runBytes(1));
    writeBytes(questionfile::disk::numberedBackupPath(target, 1), "the original\r\n"_ba);
    writeBytes(questionfile::disk::numberedBackupPath(target, 2),
               c.inANumberedBackup ? runBytes(2) : runBytes(1));

    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();

    EXPECT_EQ(found.has_value(), c.offered);
    EXPECT_EQ(journalsIn(folder()).isEmpty(), !c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnmarkedWriteTest,
    ::testing::Values(WrittenAsCase{"InTheFile", true, false, false},
                      WrittenAsCase{"InTheBackup", false, true, false},
                      WrittenAsCase{"InNeither", false, false, true},
                      WrittenAsCase{"InANumberedBackup", false, false, false, u"q.tst"_s, true},
                      // Its backup's name is cut to fit.
                      WrittenAsCase{"InTheBackupOfANameOf255Bytes", false, true, false,
                                    QString(251, u'n') + u".tst"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs check in a child process as the user nobody, whose state folder the test has made
// root's: nobody may read the journals there, but neither remove nor change them, nor make
// anything beside them. As a user who is not root, the folder is made read-only instead.
void asNobodyInAFolderOfRoot(const QString& home, const std::function<bool()>& check) {
    const QString state = QDir(home).filePath(u"state/tstwriter"_s);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(state).constData(), 0500), 0);
        const bool passed = check();
        ::chmod(QFile::encodeName(state).constData(), 0700);
        EXPECT_TRUE(passed);
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const QString& folder : {home, QDir(home).filePath(u"state"_s), state}) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    for (const QString& journal : journalsIn(state)) {
        ASSERT_EQ(::chmod(QFile::encodeName(QDir(state).filePath(journal)).constData(), 0644), 0);
    }
    const auto child = [&] {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
                             ::setuid(nobody->pw_uid) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// A journal that cannot be removed, after its run was written: it stays, and is never
// offered again for the same bytes.
TEST_F(JournalTest, AJournalThatCannotBeRemovedIsNotOfferedOnceItsRunIsWritten) {
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(u"state"_s)));
    QTemporaryDir files;
    ASSERT_EQ(::chmod(QFile::encodeName(files.path()).constData(), 0777), 0);
    const QString target = files.filePath(u"q.tst"_s);
    {
        RecoveryJournal journal;
        ASSERT_TRUE(journal.addQuestion(target, kRun[0].lines, {}));
        ASSERT_TRUE(journal.addQuestion(target, kRun[1].lines, kRun[1].picture));
    }
    const QString path = QDir(folder()).filePath(journalsIn(folder()).value(0));
    const QByteArray before = readBytes(path);
    asNobodyInAFolderOfRoot(home.path(), [&] {
        std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();
        if (!found || !found->stays || found->contents.questions != 2) {
            return false;
        }
        // Written, as the window writes a recovered run; then the journal cannot go.
        if (!questionfile::writeFileBytes(target, runBytes(2)).ok) {
            return false;
        }
        found->journal.remove();
        found.reset();
        return !RecoveryJournal::takeOverOldest() && QFile::exists(path);
    });
    EXPECT_EQ(readBytes(path), before) << "the journal stays as it was";
}

// The same journal damaged in its third entry: its whole questions are offered, and the
// author learns that no copy could be kept.
TEST_F(JournalTest, AJournalThatCannotBeChangedGivesItsWholeQuestionsThoughNoCopyCanBeMade) {
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(u"state"_s)));
    const QString path = leftBehind(kRun.size());
    QByteArray bytes = readBytes(path);
    bytes[questionEntryAt(bytes, 2) + 40] ^= 0x01;
    writeBytes(path, bytes);
    asNobodyInAFolderOfRoot(home.path(), [&] {
        for (int start = 0; start < 2; ++start) {  // at every start, the same
            std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();
            if (!found || found->contents.lines != linesOf(kRun, 2) || !found->copyFailed ||
                !found->damagedCopy.isEmpty() || !found->stays || found->journal.path() != path) {
                return false;
            }
        }
        return true;
    });
    EXPECT_EQ(readBytes(path), bytes) << "the only copy of the damaged part stays";
    EXPECT_FALSE(QFileInfo::exists(RecoveryJournal::damagedFolder()));
}

// A start whose look at the question file does not come back (a file system that no longer
// answers): the run is offered all the same.
std::promise<void>* hungCheck = nullptr;

void hangTheCheck(const char* moment) {
    if (std::strcmp(moment, "comparing with the question file") == 0 && hungCheck) {
        hungCheck->get_future().wait();
    }
}

TEST_F(JournalTest, AQuestionFileThatDoesNotAnswerNeverHoldsTheStart) {
    QTemporaryDir dir;
    const QString target = dir.filePath(u"q.tst"_s);
    {
        RecoveryJournal journal;
        ASSERT_TRUE(journal.addQuestion(target, kRun[0].lines, {}));
        const QByteArray bytes = runBytes(1);
        journal.markWriting(target, bytes.size(),
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        writeBytes(target, bytes);  // written: a start that can look does not offer it
    }
    std::promise<void> release;
    hungCheck = &release;
    questionfile::disk::setMomentHook(hangTheCheck);

    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();

    release.set_value();
    questionfile::disk::setMomentHook(nullptr);
    ASSERT_TRUE(found) << "not known to be written: offered";
    EXPECT_EQ(found->contents.questions, 1);
    found.reset();
    hungCheck = nullptr;
    EXPECT_FALSE(RecoveryJournal::takeOverOldest()) << "once the file answers, not offered";
}

// A run declined on the recovery box goes into "declined", where the newest are kept.
// The runs declined before were named by a clock that was right, or by one ahead of today's
// (the clock was set back since: a flat battery): the run just declined stays either way.
class DeclinedTest : public JournalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeclinedTest, ARunIsKeptAsideAmongTheNewest) {
    const QString declined = RecoveryJournal::declinedFolder();
    ASSERT_TRUE(QDir().mkpath(declined));
    QStringList older;
    for (int i = 0; i < RecoveryJournal::declinedKept; ++i) {
        older.append(u"%1-0000000%2-1-0.journal"_s.arg(QString::fromLatin1(GetParam()),
                                                       QString::number(i).rightJustified(2, u'0')));
        writeBytes(QDir(declined).filePath(older.back()), "tstwriter recovery journal 1\n"_ba);
    }
    writeBytes(QDir(declined).filePath(u"notes.txt"_s), "the author's own"_ba);
    const QString path = leftBehind(2);
    const QByteArray bytes = readBytes(path);
    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();
    ASSERT_TRUE(found);

    const QString to = found->journal.decline();

    EXPECT_EQ(to, QDir(declined).filePath(QFileInfo(path).fileName()));
    EXPECT_EQ(readBytes(to), bytes);
    EXPECT_TRUE(journalsIn(folder()).isEmpty());
    EXPECT_FALSE(RecoveryJournal::takeOverOldest()) << "declined: not offered again";
    QStringList kept = older.mid(1);
    kept.append(QFileInfo(path).fileName());
    kept.sort();
    EXPECT_EQ(journalsIn(declined), kept) << "the oldest beyond the newest twenty goes";
    EXPECT_EQ(readBytes(QDir(declined).filePath(u"notes.txt"_s)), "the author's own"_ba);
}

INSTANTIATE_TEST_SUITE_P(Clocks, DeclinedTest, ::testing::Values("20200101", "20990101"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "ClockRight" : "ClockSetBack");
                         });

// A state folder on FAT (a stick): no file without a name, no hard link. The journal is made
// under a fresh name, synced, and renamed to its own; everything a start does with it works.
TEST_F(JournalTest, KeepsTheRunOnAFileSystemWithoutHardLinks) {
    questionfile::disk::setNamelessFiles(false);
    questionfile::disk::setHardLinks(false);
    const std::unique_ptr<void, void (*)(void*)> restore(this, [](void*) {
        questionfile::disk::setNamelessFiles(true);
        questionfile::disk::setHardLinks(true);
    });
    const QString path = leftBehind(kRun.size());
    ASSERT_FALSE(path.isEmpty()) << "no journal at all";
    EXPECT_EQ(readJournal(readBytes(path)).contents.lines, linesOf(kRun, 3));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), journalsIn(folder()))
        << "nothing under a fresh name is left";
    QByteArray bytes = readBytes(path);
    bytes[questionEntryAt(bytes, 2) + 40] ^= 0x01;
    writeBytes(path, bytes);

    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();

    ASSERT_TRUE(found);
    EXPECT_EQ(found->contents.lines, linesOf(kRun, 2));
    EXPECT_EQ(readBytes(found->damagedCopy), bytes) << "the copy in damaged/";
    ASSERT_TRUE(found->journal.addQuestion(kQuestionFile, kRun[2].lines, kRun[2].picture));
    EXPECT_EQ(readJournal(readBytes(path)).contents.lines, linesOf(kRun, 3));
    const QString declined = found->journal.decline();
    EXPECT_EQ(readJournal(readBytes(declined)).contents.lines, linesOf(kRun, 3));
}

}  // namespace
