#pragma once

#include "questionfile/question.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QDir;

// Reading a question file back: its bytes into questions, with what is wrong
// with it, line by line.
namespace questionfile {

// One thing wrong with a file. The message is English, for tr() in the tool
// that shows it.
struct FileProblem {
    int line = 0;        // 1-based; 0 for the whole file
    bool error = false;  // false: a warning, which does not stop the file from being read
    QString message;
    bool ambiguity = false;  // the error that the file reads in two ways
};

struct ReadResult {
    std::vector<Question> questions;    // the reading taken (empty when the file cannot be read)
    std::vector<int> firstLines;        // 1-based first line of each question
    std::vector<FileProblem> problems;  // in the order of their lines
    bool ambiguous = false;
    bool hasErrors() const;  // any error problem, or ambiguous
};

// Reads the bytes of a question file. Its lines are read as records of
// question lines, a picture marker, and 2 to 6 options each with its score
// line. A question line may itself look like a marker or a score line, and so
// may an option's text and a picture's path, so one file can often be read in
// several ways: the reading taken is the one whose texts hold the fewest
// lines that look like markers or score lines. Where two readings tie, the
// file is ambiguous: one of them is taken and the error names where they part.
// Takes time linear in the size of the bytes, whatever they hold.
ReadResult readQuestionFile(const QByteArray& bytes);

// Warnings for the pictures of a reading that are not on this machine; a
// relative path is taken from folder, the question file's own.
std::vector<FileProblem> pictureProblems(const ReadResult& result, const QDir& folder);

}  // namespace questionfile
