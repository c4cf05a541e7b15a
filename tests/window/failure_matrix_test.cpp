// Question files that cannot be written, through the window: the author sees
// why, nothing on disk is harmed, the run is kept, and another file takes it.
#include "support/file_model.h"
#include "window_fixture.h"

#include "platform/texception.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QMap>

#include <gtest/gtest-spi.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>

namespace {

enum class Target {
    MissingFolder,
    Directory,
    DeviceFull,
    NameTooLong,
    ReadOnlyFolder,
    ReadOnlyFile,
    FullDiskNewFile,
    FullDiskOldFile,
    FolderTakesNoNewFile,
    PipeWithReader,
    PipeWithoutReader,
    SymlinkLoop,
    Picture,
};

struct FailureCase {
    const char* name;
    Target target;
    const char* errorStart;  // the error text starts so; %1 is the target's path
    bool needsUserRights;    // root may write there: the check runs as nobody
};

// How the run comes to write the file.
enum class Ending {
    NoMoreQuestions,  // No to "another question?"
    ClosingWindow,    // the title bar, then Yes to saving
};

const std::vector<FailureCase> failureCases{
    {"MissingFolder", Target::MissingFolder, "Cannot create file \"%1\". ", false},
    {"DirectoryAsTarget", Target::Directory, "Cannot create file \"%1\". ", false},
    {"DeviceFull", Target::DeviceFull, "Cannot create file \"%1\". Not a regular file", false},
    {"NameTooLong", Target::NameTooLong, "Cannot create file \"%1\". ", false},
    {"ReadOnlyFolder", Target::ReadOnlyFolder, "Cannot create file \"%1\". ", true},
    {"ReadOnlyFile", Target::ReadOnlyFile, "Cannot create file \"%1\". ", true},
    {"FullDiskNewFile", Target::FullDiskNewFile, "Stream write error", false},
    {"FullDiskOverOldFile", Target::FullDiskOldFile, "Stream write error", false},
    {"FolderTakesNoNewFileDiskFull", Target::FolderTakesNoNewFile, "Cannot create file \"%1\". ",
     true},
    {"PipeWithReader", Target::PipeWithReader, "Cannot create file \"%1\". Not a regular file",
     false},
    {"PipeWithoutReader", Target::PipeWithoutReader,
     "Cannot create file \"%1\". Not a regular file", false},
    {"SymlinkLoop", Target::SymlinkLoop,
     "Cannot create file \"%1\". Too many levels of symbolic links", false},
    {"PictureOfAQuestion", Target::Picture,
     "Cannot create file \"%1\". The file is the picture of a question", false},
};

// The reader of the pipe that is the target, while the test runs.
int pipeReader = -1;

// A disk that takes only a few bytes more: the size limit of the process's
// files, which makes a write beyond it fall short as a full disk does.
class FullDisk {
public:
    static constexpr rlim_t room = 32;

    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails, the process lives
        rlimit limited = saved_;
        limited.rlim_cur = room;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FullDisk() { empty(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool active() const { return active_; }

    // The disk has room again.
    void empty() {
        if (active_) {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, previousHandler_);
            active_ = false;
        }
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

AuthoredQuestion firstQuestion() {
    return {QStringLiteral("Сколько будет 2+2?\n."),
            {QStringLiteral("три"), QStringLiteral(",четыре"), QStringLiteral(".пять")},
            {0, 1, -2147483647 - 1}};
}

AuthoredQuestion secondQuestion(const QString& picture) {
    AuthoredQuestion q{QStringLiteral("./"), {QString(), QStringLiteral("b")}, {6, 2147483647}};
    q.tickPicture = true;
    q.picture = picture;
    return q;
}

std::vector<filemodel::Question> expectedQuestions(const QString& picture) {
    return {{{QStringLiteral("Сколько будет 2+2?"), QStringLiteral(".")},
             QString(),
             {QStringLiteral("три"), QStringLiteral(",четыре"), QStringLiteral(".пять")},
             {0, 1, -2147483647 - 1}},
            {{QStringLiteral("./")}, picture, {QString(), QStringLiteral("b")}, {6, 2147483647}}};
}

// Every entry under folder with its bytes ("<folder>" for a folder), so that
// a failed write can be seen to leave everything as it was.
QMap<QString, QByteArray> contentsOf(const QString& folder) {
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString entry = it.next();
        struct stat info {};
        ::lstat(QFile::encodeName(entry).constData(), &info);
        // A pipe is never opened: that could wait for a writer.
        contents.insert(base.relativeFilePath(entry),
                        S_ISDIR(info.st_mode) ? QByteArray("<folder>")
                        : S_ISLNK(info.st_mode)
                            ? "<link to " + it.fileInfo().symLinkTarget().toUtf8() + '>'
                        : !S_ISREG(info.st_mode) ? QByteArray("<special>")
                                                 : filebytes::readBytes(entry));
    }
    return contents;
}

// Makes what the target needs in folder and gives its path.
QString prepareTarget(Target target, const QString& folder) {
    const QDir dir(folder);
    switch (target) {
        case Target::MissingFolder:
            return dir.filePath(QStringLiteral("missing/q.tst"));
        case Target::Directory:
            dir.mkdir(QStringLiteral("q.tst"));
            filebytes::writeBytes(dir.filePath(QStringLiteral("q.tst/inside")), "kept\r\n");
            return dir.filePath(QStringLiteral("q.tst"));
        case Target::DeviceFull:
            // A device where the chosen file was: the choice itself refuses /dev/full.
            QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("q.tst")));
            return dir.filePath(QStringLiteral("q.tst"));
        case Target::NameTooLong:
            return dir.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".tst"));
        case Target::ReadOnlyFolder:
            dir.mkdir(QStringLiteral("locked"));
            ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("locked"))).constData(), 0555);
            return dir.filePath(QStringLiteral("locked/q.tst"));
        case Target::ReadOnlyFile: {
            const QString file = dir.filePath(QStringLiteral("q.tst"));
            filebytes::writeBytes(file, "old content\r\n");
            ::chmod(QFile::encodeName(file).constData(), 0444);
            return file;
        }
        case Target::FullDiskNewFile:
            return dir.filePath(QStringLiteral("q.tst"));
        case Target::FullDiskOldFile:
            filebytes::writeBytes(dir.filePath(QStringLiteral("q.tst")), "old content\r\n");
            return dir.filePath(QStringLiteral("q.tst"));
        case Target::FolderTakesNoNewFile: {
            // The file may be changed, but no file added beside it; the disk is full too.
            dir.mkdir(QStringLiteral("locked"));
            const QString file = dir.filePath(QStringLiteral("locked/q.tst"));
            filebytes::writeBytes(file, QByteArray(14705, 'o'));
            ::chmod(QFile::encodeName(file).constData(), 0666);
            ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("locked"))).constData(), 0555);
            return file;
        }
        case Target::PipeWithReader:
        case Target::PipeWithoutReader: {
            const QString pipe = dir.filePath(QStringLiteral("q.tst"));
            ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
            if (target == Target::PipeWithReader) {
                pipeReader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
            }
            return pipe;
        }
        case Target::SymlinkLoop:
            QFile::link(dir.filePath(QStringLiteral("b.tst")),
                        dir.filePath(QStringLiteral("a.tst")));
            QFile::link(dir.filePath(QStringLiteral("a.tst")),
                        dir.filePath(QStringLiteral("b.tst")));
            return dir.filePath(QStringLiteral("a.tst"));
        case Target::Picture:
            // The picture of the second question, chosen as the question file.
            filebytes::writeBytes(dir.filePath(QStringLiteral("рисунок.bmp")), "BM picture");
            return dir.filePath(QStringLiteral("рисунок.bmp"));
    }
    return QString();
}

// The targets that the choice of the file refuses at once: their scene is
// made once the file is chosen, as when it changes while the author types the
// questions. The path each is chosen by; for a missing folder the folder
// exists while the file is chosen.
bool madeAfterChoice(Target target) {
    switch (target) {
        case Target::MissingFolder:
        case Target::Directory:
        case Target::DeviceFull:
        case Target::PipeWithReader:
        case Target::PipeWithoutReader:
        case Target::SymlinkLoop:
            return true;
        default:
            return false;
    }
}

QString chosenPath(Target target, const QString& folder) {
    const QDir dir(folder);
    switch (target) {
        case Target::MissingFolder:
            dir.mkdir(QStringLiteral("missing"));
            return dir.filePath(QStringLiteral("missing/q.tst"));
        case Target::SymlinkLoop:
            return dir.filePath(QStringLiteral("a.tst"));
        default:
            return dir.filePath(QStringLiteral("q.tst"));
    }
}

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

void PrintTo(Ending ending, std::ostream* os) {
    *os << (ending == Ending::NoMoreQuestions ? "NoMoreQuestions" : "ClosingWindow");
}

class FailureMatrixTest : public WindowTest,
                          public ::testing::WithParamInterface<std::tuple<FailureCase, Ending>> {
protected:
    const FailureCase& failure() const { return std::get<0>(GetParam()); }
    Ending ending() const { return std::get<1>(GetParam()); }

    // Makes both questions; the second is complete once "another question?"
    // has its answer, which for a closing window is Yes.
    void makeQuestions(const QString& picture) {
        makeQuestion(firstQuestion(), true);
        enterQuestion(secondQuestion(picture));
        fillOptions(secondQuestion(picture));
        if (ending() == Ending::ClosingWindow) {
            host.answerMessage(TModalResult::mrYes);
            click(form->BitBtn1);
            // A third question half made, its text taken: it is no part of the file.
            enterQuestion({QStringLiteral("half made"), {QStringLiteral("x"), QString()}, {0, 0}});
        }
    }

    bool fillsTheDisk() const {
        return failure().target == Target::FullDiskNewFile ||
               failure().target == Target::FullDiskOldFile ||
               failure().target == Target::FolderTakesNoNewFile;
    }

    void TearDown() override {
        if (pipeReader >= 0) {
            char received[16];
            EXPECT_LE(::read(pipeReader, received, sizeof received), 0)
                << "nothing reaches the pipe";
            ::close(pipeReader);
            pipeReader = -1;
        }
    }

    // Asks for the write, the error box is acknowledged, and the question-file
    // dialog that follows gets the answer given.
    void tryToWrite(bool firstTry, const std::function<void()>& answerFileDialog) {
        if (ending() == Ending::NoMoreQuestions) {
            if (firstTry) {
                if (fillsTheDisk()) {
                    // The full disk takes the question's journal entry neither:
                    // the author is told before "another question?".
                    host.answerMessage(TModalResult::mrOk);
                }
                host.answerMessage(TModalResult::mrNo);
            }
            host.answerMessage(TModalResult::mrOk);
            answerFileDialog();
            click(form->BitBtn1);
        } else {
            host.answerMessage(TModalResult::mrYes);  // save the questions
            host.answerMessage(TModalResult::mrOk);
            answerFileDialog();
            form->close();
        }
    }

    void expectErrorBox(const QString& target) {
        ASSERT_FALSE(host.messages().empty());
        const MessageRequest& error = host.messages().back();
        EXPECT_EQ(error.kind, TMsgDlgType::mtError);
        EXPECT_EQ(error.title, QStringLiteral("tstwriter"));
        EXPECT_EQ(error.buttons, QList<TMsgDlgBtn>{TMsgDlgBtn::mbOK});
        QString start = QString::fromUtf8(failure().errorStart);
        if (start.contains(QStringLiteral("%1"))) {
            start = start.arg(target);
        }
        EXPECT_TRUE(error.text.startsWith(start)) << error.text.toStdString();
        EXPECT_TRUE(error.text.endsWith(QLatin1Char('.'))) << error.text.toStdString();
        EXPECT_EQ(host.fileDialogs().back().fileName, target)
            << "the question-file dialog opens at the path that failed";
    }

    // The whole matrix row, in the folder given.
    void failThenWriteElsewhere(const QString& folder) {
        const bool afterChoice = madeAfterChoice(failure().target);
        const QString target = afterChoice ? chosenPath(failure().target, folder)
                                           : prepareTarget(failure().target, folder);
        const QString good = QDir(folder).filePath(QStringLiteral("good.tst"));
        const QString picture = QDir(folder).filePath(QStringLiteral("рисунок.bmp"));
        chooseFile(target);
        ASSERT_EQ(unit1::fname, target) << "the choice is taken";
        if (afterChoice) {
            QDir(folder).rmdir(QStringLiteral("missing"));
            ASSERT_EQ(prepareTarget(failure().target, folder), target);
        }
        const QMap<QString, QByteArray> before = contentsOf(folder);
        makeQuestions(picture);
        std::optional<FullDisk> disk;
        if (fillsTheDisk()) {
            disk.emplace();
            ASSERT_TRUE(disk->active());
        }

        tryToWrite(true, [this] { host.cancelFile(); });
        expectErrorBox(target);
        EXPECT_TRUE(form->isVisible()) << "the run is kept";
        EXPECT_EQ(contentsOf(folder), before) << "nothing on disk changes";

        // The other file is asked for once the target has failed again; by then
        // the disk has room.
        tryToWrite(false, [this, &good, &disk] {
            host.fileFallback = [&good, &disk](const FileDialogRequest&) {
                if (disk) {
                    disk->empty();
                }
                return FileDialogAnswer{true, good};
            };
        });
        expectErrorBox(target);
        EXPECT_FALSE(form->isVisible()) << "the window closes once the file is written";
        QMap<QString, QByteArray> after = before;
        after.insert(QStringLiteral("good.tst"), filebytes::readBytes(good));
        EXPECT_EQ(contentsOf(folder), after) << "only the good file is new";
        EXPECT_TRUE(filemodel::sameBytes(filebytes::readBytes(good),
                                         filemodel::fileBytes(expectedQuestions(picture))))
            << "every question exactly once";
        EXPECT_TRUE(host.scriptUsedUp());
    }
};

// Runs check in a child process as the user nobody, where root's rights
// would let a write succeed that fails for any author; the child's failures
// come back as its messages and exit status.
[[noreturn]] void runAsNobody(const QString& folder, const std::function<void()>& check) {
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        const passwd* nobody = ::getpwnam("nobody");
        const QByteArray name = QFile::encodeName(folder);
        const bool dropped = nobody &&
                             ::chown(name.constData(), nobody->pw_uid, nobody->pw_gid) == 0 &&
                             ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
                             ::setuid(nobody->pw_uid) == 0 && ::geteuid() != 0;
        if (dropped) {
            check();
        } else {
            ADD_FAILURE() << "cannot become nobody";
        }
    }
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult& result = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    std::fflush(stderr);
    ::_exit(failures.size() == 0 ? 0 : 1);
}

TEST_P(FailureMatrixTest, TheErrorShowsTheRunIsKeptAndAnotherFileTakesIt) {
    if (!failure().needsUserRights || ::geteuid() != 0) {
        failThenWriteElsewhere(dir.path());
        return;
    }
    if (::getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << "root may write here, and there is no user nobody to try as";
    }
    // nobody gets a folder of its own inside the test's, which it may pass.
    const QString folder = path(QStringLiteral("nobody"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("nobody")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    // And a state folder it may write, so that the run's journal is kept, as
    // for any author.
    const QString state = path(QStringLiteral("state"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("state")));
    ASSERT_EQ(::chmod(QFile::encodeName(state).constData(), 0777), 0);
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    EXPECT_EXIT(runAsNobody(folder, [&] { failThenWriteElsewhere(folder); }),
                ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Targets, FailureMatrixTest,
                         ::testing::Combine(::testing::ValuesIn(failureCases),
                                            ::testing::Values(Ending::NoMoreQuestions,
                                                              Ending::ClosingWindow)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    ::testing::PrintToString(std::get<1>(info.param));
                         });

}  // namespace
