#pragma once

#include "tstconv/formats/item.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Aiken, Moodle's plain format of single-answer choice questions, in UTF-8:
// the question's lines, options "A." or "A)", then "ANSWER: X".
namespace formats {

Reading readAiken(const QByteArray& bytes);

// Why an item cannot be written as Aiken, or nothing when it can: exactly one
// option must have the top value, and no line may be empty or read as an
// option or an answer line.
QString aikenRefusal(const Item& item);

// Aiken knows only right and wrong: every other value of the item becomes 0.
// Whether a score was lost so.
bool aikenLosesScores(Item& item);

// Aiken's question is one line (Moodle keeps only the last of several): the
// item's lines become one, joined by a blank. Whether it had several.
bool aikenJoinsLines(Item& item);

// Whether the item loses blanks in Aiken: Moodle trims each line of its text.
bool aikenTrimsBlanks(const Item& item);

// The items written as Aiken; the option with value 1 is the answer.
QByteArray writeAiken(const std::vector<Item>& items);

}  // namespace formats
