#pragma once

#include "tstconv/formats/item.h"

#include <QString>

#include <map>
#include <vector>

// A sheet of a workbook or a CSV file as the spreadsheet readers give it, and
// the two ways teachers lay questions out in one:
//   (a) question | option 1 | score 1 | ... | option 6 | score 6 | picture
//   (b) question | A | B | ... | F | right letter(s) or number(s) | picture
// told apart by the header row (Russian or English) or, without one, by the
// cells themselves.
namespace formats {

// The columns and the characters a reader keeps: far beyond any layout and
// any question, so that a hostile sheet cannot make a reader hold gigabytes.
constexpr int maxSheetColumns = 64;
constexpr qsizetype maxCellChars = 1 << 20;
constexpr int maxSheetRows = 1 << 20;
// The most characters the cells of a sheet hold together.
constexpr qint64 maxSheetChars = maxCellChars * 256;

// A number in a cell: how the sheet shows it, where the file says
// (OpenDocument keeps the text it shows), else empty; and whether a number
// format of the cell's own shows it otherwise than its value (a workbook's
// date, "0.00").
struct NumberCell {
    QString shown;
    bool formatted = false;

    friend bool operator==(const NumberCell&, const NumberCell&) = default;
};

// One row that holds something: its number from 1 and its cells from column A.
struct SheetRow {
    int number = 0;
    std::vector<QString> cells;
    // The cells that hold a number (cells keeps its value), by column.
    std::map<int, NumberCell> numbers{};

    friend bool operator==(const SheetRow&, const SheetRow&) = default;
};

struct Sheet {
    QString name;  // empty for a CSV file
    std::vector<SheetRow> rows;

    friend bool operator==(const Sheet&, const Sheet&) = default;
};

struct SheetReading {
    Sheet sheet;
    QString error;
};

// What the readers share while they fill a sheet: the limits above, and the
// characters held so far, which a repeated cell or a shared string could
// otherwise multiply.
class SheetBuilder {
public:
    // Puts text at the column (from 0) of the row (from 1); false, with error
    // set, when a limit is passed. number is given for a number.
    bool put(int row, int column, const QString& text, const NumberCell* number = nullptr);
    Sheet take(QString name);
    // The characters put so far.
    qint64 held() const { return held_; }
    QString error;

private:
    std::vector<SheetRow> rows_;
    qint64 held_ = 0;
};

// Whether the text is a whole number as QString::number(x, 'g', 15) writes
// it, up to 15 digits and no leading zero: a number cell's value that the
// readers take as it is, without a conversion.
bool isPlainWhole(QStringView text);

// "D14" for column 3 (from 0) of row 14.
QString cellName(int column, int row);

// The questions of a sheet, each with its place ("Лист1!A2", or "A2" for an
// unnamed sheet) and, where a cell is at fault, that cell.
Reading itemsOfSheet(const Sheet& sheet);

// Layout (a) with its header row: the items' values are scores, the picture
// a path.
Sheet sheetOfItems(const std::vector<Item>& items);

// Whether a column of layout (a) holds scores, which the workbooks write as numbers
// (the header row's cells are text all the same).
bool isScoreColumn(int column);

}  // namespace formats
