// The spreadsheet readers and writers (.xlsx, .ods, .csv) and the two
// layouts of questions in a sheet, on files that Excel-like tools and
// LibreOffice Calc made, and on hostile ones.
#include "questionfile/codepage.h"
#include "support/file_bytes.h"
#include "tstconv/formats/csv.h"
#include "tstconv/formats/ods.h"
#include "tstconv/formats/sheet.h"
#include "tstconv/formats/xlsx.h"
#include "tstconv/formats/zippackage.h"

#include <gtest/gtest.h>

namespace {

using formats::Item;
using formats::ItemOption;

QString office(const char* name) {
    return QStringLiteral(TSTWRITER_SOURCE_DIR "/tests/tstconv/fixtures/office/") +
           QString::fromUtf8(name);
}

// The file's ending picks the reader, and an ending other than .csv or .ods goes to the workbook
// reader. An empty sheet name asks for the first sheet. A CSV file has no sheets, so the name is
// not used for it.
formats::SheetReading readSheet(const QString& path, const QString& sheet = QString()) {
    const QByteArray bytes = filebytes::readBytes(path);
    if (path.endsWith(QLatin1String(".csv"))) {
        return formats::readCsv(bytes);
    }
    if (path.endsWith(QLatin1String(".ods"))) {
        return formats::readOds(bytes, sheet);
    }
    return formats::readXlsx(bytes, sheet);
}

// What a question of a sheet reads as; a refused one is told by its place
// and that it is refused.
struct Expected {
    // The cell alone, such as A2; expectItems puts the sheet's name before it.
    QString place;
    QString text;
    std::vector<ItemOption> options;
    // True where the scores are points as written, false where they are shares, such as 0.5 or the
    // 1 and 0 that a key of right answers gives.
    bool points = true;
    QString picture;
    // When set, just the place and the fact of the refusal are compared, and the fields above
    // except place stay unused.
    bool refused = false;
};

using Options = std::vector<std::pair<const char*, double>>;

// The defaults fit the commonest row, one with points and no picture. Texts are decoded as UTF-8
// because most are Russian. The values are those of the sheet before a --scale is applied.
Expected taken(const char* place, const char* text, const Options& options, bool points = true,
               const char* picture = "") {
    Expected e;
    e.place = QString::fromUtf8(place);
    e.text = QString::fromUtf8(text);
    for (const auto& [option, value] : options) {
        e.options.push_back({QString::fromUtf8(option), value});
    }
    e.points = points;
    e.picture = QString::fromUtf8(picture);
    return e;
}

// The place is that of the cell at fault, not of the question: F5 is the key cell that names no
// option, though its question stands in A5.
Expected refused(const char* place) {
    Expected e;
    e.place = QString::fromUtf8(place);
    e.refused = true;
    return e;
}

void expectItems(const formats::Reading& reading, const std::vector<Expected>& expected,
                 const QString& sheet) {
    // An assertion leaves just this function, which must return void for it; the calling test goes
    // on. The check of the sizes below has to come before the loop, which uses the same index for
    // both lists.
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    ASSERT_EQ(reading.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Item& item = reading.items[i];
        const Expected& e = expected[i];
        // A CSV sheet has no name, so its places are plain cells such as A2; a workbook's read
        // like Лист1!A2.
        const QString place = sheet.isEmpty() ? e.place : sheet + u'!' + e.place;
        SCOPED_TRACE(place.toStdString());
        // Refused questions are counted too, so a number matches the question's position in the
        // sheet and does not shift when an earlier one is refused.
        EXPECT_EQ(item.number, static_cast<int>(i) + 1);
        EXPECT_EQ(item.place, place);
        EXPECT_EQ(!item.refusal.isEmpty(), e.refused) << item.refusal.toStdString();
        // What a refused item holds besides its place and reason is left open, so nothing more is
        // compared.
        if (e.refused) {
            continue;
        }
        EXPECT_EQ(item.text, e.text);
        EXPECT_EQ(item.options, e.options);
        EXPECT_EQ(item.points, e.points);
        EXPECT_EQ(item.picturePath, e.picture);
    }
}

// The first sheet of the chemistry files, in which each option is followed by its score. One list
// serves the four files, so a difference between their readers shows as a failure. The rows with
// whole scores, negative ones included, are points. The last has 0.5 and is not, and its place is
// the score's cell C7 instead of the question's A7, because that is the cell a report must point
// to.
const std::vector<Expected>& chemistryPairs() {
    static const std::vector<Expected> expected{
        taken("A2", "Какой газ легче воздуха?",
              {{"Водород", 1}, {"Углекислый газ", 0}, {"Хлор", 0}}),
        taken("A3", "Формула воды.\nВыберите одну.", {{"H2O", 2}, {"H2O2", 0}}),
        taken("A4", "Какие из веществ — металлы?",
              {{"Натрий", 1},
               {"Сера", -1},
               {"Железо", 1},
               {"Азот", -1},
               {"Медь", 1},
               {"Фосфор", -1}}),
        taken("A5", "Что показано на рисунке?", {{"Колба", 1}, {"Пробирка", 0}}, true,
              "C:\\Рисунки\\колба.bmp"),
        refused("C6"),  // "много" is no score
        taken("C7", "Доля кислорода в воздухе около", {{"21 %", 0.5}, {"78 %", 0}}, false),
    };
    return expected;
}

struct ProducedFile {
    const char* file;
    const char* sheet;  // the name the report gives it
};

class ChemistryWorkbook : public ::testing::TestWithParam<ProducedFile> {};

// The sheet is read without a name, so this also checks that the first one is taken. The name is
// compared before the items, since their places are built from it.
TEST_P(ChemistryWorkbook, FirstSheetReadsAsLayoutA) {
    const formats::SheetReading sheet = readSheet(office(GetParam().file));
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    EXPECT_EQ(sheet.sheet.name, QString::fromUtf8(GetParam().sheet));
    expectItems(formats::itemsOfSheet(sheet.sheet), chemistryPairs(),
                QString::fromUtf8(GetParam().sheet));
}

INSTANTIATE_TEST_SUITE_P(Producers, ChemistryWorkbook,
                         ::testing::Values(ProducedFile{"chemistry.xlsx", "Лист1"},
                                           ProducedFile{"chemistry-calc.xlsx", "Лист1"},
                                           ProducedFile{"chemistry.ods", "Лист1"},
                                           ProducedFile{"chemistry.csv", ""}));

class ChemistryOtherSheets : public ::testing::TestWithParam<const char*> {};

// In this layout the options stand side by side and a last column names the right ones. With four
// options in B to E the key is in F, which gives F5 for the refused row. Two right options get 1
// each, not a half. The CSV file is left out, as it has no other sheets.
TEST_P(ChemistryOtherSheets, LetterLayoutWithAndWithoutHeader) {
    const formats::SheetReading key = readSheet(office(GetParam()), QStringLiteral("Key"));
    ASSERT_TRUE(key.error.isEmpty()) << key.error.toStdString();
    expectItems(formats::itemsOfSheet(key.sheet),
                {taken("A2", "Symbol of sodium?", {{"Na", 1}, {"So", 0}, {"S", 0}}, false),
                 taken("A3", "Noble gases?",
                       {{"Neon", 1}, {"Argon", 1}, {"Oxygen", 0}, {"Nitrogen", 0}}, false),
                 taken("A4", "Какой элемент обозначают буквой K?",
                       {{"Кальций", 0}, {"Калий", 1}, {"Криптон", 0}}, false),
                 refused("F5")},
                QStringLiteral("Key"));
    const QString plainName = QStringLiteral("Без заголовка");
    // This sheet has no header, so its first question is in row 1. A reader that dropped the first
    // row unseen would lose a question here.
    const formats::SheetReading plain = readSheet(office(GetParam()), plainName);
    ASSERT_TRUE(plain.error.isEmpty()) << plain.error.toStdString();
    expectItems(
        formats::itemsOfSheet(plain.sheet),
        {taken("A1", "Сколько будет 2 + 2?", {{"три", 0}, {"четыре", 1}, {"пять", 0}}, false),
         taken("A2", "Столица Франции?", {{"Париж", 1}, {"Лион", 0}}, false)},
        plainName);
    // The error for an unknown name must list the sheets that exist; Key stands for that list.
    const formats::SheetReading missing = readSheet(office(GetParam()), QStringLiteral("Нет"));
    EXPECT_TRUE(missing.error.contains(QStringLiteral("Key"))) << missing.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Producers, ChemistryOtherSheets,
                         ::testing::Values("chemistry.xlsx", "chemistry-calc.xlsx",
                                           "chemistry.ods"));

// ---------------------------------------------------------------- CSV

struct CsvCase {
    const char* name;
    // Raw bytes, as the reader has to find out both the encoding and the separator from them.
    QByteArray bytes;
    std::vector<std::vector<const char*>> rows;  // every row's cells
};

class Csv : public ::testing::TestWithParam<CsvCase> {};

// Row numbers are not compared here, just the cells; the test CsvRows checks the numbers.
TEST_P(Csv, ReadsCells) {
    const formats::SheetReading reading = formats::readCsv(GetParam().bytes);
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    std::vector<std::vector<QString>> rows;
    for (const formats::SheetRow& row : reading.sheet.rows) {
        rows.push_back(row.cells);
    }
    std::vector<std::vector<QString>> expected;
    for (const auto& row : GetParam().rows) {
        expected.emplace_back();
        for (const char* cell : row) {
            expected.back().push_back(QString::fromUtf8(cell));
        }
    }
    EXPECT_EQ(rows, expected);
}

// The text must fit the code page, since value() needs a result to return.
QByteArray cp1251(const QString& text) { return codepage::encode(text).value(); }

// The mark EF BB BF must not end up in the first cell. A separator that is not the file's own
// stays in the cell: "Ответ, один" keeps its comma between semicolons, and "b,c" between tabs. The
// line sep=, settles the separator and is no row itself, so a;b,c gives "a;b" and "c". In a quoted
// cell line breaks are kept as they are and a doubled quote gives one; a quote after the start of
// an unquoted cell, as in 5", is an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Csv,
    ::testing::Values(
        CsvCase{"Utf8WithMark",
                QByteArray("\xEF\xBB\xBFВопрос,Вариант 1\r\nДа?,да\r\n"),
                {{"Вопрос", "Вариант 1"}, {"Да?", "да"}}},
        CsvCase{"Windows1251Semicolons",
                cp1251(QStringLiteral("Вопрос;Ответ, один;1\r\n")),
                {{"Вопрос", "Ответ, один", "1"}}},
        CsvCase{"ExcelsSeparatorLine", QByteArray("sep=,\r\na;b,c\r\n"), {{"a;b", "c"}}},
        CsvCase{"Tabs", QByteArray("a\tb,c\td\n"), {{"a", "b,c", "d"}}},
        CsvCase{"QuotedLineBreaksAndQuotes",
                QByteArray("\"Первая строка\r\nвторая\";\"он сказал \"\"да\"\"\";3\n"),
                {{"Первая строка\r\nвторая", "он сказал \"да\"", "3"}}},
        CsvCase{"QuoteInsideUnquotedCell", QByteArray("5\" диск;x\n"), {{"5\" диск", "x"}}},
        CsvCase{"EmptyRowsKeepTheirNumbers", QByteArray("a;b\n\nc;d"), {{"a", "b"}, {"c", "d"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvRows, KeepTheirNumbersForTheReport) {
    const formats::SheetReading reading = formats::readCsv("a;b\n\n;c\n");
    // The empty second line gives no row, but it is counted: the row after it keeps the number 3,
    // so that a report points to the line the user sees.
    ASSERT_EQ(reading.sheet.rows.size(), 2u);
    EXPECT_EQ(reading.sheet.rows[1].number, 3);
    // Columns count from 0 and rows from 1. Column 25 is Z, 26 is AA, and so 27 is AB.
    EXPECT_EQ(formats::cellName(1, 3), QStringLiteral("B3"));
    EXPECT_EQ(formats::cellName(27, 14), QStringLiteral("AB14"));
}

TEST(CsvHostile, AnOpenQuoteAndAHugeCellAreErrors) {
    // The quote opens in row 1 and is still open at the end of the file. The error names the row
    // where it opened, the place to mend.
    EXPECT_TRUE(formats::readCsv("a;\"b\nc\n").error.contains(QStringLiteral("row 1")));
    // One character more than a cell may hold, in the second column, so the error must name B1.
    const QByteArray huge = "q;" + QByteArray(formats::maxCellChars + 1, 'x') + "\n";
    EXPECT_TRUE(formats::readCsv(huge).error.contains(QStringLiteral("B1")))
        << formats::readCsv(huge).error.toStdString();
}

// ---------------------------------------------------------------- workbooks by hand

QByteArray package(std::vector<std::pair<QString, QByteArray>> files) {
    QString error;
    return formats::writeZip(files, &error).value_or(QByteArray());
}

// A workbook as another tool may write it: no shared strings, inline
// strings with a CR escaped, a formula's string, a number in E notation.
QByteArray inlineWorkbook(const QByteArray& sheetXml, const QByteArray& styles = QByteArray()) {
    // The reader has to follow the relationships, since the parts have none of the usual names:
    // .rels leads to /book/main.xml by an absolute target, and main.xml.rels leads to one.xml,
    // relative to book/. The sheet is tied to its part by r:id "s"; its sheetId of 7 is no
    // position.
    std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/officeDocument\" Target=\"/book/main.xml\"/></Relationships>"},
        {QStringLiteral("book/main.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Тест\" sheetId=\"7\" r:id=\"s\"/></sheets></workbook>"},
        {QStringLiteral("book/_rels/main.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/worksheet\" Target=\"one.xml\"/>" +
             (styles.isEmpty() ? QByteArray()
                               : "<Relationship Id=\"t\" Type=\"http://schemas.openxmlformats.org/"
                                 "officeDocument/2006/relationships/styles\" Target=\"st.xml\"/>") +
             "</Relationships>"},
        {QStringLiteral("book/one.xml"), sheetXml},
    };
    // The styles part is added under the same condition as its relationship above, so the package
    // never names a part that it lacks, nor holds one that nothing names.
    if (!styles.isEmpty()) {
        files.emplace_back(QStringLiteral("book/st.xml"), styles);
    }
    return package(files);
}

TEST(XlsxByHand, InlineStringsFormulasAndNumbers) {
    // Each cell tries another form. _x000D_ is an escaped CR, and with the line feed after it
    // gives one line break. B3 is a formula's string, taken from its stored value, not from the
    // formula. The runs of D3 join to "нет", while the phonetic text in rPh is left out. 1E0 reads
    // as the score 1, and -0 as 0.
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Первая_x000D_\nвторая</t></is></c>"
        "<c r=\"B3\" t=\"str\"><f>A1</f><v>да</v></c><c r=\"C3\"><v>1E0</v></c>"
        "<c r=\"D3\" t=\"inlineStr\"><is><r><t>не</t></r><r><rPr><b/></rPr><t>т</t></r>"
        "<rPh><t>x</t></rPh></is></c><c r=\"E3\"><v>-0</v></c></row></sheetData></worksheet>";
    const formats::SheetReading reading = formats::readXlsx(inlineWorkbook(sheet), QString());
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    EXPECT_EQ(reading.sheet.name, QStringLiteral("Тест"));
    const formats::Reading items = formats::itemsOfSheet(reading.sheet);
    expectItems(items, {taken("A3", "Первая\nвторая", {{"да", 1}, {"нет", 0}})},
                QStringLiteral("Тест"));
}

// Elements inside a cell's text or value, however deep, give their text: it
// is read in a loop, never by calling itself for each element.
TEST(XlsxByHand, ElementsNestedInACellGiveItsTextAtAnyDepth) {
    // Depth 3 shows that the pieces of text are joined in order. A reader that called itself for
    // each element would run out of stack at 200000.
    for (const int depth : {3, 200000}) {
        SCOPED_TRACE(depth);
        const QByteArray open = QByteArray("<x>").repeated(depth);
        const QByteArray close = QByteArray("</x>").repeated(depth);
        const QByteArray sheet =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Д" +
            open + "а" + close + "</t></is></c><c r=\"B1\" t=\"str\"><v>н" + open + "ет" + close +
            "</v></c></row></sheetData></worksheet>";
        const formats::SheetReading reading = formats::readXlsx(inlineWorkbook(sheet), QString());
        ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
        ASSERT_EQ(reading.sheet.rows.size(), 1u);
        EXPECT_EQ(reading.sheet.rows[0].cells,
                  (std::vector<QString>{QStringLiteral("Да"), QStringLiteral("нет")}));
    }
}

// A number cell of a workbook or an OpenDocument sheet is taken in XML's
// form, as short as it reads the same: whole numbers of up to 15 digits as
// their digits, others through the conversion.
struct NumberValueCase {
    // What the file stores, put into the v element of a workbook and into office:value of an
    // OpenDocument cell, so both readers must give the same text for it.
    const char* value;
    const char* cell;
};

class SheetNumbers : public ::testing::TestWithParam<NumberValueCase> {};

TEST_P(SheetNumbers, ReadFromAWorkbookAsShortAsTheyReadTheSame) {
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>" +
        QByteArray(GetParam().value) + "</v></c></row></sheetData></worksheet>";
    const formats::SheetReading reading = formats::readXlsx(inlineWorkbook(sheet), QString());
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    ASSERT_EQ(reading.sheet.rows.size(), 1u);
    EXPECT_EQ(reading.sheet.rows[0].cells,
              std::vector<QString>{QString::fromUtf8(GetParam().cell)});
    // The numbers of a row are kept by column, counted from 0, beside the text of its cells. This
    // entry is how later steps tell a number from text that looks like one.
    EXPECT_EQ(reading.sheet.rows[0].numbers.count(0), 1u);
}

// Spaces around a number, leading zeros and zeros at the end of a fraction go. The last two values
// stand on either side of the limit: 15 digits are kept as they are, while 16 go through the
// conversion to 15 significant digits, so 1.234567890123456 rounds to 1.23456789012346 with e+15
// after it.
INSTANTIATE_TEST_SUITE_P(Values, SheetNumbers,
                         ::testing::Values(NumberValueCase{"2", "2"}, NumberValueCase{" 12 ", "12"},
                                           NumberValueCase{"0", "0"}, NumberValueCase{"007", "7"},
                                           NumberValueCase{"-5", "-5"}, NumberValueCase{"1E0", "1"},
                                           NumberValueCase{"2.50", "2.5"},
                                           NumberValueCase{"123456789012345", "123456789012345"},
                                           NumberValueCase{"1234567890123456",
                                                           "1.23456789012346e+15"}));

// Takes the rows of one table, named T, and wraps them in a document. content.xml is the one part
// in the package, which is enough for the reader.
QByteArray odsContent(const QByteArray& table) {
    return package({{QStringLiteral("content.xml"),
                     "<office:document-content "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                     "<office:spreadsheet><table:table table:name=\"T\">" +
                         table +
                         "</table:table></office:spreadsheet></office:body>"
                         "</office:document-content>"}});
}

TEST_P(SheetNumbers, ReadFromAnOpenDocumentSheetAsShortAsTheyReadTheSame) {
    // The stored value and the paragraph differ on purpose. The cell's text must come from the
    // value, and the paragraph must be kept beside it as what the sheet shows.
    const formats::SheetReading reading = formats::readOds(
        odsContent("<table:table-row><table:table-cell office:value-type=\"float\" "
                   "office:value=\"" +
                   QByteArray(GetParam().value) +
                   "\"><text:p>shown</text:p></table:table-cell></table:table-row>"),
        QString());
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    ASSERT_EQ(reading.sheet.rows.size(), 1u);
    EXPECT_EQ(reading.sheet.rows[0].cells,
              std::vector<QString>{QString::fromUtf8(GetParam().cell)});
    EXPECT_EQ(reading.sheet.rows[0].numbers.at(0).shown, QStringLiteral("shown"));
}

// Numbers in a question's or option's cell, as a teacher sees them: a
// workbook does not say how it shows one (its viewer's language does: 0,1
// in Russian), so a number with a fraction is taken as the file keeps it
// and reported; an OpenDocument sheet keeps the text it shows, which is
// taken. Whole numbers read the same either way.
struct NumberCase {
    const char* name;
    bool ods;
    QByteArray row;  // layout (b): question, options A and B, the key
    // The key in the last cell names the first option, so the test expects the values 1 and 0 for
    // these two texts.
    const char* options[2];
    // The question's cell when there is nothing to report, or else the cell of the number that the
    // note is about.
    const char* place;
    const char* note;  // nullptr: none
    // A workbook's styles part, needed where a cell has an s attribute; it is not used for an
    // OpenDocument row.
    QByteArray styles = QByteArray();
};

class NumbersInTextCells : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumbersInTextCells, AreTakenAsShownOrReported) {
    const NumberCase& c = GetParam();
    const QByteArray bytes = c.ods ? odsContent(c.row)
                                   : inlineWorkbook(
                                         "<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                                         "spreadsheetml/2006/main\"><sheetData>" +
                                             c.row + "</sheetData></worksheet>",
                                         c.styles);
    const formats::SheetReading sheet =
        c.ods ? formats::readOds(bytes, QString()) : formats::readXlsx(bytes, QString());
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    // The choice between the stored and the shown number is made in this step, not by the readers,
    // so the test goes through to the items.
    const formats::Reading reading = formats::itemsOfSheet(sheet.sheet);
    ASSERT_EQ(reading.items.size(), 1u);
    const Item& item = reading.items[0];
    EXPECT_TRUE(item.refusal.isEmpty()) << item.refusal.toStdString();
    EXPECT_EQ(item.options, (std::vector<ItemOption>{{QString::fromUtf8(c.options[0]), 1},
                                                     {QString::fromUtf8(c.options[1]), 0}}));
    EXPECT_EQ(item.place, QString::fromUtf8(c.place));
    // Joining the notes checks their number as well as their words: a second note would show up
    // after a "|", and no notes give an empty string.
    EXPECT_EQ(item.notes.join(u'|').toStdString(), c.note ? c.note : "");
}

// In XlsxDate an s attribute counts from 0 among the entries of cellXfs alone: 1 is the date and 2
// the plain whole number. The entry in cellStyleXfs is there to catch a reader that counts it too.
// The list would then be 14, 0, 14, 1, so B2 would get format 0 and lose its note, and C2 would
// get the date. The text "0,1" in the third case is no number, so it passes without a note.
INSTANTIATE_TEST_SUITE_P(
    Sheets, NumbersInTextCells,
    ::testing::Values(
        NumberCase{"XlsxFraction",
                   false,
                   "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Сколько?</t></is></c>"
                   "<c r=\"B2\"><v>0.1</v></c><c r=\"C2\"><v>5</v></c><c r=\"D2\" "
                   "t=\"inlineStr\"><is><t>А</t></is></c></row>",
                   {"0.1", "5"},
                   "Тест!B2",
                   "Тест!B2 holds the number 0.1, taken as the file keeps it; the sheet may show "
                   "it otherwise, as 0,1"},
        // Cell format 1 is a date, 2 is "0": the first is reported, the second not.
        NumberCase{"XlsxDate",
                   false,
                   "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Когда?</t></is></c>"
                   "<c r=\"B2\" s=\"1\"><v>45292</v></c><c r=\"C2\" s=\"2\"><v>5</v></c>"
                   "<c r=\"D2\" t=\"inlineStr\"><is><t>А</t></is></c></row>",
                   {"45292", "5"},
                   "Тест!B2",
                   "Тест!B2 holds the number 45292, taken as the file keeps it; the sheet shows it "
                   "in a number format of its own (a date, say)",
                   "<styleSheet><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>"
                   "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"1\"/></cellXfs>"
                   "</styleSheet>"},
        NumberCase{"XlsxTextThatLooksLikeANumber",
                   false,
                   "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Сколько?</t></is></c>"
                   "<c r=\"B2\" t=\"inlineStr\"><is><t>0,1</t></is></c><c r=\"C2\"><v>5</v>"
                   "</c><c r=\"D2\" t=\"inlineStr\"><is><t>А</t></is></c></row>",
                   {"0,1", "5"},
                   "Тест!A2",
                   nullptr},
        NumberCase{"OdsAsShown",
                   true,
                   "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"
                   "Сколько?</text:p></table:table-cell><table:table-cell office:value-type="
                   "\"float\" office:value=\"0.1\"><text:p>0,1</text:p></table:table-cell>"
                   "<table:table-cell office:value-type=\"percentage\" office:value=\"0.5\">"
                   "<text:p>50 %</text:p></table:table-cell><table:table-cell office:value-type="
                   "\"string\"><text:p>А</text:p></table:table-cell></table:table-row>",
                   {"0,1", "50 %"},
                   "T!A1",
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct HostileCase {
    // The name also picks the reader: one that starts with "Ods" goes to readOds, another to
    // readXlsx. A new case has to be named accordingly.
    const char* name;
    QByteArray package;
    const char* error;  // a piece of the error
};

class HostileWorkbook : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileWorkbook, IsRefusedWithAReason) {
    const QByteArray& bytes = GetParam().package;
    const bool ods = QByteArrayView(GetParam().name).startsWith("Ods");
    const formats::SheetReading reading =
        ods ? formats::readOds(bytes, QString()) : formats::readXlsx(bytes, QString());
    EXPECT_TRUE(reading.error.contains(QString::fromUtf8(GetParam().error)))
        << reading.error.toStdString();
}

// Expanded, this would be just 4 times 10 characters. The size does not matter, because the
// document type itself is refused, before an entity could grow.
const QByteArray entityBomb =
    "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
    "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData>"
    "</worksheet>";

// Each package breaks one rule. The workbook has no table of shared strings, so index 5 points
// nowhere. A column of eight letters is far beyond 32 bits, so its number must not be allowed to
// wrap round to a valid one. The text after PK has a zip's first bytes and nothing more. The
// repeated OpenDocument cell is small in the file but stands for 1000000 rows of 60 cells of 10000
// characters, 600 billion in all, so the limit must act before the copies are made.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileWorkbook,
    ::testing::Values(
        HostileCase{"XlsxDocumentType", inlineWorkbook(entityBomb), "document type"},
        HostileCase{"XlsxSharedStringBeyondTable",
                    inlineWorkbook("<worksheet><sheetData><row><c t=\"s\"><v>5</v></c></row>"
                                   "</sheetData></worksheet>"),
                    "shared string 5"},
        HostileCase{"XlsxCellReference",
                    inlineWorkbook("<worksheet><sheetData><row><c r=\"ZZZZZZZZ1\"><v>1</v></c>"
                                   "</row></sheetData></worksheet>"),
                    "ZZZZZZZZ1"},
        HostileCase{"XlsxRowBeyondTheSheet",
                    inlineWorkbook("<worksheet><sheetData><row r=\"99999999\"><c><v>1</v></c>"
                                   "</row></sheetData></worksheet>"),
                    "rows"},
        HostileCase{"XlsxNotAPackage", QByteArray("PK\x03\x04 nothing"), "zip"},
        HostileCase{"XlsxPathOutside", package({{QStringLiteral("../x.xml"), "<a/>"}}), "outside"},
        HostileCase{
            "OdsRepeatedRowsOfAHugeCell",
            odsContent("<table:table-row table:number-rows-repeated=\"1000000\">"
                       "<table:table-cell table:number-columns-repeated=\"60\">"
                       "<text:p>" +
                       QByteArray(10000, 'x') + "</text:p></table:table-cell></table:table-row>"),
            "characters"},
        HostileCase{"OdsNoContent", package({{QStringLiteral("mimetype"), "x"}}), "content.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OdsRepeats, EmptyRepeatsCostNothingAndFilledOnesRepeat) {
    // The first row stands for 1048000 rows of 16384 empty cells and must give no rows at all, yet
    // it counts: the two filled rows are numbers 1048001 and 1048002. In the text, two plain
    // spaces fold into one and text:s adds two, which makes three. A new paragraph and a line
    // break both become a line feed. The percentage cell gives its stored 0.25, not the 25 % it
    // shows, and is repeated in two columns.
    const QByteArray bytes = odsContent(
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell><text:p>Вопрос  "
        "<text:s text:c=\"2\"/>два</text:p><text:p>абзац<text:line-break/>строка</text:p>"
        "</table:table-cell><table:table-cell table:number-columns-repeated=\"2\" "
        "office:value-type=\"percentage\" office:value=\"0.25\"><text:p>25 %</text:p>"
        "</table:table-cell></table:table-row>");
    const formats::SheetReading reading = formats::readOds(bytes, QString());
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    ASSERT_EQ(reading.sheet.rows.size(), 2u);
    EXPECT_EQ(reading.sheet.rows[1].number, 1048002);
    EXPECT_EQ(reading.sheet.rows[0].cells,
              (std::vector<QString>{QStringLiteral("Вопрос   два\nабзац\nстрока"),
                                    QStringLiteral("0.25"), QStringLiteral("0.25")}));
}

// ---------------------------------------------------------------- writers

Item pointsItem(const QString& text, std::vector<ItemOption> options, const QString& picture) {
    // Number and place stay at their defaults: they belong to a reading, and the test does not
    // compare them.
    Item item;
    item.text = text;
    item.options = std::move(options);
    item.points = true;
    item.picturePath = picture;
    return item;
}

// Texts that a format could spoil: a separator, quotes, a line break, an empty option, and spaces
// or a tab at the edges, which XML and CSV readers tend to trim. Two options beside six give rows
// of different lengths, with the picture on the shorter one, so it must not be mistaken for an
// option.
std::vector<Item> writtenItems() {
    // The scores reach both ends of a 32-bit integer. The lowest is written as a subtraction
    // because 2147483648 by itself does not fit an int.
    return {pointsItem(QStringLiteral("Первый абзац;\n  второй, \"в кавычках\"  "),
                       {{QStringLiteral(" пробел"), 3}, {QString(), -2147483647 - 1}},
                       QStringLiteral("C:\\Рисунки\\карта.bmp")),
            pointsItem(QStringLiteral("Шесть"),
                       {{QStringLiteral("1"), 1},
                        {QStringLiteral("2"), 2},
                        {QStringLiteral("3"), 3},
                        {QStringLiteral("4"), 4},
                        {QStringLiteral("5"), 5},
                        {QStringLiteral("\t6"), 2147483647}},
                       QString())};
}

struct WriterCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table may not capture anything. A failed
    // write has to come back as empty bytes.
    QByteArray (*write)(const std::vector<Item>&);
    formats::SheetReading (*read)(const QByteArray&);
};

class SheetWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(SheetWriter, WritesLayoutAThatReadsBackAsItWas) {
    const std::vector<Item> items = writtenItems();
    const QByteArray bytes = GetParam().write(items);
    // This catches a failed write before its bytes reach a reader, whose error would hide the
    // cause.
    ASSERT_FALSE(bytes.isEmpty());
    // Writing twice must give equal bytes, so nothing that changes from run to run, such as the
    // time of writing, may go into a package.
    EXPECT_EQ(GetParam().write(items), bytes) << "the same questions give the same bytes";
    const formats::SheetReading sheet = GetParam().read(bytes);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    const formats::Reading back = formats::itemsOfSheet(sheet.sheet);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    ASSERT_EQ(back.items.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(back.items[i].refusal.isEmpty()) << back.items[i].refusal.toStdString();
        EXPECT_EQ(back.items[i].text, items[i].text);
        EXPECT_EQ(back.items[i].options, items[i].options);
        // Whole scores must come back as points; as shares they would mean something else although
        // the values were equal.
        EXPECT_TRUE(back.items[i].points);
        EXPECT_EQ(back.items[i].picturePath, items[i].picturePath);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SheetWriter,
    ::testing::Values(
        WriterCase{"Csv", [](const std::vector<Item>& items) { return formats::writeCsv(items); },
                   [](const QByteArray& bytes) { return formats::readCsv(bytes); }},
        WriterCase{"Xlsx",
                   [](const std::vector<Item>& items) {
                       // The reason for a failure is not passed on; the test sees it as empty
                       // bytes and stops there.
                       QString error;
                       return formats::writeXlsx(items, &error).value_or(QByteArray());
                   },
                   [](const QByteArray& bytes) { return formats::readXlsx(bytes, QString()); }},
        WriterCase{"Ods",
                   [](const std::vector<Item>& items) {
                       QString error;
                       return formats::writeOds(items, &error).value_or(QByteArray());
                   },
                   [](const QByteArray& bytes) { return formats::readOds(bytes, QString()); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
