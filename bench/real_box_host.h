#pragma once

#include "platform/qtdialoghost.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <utility>

// Answers a real modal dialog with a key, from inside its own event loop, as
// soon as it is on screen: Enter presses its default button, Esc its escape
// button.
inline void answerNextModalWith(Qt::Key key) {
    QTimer::singleShot(0, [key] {
        QWidget* modal = nullptr;
        (void)QTest::qWaitFor([&] {
            modal = QApplication::activeModalWidget();
            return modal && modal->isVisible();
        });
        if (modal) {
            QTest::keyClick(modal->windowHandle(), key);
        }
    });
}

inline void answerNextModalWithEnter() { answerNextModalWith(Qt::Key_Return); }

// The program's real message boxes, each answered with Enter (Yes, the
// default) unless another key is asked for the next one; every file dialog is
// confirmed with one file without showing it.
class RealBoxHost : public DialogHost {
public:
    explicit RealBoxHost(QString fileName) : fileName_(std::move(fileName)) {}

    // The key that answers the next box only.
    void answerNextWith(Qt::Key key) { nextKey_ = key; }

    TModalResult showMessage(const MessageRequest& request) override {
        answerNextModalWith(std::exchange(nextKey_, Qt::Key_Return));
        return real_.showMessage(request);
    }
    FileDialogAnswer showFileDialog(const FileDialogRequest& /*request*/) override {
        return {true, fileName_};
    }

private:
    QtDialogHost real_;
    QString fileName_;
    Qt::Key nextKey_ = Qt::Key_Return;
};
