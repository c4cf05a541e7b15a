// Large office parts read a slice to a core: where a part is cut and where
// it is not, and that every reader reads the office fixtures and faulty
// parts alike cut at every place it may be cut and whole.
#include "tstconv/formats/xmlslices.h"
#include "support/file_bytes.h"
#include "tstconv/formats/docx.h"
#include "tstconv/formats/ods.h"
#include "tstconv/formats/odt.h"
#include "tstconv/formats/xlsx.h"
#include "tstconv/formats/zippackage.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Asked for slices this large, no reader has cause to cut a part. A quarter of the largest value
// leaves room for small sums with it that do not overflow.
constexpr qsizetype whole = std::numeric_limits<qsizetype>::max() / 4;

QString office(const char* name) {
    return QStringLiteral(TSTWRITER_SOURCE_DIR "/tests/tstconv/fixtures/office/") +
           QString::fromUtf8(name);
}

QByteArray package(std::vector<std::pair<QString, QByteArray>> files) {
    QString error;
    return formats::writeZip(std::move(files), &error).value_or(QByteArray());
}

// Each slice as the cut gives it, its copies of start tags taken away and its
// end tags too: what the slices hold of the part itself.
struct Cut {
    // Each slice is kept just as it is given, with the copies of the containers' start tags before
    // it and their end tags after it; the expected slices are written out in the same way.
    std::vector<QByteArray> slices;
    std::vector<QString> errors;  // of reading each slice as a document
};

// A size of 1 asks for the smallest slices, so the part is cut at each place where a cut is
// allowed. A part that may not be cut gives no slices at all, and the Cut stays empty.
Cut cutOf(const QByteArray& part, std::initializer_list<QByteArrayView> containers) {
    const formats::XmlSlices slices(part, containers, 1);
    Cut cut;
    for (size_t k = 0; k < slices.size(); ++k) {
        cut.slices.push_back(slices[k]);
        QXmlStreamReader xml(cut.slices.back());
        // atEnd() is also true after an error, so a faulty slice ends the loop and leaves its
        // message in errorString(); for a good one that string is empty.
        while (!xml.atEnd()) {
            xml.readNext();
        }
        cut.errors.push_back(xml.errorString());
    }
    return cut;
}

struct CutCase {
    const char* name;
    QByteArray part;
    std::vector<QByteArray> slices;  // none: not cut
};

class XmlCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(XmlCut, CutsOnlyBetweenAContainersChildren) {
    // Containers are given by their local names: body also matches w:body, as the first case
    // shows.
    const Cut cut = cutOf(GetParam().part, {"body", "list"});
    // The lists must agree in number, order and bytes; an empty list expects that nothing was cut.
    EXPECT_EQ(cut.slices, GetParam().slices);
    // A slice has to be a document of its own. A prefix used in it must be declared on the copied
    // start tags, or the reader reports an error.
    for (const QString& error : cut.errors) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

// The part's beginning up to its first child. Only the first slice begins so, with the XML
// declaration.
const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><w:d xmlns:w=\"u\"><w:body>";

// What the later slices begin with: the copied start tags keep their namespace declaration, but
// the XML declaration is not repeated.
const QByteArray open = "<w:d xmlns:w=\"u\"><w:body>";
const QByteArray close = "</w:body></w:d>";

// A cut lies just before a child's start tag, and what stands before the first child is a slice of
// its own: three paragraphs give four slices. A comment or an instruction between two children
// stays with the child before it. In NotBelowAnElementThatIsNone the list inside the paragraph
// stays whole, while the list directly in body gives its start and its two children; with the
// start of the body and the paragraph that makes five slices. The uncut cases have good children
// too: what is wrong elsewhere in the part forbids any cut.
INSTANTIATE_TEST_SUITE_P(
    Parts, XmlCut,
    ::testing::Values(
        CutCase{"EveryChildOfTheBody",
                body + "<w:p a=\"1\"/><w:p>b</w:p><w:p>c</w:p>" + close,
                {body + close, open + "<w:p a=\"1\"/>" + close, open + "<w:p>b</w:p>" + close,
                 open + "<w:p>c</w:p>" + close}},
        // Markup inside quotes, comments, character data and instructions is none.
        CutCase{
            "NotInQuotesCommentsOrCharacterData",
            "<d><body><p a='x>y' b=\"/>\">1</p><!-- <p> --><p><![CDATA[</p><p>]]></p>"
            "<?p <p>?><p/></body></d>",
            {"<d><body></body></d>", "<d><body><p a='x>y' b=\"/>\">1</p><!-- <p> --></body></d>",
             "<d><body><p><![CDATA[</p><p>]]></p><?p <p>?></body></d>",
             "<d><body><p/></body></d>"}},
        // Below a container only containers: a list in a paragraph is not cut.
        CutCase{"NotBelowAnElementThatIsNone",
                "<d><body><p><list><i/><i/></list></p><list><i/><i/></list></body></d>",
                {"<d><body></body></d>", "<d><body><p><list><i/><i/></list></p></body></d>",
                 "<d><body><list></list></body></d>", "<d><body><list><i/></list></body></d>",
                 "<d><body><list><i/></list></body></d>"}},
        CutCase{"NotWithADocumentType",
                "<!DOCTYPE d [<!ENTITY e \"x\">]><d><body><p>&e;</p><p/></body></d>",
                {}},
        CutCase{"NotInAnotherEncoding",
                "<?xml version=\"1.0\" encoding=\"windows-1251\"?><d><body><p/><p/></body></d>",
                {}},
        CutCase{"NotWhereAnEndTagHasNoStart", "<d><body><p/><p/></body></d></x>", {}},
        CutCase{"NotWhereAnElementIsLeftOpen", "<d><body><p/><p/></body>", {}},
        CutCase{"NotWhereACommentIsLeftOpen", "<d><body><p/><p/><!--</body></d>", {}},
        CutCase{"NotWhereAQuoteIsLeftOpen", "<d><body><p/><p a=\"/></body></d>", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- readers

class DocumentCut : public ::testing::TestWithParam<const char*> {};

TEST_P(DocumentCut, ReadsAsWhole) {
    const QByteArray bytes = filebytes::readBytes(office(GetParam()));
    const bool odt = QByteArrayView(GetParam()).endsWith(".odt");
    const formats::DocumentReading all =
        odt ? formats::readOdt(bytes, whole) : formats::readDocx(bytes, whole);
    const formats::DocumentReading cut =
        odt ? formats::readOdt(bytes, 1) : formats::readDocx(bytes, 1);
    // Guards against two empty readings that agree: the fixture must read without an error and
    // give more than 20 paragraphs before the comparison says anything.
    ASSERT_TRUE(all.error.isEmpty()) << all.error.toStdString();
    EXPECT_GT(all.paragraphs.size(), 20u);
    EXPECT_EQ(cut.error, all.error);
    EXPECT_EQ(cut.paragraphs, all.paragraphs);
}

// No name function is given, so the tests are numbered; the file names have dots, which googletest
// does not take in a test name.
INSTANTIATE_TEST_SUITE_P(Fixtures, DocumentCut,
                         ::testing::Values("biology.docx", "biology.odt", "geography.docx"));

struct SheetCase {
    const char* file;
    const char* sheet;
};

class SheetCut : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetCut, ReadsAsWhole) {
    const QByteArray bytes = filebytes::readBytes(office(GetParam().file));
    const QString sheet = QString::fromUtf8(GetParam().sheet);
    const bool ods = QByteArrayView(GetParam().file).endsWith(".ods");
    const formats::SheetReading all =
        ods ? formats::readOds(bytes, sheet, whole) : formats::readXlsx(bytes, sheet, whole);
    const formats::SheetReading cut =
        ods ? formats::readOds(bytes, sheet, 1) : formats::readXlsx(bytes, sheet, 1);
    EXPECT_EQ(cut.error, all.error);
    EXPECT_EQ(cut.sheet, all.sheet);
    // This is the one sheet name that need not read without an error; for it the test asks only
    // that both readings agree. The others must also have more than one row, so equal but empty
    // sheets do not pass.
    if (sheet != u"Нет") {
        EXPECT_TRUE(all.error.isEmpty()) << all.error.toStdString();
        EXPECT_GT(all.sheet.rows.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SheetCut,
    ::testing::Values(SheetCase{"chemistry.xlsx", ""}, SheetCase{"chemistry.xlsx", "Key"},
                      SheetCase{"chemistry.xlsx", "Без заголовка"},
                      SheetCase{"chemistry.xlsx", "Нет"}, SheetCase{"chemistry-calc.xlsx", ""},
                      SheetCase{"chemistry-calc.xlsx", "Без заголовка"},
                      SheetCase{"chemistry.ods", ""}, SheetCase{"chemistry.ods", "Key"},
                      SheetCase{"chemistry.ods", "Без заголовка"},
                      SheetCase{"chemistry.ods", "Нет"}));

// Parts that a slice does not read as it stands, or reads otherwise than
// the whole part: read whole, they say the same.
struct FaultCase {
    const char* name;
    // Chooses the reader and the package made around the part. The test reads anything but docx,
    // odt and ods as xlsx.
    const char* format;  // "docx", "odt", "xlsx", "ods"
    QByteArray part;
    bool fails;  // the whole part is an error
};

class FaultyCut : public ::testing::TestWithParam<FaultCase> {};

// The least workbook that leads to the part: the sheet's r:id, s, is looked up in the
// relationships, whose target sheet.xml counts from the folder xl and so means xl/sheet.xml. There
// is no part for shared strings, so index 7 in XlsxSharedStringMissingLate points at nothing.
QByteArray xlsxOf(const QByteArray& sheet) {
    return package(
        {{QStringLiteral("xl/workbook.xml"),
          "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Лист1\" r:id=\"s\"/></sheets></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<Relationships><Relationship Id=\"s\" Type=\"x/worksheet\" Target=\"sheet.xml\"/>"
          "</Relationships>"},
         {QStringLiteral("xl/sheet.xml"), sheet}});
}

TEST_P(FaultyCut, ReadsAsWhole) {
    const FaultCase& c = GetParam();
    // A view compares the characters; an equality of two plain char pointers would compare
    // addresses.
    const QByteArrayView format(c.format);
    QString cutError;
    QString allError;
    if (format == "docx" || format == "odt") {
        const QByteArray bytes = package(
            {{format == "odt" ? QStringLiteral("content.xml") : QStringLiteral("word/document.xml"),
              c.part}});
        // Both readings go through one lambda, so they differ in nothing but the slice size.
        const auto read = [&](qsizetype piece) {
            return format == "odt" ? formats::readOdt(bytes, piece)
                                   : formats::readDocx(bytes, piece);
        };
        const formats::DocumentReading all = read(whole);
        const formats::DocumentReading cut = read(1);
        // Compared for failing parts too: what a reader gives beside an error must not depend on
        // the cutting.
        EXPECT_EQ(cut.paragraphs, all.paragraphs);
        cutError = cut.error;
        allError = all.error;
    } else {
        const QByteArray bytes =
            format == "ods" ? package({{QStringLiteral("content.xml"), c.part}}) : xlsxOf(c.part);
        // No sheet is named here, so the choice is the reader's. It must be the same cut and
        // whole, also where the part has two tables.
        const auto read = [&](qsizetype piece) {
            return format == "ods" ? formats::readOds(bytes, QString(), piece)
                                   : formats::readXlsx(bytes, QString(), piece);
        };
        const formats::SheetReading all = read(whole);
        const formats::SheetReading cut = read(1);
        EXPECT_EQ(cut.sheet, all.sheet);
        cutError = cut.error;
        allError = all.error;
    }
    // The message itself has to be the same, so an error met in a slice must read as it does for
    // the whole part.
    EXPECT_EQ(cutError, allError);
    // Checks the whole reading against the case, so that a part meant to be read cannot pass by
    // failing alike both ways.
    EXPECT_EQ(allError.isEmpty(), !c.fails) << allError.toStdString();
}

// Opens the part as far as the spreadsheet and leaves three elements open, which the cases close
// themselves. The prefixes are not the usual ones of these formats, so a reader that looked for
// those would find nothing.
const QByteArray ods =
    "<o:document-content xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:x=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><o:body><o:spreadsheet>";
// The same for a text document, with the style and formatting namespaces that OdtStyleAmongTexts
// needs.
const QByteArray odt =
    "<o:document-content xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:s=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:x=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><o:body><o:text>";

// In the cases named Late the trouble comes after children that read well, so an early slice knows
// nothing of it. In XlsxRowsWithoutNumbers the first row is 4, so the next two are 5 and 6, which
// a slice holding only such a row cannot tell. In OdsRepeatedRowsAndTwoTables the first row stands
// for three, so the next are the fourth and the fifth. OdsBrokenAfterTheTable must read without an
// error, cut or whole, although its second table is broken.
INSTANTIATE_TEST_SUITE_P(
    Parts, FaultyCut,
    ::testing::Values(
        FaultCase{"DocxBrokenLate", "docx",
                  "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>1. Да?</w:t></w:r></w:p><w:p>"
                  "<w:r><w:t>а) да</w:t></w:r></w:p><w:p><w:r><w:t>б) нет</w:t></w:p></w:body>"
                  "</w:document>",
                  true},
        FaultCase{"DocxUndeclaredPrefixLate", "docx",
                  "<w:document xmlns:w=\"w\"><w:body><w:p/><w:p/><v:p/></w:body></w:document>",
                  true},
        // Slices are read by libexpat's tokens, the whole part by Qt's reader.
        FaultCase{"DocxTextOfEveryKind", "docx",
                  "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>1. Да &amp; &lt;нет&gt;?"
                  "</w:t></w:r></w:p><!-- c --><w:p><w:r><w:rPr><w:b w:val=\"1\"/></w:rPr>"
                  "<w:t xml:space=\"preserve\">\r\n а) <![CDATA[<да>]]>&#1073;<?p i?>&#x431;"
                  "</w:t><w:tab/><w:t>x</w:t></w:r></w:p><w:p><w:r><w:t>б) нет</w:t></w:r>"
                  "</w:p></w:body></w:document>",
                  false},
        // What Qt's reader takes that the tokens leave to it.
        FaultCase{"DocxNameNotAsciiLate", "docx",
                  "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>1. Да?</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t>а) да</w:t></w:r></w:p><w:p><w:r><w:t>б) нет</w:t><w:да/>"
                  "</w:r></w:p></w:body></w:document>",
                  false},
        FaultCase{"DocxEntityLate", "docx",
                  "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>1. Да?</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t>а) да&nbsp;</w:t></w:r></w:p></w:body></w:document>",
                  true},
        FaultCase{"OdtTextOfEveryKind", "odt",
                  odt + "<x:p>1. Да <x:s x:c=\"2\"/>&amp; <x:span>&lt;нет&gt;</x:span>?</x:p>"
                        "<!-- c --><x:p>\r\n а)<x:tab/><![CDATA[<да>]]>&#1073;</x:p>"
                        "<x:p>б) <x:line-break/>нет</x:p></o:text></o:body></o:document-content>",
                  false},
        FaultCase{"OdtNameNotAsciiLate", "odt",
                  odt + "<x:p>1. Да?</x:p><x:p>а) да</x:p><x:p>б) нет<x:да/></x:p></o:text>"
                        "</o:body></o:document-content>",
                  false},
        // A style after the body is one that a later body would have.
        FaultCase{"OdtStyleAmongTexts", "odt",
                  odt + "<x:p x:style-name=\"B\">1. Да?</x:p></o:text><s:style s:name=\"B\">"
                        "<s:text-properties fo:font-weight=\"bold\"/></s:style><o:text>"
                        "<x:p x:style-name=\"B\">а) да</x:p><x:p>б) нет</x:p>"
                        "</o:text></o:body></o:document-content>",
                  false},
        FaultCase{"OdtBrokenLate", "odt",
                  odt + "<x:p>1. Да?</x:p><x:p>а) да</x:p><x:p>б) нет</x:p></o:text></o:body>",
                  true},
        // A row without its number follows the row before it.
        FaultCase{"XlsxRowsWithoutNumbers", "xlsx",
                  "<worksheet><sheetData><row r=\"4\"><c t=\"inlineStr\"><is><t>Да?</t></is></c>"
                  "</row><row><c t=\"inlineStr\"><is><t>Нет?</t></is></c></row><row>"
                  "<c t=\"inlineStr\"><is><t>Ну?</t></is></c></row></sheetData></worksheet>",
                  false},
        FaultCase{"XlsxBadCellLate", "xlsx",
                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Да?</t>"
                  "</is></c></row><row r=\"2\"><c r=\"1A\"/></row></sheetData></worksheet>",
                  true},
        // Two slices meet in one row, which takes the cells of both; or go back.
        FaultCase{"XlsxOneRowTwice", "xlsx",
                  "<worksheet><sheetData><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Да?</t>"
                  "</is></c></row><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>да</t></is>"
                  "</c></row><row r=\"3\"><c r=\"A3\"><v>1</v></c></row></sheetData></worksheet>",
                  false},
        FaultCase{"XlsxRowsGoingBack", "xlsx",
                  "<worksheet><sheetData><row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"
                  "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row></sheetData></worksheet>",
                  true},
        FaultCase{"XlsxSharedStringMissingLate", "xlsx",
                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                  "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>7</v></c></row></sheetData></worksheet>",
                  true},
        // The rows of a table go on from the slice before, repeats counted.
        FaultCase{"OdsRepeatedRowsAndTwoTables", "ods",
                  ods + "<t:table t:name=\"A\"><t:table-row t:number-rows-repeated=\"3\">"
                        "<t:table-cell/></t:table-row><t:table-row><t:table-cell "
                        "t:number-columns-repeated=\"2\"><x:p>Да?</x:p></t:table-cell>"
                        "</t:table-row><t:table-row><t:table-cell><x:p>Нет?</x:p>"
                        "</t:table-cell></t:table-row></t:table><t:table t:name=\"B\">"
                        "<t:table-row><t:table-cell><x:p>Ну?</x:p></t:table-cell></t:table-row>"
                        "</t:table></o:spreadsheet></o:body></o:document-content>",
                  false},
        FaultCase{"OdsBrokenAfterTheTable", "ods",
                  ods + "<t:table t:name=\"A\"><t:table-row><t:table-cell><x:p>Да?</x:p>"
                        "</t:table-cell></t:table-row><t:table-row/></t:table><t:table>"
                        "<t:table-row></t:table></o:spreadsheet></o:body></o:document-content>",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
