// A run killed at any moment: the question file holds the old content whole
// or the new content whole, and the journal brings back the complete
// questions, never part of one.
#include "printers.h"
#include "questionfile/disk.h"
#include "questionfile/journal.h"
#include "questionfile/leftovers.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/writer.h"

#include "support/child_process.h"
#include "support/file_bytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using questionfile::RecoveryJournal;

constexpr int questionCount = 60;
// Far more than a whole run takes, even under the sanitizers: a run still going then hangs.
constexpr std::chrono::seconds runLimit(60);

// Question i of the large run: a long Cyrillic text, so that both the
// journal and the final write take long enough to be hit.
QStringList questionLines(int i) {
    return {QString(40000, QChar(0x0436)) + QString::number(i),
            QStringLiteral("."),
            QStringLiteral("да"),
            QStringLiteral(",1"),
            QStringLiteral("нет"),
            QStringLiteral(".0")};
}

QStringList runLines(int questions) {
    QStringList lines;
    for (int i = 0; i < questions; ++i) {
        lines += questionLines(i);
    }
    return lines;
}

// The bytes the question file of such a run holds, as the output buffer makes them.
QByteArray runBytes(int questions) {
    questionfile::OutputBuffer buffer;
    for (const QString& line : runLines(questions)) {
        EXPECT_TRUE(buffer.append(line));
    }
    return buffer.bytes();
}

// When a run's steps ended, from its start.
struct Timing {
    std::chrono::nanoseconds journalled{};  // every question kept
    std::chrono::nanoseconds done{};        // the file written, the journal gone
};

// The run as the program makes it: each question into the journal as it is
// complete, then the file, then the journal goes. A byte goes to report for
// each question once the journal has it, and the timing at the end.
[[noreturn]] void makeRun(const QString& target, int report) {
    const auto start = std::chrono::steady_clock::now();
    Timing timing;
    RecoveryJournal journal;
    for (int i = 0; i < questionCount; ++i) {
        if (!journal.addQuestion(target, questionLines(i), QString())) {
            ::_exit(2);
        }
        if (::write(report, "q", 1) != 1) {
            ::_exit(5);
        }
    }
    timing.journalled = std::chrono::steady_clock::now() - start;
    const QByteArray bytes = runBytes(questionCount);
    journal.markWriting(target, bytes.size(),
                        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (!questionfile::writeQuestionFile(target, runLines(questionCount)).ok) {
        ::_exit(3);
    }
    journal.remove();
    timing.done = std::chrono::steady_clock::now() - start;
    const bool reported = ::write(report, &timing, sizeof timing) == sizeof timing;
    ::_exit(reported ? 0 : 5);
}

// What a run told before it ended: the questions it had kept, and its timing
// if it came to the end.
struct Report {
    int kept = 0;
    std::optional<Timing> timing;
};

// Reads what the run sends to report until it ends.
Report readReport(int report) {
    QByteArray bytes;
    char chunk[256];
    for (ssize_t got = 0; (got = ::read(report, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno != EINTR) {
            break;
        }
        bytes.append(chunk, std::max<ssize_t>(got, 0));
    }
    Report told;
    told.kept = static_cast<int>(std::min<qsizetype>(bytes.size(), questionCount));
    if (bytes.size() == questionCount + qsizetype(sizeof(Timing))) {
        Timing timing;
        std::memcpy(&timing, bytes.constData() + questionCount, sizeof timing);
        told.timing = timing;
    }
    return told;
}

// Makes the run in a child process, which a timer kills with SIGKILL after
// the given time, if it has not ended by then; how the child ended, and what
// it told; -1 when it did not start or did not end in time.
int runKilledAfter(const QString& target, std::optional<std::chrono::nanoseconds> after,
                   Report* told = nullptr) {
    int report[2];
    if (::pipe(report) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (after) {
            sigevent event{};
            event.sigev_notify = SIGEV_SIGNAL;
            event.sigev_signo = SIGKILL;
            timer_t timer{};
            itimerspec when{};
            when.it_value.tv_sec = after->count() / 1000000000;
            when.it_value.tv_nsec = after->count() % 1000000000;
            if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 ||
                ::timer_settime(timer, 0, &when, nullptr) != 0) {
                ::_exit(4);
            }
        }
        ::close(report[0]);
        makeRun(target, report[1]);
    }
    ::close(report[1]);
    const Report reported = readReport(report[0]);
    if (told) {
        *told = reported;
    }
    ::close(report[0]);
    int status = 0;
    return childprocess::endsInTime(child, &status, runLimit) ? status : -1;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

class KillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath(QStringLiteral("run.tst"));
    }

    // The old file, and nothing else: no backup, no journal.
    void freshScene() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QDir(RecoveryJournal::folder()).removeRecursively();
        filebytes::writeBytes(target, oldBytes);
    }

    QTemporaryDir dir;
    QString target;
    const QByteArray oldBytes = QByteArray(1 << 20, 'o') + "\r\n";
};

TEST_F(KillTest, AtAnyMomentTheFileIsWholeAndTheJournalHoldsTheCompleteQuestions) {
    // The new file in Windows-1251.
    QByteArray expected;
    for (int i = 0; i < questionCount; ++i) {
        expected += QByteArray(40000, '\xE6') + QByteArray::number(i) +
                    "\r\n.\r\n\xE4\xE0\r\n,1\r\n\xED\xE5\xF2\r\n.0\r\n";
    }

    // A first whole run warms the caches, as the killed runs find them.
    freshScene();
    runKilledAfter(target, std::nullopt);

    int inTheJournal = 0;  // killed while questions were being kept
    int inTheWrite = 0;    // killed with every question kept, before or after the file
    int replaced = 0;      // the new file in place
    // The moments come from the time a whole run takes just before. On a loaded machine a killed
    // run can take far longer or shorter than that one, and its moments can all miss a step:
    // then another round measures again and kills again, up to a bound.
    constexpr int rounds = 6;
    for (int round = 0; round < rounds && (inTheJournal == 0 || inTheWrite == 0 || replaced == 0);
         ++round) {
        SCOPED_TRACE(round);
        // A whole run, unkilled, gives the new file and the time a run takes.
        freshScene();
        Report whole;
        const int status = runKilledAfter(target, std::nullopt, &whole);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && whole.timing) << status;
        const QByteArray written = filebytes::readBytes(target);
        ASSERT_EQ(written, expected);
        const Timing timing = *whole.timing;

        // Moments spread over the keeping of the questions, and over the write of
        // the file and as long again twice: a killed run takes longer than one
        // that is not, and some kills come once the file is written.
        constexpr int moments = 8;
        const std::chrono::nanoseconds writing = timing.done - timing.journalled;
        std::vector<std::chrono::nanoseconds> kills;
        for (int k = 1; k <= moments; ++k) {
            kills.push_back(timing.journalled * k / (moments + 1));
        }
        for (int k = 1; k <= 2 * moments; ++k) {
            kills.push_back(timing.journalled + 3 * writing * k / (2 * moments));
        }
        for (const std::chrono::nanoseconds after : kills) {
            SCOPED_TRACE(after.count());
            freshScene();
            Report told;
            const int killed = runKilledAfter(target, after, &told);
            ASSERT_TRUE(WIFSIGNALED(killed) || (WIFEXITED(killed) && WEXITSTATUS(killed) == 0))
                << killed;

            const QByteArray now = filebytes::readBytes(target);
            ASSERT_TRUE(now == oldBytes || now == written) << "the file is cut: " << now.size();
            if (now == written) {
                ++replaced;
                EXPECT_EQ(filebytes::readBytes(target + QLatin1Char('~')), oldBytes);
            }
            std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();
            const int kept = found ? found->contents.questions : 0;
            // A kill leaves no damage, only a torn end, which is said and kept as for damage.
            const QDir damaged(RecoveryJournal::damagedFolder());
            for (const QString& copy : damaged.entryList(QDir::Files)) {
                const questionfile::ReadJournal torn =
                    questionfile::readJournal(filebytes::readBytes(damaged.filePath(copy)));
                EXPECT_TRUE(torn.torn && !torn.damaged) << copy.toStdString();
                EXPECT_EQ(torn.contents.questions, kept);
            }
            EXPECT_EQ(found && !found->damagedCopy.isEmpty(), !damaged.isEmpty());
            // Every question the run had kept is offered until the new file is in place, and
            // at most the one it was keeping besides.
            EXPECT_TRUE(kept >= told.kept || now == written)
                << "kept questions lost: " << told.kept << " kept, " << kept << " offered";
            EXPECT_LE(kept, told.kept + 1);
            if (found) {
                EXPECT_EQ(found->contents.questionFile, target);
                EXPECT_EQ(found->contents.lines, runLines(kept)) << "whole questions, in order";
                questionfile::removeLeftoversOfRun(found->contents);
            }
            QStringList left = entriesOf(dir.path());
            left.removeOne(u"run.tst~"_qs);
            EXPECT_EQ(left, QStringList({u"run.tst"_qs}))
                << "the start leaves nothing of the write";
            if (now == oldBytes && kept < questionCount) {
                ++inTheJournal;
            } else {
                ++inTheWrite;
                EXPECT_TRUE(now == written || kept == questionCount) << "the run is recoverable";
            }
        }
    }
    EXPECT_GT(inTheJournal, 0);
    EXPECT_GT(inTheWrite, 0);
    EXPECT_GT(replaced, 0);
}

// The moment at which the run of a child is killed: the n-th time it reaches it.
const char* killMoment = nullptr;
int killOccurrence = 0;

void killAtMoment(const char* moment) {
    if (std::strcmp(moment, killMoment) == 0 && --killOccurrence == 0) {
        ::raise(SIGKILL);
    }
}

// A kill at a chosen moment of the journal or the write.
struct MomentCase {
    const char* name;
    const char* moment;
    int occurrence;
    bool nameless;  // new files get no name until they are whole, and carry a mark (ext4; not FAT)
    int offered;    // the questions the next start offers
    bool replaced;  // the new file is in place
    bool hardLinks = true;  // files can have a second name (not on FAT)
};

void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

class KillAtMomentTest : public KillTest, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(KillAtMomentTest, LeavesTheFileWholeAndNothingThatTheNextStartOrWriteKeeps) {
    const MomentCase& c = GetParam();
    freshScene();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        killMoment = c.moment;
        killOccurrence = c.occurrence;
        // Without either, as on FAT and exFAT.
        questionfile::disk::setNamelessFiles(c.nameless);
        questionfile::disk::setFileMarks(c.nameless);
        questionfile::disk::setHardLinks(c.hardLinks);
        questionfile::disk::setMomentHook(killAtMoment);
        const int report = ::open("/dev/null", O_WRONLY);
        makeRun(target, report);
    }
    int status = 0;
    ASSERT_TRUE(childprocess::endsInTime(child, &status, runLimit)) << "the run hangs";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the moment came";

    const QByteArray written = runBytes(questionCount);
    EXPECT_EQ(filebytes::readBytes(target), c.replaced ? written : oldBytes);
    std::optional<RecoveryJournal::Found> found = RecoveryJournal::takeOverOldest();
    EXPECT_EQ(found ? found->contents.questions : 0, c.offered);
    if (found) {
        EXPECT_EQ(found->contents.lines, runLines(c.offered));
    }
    for (const QString& entry : entriesOf(RecoveryJournal::folder())) {
        EXPECT_TRUE(entry.endsWith(u".journal") && found && found->journal.path().endsWith(entry))
            << "left in the state folder: " << entry.toStdString();
    }
    // The start that finds the journal removes what the write left beside the file.
    if (found) {
        questionfile::removeLeftoversOfRun(found->contents);
    }
    QStringList left = entriesOf(dir.path());
    if (left.removeOne(u"run.tst~"_qs)) {
        EXPECT_EQ(filebytes::readBytes(target + QLatin1Char('~')), oldBytes);
    }
    EXPECT_EQ(left, QStringList({u"run.tst"_qs})) << "nothing left beside the file after the start";
    EXPECT_TRUE(!c.replaced || QFile::exists(target + QLatin1Char('~')));
    if (c.replaced) {
        EXPECT_EQ(filebytes::readBytes(target + QLatin1Char('~')), oldBytes)
            << "the backup is the old file";
    }
    // The next write to the folder leaves the file and its backups, and nothing else; the old
    // file stays, numbered where the killed write had already put its backup in place.
    ASSERT_TRUE(questionfile::writeQuestionFile(target, runLines(questionCount)).ok);
    if (c.replaced) {
        EXPECT_EQ(entriesOf(dir.path()),
                  QStringList({u"run.tst"_qs, u"run.tst.~1~"_qs, u"run.tst~"_qs}));
        EXPECT_EQ(filebytes::readBytes(target + QStringLiteral(".~1~")), oldBytes);
        EXPECT_EQ(filebytes::readBytes(target + QLatin1Char('~')), written);
    } else {
        EXPECT_EQ(entriesOf(dir.path()), QStringList({u"run.tst"_qs, u"run.tst~"_qs}));
        EXPECT_EQ(filebytes::readBytes(target + QLatin1Char('~')), oldBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KillAtMomentTest,
    ::testing::Values(
        MomentCase{"FirstQuestionBeforeItsSync", "new file written", 1, true, 0, false},
        MomentCase{"FirstQuestionBeforeItsSyncWithoutNamelessFiles", "new file written", 1, false,
                   1, false},
        MomentCase{"FirstQuestionBeforeItsName", "journal whole", 1, true, 0, false},
        MomentCase{"NewFileWrittenWithoutNamelessFiles", "new file written", 2, false, 60, false},
        MomentCase{"BackupLinkedBeforeItsRename", "linked", 1, true, 60, false},
        MomentCase{"NewFileLinkedBeforeItsRename", "linked", 2, true, 60, false},
        MomentCase{"BackedUpWithoutNamelessFiles", "backed up", 1, false, 60, false},
        MomentCase{"RenamedBeforeTheJournalWent", "renamed", 1, true, 0, true},
        MomentCase{"RenamedBeforeTheJournalWentWithoutNamelessFiles", "renamed", 1, false, 0, true},
        // FAT: neither files without a name nor hard links.
        MomentCase{"FirstQuestionBeforeItsNameOnFat", "journal whole", 1, false, 1, false, false},
        MomentCase{"NewFileWrittenOnFat", "new file written", 2, false, 60, false, false},
        MomentCase{"BackupCopiedBeforeItsNameOnFat", "new file written", 3, false, 60, false,
                   false},
        MomentCase{"BackedUpOnFat", "backed up", 1, false, 60, false, false},
        MomentCase{"RenamedBeforeTheJournalWentOnFat", "renamed", 1, false, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
