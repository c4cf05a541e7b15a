// Ctrl+Z in a field undoes the author's edits of the question being made, and
// never reaches back into an earlier question.
#include "window_fixture.h"

#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace {

struct UndoCase {
    const char* name;
    std::function<QWidget*(const TForm1&)> field;
    bool onAnswersPage;
    std::function<QString(const TForm1&)> text;
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class QuestionUndoTest : public WindowTest, public ::testing::WithParamInterface<UndoCase> {};

const AuthoredQuestion sixOptions{QStringLiteral("Q"),
                                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")},
                                  {1, 2, 3, 4, 5, 6}};

TEST_P(QuestionUndoTest, UndoStopsAtTheStartOfTheQuestion) {
    const UndoCase& c = GetParam();
    chooseFile(path(QStringLiteral("u.tst")));
    makeQuestion(sixOptions, true);
    if (c.onAnswersPage) {
        enterQuestion(sixOptions);
    }
    const std::string atStart = c.text(*form).toStdString();
    typeInto(c.field(*form), QStringLiteral("78"));  // selects all, deletes, types
    ASSERT_EQ(c.text(*form).toStdString(), "78");
    // Each undo shows a text this question had; the last, the one it started with.
    const std::set<std::string> ofThisQuestion{atStart, "", "7", "78"};
    for (int i = 0; i < 8; ++i) {
        typeKey(form.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(ofThisQuestion.count(c.text(*form).toStdString()) == 1)
            << "undo " << i + 1 << " shows \"" << c.text(*form).toStdString() << '"';
    }
    EXPECT_EQ(c.text(*form).toStdString(), atStart);
}

QString memoText(const TForm1& form) { return form.Memo1->toPlainText(); }

INSTANTIATE_TEST_SUITE_P(
    Fields, QuestionUndoTest,
    ::testing::Values(
        UndoCase{"QuestionText", [](const TForm1& f) { return f.Memo1; }, false, memoText},
        UndoCase{"Count", [](const TForm1& f) { return f.SpinEdit1; }, false,
                 [](const TForm1& f) { return f.SpinEdit1->Text(); }},
        UndoCase{"OptionText", [](const TForm1& f) { return f.Edit4; }, true,
                 [](const TForm1& f) { return f.Edit4->Text(); }},
        UndoCase{"FirstScore", [](const TForm1& f) { return f.SpinEdit1; }, true,
                 [](const TForm1& f) { return f.SpinEdit1->Text(); }},
        // The scores of options 2 to 6 carry over from the question before; their edits do not.
        UndoCase{"CarriedScore", [](const TForm1& f) { return f.SpinEdit3; }, true,
                 [](const TForm1& f) { return f.SpinEdit3->Text(); }},
        UndoCase{"LastCarriedScore", [](const TForm1& f) { return f.SpinEdit6; }, true,
                 [](const TForm1& f) { return f.SpinEdit6->Text(); }}),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

}  // namespace
