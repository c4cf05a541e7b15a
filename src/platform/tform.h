#pragma once

#include "platform/dialoghost.h"
#include "platform/tevents.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// A form: one top-level window with a fixed single border. It keeps the
// focus and key rules of its components: the tab order, the default button,
// and "no component focused" (the form itself holds the focus then).
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(DialogHost& dialogs);

    DialogHost& Dialogs() const { return dialogs_; }

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // The position of the window's frame on the screen, as designed: moved
    // only as far as needed to keep the whole window on the screen's
    // available area, at this and at every later size.
    void SetPosition(int left, int top);

    // Outer sizes include the window frame; the client area is what is inside.
    int OuterWidth() const;
    int OuterHeight() const;
    void SetOuterWidth(int width);
    void SetOuterHeight(int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientSize(int width, int height);
    void SetClientHeight(int height);
    // The font of the form definition, which its components take unless given their own: its
    // name and character height in pixels, as designed.
    void SetFont(const QString& name, int height);
    QMargins FrameMargins() const;
    // Where the frame that the window system reports comes from: null margins
    // while it reports none. The real window's own by default.
    void SetFrameSource(std::function<QMargins()> source) { frameSource_ = std::move(source); }

    // Pressed by Enter where the focused component has no use for it.
    void SetDefaultButton(QAbstractButton* button) { defaultButton_ = button; }
    // Asks the window to close; the event loop ends once the running handler
    // has returned.
    void Close() { close(); }

    TNotifyEvent OnCreate;
    // Asked whenever the window is about to close; false keeps it open.
    std::function<bool()> OnCloseQuery;
    // Runs once the window has been hidden (closing hides it), after the
    // handler that hid it has returned.
    TNotifyEvent OnHide;

    // Runs OnCreate; called once the form and its components are built.
    void DoCreate() { fire(OnCreate, this); }
    // Runs an event handler, showing in the default error box what escapes it.
    void HandleEvent(const std::function<void()>& handler);
    // The default error box: the error icon, one OK button, the program's name.
    void ShowException(const QString& message);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A size as it was set: of the whole window or of its client area. Outer
    // sizes are set again once the window system reports its frame.
    struct Extent {
        int value;
        bool outer;
    };

    void applySize();
    void keepOnScreen();
    void pressDefaultButton();

    Extent width_{0, false};
    Extent height_{0, false};

    DialogHost& dialogs_;
    std::function<QMargins()> frameSource_;
    QPointer<QAbstractButton> defaultButton_;
    bool shownBefore_ = false;
    std::optional<QPoint> designedPosition_;
};

// Builds a form of class F and runs its creation handler before it is shown.
template <class F>
std::unique_ptr<F> CreateForm(DialogHost& dialogs) {
    auto form = std::make_unique<F>(dialogs);
    form->DoCreate();
    return form;
}
