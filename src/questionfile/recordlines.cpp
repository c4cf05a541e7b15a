/*
 * Writes and recognises the marker and score lines of a record. Recognition has two grades: a
 * strict one, which accepts just the form that is written and yields the value, and a loose one,
 * which also lets signs, blanks, leading zeros and oversized numbers through. The fault message is
 * for lines that pass the loose test but not the strict one.
 */
#include "recordlines.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <limits>

namespace questionfile {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The score of "0" or -?[1-9][0-9]* within 32 bits: the digits QString::number() writes.
std::optional<qint32> score(QByteArrayView digits) {
    const bool negative = digits.startsWith('-');
    const QByteArrayView magnitude = negative ? digits.sliced(1) : digits;
    // At most ten digits are let through, so the sum below stays within 64 bits. "0" passes, while
    // "-0" and "007" do not.
    if (magnitude.isEmpty() || magnitude.size() > 10 ||
        (magnitude[0] == '0' && (negative || magnitude.size() > 1))) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : magnitude) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // The sign is applied before the range check, so -2147483648 passes although 2147483648 does
    // not.
    value = negative ? -value : value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

// What follows the prefix of a line that a person meant as a score line: a whole number,
// perhaps with a sign, leading zeros or blanks.
bool looksLikeScore(QByteArrayView rest) {
    // For " + 07 " the index passes the blank, the sign, the blank, both digits and the last
    // blank, and reaches the end. "5a" stops at 1 of 2 and "-" has no digit, so both are refused.
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < rest.size() && isBlank(rest[i])) {
            ++i;
        }
    };
    skipBlanks();
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
        ++i;
    }
    skipBlanks();
    const qsizetype digits = i;
    while (i < rest.size() && isDigit(rest[i])) {
        ++i;
    }
    if (i == digits) {
        return false;
    }
    skipBlanks();
    return i == rest.size();
}

bool hasPrefix(QByteArrayView line) {
    return !line.isEmpty() && (line[0] == ',' || line[0] == '.');
}

// The longest score line: the prefix, "-" and ten digits.
constexpr qsizetype longestScoreLine = 12;

}  // namespace

QString scoreLine(qint32 score, bool last) {
    // QString::number ignores the locale: plain digits, "-" when negative, no "+".
    return (last ? QStringLiteral(".") : QStringLiteral(",")) + QString::number(score);
}

QStringList pictureMarker(const QString& picturePath) {
    if (picturePath.isEmpty()) {
        return {QStringLiteral(".")};
    }
    return {QStringLiteral("./"), picturePath};
}

std::optional<Score> readScoreLine(QByteArrayView line) {
    if (!hasPrefix(line)) {
        return std::nullopt;
    }
    const std::optional<qint32> value = score(line.sliced(1));
    if (!value) {
        return std::nullopt;
    }
    return Score{*value, line[0] == '.'};
}

bool isScoreLine(QStringView line) {
    // Keeps a long line of text from being converted just to be refused.
    if (line.size() > longestScoreLine) {
        return false;
    }
    // A score line is ASCII: any other character fails it as "?" does.
    return readScoreLine(line.toLatin1()).has_value();
}

bool isPictureMarker(QByteArrayView line) { return line == "." || line == "./"; }

bool isPictureMarker(QStringView line) {
    return line == QLatin1String(".") || line == QLatin1String("./");
}

// Accepts every line that readScoreLine() accepts, and more.
bool looksLikeScoreLine(QByteArrayView line) {
    return hasPrefix(line) && looksLikeScore(line.sliced(1));
}

QString scoreLineFault(QByteArrayView line) {
    if (!looksLikeScoreLine(line) || readScoreLine(line)) {
        return {};
    }
    const QByteArrayView rest = line.sliced(1);
    // The order matters: the later tests look at fixed places, which blanks would shift. "-0"
    // needs its own test, as its single digit passes the one for leading zeros. What is left, such
    // as 2147483648, can only be out of range.
    if (rest.contains(' ') || rest.contains('\t')) {
        return QCoreApplication::translate("questionfile", "a score line has no blanks");
    }
    if (rest.startsWith('+')) {
        return QCoreApplication::translate("questionfile", "a score has no \"+\"");
    }
    if (rest == "-0") {
        return QCoreApplication::translate("questionfile", "\"-0\" is no score; write 0");
    }
    const QByteArrayView magnitude = rest.startsWith('-') ? rest.sliced(1) : rest;
    if (magnitude.size() > 1 && magnitude[0] == '0') {
        return QCoreApplication::translate("questionfile", "a score has no leading zeros");
    }
    return QCoreApplication::translate(
        "questionfile", "the score is outside the 32-bit range, -2147483648 to 2147483647");
}

}  // namespace questionfile
