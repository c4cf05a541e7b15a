// The first floor of a start: the least Qt Widgets program with a window, a
// bare QWidget at the place and size of the program's start page.
#include "first_paint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setGeometry(startPageLeft, startPageTop, startPageWidth, startPageHeight);
    FirstPaintExit exitAtFirstPaint(&window, argc, argv);
    window.show();
    return QApplication::exec();
}
