// Whole authoring runs, from the start page to the file on disk.
#include "window_fixture.h"

#include <QLocale>

namespace {

// Drives the window with simulated mouse and key events and scripted dialog answers, then checks
// its fields or compares the written file byte for byte. An authored question is typed on the
// question page, the bottom button is pressed, the options and scores go in on the answers page,
// and the same button is pressed again. BitBtn1's Tag follows the page: 0 at the start, 1 for the
// question, 2 for the answers. Dialog answers must be queued before the click or key that opens
// the dialog. Answering "no" to another question ends the run and writes the file.
struct RunCase {
    const char* name;
    std::vector<AuthoredQuestion> questions;
    QByteArray expected;
};

class RunTest : public WindowTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, WritesTheQuestionsByteForByte) {
    const RunCase& c = GetParam();
    const QString file = path(QStringLiteral("out.tst"));
    chooseFile(file);
    for (size_t i = 0; i < c.questions.size(); ++i) {
        // The second argument is true for all questions but the last: with three questions the
        // dialog is answered yes, yes, no. That final "no" triggers the write, so the file can be
        // read right after the loop.
        makeQuestion(c.questions[i], i + 1 < c.questions.size());
    }
    EXPECT_FALSE(form->isVisible()) << "the window closes once the file is written";
    EXPECT_EQ(filebytes::readBytes(file), c.expected);
    EXPECT_TRUE(host.scriptUsedUp());
}

const AuthoredQuestion sum{
    QStringLiteral("How much is two and two?"),
    {QStringLiteral("three"), QStringLiteral("four"), QStringLiteral("five")},
    {0, 1, 0}};

// Expected layout: the question's lines, a "." line, then each option's text followed by its
// score, prefixed with "," or, for the last option, with ".". An empty question adds no line, but
// an empty option still adds an empty one. Options such as ",2" and ".3" are written unescaped,
// though they look like score lines. The lowest score is spelled -2147483647 - 1 because
// 2147483648 does not fit an int. GoogleTest builds test names from the name field, so names must
// be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunTest,
    ::testing::Values(
        RunCase{"OneQuestion",
                {sum},
                "How much is two and two?\r\n.\r\nthree\r\n,0\r\nfour\r\n,1\r\nfive\r\n.0\r\n"},
        RunCase{"ThreeQuestionsInOrder",
                {AuthoredQuestion{
                     QStringLiteral("A"), {QStringLiteral("a1"), QStringLiteral("a2")}, {1, 0}},
                 AuthoredQuestion{
                     QStringLiteral("B"), {QStringLiteral("b1"), QStringLiteral("b2")}, {0, 2}},
                 AuthoredQuestion{
                     QStringLiteral("C"), {QStringLiteral("c1"), QStringLiteral("c2")}, {3, 4}}},
                "A\r\n.\r\na1\r\n,1\r\na2\r\n.0\r\n"
                "B\r\n.\r\nb1\r\n,0\r\nb2\r\n.2\r\n"
                "C\r\n.\r\nc1\r\n,3\r\nc2\r\n.4\r\n"},
        RunCase{"EmptyQuestionFieldStartsWithTheMarker",
                {AuthoredQuestion{QString(), {QStringLiteral("x"), QString()}, {0, 0}}},
                ".\r\nx\r\n,0\r\n\r\n.0\r\n"},
        RunCase{"SixOptionsNegativeAndUnlimitedScores",
                {AuthoredQuestion{QStringLiteral("Q"),
                                  {QStringLiteral("1"), QStringLiteral(",2"), QStringLiteral(".3"),
                                   QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
                                  {6, -3, 2147483647, -2147483647 - 1, 100000, -1}}},
                "Q\r\n.\r\n1\r\n,6\r\n,2\r\n,-3\r\n.3\r\n,2147483647\r\n4\r\n,-2147483648\r\n"
                "5\r\n,100000\r\n6\r\n.-1\r\n"},
        RunCase{
            "MarkersAsQuestionLinesAndSeveralLines",
            {AuthoredQuestion{
                QStringLiteral(".\n./\nlast"), {QStringLiteral("a"), QStringLiteral("b")}, {0, 1}}},
            ".\r\n./\r\nlast\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n"},
        RunCase{"CyrillicInWindows1251",
                {AuthoredQuestion{QStringLiteral("Сколько будет 2+2?"),
                                  {QStringLiteral("три"), QStringLiteral("четыре")},
                                  {0, 1}}},
                // "Сколько будет 2+2?", "три", "четыре" in Windows-1251
                "\xd1\xea\xee\xeb\xfc\xea\xee \xe1\xf3\xe4\xe5\xf2 2+2?\r\n.\r\n"
                "\xf2\xf0\xe8\r\n,0\r\n\xf7\xe5\xf2\xfb\xf0\xe5\r\n.1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AQuestionWithAPictureCarriesItsPath) {
    const QString file = path(QStringLiteral("p.tst"));
    chooseFile(file);
    AuthoredQuestion q{
        QStringLiteral("Что на рисунке?"), {QStringLiteral("кот"), QStringLiteral("пёс")}, {1, 0}};
    q.tickPicture = true;
    // This test creates no such file: the path is written whether or not a picture exists there.
    q.picture = path(QStringLiteral("pics/cat.bmp"));
    makeQuestion(q, false);
    // The path includes the temporary folder, which differs from run to run, so its bytes are
    // computed here and spliced into the expected text.
    const QByteArray picture = path(QStringLiteral("pics/cat.bmp")).toUtf8();
    // With a picture the marker line is "./" instead of ".", and the path follows on a line of its
    // own before the first option.
    EXPECT_EQ(filebytes::readBytes(file),
              // "Что на рисунке?", "кот", "пёс" in Windows-1251
              "\xd7\xf2\xee \xed\xe0 \xf0\xe8\xf1\xf3\xed\xea\xe5?\r\n./\r\n" + picture +
                  "\r\n\xea\xee\xf2\r\n,1\r\n\xef\xb8\xf1\r\n.0\r\n");
    // ASSERT stops the test here if the second entry is absent, since the next line indexes it.
    // Entry 0 is the question-file dialog from chooseFile.
    ASSERT_EQ(host.fileDialogs().size(), 2u);
    EXPECT_EQ(host.fileDialogs()[1].kind, FileDialogKind::OpenPicture);
}

TEST_F(WindowTest, EachNewQuestionEmptiesTheTextsAndCarriesScoresTwoToSixOver) {
    chooseFile(path(QStringLiteral("c.tst")));
    makeQuestion({QStringLiteral("A"),
                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                  {5, -7, 9}},
                 true);
    // Option numbers start at 1. All six fields are checked, though the question filled just
    // three.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(form->optionText(k)->Text(), QString()) << k;
    }
    // Scores 2 and 3 keep their values because their fields serve the answers page alone.
    // SpinEdit1 doubles as the count field on the question page, so option 1's score cannot carry
    // over.
    EXPECT_EQ(form->SpinEdit2->Value(), -7);
    EXPECT_EQ(form->SpinEdit3->Value(), 9);
    typeInto(form->Memo1, QStringLiteral("B"));
    click(form->BitBtn1);  // two options by default
    EXPECT_EQ(form->SpinEdit1->Value(), 0) << "option 1's score starts at 0";
    EXPECT_EQ(form->SpinEdit2->Value(), -7);
    host.answerMessage(TModalResult::mrNo);
    click(form->BitBtn1);
    // Question B has two empty options with scores 0 and -7. The 9 still held by SpinEdit3 is not
    // written, because a third option is not in use.
    EXPECT_EQ(filebytes::readBytes(path(QStringLiteral("c.tst"))),
              "A\r\n.\r\na\r\n,5\r\nb\r\n,-7\r\nc\r\n.9\r\nB\r\n.\r\n\r\n,0\r\n\r\n.-7\r\n");
}

TEST_F(WindowTest, CancellingTheFileDialogWithoutAFileShowsTheErrorAndKeepsTheStartPage) {
    // Two dialogs come from one click: the cancelled file dialog, then the error message, so both
    // answers are queued first.
    host.cancelFile();
    host.answerMessage(TModalResult::mrOk);
    click(form->Button1);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, QStringLiteral("Вы не указали файл вопросов "));
    EXPECT_EQ(host.messages()[0].kind, TMsgDlgType::mtError);
    EXPECT_EQ(host.messages()[0].buttons, QList<TMsgDlgBtn>{TMsgDlgBtn::mbOK});
    EXPECT_TRUE(form->Button1->Visible());
    EXPECT_EQ(form->BitBtn1->Tag(), 0);

    // A second attempt shows that the cancelled one left the start page usable.
    chooseFile(path(QStringLiteral("later.tst")));
    EXPECT_FALSE(form->Button1->Visible());
    EXPECT_TRUE(form->Memo1->Visible());
    EXPECT_EQ(form->BitBtn1->Tag(), 1);
    const FileDialogRequest& asked = host.fileDialogs().back();
    EXPECT_EQ(asked.title, QStringLiteral("Открытие для добавления вопросов"));
    EXPECT_EQ(asked.filter, QStringLiteral("Тестовые заданя(*.tst)|*.tst"));
}

TEST_F(WindowTest, TheBottomButtonDoesNothingOnTheStartPage) {
    // The bottom button has the focus from the start, so Return and Space both reach it. Without
    // this check the keys might go elsewhere and the test would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), form->BitBtn1);
    typeKey(form.get(), Qt::Key_Return);
    typeKey(form.get(), Qt::Key_Space);
    EXPECT_EQ(host.dialogCount(), 0u);
    EXPECT_TRUE(form->Button1->Visible());
    EXPECT_EQ(form->ClientHeight(), 90);
}

TEST_F(WindowTest, ClosingBeforeAnyQuestionIsCompleteWritesNothing) {
    const QString file = path(QStringLiteral("kept.tst"));
    // Earlier content makes even an emptied or truncated file show up in the final comparison.
    filebytes::writeBytes(file, "old content\r\n");
    chooseFile(file);
    // Stops on the answers page with no option filled in, so the question is still incomplete when
    // the window closes.
    enterQuestion(
        {QStringLiteral("half made"), {QStringLiteral("a"), QStringLiteral("b")}, {0, 0}});
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(host.messages().size(), 0u) << "nothing complete: no question asked";
    EXPECT_EQ(filebytes::readBytes(file), QByteArray("old content\r\n"));
}

TEST_F(WindowTest, ThePlainKeyboardWritesAQuestion) {
    const QString file = path(QStringLiteral("keys.tst"));
    host.answerFile(file);
    typeKey(form.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Button1);
    typeKey(form.get(), Qt::Key_Return);
    ASSERT_EQ(form->BitBtn1->Tag(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form.get()) << "the hidden button leaves no focus";
    // These keys go to the window itself and must land in no field; the byte comparison at the end
    // would show them in the question.
    typeText(form.get(), QStringLiteral("lost"));

    // The order ends at Memo1, so the question text typed after the loop lands there.
    const QList<QWidget*> questionOrder{form->BitBtn1, form->CheckBox1, form->SpinEdit1,
                                        form->Memo1};
    for (QWidget* expected : questionOrder) {
        typeKey(form.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), expected) << expected->metaObject()->className();
    }
    typeText(form.get(), QStringLiteral("Вопрос"));
    typeKey(form.get(), Qt::Key_Backtab);  // the count field
    // Raises the count from its default 2 to 3, which is why the answers page below has three
    // texts and three scores to tab through.
    typeKey(form.get(), Qt::Key_Up);
    typeKey(form.get(), Qt::Key_Tab);
    typeKey(form.get(), Qt::Key_Tab);  // round to the bottom button
    ASSERT_EQ(QApplication::focusWidget(), form->BitBtn1);
    typeKey(form.get(), Qt::Key_Space);
    ASSERT_EQ(form->BitBtn1->Tag(), 2);
    EXPECT_EQ(QApplication::focusWidget(), form->BitBtn1) << "the focus stays on the button";

    const QList<QWidget*> answersOrder{form->Edit3,     form->Edit4,     form->Edit5,
                                       form->SpinEdit1, form->SpinEdit2, form->SpinEdit3,
                                       form->BitBtn1};
    for (QWidget* expected : answersOrder) {
        typeKey(form.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), expected) << expected->metaObject()->className();
        // Types into the text fields and leaves the score fields at 0. The tab orders 1 to 3 give
        // each option a distinct text, so a swapped field would show in the file.
        if (auto* edit = qobject_cast<TEdit*>(expected)) {
            typeText(form.get(), QStringLiteral("о") + QString::number(edit->TabOrder()));
        }
    }
    typeKey(form.get(), Qt::Key_Tab);  // into the first option's text
    host.answerMessage(TModalResult::mrNo);
    // Return is pressed in a text field, not on the button, so this also covers the default
    // button's handling of the key.
    typeKey(form.get(), Qt::Key_Return);
    // The literals are split after \xee because a hex escape takes in all hex digits that follow:
    // "\xee1" would be read as one escape.
    EXPECT_EQ(filebytes::readBytes(file),
              // "Вопрос", "о1", "о2", "о3" in Windows-1251
              QByteArray("\xc2\xee\xef\xf0\xee\xf1\r\n.\r\n\xee"
                         "1\r\n,0\r\n\xee"
                         "2\r\n,0\r\n\xee"
                         "3\r\n.0\r\n"));
}

TEST_F(WindowTest, ACountTypedOutOfRangeIsClampedWhenTheButtonIsPressed) {
    chooseFile(path(QStringLiteral("n.tst")));
    typeInto(form->SpinEdit1, QStringLiteral("9"));
    EXPECT_EQ(form->SpinEdit1->Value(), 9) << "a typed value stays until the focus leaves";
    // The click moves the focus out of the count field, which clamps 9 to 6 before the count is
    // taken.
    click(form->BitBtn1);
    EXPECT_EQ(unit1::kol, 6);
    // Edit3 is the first option's text, so Edit8 is the sixth and shows only when all six are in
    // use.
    EXPECT_TRUE(form->Edit8->Visible());
}

TEST_F(WindowTest, TheAnswersPageAcceptsCountAndScoresOnlyAsIntegers) {
    const QString file = path(QStringLiteral("s.tst"));
    chooseFile(file);
    typeInto(form->SpinEdit1, QStringLiteral("x"));
    EXPECT_EQ(form->SpinEdit1->Text(), QString()) << "letters are refused";
    click(form->BitBtn1);
    EXPECT_EQ(unit1::kol, 2) << "text that is no number reads as the minimum";

    // SpinEdit1 is now option 1's score, no longer the count.
    typeInto(form->SpinEdit1, QStringLiteral("q-"));
    EXPECT_EQ(form->SpinEdit1->Text(), QStringLiteral("-")) << "a letter is refused, a sign kept";
    // The decimal separator is taken, but a decimal is no integer.
    const QString point = QLocale().decimalPoint();
    // The x, the space and the semicolon are refused, which leaves 4, the separator and 2.
    // Clicking into this field also takes the focus from SpinEdit1, turning its lone "-" into 0.
    typeInto(form->SpinEdit2, QStringLiteral("4x ;") + point + QStringLiteral("2"));
    EXPECT_EQ(form->SpinEdit2->Text(), QStringLiteral("4") + point + QStringLiteral("2"));
    EXPECT_EQ(form->SpinEdit1->Text(), QStringLiteral("0"))
        << "no number: once left, the field shows what the file gets";
    host.answerMessage(TModalResult::mrNo);
    click(form->BitBtn1);
    // The second score becomes 0, not 4: the decimal is not cut to its whole part.
    EXPECT_EQ(filebytes::readBytes(file), ".\r\n\r\n,0\r\n\r\n.0\r\n")
        << "a score that is no number is written as the field's minimum";
}

TEST_F(WindowTest, TheKeypadEnterPressesButton1AndTheBottomButton) {
    host.answerFile(path(QStringLiteral("kp.tst")));
    typeKey(form.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Button1);
    typeKey(form.get(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(host.fileDialogs().size(), 1u) << "the question-file dialog";
    EXPECT_EQ(form->BitBtn1->Tag(), 1);
    typeInto(form->Memo1, QStringLiteral("a"));
    // Inside the memo the keypad's Enter breaks the line and does not press the default button.
    typeKey(form.get(), Qt::Key_Enter, Qt::KeypadModifier);
    typeText(form.get(), QStringLiteral("b"));
    EXPECT_EQ(form->Memo1->Lines(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // Ticking the box moves the focus out of the memo, so the next Enter reaches the default
    // button, and it makes that press open the picture dialog.
    click(form->CheckBox1);
    // Cancelling the picture does not hold the question back: the window still moves on to the
    // answers page.
    host.cancelFile();  // the picture dialog
    typeKey(form.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form->BitBtn1->Tag(), 2) << "the default button takes the question";
}

TEST_F(WindowTest, AClickOnALabelThePanelOrTheBackgroundLeavesTheFocusInTheField) {
    chooseFile(path(QStringLiteral("f.tst")));
    click(form->BitBtn1);
    typeInto(form->Edit3, QStringLiteral("а"));
    // A letter is typed after each click, so a lost focus would leave a gap in the final text, and
    // a text selected on the way would be overwritten.
    QTest::mouseClick(form->Label5, Qt::LeftButton);
    typeText(form.get(), QStringLiteral("б"));
    QTest::mouseClick(form->Panel1, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    typeText(form.get(), QStringLiteral("в"));
    const QPoint background(200, 84);  // between the last row and the panel
    // Makes sure the point hits the bare window; if the layout changes and a widget covers it, the
    // test stops here and the point must be moved.
    ASSERT_EQ(form->childAt(background), nullptr);
    QTest::mouseClick(form.get(), Qt::LeftButton, Qt::NoModifier, background);
    typeText(form.get(), QStringLiteral("г"));
    EXPECT_EQ(QApplication::focusWidget(), form->Edit3);
    EXPECT_EQ(form->Edit3->Text(), QStringLiteral("абвг"));
}

}  // namespace
