// The question field's lines as the window's own field gives them, against
// the layout that the command-line tool uses without a window, in the style
// that the program runs under.
#include "questionlayout/questionlayout.h"

#include "platform/tmemo.h"
#include "window/unit1.h"

#include "support/gui_helpers.h"
#include "support/scripted_dialog_host.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The program's window, shown and active.
class WindowsQuestionField : public ::testing::Test {
protected:
    void SetUp() override {
        form = CreateForm<TForm1>(host);
        ASSERT_TRUE(showAndActivate(form.get()));
    }

    ScriptedDialogHost host;
    std::unique_ptr<TForm1> form;
};

// The field is laid out as the command-line tool lays it out: the frame that
// the style draws, and so the width left for text, the font and the wrapping.
TEST_F(WindowsQuestionField, IsTheFieldTheCommandLineToolLaysOut) {
    const questionlayout::Field shared = questionlayout::questionField();
    TMemo* field = form->Memo1;
    EXPECT_EQ(QApplication::style()->name().toStdString(),
              QString::fromLatin1(questionlayout::windowStyle).toLower().toStdString());
    EXPECT_EQ(field->frameWidth(), questionlayout::windowStyleFrame);
    EXPECT_EQ(field->contentsRect().width() - 2 * field->document()->documentMargin(),
              shared.width);
    EXPECT_EQ(field->document()->defaultFont(), shared.font);
    EXPECT_EQ(field->document()->defaultTextOption().wrapMode(), shared.option.wrapMode());
    EXPECT_EQ(field->document()->defaultTextOption().tabStopDistance(),
              shared.option.tabStopDistance());
}

struct LayoutCase {
    const char* name;
    QString text;
};

class QuestionLayout : public WindowsQuestionField,
                       public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(QuestionLayout, GivesTheLinesOfTheWindowsQuestionField) {
    const QString& text = GetParam().text;
    form->Memo1->SetText(text);
    const QStringList window = form->Memo1->Lines();
    const QStringList shared = questionlayout::lines(text);
    EXPECT_TRUE(shared == window) << "shared layout: " << shared.join(u'|').toStdString()
                                  << "\nwindow:        " << window.join(u'|').toStdString();
}

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

INSTANTIATE_TEST_SUITE_P(
    Texts, QuestionLayout,
    ::testing::Values(
        LayoutCase{"Empty", QString()},
        LayoutCase{"OneLine", QStringLiteral("How much is two and two?")},
        LayoutCase{"FinalLineBreak", QStringLiteral("first\nsecond\n")},
        LayoutCase{"EmptyParagraphs", QStringLiteral("\n\nthird\n\n")},
        LayoutCase{"LongWordWrapsAnywhere", repeated(QStringLiteral("W"), 300)},
        LayoutCase{"NarrowLetters", repeated(QStringLiteral("il1."), 200)},
        // Every count of blanks at a wrap: a blank that ends a line stays on it.
        LayoutCase{"BlanksAtTheWrap", repeated(QStringLiteral("word "), 20) +
                                          QStringLiteral("   end  ") +
                                          repeated(QStringLiteral("ab  "), 40)},
        LayoutCase{
            "WordsOfEveryLength",
            QStringLiteral("a bb ccc dddd eeeee ffffff ggggggg hhhhhhhh iiiiiiiii jjjjjjjjjj "
                           "kkkkkkkkkkk llllllllllll mmmmmmmmmmmmm nnnnnnnnnnnnnn ")
                .repeated(4)},
        LayoutCase{"LineBreakInsideAParagraph",
                   QStringLiteral("one") + QChar(QChar::LineSeparator) + QStringLiteral("two") +
                       QChar(QChar::LineSeparator) + QChar(QChar::LineSeparator) +
                       QStringLiteral("three\nfour")},
        LayoutCase{"LineBreakAtTheWrap", repeated(QStringLiteral("x"), 120) +
                                             QChar(QChar::LineSeparator) + QStringLiteral("y")},
        LayoutCase{"Cyrillic",
                   repeated(QStringLiteral("Сколько будет дважды два? Ответ: «четыре» — ёж. "), 6)},
        LayoutCase{"CyrillicWithoutBlanks", repeated(QStringLiteral("ЖЩШЫЮЯ"), 60)},
        LayoutCase{"Punctuation", repeated(QStringLiteral("(a+b)/c-d,e;f:g!h?i№j%k\"l'm "), 12)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
