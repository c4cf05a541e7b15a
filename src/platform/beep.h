#pragma once

class QString;
class QWidget;

// The beep with which a component refuses a key or a paste. The count lets a
// test see that a refusal was signalled.
namespace feedback {

void beep();
int beepCount();

// Refuses what the author typed, pasted or dropped into field: the beep, and
// the note at the field's caret that says what was refused (see
// refusalnote.h); an empty note only beeps.
void refuse(QWidget* field, const QString& note);

}  // namespace feedback
