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
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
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
    if (used.contains(unique.toLower())) {
        unique = QStringLiteral("Q%1-").arg(number) + unique;
    }
    used.insert(unique.toLower());
    return unique;
}

QString pictureFileName(const formats::Picture& picture, int number, QSet<QString>& used) {
    QString name = QFileInfo(picture.name).fileName();
    for (QChar& c : name) {
        if (!codepage::isFieldCharacter(c.unicode()) || QStringView(u"/\\:*?\"<>|").contains(c)) {
            c = u'_';
        }
    }
    if (name.isEmpty() || name.startsWith(u'.')) {
        name = QStringLiteral("picture") + name;
    }
    return uniqueName(name, number, used);
}

QString pictureFolderOf(const QString& output) {
    const QFileInfo out(output);
    return out.absoluteDir().filePath(out.completeBaseName() + QStringLiteral(".files"));
}

LoadedPicture loadPicture(const QString& recorded, const QString& lookupFolder) {
    QString path = recorded;
    if (!QFileInfo(path).isFile() && !lookupFolder.isEmpty()) {
        const QString name = recorded.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        path = QDir(lookupFolder).filePath(name);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"wmf" || suffix == u"emf") {
        return {std::nullopt, QCoreApplication::translate(
                                  "convert", "its picture %1 is a metafile, which cannot be read")
                                  .arg(recorded)};
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {
            std::nullopt,
            QCoreApplication::translate("convert", "its picture %1 cannot be found").arg(recorded)};
    }
    QFile file(path);
    if (info.size() > maxPictureBytes || !file.open(QIODevice::ReadOnly)) {
        return {
            std::nullopt,
            QCoreApplication::translate("convert", "its picture %1 cannot be read").arg(recorded)};
    }
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray kind = reader.format();
    const QString name = info.fileName();
    if (kind == "png" || kind == "jpeg" || kind == "gif") {
        return {formats::Picture{name, bytes}, QString()};
    }
    if (kind == "bmp" || kind == "ico" || kind == "cur") {
        const QImage image = reader.read();
        QByteArray png;
        QBuffer out(&png);
        if (!image.isNull() && out.open(QIODevice::WriteOnly) && image.save(&out, "PNG")) {
            return {formats::Picture{info.completeBaseName() + QStringLiteral(".png"), png},
                    QString()};
        }
    }
    return {std::nullopt,
            QCoreApplication::translate("convert", "its picture %1 cannot be read").arg(recorded)};
}

}  // namespace tstconv
