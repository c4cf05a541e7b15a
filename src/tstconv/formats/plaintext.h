#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The plain-text form of a question file, for a teacher's text editor: UTF-8,
// one line per piece, no escapes. Every line says by its first character what
// it is, and a text is everything after that character and one space, so no
// text can be taken for structure:
//
//   === 1                   a question begins (the number is for the reader)
//   > Сколько будет 2+2?    a paragraph of the question's text (">" alone: an empty one)
//   @ C:\Рисунки\sum.bmp    the question's picture
//   [1] четыре              an option with its score
//   # ...                   a note; notes and empty lines do not count
//
// A text whose last character is a blank (which editors hide and may strip)
// is followed by the end mark "⏎", which no question file can hold.
namespace formats {

struct PlainOption {
    QString text;
    qint32 score = 0;

    friend bool operator==(const PlainOption&, const PlainOption&) = default;
};

struct PlainQuestion {
    QString text;     // its paragraphs, "\n" between them
    QString picture;  // empty for none
    std::vector<PlainOption> options;
    int line = 0;  // the line of its "===", from 1; 0 for a question made elsewhere

    friend bool operator==(const PlainQuestion& a, const PlainQuestion& b) {
        return a.text == b.text && a.picture == b.picture && a.options == b.options;
    }
};

// One thing wrong with a line of the text.
struct PlainError {
    int line = 0;
    QString message;
};

struct PlainReading {
    std::vector<PlainQuestion> questions;
    std::vector<PlainError> errors;  // in the order of their lines; questions count only without
};

// Why a text cannot stand in the question file (the characters it cannot
// hold, named), or an empty string where it can.
using TextRule = std::function<QString(QStringView text)>;

// The end mark after a text whose last character is a blank.
inline constexpr char16_t endMark = u'\u23CE';

// The questions of the text form, every text checked by the rule. Every error
// is found, each with its line.
PlainReading readPlainText(const QByteArray& bytes, const TextRule& rule);

// The text form of the questions, after a few lines of notes that say how it
// is read.
QByteArray writePlainText(const std::vector<PlainQuestion>& questions);

// The lines of one question in the text form, without its "===" line.
QString plainQuestionLines(const PlainQuestion& question);

}  // namespace formats
