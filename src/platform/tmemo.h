#pragma once

#include "platform/tcontrol.h"

#include <QPlainTextEdit>
#include <QStringList>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QTextBlock;

// The multi-line text field of the question text: it wraps its text at its
// width and shows no scroll bars; Tab moves the focus on. Enter inserts a
// paragraph break and Shift+Enter a line break within the paragraph; neither
// reaches the form. Any other text with a non-field character (one that
// Windows-1251 lacks, a control character) is refused whole with a beep,
// whether typed, pasted, dropped or composed by an input method.
class TMemo : public TWinControl<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent);

    // The lines as the field displays them at its width, shown or not: one per
    // displayed line, a wrapped line keeping its blanks. The empty line after
    // a final line break is no line, so an empty field has none.
    QStringList Lines() const;
    void Clear() { clear(); }
    // "\n" separates paragraphs.
    void SetText(const QString& text) { setPlainText(text); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    qreal lineWidth() const;
    void appendDisplayedLines(const QTextBlock& block, qreal width, QStringList* lines) const;
};
