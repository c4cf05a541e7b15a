// The GIFT reader and writer on small texts, against what Moodle's own
// importer makes of them.
#include "tstconv/formats/gift.h"

#include <gtest/gtest.h>

namespace {

using formats::Item;
using formats::ItemOption;

// One text for the reader and what its first question must come out as. The tables fill the fields
// by position, so their order matters.
struct GiftCase {
    const char* name;
    // Built from a plain literal, a QByteArray ends at the first NUL, so the case with one passes
    // its length: 29 bytes, the \0 counting as one.
    QByteArray gift;                  // may hold a NUL
    QString text;                     // the first question's text
    // Values are fractions of the full score: a right answer is 1, a wrong one 0, and %-50% gives
    // -0.5. A true-false question comes as two options, True before False, whichever is right.
    std::vector<ItemOption> options;  // its options
    // A case that leaves this out expects the question to be taken. Where it is true, the options
    // are not compared, so the table leaves them empty.
    bool refused = false;
};

// For readable failures.
std::string shown(const std::vector<ItemOption>& options) {
    std::string out;
    for (const ItemOption& o : options) {
        // std::to_string prints six decimals, so 0.3333333 shows as 0.333333 and a smaller
        // difference cannot be seen in this text.
        out += "[" + o.text.toStdString() + " " + std::to_string(o.value) + "]";
    }
    return out;
}

class GiftReading : public ::testing::TestWithParam<GiftCase> {};

TEST_P(GiftReading, GivesTheQuestionMoodleGives) {
    const GiftCase& c = GetParam();
    const formats::Reading reading = formats::readGift(QByteArray(c.gift));
    // An error belongs to the whole reading, a refusal to one question. A question type that is
    // not taken, such as an essay, must therefore still get past this line and appear among the
    // items.
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    // This has to stop the test, since front() of an empty vector is undefined.
    ASSERT_FALSE(reading.items.empty());
    const Item& item = reading.items.front();
    EXPECT_EQ(item.text, c.text);
    // The text was compared first, so a refused question must keep its text as well. With an
    // unmatched brace that is the whole input, "Q{=a ~b".
    EXPECT_EQ(!item.refusal.isEmpty(), c.refused) << item.refusal.toStdString();
    if (!c.refused) {
        // An assertion rather than an expectation, because the loop below indexes both lists by
        // the same k.
        ASSERT_EQ(item.options.size(), c.options.size()) << shown(item.options);
        for (size_t k = 0; k < c.options.size(); ++k) {
            EXPECT_EQ(item.options[k].text, c.options[k].text) << shown(item.options);
            // The tolerance only absorbs the rounding of a division by 100. A weight of %33.33333%
            // has to stay 0.3333333; snapping it to 1/3 would be off by about 3e-8 and fail.
            EXPECT_NEAR(item.options[k].value, c.options[k].value, 1e-12) << shown(item.options);
        }
    }
}

// The generator at the end turns each case's name into part of the test's name, so the names must
// be unique and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Cases, GiftReading,
    ::testing::Values(
        GiftCase{"RightAndWrong",
                 "Сколько будет 2+2? {=4 ~5 ~22}",
                 QStringLiteral("Сколько будет 2+2?"),
                 {{QStringLiteral("4"), 1}, {QStringLiteral("5"), 0}, {QStringLiteral("22"), 0}}},
        GiftCase{"Weights",
                 "Q {~%50%half ~%-50%minus =full ~%33.33333%third}",
                 QStringLiteral("Q"),
                 {{QStringLiteral("half"), 0.5},
                  {QStringLiteral("minus"), -0.5},
                  {QStringLiteral("full"), 1},
                  {QStringLiteral("third"), 0.3333333}}},
        GiftCase{"NameAndComment",
                 "// a comment line\n::Столица::Какой город столица "
                 "России?{\n=Москва#Верно\n~Казань#Нет\n}",
                 QStringLiteral("Какой город столица России?"),
                 {{QStringLiteral("Москва"), 1}, {QStringLiteral("Казань"), 0}}},
        GiftCase{"MissingWord",
                 "Пушкин родился в {~1799 =Москве ~1800} году.",
                 QStringLiteral("Пушкин родился в _____ году."),
                 {{QStringLiteral("1799"), 0},
                  {QStringLiteral("Москве"), 1},
                  {QStringLiteral("1800"), 0}}},
        GiftCase{"True",
                 "Волга впадает в Каспийское море.{T}",
                 QStringLiteral("Волга впадает в Каспийское море."),
                 {{QStringLiteral("True"), 1}, {QStringLiteral("False"), 0}}},
        GiftCase{"FalseWithFeedback",
                 "Земля плоская.{FALSE#Нет!#Да.}",
                 QStringLiteral("Земля плоская."),
                 {{QStringLiteral("True"), 0}, {QStringLiteral("False"), 1}}},
        GiftCase{"TrueWord",
                 "Q{TRUE}",
                 QStringLiteral("Q"),
                 {{QStringLiteral("True"), 1}, {QStringLiteral("False"), 0}}},
        GiftCase{"FWord",
                 "Q{F}",
                 QStringLiteral("Q"),
                 {{QStringLiteral("True"), 0}, {QStringLiteral("False"), 1}}},
        GiftCase{"Escapes",
                 "a \\~ b \\= c \\# d \\{ e \\} f \\: g \\\\ h\\ni {=\\=x ~y\\~z}",
                 QStringLiteral("a ~ b = c # d { e } f : g \\ h\ni"),
                 {{QStringLiteral("=x"), 1}, {QStringLiteral("y~z"), 0}}},
        GiftCase{"EscapedLineBreaksAtTheEndsAreTrimmedAsMoodleDoes",
                 "\\nQ\\nR\\n{=a ~b}",
                 QStringLiteral("Q\nR"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{"HtmlFormat",
                 "[html]<p>Первый</p><p>Второй &amp; <b>третий</b></p>{=a ~b}",
                 QStringLiteral("Первый\nВторой & третий"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{"HtmlTextIsTrimmedOfEveryBlankAtItsEnds",
                 QByteArray("[html]<p>\0 x&nbsp;</p>{=a ~b}", 29),
                 QStringLiteral("x"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{"PlainFormatKeepsTags",
                 "::N::[plain]<b>x</b>{=a ~b}",
                 QStringLiteral("<b>x</b>"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{"MarkdownAndMoodleFormats",
                 "[markdown]*x*{=[moodle]a ~b}",
                 QStringLiteral("*x*"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{"UnknownFormatIsText",
                 "[note] x{=a ~b}",
                 QStringLiteral("[note] x"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{
            "NoSingleRightAnswer",
            "Q{~%50%a ~%50%b ~c}",
            QStringLiteral("Q"),
            {{QStringLiteral("a"), 0.5}, {QStringLiteral("b"), 0.5}, {QStringLiteral("c"), 0}}},
        GiftCase{"LinesOfTheText",
                 "Line one\nline two{=a ~b}",
                 QStringLiteral("Line one\nline two"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{"GeneralFeedbackGoes",
                 "Q{=a ~b ####Всё}",
                 QStringLiteral("Q"),
                 {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        GiftCase{"ShortAnswer", "Q{=Москва =Moscow}", QStringLiteral("Q"), {}, true},
        GiftCase{"Numerical", "Q{#3.14:0.01}", QStringLiteral("Q"), {}, true},
        GiftCase{"Matching", "Q{=a -> 1 =b -> 2}", QStringLiteral("Q"), {}, true},
        GiftCase{"Essay", "Q{}", QStringLiteral("Q"), {}, true},
        GiftCase{"Description", "Just a text", QStringLiteral("Just a text"), {}, true},
        GiftCase{"UnmatchedBrace", "Q{=a ~b", QStringLiteral("Q{=a ~b"), {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The table's tests are registered as Cases/GiftReading, so this plain test can use the same suite
// name without a clash.
TEST(GiftReading, QuestionsAreSeparatedByBlankLinesAndCategoriesAreNoQuestions) {
    // The input has a byte order mark, CRLF line ends, a separating line made only of spaces, and
    // a block that holds nothing but a comment.
    const formats::Reading reading =
        formats::readGift(QByteArray("\xEF\xBB\xBF$CATEGORY: $course$/Тест\r\n\r\nQ1{=a ~b}\r\n   "
                                     "\r\n// only a comment\r\n\r\nQ2{=c ~d}\r\n"));
    ASSERT_EQ(reading.items.size(), 2u);
    EXPECT_EQ(reading.items[0].text, QStringLiteral("Q1"));
    EXPECT_EQ(reading.items[1].text, QStringLiteral("Q2"));
    // Numbers count questions, not blocks: the category and the lone comment take none, so Q2 is
    // 2.
    EXPECT_EQ(reading.items[1].number, 2);
}

TEST(GiftReading, BytesThatAreNoUtf8AreRefused) {
    // The byte CE opens a two-byte UTF-8 sequence, but E4 cannot continue one, so decoding fails
    // at the start and the whole reading gets the error.
    EXPECT_FALSE(formats::readGift(QByteArray("\xCE\xE4\xE8\xED{=a ~b}")).error.isEmpty());
}

// A question to write and the exact bytes expected for it. The option values are fractions of the
// grade, not points.
struct GiftWriteCase {
    const char* name;
    QString text;
    std::vector<ItemOption> options;
    double grade;
    const char* gift;
};

class GiftWriting : public ::testing::TestWithParam<GiftWriteCase> {};

TEST_P(GiftWriting, EscapesEveryTrapAndReadsBack) {
    const GiftWriteCase& c = GetParam();
    Item item;
    // The number gives the Q1 in both the comment line and the question name of the expected text.
    item.number = 1;
    item.text = c.text;
    item.options = c.options;
    item.defaultGrade = c.grade;
    const QByteArray written = formats::writeGift({item});
    // The bytes are compared before the text is read back, so a writer and reader that agree on a
    // wrong form still fail here.
    EXPECT_EQ(written.toStdString(), std::string(c.gift));
    const formats::Reading back = formats::readGift(written);
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0].text, c.text);
    ASSERT_EQ(back.items[0].options.size(), c.options.size());
    for (size_t k = 0; k < c.options.size(); ++k) {
        EXPECT_EQ(back.items[0].options[k].text, c.options[k].text);
        // The difference is measured in points. For a grade of 3, -33.33333% misses -1/3 by about
        // 3e-8, or 1e-7 points, which passes.
        EXPECT_NEAR(back.items[0].options[k].value * c.grade, c.options[k].value * c.grade, 1e-6);
    }
}

// A grade of 2147483646 needs more decimals: 33.33333% would miss a third of it by about 72
// points, while 33.3333333333333% misses by less than 1e-6. An option that itself begins with %50%
// gets an explicit %0% in front, so its own text is not read as a weight.
INSTANTIATE_TEST_SUITE_P(
    Cases, GiftWriting,
    ::testing::Values(
        GiftWriteCase{"Plain",
                      QStringLiteral("Сколько?"),
                      {{QStringLiteral("4"), 1}, {QStringLiteral("5"), 0}},
                      1,
                      "// Q1\n::Q1::[plain]Сколько?{\n\t=4\n\t~5\n}\n\n"},
        GiftWriteCase{
            "Specials",
            QStringLiteral("a~b=c#d{e}f:g\\h\ni"),
            {{QStringLiteral("=x"), 1}, {QStringLiteral("~y#"), 0}},
            1,
            "// Q1\n::Q1::[plain]a\\~b\\=c\\#d\\{e\\}f\\:g\\\\h\\ni{\n\t=\\=x\n\t~\\~y\\#\n}\n\n"},
        GiftWriteCase{
            "TextsThatLookLikeMarkup",
            QStringLiteral("[html]//::x"),
            {{QStringLiteral("[plain]a"), 1},
             {QStringLiteral("%50%b"), 0},
             {QStringLiteral("//c"), 0}},
            1,
            "// Q1\n::Q1::[plain][html]//\\:\\:x{\n\t=[plain][plain]a\n\t~%0%%50%b\n\t~//c\n}\n\n"},
        GiftWriteCase{
            "Weights",
            QStringLiteral("Q"),
            {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0.5}, {QStringLiteral("c"), -1.0 / 3}},
            3,
            "// Q1\n::Q1::[plain]Q{\n\t=a\n\t~%50%b\n\t~%-33.33333%c\n}\n\n"},
        GiftWriteCase{"LargeGrade",
                      QStringLiteral("Q"),
                      {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 715827882.0 / 2147483646}},
                      2147483646,
                      "// Q1\n::Q1::[plain]Q{\n\t=a\n\t~%33.3333333333333%b\n}\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// HTML nested far deeper than any question's is read flat, in time linear in
// its size: its text and its line breaks come through.
TEST(GiftReading, DeeplyNestedHtmlIsReadFlat) {
    // Each level opens two elements, so 40000 are open around the text; a reader that recursed
    // into each could exhaust the stack.
    const int depth = 20000;
    QByteArray gift = "[html]";
    gift += QByteArray("<div><b>").repeated(depth) + "Вопрос<p>вторая &amp; строка</p>" +
            QByteArray("</b></div>").repeated(depth) + "{=a ~b}";
    const formats::Reading reading = formats::readGift(gift);
    ASSERT_EQ(reading.items.size(), 1u);
    // The one break comes from the inner paragraph. The thousands of div edges around the text
    // must add no blank lines at its ends.
    EXPECT_EQ(reading.items[0].text, QStringLiteral("Вопрос\nвторая & строка"));
}

}  // namespace
