// tstconv recover: the runs that the window's journals hold, listed and
// brought back as question files, for each kind of run set aside.
#include "convert_test_support.h"
#include "questionfile/journal.h"
#include "questionfile/outputbuffer.h"
#include "support/file_bytes.h"
#include "tstconv/tstconv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace Qt::StringLiterals;
using questionfile::RecoveryJournal;

using converttest::Outcome;

// Without arguments the command lists the runs; with a run and a file it writes that run there.
Outcome recover(const QStringList& arguments) {
    return converttest::runCommand(QStringList{u"recover"_s} + arguments);
}

const QStringList questions[] = {
    {u"Сколько будет 2+2?"_s, u"."_s, u"три"_s, u",0"_s, u"четыре"_s, u".1"_s},
    {u"Столица?"_s, u"."_s, u"Москва"_s, u",1"_s, u"Тверь"_s, u".0"_s},
    {u"Третий"_s, u"."_s, u"да"_s, u",1"_s, u"нет"_s, u".0"_s},
};

// The question file's bytes of the first count questions.
QByteArray fileOf(int count) {
    // Taking the bytes from the program's own buffer gives the expected file the same encoding and
    // line ends as a written one.
    questionfile::OutputBuffer buffer;
    for (int i = 0; i < count; ++i) {
        for (const QString& line : questions[i]) {
            // An ASSERT cannot stand in a function that returns a value, so a refused line is
            // recorded as a failure and the loop goes on.
            EXPECT_TRUE(buffer.append(line));
        }
    }
    return buffer.bytes();
}

// A run of three questions for file, left as a killed window leaves it; the journal's path.
QString leaveRun(const QString& file) {
    // The journal object ends with this function, without being declined, and its file must
    // outlive it: the tests go on to use it by the path that is returned.
    RecoveryJournal journal;
    for (const QStringList& lines : questions) {
        EXPECT_TRUE(journal.addQuestion(file, lines, {}));
    }
    return journal.path();
}

// Where a run lies, and what recover gives of it.
struct RunKind {
    const char* name;
    // Sets the run aside as the window does; its name as the list gives it.
    std::function<QString(const QString& journal)> setAside;
    const char* heading;
    int whole;  // the whole questions it gives
    bool damaged;
};

// Without this googletest would print the case as raw bytes, since it holds a std::function.
void PrintTo(const RunKind& c, std::ostream* os) { *os << c.name; }

// The list names a run by its path below the journals' folder, and recover takes the same name
// back.
QString relative(const QString& path) {
    return QDir(RecoveryJournal::folder()).relativeFilePath(path);
}

// The journal, with its bytes changed by change, taken by a start.
QString damageThenStart(const QString& journal, const std::function<void(QByteArray&)>& change) {
    QByteArray bytes = filebytes::readBytes(journal);
    change(bytes);
    filebytes::writeBytes(journal, bytes);
    std::vector<RecoveryJournal::SetAside> setAside;
    // A start can answer in two ways: with a run that it found, whose damaged copy is then named,
    // or with no run but a journal set aside, whose new place is named. An empty result means that
    // neither happened, and the test stops on it.
    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest(&setAside);
    if (found) {
        return relative(found->damagedCopy);
    }
    return setAside.empty() ? QString() : relative(setAside.front().to);
}

class RecoverTest : public ::testing::TestWithParam<RunKind> {};

TEST_P(RecoverTest, ListsTheRunAndWritesItsWholeQuestions) {
    const RunKind& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"физика.tst"_s);
    const QString name = c.setAside(leaveRun(file));
    ASSERT_FALSE(name.isEmpty());

    const Outcome list = recover({});

    EXPECT_EQ(list.code, tstconv::clean);
    EXPECT_TRUE(list.err.isEmpty()) << list.err.toStdString();
    const QStringList lines = list.out.split(u'\n');
    const qsizetype heading = lines.indexOf(QString::fromUtf8(c.heading));
    ASSERT_GE(heading, 0) << list.out.toStdString();
    // value() gives an empty string past the end, so a heading with nothing below it fails the
    // checks and does not crash.
    const QString line = lines.value(heading + 1);
    EXPECT_TRUE(line.startsWith(u"  "_s + name + u"  "_s)) << line.toStdString();
    // A journal damaged from its start names no file.
    const QString named = c.whole > 0 ? file : u"(no file named)"_s;
    EXPECT_TRUE(line.contains(u"  %1 question(s) for %2"_s.arg(c.whole).arg(named)))
        << line.toStdString();
    EXPECT_EQ(line.endsWith(u"(the rest of it is damaged)"_s), c.damaged) << line.toStdString();

    const QString out = dir.filePath(u"back.tst"_s);
    const Outcome written = recover({name, out});

    // With no whole question there is nothing to write: the command fails and leaves no empty file
    // behind.
    if (c.whole == 0) {
        EXPECT_EQ(written.code, tstconv::failed);
        EXPECT_FALSE(QFileInfo::exists(out));
        return;
    }
    EXPECT_EQ(written.code, tstconv::clean) << written.err.toStdString();
    // With the third question damaged, whole is 2 and the file must be byte for byte that of the
    // first two questions.
    EXPECT_EQ(filebytes::readBytes(out), fileOf(c.whole));
    EXPECT_EQ(written.out.contains(u"The rest of the journal is damaged"_s), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecoverTest,
    ::testing::Values(RunKind{"Unfinished",
                              [](const QString& journal) { return relative(journal); },
                              "Unfinished (offered at the next start of the window):", 3, false},
                      RunKind{"Declined",
                              [](const QString&) {
                                  // The run is taken over as the next start would do and then
                                  // declined. The name comes from what decline() returns, so the
                                  // journal's first path is not used.
                                  std::optional<RecoveryJournal::Found> found =
                                      RecoveryJournal::takeOverOldest();
                                  return found ? relative(found->journal.decline()) : QString();
                              },
                              "Declined on the recovery box:", 3, false},
                      RunKind{"DamagedInItsThirdQuestion",
                              [](const QString& journal) {
                                  return damageThenStart(journal, [](QByteArray& b) {
                                      // The last question marker belongs to the third question. It
                                      // is 10 bytes long, so 40 bytes from its start is 30 bytes
                                      // past its end. One bit changes there and the length stays,
                                      // so the two questions before it are untouched.
                                      b[b.lastIndexOf("\nquestion ") + 40] ^= 0x01;
                                  });
                              },
                              "Damaged, kept as they were:", 2, true},
                      RunKind{"CutShortInItsThirdQuestion",
                              [](const QString& journal) {
                                  return damageThenStart(journal, [](QByteArray& b) {
                                      // The same place, but all from there on is gone, as if the
                                      // writing had stopped in the middle of the question.
                                      b.truncate(b.lastIndexOf("\nquestion ") + 40);
                                  });
                              },
                              "Damaged, kept as they were:", 2, true},
                      RunKind{"DamagedFromItsStart",
                              [](const QString& journal) {
                                  // A wrong first byte spoils the journal as a whole: the
                                  // questions after it keep their bytes, yet none is given and no
                                  // file is named.
                                  return damageThenStart(journal,
                                                         [](QByteArray& b) { b[0] = 'T'; });
                              },
                              "Damaged, kept as they were:", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// This needs a folder without journals. Finding none is no error, so the code is the same as for a
// list with runs.
TEST(Recover, SaysSoWhenThereIsNothing) {
    const Outcome list = recover({});
    EXPECT_EQ(list.code, tstconv::clean);
    EXPECT_EQ(list.out, u"No runs to recover in %1.\n"_s.arg(RecoveryJournal::folder()));
}

// The run is written the safe way: the file it replaces is kept as its backup, and a run is
// never written into the journals' own folder.
TEST(Recover, KeepsTheReplacedFileAndRefusesTheJournalsFolder) {
    QTemporaryDir dir;
    const QString journal = leaveRun(dir.filePath(u"q.tst"_s));
    const QString out = dir.filePath(u"old.tst"_s);
    filebytes::writeBytes(out, "the old questions\r\n"_ba);

    EXPECT_EQ(recover({journal, out}).code, tstconv::clean);
    EXPECT_EQ(filebytes::readBytes(out), fileOf(3));
    EXPECT_EQ(filebytes::readBytes(out + u'~'), "the old questions\r\n"_ba);

    const Outcome refused =
        recover({journal, QDir(RecoveryJournal::folder()).filePath(u"x.tst"_s)});
    EXPECT_EQ(refused.code, tstconv::failed);
    EXPECT_TRUE(refused.err.contains(u"folder of the recovery journals"_s))
        << refused.err.toStdString();
}

TEST(Recover, ARunThatIsNoJournalIsAnError) {
    QTemporaryDir dir;
    const Outcome missing = recover({u"declined/none.journal"_s, dir.filePath(u"q.tst"_s)});
    EXPECT_EQ(missing.code, tstconv::failed);
    EXPECT_TRUE(missing.err.contains(u"not a journal that can be read"_s));
    // A run without a file to write to is a mistake in the command line, and has another code than
    // a run that cannot be read.
    EXPECT_EQ(recover({u"only-one"_s}).code, tstconv::usage);
}

}  // namespace
