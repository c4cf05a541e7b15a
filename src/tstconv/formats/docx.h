#pragma once

#include "tstconv/formats/document.h"
#include "tstconv/formats/xmlslices.h"

#include <QByteArray>

// Word documents (.docx, Office Open XML), from Word 2007 on, LibreOffice
// Writer or any other tool, read with libzip and Qt's XML reader.
namespace formats {

// The paragraphs of the document's body in reading order, tables' cells
// among them, with their automatic numbering (numbering.xml) and the bold,
// underline and highlight of their runs, styles' included (styles.xml).
// Tracked changes read as accepted: insertions are kept, deletions left out.
// Comments, footnotes, headers and footers stand in parts of their own and
// are not read; text boxes are left out. A large body is read in pieces of
// about pieceBytes on all cores.
DocumentReading readDocx(const QByteArray& package, qsizetype pieceBytes = xmlPieceBytes);

}  // namespace formats
