#pragma once

#include "tstconv/convert.h"
#include "tstconv/formats/item.h"

#include <functional>
#include <vector>

// Questions of another format into a question file: which are taken, at what
// scores, with which pictures beside it, and what check would say of them.
namespace tstconv {

// The window's bounds, which a question coming in keeps so that the window
// can hold it: the longest paragraph of the question field and the longest
// text of an option field, in characters.
constexpr qsizetype longestParagraph = 20 * 1000;
constexpr qsizetype longestOptionText = 20 * 1000;

// What a reader that reads a file in pieces on all cores does to the items of
// each piece as it is read, for importItems: the text of each item that may go
// into a question file is laid out into its lines, so that the layout need not
// wait for the whole file.
std::function<void(std::vector<formats::Item>& items)> layingOutAhead();

// Takes the items into the question file options.output, its pictures into
// the folder beside it, and tells outcome what was changed or dropped.
// Nothing is written when a question is dropped, unless options.skip. The
// items are let go while the file is written.
void importItems(const ConvertOptions& options, std::vector<formats::Item> items,
                 ConvertOutcome& outcome);

}  // namespace tstconv
