#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace questionfile {

// One answer option of a question: its text as typed (it may be empty) and its score.
struct Option {
    QString text;
    qint32 score = 0;

    friend bool operator==(const Option&, const Option&) = default;
};

// One question as the question file holds it: the displayed lines of its text, the picture's
// full path (empty for none) and its 2 to 6 options.
struct Question {
    QStringList lines;
    QString picture;
    std::vector<Option> options;

    friend bool operator==(const Question&, const Question&) = default;
};

// The lines of the question's record, in the order the file holds them: the text lines, the
// picture marker, then each option's text and score line.
QStringList recordLines(const Question& question);

}  // namespace questionfile
