#include "questionlayout.h"

#include "designfont.h"

#include <QFontMetricsF>
#include <QString>
#include <QTextLayout>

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

// One text layout pass over a paragraph, set up as a plain text field's
// document layout sets up the paragraph's own layout.
void appendDisplayedLines(const QString& paragraph, const Field& field, QStringList* lines) {
    qreal width = field.width;
    if (field.option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators) {
        width -= QFontMetricsF(field.font).horizontalAdvance(QChar(0x21B5));
    }
    QTextLayout layout(paragraph, field.font, field.device);
    layout.setTextOption(field.option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines->append(textOfLine(paragraph, line));
    }
    layout.endLayout();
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
