#include "ods.h"

#include "tstconv/formats/odftext.h"
#include "tstconv/formats/xmlslices.h"
#include "tstconv/formats/xmlstart.h"
#include "tstconv/formats/xmltokens.h"
#include "tstconv/formats/zippackage.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <type_traits>

namespace formats {
namespace {

// A repeat count of a row or cell, cut to what a sheet can hold.
template <typename Xml>
int repeatOf(const Xml& xml, QLatin1StringView attribute) {
    const QStringView value = xml.attributes().value(odfTable, attribute);
    return value.isEmpty() ? 1 : std::clamp(value.toInt(), 1, maxSheetRows);
}

// A cell of a row: a number by its value, with the text the sheet shows of
// it, anything else by its paragraphs.
struct RowCell {
    int column = 0;
    QString text;
    bool number = false;
    NumberCell shown;  // what the sheet shows of a number
};

// A row as its element gives it: its cells and how many times it stands.
struct RowRecord {
    int repeat = 1;
    std::vector<RowCell> cells;
};

// A table of the content, or the part of one that a slice holds.
struct TablePart {
    QString name;
    bool read = false;  // else skipped, as not the table asked for
    std::vector<RowRecord> rows;
};

struct Piece {
    std::vector<TablePart> tables;
    QString error;
};

// The rows of a table put into a sheet, as many times as each stands.
class RowSink {
public:
    // False, with builder.error set, once a limit of the sheet is passed.
    bool put(const RowRecord& record) {
        if (record.cells.empty()) {
            row_ += record.repeat;
            return true;
        }
        for (int k = 0; k < record.repeat; ++k) {
            ++row_;
            for (const RowCell& cell : record.cells) {
                if (!builder.put(row_, cell.column, cell.text,
                                 cell.number ? &cell.shown : nullptr)) {
                    return false;
                }
            }
        }
        return true;
    }
    SheetBuilder builder;

private:
    int row_ = 0;
};

QString noSheet(const QString& sheetName, const QStringList& names) {
    return QCoreApplication::translate("convert", "the workbook has no sheet %1; it has %2")
        .arg(sheetName, names.join(QStringLiteral(", ")));
}

// The tables of a content read with Qt's reader (a whole content) or a
// slice's tokens.
template <typename Xml>
class TableReader {
public:
    explicit TableReader(Xml& xml) : xml_(xml) {}

    // The table asked for, put into the sheet row by row as it is read.
    SheetReading read(const QString& sheetName) {
        SheetReading reading;
        QStringList names;
        while (nextStartElement(xml_)) {
            if (xml_.namespaceUri() != odfTable || xml_.name() != u"table") {
                continue;
            }
            const QString name = tableName();
            if (!sheetName.isEmpty() && name != sheetName) {
                names << name;
                xml_.skipCurrentElement();
                continue;
            }
            RowSink sink;
            rows([&sink](RowRecord record) { return sink.put(record); });
            reading.error = sink.builder.error;
            if (xml_.hasError()) {
                break;
            }
            if (reading.error.isEmpty()) {
                reading.sheet = sink.builder.take(name);
            }
            return reading;
        }
        if (xml_.hasError()) {
            reading.error = xmlError();
        } else if (names.isEmpty() && sheetName.isEmpty()) {
            reading.error = QCoreApplication::translate("convert", "the workbook has no sheet");
        } else if (reading.error.isEmpty()) {
            reading.error = noSheet(sheetName, names);
        }
        return reading;
    }

    // Every table of a slice, the rows of those that could be the one asked
    // for kept as they are.
    Piece readPiece(const QString& sheetName) {
        Piece piece;
        while (nextStartElement(xml_)) {
            if (xml_.namespaceUri() != odfTable || xml_.name() != u"table") {
                continue;
            }
            TablePart part;
            part.name = tableName();
            part.read = sheetName.isEmpty() || part.name == sheetName;
            if (part.read) {
                rows([&part](RowRecord record) {
                    part.rows.push_back(std::move(record));
                    return true;
                });
            } else {
                xml_.skipCurrentElement();
            }
            piece.tables.push_back(std::move(part));
        }
        if (xml_.hasError()) {
            piece.error = xmlError();
        }
        return piece;
    }

private:
    QString tableName() const {
        return xml_.attributes().value(odfTable, QLatin1String("name")).toString();
    }

    QString xmlError() const {
        return QCoreApplication::translate("convert", "%1, line %2: %3")
            .arg(QStringLiteral("content.xml"))
            .arg(xml_.lineNumber())
            .arg(xml_.errorString());
    }

    // The rows of the table the reader is at, those in row groups and header
    // rows included, each given to take until it says no more.
    template <typename Take>
    void rows(Take take) {
        int depth = 1;
        bool more = true;
        while (depth > 0 && !xml_.atEnd() && more) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml_.name() == u"table-row") {
                    more = take(row());
                } else if (xml_.name() == u"table" || xml_.name() == u"shapes") {
                    xml_.skipCurrentElement();
                } else {
                    ++depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
    }

    RowRecord row() {
        RowRecord record;
        record.repeat = repeatOf(xml_, QLatin1StringView("number-rows-repeated"));
        int column = 0;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"table-cell" && xml_.name() != u"covered-table-cell") {
                xml_.skipCurrentElement();
                continue;
            }
            const int times = repeatOf(xml_, QLatin1StringView("number-columns-repeated"));
            RowCell cell = cellOf();
            if (!cell.text.isEmpty()) {
                // Beyond the columns a sheet keeps, one copy is enough to refuse.
                for (int k = 0; k < times && column + k <= maxSheetColumns; ++k) {
                    cell.column = column + k;
                    record.cells.push_back(cell);
                }
            }
            column = std::min(column + times, maxSheetColumns + 1);
        }
        return record;
    }

    RowCell cellOf() {
        const auto attributes = xml_.attributes();
        const QStringView type = attributes.value(odfOffice, QLatin1String("value-type"));
        const QString value = attributes.value(odfOffice, QLatin1String("value")).toString();
        QStringList paragraphs;
        while (xml_.readNextStartElement()) {
            if (xml_.namespaceUri() == odfText && (xml_.name() == u"p" || xml_.name() == u"h")) {
                paragraphs << odfParagraphText(xml_);
            } else {
                xml_.skipCurrentElement();  // comments, shapes, a table inside the cell
            }
        }
        RowCell cell;
        cell.text = paragraphs.size() == 1 ? paragraphs.front() : paragraphs.join(u'\n');
        if ((type == u"float" || type == u"percentage" || type == u"currency") &&
            !value.isEmpty()) {
            cell.shown.shown = cell.text;
            // As short as it reads the same, which a whole number of up to 15
            // digits already is.
            if (isPlainWhole(value)) {
                cell.number = true;
                cell.text = value;
            } else {
                bool ok = false;
                const double number = value.toDouble(&ok);
                cell.number = ok;
                cell.text = ok ? QString::number(number, 'g', 15) : value;
            }
        }
        return cell;
    }

    Xml& xml_;
};

// The content read a slice to a core. The slices' tables are the content's,
// a table that a slice continues joined to the one before; the table asked
// for is then put into its sheet as a whole reading puts it. Nothing where
// a slice does not read.
std::optional<SheetReading> readSlices(const QByteArray& content, const QString& sheetName,
                                       qsizetype pieceBytes) {
    // Each slice is read on a core as soon as it is cut.
    std::deque<Piece> pieces;  // which keeps each where it is as more come
    std::vector<QFuture<void>> readings;
    const XmlSlices slices(
        content, {"table", "table-row-group", "table-rows", "table-header-rows"}, pieceBytes,
        [&](const XmlSlices::Slice& slice) {
            Piece& piece = pieces.emplace_back();
            readings.push_back(QtConcurrent::run([&piece, &sheetName, slice] {
                piece = readSlice(slice.bytes(), [&sheetName](auto& xml) {
                    return TableReader<std::remove_reference_t<decltype(xml)>>(xml).readPiece(
                        sheetName);
                });
            }));
        });
    for (QFuture<void>& r : readings) {
        r.waitForFinished();
    }
    if (slices.size() == 0) {
        return std::nullopt;
    }
    std::vector<TablePart> tables;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (!pieces[k].error.isEmpty()) {
            return std::nullopt;
        }
        auto part = pieces[k].tables.begin();
        if (slices.continues(k, "table") && part != pieces[k].tables.end() && !tables.empty()) {
            std::move(part->rows.begin(), part->rows.end(), std::back_inserter(tables.back().rows));
            ++part;
        }
        std::move(part, pieces[k].tables.end(), std::back_inserter(tables));
    }
    if (pieces.empty()) {
        return std::nullopt;
    }
    SheetReading reading;
    QStringList names;
    for (const TablePart& table : tables) {
        if (!table.read) {
            names << table.name;
            continue;
        }
        RowSink sink;
        for (const RowRecord& record : table.rows) {
            if (!sink.put(record)) {
                break;
            }
        }
        reading.error = sink.builder.error;
        if (reading.error.isEmpty()) {
            reading.sheet = sink.builder.take(table.name);
        }
        return reading;
    }
    reading.error = names.isEmpty() && sheetName.isEmpty()
                        ? QCoreApplication::translate("convert", "the workbook has no sheet")
                        : noSheet(sheetName, names);
    return reading;
}

}  // namespace

SheetReading readOds(const QByteArray& package, const QString& sheetName, qsizetype pieceBytes) {
    const ZipContents contents = readZip(package);
    if (!contents.error.isEmpty()) {
        return {{}, contents.error};
    }
    const auto content = contents.files.find(QStringLiteral("content.xml"));
    if (content == contents.files.end()) {
        return {{},
                QCoreApplication::translate("convert", "the package holds no %1")
                    .arg(QStringLiteral("content.xml"))};
    }
    if (std::optional<SheetReading> sliced = readSlices(content->second, sheetName, pieceBytes)) {
        return *sliced;
    }
    QXmlStreamReader xml(content->second);
    return TableReader<QXmlStreamReader>(xml).read(sheetName);
}

std::optional<QByteArray> writeOds(const std::vector<Item>& items, QString* error) {
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.writeStartDocument();
    xml.writeNamespace(odfOffice, QStringLiteral("office"));
    xml.writeNamespace(odfTable, QStringLiteral("table"));
    xml.writeNamespace(odfText, QStringLiteral("text"));
    xml.writeStartElement(odfOffice, QStringLiteral("document-content"));
    xml.writeAttribute(odfOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(odfOffice, QStringLiteral("body"));
    xml.writeStartElement(odfOffice, QStringLiteral("spreadsheet"));
    xml.writeStartElement(odfTable, QStringLiteral("table"));
    xml.writeAttribute(odfTable, QStringLiteral("name"), QStringLiteral("Вопросы"));
    const Sheet sheet = sheetOfItems(items);
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        xml.writeStartElement(odfTable, QStringLiteral("table-row"));
        const std::vector<QString>& cells = sheet.rows[r].cells;
        for (size_t c = 0; c < cells.size(); ++c) {
            xml.writeStartElement(odfTable, QStringLiteral("table-cell"));
            if (!cells[c].isEmpty()) {
                const bool number = r > 0 && isScoreColumn(static_cast<int>(c));
                xml.writeAttribute(odfOffice, QStringLiteral("value-type"),
                                   number ? QStringLiteral("float") : QStringLiteral("string"));
                if (number) {
                    xml.writeAttribute(odfOffice, QStringLiteral("value"), cells[c]);
                }
                for (const QString& line : cells[c].split(u'\n')) {
                    writeOdfParagraph(xml, line);
                }
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n";
    return writeZip({{QStringLiteral("mimetype"),
                      QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet")},
                     {QStringLiteral("META-INF/manifest.xml"), manifest},
                     {QStringLiteral("content.xml"), content}},
                    error);
}

}  // namespace formats
