// A question file that no write can take is refused when it is chosen, not
// once every question is typed.
#include "window_fixture.h"

#include "platform/refusal.h"
#include "questionfile/backups.h"
#include "questionfile/journal.h"

#include <QApplication>
#include <QLabel>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// Two table-driven tests choose a question file through the window and look at what the choice
// alone brings about, before a question is typed. A row of the first table builds a scene in the
// test's folder and names the refusal it must meet, or none; after a refusal the same window must
// still take a good file. A row of the second chooses a file that the window accepts, and checks
// the note shown on the question page. Scenes are functions called in the test body, because the
// folder is known only there.
struct ChoiceCase {
    const char* name;
    std::function<QString(const QString& folder)> target;  // makes the scene, gives the path
    const char* reason;  // the end of the error text; empty: the choice is taken
};

// googletest finds this through the argument's namespace, so it has to stay beside ChoiceCase;
// without it a failing row is printed as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class FileChoiceTest : public WindowTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FileChoiceTest, IsCheckedAtOnceAndARefusalKeepsTheStartPage) {
    const ChoiceCase& c = GetParam();
    const QString target = c.target(dir.path());
    // Measured as a std::string, so the text itself decides and not the address of the literal.
    const bool refused = std::string(c.reason).size() > 0;
    if (refused) {
        // Queued before the choice, since the box opens and must be answered while chooseFile is
        // still running.
        host.answerMessage(TModalResult::mrOk);  // the error box
    }

    chooseFile(target);

    if (!refused) {
        EXPECT_EQ(host.messages().size(), 0u);
        EXPECT_EQ(unit1::fname, target);
        EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepQuestion);
        return;
    }
    // An ASSERT, because front() below has no defined result on an empty list.
    ASSERT_EQ(host.messages().size(), 1u);
    const MessageRequest& error = host.messages().front();
    EXPECT_EQ(error.kind, TMsgDlgType::mtError);
    EXPECT_EQ(error.title, QStringLiteral("tstwriter"));
    // Both values go in with one arg call, so a "%2" within the path would stay as it is. The Pipe
    // row ends with: pipe.tst". Not a regular file.
    EXPECT_EQ(
        error.text,
        QStringLiteral("Cannot create file \"%1\". %2.").arg(target, QString::fromUtf8(c.reason)));
    EXPECT_TRUE(form->Button1->isVisible()) << "the start page stays";
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepNone);
    EXPECT_TRUE(unit1::fname.isEmpty());

    // Another choice is taken as always.
    const QString good = path(QStringLiteral("good.tst"));
    // No box answer is queued for this choice; the mrOk above belongs to the refusal, and the
    // check of the script at the end shows that it was used.
    chooseFile(good);
    EXPECT_EQ(unit1::fname, good);
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepQuestion);
    EXPECT_TRUE(host.scriptUsedUp());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FileChoiceTest,
    ::testing::Values(
        ChoiceCase{"Pipe",
                   [](const QString& folder) {
                       // No process holds the other end of this pipe, so a check that opened it in
                       // the ordinary blocking way would hang here instead of refusing.
                       const QString pipe = QDir(folder).filePath(QStringLiteral("pipe.tst"));
                       ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
                       return pipe;
                   },
                   "Not a regular file"},
        ChoiceCase{"Device", [](const QString&) { return QStringLiteral("/dev/null"); },
                   "Not a regular file"},
        ChoiceCase{"Folder", [](const QString& folder) { return folder; }, "Is a directory"},
        ChoiceCase{"FileInAMissingFolder",
                   [](const QString& folder) {
                       // The folder "missing" is never made, so it is the parent that is absent,
                       // not just the file.
                       return QDir(folder).filePath(QStringLiteral("missing/q.tst"));
                   },
                   "No such file or directory"},
        ChoiceCase{"SymlinkLoop",
                   [](const QString& folder) {
                       const QDir dir(folder);
                       // link takes the target first: a.tst points to b.tst, which does not exist
                       // yet and need not. The second link points b.tst back to a.tst, and
                       // following either one never ends.
                       QFile::link(dir.filePath(QStringLiteral("b.tst")),
                                   dir.filePath(QStringLiteral("a.tst")));
                       QFile::link(dir.filePath(QStringLiteral("a.tst")),
                                   dir.filePath(QStringLiteral("b.tst")));
                       return dir.filePath(QStringLiteral("a.tst"));
                   },
                   "Too many levels of symbolic links"},
        ChoiceCase{"FileInTheJournalFolder",
                   [](const QString&) {
                       const QString state = questionfile::RecoveryJournal::folder();
                       // The folder is made first, so that the row meets the rule about journals
                       // and not a missing folder.
                       QDir().mkpath(state);
                       return QDir(state).filePath(QStringLiteral("q.tst"));
                   },
                   "The file is in the folder of the recovery journals"},
        ChoiceCase{"JournalFolderThroughAnAlias",
                   [](const QString& folder) {
                       // A bind mount behaves so too (the writer's tests mount one as root).
                       const QString state = questionfile::RecoveryJournal::folder();
                       QDir().mkpath(state);
                       const QString alias = QDir(folder).filePath(QStringLiteral("alias"));
                       // The chosen path runs through the test's folder and shares no spelling
                       // with the journal folder, so comparing the two as text would not find that
                       // they are the same place.
                       QFile::link(state, alias);
                       return QDir(alias).filePath(QStringLiteral("q.tst"));
                   },
                   "The file is in the folder of the recovery journals"},
        ChoiceCase{"NewNameInAWritableFolder",
                   [](const QString& folder) {
                       return QDir(folder).filePath(QStringLiteral("новый.tst"));
                   },
                   ""},
        ChoiceCase{"ExistingFile",
                   [](const QString& folder) {
                       const QString file = QDir(folder).filePath(QStringLiteral("old.tst"));
                       filebytes::writeBytes(file, QByteArray());
                       return file;
                   },
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A chosen file that already holds something: the question page says what the write will
// replace and where it keeps it, with a note like a refusal's, and no beep.
struct HeldCase {
    const char* name;
    QString file;
    std::function<void(const QString& path)> make;  // nothing: a new file
    QString note;                                   // empty: none
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class ChosenFileNoteTest : public WindowTest, public ::testing::WithParamInterface<HeldCase> {};

// Looks through the top-level widgets, as the note is a window of its own and not a child of the
// form. Gives nullptr if no visible one has the name, which the test reads as no note.
QLabel* shownNote() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("refusalNote") && top->isVisible()) {
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}

// Two questions of two options each: the text, a line with ".", then each option followed by its
// number, marked "," for the first option and "." for the last. The notes that say "вопросы: 2"
// count these.
const QByteArray kTwoQuestions =
    "Q1\r\n.\r\na\r\n,1\r\nb\r\n.0\r\nQ2\r\n.\r\nc\r\n,0\r\nd\r\n.1\r\n";

TEST_P(ChosenFileNoteTest, SaysWhatTheWriteReplacesAndWhereItIsKept) {
    const HeldCase& c = GetParam();
    const QString file = path(c.file);
    if (c.make) {
        c.make(file);
    }
    // Taken just before the choice and compared after it, so beeps from earlier do not matter.
    const int beeps = refusal::beepCount();

    chooseFile(file);

    ASSERT_EQ(form->BitBtn1->Tag(), unit1::stepQuestion) << "the question page";
    QLabel* note = shownNote();
    EXPECT_EQ(note ? note->text() : QString(), c.note);
    EXPECT_EQ(refusal::beepCount(), beeps) << "no beep";
    EXPECT_EQ(host.messages().size(), 0u) << "no box";
}

// 125 letters of two bytes each in UTF-8 and the five bytes of "a.tst" make 255 bytes, the longest
// file name Linux file systems commonly take. Adding "~" would make 256, so this row asks
// backupPath for the expected name instead of spelling it out.
const QString k255 = QString(125, QChar(0x0436)) + QStringLiteral("a.tst");

INSTANTIATE_TEST_SUITE_P(
    Files, ChosenFileNoteTest,
    ::testing::Values(
        HeldCase{"NewFile", QStringLiteral("q.tst"), {}, QString()},
        HeldCase{"EmptyFile", QStringLiteral("q.tst"),
                 [](const QString& p) { filebytes::writeBytes(p, QByteArray()); }, QString()},
        HeldCase{"QuestionFile", QStringLiteral("q.tst"),
                 [](const QString& p) { filebytes::writeBytes(p, kTwoQuestions); },
                 QStringLiteral("В файле уже есть вопросы: 2. Запись заменит их,\n"
                                "а прежний файл сохранится как \"q.tst~\".")},
        HeldCase{"OtherText", QStringLiteral("notes.txt"),
                 [](const QString& p) { filebytes::writeBytes(p, "shopping list\n"); },
                 QStringLiteral("Файл не пуст. Запись заменит его содержимое,\n"
                                "а прежний файл сохранится как \"notes.txt~\".")},
        HeldCase{"LargerThanIsCounted", QStringLiteral("big.tst"),
                 [](const QString& p) {
                     // The file starts with the same two questions and is then stretched to 1 GiB
                     // (1 << 30 bytes), the added part reading as zeros. Only its size differs
                     // from the QuestionFile row, yet the note gives no count.
                     filebytes::writeBytes(p, kTwoQuestions);
                     ::truncate(QFile::encodeName(p).constData(), qint64(1) << 30);
                 },
                 QStringLiteral("Файл не пуст. Запись заменит его содержимое,\n"
                                "а прежний файл сохранится как \"big.tst~\".")},
        HeldCase{"NameOf255Bytes", k255,
                 [](const QString& p) { filebytes::writeBytes(p, kTwoQuestions); },
                 QStringLiteral("В файле уже есть вопросы: 2. Запись заменит их,\n"
                                "а прежний файл сохранится как \"%1\".")
                     .arg(QFileInfo(questionfile::disk::backupPath(k255)).fileName())}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
