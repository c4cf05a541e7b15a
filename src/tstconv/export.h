#pragma once

#include "questionfile/question.h"
#include "tstconv/convert.h"

#include <vector>

// A question file's questions into another format: how their scores,
// pictures and texts go into it, and what the format cannot hold.
namespace tstconv {

// Writes the questions as options.to into options.output and tells outcome
// what was changed or dropped. Nothing is written when a question is
// dropped, unless options.skip.
void exportQuestions(const ConvertOptions& options,
                     const std::vector<questionfile::Question>& questions, ConvertOutcome& outcome);

}  // namespace tstconv
