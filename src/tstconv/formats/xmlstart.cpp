#include "xmlstart.h"

#include <QCoreApplication>

namespace formats {

QString refusedDocumentType() {
    return QCoreApplication::translate("convert", "a document type declaration is not accepted");
}

QString nestedTooDeep() {
    return QCoreApplication::translate("convert", "elements are nested deeper than %1")
        .arg(maxNesting);
}

QString documentTypeError(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::DTD) {
            return QCoreApplication::translate("convert", "line %1: %2")
                .arg(xml.lineNumber())
                .arg(refusedDocumentType());
        }
    }
    return QString();
}

}  // namespace formats
