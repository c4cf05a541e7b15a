#pragma once

#include "tstconv/formats/item.h"
#include "tstconv/formats/sheet.h"
#include "tstconv/formats/xmlslices.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Excel workbooks (.xlsx, Office Open XML), from Excel, LibreOffice Calc or
// any other tool: read with libzip and Qt's XML reader, written with
// libxlsxwriter.
namespace formats {

// The sheet named sheetName, or the workbook's first sheet when it is empty:
// shared strings, inline strings, numbers, and formulas by their last value.
// Large parts are read in pieces of about pieceBytes on all cores.
SheetReading readXlsx(const QByteArray& package, const QString& sheetName,
                      qsizetype pieceBytes = xmlPieceBytes);

// Layout (a) with its header row, in a sheet named "Вопросы"; nothing, with
// error set, when the workbook cannot be made.
std::optional<QByteArray> writeXlsx(const std::vector<Item>& items, QString* error);

}  // namespace formats
