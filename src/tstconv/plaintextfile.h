#pragma once

#include "questionfile/question.h"
#include "tstconv/convert.h"
#include "tstconv/formats/plaintext.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Between a question file and its plain-text form: the question's displayed
// lines become its paragraphs and back, as the window lays them out.
namespace tstconv {

// Why a text cannot stand in a question file (the characters Windows-1251
// cannot hold, named), or an empty string.
QString questionFileRefusal(QStringView text);

// The questions as the text form holds them, their lines joined into paragraphs.
std::vector<formats::PlainQuestion> plainQuestionsOf(
    const std::vector<questionfile::Question>& questions);

// The questions of the text form laid out into the field's lines.
std::vector<questionfile::Question> questionsOfPlain(
    const std::vector<formats::PlainQuestion>& questions);

// Where a question file made of the questions would not read back as them: a
// question's text line or option that looks like a marker or a score line can
// make the reader, and the testing program, part the lines elsewhere. The
// index of the first question that reads otherwise, and why; nothing when
// the file reads back as the questions.
struct ReadBackProblem {
    size_t question = 0;
    QString why;
};
std::optional<ReadBackProblem> readBackProblem(
    const std::vector<questionfile::Question>& questions);

// A reading of the text form's bytes as a teacher sees it: every error as
// "path:line: error: ...".
struct PlainFileReading {
    std::vector<formats::PlainQuestion> questions;
    QStringList errors;
};
PlainFileReading readPlainFile(const QByteArray& bytes, const QString& path);

// `tstconv convert` where one side is the text form.
ConvertOutcome convertPlainText(const ConvertOptions& options);

}  // namespace tstconv
