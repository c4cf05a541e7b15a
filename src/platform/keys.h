#pragma once

class QKeyEvent;

// The key rules every component shares: which keys type text, and which key
// is Enter.
namespace keys {

// Whether a key brings a character into a text field, as opposed to an
// editing or a moving key (Backspace, Enter, Tab, arrows) or a Ctrl shortcut.
// A control character that a text key brings counts, so that the field can
// refuse it aloud where Qt's line edit would drop it without a word.
bool typesText(const QKeyEvent* event);

// Return, or Enter on the keypad, whatever the modifiers.
bool isEnter(const QKeyEvent* event);

// Enter pressed without a modifier: the one that presses a button.
bool isPlainEnter(const QKeyEvent* event);

}  // namespace keys
