/*
 * Feeds small byte arrays to readQuestionFile and checks the questions, first lines, errors and
 * warnings that come back. The tables go from files that read, through files with one expected
 * error, to files that only warn; line numbers in them count from 1, with 0 for an empty file.
 * Further tests check that reading goes on after a broken record, that the problem list is capped,
 * and that handing questions on one by one matches collecting them. Seeded random files are then
 * written through recordLines and read back, which ties the reader to the written form. The last
 * suite checks the score line functions by themselves.
 */
#include "questionfile/reader.h"

#include "questionfile/question.h"
#include "questionfile/recordlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using questionfile::Option;
using questionfile::Question;
using questionfile::readQuestionFile;
using questionfile::ReadResult;

// The bytes of lines, each followed by CR LF.
QByteArray crlf(std::initializer_list<const char*> lines) {
    // The last line is ended too, so crlf({""}) is a file of one empty line, while an empty list
    // gives no bytes at all. Cases about wrong or absent line ends therefore spell out their bytes
    // instead.
    QByteArray bytes;
    for (const char* line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// Gives one text line per listed problem, in the form "9 error: ...". It serves as the failure
// message and also as the value by which the streaming test compares two problem lists; errors
// that were only counted do not appear in it.
std::string describe(const ReadResult& result) {
    std::string text;
    for (const auto& p : result.problems) {
        text += std::to_string(p.line) + (p.error ? " error: " : " warning: ") +
                p.message.toStdString() + "\n";
    }
    return text;
}

Question question(QStringList lines, QString picture, std::vector<Option> options) {
    // The values are matched by position, so their order must stay that of Question's members:
    // text lines, picture, options.
    return Question{std::move(lines), std::move(picture), std::move(options)};
}

// A file that reads, with the questions it must read as.
struct ReadingCase {
    const char* name;
    QByteArray bytes;
    std::vector<Question> questions;
    // The line on which each question begins, in step with questions. A first question of six
    // lines puts the second at 7.
    std::vector<int> firstLines;
};

class Reading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, GivesTheQuestionsWithoutAnError) {
    const ReadingCase& c = GetParam();
    const ReadResult result = readQuestionFile(c.bytes);
    // Only errors are ruled out. Some of these files do warn, such as the one with an empty option
    // text, and must still give their questions.
    EXPECT_FALSE(result.hasErrors()) << describe(result);
    EXPECT_EQ(result.questions, c.questions) << describe(result);
    EXPECT_EQ(result.firstLines, c.firstLines);
}

// What the lines "a", ",0", "b", ".1" read as. The one top score is positive, so these two options
// bring no warning about scores.
const Option a0{QStringLiteral("a"), 0};
const Option b1{QStringLiteral("b"), 1};

// Position decides what a line is: after the marker, option texts and scores alternate. In "q",
// ".", ",5", ",0", ".7", ".1" the line ",5" is thus the first option's text and ",0" its score.
// The smallest score is written as -2147483647 - 1 because the literal 2147483648 does not fit an
// int, even with a minus before it.
INSTANTIATE_TEST_SUITE_P(
    SmallFiles, Reading,
    ::testing::Values(
        ReadingCase{
            "OneQuestion",
            crlf({"How much is two and two?", ".", "three", ",0", "four", ",1", "five", ".0"}),
            {question({QStringLiteral("How much is two and two?")}, {},
                      {{QStringLiteral("three"), 0},
                       {QStringLiteral("four"), 1},
                       {QStringLiteral("five"), 0}})},
            {1}},
        ReadingCase{
            "NoQuestionText", crlf({".", "a", ",0", "b", ".1"}), {question({}, {}, {a0, b1})}, {1}},
        ReadingCase{"APicture",
                    crlf({"q", "./", "C:\\p.bmp", "a", ",0", "b", ".1"}),
                    {question({QStringLiteral("q")}, QStringLiteral("C:\\p.bmp"), {a0, b1})},
                    {1}},
        ReadingCase{"NegativeAndExtremeScores",
                    crlf({"q", ".", "a", ",-3", "b", ",-2147483648", "c", ".2147483647"}),
                    {question({QStringLiteral("q")}, {},
                              {{QStringLiteral("a"), -3},
                               {QStringLiteral("b"), -2147483647 - 1},
                               {QStringLiteral("c"), 2147483647}})},
                    {1}},
        ReadingCase{"SixOptions",
                    crlf({".", "1", ",0", "2", ",0", "3", ",0", "4", ",0", "5", ",0", "6", ".1"}),
                    {question({}, {},
                              {{QStringLiteral("1"), 0},
                               {QStringLiteral("2"), 0},
                               {QStringLiteral("3"), 0},
                               {QStringLiteral("4"), 0},
                               {QStringLiteral("5"), 0},
                               {QStringLiteral("6"), 1}})},
                    {1}},
        ReadingCase{"TwoQuestions",
                    crlf({"q1", ".", "a", ",0", "b", ".1", "q2", "q2b", ".", "a", ",0", "b", ".1"}),
                    {question({QStringLiteral("q1")}, {}, {a0, b1}),
                     question({QStringLiteral("q2"), QStringLiteral("q2b")}, {}, {a0, b1})},
                    {1, 7}},
        // Options whose texts begin with "," or "." and even are score lines or markers:
        // an option's text is whatever stands on its line.
        ReadingCase{"OptionTextsThatLookLikeScores",
                    crlf({"q", ".", ",5", ",0", ".7", ".1"}),
                    {question({QStringLiteral("q")}, {},
                              {{QStringLiteral(",5"), 0}, {QStringLiteral(".7"), 1}})},
                    {1}},
        ReadingCase{"OptionTextsThatAreMarkers",
                    crlf({"q", ".", ".", ",0", "./", ".1"}),
                    {question({QStringLiteral("q")}, {},
                              {{QStringLiteral("."), 0}, {QStringLiteral("./"), 1}})},
                    {1}},
        // A picture's path is the line after "./", whatever it holds.
        ReadingCase{"APathThatLooksLikeAScore",
                    crlf({"./", ".1", "a", ",0", "b", ".1"}),
                    {question({}, QStringLiteral(".1"), {a0, b1})},
                    {1}},
        // Question lines that begin with "," or "." but are no score lines are text.
        ReadingCase{"QuestionLinesThatBeginLikeScores",
                    crlf({".5 + .5 = ?", ",", ".+1", ", 0", ".", "a", ",0", "b", ".1"}),
                    {question({QStringLiteral(".5 + .5 = ?"), QStringLiteral(","),
                               QStringLiteral(".+1"), QStringLiteral(", 0")},
                              {}, {a0, b1})},
                    {1}},
        ReadingCase{"AnEmptyOptionText",
                    crlf({"q", ".", "", ",0", "b", ".1"}),
                    {question({QStringLiteral("q")}, {}, {{QString(), 0}, b1})},
                    {1}},
        ReadingCase{"AnEmptyLineBeginsTheSecondQuestion",
                    crlf({"q", ".", "a", ",0", "b", ".1", "", "q2", ".", "a", ",0", "b", ".1"}),
                    {question({QStringLiteral("q")}, {}, {a0, b1}),
                     question({QString(), QStringLiteral("q2")}, {}, {a0, b1})},
                    {1, 7}},
        ReadingCase{
            "CyrillicInWindows1251",
            QByteArray("\xC2\xEE\xEF\xF0\xEE\xF1\r\n.\r\n\xE4\xE0\r\n,1\r\n\xED\xE5\xF2\r\n.0\r\n"),
            {question({QStringLiteral("Вопрос")}, {},
                      {{QStringLiteral("да"), 1}, {QStringLiteral("нет"), 0}})},
            {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with an error, and the line the error must be on.
struct FaultCase {
    const char* name;
    QByteArray bytes;
    // Where the error must be reported, which is not always where reading failed: a stray "." in a
    // question's text is blamed at that "." and not at the later line that did not fit.
    int line;
    const char* words;  // in the message
};

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, IsAnErrorOnItsLine) {
    const FaultCase& c = GetParam();
    const ReadResult result = readQuestionFile(c.bytes);
    ASSERT_TRUE(result.hasErrors()) << describe(result);
    // Line and words must match in the same problem. Other problems may stand beside it, so a case
    // does not have to list whatever else its file brings up.
    const auto found =
        std::find_if(result.problems.begin(), result.problems.end(), [&](const auto& p) {
            return p.error && p.line == c.line && p.message.contains(QLatin1String(c.words));
        });
    EXPECT_NE(found, result.problems.end())
        << "expected an error on line " << c.line << " with \"" << c.words << "\"; got:\n"
        << describe(result);
}

const QByteArray good = crlf({"q", ".", "a", ",0", "b", ".1"});

INSTANTIATE_TEST_SUITE_P(
    SmallFiles, Fault,
    ::testing::Values(
        FaultCase{"Empty", {}, 0, "empty"},
        FaultCase{"LfAlone", "q\n.\r\na\r\n,0\r\nb\r\n.1\r\n", 1, "LF alone"},
        FaultCase{"CrAlone", "q\r.\r\na\r\n,0\r\nb\r\n.1\r\n", 1, "CR alone"},
        FaultCase{"LastLineUnended", "q\r\n.\r\na\r\n,0\r\nb\r\n.1", 6, "not ended"},
        FaultCase{"Byte0x98", "q\x98\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n", 1, "0x98"},
        FaultCase{"ByteOrderMark", "\xEF\xBB\xBFq\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n", 1, "byte-order"},
        FaultCase{"Utf8Text", "q\r\n.\r\n\xD0\xB4\xD0\xB0\r\n,1\r\nb\r\n.0\r\n", 3, "UTF-8"},
        FaultCase{"PlusSign", crlf({"q", ".", "a", ",+1", "b", ".0"}), 4, "\"+\""},
        FaultCase{"LeadingZero", crlf({"q", ".", "a", ",0", "b", ".01"}), 6, "leading zeros"},
        FaultCase{"MinusZero", crlf({"q", ".", "a", ",-0", "b", ".1"}), 4, "-0"},
        FaultCase{"BeyondThirtyTwoBits", crlf({"q", ".", "a", ",2147483648", "b", ".1"}), 4,
                  "32-bit"},
        FaultCase{"Blank", crlf({"q", ".", "a", ", 1", "b", ".1"}), 4, "blanks"},
        FaultCase{"OneOption", crlf({"q", ".", "a", ".1"}), 4, "ends after its first option"},
        FaultCase{"SevenOptions",
                  crlf({"q", ".", "1", ",0", "2", ",0", "3", ",0", "4", ",0", "5", ",0", "6", ",0",
                        "7", ".1"}),
                  14, "at most 6 options"},
        FaultCase{"EndsBeforeTheLastScore", crlf({"q", ".", "a", ",0", "b"}), 5, "score line"},
        FaultCase{"EndsAfterAScore", crlf({"q", ".", "a", ",0"}), 4, "option's text"},
        FaultCase{"EndsAfterTheMarker", crlf({"q", "."}), 2, "text of option 1"},
        FaultCase{"EndsAfterThePictureMarker", crlf({"q", "./"}), 2, "path"},
        FaultCase{"AnEmptyPicturePath", crlf({"q", "./", "", ",5", ",0", ".7", ".1"}), 3,
                  "path of question 1 is empty"},
        FaultCase{"NoMarker", crlf({"q", "a", ",0", "b", ".1"}), 3,
                  "picture marker (\".\" or \"./\") or a score line is probably missing"},
        FaultCase{"AQuestionLineThatIsALastScoreLine", crlf({".1", "q", ".", "a", ",0", "b", ".1"}),
                  1, "\".1\" among the lines of a question's text is a score line"},
        FaultCase{"TextWhereAScoreBelongs", crlf({"q", ".", "a", ",0", "b", "x"}), 6,
                  "after the text of option 2 on line 5, not \"x\""},
        FaultCase{"NoQuestionBeforeTheEnd", good + crlf({"q", "a"}), 7, "no picture marker"},
        FaultCase{"OnlyAnEmptyLine", crlf({""}), 1, "no picture marker"},
        FaultCase{"EmptyLinesAfterTheLastQuestion", good + crlf({"", ""}), 7,
                  "ends with 2 empty line(s) after its last question"},
        // A question line "." or "./" ends the question's text: the reading
        // then fails at the first option's score line, and the error says so at
        // the line that ended the text.
        FaultCase{"AQuestionLineDot", crlf({"x", ".", "y", ".", "a", ",0", "b", ".1"}), 2,
                  "the question's text ends here, at a line \".\"; if the \".\" is meant"},
        FaultCase{"AQuestionLineDotLast", crlf({"x", ".", ".", "a", ",0", "b", ".1"}), 2,
                  "fails at line 4"},
        FaultCase{"AQuestionLineSlashLast", crlf({"x", "./", ".", "a", ",0", "b", ".1"}), 2,
                  "line 3, \".\", is then read as the picture's path"},
        FaultCase{"AQuestionLineSlash",
                  crlf({"./", "y", "z", "./", "/p.bmp", "a", ",0", "b", ".1"}), 1,
                  "at a line \"./\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct WarningCase {
    const char* name;
    QByteArray bytes;
    int line;
    // A part of the message, enough to tell this warning from others on the same line.
    const char* words;
};

class Warning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warning, IsAWarningOnItsLine) {
    const WarningCase& c = GetParam();
    const ReadResult result = readQuestionFile(c.bytes);
    // A warning must not make the file count as one with errors.
    EXPECT_FALSE(result.hasErrors()) << describe(result);
    const auto found =
        std::find_if(result.problems.begin(), result.problems.end(), [&](const auto& p) {
            return !p.error && p.line == c.line && p.message.contains(QLatin1String(c.words));
        });
    EXPECT_NE(found, result.problems.end()) << describe(result);
}

// A warning about a question's scores stands on the question's first line, here 7 after the six
// lines of good, or 1. One about a single option stands on the line of that option's text, here 5.
INSTANTIATE_TEST_SUITE_P(
    SmallFiles, Warning,
    ::testing::Values(
        WarningCase{"NoPositiveScore", good + crlf({"q", ".", "a", ",0", "b", ".-1"}), 7,
                    "positive"},
        WarningCase{"SharedTopScore", crlf({"q", ".", "a", ",2", "b", ".2"}), 1, "share"},
        WarningCase{"EmptyOption", crlf({"q", ".", "a", ",0", "", ".1"}), 5, "no text"},
        WarningCase{"AnEmptyLineBetweenQuestions",
                    good + crlf({"", "q", ".", "a", ",0", "b", ".1"}), 7,
                    "question 2 begins with an empty line"}),
    [](const auto& info) { return std::string(info.param.name); });

// One broken question does not hide the others: reading goes on after the
// line that ends the broken record.
TEST(Resumption, ReadsTheQuestionsAroundBrokenOnes) {
    const QByteArray bytes = good + crlf({"q2", "a", ",0", "b", ".1"}) + good +
                             crlf({"q4", ".", "a", "x", "b", ".1"}) + good;
    const ReadResult result = readQuestionFile(bytes);
    const Question whole = question({QStringLiteral("q")}, {}, {a0, b1});
    EXPECT_EQ(result.questions, std::vector<Question>({whole, whole, whole}));
    EXPECT_EQ(result.firstLines, std::vector<int>({1, 12, 24}));
    std::vector<int> errorLines;
    for (const auto& p : result.problems) {
        if (p.error) {
            errorLines.push_back(p.line);
        }
    }
    // One error for each broken question: the lines skipped up to the record's end must not add
    // errors of their own.
    EXPECT_EQ(errorLines, std::vector<int>({9, 21})) << describe(result);
}

// A file of nothing but faults lists the first of them and counts the rest.
TEST(Problems, BeyondTheMostListedAreCounted) {
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i) {
        // A last score line where a question's text should begin is an error and also ends the
        // record, so each of the 3000 lines gives exactly one error.
        bytes += ".1\r\n";
    }
    const ReadResult result = readQuestionFile(bytes);
    EXPECT_EQ(result.problems.size(), static_cast<std::size_t>(questionfile::mostListedProblems));
    // Listed and counted errors must add up to 3000, so none is lost at the limit.
    EXPECT_EQ(result.unlistedErrors, 3000 - questionfile::mostListedProblems);
    EXPECT_TRUE(result.hasErrors());
    EXPECT_TRUE(result.questions.empty());
}

// The questions handed on one by one are those the collected reading gives.
TEST(Streaming, HandsOnTheQuestionsInTheirOrder) {
    const QByteArray bytes = good + crlf({"x", "a"}) + good;
    std::vector<Question> taken;
    std::vector<int> lines;
    const ReadResult streamed =
        readQuestionFile(QByteArrayView(bytes), [&](Question&& q, int firstLine) {
            taken.push_back(std::move(q));
            lines.push_back(firstLine);
        });
    const ReadResult collected = readQuestionFile(bytes);
    // With a function to take them, the questions must not be gathered in the result as well.
    EXPECT_TRUE(streamed.questions.empty());
    EXPECT_EQ(taken, collected.questions);
    EXPECT_EQ(lines, collected.firstLines);
    EXPECT_EQ(describe(streamed), describe(collected));
}

}  // namespace

namespace {

// Random files as the window writes them, of texts that begin like markers
// and score lines wherever the format lets them stand: each reads back to
// exactly its questions. With one question line that is a marker or a score
// line, the file gives an error at that line, and the questions before it
// still read.
class WindowFiles {
public:
    // The seed fixes the generator's sequence, so a failing seed can be run again. The
    // distributions are left to the standard library, so another library may make other files from
    // the same seed.
    explicit WindowFiles(std::uint32_t seed) : rng_(seed) {}

    // Stays within what the reader accepts: two to six options, and question lines that are
    // neither a marker nor a score line. Option texts may be "." or "./", since their position
    // makes them text. Adding a text such as ".5" to the question lines would break the test that
    // expects no errors.
    std::vector<Question> questions() {
        std::vector<Question> made(static_cast<std::size_t>(between(1, 5)));
        for (Question& q : made) {
            for (int l = between(0, 3); l > 0; --l) {
                q.lines += any({"", "o", ",", ".+1x", ". 1 .", "./x", ",x", ".5 + .5"});
            }
            // True for one of three values, so about a third of the questions get a picture; the
            // others keep an empty path.
            if (between(0, 2) == 0) {
                q.picture = any({"/p.bmp", "C:\\p.bmp", "o"});
            }
            const int options = between(2, 6);
            for (int k = 0; k < options; ++k) {
                // Braces evaluate their parts from left to right, so the text is drawn before the
                // score and a seed keeps its meaning. Function arguments would not promise that
                // order.
                q.options.push_back({any({"", "o", ".", "./", ",x", ".x"}), between(-2, 2)});
            }
        }
        return made;
    }

    // Both ends are included, and low must not be above high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    QString any(std::initializer_list<const char*> texts) {
        // Copied because an initializer_list has no indexing. The list must not be empty, or the
        // range below would run from 0 to -1.
        const std::vector<const char*> from(texts);
        return QString::fromLatin1(
            from[static_cast<std::size_t>(between(0, int(from.size()) - 1))]);
    }

private:
    std::mt19937 rng_;
};

// Writes the questions as one file and notes the line on which each begins. The numbers are added
// to firstLines without clearing it, so the caller must pass an empty vector.
QByteArray bytesOf(const std::vector<Question>& questions, std::vector<int>* firstLines) {
    QByteArray bytes;
    int line = 1;
    for (const Question& q : questions) {
        firstLines->push_back(line);
        for (const QString& l : questionfile::recordLines(q)) {
            // Latin-1 is enough as the generated texts are plain ASCII, which has the same bytes
            // in Windows-1251.
            bytes += l.toLatin1() + "\r\n";
            ++line;
        }
    }
    return bytes;
}

TEST(WindowFilesReadBack, ToExactlyTheirQuestions) {
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        WindowFiles files(seed);
        const std::vector<Question> made = files.questions();
        std::vector<int> firstLines;
        const QByteArray bytes = bytesOf(made, &firstLines);
        // Puts the whole file into the message of a failure below, as the seed is not printed.
        SCOPED_TRACE(bytes.toStdString());
        const ReadResult result = readQuestionFile(bytes);
        // ASSERT leaves the test at the first failing seed instead of going on through the rest.
        // Warnings are allowed, since a generated question may begin with an empty line or have no
        // positive score.
        ASSERT_FALSE(result.hasErrors()) << describe(result);
        ASSERT_EQ(result.questions, made);
        ASSERT_EQ(result.firstLines, firstLines);
    }
}

TEST(WindowFilesReadBack, WithAMarkerOrScoreAmongTheQuestionLinesGiveTheErrorThere) {
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        WindowFiles files(seed);
        std::vector<Question> made = files.questions();
        const auto broken = static_cast<std::size_t>(files.between(0, int(made.size()) - 1));
        QStringList& lines = made[broken].lines;
        // The upper end is the size itself, so the stray line may also stand after the last text
        // line, right before the real marker.
        const int at = files.between(0, static_cast<int>(lines.size()));
        lines.insert(at, files.any({".", "./", ",1", ".0", ",-7"}));
        std::vector<int> firstLines;
        // Written only after the insertion, so the bytes and firstLines both include the stray
        // line.
        const QByteArray bytes = bytesOf(made, &firstLines);
        SCOPED_TRACE(bytes.toStdString());
        const ReadResult result = readQuestionFile(bytes);
        const int line = firstLines[broken] + at;
        EXPECT_TRUE(std::any_of(result.problems.begin(), result.problems.end(),
                                [&](const auto& p) { return p.error && p.line == line; }))
            << "no error at line " << line << ":\n"
            << describe(result);
        // std::equal below reads as many results as there are questions before the broken one, so
        // a shorter list has to stop the test here. More may follow, as reading resumes after the
        // broken record.
        ASSERT_GE(result.questions.size(), broken);
        EXPECT_TRUE(std::equal(made.begin(), made.begin() + static_cast<qsizetype>(broken),
                               result.questions.begin()));
        // The EXPECT checks above do not leave the loop, so without this one cause could be
        // reported for thousands of seeds.
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace

namespace {

struct ScoreSyntaxCase {
    const char* line;
    bool isScore;
    // Empty also for lines that are not score lines and do not come close, such as "0" or ".5x".
    // An empty value thus does not mean that the line is a score.
    const char* fault;  // words of scoreLineFault(); "" for none
};

class ScoreSyntax : public ::testing::TestWithParam<ScoreSyntaxCase> {};

TEST_P(ScoreSyntax, ReadsTheWrittenFormOnly) {
    const ScoreSyntaxCase& c = GetParam();
    const std::optional<questionfile::Score> score = questionfile::readScoreLine(c.line);
    EXPECT_EQ(score.has_value(), c.isScore);
    // The check on text and the reading of bytes must agree about the same line.
    EXPECT_EQ(questionfile::isScoreLine(QString::fromLatin1(c.line)), c.isScore);
    if (score) {
        // Writing the score again must give the very same line, so a form such as ".01" could not
        // pass as 1.
        EXPECT_EQ(questionfile::scoreLine(score->score, score->last), QString::fromLatin1(c.line));
    }
    const QString fault = questionfile::scoreLineFault(c.line);
    // Needed beside the next check, because a text contains the empty string whatever it says: an
    // unexpected fault would go unnoticed there.
    EXPECT_EQ(fault.isEmpty(), *c.fault == '\0') << fault.toStdString();
    EXPECT_TRUE(fault.contains(QLatin1String(c.fault))) << fault.toStdString();
}

// The tests are named by index because the lines hold characters such as "," and "-" that a test
// name may not have.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScoreSyntax,
    ::testing::Values(
        ScoreSyntaxCase{",0", true, ""}, ScoreSyntaxCase{".1", true, ""},
        ScoreSyntaxCase{",-2147483648", true, ""}, ScoreSyntaxCase{".2147483647", true, ""},
        ScoreSyntaxCase{",2147483648", false, "32-bit"}, ScoreSyntaxCase{",+1", false, "\"+\""},
        ScoreSyntaxCase{", 0", false, "blanks"}, ScoreSyntaxCase{".01", false, "leading zeros"},
        ScoreSyntaxCase{",-0", false, "-0"}, ScoreSyntaxCase{"0", false, ""},
        ScoreSyntaxCase{".", false, ""}, ScoreSyntaxCase{",", false, ""},
        ScoreSyntaxCase{".5x", false, ""}, ScoreSyntaxCase{"", false, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
