#pragma once

#include <QtContainerFwd>

class QString;

// The lines of a question's record that carry markers rather than the author's text.
namespace questionfile {

// The score line of an option: "," then the score for every option but the last, "." then the
// score for the last one, so a reader can tell where the options end.
QString scoreLine(qint32 score, bool last);

// The line "." for a question without a picture (an empty path), otherwise the lines "./" and
// the picture's path as given.
QStringList pictureMarker(const QString& picturePath);

}  // namespace questionfile
