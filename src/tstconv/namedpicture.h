#pragma once

#include "tstconv/formats/item.h"

#include <QString>

#include <optional>

// The pictures that another format's text only names (GIFT's <img src>, an
// old Moodle XML <image>): found beside the input, or by their file name in
// the --pictures folder. Nothing is fetched from the web.
namespace tstconv {

struct FoundPicture {
    std::optional<formats::Picture> picture;
    QString problem;  // why it was not found, for the report
};

// The picture named by picture.source, the input being the file at input.
FoundPicture findNamedPicture(const formats::Picture& picture, const QString& input,
                              const QString& lookupFolder);

}  // namespace tstconv
