#include "inputfile.h"

#include "questionfile/disk.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <cerrno>
#include <cstring>

namespace tstconv {
namespace {

QString notRegular() {
    return QCoreApplication::translate("tstconv", "not a regular file (a pipe or a device)");
}

}  // namespace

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
        *error = notRegular();
        return std::nullopt;
    }
    if (info.size() > largestInputFile) {
        *error = QCoreApplication::translate("tstconv", "larger than 1 GiB: no question file is");
        return std::nullopt;
    }
    // Opened only as the regular file it was just seen to be: a pipe put in its place never
    // holds the tool.
    questionfile::disk::Descriptor fd = questionfile::disk::openRegular(path, O_RDONLY);
    QFile file;
    if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = errno == EINVAL ? notRegular() : QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    fd.release();  // the file closes it now
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tstconv
