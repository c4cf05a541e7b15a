// The recovery journal through the window: every complete question is on
// disk at once, and a run the program could not write is offered back at the
// next start.
#include "window_fixture.h"

#include "platform/qtdialoghost.h"
#include "platform/termination.h"
#include "questionfile/disk.h"
#include "questionfile/journal.h"
#include "support/buffer_lines.h"
#include "support/child_process.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>
#include <utility>

namespace {

using questionfile::RecoveryJournal;

// Takes the question by value, so the shared constants below stay without a picture. Both fields
// are set together, the tick and the path that goes with it.
AuthoredQuestion withPicture(AuthoredQuestion q, const QString& picture) {
    q.tickPicture = true;
    q.picture = picture;
    return q;
}

// Holds values that resemble the file's own markers: a typed line that is just ".", an option that
// starts with a comma, and a negative score. Option 1's score of 0 is the low end of that field's
// range, 0 to 6.
const AuthoredQuestion first{QStringLiteral("Сколько будет 2+2?\n."),
                             {QStringLiteral("три"), QStringLiteral(",четыре")},
                             {0, -7}};
// The typed text "./" is also the line that stands before a picture's path in the file. The first
// option is empty, the last starts with a dot, and option 1's score 6 is the top of its range.
const AuthoredQuestion second{
    QStringLiteral("./"), {QString(), QStringLiteral("b"), QStringLiteral(".c")}, {6, 1, 2}};
const AuthoredQuestion third{
    QStringLiteral("Three"), {QStringLiteral("x"), QStringLiteral("y")}, {1, 0}};

// Windows-1251 bytes of the records, as the file takes them.
const QByteArray firstBytes =
    "\xD1\xEA\xEE\xEB\xFC\xEA\xEE \xE1\xF3\xE4\xE5\xF2 2+2?\r\n.\r\n.\r\n\xF2\xF0\xE8\r\n,0\r\n"
    ",\xF7\xE5\xF2\xFB\xF0\xE5\r\n.-7\r\n";
// The text line is followed by "." because there is no picture. Then come option and score in
// turn: a score is led by "," while more options follow and by "." on the last one, so x with 1
// gives ",1" and y with 0 gives ".0".
const QByteArray thirdBytes = "Three\r\n.\r\nx\r\n,1\r\ny\r\n.0\r\n";

// Both values go into a single arg call, which replaces the two markers in one pass. Chained calls
// would also replace a "%2" that happened to be part of the file name.
QString recoveryText(int questions, const QString& file) {
    return QStringLiteral(
               "При прошлом запуске не были записаны в файл \"%1\" вопросы: %2. "
               "Восстановить их?")
        .arg(file, QString::number(questions));
}

// Lists the journal folder itself, sorted by name, and does not go into subfolders, so a file
// moved to "damaged/" no longer counts. A folder that does not exist gives an empty list.
QStringList journals() {
    return QDir(RecoveryJournal::folder())
        .entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
}

// Expects exactly one journal. With none or several it records a failure that names them and
// returns an empty result, because a function that returns a value cannot use the ASSERT macros.
// The caller's own checks then run on that empty result.
questionfile::ReadJournal theJournal() {
    const QStringList names = journals();
    if (names.size() != 1) {
        ADD_FAILURE() << "journals: " << names.join(QLatin1Char(' ')).toStdString();
        return {};
    }
    return questionfile::readJournal(
        filebytes::readBytes(QDir(RecoveryJournal::folder()).filePath(names.front())));
}

// The journal of a run that is over goes once the window has closed and the
// handler that closed it has returned.
bool journalsGoneOnceClosed() {
    // qWaitFor handles events while it polls, which gives the delayed removal its turn of the
    // event loop. It returns false if a journal is still there when its time runs out.
    return QTest::qWaitFor([] { return journals().isEmpty(); });
}

class RecoveryTest : public WindowTest {
protected:
    // Built at run time because the picture's path depends on the folder of the test. The first
    // "./" is the typed text and the second is the picture marker, followed by the path in the
    // encoding of file names. The blank line after it is the empty first option, with its score
    // ",6".
    QByteArray secondBytes() const {
        return "./\r\n./\r\n" + QFile::encodeName(picture()) +
               "\r\n\r\n,6\r\nb\r\n,1\r\n.c\r\n.2\r\n";
    }

    QString picture() const { return path(QStringLiteral("p.bmp")); }

    // A run with two complete questions and a third half made, left as a
    // kill leaves it: the window is gone without closing.
    void leaveRunUnwritten(const QString& file) {
        // The second argument of makeQuestion is the answer to "another question?". True keeps the
        // run going, so nothing is written to the question file here.
        chooseFile(file);
        makeQuestion(first, true);
        makeQuestion(withPicture(second, picture()), true);
        // The third question stops short of the press that completes it, so it must not reach the
        // journal. Later offers therefore speak of 2 questions, not 3.
        enterQuestion(third);
        typeInto(form->optionText(1), QStringLiteral("half"));
        // Destroys the window without close(), so the author is not asked whether to save and the
        // journal stays behind.
        form.reset();
    }

    // Goes on with the window that is open, which must be on its start page. Leaves a journal with
    // one complete question.
    void makeNewerRun(const QString& file) {
        chooseFile(file);
        makeQuestion(third, true);
        form.reset();
    }

    // The next start, which answers the recovery box so.
    void startAgain(std::optional<TModalResult> answer) {
        // A fresh host drops the messages of earlier starts, so messages() and dialogCount() speak
        // of this start only. The answer must be scripted before the form is created, since the
        // recovery box is asked during creation. With nullopt no answer is scripted, for starts
        // where no box is expected.
        host = ScriptedDialogHost();
        if (answer) {
            host.answerMessage(*answer);
        }
        // The right side runs first, so where a caller has not reset the form, the earlier window
        // still exists while the new one is created.
        form = CreateForm<TForm1>(host);
        ASSERT_TRUE(showAndActivate(form.get()));
    }

    // The next start with the real Qt boxes, the recovery box answered by answer once it is
    // shown and active; the box's text.
    QString startWithRealBox(const std::function<void(QMessageBox*)>& answer) {
        QString text;
        // Queued before the form is created, because the real box runs its own event loop inside
        // CreateForm and holds up this function until it is answered. The timer fires within that
        // loop and works the box from there.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = nullptr;
            const bool opened = QTest::qWaitFor([&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->isVisible();
            });
            // Leaves only the lambda on failure, not the function around it.
            ASSERT_TRUE(opened) << "no recovery box";
            box->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            text = box->text();
            // Answering may destroy the box. The QPointer then turns null, so the wait below does
            // not touch a dead object.
            const QPointer<QMessageBox> open(box);
            answer(box);
            // The answer may take effect only after some more events, hence the wait. A box still
            // open after two seconds is recorded as a failure and closed by force, or CreateForm
            // would not return and the test would hang.
            if (!QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 2000)) {
                ADD_FAILURE() << "the box stayed open";
                open->done(0);
            }
        });
        form = CreateForm<TForm1>(realBoxes);
        // ASSERT_TRUE returns without a value, which does not compile in a function that returns a
        // QString. The lambda gives it a void function to leave.
        [&] { ASSERT_TRUE(showAndActivate(form.get())); }();
        return text;
    }

    QtDialogHost realBoxes;
};

TEST_F(RecoveryTest, TheJournalHoldsTheBufferOnceEachQuestionIsComplete) {
    const QString file = path(QStringLiteral("run.tst"));
    chooseFile(file);
    EXPECT_TRUE(journals().isEmpty()) << "nothing before a question is complete";
    const std::vector<AuthoredQuestion> run = {first, withPicture(second, picture()), third};
    for (size_t i = 0; i < run.size(); ++i) {
        enterQuestion(run[i]);
        fillOptions(run[i]);
        // Looked at while "another question?" is asked: it is on disk by then.
        host.messageFallback = [&](const MessageRequest&) {
            const questionfile::ReadJournal journal = theJournal();
            EXPECT_FALSE(journal.damaged);
            EXPECT_EQ(journal.contents.questionFile, file);
            EXPECT_EQ(journal.contents.questions, static_cast<int>(i) + 1);
            EXPECT_EQ(journal.contents.lines, bufferLines(form->Memo2));
            return TModalResult::mrYes;
        };
        click(form->BitBtn1);
    }
    EXPECT_EQ(theJournal().contents.pictures, QStringList({QString(), picture(), QString()}));

    host.messageFallback = nullptr;
    host.answerMessage(TModalResult::mrNo);  // not to be saved
    form->close();
    EXPECT_TRUE(journalsGoneOnceClosed()) << "the author declined them";
    EXPECT_FALSE(QFile::exists(file));
}

// How a recovered run ends.
enum class Ending { AnotherQuestionThenNo, CloseWithYes, CloseWithNo };

struct EndingCase {
    const char* name;
    Ending ending;
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class RecoveredRunTest : public RecoveryTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RecoveredRunTest, GoesOnWhereItStoppedAndEndsInTheRightFile) {
    const QString file = path(QStringLiteral("вопросы.tst"));
    leaveRunUnwritten(file);
    // Makes sure that there is a run to offer, so that a missing box further down points to the
    // start and not to the set-up.
    ASSERT_EQ(journals().size(), 1);

    startAgain(TModalResult::mrYes);

    ASSERT_EQ(host.messages().size(), 1u);
    const MessageRequest& offer = host.messages().front();
    EXPECT_EQ(offer.kind, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(offer.title, QStringLiteral("Confirm"));
    // Two, because the half-made third question is not part of the journal.
    EXPECT_EQ(offer.text, recoveryText(2, file));
    EXPECT_EQ(offer.buttons, QList<TMsgDlgBtn>({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    // As after Yes to "another question?".
    EXPECT_EQ(unit1::fname, file);
    EXPECT_EQ(unit1::nvpr, 2);
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepQuestion);
    EXPECT_FALSE(form->Button1->isVisible());
    EXPECT_TRUE(form->Memo1->isVisible());
    EXPECT_EQ(form->BitBtn1->Caption(), QStringLiteral("Сохранить вопрос"));

    switch (GetParam().ending) {
        case Ending::AnotherQuestionThenNo:
            // Adds a question to the recovered ones and answers No, which writes the file. The
            // expected bytes are the two old questions followed by the new one, in the order they
            // were made.
            makeQuestion(third, false);
            EXPECT_EQ(filebytes::readBytes(file), firstBytes + secondBytes() + thirdBytes);
            break;
        case Ending::CloseWithYes:
            host.answerMessage(TModalResult::mrYes);
            form->close();
            EXPECT_EQ(filebytes::readBytes(file), firstBytes + secondBytes());
            break;
        // Declining at close drops the recovered run: no question file appears, and the journal
        // has to go as well.
        case Ending::CloseWithNo:
            host.answerMessage(TModalResult::mrNo);
            form->close();
            EXPECT_FALSE(QFile::exists(file));
            break;
    }
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(journalsGoneOnceClosed()) << "written or declined: nothing left to offer";
    EXPECT_TRUE(host.scriptUsedUp());
}

INSTANTIATE_TEST_SUITE_P(Endings, RecoveredRunTest,
                         ::testing::Values(EndingCase{"AnotherQuestionThenNo",
                                                      Ending::AnotherQuestionThenNo},
                                           EndingCase{"CloseWithYes", Ending::CloseWithYes},
                                           EndingCase{"CloseWithNo", Ending::CloseWithNo}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks that a recovered run is itself protected: a second kill must lose neither the questions
// brought back nor the one added since.
TEST_F(RecoveryTest, TheRecoveredRunKeepsEveryNewQuestionInTheJournal) {
    const QString file = path(QStringLiteral("q.tst"));
    leaveRunUnwritten(file);
    startAgain(TModalResult::mrYes);
    makeQuestion(third, true);
    enterQuestion(first);

    form.reset();  // killed again
    startAgain(TModalResult::mrYes);

    // Two recovered questions and the new third one make 3. The question entered last was not
    // completed and is not counted.
    EXPECT_EQ(host.messages().front().text, recoveryText(3, file));
    host.answerMessage(TModalResult::mrYes);
    form->close();
    EXPECT_EQ(filebytes::readBytes(file), firstBytes + secondBytes() + thirdBytes);
}

TEST_F(RecoveryTest, NoSetsTheRunAsideInDeclinedAndTheStartPageIsShownAsAlways) {
    const QString file = path(QStringLiteral("q.tst"));
    leaveRunUnwritten(file);
    const QString name = journals().value(0);
    const QByteArray run = filebytes::readBytes(QDir(RecoveryJournal::folder()).filePath(name));

    startAgain(TModalResult::mrNo);

    EXPECT_EQ(host.messages().size(), 1u) << "nothing more to answer";
    EXPECT_TRUE(journals().isEmpty());
    EXPECT_EQ(filebytes::readBytes(QDir(RecoveryJournal::declinedFolder()).filePath(name)), run)
        << "kept aside for tstconv recover";
    EXPECT_TRUE(form->Button1->isVisible());
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepNone);
    EXPECT_FALSE(QFile::exists(file));

    startAgain(std::nullopt);
    EXPECT_EQ(host.dialogCount(), 0u) << "nothing offered twice";
}

// A journal that may be read but neither changed nor removed, nor copied beside it (another
// owner's, in a folder the author may not write), damaged in its last question: the author
// is offered the whole questions and told what stays where; No cannot set it aside.
TEST_F(RecoveryTest, AJournalThatCannotBeChangedSaysWhatStaysWhere) {
    const QString file = path(QStringLiteral("q.tst"));
    leaveRunUnwritten(file);
    const QString journal = QDir(RecoveryJournal::folder()).filePath(journals().value(0));
    QByteArray bytes = filebytes::readBytes(journal);
    bytes[bytes.lastIndexOf("\nquestion ") + 40] ^= 0x01;
    filebytes::writeBytes(journal, bytes);
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "needs root, to be another user";
    }
    const QString state = QFileInfo(RecoveryJournal::folder()).absolutePath();
    for (const QString& folder : {state, RecoveryJournal::folder()}) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0644), 0);
    const QString offer =
        recoveryText(1, file) +
        QStringLiteral(
            " Остальная часть файла восстановления повреждена; сохранить его копию в "
            "\"%1\" не удалось, он остаётся в \"%2\". Файл восстановления \"%2\" "
            "нельзя удалить: он останется на месте, но после записи этих вопросов "
            "больше не будет предложен.")
            .arg(RecoveryJournal::damagedFolder(), journal);
    const QString notMoved =
        QStringLiteral(
            "Файл восстановления \"%1\" не удалось перенести в \"%2\": он будет "
            "предложен снова при следующем запуске.")
            .arg(journal, RecoveryJournal::declinedFolder());
    form.reset();
    unit1::resetRunState();  // the killed run's journal is closed, as the end of a process does
    const auto child = [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
            ::setuid(nobody->pw_uid) != 0) {
            ::_exit(2);
        }
        bool told = true;
        for (int start = 0; start < 2; ++start) {  // No, then the same again
            host = ScriptedDialogHost();
            host.answerMessage(TModalResult::mrNo);
            host.answerMessage(TModalResult::mrOk);
            form = CreateForm<TForm1>(host);
            told = told && host.messages().size() == 2 && host.messages()[0].text == offer &&
                   host.messages()[1].kind == TMsgDlgType::mtError &&
                   host.messages()[1].text == notMoved;
            form.reset();
        }
        ::_exit(told ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(filebytes::readBytes(journal), bytes) << "the journal stays as it was";
}

TEST_F(RecoveryTest, ARunThatAnotherInstanceHoldsIsNotOffered) {
    // The journal object lives until the end of the test and so plays the other running instance.
    // Its file is held all that time, which is what keeps the start from offering it.
    RecoveryJournal live;
    // The lines have the form they take in the question file: the text part ends with ".", then
    // come a with ",0" and b, the last option, with ".1".
    ASSERT_TRUE(live.addQuestion(path(QStringLiteral("other.tst")),
                                 {QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",0"),
                                  QStringLiteral("b"), QStringLiteral(".1")},
                                 {}));
    form.reset();

    startAgain(std::nullopt);

    EXPECT_EQ(host.dialogCount(), 0u);
    EXPECT_TRUE(form->Button1->isVisible());
    EXPECT_EQ(journals().size(), 1);
}

TEST_F(RecoveryTest, OneRunIsOfferedAtEachStartTheOldestFirst) {
    const QString older = path(QStringLiteral("older.tst"));
    const QString newer = path(QStringLiteral("newer.tst"));
    leaveRunUnwritten(older);
    // The unanswered box leaves the older run on disk and shows the start page, from which the
    // newer run is then made. Two journals exist after that.
    startAgain(TModalResult::mrNone);  // the box closed without an answer: the run waits
    ASSERT_EQ(journals().size(), 1);
    makeNewerRun(newer);
    ASSERT_EQ(journals().size(), 2);

    // Each start asks about one run only. No removes the older one with its 2 questions, and the
    // next start comes to the newer one with 1.
    startAgain(TModalResult::mrNo);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages().front().text, recoveryText(2, older));

    startAgain(TModalResult::mrNo);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages().front().text, recoveryText(1, newer));
    EXPECT_TRUE(journals().isEmpty());
}

// A home where the state folder cannot be made (here a file stands in its
// way, which stops root too): the run goes on, and the author is told once.
TEST_F(RecoveryTest, AJournalThatCannotBeKeptIsSaidOnceAndTheRunGoesOn) {
    filebytes::writeBytes(path(QStringLiteral("state")), QByteArray());
    // The folder lies beneath a plain file, so creating it fails whatever rights the user has.
    qputenv("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral("state/inside"))));
    const QString file = path(QStringLiteral("q.tst"));
    chooseFile(file);

    // The notice comes before "another question?", so its answer must be first in the script.
    // makeQuestion adds its own answer after it.
    host.answerMessage(TModalResult::mrOk);  // the notice
    makeQuestion(first, true);
    makeQuestion(third, false);

    QList<MessageRequest> notices;
    // The "another question?" boxes are in the same list, so the notices are picked out by their
    // kind before they are counted.
    for (const MessageRequest& m : host.messages()) {
        if (m.kind == TMsgDlgType::mtError) {
            notices.append(m);
        }
    }
    ASSERT_EQ(notices.size(), 1) << "told once, not at every question";
    EXPECT_EQ(notices.front().title, QStringLiteral("Error"));
    EXPECT_EQ(notices.front().text,
              QStringLiteral("Не удалось сохранить вопрос для восстановления в папке \"%1\". "
                             "Если программа завершится до записи файла вопросов, вопросы этого "
                             "запуска будут потеряны.")
                  .arg(RecoveryJournal::folder()));
    EXPECT_EQ(filebytes::readBytes(file), firstBytes + thirdBytes);
    EXPECT_TRUE(host.scriptUsedUp());
}

// Esc and the frame's close button on the real box decide nothing.
struct RealAnswer {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    // Whether this answer gives the run up. If it is false, the journal must survive and be
    // offered again.
    bool declined;
};

void PrintTo(const RealAnswer& c, std::ostream* os) { *os << c.name; }

class RealRecoveryBoxTest : public RecoveryTest,
                            public ::testing::WithParamInterface<RealAnswer> {};

TEST_P(RealRecoveryBoxTest, OnlyTheAuthorsNoDeclinesTheRun) {
    const QString file = path(QStringLiteral("q.tst"));
    leaveRunUnwritten(file);

    const QString text = startWithRealBox(GetParam().answer);

    EXPECT_EQ(text, recoveryText(2, file));
    EXPECT_TRUE(form->Button1->isVisible()) << "the start page follows";
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepNone);
    EXPECT_EQ(journals().isEmpty(), GetParam().declined);
    EXPECT_EQ(QDir(RecoveryJournal::declinedFolder()).isEmpty(), !GetParam().declined);
    if (!GetParam().declined) {
        startAgain(TModalResult::mrNo);
        ASSERT_EQ(host.messages().size(), 1u) << "offered again at the next start";
        EXPECT_EQ(host.messages().front().text, recoveryText(2, file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RealRecoveryBoxTest,
    ::testing::Values(
        RealAnswer{"Esc",
                   [](QMessageBox* box) { QTest::keyClick(box->windowHandle(), Qt::Key_Escape); },
                   false},
        RealAnswer{"CloseButton",
                   [](QMessageBox* box) {
                       QCloseEvent close;
                       // sendEvent delivers the close request directly, as the window frame's
                       // button would cause it, without a click on any button of the box.
                       QApplication::sendEvent(box, &close);
                   },
                   false},
        RealAnswer{"No", [](QMessageBox* box) { QTest::keyClick(box->windowHandle(), Qt::Key_N); },
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// The run's journal chosen as the question file after a failed write.
TEST_F(RecoveryTest, TheJournalIsRefusedAsTheQuestionFile) {
    chooseFileThenLoseItsFolder(path(QStringLiteral("missing/q.tst")));
    enterQuestion(first);
    fillOptions(first);
    // The answers are used in this order: No to another question, OK to the failed write, OK to
    // the refused journal. The file dialogs between them are answered by the fallback below.
    host.answerMessage(TModalResult::mrNo);  // no more questions
    host.answerMessage(TModalResult::mrOk);  // the file cannot be made
    host.answerMessage(TModalResult::mrOk);  // the journal is refused
    QString journal;
    int fileDialogs = 0;
    host.fileFallback = [&](const FileDialogRequest&) {
        // The author types the journal's path into the retry dialog, then gives up.
        if (++fileDialogs > 1) {
            return FileDialogAnswer{};
        }
        // The journal's name is known only once the question is complete, so it is looked up while
        // the dialog is open. value(0) gives an empty name if there is no journal, where an index
        // would fail.
        journal = QDir(RecoveryJournal::folder()).filePath(journals().value(0));
        return FileDialogAnswer{true, journal};
    };
    click(form->BitBtn1);

    // The second file dialog is cancelled and adds no message, so there are three. The refusal is
    // the last one, at index 2.
    ASSERT_EQ(host.messages().size(), 3u);
    EXPECT_EQ(host.messages()[2].text,
              QStringLiteral("Cannot create file \"%1\". The file is in the folder of the "
                             "recovery journals.")
                  .arg(journal));
    EXPECT_TRUE(form->isVisible());
    const questionfile::ReadJournal read = theJournal();
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.contents.questions, 1) << "the run is still kept";
}

TEST_F(RecoveryTest, ADamagedJournalGivesItsWholeQuestionsAndSaysTheRestWasDamaged) {
    const QString file = path(QStringLiteral("q.tst"));
    leaveRunUnwritten(file);
    const QString name = journals().front();
    const QString journal = QDir(RecoveryJournal::folder()).filePath(name);
    QByteArray bytes = filebytes::readBytes(journal);
    // The extra line follows the whole records, so the two questions before it can still be read
    // and only the tail is damaged.
    bytes.append("damage\n");
    filebytes::writeBytes(journal, bytes);

    startAgain(TModalResult::mrYes);

    const QString copy =
        QDir(RecoveryJournal::folder()).filePath(QStringLiteral("damaged/") + name);
    // The offer and the news of the damage share one box, so a single Yes is enough to bring the
    // questions back.
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages().front().text,
              recoveryText(2, file) +
                  QStringLiteral(" Остальная часть файла восстановления повреждена; он сохранён "
                                 "в \"%1\".")
                      .arg(copy));
    // The copy must hold the journal byte for byte, the damaged tail included.
    EXPECT_EQ(filebytes::readBytes(copy), bytes);
    host.answerMessage(TModalResult::mrYes);
    form->close();
    EXPECT_EQ(filebytes::readBytes(file), firstBytes + secondBytes());
}

TEST_F(RecoveryTest, AJournalThatCannotBeReadIsSetAsideWithAMessageAndTheNextIsOffered) {
    const QString file = path(QStringLiteral("q.tst"));
    leaveRunUnwritten(file);
    // A name of zeros sorts early, and the order of the messages below shows that this file is met
    // before the real journal.
    const QString planted =
        QDir(RecoveryJournal::folder()).filePath(QStringLiteral("00000000-0.journal"));
    // A pipe in place of a regular file: a plain open for reading would block for as long as
    // nobody writes to it. The start has to get past it without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(planted).constData(), 0600), 0);

    host = ScriptedDialogHost();
    host.answerMessage(TModalResult::mrOk);
    host.answerMessage(TModalResult::mrNo);
    // The window is not shown here. Both boxes must already have been asked during creation: first
    // the error, then the offer of the readable run.
    form = CreateForm<TForm1>(host);

    ASSERT_EQ(host.messages().size(), 2u);
    EXPECT_EQ(host.messages()[0].kind, TMsgDlgType::mtError);
    EXPECT_EQ(host.messages()[0].text,
              QStringLiteral("Файл восстановления \"%1\" не удалось прочитать. Он перемещён в "
                             "\"%2\".")
                  .arg(planted, QDir(RecoveryJournal::folder())
                                    .filePath(QStringLiteral("damaged/00000000-0.journal"))));
    EXPECT_EQ(host.messages()[1].text, recoveryText(2, file));
}

// A call of the disk rules that is slow or hangs, at a moment of the run: the first
// question's journal sync, or the final write.
struct SlowDisk {
    const char* name;
    const char* moment;  // the first time it is reached
    int delayMs;         // -1: it never returns
    int signal;
    int kept;      // the questions the next start offers
    bool written;  // the final write finished
};

void PrintTo(const SlowDisk& c, std::ostream* os) { *os << c.name; }

// Where the slow call tells the test it has begun, and how long it takes.
int slowReady = -1;
const SlowDisk* slowCase = nullptr;

// Stands for a sync or a write on a slow or hung file system: a signal with a handler does
// not cut it short.
void slowAtTheMoment(const char* moment) {
    if (slowCase == nullptr || std::strcmp(moment, slowCase->moment) != 0) {
        return;
    }
    const int delayMs = std::exchange(slowCase, nullptr)->delayMs;
    childprocess::tellReady(slowReady);
    if (delayMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return;
    }
    for (;;) {
        ::pause();
    }
}

class SlowDiskTest : public RecoveryTest, public ::testing::WithParamInterface<SlowDisk> {};

TEST_P(SlowDiskTest, ALogoutEndsTheProgramOnceTheCallReturnsOrSoonAfterAndTheRunIsKept) {
    const SlowDisk& c = GetParam();
    const QString file = path(QStringLiteral("q.tst"));
    const pid_t child = childprocess::startUntilReady([&](int ready) {
        endCleanlyOnSignals();
        slowReady = ready;
        slowCase = &c;
        questionfile::disk::setMomentHook(slowAtTheMoment);
        chooseFile(file);
        makeQuestion(first, true);
        makeQuestion(third, false);  // No: the file is written
        QTest::qWait(2000);          // the event loop, which a pending signal ends
        std::_Exit(3);
    });
    ASSERT_GT(child, 0);
    ::kill(child, c.signal);  // the logout
    int status = 0;
    const bool ended = childprocess::endsInTime(child, &status, std::chrono::seconds(9));
    ASSERT_TRUE(ended) << "the logout did not end the program";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    if (c.written) {
        EXPECT_EQ(filebytes::readBytes(file), firstBytes + thirdBytes);
    } else {
        EXPECT_FALSE(QFile::exists(file));
    }

    form.reset();
    startAgain(TModalResult::mrYes);
    if (c.kept == 0) {
        EXPECT_EQ(host.dialogCount(), 0u);
        return;
    }
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages().front().text, recoveryText(c.kept, file));
}

INSTANTIATE_TEST_SUITE_P(Moments, SlowDiskTest,
                         ::testing::Values(SlowDisk{"TheFirstJournalSyncTakesThreeSeconds",
                                                    "new file written", 3000, SIGTERM, 1, false},
                                           SlowDisk{"TheFirstJournalSyncHangs", "new file written",
                                                    -1, SIGHUP, 0, false},
                                           SlowDisk{"TheFinalWriteTakesThreeSecondsAndIsDone",
                                                    "written", 3000, SIGINT, 0, true},
                                           SlowDisk{"TheFinalWriteHangs", "written", -1, SIGTERM, 2,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The journal takes the first question, then no more (the disk is full).
TEST_F(RecoveryTest, AJournalThatFailsPartWaySaysWhatIsKept) {
    const QString file = path(QStringLiteral("q.tst"));
    chooseFile(file);
    makeQuestion(first, true);
    ASSERT_EQ(journals().size(), 1);
    const qint64 size =
        QFileInfo(QDir(RecoveryJournal::folder()).filePath(journals().front())).size();
    {
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit full = old;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
        // without special rights. With size + 1 there is room for one more byte, which makes the
        // next record fail partway.
        full.rlim_cur = static_cast<rlim_t>(size + 1);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error instead, much as on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &full);
        host.answerMessage(TModalResult::mrOk);  // the notice
        makeQuestion(third, true);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

    // The first question's "another question?", then the notice, then the same question for the
    // second one. The notice is therefore at index 1.
    ASSERT_EQ(host.messages().size(), 3u);
    EXPECT_EQ(host.messages()[1].kind, TMsgDlgType::mtError);
    EXPECT_EQ(host.messages()[1].text,
              QStringLiteral("Не удалось сохранить вопрос для восстановления в папке \"%1\". "
                             "Если программа завершится до записи файла вопросов, восстановить "
                             "можно будет только вопросы, сохранённые раньше: 1; этот и "
                             "следующие вопросы будут потеряны.")
                  .arg(RecoveryJournal::folder()));
    // The part of the second record that still fitted must not count as a question.
    EXPECT_EQ(theJournal().contents.questions, 1) << "what the notice says is kept";
    host.answerMessage(TModalResult::mrYes);  // save on closing
    form->close();
    // Both questions reach the file, because it is written from the window's buffer and not from
    // the journal. The size limit has been lifted by then, as it holds for every file of the
    // process.
    EXPECT_EQ(filebytes::readBytes(file), firstBytes + thirdBytes);
}

// The last press writes the file and closes the window; the journal is still
// there when it returns, and goes afterwards: at the next turn of the event
// loop, or as the window goes should the loop have ended first.
class JournalAfterCloseTest : public RecoveryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(JournalAfterCloseTest, GoesOnlyOnceTheFileIsInPlaceAndTheWindowHasClosed) {
    const bool loopEndsFirst = GetParam();
    const QString file = path(QStringLiteral("q.tst"));
    chooseFile(file);
    makeQuestion(first, true);
    makeQuestion(third, false);

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(filebytes::readBytes(file), firstBytes + thirdBytes);
    EXPECT_EQ(theJournal().contents.questions, 2) << "not removed during the last press";
    if (loopEndsFirst) {
        // Destroys the window before any event is handled, so the removal cannot rely on the event
        // loop and must be done by the time this returns.
        form.reset();
        EXPECT_TRUE(journals().isEmpty());
    } else {
        EXPECT_TRUE(journalsGoneOnceClosed());
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, JournalAfterCloseTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "LoopEndsFirst" : "LoopGoesOn");
});

// A kill after the last press's write, before the journal went: the journal
// says what was being written, and the file holds it, so the next start does
// not offer the run again. With a half-made question on the answers page
// when the window was closed (Yes, save), the same for the complete ones.
class JournalOutlivesTheWriteTest : public RecoveryTest,
                                    public ::testing::WithParamInterface<bool> {};

TEST_P(JournalOutlivesTheWriteTest, AndTheWrittenRunIsNotOfferedAgain) {
    const bool closedWithYes = GetParam();
    const QString file = path(QStringLiteral("q.tst"));
    chooseFile(file);
    makeQuestion(first, true);
    if (closedWithYes) {
        makeQuestion(third, true);
        enterQuestion(first);  // half made: not written
        host.answerMessage(TModalResult::mrYes);
        form->close();
    } else {
        makeQuestion(third, false);
    }
    ASSERT_FALSE(form->isVisible());
    ASSERT_EQ(filebytes::readBytes(file), firstBytes + thirdBytes);
    // The path and the bytes are taken after the write but before any event is handled, while the
    // journal is still there. A wait before this point could let it go.
    const QString journal = QDir(RecoveryJournal::folder()).filePath(journals().value(0));
    const QByteArray kept = filebytes::readBytes(journal);
    // Removes the journal as a normal end does. Writing the saved bytes back then gives the state
    // of a kill between the two steps: the file in place and the journal still there.
    form.reset();
    ASSERT_TRUE(journals().isEmpty());
    filebytes::writeBytes(journal, kept);  // as a kill before the removal leaves it

    startAgain(std::nullopt);
    EXPECT_EQ(host.dialogCount(), 0u) << "the written run was offered again";
    EXPECT_TRUE(form->Button1->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ends, JournalOutlivesTheWriteTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "ClosedWithYes" : "LastPress");
                         });

// A kill during the final write to a file system that then stops answering: the start looks
// at the question file and cleans its folder, and neither holds the window, whose box offers
// the run. The disk's calls are held at the moments the disk rules name, until the test ends.
std::atomic<bool> diskHung{false};
std::shared_future<void> diskAnswers;
QStringList heldOnTheWindowThread;

void hangOffTheWindowThread(const char* moment) {
    if (!diskHung || (std::strcmp(moment, "comparing with the question file") != 0 &&
                      std::strcmp(moment, "cleaning the question file's folder") != 0)) {
        return;
    }
    if (QThread::currentThread() == qApp->thread()) {
        heldOnTheWindowThread.append(QString::fromLatin1(moment));  // would freeze the window
        return;
    }
    std::shared_future<void>(diskAnswers).wait();
}

TEST_F(RecoveryTest, AQuestionFileThatNoLongerAnswersNeverHoldsTheStart) {
    const QString file = path(QStringLiteral("q.tst"));
    chooseFile(file);
    makeQuestion(first, true);
    makeQuestion(third, false);
    const QString journal = QDir(RecoveryJournal::folder()).filePath(journals().value(0));
    const QByteArray kept = filebytes::readBytes(journal);
    form.reset();
    filebytes::writeBytes(journal, kept);  // the written mark is its last entry
    ASSERT_TRUE(QFile::remove(file));      // killed before the file was in place

    std::promise<void> answer;
    diskAnswers = answer.get_future().share();
    heldOnTheWindowThread.clear();
    diskHung = true;
    questionfile::disk::setMomentHook(hangOffTheWindowThread);
    startAgain(TModalResult::mrNo);
    diskHung = false;
    answer.set_value();
    questionfile::disk::setMomentHook(nullptr);

    EXPECT_TRUE(heldOnTheWindowThread.isEmpty()) << heldOnTheWindowThread.join(u", ").toStdString();
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages().front().text, recoveryText(2, file));
}

// A journal changed by hand may hold a character the question file cannot
// hold: the run is not taken, and it stays on disk as it was.
TEST_F(RecoveryTest, ARecoveredLineTheFileCannotHoldLeavesTheRunOnDisk) {
    const QString file = path(QStringLiteral("q.tst"));
    {
        RecoveryJournal edited;
        ASSERT_TRUE(
            edited.addQuestion(file,
                               {QStringLiteral("日本"), QStringLiteral("."), QStringLiteral("a"),
                                QStringLiteral(",0"), QStringLiteral("b"), QStringLiteral(".1")},
                               QString()));
    }
    const QByteArray before =
        filebytes::readBytes(QDir(RecoveryJournal::folder()).filePath(journals().value(0)));
    ASSERT_FALSE(before.isEmpty());
    form.reset();
    host = ScriptedDialogHost();
    host.answerMessage(TModalResult::mrYes);  // to bring the run back
    host.answerMessage(TModalResult::mrOk);   // the error
    form = CreateForm<TForm1>(host);
    ASSERT_TRUE(showAndActivate(form.get()));

    ASSERT_EQ(host.messages().size(), 2u);
    const MessageRequest& error = host.messages().back();
    EXPECT_EQ(error.kind, TMsgDlgType::mtError);
    EXPECT_TRUE(error.text.startsWith(
        QStringLiteral("Вопросы прошлого запуска содержат символы, которые нельзя записать в "
                       "файл вопросов. Они остаются в файле \"")))
        << error.text.toStdString();
    EXPECT_TRUE(form->Button1->isVisible()) << "the start page, as always";
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepNone);
    EXPECT_EQ(form->Memo2.size(), 0);
    form.reset();
    EXPECT_EQ(filebytes::readBytes(QDir(RecoveryJournal::folder()).filePath(journals().value(0))),
              before);
}

}  // namespace
