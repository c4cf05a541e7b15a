#pragma once

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

namespace formats {

class XmlTokens;

// Reads on to the next start element of the document. A document type
// declaration on the way is an error of the document: without one no entity
// is declared, so nothing the document names is ever loaded or expanded.
bool nextStartElement(QXmlStreamReader& xml);
// The same for the tokens of a slice, which never hold a document type: a
// document with one is not read into tokens.
bool nextStartElement(XmlTokens& xml);

// The deepest a reader follows elements one inside another by calling
// itself: far beyond any document a program writes, far below what the
// stack holds.
constexpr int maxNesting = 256;

// Whether depth is within maxNesting; else the document's error, so that a
// hostile nesting ends the reading rather than the stack.
bool followsNesting(QXmlStreamReader& xml, int depth);

// "line N: ..." where the document holds a document type declaration,
// wherever it stands (Qt's reader takes one inside an element too), else
// nothing. Only that is looked for: other faults are the reader's to find.
QString documentTypeError(const QByteArray& bytes);

}  // namespace formats
