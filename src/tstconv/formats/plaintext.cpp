/*
 * Turns the plain-text question form into questions with errors tied to lines, and questions back
 * into that form. Reading is a single pass: each line is decoded by itself, sorted by its first
 * character and added to the one question being built, which is stored when the next "===" line or
 * the end of the input closes it. A bad line adds an error and reading goes on, so one pass
 * reports many mistakes. Writer and reader share the rule of one space after the marker and an end
 * mark after a hidden last character; a change to one side needs the same change to the other.
 */
#include "plaintext.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <limits>

namespace formats {
namespace {

// Whether an editor may hide or strip the character at the end of a line.
bool hidesAtLineEnd(QChar c) {
    // The categories add invisible characters that isSpace does not count, such as the zero-width
    // space U+200B.
    return c.isSpace() || c.category() == QChar::Other_Control ||
           c.category() == QChar::Other_Format;
}

QString withEndMark(const QString& text) {
    // The emptiness test comes first because back() needs at least one character.
    return !text.isEmpty() && hidesAtLineEnd(text.back()) ? text + QChar(endMark) : text;
}

// A marker and its text, with the one space between them where there is text.
QString markedLine(const QString& marker, const QString& text) {
    return text.isEmpty() ? marker : marker + u' ' + withEndMark(text);
}

// The text after a marker: the one space that follows the marker is not the
// text's, and neither is a final end mark.
QString textAfter(QStringView rest) {
    // Just one space and one end mark go, so other blanks survive: " a ⏎" gives "a " and "  a"
    // gives " a".
    if (rest.startsWith(u' ')) {
        rest = rest.sliced(1);
    }
    if (rest.endsWith(QChar(endMark))) {
        rest.chop(1);
    }
    return rest.toString();
}

// Good for one read: the state is never reset as a whole and the result is moved out at the end.
// The rule is held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const TextRule& rule) : rule_(rule) {}

    PlainReading read(const QByteArray& bytes) {
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            line_ = static_cast<int>(i) + 1;
            QByteArray raw = lines.at(i);
            if (raw.endsWith('\r')) {
                raw.chop(1);
            }
            // A fresh stateless decoder for each line makes a sequence cut off at the line's end
            // an error there, instead of carrying it into the next line. Decoding happens on
            // conversion to QString, so hasError is asked only afterwards.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = decoder.decode(raw);
            if (decoder.hasError()) {
                error(QCoreApplication::translate(
                    "plaintext", "the line is not in UTF-8; save the text as UTF-8"));
                continue;
            }
            // A byte order mark left in front would be taken for an unknown marker.
            if (i == 0 && text.startsWith(QChar(0xFEFF))) {
                text.remove(0, 1);
            }
            take(text);
        }
        // No "===" line follows the last question, so it is closed here.
        finish();
        return std::move(reading_);
    }

private:
    enum class Part { None, Text, Picture, Options };

    void error(const QString& message) { reading_.errors.push_back({line_, message}); }

    // The text of a piece, checked by the rule.
    QString checked(QStringView rest) {
        QString text = textAfter(rest);
        const QString why = rule_(text);
        if (!why.isEmpty()) {
            error(why);
        }
        return text;
    }

    void take(const QString& text) {
        // Leading spaces and tabs are skipped, but blanks at the end stay, since they may belong
        // to the text.
        const QStringView line = QStringView(text).trimmed().isEmpty()
                                     ? QStringView()
                                     : QStringView(text).sliced(firstNonBlank(text));
        if (line.isEmpty()) {
            // Only remembered, not reported: the empty line is a mistake only if more text follows
            // it.
            if (part_ == Part::Text) {
                blankInText_ = line_;
            }
            return;
        }
        const QChar marker = line.front();
        const QStringView rest = line.sliced(1);
        // Notes leave the remembered empty line alone, so an empty line, a note and then ">" still
        // count as a gap in the text.
        if (marker == u'#') {
            return;
        }
        if (marker == u'=') {
            return begin(line);
        }
        if (marker != u'>' && marker != u'@' && marker != u'[') {
            return error(QCoreApplication::translate(
                "plaintext",
                "a line begins with \"===\" (a new question), \">\" (its text), \"@\" (its "
                "picture), \"[score]\" (an option) or \"#\" (a note); this one with none of "
                "them"));
        }
        if (!open_) {
            return error(QCoreApplication::translate(
                "plaintext", "the first question begins with a line \"===\""));
        }
        if (marker == u'>') {
            textLine(rest);
        } else if (marker == u'@') {
            pictureLine(rest);
        } else {
            optionLine(rest);
        }
        blankInText_ = 0;
    }

    static qsizetype firstNonBlank(const QString& text) {
        qsizetype i = 0;
        while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) {
            ++i;
        }
        return i;
    }

    void begin(QStringView line) {
        static const QRegularExpression pattern(QStringLiteral("^===[ \\t]*[0-9]*[ \\t]*$"));
        // A malformed "===" line still opens a question, so the lines below it are not charged to
        // the one before.
        if (!pattern.match(line).hasMatch()) {
            error(QCoreApplication::translate(
                "plaintext",
                "a question begins with a line \"===\" and, if you like, its number; "
                "nothing else"));
        }
        // Must come before current_ and paragraphs_ are replaced, or the previous question would
        // be lost.
        finish();
        open_ = true;
        part_ = Part::None;
        current_ = PlainQuestion();
        current_.line = line_;
        paragraphs_.clear();
    }

    void textLine(QStringView rest) {
        if (part_ == Part::Picture || part_ == Part::Options) {
            return error(QCoreApplication::translate(
                "plaintext",
                "the question's text comes before its picture and options; a new "
                "question begins with a line \"===\""));
        }
        if (blankInText_ > 0) {
            reading_.errors.push_back(
                {blankInText_, QCoreApplication::translate(
                                   "plaintext",
                                   "an empty line inside a question's text; a line \">\" alone is "
                                   "an empty paragraph")});
            blankInText_ = 0;
        }
        paragraphs_ << checked(rest);
        part_ = Part::Text;
    }

    void pictureLine(QStringView rest) {
        if (part_ == Part::Options) {
            return error(
                QCoreApplication::translate("plaintext", "the picture comes before the options"));
        }
        if (part_ == Part::Picture) {
            return error(
                QCoreApplication::translate("plaintext", "a question has one picture at most"));
        }
        current_.picture = checked(rest);
        if (current_.picture.isEmpty()) {
            error(QCoreApplication::translate("plaintext", "the line names no picture file"));
        }
        part_ = Part::Picture;
    }

    void optionLine(QStringView rest) {
        static const QRegularExpression pattern(QStringLiteral("^[ \\t]*([+-]?[0-9]+)[ \\t]*\\]"));
        const QRegularExpressionMatch match = pattern.match(rest);
        // Set before the checks, so that even a malformed option ends the part where text and
        // picture may stand.
        part_ = Part::Options;
        if (!match.hasMatch()) {
            return error(QCoreApplication::translate(
                "plaintext", "an option begins with its score in brackets, as in \"[1] text\""));
        }
        bool ok = false;
        const qint64 score = match.captured(1).toLongLong(&ok);
        // ok is false for numbers beyond 64 bits; the comparisons catch those that fit 64 bits but
        // not the 32 of a score.
        if (!ok || score < std::numeric_limits<qint32>::min() ||
            score > std::numeric_limits<qint32>::max()) {
            return error(QCoreApplication::translate(
                "plaintext", "a score is a whole number from -2147483648 to 2147483647"));
        }
        // For "[1] four" rest is "1] four" and the match ends at 2, leaving " four", from which
        // checked() takes the space.
        current_.options.push_back(
            {checked(rest.sliced(match.capturedEnd())), static_cast<qint32>(score)});
    }

    // Does nothing when no question is open, so the first "===" and an input without questions
    // pass through it harmlessly.
    void finish() {
        if (!open_) {
            return;
        }
        open_ = false;
        current_.text = paragraphs_.join(u'\n');
        const auto count = current_.options.size();
        if (count < 2 || count > 6) {
            reading_.errors.push_back(
                {current_.line,
                 QCoreApplication::translate("plaintext",
                                             "the question has %1 options; a question has 2 to 6")
                     .arg(count)});
        }
        // Stored even when it has errors; callers must look at the errors before using the
        // questions.
        reading_.questions.push_back(std::move(current_));
    }

    const TextRule& rule_;
    PlainReading reading_;
    PlainQuestion current_;
    QStringList paragraphs_;
    Part part_ = Part::None;
    bool open_ = false;
    int line_ = 0;
    int blankInText_ = 0;  // an empty line after a text line of this question
};

}  // namespace

PlainReading readPlainText(const QByteArray& bytes, const TextRule& rule) {
    return Reader(rule).read(bytes);
}

QString plainQuestionLines(const PlainQuestion& question) {
    QString out;
    // Splitting an empty text gives one empty paragraph, which would write a stray ">". A text
    // "a\n\nb" becomes "> a", ">" and "> b".
    if (!question.text.isEmpty()) {
        for (const QString& paragraph : question.text.split(u'\n')) {
            out += markedLine(QStringLiteral(">"), paragraph) + u'\n';
        }
    }
    if (!question.picture.isEmpty()) {
        out += markedLine(QStringLiteral("@"), question.picture) + u'\n';
    }
    for (const PlainOption& option : question.options) {
        out += markedLine(QStringLiteral("[%1]").arg(option.score), option.text) + u'\n';
    }
    return out;
}

QByteArray writePlainText(const std::vector<PlainQuestion>& questions) {
    // A translation must keep "#" at the start of each of these lines, or the reader will report
    // them as errors.
    QString out = QCoreApplication::translate(
        "plaintext",
        "# Questions in tstconv's plain-text form (UTF-8). A question begins with a "
        "line \"===\";\n"
        "# then come its text, a line \"> \" per paragraph; its picture, \"@ \" and "
        "the path;\n"
        "# and its 2 to 6 options, each \"[score] \" and the text. A \"⏎\" ends a "
        "text whose\n"
        "# last character is a blank. Lines with \"#\" are notes; empty lines do not "
        "count.\n");
    for (size_t i = 0; i < questions.size(); ++i) {
        // Numbers come from the position in the list, starting at 1; the line stored in a question
        // is not used.
        out += QStringLiteral("\n=== %1\n").arg(i + 1) + plainQuestionLines(questions[i]);
    }
    return out.toUtf8();
}

}  // namespace formats
