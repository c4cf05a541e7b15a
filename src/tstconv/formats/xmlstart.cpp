#include "xmlstart.h"

#include "tstconv/formats/xmltokens.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace formats {
namespace {

QString refusedDocumentType() {
    return QCoreApplication::translate("convert", "a document type declaration is not accepted");
}

}  // namespace

bool nextStartElement(QXmlStreamReader& xml) {
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(refusedDocumentType());
            return false;
        }
        if (token == QXmlStreamReader::StartElement) {
            return true;
        }
    }
    return false;
}

bool nextStartElement(XmlTokens& xml) {
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            return true;
        }
    }
    return false;
}

bool followsNesting(QXmlStreamReader& xml, int depth) {
    if (depth <= maxNesting) {
        return true;
    }
    xml.raiseError(QCoreApplication::translate("convert", "elements are nested deeper than %1")
                       .arg(maxNesting));
    return false;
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
