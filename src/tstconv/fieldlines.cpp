#include "fieldlines.h"

#include "questionfile/codepage.h"
#include "questionlayout/questionlayout.h"
#include "tstconv/formats/inparallel.h"

#include <QFontMetricsF>

#include <algorithm>

namespace tstconv {
namespace {

// What kerning and shaping may add to the sum of the characters' own widths,
// with room to spare.
constexpr qreal margin = 12;

// Runs work(i, field) for every i below count on all cores, a run of texts
// at a time, as many as setting up a field is nothing beside. A font keeps its
// caches for the thread that uses it, so each run lays out with a field of
// its own.
template <typename Work>
void forEachInParallel(size_t count, const Work& work) {
    formats::forEachRun(count, formats::questionsPerRun(count), [&](size_t begin, size_t end) {
        const questionlayout::Field field = questionlayout::questionField();
        for (size_t i = begin; i < end; ++i) {
            work(i, field);
        }
    });
}

}  // namespace

FieldLines::FieldLines() {
    const questionlayout::Field field = questionlayout::questionField();
    width_ = field.width;
    const QFontMetricsF metrics(field.font);
    // Every character of Windows-1251, from the code page's own decoding of
    // its bytes (0x98 has none).
    for (int b = 0x20; b < 0x100; ++b) {
        const QString decoded = codepage::decode(QByteArray(1, static_cast<char>(b)));
        if (decoded.size() != 1 || !codepage::isFieldCharacter(decoded.at(0).unicode())) {
            continue;
        }
        const QChar c = decoded.at(0);
        const auto advance = static_cast<float>(metrics.horizontalAdvance(c));
        if (c.unicode() < advance_.size()) {
            advance_[c.unicode()] = advance;
        } else {
            others_ += c;
            otherAdvances_.push_back(advance);
        }
    }
}

bool FieldLines::surelyFits(QStringView text) const {
    qreal sum = 0;
    for (const QChar c : text) {
        float advance = 0;
        if (c.unicode() < advance_.size()) {
            advance = advance_[c.unicode()];
        } else if (const qsizetype at = others_.indexOf(c); at >= 0) {
            advance = otherAdvances_[static_cast<size_t>(at)];
        }
        if (advance <= 0) {
            return false;
        }
        sum += advance;
        if (sum > width_ - margin) {
            return false;
        }
    }
    return true;
}

QStringList FieldLines::lines(const QString& text) const {
    return lines(text, questionlayout::questionField());
}

QString FieldLines::text(const QStringList& lines) const {
    return text(lines, questionlayout::questionField());
}

std::vector<QStringList> FieldLines::linesOfEach(const std::vector<QString>& texts) const {
    std::vector<QStringList> result(texts.size());
    forEachInParallel(texts.size(), [&](size_t i, const questionlayout::Field& field) {
        result[i] = lines(texts[i], field);
    });
    return result;
}

std::vector<QString> FieldLines::textOfEach(const std::vector<QStringList>& lines) const {
    std::vector<QString> result(lines.size());
    forEachInParallel(lines.size(), [&](size_t i, const questionlayout::Field& field) {
        result[i] = text(lines[i], field);
    });
    return result;
}

QStringList FieldLines::lines(const QString& text, const questionlayout::Field& field) const {
    if (text.contains(u'\n') || !surelyFits(text)) {
        return questionlayout::lines(text, field);
    }
    return text.isEmpty() ? QStringList() : QStringList{text};
}

QString FieldLines::text(const QStringList& lines, const questionlayout::Field& field) const {
    // The field broke between two lines only where the next word did not fit.
    const auto mayBeWrapped = [&](qsizetype k) {
        const QString& next = lines.at(k);
        const qsizetype blank = next.indexOf(u' ');
        return !surelyFits(lines.at(k - 1) + (blank < 0 ? next : next.left(blank)));
    };
    QStringList paragraphs;
    QStringList shown;  // the displayed lines of the paragraph so far
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (shown.isEmpty() || !mayBeWrapped(i)) {
            paragraphs << lines.at(i);
            shown = QStringList{lines.at(i)};
            continue;
        }
        // Most wrapped paragraphs come whole: the run of lines that may be
        // wrapped is laid out once, and only where that fails line by line.
        qsizetype end = i + 1;
        while (end < lines.size() && mayBeWrapped(end)) {
            ++end;
        }
        QString joined = paragraphs.last();
        QStringList expected = shown;
        for (qsizetype k = i; k < end; ++k) {
            joined += lines.at(k);
            expected << lines.at(k);
        }
        if (end - i > 1 && questionlayout::lines(joined, field) == expected) {
            paragraphs.last() = joined;
            shown = expected;
            i = end - 1;
            continue;
        }
        joined = paragraphs.last() + lines.at(i);
        expected = shown;
        expected << lines.at(i);
        if (questionlayout::lines(joined, field) == expected) {
            paragraphs.last() = joined;
            shown = expected;
        } else {
            paragraphs << lines.at(i);
            shown = QStringList{lines.at(i)};
        }
    }
    QString text = paragraphs.join(QLatin1Char('\n'));
    // A last empty line stands for a line break after the text.
    if (!lines.isEmpty() && lines.last().isEmpty() && questionlayout::lines(text, field) != lines) {
        text += QLatin1Char('\n');
    }
    return text;
}

const FieldLines& sharedFieldLines() {
    static const FieldLines lines;
    return lines;
}

}  // namespace tstconv
