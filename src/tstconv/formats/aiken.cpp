/*
 * Reads Aiken text into items, and checks, adapts and writes items as Aiken. Reading goes line by
 * line through a small state machine: text lines gather until options come, and an answer line
 * closes the question. A question that cannot be taken is still returned, with its refusal filled
 * in, while bytes that are not UTF-8 fail the whole reading. For writing, aikenRefusal judges an
 * item as it stands, aikenLosesScores and aikenJoinsLines change it in place, and writeAiken
 * checks nothing itself.
 */
#include "aiken.h"

#include "tstconv/formats/text.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace formats {
namespace {

// An option: a capital letter and ")" or ".", the blank after them optional,
// as Moodle's importer reads it.
const QRegularExpression& optionPattern() {
    // Anchored to two characters, so "A) yes" and "A.yes" match, but so does a sentence that
    // begins "A. Smith".
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][).]"));
    return pattern;
}

bool isAnswerLine(QStringView line) { return line.startsWith(u"ANSWER:"); }

// "answer: B", "Answer : B": meant as the answer line, though Moodle takes
// only "ANSWER:" for one.
bool looksLikeAnswerLine(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral("^answer\\s*:"),
                                            QRegularExpression::CaseInsensitiveOption);
    // This matches "ANSWER:" itself too, so readAiken has to ask isAnswerLine first.
    return pattern.match(line).hasMatch();
}

}  // namespace

Reading readAiken(const QByteArray& bytes) {
    Reading reading;
    const std::optional<QString> text = utf8Text(bytes);
    if (!text) {
        reading.error = QCoreApplication::translate("convert", "the file is not in UTF-8");
        return reading;
    }
    Item current;
    QStringList paragraphs;
    bool open = false;  // options have come
    QString opening;    // why the question cannot be taken, found before its end
    // Closes the current question and resets all state for the next. A reason in opening wins over
    // the one passed in, and refused questions take a number too.
    auto finish = [&](const QString& refusal) {
        current.number = static_cast<int>(reading.items.size()) + 1;
        current.text = paragraphs.join(QLatin1Char('\n'));
        current.refusal = opening.isEmpty() ? refusal : opening;
        reading.items.push_back(current);
        current = Item();
        paragraphs.clear();
        open = false;
        opening.clear();
    };
    QString normalized = *text;
    // The pairs must go first: otherwise each "\r\n" would become two line breaks and the line
    // numbers in place would run ahead of the file. The views split below point into normalized,
    // which has to stay unchanged during the loop.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int number = 0;
    for (QStringView raw : QStringView(normalized).split(u'\n')) {
        ++number;
        const QString line = trimmedAsMoodle(raw);
        // As Moodle reads it: a line of fewer than two characters is skipped.
        if (line.size() < 2) {
            continue;
        }
        // The place is the question's first line that is not skipped, counted from 1 with skipped
        // lines included.
        if (current.place.isEmpty()) {
            current.place = QString::number(number);
        }
        if (optionPattern().match(line).hasMatch()) {
            if (!open && paragraphs.isEmpty()) {
                opening = QCoreApplication::translate(
                              "convert",
                              "its first line reads as an option (%1); a question begins with "
                              "its text")
                              .arg(firstWords(line));
            }
            open = true;
            // Options count by position; their own letter is not kept. After "A)" and "C)" there
            // are two options, so "ANSWER: C" gives index 2 and is refused.
            current.options.push_back({trimmedAsMoodle(QStringView(line).sliced(2)), 0});
        } else if (isAnswerLine(line)) {
            // Skips the seven characters of "ANSWER:" and takes the first character after the
            // blanks: "ANSWER: B" gives 1. The index is signed because a character before 'A',
            // such as a digit, gives a negative one.
            const QString letter = line.mid(7).trimmed().left(1);
            const qsizetype right = letter.isEmpty() ? -1 : letter.at(0).unicode() - u'A';
            if (!open || right < 0 || right >= static_cast<qsizetype>(current.options.size())) {
                finish(QCoreApplication::translate(
                    "convert", "its ANSWER line names no option of the question"));
                continue;
            }
            current.options[static_cast<size_t>(right)].value = 1;
            finish(QString());
        } else if (looksLikeAnswerLine(line)) {
            // It ends the question, so that it is not taken into the next one's text.
            finish(QCoreApplication::translate(
                       "convert",
                       "its answer line \"%1\" is not written ANSWER:, the only way "
                       "Moodle reads it")
                       .arg(firstWords(line)));
        } else {
            if (open) {
                finish(QCoreApplication::translate(
                    "convert", "its options are not followed by an ANSWER line"));
                // finish has cleared the place, and this line, already past the check above, is
                // the first of the next question.
                current.place = QString::number(number);
            }
            paragraphs << line;
        }
    }
    // The end of the file closes a question that no answer line has ended.
    if (open || !paragraphs.isEmpty()) {
        finish(QCoreApplication::translate("convert",
                                           "its options are not followed by an ANSWER line"));
    }
    return reading;
}

// Returns an empty string when Aiken can hold the item. The text is judged line by line, so
// "Look\n\nhere" is refused for its empty line, yet passes once aikenJoinsLines has made it "Look
// here".
QString aikenRefusal(const Item& item) {
    const auto tops = std::count_if(item.options.begin(), item.options.end(),
                                    [](const ItemOption& o) { return o.value == 1; });
    if (tops != 1) {
        return QCoreApplication::translate(
            "convert", "Aiken holds only questions with exactly one right option");
    }
    if (item.text.trimmed().isEmpty()) {
        return QCoreApplication::translate("convert", "Aiken holds no question without text");
    }
    for (const QString& line : item.text.split(QLatin1Char('\n'))) {
        const QString trimmed = trimmedAsMoodle(line);
        if (trimmed.size() < 2 || optionPattern().match(trimmed).hasMatch() ||
            isAnswerLine(trimmed)) {
            return QCoreApplication::translate(
                       "convert", "a line of its text would not read back in Aiken: %1")
                .arg(line);
        }
    }
    for (const ItemOption& option : item.options) {
        if (option.text.trimmed().isEmpty()) {
            return QCoreApplication::translate("convert",
                                               "an option has no text, which Aiken cannot hold");
        }
    }
    return QString();
}

// Sets every score other than 1 and 0 to 0, so 0.5 is lost, and returns whether any was.
bool aikenLosesScores(Item& item) {
    bool lost = false;
    for (ItemOption& option : item.options) {
        if (option.value != 1 && option.value != 0) {
            option.value = 0;
            lost = true;
        }
    }
    return lost;
}

bool aikenJoinsLines(Item& item) {
    if (!item.text.contains(QLatin1Char('\n'))) {
        return false;
    }
    // Lines are trimmed and empty ones dropped before joining: "a\n\n b" becomes "a b".
    QStringList lines;
    for (const QString& line : item.text.split(QLatin1Char('\n'))) {
        const QString trimmed = trimmedAsMoodle(line);
        if (!trimmed.isEmpty()) {
            lines << trimmed;
        }
    }
    item.text = lines.join(QLatin1Char(' '));
    return true;
}

// Only reports, changing nothing. aikenJoinsLines trims the lines it joins, so this has to be
// asked before it to see their blanks.
bool aikenTrimsBlanks(const Item& item) {
    const QStringList lines = item.text.split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString& line) { return hasOuterBlanks(line); });
}

QByteArray writeAiken(const std::vector<Item>& items) {
    QString out;
    for (const Item& item : items) {
        out += item.text + QLatin1Char('\n');
        // Stays the null character unless an option has the value 1, and the last such option
        // wins; hence the exactly one that aikenRefusal demands.
        QChar right;
        for (size_t k = 0; k < item.options.size(); ++k) {
            const QChar letter(u'A' + static_cast<char16_t>(k));
            if (item.options[k].value == 1) {
                right = letter;
            }
            out += letter + QStringLiteral(") ") + item.options[k].text + QLatin1Char('\n');
        }
        // The empty line parts the questions; readAiken skips it.
        out += QStringLiteral("ANSWER: ") + right + QStringLiteral("\n\n");
    }
    return out.toUtf8();
}

}  // namespace formats
