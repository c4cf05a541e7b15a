#include "recordlines.h"

#include <QString>
#include <QStringList>

namespace questionfile {

QString scoreLine(qint32 score, bool last) {
    // QString::number ignores the locale: plain digits, "-" when negative, no "+".
    return (last ? QStringLiteral(".") : QStringLiteral(",")) + QString::number(score);
}

QStringList pictureMarker(const QString& picturePath) {
    if (picturePath.isEmpty()) {
        return {QStringLiteral(".")};
    }
    return {QStringLiteral("./"), picturePath};
}

}  // namespace questionfile
