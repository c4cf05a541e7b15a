#include "questionfile/outputbuffer.h"
#include "printers.h"
#include "questionfile/recordlines.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using questionfile::OutputBuffer;

TEST(OutputBuffer, KeepsLinesInAppendOrderUntilCleared) {
    OutputBuffer buffer;
    ASSERT_TRUE(buffer.append(QStringLiteral("first")));
    ASSERT_TRUE(buffer.append(QString()));
    ASSERT_TRUE(buffer.append(QStringLiteral(" .third ")));
    EXPECT_EQ(buffer.lines(),
              QStringList({QStringLiteral("first"), QString(), QStringLiteral(" .third ")}));

    buffer.clear();
    EXPECT_TRUE(buffer.lines().isEmpty());
    ASSERT_TRUE(buffer.append(QStringLiteral("again")));
    EXPECT_EQ(buffer.lines(), QStringList({QStringLiteral("again")}));
}

struct LineBreakCase {
    const char* name;
    const char16_t* line;
};

void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class LineBreakTest : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(LineBreakTest, IsRefusedAndLeavesTheBufferAsItWas) {
    OutputBuffer buffer;
    ASSERT_TRUE(buffer.append(QStringLiteral("kept")));
    EXPECT_FALSE(buffer.append(QString::fromUtf16(GetParam().line)));
    EXPECT_EQ(buffer.lines(), QStringList({QStringLiteral("kept")}));
}

INSTANTIATE_TEST_SUITE_P(Breaks, LineBreakTest,
                         ::testing::Values(LineBreakCase{"Lf", u"a\nb"},
                                           LineBreakCase{"Cr", u"a\rb"},
                                           LineBreakCase{"CrLf", u"a\r\nb"},
                                           LineBreakCase{"LfFirst", u"\nstart"},
                                           LineBreakCase{"CrLast", u"end\r"},
                                           LineBreakCase{"LineSeparator", u"a\u2028b"},
                                           LineBreakCase{"ParagraphSeparator", u"a\u2029b"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScoreCase {
    qint32 score;
    bool last;
    const char16_t* line;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.score << (c.last ? " last" : ""); }

class ScoreLineTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreLineTest, IsThePrefixThenTheScoreInDecimal) {
    const ScoreCase& c = GetParam();
    EXPECT_EQ(questionfile::scoreLine(c.score, c.last), QString::fromUtf16(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreLineTest,
    ::testing::Values(ScoreCase{0, false, u",0"}, ScoreCase{0, true, u".0"},
                      ScoreCase{-3, false, u",-3"}, ScoreCase{10, true, u".10"},
                      ScoreCase{std::numeric_limits<qint32>::min(), false, u",-2147483648"},
                      ScoreCase{std::numeric_limits<qint32>::max(), true, u".2147483647"}));

TEST(PictureMarker, IsADotWithoutPictureAndTheSlashLineAndPathWithOne) {
    EXPECT_EQ(questionfile::pictureMarker(QString()), QStringList({QStringLiteral(".")}));
    const QString path = QStringLiteral(" C:\\Мои рисунки\\sum.bmp ");
    EXPECT_EQ(questionfile::pictureMarker(path), QStringList({QStringLiteral("./"), path}));
}

}  // namespace
