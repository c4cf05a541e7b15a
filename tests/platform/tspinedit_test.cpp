/*
 * Puts a TSpinEdit in a window of its own and checks its text and value after typing, pasting,
 * stepping, range changes and loss of focus. The fixtures build on SpinEditTest: its start() sets
 * a range and a text, and its play() turns a short script into characters and named keys. Those
 * keys go to the window, which passes them to the focused field, so a key the field leaves alone
 * ends up in the window's own list. Refusals are measured as the difference in
 * refusal::beepCount() around an action, since nothing here resets that count. Play therefore
 * needs the focus in the spin field, which SetUp makes sure of.
 */
#include "platform/tspinedit.h"

#include "platform/refusal.h"
#include "support/gui_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Stands in the global namespace because GoogleTest finds PrintTo by argument-dependent lookup,
// and QString is declared there. In the unnamed namespace below, that lookup would not find it.
// The quotes make an empty text or an outer blank visible in a failure message.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr qint32 int32Max = std::numeric_limits<qint32>::max();
constexpr qint32 int32Min = std::numeric_limits<qint32>::min();

// The locale's decimal separator, which the field takes, and the other one of
// "." and ",", which it refuses.
QString decimalPoint() { return QLocale().decimalPoint(); }
// Where the decimal separator is ",", this gives "."; where it is ".", this gives ",".
QString otherSeparator() {
    return decimalPoint() == QStringLiteral(".") ? QStringLiteral(",") : QStringLiteral(".");
}

// A text of the tables, with "{point}" for the decimal separator and
// "{other}" for the other one.
QString q(const char16_t* text) {
    // The placeholders let one table serve any locale: "1{point}5" becomes "1,5" where the comma
    // is the decimal separator and "1.5" where the point is.
    return QString::fromUtf16(text)
        .replace(QStringLiteral("{point}"), decimalPoint())
        .replace(QStringLiteral("{other}"), otherSeparator());
}

// Names a case of a table in the test listings.
template <class Case>
requires requires(const Case& c) { c.name; }
// The constraint limits this overload to case types with a name member. ReadCase and ClampCase
// have none and bring their own PrintTo.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A window that records the keys its components leave to it, but for the
// modifier keys that come before a key pressed with them.
class KeyRecorder : public QWidget {
public:
    // In order of arrival. The tests only ask whether the list is empty.
    QList<int> keys;

protected:
    // Does not call the base class, so a recorded key stays accepted and goes no further.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Without this filter, the Ctrl press ahead of a "Ctrl+V" that the field handles could be
        // recorded and fail the tests that expect no keys here.
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
            key != Qt::Key_Meta) {
            keys.append(key);
        }
    }
};

// A key in the tables' notation, without its angle brackets: "Up",
// "Ctrl+V", "Keypad+5", "Shift+Return". Single characters name their keys.
std::optional<std::pair<Qt::Key, Qt::KeyboardModifiers>> namedKey(QStringView name) {
    // Each prefix is tried once, in this order, so combined modifiers must be written in it too:
    // "Ctrl+Shift+Up" is understood, while "Shift+Ctrl+Up" is left as "Ctrl+Up", which names no
    // key.
    static const std::vector<std::pair<QStringView, Qt::KeyboardModifier>> modifierNames = {
        {u"Ctrl+", Qt::ControlModifier},
        {u"Shift+", Qt::ShiftModifier},
        {u"Alt+", Qt::AltModifier},
        {u"Keypad+", Qt::KeypadModifier}};
    // The views point at string literals, which outlive them, so the static table can hold views
    // instead of strings.
    static const std::vector<std::pair<QStringView, Qt::Key>> keyNames = {
        {u"Return", Qt::Key_Return},
        {u"Enter", Qt::Key_Enter},
        {u"Tab", Qt::Key_Tab},
        {u"Escape", Qt::Key_Escape},
        {u"Backspace", Qt::Key_Backspace},
        {u"Delete", Qt::Key_Delete},
        {u"Insert", Qt::Key_Insert},
        {u"Left", Qt::Key_Left},
        {u"Home", Qt::Key_Home},
        {u"End", Qt::Key_End},
        {u"Up", Qt::Key_Up},
        {u"Down", Qt::Key_Down},
        {u"PageUp", Qt::Key_PageUp},
        {u"PageDown", Qt::Key_PageDown}};
    Qt::KeyboardModifiers modifiers;
    for (const auto& [prefix, modifier] : modifierNames) {
        if (name.startsWith(prefix)) {
            modifiers |= modifier;
            // Cuts the prefix off so that the next modifier, or the key itself, stands at the
            // front: "Keypad+Enter" becomes "Enter".
            name = name.sliced(prefix.size());
        }
    }
    // Must come after the prefixes are cut: "Keypad+5" is a single character only then. For
    // printable Latin-1 characters, Qt::Key has the code of the upper-case character, so "v" gives
    // Qt::Key_V and "*" gives Qt::Key_Asterisk.
    if (name.size() == 1) {
        return std::pair(static_cast<Qt::Key>(name.front().toUpper().unicode()), modifiers);
    }
    for (const auto& [keyName, key] : keyNames) {
        if (name == keyName) {
            return std::pair(key, modifiers);
        }
    }
    // An unknown or empty name ends here, and play() reports it as an error in the script.
    return std::nullopt;
}

// The up or down arrow of a spin field, as the style lays it out.
QRect arrowRect(const TSpinEdit* spin, QStyle::SubControl arrow) {
    // The style works out the arrows from the size, frame and button symbols in this option, so
    // they are taken from the field itself; other values could make the clicks miss. The result is
    // in the field's own coordinates, as QTest::mouseClick on the field needs.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = spin->buttonSymbols();
    option.frame = spin->hasFrame();
    // Both directions count as enabled whatever the value is, so the arrows are asked for in the
    // same way at a limit as within the range.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, spin);
}

// A spin field as designed (57 by 22) beside a second field, in an active
// window, with the focus in the spin field.
class SpinEditTest : public ::testing::Test {
protected:
    // The children are created before the window is shown, so they appear with it. A field can
    // only have the focus in an active window, hence the order: show, activate, then set the focus
    // and wait for it. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        window.resize(160, 80);
        spin = new TSpinEdit(&window);
        spin->SetBounds(8, 8, 57, 22);
        // Created after the spin field, which makes it next in the tab order: Tab in the spin
        // field leads here.
        other = new QLineEdit(&window);
        other->setGeometry(8, 40, 100, 22);
        ASSERT_TRUE(showAndActivate(&window));
        spin->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return spin->hasFocus(); }));
    }

    // The text is set as given, even outside the range: start(2, 6, u"9") leaves "9" showing. The
    // tests of clamping depend on this.
    void start(qint32 min, qint32 max, const char16_t* text) {
        spin->SetMinValue(min);
        spin->SetMaxValue(max);
        spin->SetText(q(text));
    }

    // Types the characters of keys and presses the keys written as "<Up>".
    void play(const char16_t* keys) {
        // The placeholders are filled in before the script is read, so "{point}" is typed as one
        // separator and not as seven characters.
        const QString script = q(keys);
        for (qsizetype i = 0; i < script.size(); ++i) {
            const qsizetype close = script.indexOf(u'>', i + 1);
            // A "<" with no ">" after it is typed as an ordinary character. In "9<Down>", the "9"
            // at 0 is typed; at 1 the ">" is found at 6, so the four characters from 2 on, "Down",
            // name the key.
            if (script.at(i) != u'<' || close < 0) {
                typeText(&window, script.at(i));
                continue;
            }
            const auto named = namedKey(QStringView(script).sliced(i + 1, close - i - 1));
            // A failed ASSERT leaves only play(), not the test that called it: the rest of the
            // script is dropped and the test goes on, already marked as failed.
            ASSERT_TRUE(named) << "unknown key in " << script.toStdString();
            typeKey(&window, named->first, named->second);
            // Continues behind the ">", as the loop adds one.
            i = close;
        }
    }

    // Finds the timer by its object name and returns null if there is none, so callers check the
    // pointer before using it.
    QTimer* stepRepeatTimer() const {
        return spin->findChild<QTimer*>(QStringLiteral("stepRepeat"));
    }

    // Deletes the two fields as its children when the fixture is destroyed, so the pointers below
    // own nothing.
    KeyRecorder window;
    TSpinEdit* spin = nullptr;
    QLineEdit* other = nullptr;
};

// Does not call start(), so it sees the field as constructed. Both bounds are 0, and equal bounds
// set no limit, so a new field takes any 32-bit value.
TEST_F(SpinEditTest, StartsAsDesignedLikeAPlainField) {
    EXPECT_EQ(spin->Value(), 0);
    EXPECT_EQ(spin->MinValue(), 0);
    EXPECT_EQ(spin->MaxValue(), 0);
    EXPECT_EQ(spin->Text(), q(u"0"));
    EXPECT_TRUE(spin->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(spin->specialValueText().isEmpty());
    EXPECT_FALSE(spin->wrapping());
    EXPECT_FALSE(spin->isAccelerated());
}

// --- Reading the text ---

struct ReadCase {
    const char16_t* text;
    std::optional<qint32> value;  // none: the text reads as the minimum
};

// Labels a case by its text, as it has no name. The inner call reaches the QString overload by
// argument-dependent lookup; the PrintTo functions of this namespace hide it from ordinary lookup.
void PrintTo(const ReadCase& c, std::ostream* out) { PrintTo(q(c.text), out); }

class SpinEditRead : public SpinEditTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SpinEditRead, ReadsASigned32BitIntegerOrTheMinimum) {
    const ReadCase& c = GetParam();
    // The minimum is -7 because no readable text of the table has that value. With 0 as the
    // minimum, "-0" read as a number could not be told from a text that is none.
    start(-7, 9, c.text);
    EXPECT_EQ(spin->Value(), c.value.value_or(-7));
    EXPECT_EQ(spin->Text(), q(c.text));  // reading leaves the text alone
}

// Both "1.5" and "1,5" are written out, because neither is an integer, whichever of the two
// separators the locale uses. The limits come in pairs: 2147483647 is read, and one more reads as
// the minimum.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinEditRead,
    ::testing::Values(ReadCase{u"5", 5}, ReadCase{u"+12", 12}, ReadCase{u"-3", -3},
                      ReadCase{u"007", 7}, ReadCase{u"-0", 0},
                      ReadCase{u"12", 12},  // outside the range: read as it stands
                      ReadCase{u"2147483647", int32Max}, ReadCase{u"-2147483648", int32Min},
                      ReadCase{u"2147483648", std::nullopt}, ReadCase{u"-2147483649", std::nullopt},
                      ReadCase{u"99999999999999999999", std::nullopt}, ReadCase{u"", std::nullopt},
                      ReadCase{u"+", std::nullopt}, ReadCase{u"-", std::nullopt},
                      ReadCase{u"+-4", std::nullopt}, ReadCase{u"4-", std::nullopt},
                      ReadCase{u"1.5", std::nullopt}, ReadCase{u"1,5", std::nullopt},
                      ReadCase{u" 5", std::nullopt}, ReadCase{u"5 ", std::nullopt},
                      ReadCase{u"1e3", std::nullopt}, ReadCase{u"0x10", std::nullopt},
                      ReadCase{u"1 000", std::nullopt},
                      ReadCase{u"\u0661\u0662", std::nullopt},  // Arabic-Indic digits
                      ReadCase{u"abc", std::nullopt}));

// --- Setting a value and clamping ---

struct ClampCase {
    // Equal bounds mean no limit, whatever their value: with 5 and 5, both 100 and -100 stay as
    // they are.
    qint32 min;
    qint32 max;
    const char16_t* text;  // shown before; SetValue gets its number
    const char16_t* set;   // shown after SetValue
    const char16_t* left;  // shown after ClampToRange on the text
};

// Gives labels such as 2..6 "9", since the cases have no names.
void PrintTo(const ClampCase& c, std::ostream* out) {
    *out << c.min << ".." << c.max << ' ';
    PrintTo(q(c.text), out);
}

class SpinEditClamp : public SpinEditTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SpinEditClamp, HoldsSetAndLeftValuesInTheRange) {
    const ClampCase& c = GetParam();
    start(c.min, c.max, c.text);
    // Has to run before SetValue, which replaces the text under test. The two differ on "+5" in
    // 2..6: ClampToRange leaves a number within the range as typed, while SetValue(5) writes it
    // anew as "5".
    spin->ClampToRange();
    EXPECT_EQ(spin->Text(), q(c.left));
    // Here toInt() reads "0012" as 12, which SetValue then holds to 6, and gives 0 for "x", which
    // becomes the minimum 2.
    spin->SetValue(q(c.text).toInt());
    EXPECT_EQ(spin->Text(), q(c.set));
    EXPECT_EQ(spin->Value(), q(c.set).toInt());
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SpinEditClamp,
    ::testing::Values(ClampCase{2, 6, u"9", u"6", u"6"}, ClampCase{2, 6, u"-1", u"2", u"2"},
                      ClampCase{2, 6, u"4", u"4", u"4"}, ClampCase{2, 6, u"+5", u"5", u"+5"},
                      ClampCase{2, 6, u"0012", u"6", u"6"}, ClampCase{-10, -3, u"0", u"-3", u"-3"},
                      ClampCase{0, 0, u"-5", u"-5", u"-5"}, ClampCase{5, 5, u"100", u"100", u"100"},
                      ClampCase{5, 5, u"-100", u"-100", u"-100"},
                      ClampCase{0, 0, u"2147483647", u"2147483647", u"2147483647"},
                      ClampCase{0, 0, u"-2147483648", u"-2147483648", u"-2147483648"},
                      ClampCase{0, 6, u"2147483647", u"6", u"6"},
                      // not a number: leaving shows the minimum it reads as; SetValue gets 0
                      ClampCase{2, 6, u"x", u"2", u"2"}, ClampCase{2, 6, u"9.5", u"2", u"2"}));

// Sets the text before the range, the reverse of start(), so that a range change meets a text
// already there. The 9 stays, and is read as 9, although the maximum is now 6.
TEST_F(SpinEditTest, RangeChangesLeaveTheTextAlone) {
    spin->SetText(QStringLiteral("9"));
    spin->SetMinValue(2);
    spin->SetMaxValue(6);
    EXPECT_EQ(spin->Text(), q(u"9"));
    EXPECT_EQ(spin->Value(), 9);
    spin->SetText(QStringLiteral("x"));
    EXPECT_EQ(spin->Value(), 2);
    // A text that is no number has no value of its own, so its value moves with the minimum from 2
    // to 3 while "x" stays on show.
    spin->SetMinValue(3);
    EXPECT_EQ(spin->Text(), q(u"x"));
    EXPECT_EQ(spin->Value(), 3);
}

// --- Typing ---

enum class Leave { ByTab, ByFocusElsewhere };

// A row may leave out the last member and then leaves the field by Tab.
struct TypingCase {
    // Also becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits and underscores only.
    const char* name;
    qint32 min;
    qint32 max;
    const char16_t* start;
    const char16_t* keys;   // typed with the cursor at the end of start
    const char16_t* shown;  // while the field has the focus
    qint32 value;
    const char16_t* left;  // once the focus has left
    qint32 valueLeft;
    Leave leave = Leave::ByTab;
};

class SpinEditTyping : public SpinEditTest, public ::testing::WithParamInterface<TypingCase> {};

// Checks each case twice, before and after the focus leaves. With "9" typed in 2..6, the text is
// "9" and the value 9 until then, and both are 6 afterwards. A step does not wait for that:
// "9<Down>" goes from 9 to 8 and is held to 6 at once.
TEST_P(SpinEditTyping, ShowsWhatWasTypedAndClampsOnLeaving) {
    const TypingCase& c = GetParam();
    start(c.min, c.max, c.start);
    play(c.keys);
    EXPECT_EQ(spin->Text(), q(c.shown));
    EXPECT_EQ(spin->Value(), c.value);
    // If a key of the script had already moved the focus, the checks of leaving below would prove
    // nothing.
    ASSERT_TRUE(spin->hasFocus());
    if (c.leave == Leave::ByTab) {
        typeKey(&window, Qt::Key_Tab);
    } else {
        other->setFocus();
    }
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(spin->Text(), q(c.left));
    EXPECT_EQ(spin->Value(), c.valueLeft);
    // Covers the Tab as well as the script: the window is left none of these keys.
    EXPECT_TRUE(window.keys.isEmpty());
}

// Keeps the rows of the table short.
constexpr Leave elsewhere = Leave::ByFocusElsewhere;

// clang-format off
INSTANTIATE_TEST_SUITE_P(KeySequences, SpinEditTyping, ::testing::Values(
    TypingCase{"Digits", 0, 0, u"", u"123", u"123", 123, u"123", 123},
    TypingCase{"Negative", 0, 0, u"", u"-45", u"-45", -45, u"-45", -45},
    TypingCase{"PlusSignStays", 2, 6, u"", u"+5", u"+5", 5, u"+5", 5},
    TypingCase{"AboveRangeUntilLeft", 2, 6, u"", u"9", u"9", 9, u"6", 6},
    TypingCase{"BelowRangeUntilLeft", 2, 6, u"", u"-3", u"-3", -3, u"2", 2, elsewhere},
    TypingCase{"EqualBoundsNoLimit", 5, 5, u"", u"100", u"100", 100, u"100", 100},
    TypingCase{"DecimalReadsMinimumAndShowsItOnLeaving", 0, 6, u"", u"1{point}5", u"1{point}5", 0, u"0", 0},
    TypingCase{"SignsOnlyShowTheMinimumOnLeaving", 2, 6, u"", u"--", u"--", 2, u"2", 2, elsewhere},
    TypingCase{"BeyondInt32ShowsTheMinimumOnLeaving", 2, 6, u"", u"2147483648", u"2147483648", 2, u"2", 2},
    TypingCase{"OtherCharactersRefused", 0, 0, u"", u"1a 2{other};x\u044F3", u"123", 123, u"123", 123},
    TypingCase{"EnterRefused", 0, 0, u"", u"3<Return><Enter>4", u"34", 34, u"34", 34},
    TypingCase{"Backspace", 0, 0, u"123", u"<Backspace>", u"12", 12, u"12", 12},
    TypingCase{"CursorAndDelete", 0, 0, u"123", u"<Left><Left><Delete>", u"13", 13, u"13", 13},
    TypingCase{"HomeThenSign", 0, 0, u"12", u"<Home>-", u"-12", -12, u"-12", -12},
    TypingCase{"EndAfterHome", 0, 0, u"12", u"<Home><End>5", u"125", 125, u"125", 125},
    TypingCase{"SelectAllReplaces", 0, 0, u"123", u"<Ctrl+A>5", u"5", 5, u"5", 5},
    TypingCase{"CutAndPasteBack", 0, 0, u"12", u"<Ctrl+A><Ctrl+X>7<Ctrl+V>",
               u"712", 712, u"712", 712},
    TypingCase{"CopyAndPaste", 0, 0, u"12", u"<Ctrl+A><Ctrl+C><End><Ctrl+V>",
               u"1212", 1212, u"1212", 1212},
    TypingCase{"Undo", 0, 0, u"12", u"<Backspace><Ctrl+Z>", u"12", 12, u"12", 12},
    TypingCase{"UpAddsOne", 0, 0, u"5", u"<Up>", u"6", 6, u"6", 6},
    TypingCase{"DownSubtractsOne", 0, 0, u"0", u"<Down>", u"-1", -1, u"-1", -1},
    TypingCase{"StepThenTypeReplaces", 0, 0, u"5", u"<Up>8", u"8", 8, u"8", 8},
    TypingCase{"UpStopsAtMaximum", 2, 6, u"6", u"<Up>", u"6", 6, u"6", 6},
    TypingCase{"DownStopsAtMinimum", 2, 6, u"2", u"<Down>", u"2", 2, u"2", 2},
    TypingCase{"StepBringsTypedIntoRange", 2, 6, u"", u"9<Down>", u"6", 6, u"6", 6},
    TypingCase{"StepFromNonNumber", 2, 6, u"x", u"<Up>", u"3", 3, u"3", 3},
    TypingCase{"UpAtInt32MaxStays", 0, 0, u"2147483647", u"<Up>",
               u"2147483647", int32Max, u"2147483647", int32Max},
    TypingCase{"DownAtInt32MinStays", 0, 0, u"-2147483648", u"<Down>",
               u"-2147483648", int32Min, u"-2147483648", int32Min}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- Refused keys ---

struct KeyCase {
    const char* name;
    const char16_t* keys;
    const char16_t* shown;  // from "12" with the cursor at the end
    bool refused;           // with a beep
    // True when the window recorded a key. Modifier keys do not count.
    bool reachesWindow;
};

class SpinEditKeys : public SpinEditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SpinEditKeys, RefusesWithABeepAndKeepsKeysFromTheWindow) {
    const KeyCase& c = GetParam();
    start(0, 0, u"12");
    // The count carries over from earlier tests in the same process, so only the difference tells
    // about this key. Every script in the table is a single key, hence one beep at most.
    const int beeps = refusal::beepCount();
    play(c.keys);
    EXPECT_EQ(refusal::beepCount() - beeps, c.refused ? 1 : 0);
    EXPECT_EQ(spin->Text(), q(c.shown));
    EXPECT_EQ(!window.keys.isEmpty(), c.reachesWindow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, SpinEditKeys, ::testing::Values(
    KeyCase{"Digit", u"3", u"123", false, false},
    KeyCase{"Plus", u"+", u"12+", false, false},
    KeyCase{"Minus", u"-", u"12-", false, false},
    KeyCase{"DecimalPoint", u"{point}", u"12{point}", false, false},
    KeyCase{"KeypadDigit", u"<Keypad+5>", u"125", false, false},
    KeyCase{"Letter", u"a", u"12", true, false},
    KeyCase{"Space", u" ", u"12", true, false},
    KeyCase{"OtherSeparator", u"{other}", u"12", true, false},  // not the locale's decimal one
    KeyCase{"Cyrillic", u"\u0431", u"12", true, false},
    KeyCase{"AltLetter", u"<Alt+A>", u"12", true, false},
    KeyCase{"KeypadStar", u"<Keypad+*>", u"12", true, false},
    KeyCase{"Return", u"<Return>", u"12", true, false},
    KeyCase{"KeypadEnter", u"<Keypad+Enter>", u"12", true, false},
    KeyCase{"ShiftReturn", u"<Shift+Return>", u"12", true, false},
    KeyCase{"CtrlReturn", u"<Ctrl+Return>", u"12", true, false},
    KeyCase{"Backspace", u"<Backspace>", u"1", false, false},
    KeyCase{"Left", u"<Left>", u"12", false, false},
    KeyCase{"Escape", u"<Escape>", u"12", false, true},
    KeyCase{"PageUpDoesNotStep", u"<PageUp>", u"12", false, true},
    KeyCase{"PageDownDoesNotStep", u"<PageDown>", u"12", false, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(SpinEditTest, TabMovesTheFocusBothWays) {
    typeKey(&window, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    // Qt delivers Shift+Tab as Key_Backtab with Shift held, so the test sends it in that form.
    typeKey(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(spin->hasFocus());
    EXPECT_TRUE(window.keys.isEmpty());
}

// --- Pasting ---

struct PasteCase {
    const char* name;
    const char16_t* clipboard;
    const char16_t* keys;
    const char16_t* shown;  // from "1" with the cursor at the end
    bool refused;
};

class SpinEditPaste : public SpinEditTest, public ::testing::WithParamInterface<PasteCase> {};

// A paste is taken whole or not at all: "42" and a line break adds nothing to "1", though both
// digits would be accepted alone, and causes one beep rather than one for each character.
TEST_P(SpinEditPaste, PastesOnlyAcceptedCharacters) {
    const PasteCase& c = GetParam();
    start(0, 0, u"1");
    QGuiApplication::clipboard()->setText(q(c.clipboard));
    const int beeps = refusal::beepCount();
    play(c.keys);
    EXPECT_EQ(spin->Text(), q(c.shown));
    EXPECT_EQ(refusal::beepCount() - beeps, c.refused ? 1 : 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clipboard, SpinEditPaste, ::testing::Values(
    PasteCase{"Digits", u"42", u"<Ctrl+V>", u"142", false},
    PasteCase{"SignsAndPoint", u"-+{point}", u"<Ctrl+V>", u"1-+{point}", false},
    PasteCase{"OtherSeparator", u"2{other}5", u"<Ctrl+V>", u"1", true},
    PasteCase{"ShiftInsert", u"7", u"<Shift+Insert>", u"17", false},
    PasteCase{"Blank", u"4 2", u"<Ctrl+V>", u"1", true},
    PasteCase{"Letters", u"abc", u"<Ctrl+V>", u"1", true},
    PasteCase{"LineBreak", u"42\n", u"<Ctrl+V>", u"1", true},
    PasteCase{"ShiftInsertLetter", u"x7", u"<Shift+Insert>", u"1", true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Only where the window system has a selection (X11, not offscreen).
TEST_F(SpinEditTest, MiddleClickPastesOnlyAnAcceptedSelection) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        GTEST_SKIP() << "no selection to paste on this platform";
    }
    start(0, 0, u"1");
    // The mouse events go to the line edit inside the spin field, because that is the widget under
    // the pointer over the text.
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // The text is a single digit at the left, so the centre lies to the right of it and the
    // accepted "2" is added behind the "1".
    const QPoint at = edit->rect().center();
    clipboard->setText(QStringLiteral("x2"), QClipboard::Selection);
    const int beeps = refusal::beepCount();
    QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, at);
    EXPECT_EQ(spin->Text(), q(u"1"));
    EXPECT_EQ(refusal::beepCount() - beeps, 1);
    clipboard->setText(QStringLiteral("2"), QClipboard::Selection);
    QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, at);
    EXPECT_EQ(spin->Text(), q(u"12"));
}

TEST_F(SpinEditTest, HasNoContextMenuToPasteWith) {
    bool menuShown = false;
    // A context menu may run an event loop of its own and hold up sendEvent below. This timer then
    // fires inside that loop, notes the menu and closes it, so the test fails instead of hanging.
    QTimer::singleShot(0, &window, [&menuShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    const QPoint at = spin->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, spin->mapToGlobal(at));
    QApplication::sendEvent(spin, &request);
    // Lets the timer fire if sendEvent returned at once, while menuShown, which it refers to,
    // still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(menuShown);
}

// The events carry only a commit string and no text in composition. As with pasting, "1x" is
// refused as a whole, including its digit.
TEST_F(SpinEditTest, InputMethodCommitsOnlyAcceptedCharacters) {
    start(0, 0, u"");
    QInputMethodEvent digits(QString(), {});
    digits.setCommitString(QStringLiteral("-7"));
    QApplication::sendEvent(spin, &digits);
    EXPECT_EQ(spin->Text(), q(u"-7"));

    const int beeps = refusal::beepCount();
    QInputMethodEvent letters(QString(), {});
    letters.setCommitString(QStringLiteral("1x"));
    QApplication::sendEvent(spin, &letters);
    EXPECT_EQ(spin->Text(), q(u"-7"));
    EXPECT_EQ(refusal::beepCount() - beeps, 1);
}

// --- Arrow buttons, held keys, the wheel ---

struct ArrowCase {
    const char* name;
    qint32 min;
    qint32 max;
    const char16_t* start;
    QStyle::SubControl arrow;
    Qt::KeyboardModifiers modifiers;
    const char16_t* shown;
};

class SpinEditArrows : public SpinEditTest, public ::testing::WithParamInterface<ArrowCase> {};

// The step is taken from the value as read and the result is then held to the range: Down from 9
// in 2..6 gives 8 and so 6, and Up from "-", which reads as 2, gives 3. At the ends of the 32-bit
// range the value must stay, not wrap round.
TEST_P(SpinEditArrows, ClickStepsByOneThroughTheLimit) {
    const ArrowCase& c = GetParam();
    start(c.min, c.max, c.start);
    const QRect arrow = arrowRect(spin, c.arrow);
    // An empty rectangle would mean that the style shows no such arrow, and the click would land
    // somewhere else.
    ASSERT_FALSE(arrow.isEmpty());
    QTest::mouseClick(spin, Qt::LeftButton, c.modifiers, arrow.center());
    EXPECT_EQ(spin->Text(), q(c.shown));
}

constexpr QStyle::SubControl up = QStyle::SC_SpinBoxUp;
constexpr QStyle::SubControl down = QStyle::SC_SpinBoxDown;

// Ctrl has a row because a plain Qt spin box takes steps of ten while it is held; this field is to
// stay at one.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SpinEditArrows,
    ::testing::Values(
        ArrowCase{"Up", 0, 0, u"5", up, Qt::NoModifier, u"6"},
        ArrowCase{"Down", 0, 0, u"5", down, Qt::NoModifier, u"4"},
        ArrowCase{"CtrlUpStillOne", 0, 0, u"5", up, Qt::ControlModifier, u"6"},
        ArrowCase{"UpAtMaximum", 2, 6, u"6", up, Qt::NoModifier, u"6"},
        ArrowCase{"DownAtMinimum", 2, 6, u"2", down, Qt::NoModifier, u"2"},
        ArrowCase{"DownFromAboveRange", 2, 6, u"9", down, Qt::NoModifier, u"6"},
        ArrowCase{"UpFromNonNumber", 2, 6, u"-", up, Qt::NoModifier, u"3"},
        ArrowCase{"UpAtInt32Max", 0, 0, u"2147483647", up, Qt::NoModifier, u"2147483647"},
        ArrowCase{"DownAtInt32Min", 0, 0, u"-2147483648", down, Qt::NoModifier, u"-2147483648"}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST_F(SpinEditTest, HeldArrowButtonRepeatsAfter400ThenEvery100Ms) {
    EXPECT_EQ(spin->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, spin),
              400);
    EXPECT_EQ(spin->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, spin), 100);
    // The bounds are still 0 and 0, so no limit stops the repeated steps.
    spin->SetValue(5);
    const QPoint arrow = arrowRect(spin, up).center();
    QTest::mousePress(spin, Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_EQ(spin->Value(), 6);
    // The press has made one step, so reaching 8 takes two repeats: one after the first delay and
    // one at the faster rate. The test is for 8 or more, as another step may come between two
    // looks at the value.
    EXPECT_TRUE(QTest::qWaitFor([this] { return spin->Value() >= 8; }));
    QTest::mouseRelease(spin, Qt::LeftButton, Qt::NoModifier, arrow);
}

TEST_F(SpinEditTest, HeldUpKeyRepeatsOnTheFieldsOwnTimer) {
    QTimer* timer = stepRepeatTimer();
    ASSERT_NE(timer, nullptr);
    spin->SetValue(5);
    // Pressed without a release, so the key counts as held. The first step comes with the press
    // itself, before the timer has fired.
    QTest::keyPress(window.windowHandle(), Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 6);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 400);
    // The keyboard's own repeat does not step while the timer paces the key.
    QTest::simulateEvent(window.windowHandle(), true, Qt::Key_Up, Qt::NoModifier, QString(), true);
    EXPECT_EQ(spin->Value(), 6);
    // Waits for the timer's first firing, after which the interval has gone from 400 down to 100
    // for the steps that follow.
    ASSERT_TRUE(QTest::qWaitFor([this] { return spin->Value() == 7; }));
    EXPECT_EQ(timer->interval(), 100);
    ASSERT_TRUE(QTest::qWaitFor([this] { return spin->Value() == 8; }));
    QTest::simulateEvent(window.windowHandle(), false, Qt::Key_Up, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(timer->isActive());  // an auto-repeated release is no release
    QTest::keyRelease(window.windowHandle(), Qt::Key_Up);
    EXPECT_FALSE(timer->isActive());
}

// Once the focus has moved, the release goes to the other field and the spin field does not see
// it. The loss of focus must therefore stop the timer, or the value would go on falling.
TEST_F(SpinEditTest, HeldDownKeyStopsWhenTheFocusLeaves) {
    QTimer* timer = stepRepeatTimer();
    ASSERT_NE(timer, nullptr);
    spin->SetValue(5);
    QTest::keyPress(window.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(spin->Value(), 4);
    EXPECT_TRUE(timer->isActive());
    other->setFocus();
    // Checked without running the event loop in between: the timer has to stop during the focus
    // change itself.
    EXPECT_FALSE(timer->isActive());
    QTest::keyRelease(window.windowHandle(), Qt::Key_Down);
}

// The field has the focus and gets the event directly, so neither can be why it does not step. An
// angle of 120 is one notch of an ordinary wheel, which moves a plain Qt spin box by one.
TEST_F(SpinEditTest, WheelDoesNotStep) {
    spin->SetValue(5);
    const QPointF at = spin->rect().center();
    QWheelEvent wheel(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    EXPECT_EQ(spin->Text(), q(u"5"));
}

// --- Switching windows ---

TEST_F(SpinEditTest, AnotherWindowDoesNotClampWhatWasTyped) {
    // Losing the focus to another window is not leaving the field: "9" stays, though the maximum
    // is 6, so the user can go on typing after coming back.
    start(2, 6, u"");
    typeText(&window, QStringLiteral("9"));
    QWidget elsewhere;
    elsewhere.resize(80, 40);
    ASSERT_TRUE(showAndActivate(&elsewhere));
    EXPECT_FALSE(spin->hasFocus());
    EXPECT_EQ(spin->Text(), q(u"9"));
    ASSERT_TRUE(showAndActivate(&window));
    // Qt gives the focus back to the field that had it when the window is active again. Only the
    // Tab that follows leaves the field within its window, and that turns "9" into "6".
    ASSERT_TRUE(spin->hasFocus());
    typeKey(&window, Qt::Key_Tab);
    EXPECT_EQ(spin->Text(), q(u"6"));
}

}  // namespace
