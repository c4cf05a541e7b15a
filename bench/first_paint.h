#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Marks the end of a window's first whole paint: the window and all its
// children, which Qt paints in one pass after the window's own paint event,
// so the moment is taken at the next turn of the event loop. Then it writes
// to standard output that moment, in nanoseconds on the monotonic clock,
// which the process that started this one shares, and ends the event loop;
// with "--stay" among the arguments the window stays until it is killed, for
// an outside X client to watch.
class FirstPaintExit : public QObject {
public:
    FirstPaintExit(QWidget* window, int argc, char** argv);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void painted() const;

    QWidget* window_;
    bool stay_ = false;
    bool painted_ = false;
};

// Where the floors' windows go and their client size: those of the
// program's start page.
constexpr int startPageLeft = 290;
constexpr int startPageTop = 199;
constexpr int startPageWidth = 352;
constexpr int startPageHeight = 90;
