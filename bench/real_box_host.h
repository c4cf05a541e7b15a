#pragma once

#include "platform/qtdialoghost.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <utility>

// Answers a real modal dialog with a key, from inside its own event loop, as
// soon as it is on screen: Enter, which presses its default button.
inline void answerNextModalWithEnter() {
    QTimer::singleShot(0, [] {
        QWidget* modal = nullptr;
        (void)QTest::qWaitFor([&] {
            modal = QApplication::activeModalWidget();
            return modal && modal->isVisible();
        });
        if (modal) {
            QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
        }
    });
}

// The program's real message boxes, each answered with Enter (Yes, the
// default); every file dialog is confirmed with one file without showing it.
class RealBoxHost : public DialogHost {
public:
    explicit RealBoxHost(QString fileName) : fileName_(std::move(fileName)) {}

    TModalResult showMessage(const MessageRequest& request) override {
        answerNextModalWithEnter();
        return real_.showMessage(request);
    }
    FileDialogAnswer showFileDialog(const FileDialogRequest& /*request*/) override {
        return {true, fileName_};
    }

private:
    QtDialogHost real_;
    QString fileName_;
};
