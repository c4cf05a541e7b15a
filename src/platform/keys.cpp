#include "keys.h"

#include <QKeyEvent>

namespace keys {

bool typesText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    // Qt's text fields insert a formatting character (a joiner, a direction
    // mark) whatever the modifiers: some keyboards type it with Ctrl+Shift.
    if (text.front().category() == QChar::Other_Format) {
        return true;
    }
    // Ctrl combinations are shortcuts, as in Qt's own text fields, even where
    // they carry a control character (Ctrl+A).
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    // The keys from Escape on edit and move with their control character; an
    // unknown key only brings text.
    if (text.front().category() == QChar::Other_Control) {
        return event->key() < Qt::Key_Escape || event->key() == Qt::Key_unknown;
    }
    return true;
}

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isPlainEnter(const QKeyEvent* event) {
    // The keypad's Enter comes with the keypad modifier; it is Enter all the same.
    return isEnter(event) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace keys
