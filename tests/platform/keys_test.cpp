/*
 * Checks the rules that sort key presses into those that type text and those that are Enter, with
 * or without modifiers. Each row describes one key event; the test builds it directly, without a
 * window, and asks all three functions about it.
 */
#include "platform/keys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Qt::StringLiterals;

// The expected answers are independent of the text being empty or not: Backspace and Return carry
// a control character yet type nothing. An Enter is plain without Shift or Ctrl; the keypad
// modifier does not count against it.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool typesText;
    bool isEnter;
    bool isPlainEnter;
};

// Makes GoogleTest print the row's name instead of its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyRules : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRules, TellTextFromEditingKeysAndKnowEnter) {
    const KeyCase& c = GetParam();
    // Key, modifiers and text are all given, since none settles the matter alone. Ctrl+A carries
    // U+0001 and types nothing, while Ctrl+Alt+E carrying "€", as AltGr sends it, does type.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
    EXPECT_EQ(keys::typesText(&event), c.typesText);
    EXPECT_EQ(keys::isEnter(&event), c.isEnter);
    EXPECT_EQ(keys::isPlainEnter(&event), c.isPlainEnter);
}

// Short names keep each row of the table on one line.
constexpr auto none = Qt::NoModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto keypad = Qt::KeypadModifier;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, KeyRules, ::testing::Values(
    KeyCase{"Letter", Qt::Key_A, none, u"a"_s, true, false, false},
    KeyCase{"ShiftLetter", Qt::Key_A, shift, u"A"_s, true, false, false},
    KeyCase{"Cyrillic", 0x0431, none, u"б"_s, true, false, false},
    KeyCase{"AltLetter", Qt::Key_A, Qt::AltModifier, u"a"_s, true, false, false},
    KeyCase{"AltGrLetter", Qt::Key_E, ctrl | Qt::AltModifier, u"€"_s, true, false, false},
    KeyCase{"Space", Qt::Key_Space, none, u" "_s, true, false, false},
    KeyCase{"KeypadDigit", Qt::Key_5, keypad, u"5"_s, true, false, false},
    KeyCase{"UnknownKeyWithText", Qt::Key_unknown, none, u"ж"_s, true, false, false},
    KeyCase{"ControlCharacterOfATextKey", Qt::Key_A, none, u"\u0007"_s, true, false, false},
    KeyCase{"ControlCharacterOfAnUnknownKey", Qt::Key_unknown, none, u"\u0007"_s, true, false, false},
    KeyCase{"CtrlShortcut", Qt::Key_A, ctrl, u"\u0001"_s, false, false, false},
    KeyCase{"CtrlShiftShortcut", Qt::Key_Z, ctrl | shift, u"\u001a"_s, false, false, false},
    KeyCase{"FormattingCharacterWithCtrlShift", Qt::Key_unknown, ctrl | shift, u"\u200c"_s, true, false, false},
    KeyCase{"NoText", Qt::Key_Shift, shift, QString(), false, false, false},
    KeyCase{"Left", Qt::Key_Left, none, QString(), false, false, false},
    KeyCase{"Backspace", Qt::Key_Backspace, none, u"\b"_s, false, false, false},
    KeyCase{"Tab", Qt::Key_Tab, none, u"\t"_s, false, false, false},
    KeyCase{"Delete", Qt::Key_Delete, none, u"\u007f"_s, false, false, false},
    KeyCase{"Escape", Qt::Key_Escape, none, u"\u001b"_s, false, false, false},
    KeyCase{"Return", Qt::Key_Return, none, u"\r"_s, false, true, true},
    KeyCase{"KeypadEnter", Qt::Key_Enter, keypad, u"\r"_s, false, true, true},
    KeyCase{"ShiftReturn", Qt::Key_Return, shift, u"\r"_s, false, true, false},
    KeyCase{"CtrlReturn", Qt::Key_Return, ctrl, u"\r"_s, false, true, false},
    KeyCase{"ShiftKeypadEnter", Qt::Key_Enter, shift | keypad, u"\r"_s, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
