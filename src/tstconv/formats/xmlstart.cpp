/*
 * Steps an XML reader to its next start tag at whatever depth; false means either the end or an
 * error, which the caller tells apart with hasError().
 */
#include "xmlstart.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace formats {

bool nextStartElement(QXmlStreamReader& xml) {
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(QCoreApplication::translate(
                "convert", "a document type declaration is not accepted"));
            return false;
        }
        if (token == QXmlStreamReader::StartElement) {
            return true;
        }
    }
    return false;
}

}  // namespace formats
