#pragma once

#include "tstconv/convert.h"
#include "tstconv/formats/item.h"

#include <vector>

// Questions of another format into a question file: which are taken, at what
// scores, with which pictures beside it.
namespace tstconv {

// Takes the items into the question file options.output, its pictures into
// the folder beside it, and tells outcome what was changed or dropped.
// Nothing is written when a question is dropped, unless options.skip.
void importItems(const ConvertOptions& options, const std::vector<formats::Item>& items,
                 ConvertOutcome& outcome);

}  // namespace tstconv
