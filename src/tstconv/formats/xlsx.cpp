/*
 * Turns a workbook's bytes into rows of cells, and questions into a workbook's bytes. Reading
 * unzips the package, finds the wanted sheet through the workbook's list and its relationships,
 * and parses large XML parts in slices on several cores while the shared strings load beside the
 * sheet. Cells are first kept raw, since a shared string is only an index until the strings are
 * there, and are then put into rows. Where the work in slices meets an error or a limit, the same
 * data is gone through again in one piece. Writing goes through a temporary file that is read
 * back.
 */
#include "xlsx.h"

#include "tstconv/formats/inparallel.h"
#include "tstconv/formats/opc.h"
#include "tstconv/formats/xmlslices.h"
#include "tstconv/formats/xmlstart.h"
#include "tstconv/formats/xmltokens.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace formats {
namespace {

// Excel writes a character XML cannot carry as _xHHHH_.
QString unescaped(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    // from is the end of the last escape, so the text between escapes is copied as it stands. A
    // match uses up its closing underscore: in _x005F_x000A_ only _x005F_ matches and gives an
    // underscore, the rest stays, and the result reads _x000A_ without being decoded again.
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(from, m.capturedStart() - from);
        out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).sliced(from);
    return out;
}

// The text of the string element the reader is at (<si>, <is>): its <t>
// elements, those of rich-text runs included, without the phonetic guides.
template <typename Xml>
QString stringText(Xml& xml) {
    QString text;
    // Counts the open elements, the string element included, so that the loop ends on that
    // element's own end tag. A rich-text run only adds a level. Broken XML ends the loop through
    // atEnd() with the text so far, and the caller finds the error in the reader.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t") {
                text += textWithin(xml);
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return unescaped(text);
}

// The line is counted from the start of what the reader was given, so one from a slice would not
// fit the part. Those who read slices drop such an error and read the part whole.
template <typename Xml>
QString xmlError(const QString& part, const Xml& xml) {
    return QCoreApplication::translate("convert", "%1, line %2: %3")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

// The most characters the shared strings hold, each counted once.
constexpr qint64 maxSharedChars = maxCellChars * 256;

// The strings keep the part's order, and an empty one keeps its place, since cells name them by
// position. Too much text sets error and gives an empty list; broken XML sets error but returns
// what was read, so a caller must look at error and not at the list.
template <typename Xml>
std::vector<QString> sharedStrings(Xml& xml, const QString& part, QString* error) {
    std::vector<QString> strings;
    qint64 held = 0;
    while (nextStartElement(xml)) {
        if (xml.name() == u"si") {
            strings.push_back(stringText(xml));
            held += strings.back().size();
            if (held > maxSharedChars) {
                *error = QCoreApplication::translate("convert", "%1 holds too much text").arg(part);
                return {};
            }
        }
    }
    if (xml.hasError()) {
        *error = xmlError(part, xml);
    }
    return strings;
}

std::vector<QString> sharedStrings(const QByteArray& bytes, const QString& part, QString* error) {
    QXmlStreamReader xml(bytes);
    return sharedStrings(xml, part, error);
}

// The shared strings, a slice to a core where they are many, each read as
// soon as it is cut.
std::vector<QString> slicedSharedStrings(const QByteArray& bytes, const QString& part,
                                         qsizetype pieceBytes, QString* error) {
    struct Piece {
        std::vector<QString> strings;
        QString error;
    };
    // The pieces must stand in the order of their slices, since a cell's index counts through all
    // of them: with 1000 strings in the first piece, index 1000 is the first string of the second.
    std::vector<Piece> pieces =
        readSlicesAsCut<Piece>(bytes, {"sst"}, pieceBytes, [&part](const QByteArray& slice) {
            return readSlice(slice, [&part](auto& xml) {
                Piece piece;
                piece.strings = sharedStrings(xml, part, &piece.error);
                return piece;
            });
        });
    std::vector<QString> strings;
    qint64 held = 0;
    for (Piece& piece : pieces) {
        for (QString& text : piece.strings) {
            // Each piece is held to the limit alone, so the sum over all pieces has to be checked
            // here.
            held += text.size();
            strings.push_back(std::move(text));
        }
        if (!piece.error.isEmpty() || held > maxSharedChars) {
            return sharedStrings(bytes, part, error);  // whole, for the error it gives there
        }
    }
    return pieces.empty() ? sharedStrings(bytes, part, error) : strings;
}

// "D14": column 3 (from 0) and row 14; nothing for another text.
bool parseReference(QStringView reference, int* column, int* row) {
    // The letters are digits of base 26 without a zero, A being 1: AB gives 1 * 26 + 2 = 28, which
    // is column 27 counted from 0.
    qint64 c = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isUpper() && reference.at(i) <= u'Z'; ++i) {
        c = c * 26 + (reference.at(i).unicode() - u'A' + 1);
        // Stops a long run of letters well before c could overflow, and keeps the column within an
        // int.
        if (c > 1'000'000) {
            return false;
        }
    }
    bool ok = false;
    const int r = reference.sliced(i).toInt(&ok);
    // A letter and a row from 1 on are both needed, so "14", "D" and "D0" are refused. The outputs
    // stay untouched then.
    if (i == 0 || !ok || r < 1) {
        return false;
    }
    *column = static_cast<int>(c - 1);
    *row = r;
    return true;
}

// A sheet in the workbook's list; id names the relationship through which read() finds the sheet's
// part.
struct SheetEntry {
    QString name;
    QString id;
};

// Reads one sheet of an unzipped package. An object serves a single read(), since error_ is not
// reset and raw_ only grows. The package is held by reference and must outlive the reader.
class WorkbookReader {
public:
    WorkbookReader(const ZipContents& package, qsizetype pieceBytes)
        : package_(package), pieceBytes_(pieceBytes) {}

    SheetReading read(const QString& sheetName) {
        SheetReading reading;
        const QString workbook = mainPart(package_, QStringLiteral("xl/workbook.xml"), &error_);
        const QByteArray* bytes =
            error_.isEmpty() ? partBytes(package_, workbook, &error_) : nullptr;
        if (!bytes) {
            reading.error = error_;
            return reading;
        }
        const std::vector<SheetEntry> sheets = sheetsOf(*bytes, workbook);
        const std::map<QString, Relationship> links = relationshipsOf(package_, workbook, &error_);
        if (!error_.isEmpty()) {
            reading.error = error_;
            return reading;
        }
        const SheetEntry* chosen = choose(sheets, sheetName);
        if (!chosen) {
            reading.error = error_;
            return reading;
        }
        // The number formats of the cells, where the workbook has them.
        for (const auto& [id, link] : links) {
            // A workbook without a styles part is no error: numberFormats_ stays empty and
            // isFormatted() is then false for its cells.
            const auto found = package_.files.find(link.target);
            if (link.type == u"styles" && found != package_.files.end()) {
                numberFormats_ = numberFormatsOf(found->second);
            }
        }
        // The shared strings are read beside the sheet, on a core of their own.
        QString stringsError;
        // The task has its own copies of the bytes and the name, but writes to stringsError
        // through a pointer. No return may stand between its start and result() below, which waits
        // for it, or it could write to a variable that is gone.
        QFuture<std::vector<QString>> strings;
        for (const auto& [id, link] : links) {
            if (link.type == u"sharedStrings" && !link.target.isEmpty() && !strings.isValid()) {
                if (const QByteArray* shared = partBytes(package_, link.target, &error_)) {
                    strings = QtConcurrent::run(slicedSharedStrings, *shared, link.target,
                                                pieceBytes_, &stringsError);
                }
            }
        }
        const auto link = links.find(chosen->id);
        if (error_.isEmpty() && (link == links.end() || link->second.target.isEmpty())) {
            error_ = QCoreApplication::translate("convert", "the sheet %1 is not in the package")
                         .arg(chosen->name);
        }
        const QByteArray* sheet =
            error_.isEmpty() ? partBytes(package_, link->second.target, &error_) : nullptr;
        if (sheet) {
            cells(*sheet, link->second.target);
        }
        if (strings.isValid()) {
            strings_ = strings.result();
            if (error_.isEmpty()) {
                error_ = stringsError;
            }
        }
        if (error_.isEmpty()) {
            if (std::optional<std::vector<SheetRow>> rows = filledInPieces()) {
                reading.sheet = Sheet{chosen->name, std::move(*rows)};
                return reading;
            }
            // filledInPieces() gives no reason when it fails, so the same raw cells go into
            // builder_ one after another. This either succeeds after all or leaves an error in
            // error_ or in the builder.
            fill(builder_, &error_);
        }
        reading.error = error_.isEmpty() ? builder_.error : error_;
        if (reading.error.isEmpty()) {
            reading.sheet = builder_.take(chosen->name);
        }
        return reading;
    }

private:
    std::vector<SheetEntry> sheetsOf(const QByteArray& bytes, const QString& part) {
        std::vector<SheetEntry> sheets;
        QXmlStreamReader xml(bytes);
        while (nextStartElement(xml)) {
            if (xml.name() != u"sheet") {
                continue;
            }
            SheetEntry entry;
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // The namespace tells the attributes apart: name has none, while the
                // relationship's id carries one, and an id without a namespace is passed over.
                if (attribute.name() == u"name" && attribute.namespaceUri().isEmpty()) {
                    entry.name = attribute.value().toString();
                } else if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty()) {
                    entry.id = attribute.value().toString();
                }
            }
            sheets.push_back(entry);
        }
        if (xml.hasError()) {
            error_ = xmlError(part, xml);
        }
        return sheets;
    }

    // The pointer goes into the caller's list, which must stay unchanged while it is used. A name
    // must match exactly, case included; the names passed on the way are gathered for the error
    // message.
    const SheetEntry* choose(const std::vector<SheetEntry>& sheets, const QString& name) {
        if (sheets.empty()) {
            error_ = QCoreApplication::translate("convert", "the workbook has no sheet");
            return nullptr;
        }
        if (name.isEmpty()) {
            return &sheets.front();
        }
        QStringList names;
        for (const SheetEntry& sheet : sheets) {
            if (sheet.name == name) {
                return &sheet;
            }
            names << sheet.name;
        }
        error_ = QCoreApplication::translate("convert", "the workbook has no sheet %1; it has %2")
                     .arg(name, names.join(QStringLiteral(", ")));
        return nullptr;
    }

    // The cells of the sheet, a slice to a core where they are many, each
    // read as soon as it is cut. A slice
    // that has a row without its number is read again with the whole sheet,
    // since that row's number is the one after the row before it.
    void cells(const QByteArray& bytes, const QString& part) {
        std::vector<SheetCells> pieces = readSlicesAsCut<SheetCells>(
            bytes, {"sheetData"}, pieceBytes_, [&part](const QByteArray& slice) {
                return readSlice(slice, [&part](auto& xml) { return cellsOf(xml, part); });
            });
        size_t count = 0;
        // The first slice may lack row numbers, since it counts from the sheet's start as a whole
        // reading does; a later one would count from 0 again. cellsOf() limits each slice alone,
        // so the sum is checked here: two slices of 2,500,000 cells each pass, their 5,000,000
        // together do not.
        for (size_t k = 0; k < pieces.size(); ++k) {
            count += pieces[k].raw.size();
            if (!pieces[k].error.isEmpty() || (k > 0 && pieces[k].unnumbered) ||
                count > maxRawCells) {
                pieces.clear();
                break;
            }
        }
        if (pieces.empty()) {
            QXmlStreamReader xml(bytes);
            SheetCells whole = cellsOf(xml, part);
            error_ = whole.error;
            raw_.push_back(std::move(whole.raw));
            return;
        }
        for (SheetCells& piece : pieces) {
            raw_.push_back(std::move(piece.raw));
        }
    }

    // A cell as it was read. Where shared is set, text is still the index of a shared string, as
    // digits, which fill() looks up. Rows count from 1 and columns from 0, as in parseReference().
    struct RawCell {
        int row;
        int column;
        bool shared;
        QString text;
        bool number = false;
        int style = 0;  // the index of its cell format
    };
    struct SheetCells {
        std::vector<RawCell> raw;
        QString error;
        bool unnumbered = false;  // a row without its number
    };

    // Goes through rows and cells in document order and remembers the last position, since a file
    // may leave positions out: after B3, a cell without a reference is taken as column 2 of the
    // current row. No member of the reader is touched, so slices can be read at once.
    template <typename Xml>
    static SheetCells cellsOf(Xml& xml, const QString& part) {
        SheetCells cells;
        int row = 0;
        int column = -1;
        while (nextStartElement(xml)) {
            if (xml.name() == u"row") {
                // A missing number reads as 0, and the row is then the one after the last: row 6
                // after row 5. In a later slice that count would be wrong, hence the flag.
                const int number = xml.attributes().value(QLatin1String("r")).toInt();
                cells.unnumbered = cells.unnumbered || number <= 0;
                row = number > 0 ? number : row + 1;
                column = -1;
            } else if (xml.name() == u"c") {
                // Kept in a variable, because cellText() moves the reader past the cell while the
                // type and the style are still needed.
                const auto attributes = xml.attributes();
                const QStringView reference = attributes.value(QLatin1String("r"));
                int r = row;
                int c = column + 1;
                if (!reference.isEmpty() && !parseReference(reference, &c, &r)) {
                    cells.error = QCoreApplication::translate("convert", "%1 names a cell %2")
                                      .arg(part, reference.toString());
                    return cells;
                }
                // A reference moves only the column on; row stays that of the row element, even
                // where the reference names another.
                column = c;
                const QStringView type = attributes.value(QLatin1String("t"));
                bool number = false;
                const QString text = cellText(xml, type, &number);
                if (cells.raw.size() >= maxRawCells) {
                    cells.error =
                        QCoreApplication::translate("convert", "%1 holds more than %2 cells")
                            .arg(part)
                            .arg(maxRawCells);
                    return cells;
                }
                const int style = attributes.value(QLatin1String("s")).toInt();
                cells.raw.push_back({r, c, type == u"s", text, number, style});
            }
        }
        if (xml.hasError()) {
            cells.error = xmlError(part, xml);
        }
        return cells;
    }

    // The value of the cell element the reader is at.
    template <typename Xml>
    static QString cellText(Xml& xml, QStringView type, bool* isNumber) {
        QString value;
        QString inlineText;
        // All children are gone through before the type is looked at, so the reader ends at the
        // cell's end tag. A formula is skipped; its last value stands in v.
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                value = textWithin(xml);
            } else if (xml.name() == u"is") {
                inlineText = stringText(xml);
            } else {
                xml.skipCurrentElement();
            }
        }
        if (type == u"inlineStr") {
            return inlineText;
        }
        if (type == u"s") {
            return value.trimmed();  // the index, looked up once the strings are read
        }
        if (type == u"str" || type == u"e") {
            return unescaped(value);
        }
        if (type == u"b") {
            return value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        // A number, in XML's form; written back as short as it reads the same,
        // which a whole number of up to 15 digits is already.
        const QStringView digits = QStringView(value).trimmed();
        if (isPlainWhole(digits)) {
            *isNumber = true;
            return digits.toString();
        }
        // 15 digits drop the noise of binary fractions: 0.30000000000000004 becomes 0.3, and 1E3
        // becomes 1000. An empty value, or one that is no number, stays as it is and is not marked
        // as a number.
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        *isNumber = ok;
        return ok ? QString::number(number, 'g', 15) : value;
    }

    // The number format of each cell format (<cellXfs>) of a styles part;
    // none where the part does not read, whose cells are then taken as shown
    // by their value.
    static std::vector<int> numberFormatsOf(const QByteArray& bytes) {
        // A format's place in this list is the style index that cells name, so each xf adds an
        // entry, a missing numFmtId counting as 0. Only cellXfs is entered: cellStyleXfs holds xf
        // elements too, which would shift the places.
        std::vector<int> formats;
        QXmlStreamReader xml(bytes);
        while (nextStartElement(xml)) {
            if (xml.name() != u"cellXfs") {
                continue;
            }
            while (xml.readNextStartElement()) {
                if (xml.name() == u"xf") {
                    formats.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
                }
                xml.skipCurrentElement();
            }
        }
        return xml.hasError() ? std::vector<int>() : formats;
    }

    // Whether a cell format shows a whole number otherwise than its digits:
    // all but General (0), "0" (1) and text (49).
    bool isFormatted(int style) const {
        if (style < 0 || static_cast<size_t>(style) >= numberFormats_.size()) {
            return false;
        }
        const int format = numberFormats_[static_cast<size_t>(style)];
        return format != 0 && format != 1 && format != 49;
    }

    // The cells in the sheet's order, each shared string by its index; false
    // at the first that does not go in, with *error or builder.error set.
    bool fill(const std::vector<RawCell>& cells, SheetBuilder& builder, QString* error) const {
        // Changes only the builder and the error passed in, and just reads strings_ and
        // numberFormats_, so several cores can run it at once with a builder each.
        for (const RawCell& cell : cells) {
            QString text = cell.text;
            if (cell.shared) {
                bool ok = false;
                const qsizetype index = cell.text.toLongLong(&ok);
                if (!ok || index < 0 || index >= static_cast<qsizetype>(strings_.size())) {
                    *error = QCoreApplication::translate(
                                 "convert",
                                 "a cell names shared string %1, which the workbook does not hold")
                                 .arg(cell.text);
                    return false;
                }
                text = strings_[static_cast<size_t>(index)];
            }
            // How the workbook shows a number is its viewer's: the number
            // format, in the viewer's language.
            const NumberCell number{QString(), isFormatted(cell.style)};
            if (!builder.put(cell.row, cell.column, text, cell.number ? &number : nullptr)) {
                return false;
            }
        }
        return true;
    }

    void fill(SheetBuilder& builder, QString* error) const {
        for (const std::vector<RawCell>& cells : raw_) {
            if (!fill(cells, builder, error)) {
                return;
            }
        }
    }

    // The rows of the sheet, each slice's cells put into rows on a core of
    // their own; nothing where a slice's cells do not all go in, or two
    // slices meet in one row, which a sheet filled in order then tells.
    std::optional<std::vector<SheetRow>> filledInPieces() const {
        struct Piece {
            SheetBuilder builder;
            QString error;
            bool filled = false;
        };
        std::vector<Piece> pieces(raw_.size());
        // Each call writes only to pieces[k], so no lock is needed. raw_ is left as it is, for
        // read() to fill from again if this gives nothing.
        forEachIndex(raw_.size(), 1, [&](size_t k) {
            pieces[k].filled = fill(raw_[k], pieces[k].builder, &pieces[k].error);
        });
        std::vector<SheetRow> rows;
        qint64 held = 0;
        for (Piece& piece : pieces) {
            // Each builder knows only its own slice, so the limit for the sheet is checked on the
            // sum.
            held += piece.builder.held();
            std::vector<SheetRow> more = piece.builder.take(QString()).rows;
            // Row numbers must rise from slice to slice: if one ends in row 200 and the next
            // starts at 200 or before, joining them would give a row twice or out of order.
            if (!piece.filled || held > maxSheetChars ||
                (!rows.empty() && !more.empty() && rows.back().number >= more.front().number)) {
                return std::nullopt;
            }
            if (rows.empty()) {
                rows = std::move(more);
            } else {
                std::move(more.begin(), more.end(), std::back_inserter(rows));
            }
        }
        return rows;
    }

    // The most cells a sheet is read with: far beyond 100,000 questions.
    static constexpr size_t maxRawCells = 4'000'000;

    const ZipContents& package_;
    const qsizetype pieceBytes_;
    std::vector<std::vector<RawCell>> raw_;  // a slice's cells after another's
    // Set in read() once the task has ended and only read after that, which lets several cores
    // look strings up at once.
    std::vector<QString> strings_;
    std::vector<int> numberFormats_;
    SheetBuilder builder_;
    QString error_;
};

}  // namespace

SheetReading readXlsx(const QByteArray& package, const QString& sheetName, qsizetype pieceBytes) {
    const ZipContents contents = readZip(package);
    if (!contents.error.isEmpty()) {
        return {{}, contents.error};
    }
    return WorkbookReader(contents, pieceBytes).read(sheetName);
}

// Builds the workbook in a temporary folder that is removed with all its files when the function
// returns; by then readAll() has taken the bytes into the result.
std::optional<QByteArray> writeXlsx(const std::vector<Item>& items, QString* error) {
    // libxlsxwriter writes to a file: one in a folder of this conversion's own.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QCoreApplication::translate("convert", "no temporary folder can be made: %1")
                     .arg(folder.errorString());
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("quiz.xlsx")));
    const QByteArray temporary = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(temporary.constData());
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook) {
        *error = QCoreApplication::translate("convert", "the workbook cannot be made");
        return std::nullopt;
    }
    // A fixed date, so that the same questions give the same workbook.
    lxw_doc_properties properties{};
    properties.created = 946684800;
    workbook_set_properties(workbook, &properties);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Вопросы");
    lxw_format* text = workbook_add_format(workbook);
    format_set_text_wrap(text);
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    const Sheet rows = sheetOfItems(items);
    worksheet_set_column(sheet, 0, 0, 60, nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_error failed = LXW_NO_ERROR;
    for (size_t r = 0; r < rows.rows.size() && failed == LXW_NO_ERROR; ++r) {
        // Rows are numbered by their place in the list. An empty cell is not written, but the
        // cells after it keep their columns.
        const auto row = static_cast<lxw_row_t>(r);
        const std::vector<QString>& cells = rows.rows[r].cells;
        for (size_t c = 0; c < cells.size() && failed == LXW_NO_ERROR; ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            if (cells[c].isEmpty()) {
                continue;
            }
            if (r > 0 && isScoreColumn(static_cast<int>(c))) {
                failed = worksheet_write_number(sheet, row, column, cells[c].toDouble(), text);
            } else {
                failed = worksheet_write_string(sheet, row, column, cells[c].toUtf8().constData(),
                                                r == 0 ? header : text);
            }
        }
    }
    // Called after a failed write as well, since it frees the workbook with its sheet and formats,
    // whose pointers may not be used from here on. It also puts the file together, so reading must
    // wait for it. An earlier error is kept over the one it returns.
    const lxw_error closed = workbook_close(workbook);
    if (failed == LXW_NO_ERROR) {
        failed = closed;
    }
    // Declared after folder, so the file is closed before the folder is removed.
    QFile file(QFile::decodeName(path));
    if (failed != LXW_NO_ERROR || !file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("convert", "the workbook cannot be made: %1")
                     .arg(QString::fromUtf8(lxw_strerror(failed)));
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace formats
