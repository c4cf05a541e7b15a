#include "inputfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tstconv {

std::optional<QByteArray> readInputFile(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QCoreApplication::translate("tstconv", "no such file");
        return std::nullopt;
    }
    if (info.isDir()) {
        *error = QCoreApplication::translate("tstconv", "a folder, not a file");
        return std::nullopt;
    }
    if (!info.isFile()) {
        *error = QCoreApplication::translate("tstconv", "not a regular file (a pipe or a device)");
        return std::nullopt;
    }
    if (info.size() > largestInputFile) {
        *error = QCoreApplication::translate("tstconv", "larger than 1 GiB: no question file is");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tstconv
