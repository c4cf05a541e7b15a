#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtContainerFwd>

#include <optional>

class QString;

// The lines of a question's record that carry markers rather than the author's text: how they
// are written, and how a reader tells them, in one place so that both keep one syntax.
namespace questionfile {

// The score line of an option: "," then the score for every option but the last, "." then the
// score for the last one, so a reader can tell where the options end. The score is in decimal,
// "-" when negative, with no "+", no leading zeros and no blanks.
QString scoreLine(qint32 score, bool last);

// The line "." for a question without a picture (an empty path), otherwise the lines "./" and
// the picture's path as given.
QStringList pictureMarker(const QString& picturePath);

// A score line read back.
struct Score {
    qint32 score = 0;
    bool last = false;  // its prefix is ".": the question's last option
};

// The score of a line in the form scoreLine() writes, or nothing for any other line.
std::optional<Score> readScoreLine(QByteArrayView line);
bool isScoreLine(QStringView line);

// Whether the line is a picture marker, "." or "./", as a reader takes it wherever a question's
// text may go on.
bool isPictureMarker(QByteArrayView line);
bool isPictureMarker(QStringView line);

// Whether the line is a score line, or begins as one and goes on with a whole number that has
// perhaps a sign, leading zeros or blanks: a line a person meant as a score line.
bool looksLikeScoreLine(QByteArrayView line);

// Why a line that begins as a score line and goes on with a whole number (with perhaps a sign,
// leading zeros, blanks) is not a score line in its written form. Empty for a score line and
// for a line that does not look like one at all.
QString scoreLineFault(QByteArrayView line);

}  // namespace questionfile
