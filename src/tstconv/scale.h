#pragma once

#include "tstconv/formats/item.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// The arithmetic of scores coming in as fractions: the whole scores of a
// question file at a scale, and the least scale at which they are whole.
namespace tstconv {

// The largest scale a conversion proposes.
constexpr qint64 largestScale = 10000;

// The scores of an item whose values are fractions, at a grade (the values
// themselves where they are points); nothing when one is not whole or beyond
// 32 bits.
std::optional<std::vector<qint32>> scoresAt(const formats::Item& item, double grade);

// The least scale (up to largestScale) at which every fraction of these items
// gives a whole score; nothing when there is none.
std::optional<qint64> leastScale(const std::vector<const formats::Item*>& items);

}  // namespace tstconv
