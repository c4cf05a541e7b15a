/*
 * Sounds each beep and counts it; a refusal also shows a note.
 */
#include "beep.h"

#include "platform/refusalnote.h"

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

void refuse(QWidget* field, const QString& note) {
    // Goes through beep(), so beepCount() rises by one for a refusal too.
    beep();
    refusalnote::show(field, note);
}

}  // namespace feedback
