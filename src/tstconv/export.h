#pragma once

#include "tstconv/convert.h"

#include <QByteArray>

// A question file's questions into another format: how their scores,
// pictures and texts go into it, and what the format cannot hold.
namespace tstconv {

// Writes the questions of the question file's bytes as options.to into
// options.output and tells outcome what was changed or dropped. The questions
// are taken as they are read, never all held at once, and the bytes are let
// go once read. Nothing is written
// when the file is not sound, or when a question is dropped, unless
// options.skip.
void exportQuestionFile(const ConvertOptions& options, QByteArray bytes, ConvertOutcome& outcome);

}  // namespace tstconv
