#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// A model of the question file, written from its format alone so that the
// tests can say which bytes a run must give without asking the program.
namespace filemodel {

// One question as the file holds it.
struct Question {
    QStringList lines;  // the question text, line by line as the field shows it
    QString picture;    // empty: no picture
    QStringList options;
    QList<qint32> scores;
};

// Windows-1251 bytes 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order, 0x00 to
// 0x7F are ASCII. 0x98 has no character (0 here).
constexpr std::array<char16_t, 64> upperHalf{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The byte of one UTF-16 unit, or nothing when Windows-1251 has none.
inline std::optional<unsigned char> byteOf(char16_t c) {
    if (c < 0x80) {
        return static_cast<unsigned char>(c);
    }
    if (c >= 0x0410 && c <= 0x044F) {
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    }
    for (size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == c && c != 0) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

inline std::optional<QByteArray> windows1251(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const std::optional<unsigned char> b = byteOf(c.unicode());
        if (!b) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(*b));
    }
    return bytes;
}

// What a text field takes in: a character with a Windows-1251 byte that is no
// control character.
inline bool isFieldCharacter(char16_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    return !control && byteOf(c).has_value();
}

inline bool isFieldText(const QString& text) {
    for (const QChar c : text) {
        if (!isFieldCharacter(c.unicode())) {
            return false;
        }
    }
    return true;
}

// The lines of the question field for text typed with "\n" as Enter: the
// empty line after a final line break is no line.
inline QStringList typedLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// The decimal text of a score field as the 32-bit integer it stands for: an
// optional sign, then any number of digits, leading zeros included.
inline std::optional<qint32> integerText(const QString& text) {
    QStringView digits(text);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+')) {
        digits = digits.sliced(1);
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
        if (value > qint64{std::numeric_limits<qint32>::max()} + 1) {
            return std::nullopt;  // beyond every 32-bit integer, whatever follows
        }
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

// One record: the text lines, the picture marker, then every option's text
// and its score line, "," before all scores but the last, "." before that one.
inline QStringList recordLines(const Question& q) {
    QStringList lines = q.lines;
    if (q.picture.isEmpty()) {
        lines << QStringLiteral(".");
    } else {
        lines << QStringLiteral("./") << q.picture;
    }
    for (qsizetype k = 0; k < q.options.size(); ++k) {
        const bool last = k + 1 == q.options.size();
        lines << q.options[k]
              << (last ? QStringLiteral(".") : QStringLiteral(",")) + QString::number(q.scores[k]);
    }
    return lines;
}

// The whole file: every line in Windows-1251 followed by CR LF; nothing when
// a character has no byte.
inline std::optional<QByteArray> fileBytes(const std::vector<Question>& questions) {
    QByteArray bytes;
    for (const Question& q : questions) {
        for (const QString& line : recordLines(q)) {
            const std::optional<QByteArray> encoded = windows1251(line);
            if (!encoded) {
                return std::nullopt;
            }
            bytes += *encoded + "\r\n";
        }
    }
    return bytes;
}

// Bytes as readable text: ASCII as it is, CR and LF as \r and \n, any other
// byte in hex.
inline std::string escaped(const QByteArray& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += "0123456789ABCDEF"[b >> 4];
            out += "0123456789ABCDEF"[b & 15];
        }
    }
    return out;
}

inline ::testing::AssertionResult sameBytes(const QByteArray& actual,
                                            const std::optional<QByteArray>& expected) {
    if (!expected) {
        return ::testing::AssertionFailure() << "the model cannot encode the expected text";
    }
    if (actual == *expected) {
        return ::testing::AssertionSuccess();
    }
    qsizetype at = 0;
    while (at < actual.size() && at < expected->size() && actual[at] == expected->at(at)) {
        ++at;
    }
    // Long files are shown around the first difference only.
    const qsizetype from = std::max<qsizetype>(0, at - 60);
    return ::testing::AssertionFailure()
           << "the bytes differ from offset " << at << " (" << actual.size() << " bytes, "
           << expected->size() << " expected); from offset " << from
           << ":\n  actual:   " << escaped(actual.mid(from, 160))
           << "\n  expected: " << escaped(expected->mid(from, 160));
}

// The lines of a file whose every line ends in CR LF, or nothing when a line
// break is bare or the last line has none.
inline std::optional<QList<QByteArray>> crlfLines(const QByteArray& bytes) {
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n")) {
        return std::nullopt;
    }
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();  // what follows the last line break
    for (QByteArray& line : lines) {
        if (!line.endsWith('\r')) {
            return std::nullopt;
        }
        line.chop(1);
        if (line.contains('\r')) {
            return std::nullopt;
        }
    }
    return lines;
}

// A score line in its one written form: the prefix, then the score with no
// "+", no leading zero and no blank.
inline bool isScoreLine(const QByteArray& line, char prefix) {
    if (line.size() < 2 || line[0] != prefix) {
        return false;
    }
    const std::optional<qint32> score = integerText(QString::fromLatin1(line.mid(1)));
    return score && QByteArray::number(*score) == line.mid(1);
}

// Where the options of a record that has its picture marker end before
// `from` end: for every count of options that fits, the line after them.
inline std::vector<qsizetype> optionEnds(const QList<QByteArray>& lines, qsizetype from) {
    std::vector<qsizetype> ends;
    for (qsizetype n = 1; n <= 6; ++n) {
        const qsizetype score = from + 2 * n - 1;
        if (score >= lines.size()) {
            break;
        }
        if (n >= 2 && isScoreLine(lines[score], '.')) {
            ends.push_back(score + 1);
        }
        if (!isScoreLine(lines[score], ',')) {
            break;
        }
    }
    return ends;
}

// Why bytes are no question file, or nothing when they are one: CR LF after
// every line, every byte a Windows-1251 character, and lines that split into
// whole records (text lines, a picture marker, 2 to 6 options with their
// scores). A text line may itself look like a marker, so every split is tried.
inline std::optional<std::string> formatFault(const QByteArray& bytes) {
    if (bytes.contains('\x98')) {
        return "a byte that Windows-1251 has no character for";
    }
    const std::optional<QList<QByteArray>> lines = crlfLines(bytes);
    if (!lines) {
        return "a line that does not end in CR LF";
    }
    const qsizetype count = lines->size();
    std::vector<bool> recordStart(static_cast<size_t>(count + 1), false);
    recordStart[0] = true;
    for (qsizetype start = 0; start < count; ++start) {
        if (!recordStart[static_cast<size_t>(start)]) {
            continue;
        }
        for (qsizetype marker = start; marker < count; ++marker) {
            std::vector<qsizetype> ends;
            if (lines->at(marker) == ".") {
                ends = optionEnds(*lines, marker + 1);
            }
            if (lines->at(marker) == "./" && marker + 1 < count) {
                for (qsizetype end : optionEnds(*lines, marker + 2)) {
                    ends.push_back(end);
                }
            }
            for (qsizetype end : ends) {
                recordStart[static_cast<size_t>(end)] = true;
            }
        }
    }
    if (count == 0 || !recordStart[static_cast<size_t>(count)]) {
        return "lines that do not split into whole records";
    }
    return std::nullopt;
}

}  // namespace filemodel
