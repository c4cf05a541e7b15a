// A large CSV file is decoded and read in pieces on all cores: whatever the
// cuts, it reads as the whole file reads, row numbers and errors included.
#include "questionfile/codepage.h"
#include "tstconv/formats/csv.h"
#include "tstconv/formats/sheet.h"

#include <gtest/gtest.h>

namespace {

QByteArray cp1251(const QString& text) { return codepage::encode(text).value(); }

struct PieceCase {
    const char* name;
    QByteArray bytes;
    const char* error;  // what the error names, or nothing where the file reads
};

class CsvPieces : public ::testing::TestWithParam<PieceCase> {};

// Pieces of 1 byte cut after every line feed and every record, of 7 bytes after
// some; a file under two pieces is read whole.
TEST_P(CsvPieces, ReadAsTheWholeFile) {
    const QByteArray& bytes = GetParam().bytes;
    const formats::SheetReading whole = formats::readCsv(bytes, bytes.size());
    if (GetParam().error) {
        EXPECT_TRUE(whole.error.contains(QString::fromUtf8(GetParam().error)))
            << whole.error.toStdString();
    } else {
        EXPECT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
        EXPECT_FALSE(whole.sheet.rows.empty());
    }
    for (const qsizetype pieceBytes : {qsizetype{1}, qsizetype{7}}) {
        const formats::SheetReading cut = formats::readCsv(bytes, pieceBytes);
        EXPECT_EQ(cut.error, whole.error) << "pieces of " << pieceBytes;
        EXPECT_EQ(cut.sheet, whole.sheet) << "pieces of " << pieceBytes;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvPieces,
    ::testing::Values(
        PieceCase{"QuotedLineBreaks", "\"a\nb\";c\n\"d\r\ne\";f\n\"\n\n\";g\nh;\"i\r\"\n", nullptr},
        PieceCase{"QuotesDoubledAtLineBreaks", "\"x\"\"\ny\";z\n\"\"\"\";\"\"\n\"\";w\n", nullptr},
        PieceCase{"QuoteInsideUnquotedCell", "5\" диск;x\n\"y\nz\";w\nv\"\n\"u\";t\n", nullptr},
        PieceCase{"TextAfterAClosingQuote", "\"a\"b\"c;d\n\"e\"\nf;g\n", nullptr},
        PieceCase{"CrLfAndLoneCr", "a;b\r\nc;d\r\n\r\ne;f\rg;h\n\ni\r\n", nullptr},
        PieceCase{"EmptyRowsKeepTheirNumbers", "a\n\n\n;b\n\n;;c", nullptr},
        PieceCase{"EndsAfterASeparator", "a;b\nc;", nullptr},
        PieceCase{"Utf8Mark", "\xEF\xBB\xBFВопрос;да\nещё;нет\n", nullptr},
        PieceCase{"TwoMarksAtTheStart",
                  "\xEF\xBB\xBF\xEF\xBB\xBF"
                  "a;b\nc;d\n",
                  nullptr},
        PieceCase{"MarkAfterALineFeed",
                  "a;b\n\xEF\xBB\xBF"
                  "c;d\n",
                  nullptr},
        PieceCase{"Windows1251", cp1251(QStringLiteral("Вопрос;Ответ, один;1\r\nещё;да;0\r\n")),
                  nullptr},
        PieceCase{"Windows1251OnlyInALateRow", "a;b\nc;d\n" + cp1251(QStringLiteral("Вопрос;да\n")),
                  nullptr},
        PieceCase{"Utf8BrokenLate", "Вопрос;да\nещё;\xD0\n", nullptr},
        PieceCase{"SeparatorLine", "sep=,\r\na;b,c\r\n\"d\ne\",f\n", nullptr},
        PieceCase{"TabsNamedByTheFirstRow", "a\tb,c\td\ne\t\"f\ng\"\n", nullptr},
        PieceCase{"ColumnsBeyondTheSheet", QByteArray(70, ';') + "x;y\nz\n", nullptr},
        PieceCase{"QuoteLeftOpenInALateRow", "a;b\nc;d\n\"e\";f\ng;\"h\ni\nj\n", "row 4"},
        PieceCase{"HugeCellInALateRow",
                  "a;b\nc;d\n;;" + QByteArray(formats::maxCellChars + 1, 'x') + "\n", "C3"},
        PieceCase{"HugeQuotedCellInALateRow",
                  "a;b\nc;d\n\"" + QByteArray(formats::maxCellChars, 'x') + "\"\"\";e\n", "A3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows as CSV files hold them: each "row;text" cell of a question spans a line
// break, so the rows' numbers are not the file's lines.
QByteArray questionRows(int count, int badRow) {
    QByteArray bytes = "Вопрос;Вариант 1;Баллы 1;Вариант 2;Баллы 2\r\n";
    for (int row = 2; row <= count + 1; ++row) {
        const QByteArray n = QByteArray::number(row);
        bytes += "\"Вопрос " + n + "\r\nвторая строка\";да;" + (row == badRow ? "x" : "1") +
                 ";\"нет, \"\"" + n + "\"\"\";0\r\n";
    }
    return bytes;
}

TEST(CsvPiecesOfQuestions, NameTheCellOfTheQuestionAsTheWholeFileDoes) {
    const QByteArray bytes = questionRows(9000, 8500);
    ASSERT_GE(bytes.size(), 2 * formats::csvPieceBytes);  // read in pieces
    const formats::SheetReading cut = formats::readCsv(bytes);
    const formats::SheetReading whole = formats::readCsv(bytes, bytes.size());
    ASSERT_TRUE(cut.error.isEmpty()) << cut.error.toStdString();
    EXPECT_EQ(cut.sheet, whole.sheet);
    const formats::Reading items = formats::itemsOfSheet(cut.sheet);
    ASSERT_EQ(items.items.size(), 9000u);
    const formats::Item& bad = items.items[8500 - 2];
    EXPECT_EQ(bad.place, QStringLiteral("C8500"));
    EXPECT_FALSE(bad.refusal.isEmpty());
    EXPECT_EQ(items.items.back().text, QStringLiteral("Вопрос 9001\nвторая строка"));
}

}  // namespace
