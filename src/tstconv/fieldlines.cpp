#include "fieldlines.h"

#include "questionfile/codepage.h"
#include "questionlayout/questionlayout.h"

#include <QFontMetricsF>

namespace tstconv {
namespace {

// What kerning and shaping may add to the sum of the characters' own widths,
// with room to spare.
constexpr qreal margin = 12;

}  // namespace

FieldLines::FieldLines() {
    const questionlayout::Field field = questionlayout::questionField();
    width_ = field.width;
    const QFontMetricsF metrics(field.font);
    // One character a byte; a byte without one (0x98) holds a character
    // that no text reaching here can have.
    for (int b = 0x80; b < 0x100; ++b) {
        const QString decoded = codepage::decode(QByteArray(1, static_cast<char>(b)));
        upper_ += decoded.size() == 1 ? decoded.at(0) : QChar(QChar::ReplacementCharacter);
    }
    for (int b = 0x20; b < 0x100; ++b) {
        const QChar c = b < 0x80 ? QChar(b) : upper_.at(b - 0x80);
        if (c != QChar::ReplacementCharacter && codepage::isFieldCharacter(c.unicode())) {
            advance_[static_cast<size_t>(b)] = static_cast<float>(metrics.horizontalAdvance(c));
        }
    }
}

bool FieldLines::surelyFits(QStringView text) const {
    qreal sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        qsizetype index = u < 0x80 ? u : -1;
        if (index < 0) {
            const qsizetype at = upper_.indexOf(c);
            index = at < 0 ? -1 : 0x80 + at;
        }
        if (index < 0 || advance_[static_cast<size_t>(index)] <= 0) {
            return false;
        }
        sum += advance_[static_cast<size_t>(index)];
        if (sum > width_ - margin) {
            return false;
        }
    }
    return true;
}

QStringList FieldLines::lines(const QString& text) const {
    if (text.contains(u'\n') || !surelyFits(text)) {
        return questionlayout::lines(text);
    }
    return text.isEmpty() ? QStringList() : QStringList{text};
}

QString FieldLines::text(const QStringList& lines) const {
    QStringList paragraphs;
    QStringList shown;  // the displayed lines of the paragraph so far
    for (const QString& line : lines) {
        if (!shown.isEmpty()) {
            // The field broke there only where the next word did not fit.
            const qsizetype blank = line.indexOf(u' ');
            const bool separate = surelyFits(shown.last() + (blank < 0 ? line : line.left(blank)));
            if (!separate) {
                const QString joined = paragraphs.last() + line;
                QStringList expected = shown;
                expected << line;
                if (questionlayout::lines(joined) == expected) {
                    paragraphs.last() = joined;
                    shown = expected;
                    continue;
                }
            }
        }
        paragraphs << line;
        shown = QStringList{line};
    }
    QString text = paragraphs.join(QLatin1Char('\n'));
    // A last empty line stands for a line break after the text.
    if (!lines.isEmpty() && lines.last().isEmpty() && questionlayout::lines(text) != lines) {
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace tstconv
