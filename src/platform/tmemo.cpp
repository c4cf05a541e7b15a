#include "tmemo.h"

#include "platform/keys.h"
#include "platform/refusal.h"
#include "questionfile/codepage.h"
#include "questionfile/recordlines.h"
#include "questionlayout/questionlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <climits>
#include <optional>

namespace {

// The text as the field takes it in: "\r\n", a lone "\r" and U+2029 become one
// paragraph break ("\n"), U+2028 stays a line break within the paragraph.
// Nothing when any other character is no field character.
std::optional<QString> fieldText(QStringView text) {
    QString taken;
    QString withoutBreaks;
    taken.reserve(text.size());
    withoutBreaks.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            taken += u'\n';
            continue;
        }
        taken += c;
        if (c != QChar::LineSeparator) {
            withoutBreaks += c;
        }
    }
    // One conversion for the whole text, not one per character.
    if (!codepage::isFieldText(withoutBreaks)) {
        return std::nullopt;
    }
    return taken;
}

// The field takes line breaks; the note names only what the file cannot hold.
QString refusalNote(QStringView text) {
    return refusal::notInFile(
        text, [](char32_t c) { return codepage::isLineBreak(c) || codepage::isFieldCharacter(c); });
}

// Why an edit that would make a paragraph too long is refused.
QString paragraphTooLongNote() {
    return QStringLiteral("Абзац вопроса не может быть длиннее %1 символов")
        .arg(TMemo::longestParagraph);
}

// A line that a reader of the file takes for a marker wherever a question's
// text may go on: it cuts the question short there, or breaks the record.
bool isMarkerLine(QStringView line) {
    return questionfile::isPictureMarker(line) || questionfile::isScoreLine(line);
}

// The longest marker line: a score line's prefix, "-" and ten digits.
constexpr qsizetype longestMarkerLine = 12;

// How long one look for marker lines may hold the event loop.
constexpr qint64 lookingMs = 10;

// Nothing is refused: the file gets the line as the author typed it, and the
// author learns at once what a reader will make of it.
QString markerLineNote(const QString& line) {
    const QString like = questionfile::isPictureMarker(QStringView(line))
                             ? QStringLiteral("с меткой рисунка")
                             : QStringLiteral("со строкой балла");
    return QStringLiteral(
               "Строка «%1» совпадает %2: она будет записана в файл как есть, но файл вопросов "
               "будет прочитан в этой строке иначе")
        .arg(line, like);
}

}  // namespace

TMemo::TMemo(QWidget* parent) : TWinControl<QPlainTextEdit>(parent) {
    setLineWrapMode(WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*charsRemoved*/, int charsAdded) {
                noticeMarkerLines(position, charsAdded);
            });
}

// The lines come from the layout that the command-line tool shares, with
// this field's own font, width and text option, so that the file gets the
// lines the author sees.
void TMemo::ShowNote(const QString& note) { refusal::show(this, note); }

QStringList TMemo::Lines() const {
    const QTextDocument* doc = document();
    QString text;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin()) {
            text += u'\n';
        }
        // The block's text keeps a line break (U+2028), which toPlainText() would turn into "\n".
        text += block.text();
    }
    return linesOf(text);
}

QStringList TMemo::linesOf(const QString& text) const {
    const QTextDocument* doc = document();
    questionlayout::Field field;
    field.font = doc->defaultFont();
    field.width = lineWidth();
    field.option = doc->defaultTextOption();
    field.device = doc->documentLayout()->paintDevice();
    return questionlayout::lines(text, field);
}

// Notes where an edit changed the text; the paragraphs it touched are looked
// at once the edits of this turn of the event loop are done, as they then
// stand, and the note stands below the caret where the edits left it.
void TMemo::noticeMarkerLines(int position, int charsAdded) {
    const bool queued = changedFrom_ >= 0;
    changedFrom_ = queued ? std::min(changedFrom_, position) : position;
    changedTo_ = queued ? std::max(changedTo_, position + charsAdded) : position + charsAdded;
    if (!queued) {
        QTimer::singleShot(0, this, &TMemo::lookForMarkerLines);
    }
}

// The paragraphs changed, a few milliseconds' worth at a time, so that a
// large paste never holds the window: the rest waits for the next turn.
void TMemo::lookForMarkerLines() {
    if (!isVisible()) {
        changedFrom_ = -1;
        return;
    }
    QElapsedTimer spent;
    spent.start();
    const QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(std::min(changedFrom_, doc->characterCount() - 1));
    for (; block.isValid() && block.position() <= changedTo_; block = block.next()) {
        if (spent.elapsed() >= lookingMs) {
            changedFrom_ = block.position();
            QTimer::singleShot(0, this, &TMemo::lookForMarkerLines);
            return;
        }
        const QString line = markerLineIn(block.text());
        if (!line.isEmpty()) {
            changedFrom_ = -1;
            refusal::show(this, markerLineNote(line));
            return;
        }
    }
    changedFrom_ = -1;
}

// The first displayed line of the paragraph that is a marker line; empty when
// none is. A line as short as a marker line is one displayed line; a longer
// one is laid out as the field wraps it, where it holds "." or "," at all.
QString TMemo::markerLineIn(const QString& paragraph) const {
    for (const QStringView segment : QStringView(paragraph).split(QChar::LineSeparator)) {
        if (segment.size() <= longestMarkerLine) {
            if (isMarkerLine(segment)) {
                return segment.toString();
            }
            continue;
        }
        if (!segment.contains(u'.') && !segment.contains(u',')) {
            continue;
        }
        for (const QString& line : linesOf(segment.toString())) {
            if (isMarkerLine(line)) {
                return line;
            }
        }
    }
    return {};
}

// The width the field's document layout (QPlainTextDocumentLayout) gives each
// line: the viewport's width less the document margin on either side. The
// viewport gets its size only when the field is first shown, so its width is
// taken from the frame, as QAbstractScrollArea lays it out.
qreal TMemo::lineWidth() const {
    ensurePolished();
    const QMargins margins = viewportMargins();
    const int viewportWidth = contentsRect().width() - margins.left() - margins.right();
    // A field without room does not wrap at all, as the document layout does.
    const qreal width = viewportWidth > 0 ? viewportWidth : qreal(INT_MAX);
    return width - 2 * document()->documentMargin();
}

// Whether replacing the edit's selection by inserted ("\n" between
// paragraphs) leaves every paragraph it makes within the bound. The
// paragraphs it does not touch were within it already.
bool TMemo::keepsParagraphsShort(const QTextCursor& edit, QStringView inserted) const {
    const QTextBlock first = document()->findBlock(edit.selectionStart());
    const QTextBlock last = document()->findBlock(edit.selectionEnd());
    qsizetype length = edit.selectionStart() - first.position();
    for (const QChar c : inserted) {
        if (c != u'\n') {
            ++length;
        } else if (length > longestParagraph) {
            return false;
        } else {
            length = 0;
        }
    }
    // The rest of the last paragraph, less its paragraph break.
    length += last.position() + last.length() - 1 - edit.selectionEnd();
    return length <= longestParagraph;
}

// The keys that change the text without a paste: typed text replaces the
// selection, and a deletion can join two paragraphs into one. Every other key
// (a move, Enter, which splits a paragraph) is taken, even in a paragraph that
// the program made longer than the bound.
bool TMemo::keepsParagraphsShort(const QKeyEvent* event) const {
    QTextCursor edit = textCursor();
    if (keys::typesText(event)) {
        return keepsParagraphsShort(edit, event->text());
    }
    const bool deletes = event->matches(QKeySequence::Delete) ||
                         event->matches(QKeySequence::DeleteEndOfWord) ||
                         event->matches(QKeySequence::DeleteStartOfWord) ||
                         event->matches(QKeySequence::Cut) || event->key() == Qt::Key_Backspace;
    if (!deletes) {
        return true;
    }
    // As the field deletes without a selection: a character or a word.
    if (!edit.hasSelection()) {
        if (event->matches(QKeySequence::Delete)) {
            edit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
            edit.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
            edit.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        } else if (event->key() == Qt::Key_Backspace) {
            edit.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        }
    }
    // A deletion within one paragraph only shortens it.
    const QTextDocument* doc = document();
    return doc->findBlock(edit.selectionStart()) == doc->findBlock(edit.selectionEnd()) ||
           keepsParagraphsShort(edit, {});
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const bool typesRefused = keys::typesText(event) && !codepage::isFieldText(event->text());
    if (typesRefused || !keepsParagraphsShort(event)) {
        refusal::refuse(this,
                        typesRefused ? refusal::notInFile(event->text()) : paragraphTooLongNote());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // Enter belongs to the question text, never to the form's default button.
    if (keys::isEnter(event)) {
        event->accept();
    }
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    std::optional<QString> taken = fieldText(commit);
    const bool tooLong = taken && !keepsParagraphsShort(textCursor(), *taken);
    if (tooLong) {
        taken.reset();
    }
    if (commit.isEmpty() || taken == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    if (!taken) {
        refusal::refuse(this, tooLong ? paragraphTooLongNote() : refusalNote(commit));
    }
    // The composition goes on; only the committed text is refused or taken in.
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    if (taken) {
        changed.setCommitString(*taken, event->replacementStart(), event->replacementLength());
    }
    QPlainTextEdit::inputMethodEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

// Both paste and drop come here.
void TMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) {
        return;  // the field takes plain text only
    }
    const std::optional<QString> taken = fieldText(source->text());
    if (!taken) {
        refusal::refuse(this, refusalNote(source->text()));
        return;
    }
    if (!keepsParagraphsShort(textCursor(), *taken)) {
        refusal::refuse(this, paragraphTooLongNote());
        return;
    }
    QMimeData plain;
    plain.setText(*taken);
    QPlainTextEdit::insertFromMimeData(&plain);
}
