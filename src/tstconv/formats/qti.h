#pragma once

#include "tstconv/formats/item.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// IMS QTI 2.1 items in an IMS content package (a zip with imsmanifest.xml).
namespace formats {

// The items of a package, in the manifest's order: each a choiceInteraction
// with maxChoices 1, scored by map_response (the mapped values are the
// scores) or match_correct (1 for the correct response, 0 for the others).
Reading readQti(const QByteArray& package);

// A package with one assessmentItem per item, whose option values are
// scores: each score is its option's mappedValue, and the first option with
// the top score is the correct response. An item's first picture goes into
// the package. Nothing, and error, when the package cannot be made.
std::optional<QByteArray> writeQti(const std::vector<Item>& items, QString* error);

}  // namespace formats
