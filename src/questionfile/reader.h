#pragma once

#include "questionfile/question.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// Reading a question file back: its bytes into questions, with what is wrong
// with it, line by line.
namespace questionfile {

// One thing wrong with a file. The message is English, for tr() in the tool
// that shows it.
struct FileProblem {
    int line = 0;        // 1-based; 0 for the whole file
    bool error = false;  // false: a warning, which does not stop the file from being read
    QString message;
};

// The most problems a result lists; beyond them they are only counted.
inline constexpr qsizetype mostListedProblems = 1000;

struct ReadResult {
    std::vector<Question> questions;    // the questions read whole, in the order of the file
    std::vector<int> firstLines;        // 1-based first line of each question
    std::vector<FileProblem> problems;  // in the order of their lines
    // Problems beyond mostListedProblems, so that a file of nothing but faults
    // cannot fill the memory with messages: counted, not listed.
    int unlistedErrors = 0;
    int unlistedWarnings = 0;
    bool hasErrors() const;
};

// Reads the bytes of a question file the way the window writes it, line by
// line, with no second reading to choose from: a question's text is every
// line up to the first one that is exactly "." or "./", the picture marker
// ("./" takes the next line as the picture's path); then an option's text and
// its score line alternate, whatever the text holds, until a score line that
// begins with "." ends the record. Where that fails, the error names the line,
// what was expected there and what stands there, and reading goes on after the
// next line that ends a record, so that one broken question does not hide the
// others. Only the questions read whole are given. Takes time linear in the
// size of the bytes and keeps nothing per line.
ReadResult readQuestionFile(const QByteArray& bytes);

// The same reading, handing each question read whole, with its 1-based first
// line, to take as soon as it is read instead of keeping it: the result's
// questions stay empty, so a large file's questions need not all be held at once.
using TakeQuestion = std::function<void(Question&& question, int firstLine)>;
ReadResult readQuestionFile(QByteArrayView bytes, const TakeQuestion& take);

}  // namespace questionfile
