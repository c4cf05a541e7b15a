// A question file that no write can take is refused when it is chosen, not
// once every question is typed.
#include "window_fixture.h"

#include "questionfile/journal.h"

#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

// Runs one parameterized test over a list of paths, where each case first builds its scene on disk
// and returns the path to choose. The body then goes one of two ways: an empty reason must lead
// straight to the question page with no message, any other must give one error box and leave the
// start page up with no file name stored. After a refusal the same window is given a good path,
// which must be accepted as if nothing had happened.
struct ChoiceCase {
    const char* name;
    std::function<QString(const QString& folder)> target;  // makes the scene, gives the path
    const char* reason;  // the end of the error text; empty: the choice is taken
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class FileChoiceTest : public WindowTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FileChoiceTest, IsCheckedAtOnceAndARefusalKeepsTheStartPage) {
    const ChoiceCase& c = GetParam();
    const QString target = c.target(dir.path());
    const bool refused = std::string(c.reason).size() > 0;
    if (refused) {
        // The answer is queued before the choice, since the box comes up and is answered while
        // chooseFile runs.
        host.answerMessage(TModalResult::mrOk);  // the error box
    }

    chooseFile(target);

    if (!refused) {
        EXPECT_EQ(host.messages().size(), 0u);
        EXPECT_EQ(unit1::fname, target);
        EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepQuestion);
        return;
    }
    // Fatal, because front() on an empty list below would be undefined.
    ASSERT_EQ(host.messages().size(), 1u);
    const MessageRequest& error = host.messages().front();
    EXPECT_EQ(error.kind, TMsgDlgType::mtError);
    EXPECT_EQ(error.title, QStringLiteral("tstwriter"));
    // One arg call fills both places, so a % sign in the path is not taken for a place marker. For
    // /dev/null the text is: Cannot create file "/dev/null". Not a regular file.
    EXPECT_EQ(
        error.text,
        QStringLiteral("Cannot create file \"%1\". %2.").arg(target, QString::fromUtf8(c.reason)));
    EXPECT_TRUE(form->Button1->isVisible()) << "the start page stays";
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepNone);
    EXPECT_TRUE(unit1::fname.isEmpty());

    // Another choice is taken as always.
    const QString good = path(QStringLiteral("good.tst"));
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
                       // Opening a pipe for writing can block until a reader comes, and none does
                       // here.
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
                       return QDir(folder).filePath(QStringLiteral("missing/q.tst"));
                   },
                   "No such file or directory"},
        ChoiceCase{"SymlinkLoop",
                   [](const QString& folder) {
                       const QDir dir(folder);
                       // The first argument is what the link points to, the second the link
                       // itself: a.tst points to b.tst and b.tst back to a.tst, so resolving
                       // either never reaches a file.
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
                       // Made here so that the folder exists and the refusal comes from where the
                       // file lies, not from a missing folder.
                       QDir().mkpath(state);
                       return QDir(state).filePath(QStringLiteral("q.tst"));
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

}  // namespace
