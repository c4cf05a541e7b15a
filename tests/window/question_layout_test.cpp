// The question field's lines as the window's own field gives them, against
// the layout that the command-line tool uses without a window.
#include "window_fixture.h"

#include "questionlayout/questionlayout.h"

#include <string>

namespace {

// One text to lay out in both ways. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct LayoutCase {
    const char* name;
    QString text;
};

class QuestionLayout : public WindowTest, public ::testing::WithParamInterface<LayoutCase> {};

// The text goes into the real field first, and the lines read back, wraps included, are the
// expected result for the shared layout. The two must agree on the number of lines as well as on
// their contents.
TEST_P(QuestionLayout, GivesTheLinesOfTheWindowsQuestionField) {
    const QString& text = GetParam().text;
    form->Memo1->SetText(text);
    const QStringList window = form->Memo1->Lines();
    const QStringList shared = questionlayout::lines(text);
    // Comparing inside EXPECT_TRUE leaves the message to the test, which joins the lines with "|"
    // so that a differing wrap is easy to spot.
    EXPECT_TRUE(shared == window) << "shared layout: " << shared.join(u'|').toStdString()
                                  << "\nwindow:        " << window.join(u'|').toStdString();
}

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

// The texts cover the ways a line can end: "\n" starts a new paragraph, LineSeparator breaks a
// line within one, and long text wraps at a blank or, as in 300 letters W without any, inside a
// word. Two separators in a row give an empty line inside a paragraph. Widths vary as well, from
// narrow "il1." to broad Cyrillic capitals, since a wrap depends on the measured width and not on
// the count of characters.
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
