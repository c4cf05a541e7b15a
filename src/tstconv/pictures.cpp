/*
 * Carries pictures both ways between question files and other formats. shownPicture takes one
 * coming in and passes it on or redraws it as a bitmap through bmpOf, while loadPicture reads one
 * a question file names and hands it out as PNG, JPEG or GIF. The naming functions work on names
 * alone, apart from nameOfItsKind, which also looks at the bytes.
 */
#include "pictures.h"

#include "questionfile/codepage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

namespace tstconv {

QByteArray bmpOf(const QImage& image) {
    if (image.isNull()) {
        return QByteArray();
    }
    // RGB32 keeps no transparency, so what is drawn over the white ends up as plain colours.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !opaque.save(&buffer, "BMP")) {
        return QByteArray();
    }
    return bytes;
}

QString uniqueName(const QString& name, int number, QSet<QString>& used) {
    QString unique = name;
    // For a.png in question 7 the tries are a.png, Q7-a.png, Q7-2-a.png, Q7-3-a.png and so on,
    // until one is free in lower case.
    for (int count = 2; used.contains(unique.toLower()); ++count) {
        unique = count == 2 ? QStringLiteral("Q%1-%2").arg(number).arg(name)
                            : QStringLiteral("Q%1-%2-%3").arg(number).arg(count - 1).arg(name);
    }
    used.insert(unique.toLower());
    return unique;
}

QString safePictureName(const QString& picture) {
    // Only a forward slash separates folders here; a backslash stays in the name and becomes an
    // underscore below, so a\b.png gives a_b.png.
    QString name = QFileInfo(picture).fileName();
    for (QChar& c : name) {
        if (!codepage::isFieldCharacter(c.unicode()) || QStringView(u"/\\:*?\"<>|").contains(c)) {
            c = u'_';
        }
    }
    // An empty name becomes "picture", and .png becomes picture.png.
    if (name.isEmpty() || name.startsWith(u'.')) {
        name = QStringLiteral("picture") + name;
    }
    return name;
}

QString nameOfItsKind(const formats::Picture& picture) {
    const QString kind = shownKindOf(picture.bytes);
    const QFileInfo name(picture.name);
    // Bytes of an unknown kind keep their name, as does a fitting extension in any case; a bitmap
    // called photo.png becomes photo.bmp.
    if (kind.isEmpty() || name.suffix().compare(kind, Qt::CaseInsensitive) == 0) {
        return picture.name;
    }
    return name.completeBaseName() + u'.' + kind;
}

std::optional<formats::Picture> shownPicture(const formats::Picture& picture, QString* why) {
    if (isShownKind(picture.bytes)) {
        return picture;
    }
    QBuffer buffer;
    buffer.setData(picture.bytes);
    QImageReader reader(&buffer);
    // The size is asked for before the pixels are decoded, so a small file that unpacks to a huge
    // image is turned down early. The limit is 22369621 pixels: 4000 x 5000 passes, 5000 x 5000
    // does not. The product is taken in 64 bits so that it cannot overflow an int.
    const QSize size = reader.size();
    if (size.isValid() && qint64{size.width()} * size.height() > maxBitmapPixels) {
        *why = QCoreApplication::translate(
                   "convert", "it has %1 x %2 pixels, more than a bitmap of %3 MiB holds")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(maxPictureBytes / (1024 * 1024));
        return std::nullopt;
    }
    const QByteArray bmp = bmpOf(reader.read());
    if (bmp.isEmpty()) {
        *why = QCoreApplication::translate("convert", "it is no picture that can be read");
        return std::nullopt;
    }
    return formats::Picture{QFileInfo(picture.name).completeBaseName() + QStringLiteral(".bmp"),
                            bmp};
}

LoadedPicture loadPicture(const QString& recorded, const QDir& fileFolder,
                          const QString& lookupFolder) {
    const auto failure = [](const QString& problem) {
        return LoadedPicture{std::nullopt, problem, QString()};
    };
    // A relative path is the question file's own, as check takes it.
    QString path = fileFolder.filePath(recorded);
    if (!QFileInfo(path).isFile() && !lookupFolder.isEmpty()) {
        // The recorded path may be a Windows one, so both separators count: C:\pics\a.bmp is
        // looked up as a.bmp.
        const QString name = recorded.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        path = QDir(lookupFolder).filePath(name);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Metafiles are told by extension alone, before the file is looked for, so a missing one is
    // also reported as a metafile.
    if (suffix == u"wmf" || suffix == u"emf") {
        return failure(QCoreApplication::translate(
                           "convert", "its picture %1 is a metafile, which cannot be read")
                           .arg(recorded));
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        return failure(
            QCoreApplication::translate("convert", "its picture %1 cannot be found").arg(recorded));
    }
    QFile file(path);
    // The size is checked before the whole file is read into memory.
    if (info.size() > maxPictureBytes || !file.open(QIODevice::ReadOnly)) {
        return failure(
            QCoreApplication::translate("convert", "its picture %1 cannot be read").arg(recorded));
    }
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The reader sees only the bytes, so a wrong extension does not mislead it.
    const QByteArray kind = reader.format();
    const QString name = info.fileName();
    // These are passed on byte for byte, with no loss from encoding again.
    if (kind == "png" || kind == "jpeg" || kind == "gif") {
        return {formats::Picture{name, bytes}, QString(), info.absoluteFilePath()};
    }
    // If decoding or saving as PNG fails, control falls through to the same failure as for an
    // unknown kind.
    if (kind == "bmp" || kind == "ico" || kind == "cur") {
        const QImage image = reader.read();
        QByteArray png;
        QBuffer out(&png);
        if (!image.isNull() && out.open(QIODevice::WriteOnly) && image.save(&out, "PNG")) {
            return {formats::Picture{info.completeBaseName() + QStringLiteral(".png"), png},
                    QString(), info.absoluteFilePath()};
        }
    }
    return failure(
        QCoreApplication::translate("convert", "its picture %1 cannot be read").arg(recorded));
}

}  // namespace tstconv
