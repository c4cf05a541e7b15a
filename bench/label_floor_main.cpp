// The second floor of a start, that of any window that shows text: a window
// with one label and one line field in the default font, at the place and
// size of the program's start page.
#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setGeometry(startPageLeft, startPageTop, startPageWidth, startPageHeight);
    auto* label = new QLabel(QStringLiteral("Создать новый файл вопросов"), &window);
    label->move(8, 8);
    auto* field = new QLineEdit(&window);
    field->setGeometry(8, 40, 257, 21);
    FirstPaintExit exitAtFirstPaint(&window, argc, argv);
    window.show();
    return QApplication::exec();
}
