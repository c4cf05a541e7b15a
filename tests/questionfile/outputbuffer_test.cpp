/*
 * Checks that an OutputBuffer turns lines into the bytes of a question file while keeping finished
 * records apart from lines still being added. append takes one line or refuses it, endRecord
 * closes the lines gathered since the last close into a record, and the complete bytes and their
 * digest move forward only then. Within a test the steps build on one buffer, so later
 * expectations rest on the lines that earlier steps left. The parameterised suites cover lines
 * that must be refused, and the last tests check the score and picture marker lines without a
 * buffer.
 */
#include "questionfile/outputbuffer.h"
#include "printers.h"
#include "questionfile/recordlines.h"
#include "support/buffer_lines.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using questionfile::OutputBuffer;

TEST(OutputBuffer, KeepsLinesInAppendOrderUntilCleared) {
    OutputBuffer buffer;
    ASSERT_TRUE(buffer.append(QStringLiteral("first")));
    // An empty string is a line of its own, not a call without effect, and the blanks around
    // ".third" below must come back untrimmed.
    ASSERT_TRUE(buffer.append(QString()));
    ASSERT_TRUE(buffer.append(QStringLiteral(" .third ")));
    EXPECT_EQ(bufferLines(buffer),
              QStringList({QStringLiteral("first"), QString(), QStringLiteral(" .third ")}));

    buffer.clear();
    EXPECT_TRUE(bufferLines(buffer).isEmpty());
    ASSERT_TRUE(buffer.append(QStringLiteral("again")));
    EXPECT_EQ(bufferLines(buffer), QStringList({QStringLiteral("again")}));
}

// The bytes are made as the lines come, so they are the file's bytes: literal
// Windows-1251, CR LF after every line.
TEST(OutputBuffer, HoldsTheFilesBytesAndTheCompleteRecords) {
    OutputBuffer buffer;
    for (const char16_t* line : {u"Два + два?", u".", u"четыре", u".1"}) {
        ASSERT_TRUE(buffer.append(QString::fromUtf16(line)));
    }
    buffer.endRecord();
    // Left without endRecord, so these two lines show in bytes() but not yet in the complete
    // bytes, the digest or the record count.
    for (const char16_t* line : {u"half", u"."}) {
        ASSERT_TRUE(buffer.append(QString::fromUtf16(line)));
    }
    const QByteArray first =
        "\xC4\xE2\xE0 + \xE4\xE2\xE0?\r\n.\r\n\xF7\xE5\xF2\xFB\xF0\xE5\r\n.1\r\n";
    EXPECT_EQ(buffer.bytes(), first + "half\r\n.\r\n");
    EXPECT_EQ(buffer.completeBytes(), std::optional(first)) << "never a half-made question";
    EXPECT_EQ(buffer.completeDigest(),
              QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex());
    // Four lines of the closed record plus two open ones.
    EXPECT_EQ(bufferLines(buffer).size(), 6);
    EXPECT_EQ(buffer.recordCount(), 1);
    EXPECT_EQ(buffer.lastRecordLines(),
              QStringList({QStringLiteral("Два + два?"), QStringLiteral("."),
                           QStringLiteral("четыре"), QStringLiteral(".1")}));

    // These lines finish the record begun with "half". It was added in two rounds, with the
    // complete values read in between, and must still come out as one record of four lines.
    for (const char16_t* line : {u"", u",-3"}) {
        ASSERT_TRUE(buffer.append(QString::fromUtf16(line)));
    }
    EXPECT_FALSE(buffer.append(QStringLiteral("日本"))) << "refused: not in the record either";
    buffer.endRecord();
    EXPECT_EQ(buffer.lastRecordLines(), QStringList({QStringLiteral("half"), QStringLiteral("."),
                                                     QString(), QStringLiteral(",-3")}));
    EXPECT_EQ(buffer.completeBytes(), std::optional(buffer.bytes()));

    EXPECT_EQ(buffer.completeDigest(),
              QCryptographicHash::hash(buffer.completeBytes().value(), QCryptographicHash::Sha256)
                  .toHex());
    ASSERT_TRUE(buffer.append(QStringLiteral("half again")));
    EXPECT_EQ(buffer.completeDigest(),
              QCryptographicHash::hash(buffer.completeBytes().value(), QCryptographicHash::Sha256)
                  .toHex())
        << "the digest of the complete records only";

    // Clearing also drops the open line "half again". value() throws on an empty optional, so
    // completeBytes must hold an empty array here, not nothing.
    buffer.clear();
    EXPECT_EQ(buffer.completeDigest(),
              QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(buffer.bytes().isEmpty());
    EXPECT_TRUE(buffer.completeBytes().value().isEmpty());
    EXPECT_EQ(buffer.recordCount(), 0);
    EXPECT_TRUE(buffer.lastRecordLines().isEmpty());
}

// A run brought back from its journal: the same bytes as the lines appended one by one, one
// record, and its lines not held a second time.
TEST(OutputBuffer, TakesRecordsKeptElsewhereAsOneRecordWithoutTheirLines) {
    const QStringList lines = {QStringLiteral("Два?"), QStringLiteral("."), QStringLiteral("a"),
                               QStringLiteral(",1"),   QString(),           QStringLiteral(".0")};
    OutputBuffer oneByOne;
    for (const QString& line : lines) {
        ASSERT_TRUE(oneByOne.append(line));
    }
    oneByOne.endRecord();
    OutputBuffer taken;
    ASSERT_TRUE(taken.appendRecords(lines));
    EXPECT_EQ(taken.bytes(), oneByOne.bytes());
    EXPECT_EQ(taken.completeDigest(), oneByOne.completeDigest());
    EXPECT_EQ(taken.recordCount(), 1);
    EXPECT_TRUE(taken.lastRecordLines().isEmpty());

    // "b" could be held by itself, but one line that cannot be held refuses the whole list. The
    // unchanged bytes show that "b" was not left behind.
    EXPECT_FALSE(taken.appendRecords({QStringLiteral("b"), QStringLiteral("日本")}));
    EXPECT_EQ(taken.bytes(), oneByOne.bytes()) << "as it was";
    EXPECT_EQ(taken.recordCount(), 1);
}

struct LineBreakCase {
    // Becomes the end of the test's name, so it must be unique in its suite and hold only letters,
    // digits and underscores.
    const char* name;
    const char16_t* line;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class RefusedLineTest : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(RefusedLineTest, IsRefusedAndLeavesTheBufferAsItWas) {
    OutputBuffer buffer;
    // One line stands in the buffer first, so that a refusal which wrote part of its text or lost
    // earlier lines would show.
    ASSERT_TRUE(buffer.append(QStringLiteral("kept")));
    EXPECT_FALSE(buffer.append(QString::fromUtf16(GetParam().line)));
    EXPECT_EQ(bufferLines(buffer), QStringList({QStringLiteral("kept")}));
    EXPECT_EQ(buffer.bytes(), QByteArray("kept\r\n"));
    EXPECT_EQ(bufferLines(buffer).size(), 1);
}

// A break inside a line would make it read back as two. LfFirst and CrLast put the break at the
// very ends, where a check of the inner characters alone would miss it.
INSTANTIATE_TEST_SUITE_P(Breaks, RefusedLineTest,
                         ::testing::Values(LineBreakCase{"Lf", u"a\nb"},
                                           LineBreakCase{"Cr", u"a\rb"},
                                           LineBreakCase{"CrLf", u"a\r\nb"},
                                           LineBreakCase{"LfFirst", u"\nstart"},
                                           LineBreakCase{"CrLast", u"end\r"},
                                           LineBreakCase{"LineSeparator", u"a\u2028b"},
                                           LineBreakCase{"ParagraphSeparator", u"a\u2029b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing in Windows-1251: the file would lose it.
INSTANTIATE_TEST_SUITE_P(Unheld, RefusedLineTest,
                         ::testing::Values(LineBreakCase{"Cjk", u"日本"},
                                           LineBreakCase{"Emoji", u"a\U0001F600"},
                                           LineBreakCase{"LoneSurrogate",
                                                         u"a\xD800"
                                                         u"b"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScoreCase {
    qint32 score;
    // Chooses the prefix: true gives ".", false gives ",", so 10 as the last score is ".10".
    bool last;
    const char16_t* line;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.score << (c.last ? " last" : ""); }

class ScoreLineTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreLineTest, IsThePrefixThenTheScoreInDecimal) {
    const ScoreCase& c = GetParam();
    EXPECT_EQ(questionfile::scoreLine(c.score, c.last), QString::fromUtf16(c.line));
}

// The smallest qint32 has no positive counterpart, so a conversion that negated the score before
// writing its digits would overflow there.
INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreLineTest,
    ::testing::Values(ScoreCase{0, false, u",0"}, ScoreCase{0, true, u".0"},
                      ScoreCase{-3, false, u",-3"}, ScoreCase{10, true, u".10"},
                      ScoreCase{std::numeric_limits<qint32>::min(), false, u",-2147483648"},
                      ScoreCase{std::numeric_limits<qint32>::max(), true, u".2147483647"}));

TEST(PictureMarker, IsADotWithoutPictureAndTheSlashLineAndPathWithOne) {
    EXPECT_EQ(questionfile::pictureMarker(QString()), QStringList({QStringLiteral(".")}));
    // The blanks at both ends are part of the path and must survive; the path stands on its own
    // line after "./".
    const QString path = QStringLiteral(" C:\\Мои рисунки\\sum.bmp ");
    EXPECT_EQ(questionfile::pictureMarker(path), QStringList({QStringLiteral("./"), path}));
}

}  // namespace
