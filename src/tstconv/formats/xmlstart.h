#pragma once

class QXmlStreamReader;

namespace formats {

// Reads on to the next start element of the document. A document type
// declaration on the way is an error of the document: without one no entity
// is declared, so nothing the document names is ever loaded or expanded.
bool nextStartElement(QXmlStreamReader& xml);

}  // namespace formats
