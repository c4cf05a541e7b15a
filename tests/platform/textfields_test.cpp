/*
 * Drives a TEdit and a TMemo inside a window and checks which lines they report, which characters
 * they take and which input they refuse. Tables of cases feed the parameterized tests, and each
 * test builds a new FieldsWindow, so no text or focus carries over. Tests of input first show the
 * window and focus a field through showWithFocus, then send keys or events and compare the
 * contents with the case. The count from refusal::beepCount() outlives a single test, so tests
 * read it just before the input and look at the change. Tests of Lines() alone mostly leave the
 * window hidden, because the wrapping must not depend on its being shown.
 */
#include "platform/refusal.h"
#include "platform/tedit.h"
#include "platform/tmemo.h"

#include "support/form_places.h"
#include "support/gui_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The window with a single-line and a multi-line field at their places and in
// the font of the form definition. It records the keys the fields pass on.
class FieldsWindow : public QWidget {
public:
    FieldsWindow() {
        formplaces::dressAsTheForm(*this);
        formplaces::place(memo, formplaces::questionField);
        formplaces::place(edit, formplaces::optionField);
    }

    // Both fields are children of the window, which deletes them with itself. As member
    // initializers they run before the constructor body, which already needs them to place the
    // fields.
    TMemo* const memo = new TMemo(this);  // before edit in the focus chain
    TEdit* const edit = new TEdit(this);
    QList<int> keysReceived;

protected:
    // Qt offers a key event to the parent widget when the focused child ignores it, so a key
    // recorded here is one that the field did not consume. TextFieldEnterTest reads the list to
    // see where Enter ended up.
    void keyPressEvent(QKeyEvent* event) override {
        keysReceived.append(event->key());
        QWidget::keyPressEvent(event);
    }
};

enum class Field { Edit, Memo };

// Used in failure messages and also in the generated test names, so the words must consist of
// characters that gtest accepts in a name.
std::ostream& operator<<(std::ostream& os, Field field) {
    return os << (field == Field::Edit ? "Edit" : "Memo");
}

QWidget* widget(FieldsWindow& window, Field field) {
    // The two branches have different pointer types, and the conditional operator needs one of
    // them cast to the common base before the other can follow.
    return field == Field::Edit ? static_cast<QWidget*>(window.edit) : window.memo;
}

// What the field holds, as lines: the single-line field has one unless empty.
QStringList contents(FieldsWindow& window, Field field) {
    // These are displayed lines, so a paragraph that wraps comes back in pieces. Cases compared
    // through this function need memo texts short enough to fit the width.
    if (field == Field::Memo) {
        return window.memo->Lines();
    }
    const QString text = window.edit->Text();
    // An empty edit gives an empty list, not a list with one empty string, so that "nothing was
    // taken" looks the same for both fields.
    return text.isEmpty() ? QStringList() : QStringList{text};
}

::testing::AssertionResult showWithFocus(FieldsWindow& window, Field field) {
    // Returning an AssertionResult lets the caller wrap the call in ASSERT_TRUE and stop there.
    // Without an active window and a focused field, later keys would not reach the field and the
    // test would fail for a misleading reason.
    if (!showAndActivate(&window)) {
        return ::testing::AssertionFailure() << "window not active";
    }
    QWidget* target = widget(window, field);
    target->setFocus();
    // Focus may arrive only after further events are processed, so the wait keeps the event loop
    // running instead of checking once.
    if (!QTest::qWaitFor([&] { return target->hasFocus(); })) {
        return ::testing::AssertionFailure() << field << " has no focus";
    }
    return ::testing::AssertionSuccess();
}

// The width the field's text gets: inside the frame and the document margins.
qreal textWidth(const TMemo& memo) {
    // Frame and margin are each subtracted twice, for the left and the right side.
    return memo.width() - 2 * memo.frameWidth() - 2 * memo.document()->documentMargin();
}

// The lines that the memo's own document layout shows, read once it is on
// screen; a line break ends its line and is no part of it.
QStringList displayedLines(const TMemo& memo) {
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo.document()->documentLayout());
    QStringList lines;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        // The plain text layout lays out blocks lazily. A block that was not needed for painting
        // may still have no lines, and the loop below would then skip its text without a sign.
        layout->ensureBlockLayout(block);
        const QTextLayout* blockLayout = block.layout();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            // The start and length of a QTextLine count within its block, so they index
            // block.text() directly. The length includes a U+2028 that ends the line, which is why
            // the separator is taken out.
            lines.append(
                block.text().mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
        }
    }
    // "один\n" has a second, empty block, which would give "один" and "". Only one empty line is
    // dropped, so "один\n\n" still yields "один" and "", and an empty document yields no lines at
    // all.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();  // the place after a final line break
    }
    return lines;
}

// --- Displayed lines of texts that fit the width ---

struct LinesCase {
    // Becomes part of the gtest name, so it must be unique within its table and hold only letters
    // and digits.
    const char* name;
    QString text;  // as SetText takes it: "\n" between paragraphs
    QStringList lines;
};

// gtest finds this overload by the type's namespace and prints the name in failure messages.
// Without it a failing case would show up as a dump of the struct's bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

// A break ends a line and does not open a new one: "\n" is one empty line, while an empty text has
// none. U+2028 counts for lines just as "\n" does, although it stays inside one paragraph.
const LinesCase unwrappedCases[] = {
    {"Short", u"Сколько будет два и два?"_s, {u"Сколько будет два и два?"_s}},
    {"BlanksKept", u"  два  "_s, {u"  два  "_s}},
    {"Paragraphs", u"один\nдва\nтри"_s, {u"один"_s, u"два"_s, u"три"_s}},
    {"EmptyParagraphInside", u"один\n\nдва"_s, {u"один"_s, QString(), u"два"_s}},
    {"FinalLineBreak", u"один\n"_s, {u"один"_s}},
    {"TwoFinalLineBreaks", u"один\n\n"_s, {u"один"_s, QString()}},
    {"OnlyALineBreak", u"\n"_s, {QString()}},
    {"Empty", QString(), {}},
    {"ShiftEnter", u"один\u2028два"_s, {u"один"_s, u"два"_s}},
    {"FinalShiftEnter", u"один\u2028"_s, {u"один"_s}},
    {"MarkerLikeLines", u".\n./"_s, {u"."_s, u"./"_s}},
};

class MemoUnwrappedLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(MemoUnwrappedLinesTest, AreTheParagraphsAndLineBreaks) {
    FieldsWindow window;
    // The window is never shown here, so Lines() has to work out the layout without any paint or
    // show event having happened.
    window.memo->SetText(GetParam().text);
    EXPECT_EQ(window.memo->Lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoUnwrappedLinesTest, ::testing::ValuesIn(unwrappedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Displayed lines of paragraphs that the field wraps ---

struct WrapCase {
    const char* name;
    QString text;  // one paragraph
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

// The texts must be too long for one line at the field's width and must contain no line breaks,
// since the test joins the lines with nothing between them and expects the original text.
const WrapCase wrapCases[] = {
    {"Words",
     u"Какой из перечисленных ниже городов является столицей государства, "
     u"которое расположено на берегу Балтийского моря и граничит с Россией?"_s},
    {"SeveralBlanks",
     u"The quick brown fox jumps over the lazy dog and then     "
     u"keeps running far away into the deep forest until it is gone."_s},
    {"WordLongerThanTheWidth", QString(150, u'Ж')},
    {"LongWordAfterAShortOne", u"да "_s + QString(120, u'W') + u" нет"_s},
};

// Blanks at the end of a wrapped line take no room on screen.
QString withoutTrailingBlanks(QString line) {
    while (line.endsWith(u' ')) {
        line.chop(1);
    }
    return line;
}

// The blank itself is left out. A line without a blank is returned whole, and one that begins with
// a blank gives an empty string.
QString firstWord(const QString& line) {
    const qsizetype blank = line.indexOf(u' ');
    return blank < 0 ? line : line.left(blank);
}

class MemoWrappedLinesTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(MemoWrappedLinesTest, BreakWhereTheLineIsFullAndKeepEveryCharacter) {
    FieldsWindow window;
    const QString& text = GetParam().text;
    window.memo->SetText(text);
    const QStringList lines = window.memo->Lines();
    ASSERT_GE(lines.size(), 2);
    // Joining without a separator works because blanks stay at the end of the wrapped line. A
    // blank dropped or doubled at a wrap makes the texts differ.
    EXPECT_EQ(lines.join(QString()), text);

    const qreal width = textWidth(*window.memo);
    const QFontMetricsF metrics(window.memo->font());
    const qreal rounding = 1;  // glyph bearings, not measured by an advance
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        EXPECT_LE(metrics.horizontalAdvance(withoutTrailingBlanks(line)), width + rounding) << i;
        // The last line ends because the text does, so it may be short and has no following line
        // to test against.
        if (i + 1 == lines.size()) {
            break;
        }
        // A word is broken only when it alone is longer than a line.
        const bool atBlank = line.endsWith(u' ');
        // A line that does not end in a blank was cut inside a word. That is allowed only if the
        // line holds no blank, for otherwise the word could have moved down whole.
        EXPECT_TRUE(atBlank || !line.contains(u' ')) << i;
        // Picks the smallest piece that could have been added to this line. After "да " it is the
        // run of W up to the next blank or line end; within the 150 letters Ж it is a single Ж.
        const QString next = atBlank ? firstWord(lines[i + 1]) : lines[i + 1].left(1);
        // With that piece added the line must be too wide, or the field wrapped too early.
        // Together with the upper limit above, this fixes each break from both sides.
        EXPECT_GT(metrics.horizontalAdvance(line + next), width - rounding) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoWrappedLinesTest, ::testing::ValuesIn(wrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The same lines whether the field was ever shown or not ---

std::vector<QString> allTexts() {
    std::vector<QString> texts;
    for (const LinesCase& c : unwrappedCases) {
        texts.push_back(c.text);
    }
    for (const WrapCase& c : wrapCases) {
        texts.push_back(c.text);
    }
    // Puts an empty paragraph, wrapped paragraphs, a U+2028 between two wrapped stretches and a
    // final break into one document, so that the rules are also tested in combination.
    texts.push_back(wrapCases[0].text + u"\n\n"_s + wrapCases[1].text + u"\u2028"_s +
                    wrapCases[2].text + u"\n"_s);
    return texts;
}

class MemoShownLinesTest : public ::testing::TestWithParam<QString> {};

TEST_P(MemoShownLinesTest, AreTheLinesTheFieldShowsOnceShown) {
    FieldsWindow window;
    TMemo* memo = window.memo;
    memo->SetText(GetParam());
    // Must be read before the window is shown, since showing it lays out the field and would hide
    // a difference between the two states.
    const QStringList neverShown = memo->Lines();
    ASSERT_TRUE(showAndActivate(&window));
    EXPECT_EQ(displayedLines(*memo), neverShown);
    EXPECT_EQ(memo->Lines(), neverShown);
}

// Every width, so that a line width off by a pixel shows somewhere.
TEST_P(MemoShownLinesTest, OfANeverShownFieldMatchTheShownFieldAtEveryWidth) {
    // Two windows with the same text are needed: once shown, a field can no longer stand for one
    // that never was.
    FieldsWindow shown;
    FieldsWindow neverShown;
    shown.memo->SetText(GetParam());
    neverShown.memo->SetText(GetParam());
    ASSERT_TRUE(showAndActivate(&shown));
    for (int width = 60; width <= 417; ++width) {
        shown.memo->SetBounds(8, 24, width, 89);
        neverShown.memo->SetBounds(8, 24, width, 89);
        // ASSERT stops at the first width that differs. With 358 widths, one systematic error
        // would otherwise report hundreds of long failures.
        ASSERT_EQ(neverShown.memo->Lines(), displayedLines(*shown.memo)) << "width " << width;
    }
}

// No name generator is given, so gtest numbers the cases. The texts could not serve as names, as
// they contain blanks, line breaks and Cyrillic letters.
INSTANTIATE_TEST_SUITE_P(Texts, MemoShownLinesTest, ::testing::ValuesIn(allTexts()));

TEST(MemoLines, OfALargeTextHoldTheWholeText) {
    FieldsWindow window;
    QString paragraph;
    // The phrase has 17 characters, so the loop stops after 118 rounds at 2006. With its break a
    // paragraph takes 2007, and the next loop stops after 50 of them at 100350 characters.
    while (paragraph.size() < 2000) {
        paragraph += u"слово и ещё одно "_s;
    }
    QString text;
    while (text.size() < 100'000) {
        text += paragraph + u'\n';
    }
    text += QString(20'000, u'Ы');
    window.memo->SetText(text);
    const QStringList lines = window.memo->Lines();
    // There are 50 breaks, so more than 100 lines are required. One line for each paragraph would
    // give only 51, which shows that the paragraphs really wrap.
    EXPECT_GT(lines.size(), text.count(u'\n') * 2);
    // Lines() leaves the breaks out, so they are removed for the comparison, from a copy because
    // remove() changes the string it is called on.
    EXPECT_EQ(lines.join(QString()), QString(text).remove(u'\n'));
}

TEST(MemoLines, NoneAfterClear) {
    FieldsWindow window;
    window.memo->SetText(u"один\nдва"_s);
    window.memo->Clear();
    // The list itself must be empty; a list holding one empty string would mean a single blank
    // line.
    EXPECT_EQ(window.memo->Lines(), QStringList());
    EXPECT_TRUE(window.memo->document()->isEmpty());
}

// --- Typing ---

struct TypingCase {
    const char* name;
    QString typed;
    QString kept;  // what the field takes of it
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

// Typing is judged character by character: "café" leaves "caf". This differs from the inserted
// texts further down, where one unsuitable character refuses the whole text.
const TypingCase typingCases[] = {
    {"Cyrillic", u"Ответ: ёж, №5 «€»"_s, u"Ответ: ёж, №5 «€»"_s},
    {"Emoji", u"да\U0001F600"_s, u"да"_s},
    {"Cjk", u"漢字"_s, QString()},
    {"NotInTheCodePage", u"café"_s, u"caf"_s},
    {"ControlCharacters", u"a\u0001b\tc\u007F"_s, u"abc"_s},
    {"LineBreakCharacters", u"a\rb\nc\u2028"_s, u"abc"_s},
};

class TextFieldTypingTest : public ::testing::TestWithParam<std::tuple<Field, TypingCase>> {};

TEST_P(TextFieldTypingTest, TakesFieldCharactersAndBeepsForTheOthers) {
    const auto& [field, c] = GetParam();
    FieldsWindow window;
    ASSERT_TRUE(showWithFocus(window, field));
    // Taken after the window is up and directly before the typing, so only beeps from these keys
    // can count.
    const int beeps = refusal::beepCount();
    typeText(&window, c.typed);
    EXPECT_EQ(contents(window, field), c.kept.isEmpty() ? QStringList() : QStringList{c.kept});
    // Key compression may join the keys of one refusal into one event.
    EXPECT_EQ(refusal::beepCount() > beeps, c.typed != c.kept);
}

INSTANTIATE_TEST_SUITE_P(Keys, TextFieldTypingTest,
                         ::testing::Combine(::testing::Values(Field::Edit, Field::Memo),
                                            ::testing::ValuesIn(typingCases)),
                         [](const auto& info) {
                             // Joins both parameters, as in "MemoEmoji". The case name alone would
                             // occur twice, once for each field, and gtest requires unique names.
                             std::ostringstream name;
                             name << std::get<0>(info.param) << std::get<1>(info.param).name;
                             return name.str();
                         });

// --- Pasted, dropped and composed text ---

enum class Way { Paste, Drop, InputMethod };

std::ostream& operator<<(std::ostream& os, Way way) {
    switch (way) {
        case Way::Paste:
            return os << "Paste";
        case Way::Drop:
            return os << "Drop";
        case Way::InputMethod:
            return os << "InputMethod";
    }
    return os;
}

// Pasting sends Ctrl+V to the window and therefore needs the field to have the focus, while the
// drop and the input method event are sent straight to their receiver. Pasting also replaces the
// contents of the clipboard.
void insertText(FieldsWindow& window, Field field, Way way, const QString& text) {
    QWidget* target = widget(window, field);
    switch (way) {
        case Way::Paste:
            QGuiApplication::clipboard()->setText(text);
            typeKey(&window, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::Drop: {
            // The two events only point to this data. A local object is enough because sendEvent
            // returns after the event has been handled.
            QMimeData data;
            data.setText(text);
            // The memo takes drops on its viewport; a drop goes where the drag entered.
            QWidget* site = field == Field::Memo ? window.memo->viewport() : target;
            QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(site, &enter);
            QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(site, &drop);
            break;
        }
        case Way::InputMethod: {
            // The event carries a commit string and no preedit text, as when a composition is
            // finished. No key press is involved, so a filter on key events alone would miss this
            // text.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(target, &commit);
            break;
        }
    }
}

struct InsertCase {
    const char* name;
    Field field;
    QString text;
    QStringList contents;  // empty: refused
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

// One unsuitable character refuses everything: "один\n" followed by an emoji leaves the memo
// empty, without "один". The pair CR LF is one break, so "один\r\nдва" makes two lines and not
// three.
const InsertCase insertCases[] = {
    {"EditCyrillic", Field::Edit, u"Ответ ёж"_s, {u"Ответ ёж"_s}},
    {"EditLineBreak", Field::Edit, u"один\nдва"_s, {}},
    {"EditCrLf", Field::Edit, u"один\r\n"_s, {}},
    {"EditEmoji", Field::Edit, u"a\U0001F600"_s, {}},
    {"EditTab", Field::Edit, u"a\tb"_s, {}},
    // A longer text is refused whole, never cut (the line edit's own default
    // would cut it at 32767 characters).
    {"EditAtItsBound",
     Field::Edit,
     QString(TEdit::longestText, u'ж'),
     {QString(TEdit::longestText, u'ж')}},
    {"EditOverItsBound", Field::Edit, QString(40000, u'ж'), {}},
    {"EditOneOverItsBound", Field::Edit, QString(TEdit::longestText + 1, u'ж'), {}},
    {"MemoCyrillic", Field::Memo, u"Вопрос ёж"_s, {u"Вопрос ёж"_s}},
    {"MemoCrLfIsOneBreak", Field::Memo, u"один\r\nдва"_s, {u"один"_s, u"два"_s}},
    {"MemoCrIsOneBreak", Field::Memo, u"один\rдва\r"_s, {u"один"_s, u"два"_s}},
    {"MemoLineSeparators",
     Field::Memo,
     u"один\u2028два\u2029три"_s,
     {u"один"_s, u"два"_s, u"три"_s}},
    {"MemoEmoji", Field::Memo, u"один\n\U0001F600"_s, {}},
    {"MemoCjk", Field::Memo, u"漢"_s, {}},
    {"MemoTab", Field::Memo, u"a\tb"_s, {}},
    {"MemoFormFeed", Field::Memo, u"a\fb"_s, {}},
};

class TextFieldInsertTest : public ::testing::TestWithParam<std::tuple<Way, InsertCase>> {};

TEST_P(TextFieldInsertTest, TakesTheWholeTextOrRefusesItWithABeep) {
    const auto& [way, c] = GetParam();
    FieldsWindow window;
    ASSERT_TRUE(showWithFocus(window, c.field));
    const int beeps = refusal::beepCount();
    insertText(window, c.field, way, c.text);
    EXPECT_EQ(contents(window, c.field), c.contents);
    // Exactly one beep for a refused text, however many characters are at fault, and none for an
    // accepted one.
    EXPECT_EQ(refusal::beepCount() - beeps, c.contents.isEmpty() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextFieldInsertTest,
                         ::testing::Combine(::testing::Values(Way::Paste, Way::Drop,
                                                              Way::InputMethod),
                                            ::testing::ValuesIn(insertCases)),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << std::get<0>(info.param) << std::get<1>(info.param).name;
                             return name.str();
                         });

// --- Enter and Tab ---

struct EnterCase {
    const char* name;
    Field field;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool reachesWindow;
    QStringList contents;  // after "а", the key, "б"
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

// Ctrl+Return in the memo does neither: no break is made and the window does not see the key, so
// the letters stay together as "аб".
const EnterCase enterCases[] = {
    {"EditReturn", Field::Edit, Qt::Key_Return, Qt::NoModifier, true, {u"аб"_s}},
    {"EditKeypadEnter", Field::Edit, Qt::Key_Enter, Qt::KeypadModifier, true, {u"аб"_s}},
    {"MemoReturn", Field::Memo, Qt::Key_Return, Qt::NoModifier, false, {u"а"_s, u"б"_s}},
    {"MemoKeypadEnter", Field::Memo, Qt::Key_Enter, Qt::KeypadModifier, false, {u"а"_s, u"б"_s}},
    {"MemoShiftReturn", Field::Memo, Qt::Key_Return, Qt::ShiftModifier, false, {u"а"_s, u"б"_s}},
    {"MemoCtrlReturn", Field::Memo, Qt::Key_Return, Qt::ControlModifier, false, {u"аб"_s}},
};

class TextFieldEnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(TextFieldEnterTest, GoesToTheWindowFromTheEditOnly) {
    const EnterCase& c = GetParam();
    FieldsWindow window;
    ASSERT_TRUE(showWithFocus(window, c.field));
    // The letters on both sides show what the key did. They end up on two lines if it made a break
    // and on one if it did not.
    typeText(&window, u"а"_s);
    typeKey(&window, c.key, c.modifiers);
    typeText(&window, u"б"_s);
    EXPECT_EQ(window.keysReceived.contains(c.key), c.reachesWindow);
    EXPECT_EQ(contents(window, c.field), c.contents);
}

INSTANTIATE_TEST_SUITE_P(Keys, TextFieldEnterTest, ::testing::ValuesIn(enterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoKeys, ShiftEnterBreaksTheLineWithinTheParagraph) {
    FieldsWindow window;
    ASSERT_TRUE(showWithFocus(window, Field::Memo));
    typeText(&window, u"а"_s);
    typeKey(&window, Qt::Key_Return, Qt::ShiftModifier);
    typeText(&window, u"б"_s);
    typeKey(&window, Qt::Key_Return);
    typeText(&window, u"в"_s);
    EXPECT_EQ(window.memo->Lines(), (QStringList{u"а"_s, u"б"_s, u"в"_s}));
    // Lines() shows three lines whichever kind of break was made. Only the document tells them
    // apart: two blocks, the first of which holds the U+2028 from Shift+Enter.
    ASSERT_EQ(window.memo->document()->blockCount(), 2);
    EXPECT_EQ(window.memo->document()->firstBlock().text(), u"а\u2028б"_s);
}

TEST(MemoKeys, TabMovesTheFocusOnInsteadOfTypingATab) {
    FieldsWindow window;
    ASSERT_TRUE(showWithFocus(window, Field::Memo));
    const int beeps = refusal::beepCount();
    typeText(&window, u"а"_s);
    typeKey(&window, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.edit->hasFocus(); }));
    typeKey(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.memo->hasFocus(); }));
    EXPECT_EQ(window.memo->Lines(), QStringList{u"а"_s});
    // Tab counts as navigation here, so it must not beep, although a pasted text with a tab is
    // refused with one.
    EXPECT_EQ(refusal::beepCount(), beeps);
}

TEST(EditText, SetByTheProgramWithoutABeep) {
    FieldsWindow window;
    const int beeps = refusal::beepCount();
    window.edit->SetText(u" "_s);
    EXPECT_EQ(window.edit->Text(), u" "_s);
    window.edit->SetText(QString());
    EXPECT_EQ(window.edit->Text(), QString());
    // The same length that is refused when a user inserts it. The bound applies to input and not
    // to SetText, which must keep the whole text.
    window.edit->SetText(QString(40000, u'a'));
    EXPECT_EQ(window.edit->Text().size(), 40000) << "no text is cut";
    EXPECT_EQ(refusal::beepCount(), beeps);
}

// --- The longest paragraph ---

constexpr qsizetype longest = TMemo::longestParagraph;

QString repeated(char16_t c, qsizetype count) { return QString(count, QChar(c)); }

// The lengths of the field's paragraphs.
std::vector<qsizetype> paragraphLengths(const TMemo& memo) {
    std::vector<qsizetype> lengths;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        // QTextBlock::length() counts the block's own separator, so an empty document gives one
        // paragraph of length 0. A U+2028 inside a paragraph does count.
        lengths.push_back(block.length() - 1);
    }
    return lengths;
}

struct BoundCase {
    const char* name;
    QString start;  // the field's text before
    int cursor;     // where the text goes in; -1: at the end, replacing all
    QString inserted;
    std::vector<qsizetype> paragraphs;  // after; the start's when refused
    bool refused;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

// The bound applies to each resulting paragraph, not to the whole text. In
// TheRestAfterTheBreakCounts the 11 new letters join the longest - 10 letters after the cursor,
// which makes longest + 1 and is refused. In ABreakSplitsTheParagraph the parts are 10 + 2 = 12
// and 2 + longest - 11, and both fit.
const BoundCase boundCases[] = {
    {"FillsAnEmptyField", {}, 0, repeated(u'a', longest), {longest}, false},
    {"OneOverInAnEmptyField", {}, 0, repeated(u'a', longest + 1), {0}, true},
    {"ShortParagraphsOfALongText",
     {},
     0,
     (repeated(u'a', longest) + u'\n').repeated(3),
     {longest, longest, longest, 0},
     false},
    {"OneLongParagraphAmongShortOnes",
     {},
     0,
     u"a\n"_s + repeated(u'a', longest + 1) + u"\na"_s,
     {0},
     true},
    {"OnePastTheBoundAtTheEnd",
     repeated(u'a', longest - 1),
     longest - 1,
     u"bb"_s,
     {longest - 1},
     true},
    {"OnePastTheBoundInTheMiddle", repeated(u'a', longest - 1), 5, u"bb"_s, {longest - 1}, true},
    {"ALineBreakCountsAsACharacter",
     repeated(u'a', longest - 1),
     0,
     u"b\u2028"_s,
     {longest - 1},
     true},
    {"ABreakSplitsTheParagraph",
     repeated(u'a', longest - 1),
     10,
     u"bb\ncc"_s,
     {12, longest - 1 - 10 + 2},
     false},
    {"TheRestAfterTheBreakCounts",
     repeated(u'a', longest),
     10,
     u"\n"_s + repeated(u'b', 11),
     {longest},
     true},
    {"ReplacingTheWholeText",
     repeated(u'a', longest),
     -1,
     repeated(u'b', longest),
     {longest},
     false},
};

class MemoParagraphBoundTest : public ::testing::TestWithParam<std::tuple<Way, BoundCase>> {};

TEST_P(MemoParagraphBoundTest, TakesTheTextOrRefusesItWhole) {
    const auto& [way, c] = GetParam();
    FieldsWindow window;
    ASSERT_TRUE(showWithFocus(window, Field::Memo));
    window.memo->SetText(c.start);
    QTextCursor cursor = window.memo->textCursor();
    if (c.cursor < 0) {
        // With everything selected the insertion replaces the old text, so the old letters must
        // not be counted against the bound.
        cursor.select(QTextCursor::Document);
    } else {
        cursor.setPosition(c.cursor);
    }
    window.memo->setTextCursor(cursor);
    const int beeps = refusal::beepCount();
    insertText(window, Field::Memo, way, c.inserted);
    EXPECT_EQ(paragraphLengths(*window.memo),
              c.refused ? paragraphLengths(*window.memo) : c.paragraphs);
    if (c.refused) {
        // The refusal has to leave the old text untouched. toPlainText() returns "\n" for U+2028
        // too, so a start text containing that character would not compare equal.
        EXPECT_EQ(window.memo->document()->toPlainText(), c.start);
    }
    EXPECT_EQ(refusal::beepCount() - beeps, c.refused ? 1 : 0);
}

// Drops are not combined with these cases: insertText drops at a fixed point, so the cursor set by
// a case would not decide where the text goes.
INSTANTIATE_TEST_SUITE_P(Texts, MemoParagraphBoundTest,
                         ::testing::Combine(::testing::Values(Way::Paste, Way::InputMethod),
                                            ::testing::ValuesIn(boundCases)),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << std::get<0>(info.param) << std::get<1>(info.param).name;
                             return name.str();
                         });

// Keys that type into a paragraph or join two into one.
struct BoundKeyCase {
    const char* name;
    qsizetype first;  // the lengths of the two paragraphs before
    qsizetype second;
    // The break takes one position, so the first paragraph ends at position first and the second
    // begins at first + 1.
    int cursor;  // in the text "a...a\nb...b"
    // Used only when typed is empty; otherwise the test types that text and ignores the key and
    // its modifiers.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString typed;
    bool refused;
};

void PrintTo(const BoundKeyCase& c, std::ostream* os) { *os << c.name; }

// The TooMuch cases need an even bound. With a bound of 10, half is 5 and joining 6 + 5 gives 11,
// one too many; with 11, half is also 5 and the joined 11 would just fit.
constexpr qsizetype half = longest / 2;

// Backspace joins from the start of the second paragraph and Delete from the end of the first.
// With a first length of half + 1 these are the positions half + 2 and half + 1, on either side of
// the same break.
const BoundKeyCase boundKeyCases[] = {
    {"TypingIntoAFullParagraph", longest, 1, 7, Qt::Key_unknown, {}, u"я"_s, true},
    {"TypingIntoTheOtherParagraph", longest, 1, longest + 1, Qt::Key_unknown, {}, u"я"_s, false},
    {"EnterInAFullParagraph", longest, 1, 7, Qt::Key_Return, {}, {}, false},
    {"BackspaceJoiningTooMuch", half + 1, half, half + 2, Qt::Key_Backspace, {}, {}, true},
    {"BackspaceJoiningWithinTheBound", half, half, half + 1, Qt::Key_Backspace, {}, {}, false},
    {"DeleteJoiningTooMuch", half + 1, half, half + 1, Qt::Key_Delete, {}, {}, true},
    {"DeleteJoiningWithinTheBound", half, half, half, Qt::Key_Delete, {}, {}, false},
    {"CtrlBackspaceJoiningTooMuch",
     half + 1,
     half,
     half + 2,
     Qt::Key_Backspace,
     Qt::ControlModifier,
     {},
     true},
    {"CtrlDeleteJoiningTooMuch",
     half + 1,
     half,
     half + 1,
     Qt::Key_Delete,
     Qt::ControlModifier,
     {},
     true},
    // A paragraph the program made longer than the bound can still be split
    // and shortened, but not lengthened.
    {"EnterSplittingAnOverlongParagraph", longest + 10, 1, 5, Qt::Key_Return, {}, {}, false},
    {"BackspaceInAnOverlongParagraph", longest + 10, 1, 5, Qt::Key_Backspace, {}, {}, false},
    {"TypingIntoAnOverlongParagraph", longest + 10, 1, 5, Qt::Key_unknown, {}, u"я"_s, true},
};

class MemoParagraphBoundKeyTest : public ::testing::TestWithParam<BoundKeyCase> {};

TEST_P(MemoParagraphBoundKeyTest, TakesTheKeyOrRefusesIt) {
    const BoundKeyCase& c = GetParam();
    FieldsWindow window;
    ASSERT_TRUE(showWithFocus(window, Field::Memo));
    const QString start = repeated(u'a', c.first) + u'\n' + repeated(u'b', c.second);
    window.memo->SetText(start);
    QTextCursor cursor = window.memo->textCursor();
    cursor.setPosition(c.cursor);
    window.memo->setTextCursor(cursor);
    const int beeps = refusal::beepCount();
    if (c.typed.isEmpty()) {
        typeKey(&window, c.key, c.modifiers);
    } else {
        typeText(&window, c.typed);
    }
    if (c.refused) {
        EXPECT_EQ(window.memo->document()->toPlainText(), start);
    } else {
        // An accepted key must change something, which also proves that it reached the field at
        // all.
        EXPECT_NE(window.memo->document()->toPlainText(), start);
        for (const qsizetype length : paragraphLengths(*window.memo)) {
            // A paragraph that was too long before may remain so but must not grow. Enter at
            // position 5 of longest + 10 letters leaves 5 and longest + 5, and the second part is
            // still above the bound but is accepted.
            EXPECT_LE(length, std::max({longest, c.first, c.second}));
        }
    }
    EXPECT_EQ(refusal::beepCount() - beeps, c.refused ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, MemoParagraphBoundKeyTest, ::testing::ValuesIn(boundKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
