#include "text.h"

#include <QStringDecoder>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace formats {

std::optional<QString> utf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

QString htmlToPlain(const QString& html) {
    // The fragment keeps a picture as one object character; it never loads
    // what an <img> names, as only a layout would.
    QString text = QTextDocumentFragment::fromHtml(html).toRawText();
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.trimmed();
}

bool isTrimmedBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0) || c == u'\v';
}

QString trimmedAsMoodle(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTrimmedBlank(text.at(from))) {
        ++from;
    }
    while (to > from && isTrimmedBlank(text.at(to - 1))) {
        --to;
    }
    return text.sliced(from, to - from).toString();
}

QString firstWords(const QString& text) {
    constexpr int longest = 40;
    QString simple = text.simplified();
    if (simple.size() > longest) {
        simple = simple.left(longest).trimmed() + QChar(0x2026);
    }
    return simple;
}

std::optional<qint64> wholeNumber(double x, double grade) {
    // A platform stores a fraction to seven decimals, so the score it stands
    // for may be off by a ten-millionth of the grade; never by more than a
    // thousandth, so that a large grade cannot round a half away.
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15) {
        return std::nullopt;
    }
    const double nearest = std::round(x);
    if (std::fabs(x - nearest) > std::min(1e-6 + 1e-7 * std::fabs(grade), 1e-3)) {
        return std::nullopt;
    }
    return static_cast<qint64>(nearest);
}

}  // namespace formats
