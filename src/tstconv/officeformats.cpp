/*
 * Picks the reader or writer for each office format and turns what is read into question items. A
 * document goes through paragraphs and a sheet through its cells before either becomes items, and
 * an error on the way is returned with an empty list. Writing goes straight from the items to the
 * bytes of the file.
 */
#include "officeformats.h"

#include "tstconv/formats/csv.h"
#include "tstconv/formats/docx.h"
#include "tstconv/formats/inparallel.h"
#include "tstconv/formats/ods.h"
#include "tstconv/formats/odt.h"
#include "tstconv/formats/sheet.h"
#include "tstconv/formats/xlsx.h"

#include <QCoreApplication>

namespace tstconv {

bool isSheet(Format format) {
    return format == Format::Xlsx || format == Format::Ods || format == Format::Csv;
}

formats::Reading readOfficeItems(const ConvertOptions& options, const QByteArray& bytes) {
    if (options.from == Format::Docx || options.from == Format::Odt) {
        // Refused before the bytes are parsed, so a sheet named for a document is reported and not
        // ignored.
        if (!options.sheet.isEmpty()) {
            return {{}, QCoreApplication::translate("convert", "a document has no sheets to name")};
        }
        formats::DocumentReading document =
            options.from == Format::Docx ? formats::readDocx(bytes) : formats::readOdt(bytes);
        if (!document.error.isEmpty()) {
            return {{}, document.error};
        }
        formats::Reading reading = formats::itemsOfDocument(document.paragraphs);
        // Must follow itemsOfDocument(), which still reads the paragraphs.
        formats::releaseInParallel(document.paragraphs);  // one after another they take long
        return reading;
    }
    formats::SheetReading sheet;
    switch (options.from) {
        case Format::Xlsx:
            sheet = formats::readXlsx(bytes, options.sheet);
            break;
        case Format::Ods:
            sheet = formats::readOds(bytes, options.sheet);
            break;
        case Format::Csv:
            if (!options.sheet.isEmpty()) {
                return {{},
                        QCoreApplication::translate("convert", "a CSV file has no sheets to name")};
            }
            sheet = formats::readCsv(bytes);
            break;
        // A format that is neither a document nor a sheet gives an empty reading with no reason
        // set, so the caller has to choose by format first.
        default:
            return {};
    }
    if (!sheet.error.isEmpty()) {
        return {{}, sheet.error};
    }
    return formats::itemsOfSheet(sheet.sheet);
}

// A format that is not a sheet gives nothing and leaves *error as it was; isSheet() tells
// beforehand. writeCsv() is not given error at all.
std::optional<QByteArray> writeSheet(Format format, const std::vector<formats::Item>& items,
                                     QString* error) {
    switch (format) {
        case Format::Xlsx:
            return formats::writeXlsx(items, error);
        case Format::Ods:
            return formats::writeOds(items, error);
        case Format::Csv:
            return formats::writeCsv(items);
        default:
            return std::nullopt;
    }
}

}  // namespace tstconv
