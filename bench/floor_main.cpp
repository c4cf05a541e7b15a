// The floor of a start: the least Qt Widgets program with a window like the
// program's first page (a few labels and fields, a button), up to its first
// paint.
#include "first_paint.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    auto* layout = new QFormLayout(&window);
    layout->addRow(new QLabel(QStringLiteral("Choose where the questions go")));
    layout->addRow(QStringLiteral("File"), new QLineEdit);
    layout->addRow(QStringLiteral("Title"), new QLineEdit);
    layout->addRow(new QPushButton(QStringLiteral("Next")));
    window.resize(360, 120);
    FirstPaintExit exitAtFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
