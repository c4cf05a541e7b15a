#include "first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <ctime>

FirstPaintExit::FirstPaintExit(QWidget* window, int argc, char** argv) : window_(window) {
    for (int i = 1; i < argc; ++i) {
        stay_ = stay_ || std::strcmp(argv[i], "--stay") == 0;
    }
    // On the application, so that this filter sees the window's paint before
    // any filter of the window's own (the program sets its icon once the
    // first paint is done, from a filter of its own): the mark's timer is
    // then queued first, and nothing the program does after the paint is
    // counted.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        QTimer::singleShot(0, this, [this] { painted(); });
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintExit::painted() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    if (!stay_) {
        QCoreApplication::exit(0);
    }
}
