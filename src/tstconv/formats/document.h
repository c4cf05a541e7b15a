#pragma once

#include "tstconv/formats/answerkey.h"
#include "tstconv/formats/item.h"

#include <QString>

#include <vector>

// A word processor's document (.docx, .odt) as its readers give it: the
// paragraphs of its body in reading order, with what tells questions and
// options apart and what marks the right option. How questions are found
// in them is the same for both formats.
namespace formats {

// The character formatting teachers mark the right option with.
struct Marks {
    bool bold = false;
    bool underline = false;
    bool highlight = false;

    friend bool operator==(const Marks&, const Marks&) = default;
};

struct Run {
    QString text;
    Marks marks;

    friend bool operator==(const Run&, const Run&) = default;
};

// How the word processor itself numbers a paragraph.
enum class ListKind { None, Numbered, Lettered, Bullet };

struct Paragraph {
    int number = 0;  // from 1, counting every paragraph of the body, empty ones and tables' too
    std::vector<Run> runs;
    ListKind list = ListKind::None;
    int level = 0;                          // of the list, from 0
    Alphabet alphabet = Alphabet::Unknown;  // of automatic lettering
    std::vector<Picture> pictures;

    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct DocumentReading {
    std::vector<Paragraph> paragraphs;
    QString error;
};

// The questions of the paragraphs, each placed at its paragraph ("¶12").
//   - A question is a numbered paragraph (automatic numbering, or typed "1."
//     "1)"), and the text paragraphs after it until its options.
//   - Its options are the lettered paragraphs after it (automatic lettering,
//     a deeper level of the numbering, bullets, or typed "а)" "А." "a)"
//     "A." "-").
//   - The right option is marked by bold, underline or highlight on it alone,
//     a leading "*" or "+", or an answer line ("Ответ: Б", "Answer: B",
//     "Правильный ответ: 2") after the options; it is worth 1 (times
//     --scale), the others 0. No mark, or marks that disagree, are refused.
// Text before the first numbered question, lists in it included, and text
// after a question's options that no options follow, is no question (titles,
// headings, instructions). Text after a question that options follow is a
// question without its number; in a document that numbers none, every one.
Reading itemsOfDocument(const std::vector<Paragraph>& paragraphs);

}  // namespace formats
