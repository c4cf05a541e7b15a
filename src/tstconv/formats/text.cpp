#include "text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QUrl>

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

namespace {

// How deep the elements of the HTML nest at most, counting every start tag
// but those of elements that hold nothing.
int nestingDepth(const QString& html) {
    static const QRegularExpression tag(
        QStringLiteral("<(/?)\\s*([A-Za-z][A-Za-z0-9]*)[^>]*?(/?)>"));
    static const QStringList empty{
        QStringLiteral("br"),    QStringLiteral("img"),   QStringLiteral("hr"),
        QStringLiteral("input"), QStringLiteral("meta"),  QStringLiteral("link"),
        QStringLiteral("col"),   QStringLiteral("area"),  QStringLiteral("base"),
        QStringLiteral("wbr"),   QStringLiteral("source")};
    int depth = 0;
    int deepest = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            depth = std::max(0, depth - 1);
        } else if (m.captured(3).isEmpty() && !empty.contains(m.captured(2).toLower())) {
            deepest = std::max(deepest, ++depth);
        }
    }
    return deepest;
}

// The HTML with no element inside another: block tags become line breaks,
// the others go. Qt's HTML reader takes time that grows with the square of
// the nesting, so deeply nested HTML (no real question is) is read flat.
QString flattened(const QString& html) {
    static const QRegularExpression block(
        QStringLiteral("<\\s*/?\\s*(p|div|br|li|tr|h[1-6]|blockquote|pre|table)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    // Pictures stay, for the report to name them.
    static const QRegularExpression other(QStringLiteral("<(?!img\\b)[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString flat = html;
    flat.replace(block, QStringLiteral("\x01"));
    flat.replace(other, QString());
    flat.replace(QChar(1), QStringLiteral("<br>"));
    return flat;
}

constexpr int deepestNesting = 64;

}  // namespace

QString htmlToPlain(const QString& html) {
    // The fragment keeps a picture as one object character; it never loads
    // what an <img> names, as only a layout would.
    const QString readable = nestingDepth(html) > deepestNesting ? flattened(html) : html;
    QString text = QTextDocumentFragment::fromHtml(readable).toRawText();
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Blanks in Qt's sense and in Moodle's both go, whichever comes first, so
    // that the text read again as plain text is trimmed no further.
    for (QString previous; previous != text;) {
        previous = text;
        text = trimmedAsMoodle(text.trimmed());
    }
    return text;
}

QStringList pictureSources(const QString& html) {
    static const QRegularExpression img(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList sources;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(1) + m.captured(2) + m.captured(3);
        const QString source =
            value.contains(u'&') ? QTextDocumentFragment::fromHtml(value).toRawText() : value;
        if (!source.trimmed().isEmpty()) {  // an empty source names no picture to look for
            sources << source;
        }
    }
    return sources;
}

namespace {

// The bytes of a data: URI, "data:[type][;base64],data"; nothing when they
// cannot be decoded or are none.
std::optional<QByteArray> dataOf(const QString& uri, QString* type) {
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0) {
        return std::nullopt;
    }
    const QString head = uri.mid(5, comma - 5).toLower();
    *type = head.section(u';', 0, 0);
    QByteArray data = uri.mid(comma + 1).toLatin1();
    if (!head.endsWith(QLatin1String(";base64"))) {
        data = QByteArray::fromPercentEncoding(data);
        return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(data);
    }
    data = QByteArray::fromPercentEncoding(data).simplified().replace(' ', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(
        data, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return std::nullopt;
    }
    return decoded.decoded;
}

}  // namespace

std::optional<Picture> namedPicture(const QString& source, QStringList* notes) {
    if (!source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        QString name = source.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        name = QUrl::fromPercentEncoding(name.section(u'?', 0, 0).toUtf8());
        return Picture{name, QByteArray(), source};
    }
    QString type;
    const std::optional<QByteArray> bytes = dataOf(source, &type);
    if (!bytes || !isPicture(*bytes)) {
        *notes << QCoreApplication::translate(
            "convert", "a picture given as a data: URI is left out: its data is no picture");
        return std::nullopt;
    }
    const QString kind = type.section(u'/', 1).section(u'+', 0, 0);
    const QString suffix = kind == u"jpeg" ? QStringLiteral("jpg") : kind;
    return Picture{
        suffix.isEmpty() ? QStringLiteral("picture") : QStringLiteral("picture.") + suffix, *bytes,
        QString()};
}

bool isPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return !bytes.isEmpty() && !QImageReader::imageFormat(&buffer).isEmpty();
}

void dropEmptyOptions(Item& item) {
    const auto empty = [](const ItemOption& option) { return option.text.isEmpty(); };
    const int dropped =
        static_cast<int>(std::count_if(item.options.begin(), item.options.end(), empty));
    if (dropped == 0) {
        return;
    }
    std::erase_if(item.options, empty);
    item.notes << QCoreApplication::translate(
        "convert", "%n empty option(s) left out, as Moodle leaves them out", nullptr, dropped);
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

bool hasOuterBlanks(QStringView text) {
    return !text.isEmpty() && (isTrimmedBlank(text.front()) || isTrimmedBlank(text.back()));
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
