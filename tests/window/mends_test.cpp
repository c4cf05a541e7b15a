// What guards the author's work: a failed write, closing the window, the
// picture of one question, and text the file cannot hold.
#include "window_fixture.h"

#include "platform/texception.h"
#include "questionfile/codepage.h"

#include <QCoreApplication>

namespace {

// Drives the window through authoring runs and compares the file's bytes with strings written out
// by hand for two small questions. The tests share one pattern: answers for the dialogs are queued
// on the host in the order the dialogs will come up, the window is then driven, and the recorded
// messages, the step kept in BitBtn1's Tag or the bytes on disk are checked. Between them they
// cover a write that fails, closing with questions not yet saved, pictures, text without a
// Windows-1251 byte, and the copy kept of a replaced file.
const AuthoredQuestion first{
    QStringLiteral("One"), {QStringLiteral("a"), QStringLiteral("b")}, {1, 0}};
const AuthoredQuestion second{
    QStringLiteral("Two"), {QStringLiteral("c"), QStringLiteral("d")}, {0, 2}};
// The question line, "." for no picture, then each option with its score line: "," before every
// score but the last, "." before that one. Scores {1, 0} thus give ",1" and ".0".
const QByteArray firstBytes = "One\r\n.\r\na\r\n,1\r\nb\r\n.0\r\n";
const QByteArray secondBytes = "Two\r\n.\r\nc\r\n,0\r\nd\r\n.2\r\n";

TEST_F(WindowTest, AFailedWriteKeepsTheRunAndAnotherFileCanBeChosen) {
    const QString bad = path(QStringLiteral("missing/q.tst"));
    const QString good = path(QStringLiteral("q.tst"));
    chooseFileThenLoseItsFolder(bad);
    makeQuestion(first, true);
    enterQuestion(second);
    fillOptions(second);
    // The order counts: one click on BitBtn1 brings up the question about another question, then
    // the error box, then the file dialog.
    host.answerMessage(TModalResult::mrNo);  // no more questions
    host.answerMessage(TModalResult::mrOk);  // the error box
    host.answerFile(good);                   // another file
    click(form->BitBtn1);

    // Yes after the first question, No after the second, then the error, which is why it stands at
    // index 2.
    ASSERT_EQ(host.messages().size(), 3u);
    const MessageRequest& error = host.messages()[2];
    EXPECT_EQ(error.title, QStringLiteral("tstwriter"));
    EXPECT_TRUE(error.text.startsWith(QStringLiteral("Cannot create file \"") + bad +
                                      QStringLiteral("\". ")))
        << error.text.toStdString();
    EXPECT_TRUE(error.text.endsWith(QLatin1Char('.')));
    EXPECT_EQ(host.fileDialogs().back().fileName, bad) << "the dialog opens at the failed path";
    EXPECT_EQ(filebytes::readBytes(good), firstBytes + secondBytes);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, CancellingAfterAFailedWriteKeepsTheWindowAndTheButtonTriesAgain) {
    const QString bad = path(QStringLiteral("missing/q.tst"));
    chooseFileThenLoseItsFolder(bad);
    enterQuestion(first);
    fillOptions(first);
    host.answerMessage(TModalResult::mrNo);
    host.answerMessage(TModalResult::mrOk);
    host.cancelFile();
    click(form->BitBtn1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepRetryWrite);
    EXPECT_FALSE(form->Edit3->isEnabled()) << "the answers are locked while the file waits";
    EXPECT_FALSE(form->SpinEdit1->isEnabled());

    // With the folder in place the same path can be written. No further file dialog answer is
    // queued, so the click has to retry the old path by itself, and the count of messages stays at
    // 2.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("missing")));
    click(form->BitBtn1);
    EXPECT_EQ(host.messages().size(), 2u) << "no further error";
    EXPECT_EQ(filebytes::readBytes(bad), firstBytes) << "written once, nothing appended twice";
    EXPECT_FALSE(form->isVisible());
}

// One way of closing the window. expected is compared with what filebytes::readBytes gives, and
// "<no file>" stands for a file that was never created.
struct CloseCase {
    const char* name;
    TModalResult answer;
    bool halfMadeSecond;  // the second question's text is taken, its options not
    bool closes;
    QByteArray expected;
};

class CloseTest : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ClosingWithCompleteQuestionsAsksFirst) {
    const CloseCase& c = GetParam();
    const QString file = path(QStringLiteral("close.tst"));
    chooseFile(file);
    makeQuestion(first, true);
    if (c.halfMadeSecond) {
        enterQuestion(second);
    }
    host.answerMessage(c.answer);
    form->close();
    // makeQuestion brought up the first message, so the one from closing is at index 1.
    ASSERT_EQ(host.messages().size(), 2u);
    const MessageRequest& asked = host.messages()[1];
    EXPECT_EQ(asked.text, QStringLiteral("Сохранить созданные вопросы в файл?"));
    EXPECT_EQ(asked.title, QStringLiteral("Confirm"));
    EXPECT_EQ(asked.buttons,
              (QList<TMsgDlgBtn>{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    EXPECT_EQ(form->isVisible(), !c.closes);
    EXPECT_EQ(filebytes::readBytes(file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseTest,
    ::testing::Values(CloseCase{"YesWrites", TModalResult::mrYes, false, true, firstBytes},
                      CloseCase{"YesLeavesTheHalfMadeQuestionOut", TModalResult::mrYes, true, true,
                                firstBytes},
                      CloseCase{"NoThrowsAway", TModalResult::mrNo, false, true, "<no file>"},
                      CloseCase{"CancelKeeps", TModalResult::mrCancel, true, false, "<no file>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, APictureGoesOnlyWithTheQuestionWhoseBoxWasTicked) {
    const QString file = path(QStringLiteral("pic.tst"));
    const QString picture = path(QStringLiteral("a.bmp"));
    chooseFile(file);
    AuthoredQuestion withPicture = first;
    withPicture.tickPicture = true;
    withPicture.picture = picture;
    makeQuestion(withPicture, true);
    makeQuestion(second, true);  // box not ticked
    // This question ends the run. Its cancelled dialog must lead to the "." marker and not to the
    // picture of the first question, so it gives the same bytes as the unticked one.
    AuthoredQuestion cancelled = second;
    cancelled.tickPicture = true;  // ticked, dialog cancelled
    makeQuestion(cancelled, false);
    EXPECT_EQ(filebytes::readBytes(file), "One\r\n./\r\n" + picture.toUtf8() +
                                              "\r\na\r\n,1\r\nb\r\n.0\r\n" + secondBytes +
                                              secondBytes);
    // The picture dialog opens at the picture chosen before.
    EXPECT_EQ(host.fileDialogs().back().fileName, picture);
}

TEST_F(WindowTest, APicturePathTheFileCannotHoldKeepsTheQuestionPage) {
    chooseFile(path(QStringLiteral("x.tst")));
    AuthoredQuestion q = first;
    q.tickPicture = true;
    // U+732B has no byte in Windows-1251, so the path could not be written as a line of the file.
    q.picture = path(QStringLiteral("\u732B.bmp"));
    host.answerMessage(TModalResult::mrOk);
    enterQuestion(q);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text,
              QStringLiteral("Путь к рисунку содержит символы, которые нельзя записать в файл "
                             "вопросов"));
    EXPECT_EQ(form->BitBtn1->Tag(), unit1::stepQuestion);
    EXPECT_EQ(form->Memo1->Lines(), QStringList{QStringLiteral("One")});
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_EQ(unit1::nvpr, 0);

    // The text typed before the refusal is still in Memo1, so only the box has to change; the file
    // then has "." as its picture marker.
    click(form->CheckBox1);  // untick and go on without the picture
    click(form->BitBtn1);
    enterOptions(q, false);
    EXPECT_EQ(filebytes::readBytes(path(QStringLiteral("x.tst"))), firstBytes);
}

TEST_F(WindowTest, TextTheFileCannotHoldIsRefusedWhereItIsTyped) {
    chooseFile(path(QStringLiteral("t.tst")));
    // U+1F600 is two UTF-16 units, and both have to go: half a pair left behind would show up
    // between a and b.
    typeInto(form->Memo1, QStringLiteral("a\u4E2D\U0001F600b"));
    EXPECT_EQ(form->Memo1->Lines(), QStringList{QStringLiteral("ab")});
    click(form->BitBtn1);
    // U+00E9 is in Latin-1 but not in Windows-1251, where byte 0xE9 is й.
    typeInto(form->Edit3, QStringLiteral("x\u00E9y"));
    EXPECT_EQ(form->Edit3->Text(), QStringLiteral("xy"));
}

// How the run comes to replace the file.
enum class Replacing { NoMoreQuestions, ClosingWithYes };

class BackupThroughTheWindowTest : public WindowTest,
                                   public ::testing::WithParamInterface<Replacing> {};

TEST_P(BackupThroughTheWindowTest, ReplacingAFileKeepsItsOldBytesBesideIt) {
    const QString file = path(QStringLiteral("old.tst"));
    // 44 bytes against the 22 of the new file, so old bytes left at the end would show up as well.
    const QByteArray old = secondBytes + secondBytes;
    filebytes::writeBytes(file, old);
    chooseFile(file);
    if (GetParam() == Replacing::NoMoreQuestions) {
        makeQuestion(first, false);
    } else {
        makeQuestion(first, true);
        host.answerMessage(TModalResult::mrYes);
        form->close();
    }
    EXPECT_EQ(filebytes::readBytes(file), firstBytes);
    EXPECT_EQ(filebytes::readBytes(file + QLatin1Char('~')), old);
}

INSTANTIATE_TEST_SUITE_P(Endings, BackupThroughTheWindowTest,
                         ::testing::Values(Replacing::NoMoreQuestions, Replacing::ClosingWithYes),
                         [](const auto& info) {
                             return info.param == Replacing::NoMoreQuestions
                                        ? std::string("NoMoreQuestions")
                                        : std::string("ClosingWithYes");
                         });

}  // namespace
