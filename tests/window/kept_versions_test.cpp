// Nothing a run replaces is lost, through the window: runs one after the other over the same
// file, the author's files named like the program's beside it, a kill during the write, a name
// of 255 bytes. Each row is a scene before the runs and what the folder holds after them.
#include "window_fixture.h"

#include "questionfile/backups.h"
#include "questionfile/journal.h"
#include "questionfile/outputbuffer.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

using Folder = std::map<QString, QByteArray>;  // every file's name and bytes

Folder contentsOf(const QString& folder) {
    Folder contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        contents[name] = filebytes::readBytes(QDir(folder).filePath(name));
    }
    return contents;
}

AuthoredQuestion runQuestion(int run) {
    return {
        QStringLiteral("Run %1").arg(run), {QStringLiteral("yes"), QStringLiteral("no")}, {1, 0}};
}

// The bytes of a run's file, as the window writes it.
QByteArray runBytes(int run) {
    return QStringLiteral("Run %1\r\n.\r\nyes\r\n,1\r\nno\r\n.0\r\n").arg(run).toLatin1();
}

const QByteArray kOriginal = "The author's original\r\n.\r\na\r\n,1\r\nb\r\n.0\r\n";
const QByteArray kNotes = "the author's notes\n";

struct RowCase {
    const char* name;
    QString file;                                 // the question file's name
    std::function<void(const QString&)> before;   // the scene in the folder
    int runs;                                     // runs that write the file, one after another
    std::function<Folder(const QString&)> after;  // the folder once they are done
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class KeptVersionsTest : public WindowTest, public ::testing::WithParamInterface<RowCase> {
protected:
    void startAgain(std::optional<TModalResult> recoveryAnswer = std::nullopt) {
        form.reset();
        host = ScriptedDialogHost();
        if (recoveryAnswer) {
            host.answerMessage(*recoveryAnswer);
        }
        form = CreateForm<TForm1>(host);
        ASSERT_TRUE(showAndActivate(form.get()));
    }
};

TEST_P(KeptVersionsTest, EveryReplacedVersionAndEveryFileOfTheAuthorsStays) {
    const RowCase& c = GetParam();
    const QString file = path(c.file);
    c.before(file);
    if (c.runs == 0) {
        startAgain(TModalResult::mrYes);  // a start after a killed run, which it offers back
        EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepQuestion) << "the run goes on";
    }
    for (int run = 1; run <= c.runs; ++run) {
        SCOPED_TRACE(run);
        startAgain();
        chooseFile(file);
        makeQuestion(runQuestion(run), false);
        ASSERT_FALSE(form->isVisible()) << "written";
    }
    EXPECT_EQ(contentsOf(dir.path()), c.after(file));
}

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The author's own files, named as the program's temporaries were named before and as its
// backup links once were.
void plantAuthorsFiles(const QString& file) {
    const QDir dir = QFileInfo(file).dir();
    filebytes::writeBytes(dir.filePath(QStringLiteral(".tstwriter-123-4.tmp")), kNotes);
    ::link(QFile::encodeName(file).constData(),
           QFile::encodeName(file + QStringLiteral("~.1.2")).constData());
}

// What a write killed part way leaves: its run's journal, and beside the file a new file under
// a fresh name, with the program's mark (ext4) and without it, cut short (FAT).
void leaveKilledWrite(const QString& file) {
    filebytes::writeBytes(file, kOriginal);
    plantAuthorsFiles(file);
    questionfile::RecoveryJournal journal;
    const AuthoredQuestion q = runQuestion(1);
    ASSERT_TRUE(journal.addQuestion(file,
                                    {q.text, QStringLiteral("."), q.options[0],
                                     QStringLiteral(",1"), q.options[1], QStringLiteral(".0")},
                                    QString()));
    questionfile::OutputBuffer buffer;
    for (const QString& line : {q.text, QStringLiteral("."), q.options[0], QStringLiteral(",1"),
                                q.options[1], QStringLiteral(".0")}) {
        ASSERT_TRUE(buffer.append(line));
    }
    buffer.endRecord();
    ASSERT_EQ(buffer.bytes(), runBytes(1));
    journal.markWriting(file, buffer.bytes().size(), buffer.completeDigest());
    const QDir dir = QFileInfo(file).dir();
    const QString marked = dir.filePath(QStringLiteral(".tstwriter-abcdefghijklmnop.tmp"));
    filebytes::writeBytes(marked, runBytes(1));
    ASSERT_EQ(::setxattr(QFile::encodeName(marked).constData(), "user.tstwriter.new",
                         "abcdefghijklmnop", 16, 0),
              0);
    filebytes::writeBytes(dir.filePath(QStringLiteral(".tstwriter-qrstuvwxyz234567.tmp")),
                          runBytes(1).first(9));
    unit1::resetRunState();  // the killed run's journal is closed, as the end of a process does
}

const QString k255 = QString(125, QChar(0x0436)) + QStringLiteral("a.tst");

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptVersionsTest,
    ::testing::Values(
        RowCase{"ThreeRunsOverAnOriginal", QStringLiteral("q.tst"),
                [](const QString& file) { filebytes::writeBytes(file, kOriginal); }, 3,
                [](const QString&) {
                    return Folder{{QStringLiteral("q.tst"), runBytes(3)},
                                  {QStringLiteral("q.tst~"), runBytes(2)},
                                  {QStringLiteral("q.tst.~1~"), kOriginal},
                                  {QStringLiteral("q.tst.~2~"), runBytes(1)}};
                }},
        RowCase{"AuthorsFilesNamedLikeTheProgramsStay", QStringLiteral("q.tst"),
                [](const QString& file) {
                    filebytes::writeBytes(file, kOriginal);
                    plantAuthorsFiles(file);
                },
                2,
                [](const QString&) {
                    return Folder{{QStringLiteral("q.tst"), runBytes(2)},
                                  {QStringLiteral("q.tst~"), runBytes(1)},
                                  {QStringLiteral("q.tst.~1~"), kOriginal},
                                  {QStringLiteral(".tstwriter-123-4.tmp"), kNotes},
                                  {QStringLiteral("q.tst~.1.2"), kOriginal}};
                }},
        RowCase{"TheStartAfterAKilledWriteRemovesItsNewFilesOnly", QStringLiteral("q.tst"),
                leaveKilledWrite, 0,
                [](const QString&) {
                    return Folder{{QStringLiteral("q.tst"), kOriginal},
                                  {QStringLiteral(".tstwriter-123-4.tmp"), kNotes},
                                  {QStringLiteral("q.tst~.1.2"), kOriginal}};
                }},
        RowCase{"NameOf255Bytes", k255,
                [](const QString& file) { filebytes::writeBytes(file, kOriginal); }, 2,
                [](const QString& file) {
                    return Folder{
                        {k255, runBytes(2)},
                        {nameOf(questionfile::disk::backupPath(file)), runBytes(1)},
                        {nameOf(questionfile::disk::numberedBackupPath(file, 1)), kOriginal}};
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
