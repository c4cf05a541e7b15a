#pragma once

#include "tstconv/formats/item.h"
#include "tstconv/picturekind.h"

#include <QByteArray>
#include <QDir>
#include <QSet>
#include <QString>

#include <optional>

class QImage;

// The pictures of a conversion: those a question file names, loaded to go
// into another format, and those of another format, named to be written
// beside a question file.
namespace tstconv {

// The largest picture file read.
constexpr qint64 maxPictureBytes = 64 * 1024 * 1024;

// The image as a Windows bitmap the testing program shows: 24 bits a pixel,
// uncompressed, the 40-byte header every Windows reads. That program draws a
// bitmap's colours and knows no transparency (a 32-bit bitmap's transparent
// parts would show whatever colour they hold, often black), so transparent
// parts are laid over white, as a page shows them. Empty for a null image.
QByteArray bmpOf(const QImage& image);

// name, or where a picture of the output already has it (in any case of its
// letters) name with the question's number before it, and a count after
// that where even that is taken; used takes it.
QString uniqueName(const QString& name, int number, QSet<QString>& used);

// A picture's own file name made safe for the folder beside a question file:
// only characters a path of the question file holds, none that Windows
// forbids in a name, and not hidden.
QString safePictureName(const QString& name);

// The picture's name with the extension of its kind where it is one of those
// and its name says another: the testing program goes by the extension.
QString nameOfItsKind(const formats::Picture& picture);

// The most bytes of pictures one conversion writes, so that no input (a
// package whose items all show one large picture, a small compressed picture
// of many pixels) can fill the disk.
constexpr qint64 maxPictureOutput = qint64{1} << 30;

// The largest picture, in pixels, written as a bitmap: one of maxPictureBytes.
constexpr qint64 maxBitmapPixels = maxPictureBytes / 3;

// A picture coming into a question file as one the testing program shows:
// a kind it shows as it is, any other that Qt reads as a bitmap
// (bmpOf) named .bmp. Nothing, with why in *why, when it is neither or too large.
std::optional<formats::Picture> shownPicture(const formats::Picture& picture, QString* why);

// A picture a question file names, or why it cannot be had.
struct LoadedPicture {
    std::optional<formats::Picture> picture;
    QString problem;
    QString path;  // the file it was read from
};

// The picture at the path a question file records (a relative one from
// fileFolder, the question file's own), looked up by its file name in
// lookupFolder where it is not at that path; as PNG where it is a BMP or an
// icon.
LoadedPicture loadPicture(const QString& recorded, const QDir& fileFolder,
                          const QString& lookupFolder);

}  // namespace tstconv
