/*
 * Tells a picture's kind by signatures in its first bytes; shownKindOf does the matching, and the
 * other two functions only ask whether it found a kind.
 */
#include "picturekind.h"

#include "questionfile/disk.h"

#include <QFile>

#include <fcntl.h>

namespace tstconv {

QString shownKindOf(const QByteArray& bytes) {
    // The size is checked first, so data shorter than a signature simply does not match.
    const auto at = [&](qsizetype offset, QByteArrayView sign) {
        return bytes.size() >= offset + sign.size() && bytes.mid(offset, sign.size()) == sign;
    };
    if (at(0, "BM")) {
        return QStringLiteral("bmp");
    }
    // The length is given because a view of the bare literal would end at its first zero byte.
    if (at(0, QByteArrayView("\0\0\1\0", 4))) {
        return QStringLiteral("ico");
    }
    if (at(0, QByteArrayView("\1\0\0\0", 4)) && at(40, " EMF")) {
        return QStringLiteral("emf");
    }
    if (at(0, "\xD7\xCD\xC6\x9A") || at(0, QByteArrayView("\1\0\x09\0", 4)) ||
        at(0, QByteArrayView("\2\0\x09\0", 4))) {
        return QStringLiteral("wmf");
    }
    return QString();
}

bool isShownKind(const QByteArray& bytes) { return !shownKindOf(bytes).isEmpty(); }

bool isShownKindFile(const QString& path) {
    const questionfile::disk::Descriptor fd = questionfile::disk::openRegular(path, O_RDONLY);
    QFile file;
    if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return false;
    }
    return isShownKind(file.read(44));  // an enhanced metafile's signature ends at byte 44
}

}  // namespace tstconv
