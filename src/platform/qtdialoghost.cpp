#include "qtdialoghost.h"

#include "platform/openfiledialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <map>

namespace {

// A message box that places itself in the middle of the screen, whatever
// window is active. A window manager frames the box only after it is shown,
// so it is placed again once its frame is known: then the framed box is in
// the middle. A box shown before any other window of the program learns its
// frame only when it is activated.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Esc and the frame's close button close the box with no button chosen.
    void closeWithoutAnswer() { withoutAnswer_ = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (withoutAnswer_ && event->matches(QKeySequence::Cancel)) {
            done(0);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        if (withoutAnswer_) {
            QDialog::closeEvent(event);  // no escape button is taken
            return;
        }
        QMessageBox::closeEvent(event);
    }

    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
            type == QEvent::WindowActivate) {
            centreFrame();
        }
        return handled;
    }

private:
    // Places the box for its size and the frame the window system reports
    // (none on a bare X server), only when either has changed since it was
    // last placed: the author may still move it afterwards.
    void centreFrame() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QWindow* window = windowHandle();
        if (!screen || !window || !isVisible()) {
            return;
        }
        const QMargins frame = window->frameMargins();
        const QSize framed = size().grownBy(frame);
        if (framed == centredFrame_ && frame == centredMargins_) {
            return;
        }
        centredFrame_ = framed;
        centredMargins_ = frame;
        const QRect area = screen->availableGeometry();
        const QSize room = area.size() - framed;
        window->setFramePosition(area.topLeft() + QPoint(room.width() / 2, room.height() / 2));
    }

    QSize centredFrame_;
    QMargins centredMargins_;
    bool withoutAnswer_ = false;
};

QMessageBox::Icon iconOf(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtError:
            return QMessageBox::Critical;
        case TMsgDlgType::mtInformation:
            return QMessageBox::Information;
        case TMsgDlgType::mtConfirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonFace {
    QString caption;
    QMessageBox::ButtonRole role;
    TModalResult result;
};

ButtonFace faceOf(TMsgDlgBtn button) {
    switch (button) {
        case TMsgDlgBtn::mbOK:
            return {QStringLiteral("OK"), QMessageBox::AcceptRole, TModalResult::mrOk};
        case TMsgDlgBtn::mbYes:
            return {QStringLiteral("&Yes"), QMessageBox::YesRole, TModalResult::mrYes};
        case TMsgDlgBtn::mbNo:
            return {QStringLiteral("&No"), QMessageBox::NoRole, TModalResult::mrNo};
        case TMsgDlgBtn::mbCancel:
            return {QStringLiteral("Cancel"), QMessageBox::RejectRole, TModalResult::mrCancel};
    }
    return {};
}

// Esc takes Cancel where there is one, else No, else the single OK.
TMsgDlgBtn escapeButtonOf(const QList<TMsgDlgBtn>& buttons) {
    for (TMsgDlgBtn preferred : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}) {
        if (buttons.contains(preferred)) {
            return preferred;
        }
    }
    return buttons.isEmpty() ? TMsgDlgBtn::mbOK : buttons.back();
}

// Gives the focus back to the window that was active before a dialog: without
// a window manager (Xvfb) nothing else would.
class ReactivateAfter {
public:
    ReactivateAfter() : window_(QApplication::activeWindow()) {}
    ~ReactivateAfter() {
        if (window_ && window_->isVisible()) {
            window_->activateWindow();
        }
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

TModalResult QtDialogHost::showMessage(const MessageRequest& request) {
    const ReactivateAfter reactivate;
    CentredMessageBox box(iconOf(request.kind), request.title, request.text);
    // An error's text may hold a path like "~/<b>x</b>": shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    std::map<QAbstractButton*, TModalResult> results;
    const bool answersNothing = request.escape == TEscape::answersNothing;
    if (answersNothing) {
        box.closeWithoutAnswer();
    }
    const TMsgDlgBtn escape = escapeButtonOf(request.buttons);
    for (TMsgDlgBtn button : request.buttons) {
        const ButtonFace face = faceOf(button);
        QPushButton* added = box.addButton(face.caption, face.role);
        results[added] = face.result;
        if (button == request.buttons.front()) {
            box.setDefaultButton(added);
        }
        if (button == escape && !answersNothing) {
            box.setEscapeButton(added);
        }
    }
    box.exec();
    const auto chosen = results.find(box.clickedButton());
    return chosen == results.end() ? TModalResult::mrNone : chosen->second;
}

FileDialogAnswer QtDialogHost::showFileDialog(const FileDialogRequest& request) {
    const ReactivateAfter reactivate;
    OpenFileDialog dialog(request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {true, dialog.selectedFiles().first()};
}
