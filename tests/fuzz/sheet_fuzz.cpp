// The spreadsheet readers on arbitrary bytes: no crash, no hang, and what
// the layouts make of the sheet holds. FUZZ_SHEET, set by the build, picks
// the reader: a CSV
// file as it is, or the bytes as the worksheet of a workbook (.xlsx) or the
// content of an OpenDocument spreadsheet (.ods), each in a package made
// around them, so that the fuzzer works on the XML rather than on the zip.
// Each is also read cut at every place it may be cut, which must read alike.
#include "fuzz_checks.h"

#include "tstconv/formats/csv.h"
#include "tstconv/formats/ods.h"
#include "tstconv/formats/sheet.h"
#include "tstconv/formats/xlsx.h"
#include "tstconv/formats/zippackage.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

QByteArray packaged(std::vector<std::pair<QString, QByteArray>> files) {
    QString error;
    return formats::writeZip(files, &error).value_or(QByteArray());
}

// pieceBytes 1 cuts a part at every place it may be cut.
formats::SheetReading readXlsxSheet(const QByteArray& sheet, qsizetype pieceBytes) {
    static const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"sheet.xml\"/><Relationship Id=\"t\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "sharedStrings\" Target=\"strings.xml\"/></Relationships>";
    static const QByteArray workbook =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\"><sheets><sheet name=\"Лист1\" r:id=\"s\"/></sheets></workbook>";
    static const QByteArray strings =
        "<sst><si><t>Вопрос</t></si><si><t>Вариант 1</t></si><si><t>Баллы 1</t></si>"
        "<si><r><t>да</t></r></si></sst>";
    return formats::readXlsx(packaged({{QStringLiteral("xl/workbook.xml"), workbook},
                                       {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                                       {QStringLiteral("xl/strings.xml"), strings},
                                       {QStringLiteral("xl/sheet.xml"), sheet}}),
                             QString(), pieceBytes);
}

formats::SheetReading readOdsContent(const QByteArray& content, qsizetype pieceBytes) {
    return formats::readOds(packaged({{QStringLiteral("content.xml"), content}}), QString(),
                            pieceBytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static int argc = 1;
    static char name[] = "fuzz_sheet";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArrayView kind(FUZZ_SHEET);
    const formats::SheetReading sheet =
        kind == "xlsx"  ? readXlsxSheet(bytes, formats::xmlPieceBytes)
        : kind == "ods" ? readOdsContent(bytes, formats::xmlPieceBytes)
                        : formats::readCsv(bytes);
    const formats::SheetReading cut = kind == "xlsx"  ? readXlsxSheet(bytes, 1)
                                      : kind == "ods" ? readOdsContent(bytes, 1)
                                                      : formats::readCsv(bytes, 1);
    require(cut.error == sheet.error && cut.sheet == sheet.sheet,
            "a part reads alike cut into slices and whole");
    if (!sheet.error.isEmpty()) {
        return 0;
    }
    int previous = 0;
    for (const formats::SheetRow& row : sheet.sheet.rows) {
        require(row.number > previous, "rows are in order, each once");
        require(row.cells.size() <= formats::maxSheetColumns + 1, "a row keeps its columns");
        previous = row.number;
    }
    const formats::Reading reading = formats::itemsOfSheet(sheet.sheet);
    std::vector<formats::Item> taken;
    for (size_t i = 0; i < reading.items.size(); ++i) {
        const formats::Item& item = reading.items[i];
        require(item.number == static_cast<int>(i) + 1, "questions are numbered from 1 in order");
        require(!item.place.isEmpty(), "every question has a place for the report");
        // The writer takes a question file's questions, whose scores are 32-bit numbers; a
        // score beyond them never comes into a question file.
        const bool fileScores = std::all_of(
            item.options.begin(), item.options.end(), [](const formats::ItemOption& option) {
                return option.value >= std::numeric_limits<qint32>::min() &&
                       option.value <= std::numeric_limits<qint32>::max();
            });
        if (item.refusal.isEmpty() && item.points && !item.options.empty() && fileScores) {
            taken.push_back(item);
        }
    }
    // What the CSV writer makes of the whole-score questions reads back as they were.
    const formats::SheetReading again = formats::readCsv(formats::writeCsv(taken));
    require(again.error.isEmpty(), "the written CSV reads");
    const formats::Reading back = formats::itemsOfSheet(again.sheet);
    require(back.error.isEmpty() && back.items.size() == taken.size(),
            "every written question reads back as one");
    for (size_t i = 0; i < taken.size(); ++i) {
        require(back.items[i].refusal.isEmpty(), "a taken question is taken again");
        require(back.items[i].text == taken[i].text, "its text reads back");
        require(back.items[i].options == taken[i].options, "its options read back");
        require(back.items[i].picturePath == taken[i].picturePath, "its picture reads back");
    }
    return 0;
}
