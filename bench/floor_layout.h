#pragma once

#include <QString>

#include <vector>

// The floor of a conversion that the question field's layout bounds: every
// paragraph laid out once with the field's set-up, one QTextLayout each, on
// all of the machine's cores. Any conversion into or out of a question file
// must do that much, since the file holds the field's displayed lines.
namespace floorlayout {

// Lays out every paragraph; the number of lines, so that nothing is skipped.
qsizetype layOutEvery(const std::vector<QString>& paragraphs);

}  // namespace floorlayout
