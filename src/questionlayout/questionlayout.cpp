#include "questionlayout.h"

#include "designfont.h"

#include <QFontMetricsF>
#include <QString>
#include <QTextLayout>

#include <vector>

namespace questionlayout {
namespace {

// The width the question field gives a line: its 417 pixels less the frame
// that the window's style draws and the document margin (4), on either side.
constexpr qreal questionFieldWidth = 417 - 2 * windowStyleFrame - 2 * 4;

QString textOfLine(const QString& paragraph, const QTextLine& line) {
    QString text = paragraph.mid(line.textStart(), line.textLength());
    // A line break ends its displayed line and is no part of its text.
    if (text.endsWith(QChar::LineSeparator)) {
        text.chop(1);
    }
    return text;
}

// One text layout pass over a text, set up as a plain text field's document
// layout sets up the paragraph's own layout: its displayed lines and where
// each begins.
void layOut(const QString& text, const Field& field, QStringList* lines,
            std::vector<qsizetype>* starts) {
    qreal width = field.width;
    if (field.option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators) {
        width -= QFontMetricsF(field.font).horizontalAdvance(QChar(0x21B5));
    }
    QTextLayout layout(text, field.font, field.device);
    layout.setTextOption(field.option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines->append(textOfLine(text, line));
        starts->push_back(line.textStart());
    }
    layout.endLayout();
}

// Text laid out in pieces of this many characters at a time, where a
// paragraph is longer than two of them.
constexpr qsizetype piece = 1024;

// The displayed lines of a paragraph. To find where a line breaks, the layout
// reads on to the next place where it may break: in a word longer than a
// line that is the end of the word, for every line again, so a paragraph of
// one long word would take time that grows with the square of its length.
// A long paragraph is therefore laid out a piece at a time. Every line of a
// piece but its last breaks where the whole paragraph breaks: it was full
// before the piece's end, and the text beyond only adds to what would not
// fit. The next piece begins where that last line begins.
void appendDisplayedLines(const QString& paragraph, const Field& field, QStringList* lines) {
    qsizetype start = 0;
    qsizetype size = piece;
    while (true) {
        QStringList partLines;
        std::vector<qsizetype> starts;
        if (paragraph.size() - start <= 2 * size) {
            layOut(start == 0 ? paragraph : paragraph.mid(start), field, &partLines, &starts);
            lines->append(partLines);
            return;
        }
        layOut(paragraph.mid(start, size), field, &partLines, &starts);
        if (partLines.size() < 2) {
            size *= 2;  // a piece that fits on one line tells nothing yet
            continue;
        }
        partLines.removeLast();
        lines->append(partLines);
        start += starts.back();
        size = piece;
    }
}

}  // namespace

Field questionField() {
    Field field;
    field.font = designFont(QStringLiteral("MS Sans Serif"), 11);  // the form's, which it keeps
    field.width = questionFieldWidth;
    field.option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    field.option.setTabStopDistance(80);  // a plain text field's
    return field;
}

QStringList lines(const QString& text) { return lines(text, questionField()); }

QStringList lines(const QString& text, const Field& field) {
    QStringList displayed;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        appendDisplayedLines(text.mid(start, end < 0 ? -1 : end - start), field, &displayed);
        if (end < 0) {
            break;
        }
        start = end + 1;
    }
    // The last displayed line is empty only after a final line break, or for
    // an empty text: it is only the place for the text still to come.
    if (!displayed.isEmpty() && displayed.last().isEmpty()) {
        displayed.removeLast();
    }
    return displayed;
}

}  // namespace questionlayout
