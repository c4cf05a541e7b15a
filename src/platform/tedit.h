#pragma once

#include "platform/tcontrol.h"

#include <QLineEdit>

class QKeyEvent;

// A single-line text field. It holds only what the question file can hold: a
// text that has a non-field character (one that Windows-1251 lacks, a control
// character, a line break) is refused whole with a beep, whether typed,
// pasted, dropped or composed by an input method; so is an edit that would make
// it longer than longestText. Enter is left to the form, which presses its
// default button.
class TEdit : public TWinControl<QLineEdit> {
    Q_OBJECT
public:
    // The field lays out its whole line at each change: some 0.9 ms per 1,000
    // characters, so a longer text would hold the window at every key. An edit
    // that would make it longer is refused whole with a beep and a note.
    static constexpr qsizetype longestText = 20 * 1000;

    explicit TEdit(QWidget* parent);

    QString Text() const { return text(); }
    // For the program's own texts; a refusal here would be no author's doing,
    // so it does not beep.
    void SetText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool settingText_ = false;
};
