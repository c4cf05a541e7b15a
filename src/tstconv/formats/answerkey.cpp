/*
 * Turns a typed answer key into option indices counted from 0, and an index back into a label.
 * answerKey splits the key into parts and passes their characters to optionIndexOf; one that names
 * no option voids the whole key. The number of options is not known here, so the caller must
 * compare the largest index with its own count.
 */
#include "answerkey.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace formats {
namespace {

const QString latin = QStringLiteral("ABCDEF");
const QString russian = QStringLiteral("АБВГДЕ");
// Letters of the two alphabets that look alike, each at the same place.
const QString latinLookalikes = QStringLiteral("ABCEHKMOPTX");
const QString russianLookalikes = QStringLiteral("АВСЕНКМОРТХ");

int optionIndexOf(QChar c, Alphabet alphabet) {
    QChar upper = c.toUpper();
    // With Latin options a Russian В becomes B, index 1; with the alphabet unknown it stays
    // Russian and gives 2.
    if (alphabet == Alphabet::Latin && russianLookalikes.contains(upper)) {
        upper = latinLookalikes.at(russianLookalikes.indexOf(upper));
    } else if (alphabet == Alphabet::Russian && latinLookalikes.contains(upper)) {
        upper = russianLookalikes.at(latinLookalikes.indexOf(upper));
    }
    if (alphabet != Alphabet::Russian && latin.contains(upper)) {
        return static_cast<int>(latin.indexOf(upper));
    }
    if (alphabet != Alphabet::Latin && russian.contains(upper)) {
        return static_cast<int>(russian.indexOf(upper));
    }
    if (c >= u'1' && c <= u'6') {
        return c.unicode() - u'1';
    }
    return -1;
}

}  // namespace

std::optional<std::set<int>> answerKey(const QString& key, Alphabet alphabet) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;/+]+"));
    std::set<int> right;
    for (const QString& part : key.trimmed().split(separators, Qt::SkipEmptyParts)) {
        QString token = part;
        if (token.size() > 1 && (token.endsWith(u')') || token.endsWith(u'.'))) {
            token.chop(1);
        }
        // Letters may run together, so "AC" gives 0 and 2, while a run of digits is refused rather
        // than split.
        const bool digits =
            std::all_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); });
        if (digits && token.size() > 1) {
            return std::nullopt;  // "12" is no option
        }
        for (QChar c : token) {
            const int index = optionIndexOf(c, alphabet);
            if (index < 0) {
                return std::nullopt;
            }
            right.insert(index);
        }
    }
    if (right.empty()) {
        // A key of separators alone ends here, so a returned set has a last element to read.
        return std::nullopt;
    }
    return right;
}

QString optionLabel(int index, Alphabet alphabet) {
    // Keeps at() within the six letters; index 6 becomes "7".
    if (index < 0 || index >= 6) {
        return QString::number(index + 1);
    }
    return alphabet == Alphabet::Latin     ? QString(latin.at(index))
           : alphabet == Alphabet::Russian ? QString(russian.at(index))
                                           : QString::number(index + 1);
}

}  // namespace formats
