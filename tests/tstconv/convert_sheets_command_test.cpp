// tstconv convert with a spreadsheet on one side, and tstconv template: the
// report names the cell, --sheet picks the sheet, and the template converts.
#include "convert_test_support.h"

#include "tstconv/formats/zippackage.h"

namespace {

// The source folder comes from a macro that must be a string literal, since the compiler joins it
// to the rest of the path. Fixtures are thus found whatever folder the test runs in.
QString office(const char* name) {
    return QStringLiteral(TSTWRITER_SOURCE_DIR "/tests/tstconv/fixtures/office/") +
           QString::fromUtf8(name);
}

// Without --skip, a question that cannot be taken fails the whole conversion: the exit code is 1
// and no file appears, though the sheet holds good questions too. Row 1 is the header, so question
// 5 stands in row 6 and question 6 in row 7. The score in C7 is 0.5, which --scale 2 turns into 1,
// hence the advice in the report.
TEST(SheetReport, NamesTheFileSheetAndCell) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("c.tst"));
    const converttest::Outcome outcome = converttest::runTool({office("chemistry.xlsx"), out});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out.toStdString(),
              "chemistry.xlsx:Лист1!C6: Question 5 (Сколько протонов в ядре гелия?): not taken: "
              "the score \"много\" is no number\n"
              "chemistry.xlsx:Лист1!C7: Question 6 (Доля кислорода в воздухе около): not taken: "
              "a score is not whole at --scale 1; --scale 2 makes every score of the input "
              "whole\n");
    EXPECT_FALSE(QFile::exists(out));
}

// A workbook's number with a fraction in an option is taken as the file
// keeps it, and the report names its cell: a Russian sheet shows 0,1.
TEST(SheetReport, NamesANumberCellOfAnOption) {
    QTemporaryDir folder;
    const QString in = folder.filePath(QStringLiteral("n.xlsx"));
    QString error;
    // The smallest workbook that reads: the sheet's r:id "s" leads through the relationships to
    // sheet.xml, a target relative to xl/. Its one row is row 3, so question 1 is reported at row
    // 3. B3 and D3 are options, C3 and E3 their scores. Of these four numbers just B3 earns a
    // note: D3 is a whole number, and a score is not text that a pupil reads.
    converttest::writeFile(
        in, formats::writeZip(
                {{QStringLiteral("xl/workbook.xml"),
                  "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Лист1\" r:id=\"s\"/></sheets>"
                  "</workbook>"},
                 {QStringLiteral("xl/_rels/workbook.xml.rels"),
                  "<Relationships><Relationship Id=\"s\" Type=\"x/worksheet\" "
                  "Target=\"sheet.xml\"/></Relationships>"},
                 {QStringLiteral("xl/sheet.xml"),
                  "<worksheet><sheetData><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Сколько "
                  "будет 0,05·2?</t></is></c><c r=\"B3\"><v>0.1</v></c><c r=\"C3\"><v>1</v></c>"
                  "<c r=\"D3\"><v>1</v></c><c r=\"E3\"><v>0</v></c></row></sheetData>"
                  "</worksheet>"}},
                &error)
                .value_or(QByteArray()));
    const QString out = folder.filePath(QStringLiteral("n.tst"));
    const converttest::Outcome outcome = converttest::runTool({in, out});
    // A note is no refusal: the report has a line, yet the exit code is 0 and the file is written.
    EXPECT_EQ(outcome.code, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.toStdString(),
              "n.xlsx:Лист1!B3: Question 1 (Сколько будет 0,05·2?): Лист1!B3 holds the number "
              "0.1, taken as the file keeps it; the sheet may show it otherwise, as 0,1\n");
    EXPECT_TRUE(QFile::exists(out));
}

TEST(SheetReport, TheSheetOptionPicksTheSheet) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("k.tst"));
    // Here --skip lets the good questions through although question 4 is refused, so the exit code
    // is 0. In this sheet a right option has the value 1, which --scale 5 writes as the score 5.
    const converttest::Outcome outcome = converttest::runTool(
        {QStringLiteral("--sheet"), QStringLiteral("Key"), QStringLiteral("--scale"),
         QStringLiteral("5"), QStringLiteral("--skip"), office("chemistry.ods"), out});
    EXPECT_EQ(outcome.code, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out,
              QStringLiteral("chemistry.ods:Key!A3: Question 2 (Noble gases?): check warns: "
                             "%1:9: options 1, 2 of question 2 share the top score 5\n"
                             "chemistry.ods:Key!F5: Question 4 (Broken: the answer names no "
                             "option): not taken: the right answer \"D\" names no option of the "
                             "question\n")
                  .arg(out));
    // After the question's text and a "." line come pairs of option and score. A comma leads a
    // score when another option follows, and a full stop leads the last one, which ends the
    // question.
    EXPECT_EQ(converttest::readFile(out).toStdString(),
              converttest::tstBytes({QStringLiteral("Symbol of sodium?"),
                                     QStringLiteral("."),
                                     QStringLiteral("Na"),
                                     QStringLiteral(",5"),
                                     QStringLiteral("So"),
                                     QStringLiteral(",0"),
                                     QStringLiteral("S"),
                                     QStringLiteral(".0"),
                                     QStringLiteral("Noble gases?"),
                                     QStringLiteral("."),
                                     QStringLiteral("Neon"),
                                     QStringLiteral(",5"),
                                     QStringLiteral("Argon"),
                                     QStringLiteral(",5"),
                                     QStringLiteral("Oxygen"),
                                     QStringLiteral(",0"),
                                     QStringLiteral("Nitrogen"),
                                     QStringLiteral(".0"),
                                     QStringLiteral("Какой элемент обозначают буквой K?"),
                                     QStringLiteral("."),
                                     QStringLiteral("Кальций"),
                                     QStringLiteral(",0"),
                                     QStringLiteral("Калий"),
                                     QStringLiteral(",5"),
                                     QStringLiteral("Криптон"),
                                     QStringLiteral(".0")})
                  .toStdString());
}

struct SheetError {
    const char* name;
    QStringList arguments;  // before IN OUT
    const char* input;
    const char* error;  // a piece of what stderr says
};

class SheetErrors : public ::testing::TestWithParam<SheetError> {};

// The file must be missing as well as the exit code 1, so that a failed reading leaves no empty
// output behind.
TEST_P(SheetErrors, NothingIsWritten) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("x.tst"));
    const converttest::Outcome outcome =
        converttest::runTool(GetParam().arguments + QStringList{office(GetParam().input), out});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(GetParam().error)))
        << outcome.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// The first error must list the workbook's sheets in their order, so that the user can pick one.
// NotAWorkbook needs --from, since the name chemistry.csv would otherwise choose the CSV reader
// and the file would read well.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetErrors,
    ::testing::Values(SheetError{"NoSuchSheet",
                                 {QStringLiteral("--sheet"), QStringLiteral("Физика")},
                                 "chemistry.xlsx",
                                 "no sheet Физика; it has Лист1, Key, Без заголовка"},
                      SheetError{"CsvHasNoSheets",
                                 {QStringLiteral("--sheet"), QStringLiteral("Key")},
                                 "chemistry.csv",
                                 "no sheets"},
                      SheetError{"NotAWorkbook",
                                 {QStringLiteral("--from"), QStringLiteral("xlsx")},
                                 "chemistry.csv",
                                 "not a zip package"}),
    [](const auto& info) { return std::string(info.param.name); });

class Template : public ::testing::TestWithParam<const char*> {};

TEST_P(Template, WritesAnExampleThatConverts) {
    QTemporaryDir folder;
    const QString sheet = folder.filePath(QString::fromLatin1(GetParam()));
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // The command is run directly, with the program's name as the first argument. The assertion
    // stops the test here, because the conversion below needs the sheet this call writes.
    ASSERT_EQ(tstconv::run({QStringLiteral("tstconv"), QStringLiteral("template"), sheet},
                           outStream, errStream),
              0);
    const QString tst = folder.filePath(QStringLiteral("t.tst"));
    const converttest::Outcome outcome = converttest::runTool({sheet, tst});
    ASSERT_EQ(outcome.code, 0) << outcome.err.toStdString();
    // An empty report means that the example has no refused question and nothing worth a note.
    EXPECT_TRUE(outcome.out.isEmpty());
    const QString text = codepage::decode(converttest::readFile(tst));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Сколько будет 2 + 2?"))) << text.toStdString();
    // The example ends in a question whose last option, 22, has a negative score, so the template
    // also shows that points may be taken off.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n22\r\n.-1\r\n"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, Template, ::testing::Values("t.xlsx", "t.ods", "t.csv"));

TEST(TemplateUsage, RefusesAFileOfAnotherFormat) {
    QTemporaryDir folder;
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // Exit code 2 marks wrong usage, unlike the 1 of a conversion that fails.
    EXPECT_EQ(tstconv::run({QStringLiteral("tstconv"), QStringLiteral("template"),
                            folder.filePath(QStringLiteral("t.docx"))},
                           outStream, errStream),
              2);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("t.docx"))));
}

}  // namespace
