#pragma once

#include "tstconv/formats/item.h"
#include "tstconv/formats/sheet.h"
#include "tstconv/formats/xmlslices.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// OpenDocument spreadsheets (.ods), read and written with libzip and Qt's
// XML reader and writer.
namespace formats {

// The table named sheetName, or the first one when it is empty. A large
// content is read in pieces of about pieceBytes on all cores.
SheetReading readOds(const QByteArray& package, const QString& sheetName,
                     qsizetype pieceBytes = xmlPieceBytes);

// Layout (a) with its header row, in a table named "Вопросы".
std::optional<QByteArray> writeOds(const std::vector<Item>& items, QString* error);

}  // namespace formats
