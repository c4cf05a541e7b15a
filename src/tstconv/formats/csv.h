#pragma once

#include "tstconv/formats/item.h"
#include "tstconv/formats/sheet.h"

#include <QByteArray>

#include <vector>

// Comma-separated values as spreadsheets save them: UTF-8 with or without a
// byte-order mark, or Windows-1251 (Excel's "CSV" on a Russian system); cells
// separated by ",", ";" or a tab, whichever the first row uses most; quoted
// as RFC 4180 quotes, line breaks inside quotes included. Excel's "sep=;"
// line names the separator. A file of more than two pieces is decoded and
// read in pieces of about pieceBytes on all cores, each piece whole records.
namespace formats {

constexpr qsizetype csvPieceBytes = 128 * 1024;

SheetReading readCsv(const QByteArray& bytes, qsizetype pieceBytes = csvPieceBytes);

// Layout (a) in UTF-8 with a byte-order mark, ";" between cells and CR LF
// after rows, as Excel and LibreOffice open it on a Russian system.
QByteArray writeCsv(const std::vector<Item>& items);

}  // namespace formats
