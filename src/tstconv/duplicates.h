#pragma once

#include "questionfile/question.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <unordered_map>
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
    // A question by the digest of its texts and scores, so that a large file's
    // questions are not all held as text: 128 bits, which no two questions of
    // any file share by chance.
    using Digest = std::array<quint64, 2>;
    struct DigestHash {
        std::size_t operator()(const Digest& digest) const { return digest[0]; }
    };
    // The first of each question: its file's place in files_, its number and first line.
    struct Seen {
        int file = 0;
        int number = 0;
        int line = 0;
    };
    QStringList files_;
    std::unordered_map<Digest, Seen, DigestHash> seen_;
    QCryptographicHash hash_{QCryptographicHash::Blake2b_256};  // one for every question
};

// The warning about a duplicate, as check prints it after "file:line: warning: ".
QString duplicateMessage(const Duplicate& duplicate);

}  // namespace tstconv
