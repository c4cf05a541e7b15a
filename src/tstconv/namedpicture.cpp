#include "namedpicture.h"

#include "tstconv/formats/text.h"
#include "tstconv/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tstconv {
namespace {

// The bytes of a regular file of at most maxPictureBytes at path.
std::optional<QByteArray> pictureBytes(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > maxPictureBytes) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.read(maxPictureBytes);
}

// The path a source names on this machine: a file: URL's path, a full path
// as it is, Moodle's @@PLUGINFILE@@/ and a relative name from the input's
// folder; empty for what is on the web.
QString localPath(const QString& source, const QString& input) {
    const QUrl url(source);
    if (url.isLocalFile()) {
        return url.toLocalFile();
    }
    QString path = source;
    const QString pluginFile = QStringLiteral("@@PLUGINFILE@@/");
    if (path.startsWith(pluginFile)) {
        path = path.mid(pluginFile.size());
    } else if (!url.scheme().isEmpty() && url.scheme().size() > 1) {
        return QString();  // http: and the like; a single letter is a drive
    }
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (QDir::isAbsolutePath(path)) {
        return path;
    }
    return QFileInfo(input).absoluteDir().filePath(path);
}

}  // namespace

FoundPicture findNamedPicture(const formats::Picture& picture, const QString& input,
                              const QString& lookupFolder) {
    std::optional<QByteArray> bytes = pictureBytes(localPath(picture.source, input));
    if (!bytes && !lookupFolder.isEmpty() && !picture.name.isEmpty()) {
        bytes = pictureBytes(QDir(lookupFolder).filePath(picture.name));
    }
    if (!bytes) {
        return {std::nullopt,
                QCoreApplication::translate("convert", "its picture %1 cannot be found")
                    .arg(picture.source)};
    }
    if (!formats::isPicture(*bytes)) {
        return {std::nullopt,
                QCoreApplication::translate("convert", "its picture %1 cannot be read")
                    .arg(picture.source)};
    }
    return {formats::Picture{picture.name, *bytes}, QString()};
}

}  // namespace tstconv
