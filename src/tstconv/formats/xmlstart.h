#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// What every reader of a document does at its start and as it goes deeper,
// with Qt's reader or with XmlTokens (xmltokens.h), alike.
namespace formats {

// The errors below, in the document's words.
QString refusedDocumentType();
QString nestedTooDeep();

// Reads on to the next start element of the document. A document type
// declaration on the way is an error of the document: without one no entity
// is declared, so nothing the document names is ever loaded or expanded.
// The tokens of a slice never hold one: a document with one is not read
// into tokens.
template <typename Xml>
bool nextStartElement(Xml& xml) {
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

// The deepest a reader follows elements one inside another by calling
// itself: far beyond any document a program writes, far below what the
// stack holds.
constexpr int maxNesting = 256;

// Whether depth is within maxNesting; else the document's error, so that a
// hostile nesting ends the reading rather than the stack.
template <typename Xml>
bool followsNesting(Xml& xml, int depth) {
    if (depth <= maxNesting) {
        return true;
    }
    xml.raiseError(nestedTooDeep());
    return false;
}

// The text of the element the reader is at, that of the elements inside it
// included, in the document's order; the reader ends at its end element.
// Read in a loop, not as Qt's reader reads it, calling itself for each
// element inside: a hostile nesting inside one text ends no stack.
template <typename Xml>
QString textWithin(Xml& xml) {
    QString text;
    for (int depth = 1; depth > 0;) {
        switch (xml.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                text += xml.text();
                break;
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Invalid:
            case QXmlStreamReader::EndDocument:
                return text;  // the reader's error, or the document's end
            default:
                break;
        }
    }
    return text;
}

// "line N: ..." where the document holds a document type declaration,
// wherever it stands (Qt's reader takes one inside an element too), else
// nothing. Only that is looked for: other faults are the reader's to find.
QString documentTypeError(const QByteArray& bytes);

}  // namespace formats
