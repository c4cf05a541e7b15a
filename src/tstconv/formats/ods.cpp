#include "ods.h"

#include "tstconv/formats/odftext.h"
#include "tstconv/formats/xmlstart.h"
#include "tstconv/formats/zippackage.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace formats {
namespace {

// A repeat count of a row or cell, cut to what a sheet can hold.
int repeatOf(const QXmlStreamReader& xml, const QString& attribute) {
    const QStringView value = xml.attributes().value(odfTable, attribute);
    return value.isEmpty() ? 1 : std::clamp(value.toInt(), 1, maxSheetRows);
}

class TableReader {
public:
    explicit TableReader(const QByteArray& content) : xml_(content) {}

    SheetReading read(const QString& sheetName) {
        SheetReading reading;
        QStringList names;
        while (nextStartElement(xml_)) {
            if (xml_.namespaceUri() != odfTable || xml_.name() != u"table") {
                continue;
            }
            const QString name =
                xml_.attributes().value(odfTable, QLatin1String("name")).toString();
            if (!sheetName.isEmpty() && name != sheetName) {
                names << name;
                xml_.skipCurrentElement();
                continue;
            }
            rows();
            reading.error = builder_.error;
            if (xml_.hasError()) {
                break;
            }
            if (reading.error.isEmpty()) {
                reading.sheet = builder_.take(name);
            }
            return reading;
        }
        if (xml_.hasError()) {
            reading.error = QCoreApplication::translate("convert", "%1, line %2: %3")
                                .arg(QStringLiteral("content.xml"))
                                .arg(xml_.lineNumber())
                                .arg(xml_.errorString());
        } else if (names.isEmpty() && sheetName.isEmpty()) {
            reading.error = QCoreApplication::translate("convert", "the workbook has no sheet");
        } else if (reading.error.isEmpty()) {
            reading.error =
                QCoreApplication::translate("convert", "the workbook has no sheet %1; it has %2")
                    .arg(sheetName, names.join(QStringLiteral(", ")));
        }
        return reading;
    }

private:
    // The rows of the table the reader is at, those in row groups and header
    // rows included.
    void rows() {
        int depth = 1;
        while (depth > 0 && !xml_.atEnd() && builder_.error.isEmpty()) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml_.name() == u"table-row") {
                    row();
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

    void row() {
        const int repeat = repeatOf(xml_, QStringLiteral("number-rows-repeated"));
        std::vector<std::pair<int, QString>> cells;  // column and text
        int column = 0;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"table-cell" && xml_.name() != u"covered-table-cell") {
                xml_.skipCurrentElement();
                continue;
            }
            const int times = repeatOf(xml_, QStringLiteral("number-columns-repeated"));
            const QString text = cellText();
            if (!text.isEmpty()) {
                // Beyond the columns a sheet keeps, one copy is enough to refuse.
                for (int k = 0; k < times && column + k <= maxSheetColumns; ++k) {
                    cells.emplace_back(column + k, text);
                }
            }
            column = std::min(column + times, maxSheetColumns + 1);
        }
        if (cells.empty()) {
            row_ += repeat;
            return;
        }
        for (int k = 0; k < repeat; ++k) {
            ++row_;
            for (const auto& [c, text] : cells) {
                if (!builder_.put(row_, c, text)) {
                    return;
                }
            }
        }
    }

    // A number by its value, anything else by its paragraphs.
    QString cellText() {
        const QXmlStreamAttributes attributes = xml_.attributes();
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
        if ((type == u"float" || type == u"percentage" || type == u"currency") &&
            !value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            return ok ? QString::number(number, 'g', 15) : value;
        }
        return paragraphs.join(u'\n');
    }

    QXmlStreamReader xml_;
    SheetBuilder builder_;
    int row_ = 0;
};

}  // namespace

SheetReading readOds(const QByteArray& package, const QString& sheetName) {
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
    return TableReader(content->second).read(sheetName);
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
