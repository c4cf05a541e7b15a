/*
 * Checks how the bytes of a question file are read into questions, with errors and warnings tied
 * to line numbers. Nothing in the format marks a line as text, so a question line or option text
 * may look like a marker or score line and a file may have several readings. The reader must take
 * the one with the fewest such look-alikes and report a tie as an ambiguity error. Tables of small
 * files pin down readings, errors and warnings, and the last test compares the reader with an
 * exhaustive search over random files.
 */
#include "questionfile/reader.h"

#include "questionfile/question.h"

#include "support/file_bytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    QByteArray bytes;
    for (const char* line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// Lists the problems one to a line, such as "4 error: ...", so that a failed check shows what the
// reader said instead.
std::string describe(const ReadResult& result) {
    std::string text;
    for (const auto& p : result.problems) {
        text += std::to_string(p.line) + (p.error ? " error: " : " warning: ") +
                p.message.toStdString() + "\n";
    }
    return text;
}

Question question(QStringList lines, QString picture, std::vector<Option> options) {
    return Question{std::move(lines), std::move(picture), std::move(options)};
}

// A file that reads, with the questions it must read as.
struct ReadingCase {
    // Becomes part of the test's name through the function at the end of the table, so it must be
    // unique there and made of letters and digits.
    const char* name;
    QByteArray bytes;
    std::vector<Question> questions;
    std::vector<int> firstLines;
};

class Reading : public ::testing::TestWithParam<ReadingCase> {};

// Warnings may still come: an option text such as ",5" is read here, though the warning table
// expects a remark on one like it.
TEST_P(Reading, GivesTheQuestionsWithoutAnError) {
    const ReadingCase& c = GetParam();
    const ReadResult result = readQuestionFile(c.bytes);
    EXPECT_FALSE(result.hasErrors()) << describe(result);
    EXPECT_EQ(result.questions, c.questions) << describe(result);
    EXPECT_EQ(result.firstLines, c.firstLines);
}

// These are what the lines "a", ",0", "b", ".1" read as; many of the files below end a question
// with them.
const Option a0{QStringLiteral("a"), 0};
const Option b1{QStringLiteral("b"), 1};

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
        // The question's own lines "." and "./" are text: a reading that takes
        // them as markers leaves lines that make no question.
        ReadingCase{"QuestionLinesThatAreMarkers",
                    crlf({".", "./", "q", ".", "a", ",0", "b", ".1"}),
                    {question({QStringLiteral("."), QStringLiteral("./"), QStringLiteral("q")}, {},
                              {a0, b1})},
                    {1}},
        // Options whose texts begin with "," or "." and even are score lines.
        ReadingCase{"OptionTextsThatLookLikeScores",
                    crlf({"q", ".", ",5", ",0", ".7", ".1"}),
                    {question({QStringLiteral("q")}, {},
                              {{QStringLiteral(",5"), 0}, {QStringLiteral(".7"), 1}})},
                    {1}},
        ReadingCase{"AnEmptyOptionText",
                    crlf({"q", ".", "", ",0", "b", ".1"}),
                    {question({QStringLiteral("q")}, {}, {{QString(), 0}, b1})},
                    {1}},
        // Read with the first record's last option ".1" and the second
        // question's text "q": the other split would need the score line ".1"
        // as an option text and "." as a question line, two look-alikes
        // instead of none.
        ReadingCase{"ThePreferenceRuleSplitsTheRecords",
                    crlf({"q", ".", "a", ",0", "b", ".1", ".", "a", ",0", "b", ".1"}),
                    {question({QStringLiteral("q")}, {}, {a0, b1}), question({}, {}, {a0, b1})},
                    {1, 7}},
        // A question line ".": taken as the marker it would leave "./" and
        // the rest without their own marker; the preference picks the reading
        // with the fewest look-alikes.
        ReadingCase{"ThePreferenceRuleTakesTheCheaperMarker",
                    crlf({".", "a", ",0", ".", "b", ",1", "c", ".0"}),
                    {question({QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",0")}, {},
                              {b1, {QStringLiteral("c"), 0}})},
                    {1}},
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
    // Counted from 1; 0 stands for the file as a whole, as when it is empty.
    int line;
    const char* words;  // in the message
};

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, IsAnErrorOnItsLine) {
    const FaultCase& c = GetParam();
    const ReadResult result = readQuestionFile(c.bytes);
    ASSERT_TRUE(result.hasErrors()) << describe(result);
    // One problem must be an error, lie on the line and hold the words all at once; further
    // problems beside it do no harm.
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
        FaultCase{"OneOption", crlf({"q", ".", "a", ".1"}), 3, "only one option"},
        FaultCase{"SevenOptions",
                  crlf({"q", ".", "1", ",0", "2", ",0", "3", ",0", "4", ",0", "5", ",0", "6", ",0",
                        "7", ".1"}),
                  3, "7 options"},
        FaultCase{"EndsBeforeTheLastScore", crlf({"q", ".", "a", ",0", "b"}), 5, "score line"},
        FaultCase{"EndsAfterAScore", crlf({"q", ".", "a", ",0"}), 4, "option's text"},
        FaultCase{"EndsAfterThePictureMarker", crlf({"q", "./"}), 2, "path"},
        FaultCase{"AnEmptyPicturePath", crlf({"q", "./", "", ",5", ",0", ".7", ".1"}), 3,
                  "path of question 1 is empty"},
        FaultCase{"NoMarker", crlf({"q", "a", ",0", "b", ".1"}), 1, "no picture marker"},
        FaultCase{"TextWhereAScoreBelongs", crlf({"q", ".", "a", ",0", "b", "x"}), 6, "\"x\""},
        FaultCase{"AfterWholeQuestions", good + crlf({"q", "a"}), 7, "line 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// The smallest ambiguous file: two readings, each with three look-alikes.
TEST(Ambiguity, NamesTheRecordsOfBothReadings) {
    const ReadResult result =
        readQuestionFile(crlf({".", ".", ",1", ",1", ".0", ".1", ".", "o", ",1", "o", ".0"}));
    EXPECT_TRUE(result.ambiguous);
    EXPECT_TRUE(result.hasErrors());
    const auto found = std::find_if(result.problems.begin(), result.problems.end(),
                                    [](const auto& p) { return p.ambiguity; });
    ASSERT_NE(found, result.problems.end()) << describe(result);
    EXPECT_TRUE(found->error);
    EXPECT_EQ(found->line, 1);
    EXPECT_TRUE(found->message.contains(QLatin1String("1-6, 7-11")))
        << found->message.toStdString();
    EXPECT_TRUE(found->message.contains(QLatin1String("1-5, 6-11")))
        << found->message.toStdString();
    // One of the readings is still taken.
    EXPECT_EQ(result.questions.size(), 2u);
}

// Ambiguity after good questions names only the stretch where the readings part.
TEST(Ambiguity, IsPlacedWhereTheReadingsPart) {
    const ReadResult result = readQuestionFile(
        good + crlf({".", ".", ",1", ",1", ".0", ".1", ".", "o", ",1", "o", ".0"}) + good);
    ASSERT_TRUE(result.ambiguous);
    const auto found = std::find_if(result.problems.begin(), result.problems.end(),
                                    [](const auto& p) { return p.ambiguity; });
    ASSERT_NE(found, result.problems.end());
    EXPECT_EQ(found->line, 7);
    EXPECT_TRUE(found->message.contains(QLatin1String("7-12, 13-17")))
        << found->message.toStdString();
    EXPECT_FALSE(found->message.contains(QLatin1String("18-"))) << found->message.toStdString();
}

struct WarningCase {
    const char* name;
    QByteArray bytes;
    int line;
    const char* words;
};

class Warning : public ::testing::TestWithParam<WarningCase> {};

// The file must read without errors, so a warning alone never makes it unreadable.
TEST_P(Warning, IsAWarningOnItsLine) {
    const WarningCase& c = GetParam();
    const ReadResult result = readQuestionFile(c.bytes);
    EXPECT_FALSE(result.hasErrors()) << describe(result);
    const auto found =
        std::find_if(result.problems.begin(), result.problems.end(), [&](const auto& p) {
            return !p.error && p.line == c.line && p.message.contains(QLatin1String(c.words));
        });
    EXPECT_NE(found, result.problems.end()) << describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    SmallFiles, Warning,
    ::testing::Values(
        WarningCase{"NoPositiveScore", good + crlf({"q", ".", "a", ",0", "b", ".-1"}), 7,
                    "positive"},
        WarningCase{"SharedTopScore", crlf({"q", ".", "a", ",2", "b", ".2"}), 1, "share"},
        WarningCase{"EmptyOption", crlf({"q", ".", "a", ",0", "", ".1"}), 5, "no text"},
        WarningCase{"QuestionLineLikeAMarker", crlf({".", "q", ".", "a", ",0", "b", ".1"}), 1,
                    "looks like the picture marker"},
        WarningCase{"OptionTextLikeAScore", crlf({"q", ".", ",5", ",0", "b", ".1"}), 3,
                    "looks like the score line"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pictures, AreWarnedOfWhenNotOnThisMachine) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty file is enough: the path has to exist in the given folder, and the content is not
    // complained of.
    filebytes::writeBytes(folder.filePath(QStringLiteral("here.bmp")), QByteArray());
    const ReadResult result =
        readQuestionFile(crlf({"q", "./", "C:\\p.bmp", "a", ",0", "b", ".1", "./", "here.bmp", "a",
                               ",0", "b", ".1", "./", "/nowhere/p.bmp", "a", ",0", "b", ".1"}));
    ASSERT_FALSE(result.hasErrors()) << describe(result);
    const auto problems = questionfile::pictureProblems(result, QDir(folder.path()));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_TRUE(problems[0].message.contains(QLatin1String("Windows path")));
    EXPECT_EQ(problems[1].line, 15);
    EXPECT_FALSE(problems[1].error);
}

}  // namespace

namespace {

// Every reading of a file, tried one by one: the grammar's records, each
// question text, picture marker (a path is no "." or "./") and 2 to 6
// options. Exponential, for small files only.
class EveryReading {
public:
    // The whole search runs here, after the members have their starting values, so the results are
    // ready once the object is built.
    explicit EveryReading(const std::vector<std::string>& lines) : lines_(lines) { from(0, 0); }

    int least = -1;  // the fewest look-alikes of any reading; -1: no reading
    // Holds the readings that share the least cost, in the order found; more than one means that
    // the file is ambiguous.
    std::vector<std::vector<Question>> cheapest;
    // Whether each cheapest reading takes an empty line as a picture's path,
    // which names no file: an error of that reading.
    std::vector<bool> cheapestHasEmptyPath;

private:
    // Accepts a number only if printing it again gives the same characters. Thus "+1", "01" and
    // "-0" are refused though they convert, and a number beyond 32 bits fails to convert. A prefix
    // alone is no score line.
    static bool isScore(const std::string& line, char prefix) {
        if (line.size() < 2 || line[0] != prefix) {
            return false;
        }
        const std::string digits = line.substr(1);
        const QByteArray number = QByteArray::fromStdString(digits);
        bool ok = false;
        const qint32 value = number.toInt(&ok);
        return ok && QByteArray::number(value) == number;
    }
    // Asks what a line looks like wherever it stands; the caller adds the cost only where the line
    // serves as text or path.
    bool looksLike(std::size_t i) const {
        const std::string& l = lines_[i];
        return l == "." || l == "./" || isScore(l, ',') || isScore(l, '.');
    }

    // Extends the reading in reading_ by each question that can begin at start and calls itself
    // for the rest; cost is the number of look-alikes so far. A path that cannot reach the last
    // line exactly records nothing.
    void from(std::size_t start, int cost) {
        if (start == lines_.size()) {
            // A cheaper reading drops those collected before, and the next check then stores it
            // like any equal one. The test for an empty reading keeps a file without lines from
            // counting as read.
            if (!reading_.empty() && (least < 0 || cost < least)) {
                least = cost;
                cheapest.clear();
                cheapestHasEmptyPath.clear();
            }
            if (!reading_.empty() && cost == least) {
                cheapest.push_back(reading_);
                cheapestHasEmptyPath.push_back(emptyPaths_ > 0);
            }
            return;
        }
        int textCost = 0;
        // Each line is first tried as the marker and then counted as question text for later
        // markers. The cost is therefore added in the loop's step, before m moves on, and a
        // continue still adds it.
        for (std::size_t m = start; m < lines_.size(); textCost += looksLike(m) ? 1 : 0, ++m) {
            const bool plain = lines_[m] == ".";
            // A "./" with no line after it, or with a marker line after it, can only be question
            // text.
            const bool picture = lines_[m] == "./" && m + 1 < lines_.size() &&
                                 lines_[m + 1] != "." && lines_[m + 1] != "./";
            if (!plain && !picture) {
                continue;
            }
            // Options start after the marker, or after the marker and the path.
            const std::size_t first = m + (picture ? 2 : 1);
            // The marker itself costs nothing, but a path like ",1" counts as a look-alike.
            const int markerCost = textCost + (picture && looksLike(m + 1) ? 1 : 0);
            int optionCost = 0;
            for (int k = 1; k <= 6; ++k) {
                // Option k takes two lines, its text and its score: with first at 2, the third
                // option has its text at 6 and its score at 7.
                const std::size_t text = first + 2 * static_cast<std::size_t>(k - 1);
                if (text + 1 >= lines_.size()) {
                    break;
                }
                optionCost += looksLike(text) ? 1 : 0;
                // A question ends at the first score line with ".", and needs two options by then.
                // With one option this is skipped and the check for "," below leaves the loop.
                if (k >= 2 && isScore(lines_[text + 1], '.')) {
                    Question q;
                    for (std::size_t i = start; i < m; ++i) {
                        q.lines += QString::fromStdString(lines_[i]);
                    }
                    if (picture) {
                        q.picture = QString::fromStdString(lines_[m + 1]);
                    }
                    for (int j = 0; j < k; ++j) {
                        const std::size_t t = first + 2 * static_cast<std::size_t>(j);
                        q.options.push_back(
                            {QString::fromStdString(lines_[t]),
                             QByteArray::fromStdString(lines_[t + 1].substr(1)).toInt()});
                    }
                    const int emptyPath = picture && lines_[m + 1].empty() ? 1 : 0;
                    reading_.push_back(q);
                    emptyPaths_ += emptyPath;
                    // Goes on behind the score line at text + 1. The lines below must undo both
                    // changes, or the next marker tried would start from a reading with this
                    // question still in it.
                    from(text + 2, cost + markerCost + optionCost);
                    emptyPaths_ -= emptyPath;
                    reading_.pop_back();
                }
                // Only a "," score lets another option follow, so a marker yields at most one
                // question.
                if (!isScore(lines_[text + 1], ',')) {
                    break;
                }
            }
        }
    }

    const std::vector<std::string>& lines_;
    std::vector<Question> reading_;
    // A count and not a flag, so that taking back one question keeps the empty paths of those
    // before it.
    int emptyPaths_ = 0;
};

// Random small files of the lines that make readings hard, read by the
// reader and by trying every reading: the same files read, the same are
// ambiguous, and the reading taken is one of the cheapest.
TEST(ReaderAgainstEveryReading, AgreesOnRandomSmallFiles) {
    // The entry ",+1" resembles a score line but is none, so it must be treated as plain text.
    const std::vector<std::string> alphabet{".", "./", ",1", ",-2", ".1", ".0", "o", "", ",+1"};
    // A fixed seed gives the same files on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(15);
    int readable = 0;
    int ambiguousFiles = 0;
    for (int run = 0; run < 30000; ++run) {
        auto any = [&](const std::vector<std::string>& from) {
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
        };
        std::vector<std::string> lines;
        // Even runs mostly test refusal and odd ones choice: files built from records have at
        // least the reading they were built by.
        if (run % 2 == 0) {
            // Any lines at all.
            lines.resize(std::uniform_int_distribution<std::size_t>(1, 13)(rng));
            for (std::string& line : lines) {
                line = any(alphabet);
            }
        } else {
            // Records as the window writes them, of texts that look like markers.
            while (lines.size() < 8) {
                for (int q = std::uniform_int_distribution<int>(0, 2)(rng); q > 0; --q) {
                    lines.push_back(any(alphabet));
                }
                // Among the odd runs, each third one has a picture in all its records and the
                // others have none.
                lines.push_back(run % 3 == 0 ? "./" : ".");
                if (lines.back() == "./") {
                    // Neither "." nor "./" is offered, as the grammar takes no such path and the
                    // record might then have no reading.
                    lines.push_back(any({"/p.bmp", ",1", ".0", "o"}));
                }
                const int options = std::uniform_int_distribution<int>(2, 3)(rng);
                for (int k = 1; k <= options; ++k) {
                    lines.push_back(any(alphabet));
                    lines.push_back((k == options ? "." : ",") + any({"0", "1", "-1"}));
                }
            }
        }
        QByteArray bytes;
        for (const std::string& line : lines) {
            bytes += QByteArray::fromStdString(line) + "\r\n";
        }
        const EveryReading every(lines);
        const ReadResult result = readQuestionFile(bytes);
        SCOPED_TRACE(bytes.toStdString());
        // Where the search finds nothing, the reader must return no question and say why.
        if (every.least < 0) {
            ASSERT_TRUE(result.questions.empty());
            ASSERT_TRUE(result.hasErrors());
            continue;
        }
        ++readable;
        const bool twoWays = every.cheapest.size() > 1;
        ambiguousFiles += twoWays ? 1 : 0;
        ASSERT_EQ(result.ambiguous, twoWays) << describe(result);
        // In a tie any of the cheapest readings will do, since the reader is not bound to the
        // order of the search.
        const auto taken =
            std::find(every.cheapest.begin(), every.cheapest.end(), result.questions);
        ASSERT_NE(taken, every.cheapest.end());
        // The position of the reading taken picks its own flag, because the readings of one file
        // may differ in whether they have an empty path.
        const bool emptyPath =
            every.cheapestHasEmptyPath[static_cast<std::size_t>(taken - every.cheapest.begin())];
        // The lines are plain ASCII ended by CR LF, so for a readable file a tie and an empty path
        // are the only grounds for an error, and without them there must be none.
        ASSERT_EQ(result.hasErrors(), twoWays || emptyPath) << describe(result);
    }
    // The table reaches both kinds of file.
    EXPECT_GT(readable, 500);
    // Without these counts the test could pass on files that hardly ever put the choice between
    // readings to the proof.
    EXPECT_GT(ambiguousFiles, 20);
}

}  // namespace
