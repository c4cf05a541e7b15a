#pragma once

#include "questionfile/question.h"

#include <QString>

#include <vector>

// The questions that the conversion benchmarks convert: texts of 6 to 35
// words, 2 to 6 options with scores of 0 to 2.
namespace bench {

// The run's question texts, one paragraph each.
std::vector<QString> runTexts(int questionCount);

// The questions of those texts, laid out as the window lays them out.
std::vector<questionfile::Question> runQuestions(const std::vector<QString>& texts);

// The question file of those questions at path; false when it cannot be written.
bool writeRunFile(const QString& path, const std::vector<QString>& texts);

}  // namespace bench
