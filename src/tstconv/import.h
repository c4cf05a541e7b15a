#pragma once

#include "tstconv/convert.h"
#include "tstconv/formats/item.h"

#include <vector>

// Questions of another format into a question file: which are taken, at what
// scores, with which pictures beside it, and what check would say of them.
namespace tstconv {

// The window's bounds, which a question coming in keeps so that the window
// can hold it: the longest paragraph of the question field and the longest
// text of an option field, in characters.
constexpr qsizetype longestParagraph = 20 * 1000;
constexpr qsizetype longestOptionText = 20 * 1000;

// Takes the items into the question file options.output, its pictures into
// the folder beside it, and tells outcome what was changed or dropped.
// Nothing is written when a question is dropped, unless options.skip.
void importItems(const ConvertOptions& options, const std::vector<formats::Item>& items,
                 ConvertOutcome& outcome);

}  // namespace tstconv
