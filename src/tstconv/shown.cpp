/*
 * Replaces control characters with visible hexadecimal escapes, leaving tabs and all other
 * characters, even a backslash, as they are.
 */
#include "shown.h"

#include <algorithm>

namespace tstconv {

QString shownText(QStringView text) {
    const auto isControl = [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    };
    if (std::none_of(text.begin(), text.end(), isControl)) {
        return text.toString();
    }
    QString shown;
    shown.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c)) {
            shown += c;
        } else if (c.unicode() <= 0x7F) {
            shown += QStringLiteral("\\x") +
                     QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += QStringLiteral("\\u") +
                     QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return shown;
}

}  // namespace tstconv
