#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Shows a top-level widget, waits until it is exposed and makes it the active
// window, as a window manager would.
inline bool showAndActivate(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        return false;
    }
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Types a key as a person does: to the window, which routes it to the focus.
inline void typeKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Types text one character at a time; a character beyond the basic plane
// (an emoji) is one key, as a keyboard or an input method sends it.
inline void typeText(QWidget* window, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown,
                            text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}
