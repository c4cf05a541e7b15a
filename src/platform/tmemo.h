#pragma once

#include "platform/tcontrol.h"

#include <QPlainTextEdit>
#include <QStringList>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QTextBlock;
class QTextCursor;

// The multi-line text field of the question text: it wraps its text at its
// width and shows no scroll bars; Tab moves the focus on. Enter inserts a
// paragraph break and Shift+Enter a line break within the paragraph; neither
// reaches the form. Any other text with a non-field character (one that
// Windows-1251 lacks, a control character) is refused whole with a beep,
// whether typed, pasted, dropped or composed by an input method; so is an
// edit that would leave a paragraph longer than longestParagraph characters.
// A line that a reader of the question file cannot take as a line of the
// question (the picture marker "." or "./", or a score line) is taken as it is,
// with a note that the file will read back differently at that line.
class TMemo : public TWinControl<QPlainTextEdit> {
    Q_OBJECT
public:
    // The field lays out a paragraph whole at each change of it. For a
    // paragraph without a blank, which wraps anywhere, that takes time that
    // grows with the square of its length: some 20 ms at this many characters
    // (and 3 ms for text in words), 460 ms at 100,000; a longer paragraph
    // would hold the window at every key.
    static constexpr qsizetype longestParagraph = 20 * 1000;

    explicit TMemo(QWidget* parent);

    // The lines as the field displays them at its width, shown or not: one per
    // displayed line, a wrapped line keeping its blanks. The empty line after
    // a final line break is no line, so an empty field has none.
    QStringList Lines() const;
    void Clear() { clear(); }
    // "\n" separates paragraphs.
    void SetText(const QString& text) { setPlainText(text); }
    // Shows note at the caret as a refusal's note is shown, without the beep: for what the
    // author should know before typing on.
    void ShowNote(const QString& note);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QStringList linesOf(const QString& text) const;
    qreal lineWidth() const;
    void noticeMarkerLines(int position, int charsAdded);
    void lookForMarkerLines();
    QString markerLineIn(const QString& paragraph) const;
    bool keepsParagraphsShort(const QTextCursor& edit, QStringView inserted) const;
    bool keepsParagraphsShort(const QKeyEvent* event) const;

    // The stretch of the text changed and not yet looked at for marker lines;
    // -1: none.
    int changedFrom_ = -1;
    int changedTo_ = -1;
};
