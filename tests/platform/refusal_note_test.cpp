/*
 * Checks the notes that tell a user why a field refused text, the wording first and then the note
 * on screen. The wording tests call refusal::notInFile with plain strings and need no window. The
 * others put an edit, a memo and a spin field in a NoteWindow, type, paste or call
 * refusal::refuse, and look for the note among the application's top-level widgets. The last ones
 * move the focus out of a spin field and check the text it is left with, its value and the note.
 */
#include "platform/refusal.h"
#include "platform/tedit.h"
#include "platform/tmemo.h"
#include "platform/tspinedit.h"

#include "support/form_places.h"
#include "support/gui_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using namespace Qt::StringLiterals;

// --- What the note says ---

struct NoteCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    QString text;
    // Empty when the file can hold the whole text.
    QString note;
};

// GoogleTest finds this by the type of its argument; without it a failure would print the struct
// as raw bytes.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

// A character is named once, in the order it first appears: "²a²b²" gives only «²». Up to four are
// listed, and a fifth turns into "и другие". Line breaks share one name, so "\r\n" and U+2028 in
// the same text give a single entry. Characters that cannot be seen by themselves appear as their
// code.
const NoteCase noteCases[] = {
    {"OneCharacter", u"x² = 4"_s, u"Символ «²» нельзя записать в файл вопросов"_s},
    {"TwoCharacters", u"x² ≤ 4"_s, u"Символы «²» и «≤» нельзя записать в файл вопросов"_s},
    {"EachOnce", u"²a²b²"_s, u"Символ «²» нельзя записать в файл вопросов"_s},
    {"FourCharacters", u"²≤≥∞"_s, u"Символы «²», «≤», «≥» и «∞» нельзя записать в файл вопросов"_s},
    {"MoreThanFour", u"²≤≥∞√"_s,
     u"Символы «²», «≤», «≥», «∞» и другие нельзя записать в файл вопросов"_s},
    {"BeyondTheBasicPlane", u"да\U0001F600"_s,
     u"Символ «\U0001F600» нельзя записать в файл вопросов"_s},
    {"LineBreaksByName", u"один\r\nдва\u2028"_s,
     u"Символ «перевод строки» нельзя записать в файл вопросов"_s},
    {"TabByName", u"a\tb"_s, u"Символ «табуляция» нельзя записать в файл вопросов"_s},
    {"ControlCharacterByCode", u"a\u0007"_s, u"Символ «U+0007» нельзя записать в файл вопросов"_s},
    {"InvisibleByCode", u"e\u0301\u2003"_s,
     u"Символы «U+0301» и «U+2003» нельзя записать в файл вопросов"_s},
    {"NothingRefused", u"Ответ ёж №5 «€»"_s, QString()},
};

class RefusalNoteText : public ::testing::TestWithParam<NoteCase> {};

TEST_P(RefusalNoteText, NamesTheCharactersTheFileCannotHold) {
    EXPECT_EQ(refusal::notInFile(GetParam().text), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusalNoteText, ::testing::ValuesIn(noteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The note at the field ---

// The three kinds of field that refuse text, at their places in the form.
class NoteWindow : public QWidget {
public:
    // The fields are made by the member initialisers below, which run before this body, so they
    // exist when they are placed.
    NoteWindow() {
        formplaces::dressAsTheForm(*this);
        formplaces::place(memo, formplaces::questionField);
        formplaces::place(edit, formplaces::optionField);
        formplaces::place(spin, formplaces::scoreField);
    }

    // The window is the parent of all three fields and deletes them, so a test only has to let the
    // window go out of scope.
    TMemo* const memo = new TMemo(this);
    TEdit* const edit = new TEdit(this);
    TSpinEdit* const spin = new TSpinEdit(this);
};

enum class Field { Edit, Memo, Spin };

QWidget* widget(NoteWindow& window, Field field) {
    switch (field) {
        case Field::Edit:
            return window.edit;
        case Field::Memo:
            return window.memo;
        case Field::Spin:
            return window.spin;
    }
    // Reached only by a value that is none of the enumerators; it also keeps the compiler from
    // warning about a missing return.
    return nullptr;
}

// The note is a window of its own, so it is looked for among the top-level widgets and not among
// the form's children. A hidden note counts as none.
QLabel* shownNote() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == u"refusalNote"_s && top->isVisible()) {
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}

// The search goes down through all levels, so the inner parts of the fields are compared too.
// Children that are windows are left out, because a note that belongs to a field must not count as
// a change of the layout. Positions are relative to the parent, so moving the window changes
// nothing.
QList<QRect> layoutOf(const QWidget& window) {
    QList<QRect> places;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isWindow()) {
            places.append(child->geometry());
        }
    }
    return places;
}

enum class Way { Typed, Pasted };

struct RefusalCase {
    const char* name;
    Field field;
    Way way;
    QString text;
    QString note;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The same line break is refused in the edit but kept in the memo, where only «²» is named. The
// texts that are too long exceed the limit by exactly one character. In "12 б" the digits are
// fine, so the note names only the space and the letter.
const RefusalCase refusalCases[] = {
    {"EditTyped", Field::Edit, Way::Typed, u"²"_s, u"Символ «²» нельзя записать в файл вопросов"_s},
    {"EditPasted", Field::Edit, Way::Pasted, u"x² ≤ 4"_s,
     u"Символы «²» и «≤» нельзя записать в файл вопросов"_s},
    {"EditPastedLineBreak", Field::Edit, Way::Pasted, u"один\nдва"_s,
     u"Символ «перевод строки» нельзя записать в файл вопросов"_s},
    {"MemoTyped", Field::Memo, Way::Typed, u"≤"_s, u"Символ «≤» нельзя записать в файл вопросов"_s},
    {"MemoPastedKeepsItsLineBreaks", Field::Memo, Way::Pasted, u"x² = 4\nx = 2"_s,
     u"Символ «²» нельзя записать в файл вопросов"_s},
    {"EditPastedTooLong", Field::Edit, Way::Pasted, QString(TEdit::longestText + 1, u'a'),
     u"Строка не может быть длиннее 20000 символов"_s},
    {"MemoPastedTooLong", Field::Memo, Way::Pasted, QString(TMemo::longestParagraph + 1, u'a'),
     u"Абзац вопроса не может быть длиннее 20000 символов"_s},
    {"SpinTyped", Field::Spin, Way::Typed, u"a"_s, u"Символ «a» нельзя ввести в числовое поле"_s},
    {"SpinPasted", Field::Spin, Way::Pasted, u"12 б"_s,
     u"Символы «пробел» и «б» нельзя ввести в числовое поле"_s},
};

class RefusalNoteAtField : public ::testing::TestWithParam<RefusalCase> {
protected:
    ::testing::AssertionResult showWithFocus(QWidget* field) {
        // Keys reach a field only in the active window and only with the focus, and both may
        // arrive after the request, so each is waited for.
        if (!showAndActivate(&window)) {
            return ::testing::AssertionFailure() << "window not active";
        }
        field->setFocus();
        if (!QTest::qWaitFor([&] { return field->hasFocus(); })) {
            return ::testing::AssertionFailure() << "no focus";
        }
        return ::testing::AssertionSuccess();
    }

    // Call showWithFocus first: the keys are sent to the window and are meant for the field that
    // has the focus. Pasting goes through the real clipboard and replaces what it held.
    void refuse(const RefusalCase& c) {
        if (c.way == Way::Typed) {
            typeText(&window, c.text);
        } else {
            QGuiApplication::clipboard()->setText(c.text);
            typeKey(&window, Qt::Key_V, Qt::ControlModifier);
        }
    }

    NoteWindow window;
};

TEST_P(RefusalNoteAtField, ShowsBesideTheBeepWhatWasRefusedAndLeavesTheLayout) {
    const RefusalCase& c = GetParam();
    QWidget* field = widget(window, c.field);
    ASSERT_TRUE(showWithFocus(field));
    // Taken once the window is shown, so that changes made by showing it are not blamed on the
    // note.
    const QList<QRect> layout = layoutOf(window);
    // The count runs on from whatever came before, so only the difference means anything.
    const int beeps = refusal::beepCount();
    refuse(c);
    EXPECT_EQ(refusal::beepCount(), beeps + 1);
    QLabel* note = shownNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), c.note);
    // At the caret: inside the field or just below it, give or take its frame.
    const QRect at = QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).adjusted(-4, 0, 4, 6);
    // A field of 80x20 at (100, 200) on the screen allows a note from x 96 to 183 and from y 200
    // to 225.
    EXPECT_TRUE(at.contains(note->pos())) << note->pos().x() << "," << note->pos().y();
    EXPECT_EQ(layoutOf(window), layout);
}

TEST_P(RefusalNoteAtField, GoesAtTheNextKeyButNotAtAModifier) {
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(showWithFocus(widget(window, c.field)));
    refuse(c);
    ASSERT_NE(shownNote(), nullptr);
    // Shift alone does nothing to the text, so the note must stay; the arrow key after it is the
    // first real key.
    typeKey(&window, Qt::Key_Shift);
    EXPECT_NE(shownNote(), nullptr);
    typeKey(&window, Qt::Key_Left);
    EXPECT_EQ(shownNote(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fields, RefusalNoteAtField, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefusalNote, GoesByItselfAfterAFewSeconds) {
    NoteWindow window;
    ASSERT_TRUE(showAndActivate(&window));
    window.edit->setFocus();
    typeText(&window, u"²"_s);
    ASSERT_NE(shownNote(), nullptr);
    // Started when the note is already up, so it measures slightly less than the note's whole
    // life. That is a second reason to ask for only nine tenths of the time.
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownNote() == nullptr; }, refusal::shownMs + 2000));
    EXPECT_GE(shown.elapsed(), refusal::shownMs * 9 / 10);  // a coarse timer
}

TEST(RefusalNote, OfEnterInTheSpinFieldSaysThatEnterDoesNothingThere) {
    NoteWindow window;
    ASSERT_TRUE(showAndActivate(&window));
    window.spin->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.spin->hasFocus(); }));
    typeKey(&window, Qt::Key_Return);
    QLabel* note = shownNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), u"Клавиша Enter в числовом поле не действует"_s);
}

TEST(RefusalNote, OnlyOneAtATimeAndNoneForAcceptedText) {
    NoteWindow window;
    ASSERT_TRUE(showAndActivate(&window));
    window.edit->setFocus();
    // A drop or an input method refuses with no key that would take the
    // first note away.
    refusal::refuse(window.edit, refusal::notInFile(u"²"_s));
    // The second refusal must replace the first note, not add another one beside it.
    refusal::refuse(window.edit, refusal::notInFile(u"≤"_s));
    int notes = 0;
    // Counted here because shownNote stops at the first note it finds and would not notice a
    // second.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        notes += top->objectName() == u"refusalNote"_s && top->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(notes, 1);
    ASSERT_NE(shownNote(), nullptr);
    EXPECT_EQ(shownNote()->text(), u"Символ «≤» нельзя записать в файл вопросов"_s);
    typeText(&window, u"ё"_s);
    EXPECT_EQ(shownNote(), nullptr);
    // The refused characters never came in through refuse(), so the field holds only the accepted
    // letter.
    EXPECT_EQ(window.edit->Text(), u"ё"_s);
}

TEST(RefusalNote, GoesWhenItsFieldIsHidden) {
    NoteWindow window;
    ASSERT_TRUE(showAndActivate(&window));
    window.edit->setFocus();
    // Dropped on the field that does not have the focus.
    refusal::refuse(window.memo, refusal::notInFile(u"²"_s));
    ASSERT_NE(shownNote(), nullptr);
    // The focus is in the edit all along, so no change of focus can take the note away here:
    // hiding the memo itself must do it.
    window.memo->Hide();
    EXPECT_EQ(shownNote(), nullptr);
}

// Text in a spin field that the file does not get as it stands, once the focus leaves it:
// text that is no 32-bit integer, and a number outside the range.
struct LeftTextCase {
    const char* name;
    qint32 min;
    qint32 max;
    // May hold text that the keys could not enter, such as "1.5".
    QString start;  // set, then typed on with real keys
    QString keys;
    QString shown;  // once the focus has left
    QString note;
    // One beep is for the text that is replaced when the focus leaves.
    int beeps = 1;  // a refused key beeps too
};

void PrintTo(const LeftTextCase& c, std::ostream* os) { *os << c.name; }

class LeftTextNote : public ::testing::TestWithParam<LeftTextCase> {};

TEST_P(LeftTextNote, TheFieldShowsWhatTheFileGetsAndSaysSo) {
    const LeftTextCase& c = GetParam();
    NoteWindow window;
    window.spin->SetMinValue(c.min);
    window.spin->SetMaxValue(c.max);
    window.spin->SetText(c.start);
    ASSERT_TRUE(showAndActivate(&window));
    window.spin->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.spin->hasFocus(); }));
    // Read before the keys are typed, so that the beep of a refused key is counted as well.
    const int beeps = refusal::beepCount();
    QTest::keyClicks(window.spin, c.keys);

    // Leaving the field is what makes it judge its text; until then anything typed stays as it is.
    window.edit->setFocus();

    EXPECT_EQ(window.spin->Text(), c.shown);
    EXPECT_EQ(window.spin->Value(), c.shown.toInt());
    EXPECT_EQ(refusal::beepCount(), beeps + c.beeps);
    QLabel* note = shownNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), c.note);
}

// A number that fits in 32 bits goes to the nearest bound: in 0 to 6, 7 becomes 6, and in 2 to 6,
// -3 becomes 2. One that does not fit is not treated so: 2147483648 in 0 to 6 becomes 0, not 6.
// Text that is no integer also ends within the range, so "-" in 2 to 6 becomes 2. In "1e3" the "e"
// is refused with a beep, which leaves 13, and 13 becomes 6 with a second beep.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeftTextNote,
    ::testing::Values(
        LeftTextCase{
            "Decimal", 0, 0, u"1.5"_s, {}, u"0"_s, u"«1.5» не целое число: записан будет 0"_s},
        LeftTextCase{
            "Difference", 0, 0, {}, u"5-3"_s, u"0"_s, u"«5-3» не целое число: записан будет 0"_s},
        LeftTextCase{"BeyondInt32",
                     0,
                     0,
                     {},
                     u"99999999999"_s,
                     u"0"_s,
                     u"«99999999999» вне пределов: записан будет 0"_s},
        LeftTextCase{"JustBeyondInt32",
                     0,
                     6,
                     {},
                     u"2147483648"_s,
                     u"0"_s,
                     u"«2147483648» вне пределов: записан будет 0"_s},
        LeftTextCase{
            "AboveTheRange", 0, 6, {}, u"7"_s, u"6"_s, u"«7» вне пределов: записан будет 6"_s},
        LeftTextCase{"TypedWithAnExponent",
                     0,
                     6,
                     {},
                     u"1e3"_s,
                     u"6"_s,
                     u"«13» вне пределов: записан будет 6"_s,
                     2},
        LeftTextCase{"BelowTheCountFieldsRange",
                     2,
                     6,
                     {},
                     u"-3"_s,
                     u"2"_s,
                     u"«-3» вне пределов: записан будет 2"_s},
        LeftTextCase{
            "LeadingZeros", 2, 6, {}, u"0012"_s, u"6"_s, u"«0012» вне пределов: записан будет 6"_s},
        LeftTextCase{
            "TheCountField", 2, 6, {}, u"-"_s, u"2"_s, u"«-» не целое число: записан будет 2"_s},
        LeftTextCase{"Empty", 0, 0, u""_s, {}, u"0"_s, u"Поле пусто: записан будет 0"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Text the file gets as it stands says nothing.
TEST(LeftTextNote, NoneForANumberWithinTheRange) {
    NoteWindow window;
    window.spin->SetMinValue(0);
    window.spin->SetMaxValue(6);
    window.spin->SetText(u"+5"_s);
    ASSERT_TRUE(showAndActivate(&window));
    window.spin->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.spin->hasFocus(); }));
    const int beeps = refusal::beepCount();

    window.edit->setFocus();

    // The plus sign stays: a valid number is not rewritten in a plainer form.
    EXPECT_EQ(window.spin->Text(), u"+5"_s);
    EXPECT_EQ(refusal::beepCount(), beeps);
    EXPECT_EQ(shownNote(), nullptr);
}

}  // namespace
