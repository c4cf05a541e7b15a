#include "report.h"

#include "questionfile/codepage.h"
#include "tstconv/formats/text.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tstconv {

QString reportLine(int number, const QString& name, const QString& text, const QString& what) {
    const QString named = name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name);
    return QCoreApplication::translate("convert", "Question %1%2 (%3): %4")
        .arg(number)
        .arg(named, formats::firstWords(text), what);
}

QString refusedCharacters(const QString& text, bool lineBreaks) {
    const bool allTaken = std::all_of(text.begin(), text.end(), [&](QChar c) {
        return (lineBreaks && c == u'\n') || codepage::isFieldCharacter(c.unicode());
    });
    if (allTaken) {
        return QString();
    }
    QStringList named;
    QSet<char32_t> seen;
    for (const char32_t c : text.toUcs4()) {
        const bool allowed = (lineBreaks && c == U'\n') || codepage::isFieldCharacter(c);
        if (!allowed && !seen.contains(c)) {
            seen.insert(c);
            const QString shown = c >= 0x20 && c != 0x7F ? QString::fromUcs4(&c, 1) : QString();
            named << QStringLiteral("\"%1\" (U+%2)")
                         .arg(shown)
                         .arg(uint(c), 4, 16, QLatin1Char('0'))
                         .toUpper();
        }
    }
    return named.join(QStringLiteral(", "));
}

}  // namespace tstconv
