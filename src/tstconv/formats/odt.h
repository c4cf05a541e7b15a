#pragma once

#include "tstconv/formats/document.h"
#include "tstconv/formats/xmlslices.h"

#include <QByteArray>

// OpenDocument text documents (.odt), from LibreOffice Writer or any other
// tool, read with libzip and Qt's XML reader.
namespace formats {

// The paragraphs and headings of the document's body in reading order,
// tables' cells among them, with their lists' numbering and the bold,
// underline and background of their text, styles' included. Tracked changes
// read as accepted: the deleted text stands apart in the document and is
// not read. Comments and notes are left out; headers and footers stand in
// the page styles and are not read; text boxes are left out. A large content
// is read in pieces of about pieceBytes on all cores.
DocumentReading readOdt(const QByteArray& package, qsizetype pieceBytes = xmlPieceBytes);

}  // namespace formats
