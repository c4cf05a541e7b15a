/*
 * Builds the icon from the desktop theme or the embedded pictures, and sets it application-wide
 * from a zero timer that a window's first paint event starts.
 */
#include "programicon.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class IconAfterFirstPaint : public QObject {
public:
    // The window owns this object as its parent, so closing down before any paint leaks nothing.
    explicit IconAfterFirstPaint(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Later paints must not queue a second timer before this object is deleted.
            watched->removeEventFilter(this);
            // Once the paint, which began with the window itself, is done.
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(programIcon());
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QIcon programIcon() {
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128}) {
        builtIn.addFile(QStringLiteral(":/icons/tstwriter-%1.png").arg(size), QSize(size, size));
    }
    return QIcon::fromTheme(QStringLiteral("tstwriter"), builtIn);
}

void setProgramIconAfterFirstPaint(QWidget* window) { new IconAfterFirstPaint(window); }
