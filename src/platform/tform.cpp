#include "tform.h"

#include "platform/keys.h"
#include "platform/taborder.h"
#include "platform/texception.h"
#include "questionlayout/designfont.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
// The frame of the window system the program was designed on, used where the
// window system reports none (offscreen, or no window manager yet).
constexpr QMargins designFrame(4, 26, 4, 4);

// The frame of a window as the window system reports it; null where there is
// none yet.
QMargins reportedFrame(const QWindow* window) {
    // The offscreen platform reports a frame of its own invention.
    const bool realWindowSystem = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (realWindowSystem && window && window->isExposed()) {
        return window->frameMargins();
    }
    return {};
}

// The default error box's title: the program file's name, as the build makes
// it and the author starts it.
constexpr auto programFileName = "tstwriter";
}  // namespace

void fire(const TNotifyEvent& handler, QWidget* sender) {
    if (!handler) {
        return;
    }
    if (auto* form = qobject_cast<TForm*>(sender->window())) {
        form->HandleEvent([&] { handler(sender); });
    } else {
        handler(sender);
    }
}

TForm::TForm(DialogHost& dialogs)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      frameSource_([this] { return reportedFrame(windowHandle()); }) {
    // With no component focused the form itself holds the focus, so that
    // Enter still reaches it; it takes it only then, never from a click on
    // its background, a label or a panel, which leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
}

QMargins TForm::FrameMargins() const {
    const QMargins reported = frameSource_ ? frameSource_() : QMargins();
    return reported.isNull() ? designFrame : reported;
}

int TForm::OuterWidth() const {
    const QMargins frame = FrameMargins();
    return width() + frame.left() + frame.right();
}

int TForm::OuterHeight() const {
    const QMargins frame = FrameMargins();
    return height() + frame.top() + frame.bottom();
}

void TForm::SetOuterWidth(int width) {
    width_ = {width, true};
    applySize();
}

void TForm::SetOuterHeight(int height) {
    height_ = {height, true};
    applySize();
}

void TForm::SetClientSize(int width, int height) {
    width_ = {width, false};
    height_ = {height, false};
    applySize();
}

void TForm::SetClientHeight(int height) {
    height_ = {height, false};
    applySize();
}

void TForm::SetFont(const QString& name, int height) { setFont(designFont(name, height)); }

void TForm::applySize() {
    const QMargins frame = FrameMargins();
    const int clientWidth =
        width_.outer ? width_.value - frame.left() - frame.right() : width_.value;
    const int clientHeight =
        height_.outer ? height_.value - frame.top() - frame.bottom() : height_.value;
    setFixedSize(clientWidth, clientHeight);  // a single border: the author cannot drag the size
    keepOnScreen();
}

void TForm::SetPosition(int left, int top) {
    designedPosition_ = QPoint(left, top);
    keepOnScreen();
}

void TForm::keepOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!designedPosition_ || !screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize outer = size().grownBy(FrameMargins());
    // Where the window is larger than the area, its top left corner stays on it.
    const int left = std::max(
        area.left(), std::min(designedPosition_->x(), area.left() + area.width() - outer.width()));
    const int top = std::max(
        area.top(), std::min(designedPosition_->y(), area.top() + area.height() - outer.height()));
    move(left, top);
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // A component hidden while the window was inactive (behind a dialog)
        // still holds the window's focus; Qt would pass it on to the next one.
        if (QWidget* focused = focusWidget(); focused && !focused->isVisibleTo(this)) {
            setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        applySize();  // the frame may be known only now
    }
    return QWidget::event(event);
}

void TForm::HandleEvent(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Exception& error) {
        ShowException(error.Message());
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    }
}

void TForm::ShowException(const QString& message) {
    MessageRequest request;
    request.kind = TMsgDlgType::mtError;
    request.title = exceptionTitle(QString::fromLatin1(programFileName));
    request.text = exceptionText(message);
    request.buttons = {TMsgDlgBtn::mbOK};
    dialogs_.showMessage(request);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    if (keys::isPlainEnter(event)) {
        pressDefaultButton();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        return;  // the form has no cancel button
    }
    QWidget::keyPressEvent(event);
}

void TForm::pressDefaultButton() {
    if (defaultButton_ && taborder::canFocus(defaultButton_)) {
        defaultButton_->click();
    }
}

void TForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (OnCloseQuery) {
        canClose = false;  // an error in the query keeps the window and its work
        HandleEvent([&] { canClose = OnCloseQuery(); });
    }
    if (canClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (OnHide) {
        QMetaObject::invokeMethod(
            this, [this] { fire(OnHide, this); }, Qt::QueuedConnection);
    }
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownBefore_) {
        shownBefore_ = true;
        if (QWidget* first = taborder::findNext(this, nullptr, true, true, true)) {
            first->setFocus(Qt::OtherFocusReason);
        }
    }
}

bool TForm::focusNextPrevChild(bool next) {
    QWidget* current = focusWidget();
    // Qt calls this when the focused component is being hidden; then no
    // component is to have the focus.
    if (current && current != this && !current->isVisibleTo(this)) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (QWidget* target = taborder::findNext(this, current, next, true, true)) {
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return true;
}
