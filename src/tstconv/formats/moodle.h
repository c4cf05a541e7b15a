#pragma once

#include "tstconv/formats/item.h"

#include <QString>
#include <QtGlobal>

// What Moodle's importers do to a question whatever its format (GIFT, Aiken
// or Moodle XML): the grades they take, the options they drop, the blanks
// they trim.
namespace formats {

// Whether score s of top score m is one of Moodle's grades: p/q for q up to
// 6, tenths, 1/q for q up to 10, 1/20, and their negatives, within -100 % to
// 100 %.
bool isMoodleFraction(qint64 s, qint64 m);

// The grade of Moodle nearest value (a fraction of the top score).
double nearestMoodleFraction(double value);

// Why Moodle would not read the item as it is, or nothing: it drops an
// option without text.
QString moodleRefusal(const Item& item);

// Whether Moodle's trimming takes blanks off the item's text or an option.
bool moodleTrimsBlanks(const Item& item);

}  // namespace formats
