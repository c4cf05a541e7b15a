#pragma once

#include "questionfile/question.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// Questions that are there twice: the same text, picture and options (their
// texts and scores, in the same order), in one file or across files.
namespace tstconv {

// Where a question stands.
struct QuestionPlace {
    QString file;
    int number = 0;  // from 1, in its file
    int line = 0;    // its first line in its file
};

// A question equal to one seen before it.
struct Duplicate {
    QuestionPlace copy;
    QuestionPlace first;
};

// Takes files one after the other and finds in each the questions equal to
// one before them, in that file or in a file taken earlier.
class DuplicateFinder {
public:
    // firstLines holds each question's first line.
    std::vector<Duplicate> add(const QString& file,
                               const std::vector<questionfile::Question>& questions,
                               const std::vector<int>& firstLines);

    // The same for one question, number (from 1) of its file, as a reading
    // gives them one by one.
    std::optional<Duplicate> take(const QString& file, const questionfile::Question& question,
                                  int number, int firstLine);

private:
    QHash<QString, QuestionPlace> seen_;  // the first of each question, by its key
};

// The warning about a duplicate, as check prints it after "file:line: warning: ".
QString duplicateMessage(const Duplicate& duplicate);

}  // namespace tstconv
