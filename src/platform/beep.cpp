#include "beep.h"

#include <QApplication>

namespace feedback {
namespace {
int beeps = 0;
}  // namespace

void beep() {
    ++beeps;
    QApplication::beep();
}

int beepCount() { return beeps; }

}  // namespace feedback
