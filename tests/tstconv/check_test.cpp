/*
 * Runs the tool inside the test process through tstconv::run and checks its exit code and what it
 * prints, mainly for the check command. Tests that need question files write them as raw bytes
 * into the temporary folder of CheckTest, pass their paths to runTool and compare the Outcome.
 * Exit codes, usage errors, help texts and broken files are tables of cases, each run by one
 * parameterised test. The broken files all come from windowFile by one edit, so the line numbers
 * and question counts in that table depend on its exact lines.
 */
#include "tstconv/check.h"
#include "questionfile/reader.h"
#include "tstconv/tstconv.h"

#include "support/file_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <string>

namespace {

// What one run of the tool gave: its exit code and what it printed.
struct Outcome {
    // Starts at -1, which is none of the codes 0, 1 and 2 that the help lists.
    int code = -1;
    QString out;
    QString err;
};

// Puts the program's name first, as argv has it, so callers pass only what follows it on the
// command line.
Outcome runTool(const QStringList& arguments) {
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = tstconv::run(QStringList{QStringLiteral("tstconv")} + arguments, out, err);
    // The streams buffer their text and write into the outcome's own strings, so both are flushed
    // before the outcome is returned.
    out.flush();
    err.flush();
    return outcome;
}

// GoogleTest makes a new fixture for each test, so each has an empty folder of its own and file
// names can be used again from test to test.
class CheckTest : public ::testing::Test {
protected:
    // Returns the full path, which tests pass to the tool and then look for at the start of its
    // messages.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        filebytes::writeBytes(path, bytes);
        return path;
    }

    // Deletes itself and its files with the fixture, so a path from file() is good only within its
    // test.
    QTemporaryDir folder;
};

// One question "q" without a picture, option a with score 0 and option b with score 1; "," stands
// before a score that another option follows, "." before the last. The exit code of the same name
// has to be written tstconv::clean.
const QByteArray clean = "q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n";
// The same lines as in clean, so that the bare LF line ends are the only thing that can fail.
const QByteArray lfOnly = "q\n.\na\n,0\nb\n.1\n";
// A question line "." that the window wrote as it was typed: the file no longer reads as made.
const QByteArray dotLine = "x\r\n.\r\ny\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n";
// A question whose text begins with an empty line: a warning only.
const QByteArray emptyFirstLine = "\r\nq\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n";

// One run of check over one or more files, with the single exit code expected for all of them
// together.
struct CodeCase {
    const char* name;
    std::vector<QByteArray> files;
    int code;
};

// Takes WithParamInterface beside CheckTest, not TestWithParam, which would bring in a second Test
// base.
class ExitCode : public CheckTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ExitCode, SaysHowTheFilesAre) {
    QStringList arguments{QStringLiteral("check")};
    int i = 0;
    for (const QByteArray& bytes : GetParam().files) {
        // The files become f0.tst, f1.tst and so on, in the order of the case, which is also their
        // order on the command line.
        arguments += file(QStringLiteral("f%1.tst").arg(i++), bytes);
    }
    const Outcome outcome = runTool(arguments);
    EXPECT_EQ(outcome.code, GetParam().code)
        << outcome.out.toStdString() << outcome.err.toStdString();
}

// Two files are tried with the broken one last and with it first, so a clean file read later must
// not reset the failure.
INSTANTIATE_TEST_SUITE_P(
    Files, ExitCode,
    ::testing::Values(CodeCase{"Clean", {clean}, tstconv::clean},
                      CodeCase{"LineEnds", {lfOnly}, tstconv::failed},
                      CodeCase{"AQuestionLineDot", {dotLine}, tstconv::failed},
                      CodeCase{"WarningsOnly", {emptyFirstLine}, tstconv::clean},
                      CodeCase{"OneOfTwoBroken", {clean, dotLine}, tstconv::failed},
                      CodeCase{"BrokenThenClean", {lfOnly, clean}, tstconv::failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckTest, NamesTheFileAndLineOfEachProblem) {
    const QString path = file(QStringLiteral("lf.tst"), lfOnly);
    const Outcome outcome = runTool({QStringLiteral("check"), path});
    EXPECT_TRUE(outcome.out.contains(path + QStringLiteral(":1: error: ")))
        << outcome.out.toStdString();
}

TEST_F(CheckTest, AFileThatCannotBeReadIsAnError) {
    // The path lies in the fixture's folder but no file is made there.
    const Outcome missing =
        runTool({QStringLiteral("check"), folder.filePath(QStringLiteral("none.tst"))});
    EXPECT_EQ(missing.code, tstconv::failed);
    // A folder exists and yet is no question file, so it must fail as well, and the message must
    // say that it is a folder.
    const Outcome directory = runTool({QStringLiteral("check"), folder.path()});
    EXPECT_EQ(directory.code, tstconv::failed);
    EXPECT_TRUE(directory.out.contains(QLatin1String("folder"))) << directory.out.toStdString();
}

TEST_F(CheckTest, WarnsOfPicturesNotOnThisMachine) {
    // The two bytes "BM" are enough for the picture to count as a bitmap, so no warning about its
    // kind appears.
    filebytes::writeBytes(folder.filePath(QStringLiteral("here.bmp")), QByteArray("BM"));
    const QString path = file(
        QStringLiteral("p.tst"),
        "q\r\n./\r\nC:\\p.bmp\r\na\r\n,0\r\nb\r\n.1\r\n./\r\nhere.bmp\r\na\r\n,0\r\nb\r\n.1\r\n"
        "./\r\n/nowhere/p.bmp\r\na\r\n,0\r\nb\r\n.1\r\n");
    const Outcome outcome = runTool({QStringLiteral("check"), path});
    EXPECT_EQ(outcome.code, tstconv::clean) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.contains(path + QStringLiteral(":3: warning: the picture \"C:\\p.bmp\" "
                                                           "is named by a Windows path")))
        << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.contains(path + QStringLiteral(":15: warning: the picture "
                                                           "\"/nowhere/p.bmp\" does not exist")))
        << outcome.out.toStdString();
    // The name is relative and the picture lies beside the question file, so it must be found from
    // there, not from the directory the tests run in.
    EXPECT_FALSE(outcome.out.contains(QLatin1String("\"here.bmp\""))) << outcome.out.toStdString();
    // Stops before the plural ending; all three questions count, warnings or not.
    EXPECT_TRUE(outcome.out.contains(QLatin1String("3 question"))) << outcome.out.toStdString();
}

// A warning for every question of a large file: the first are listed, the rest counted.
TEST_F(CheckTest, ListsTheFirstWarningsAndCountsTheRest) {
    QByteArray bytes;
    // Each question has just one fault, the absent picture, so 1500 questions give 1500 warnings.
    for (int q = 0; q < 1500; ++q) {
        bytes += "q" + QByteArray::number(q) + "\r\n./\r\n/nowhere/p.bmp\r\na\r\n,0\r\nb\r\n.1\r\n";
    }
    const QString path = file(QStringLiteral("many.tst"), bytes);
    const Outcome outcome = runTool({QStringLiteral("check"), path});
    EXPECT_EQ(outcome.code, tstconv::clean);
    // Only the listed problems carry ": warning: "; the count of the rest and the summary must
    // not.
    EXPECT_EQ(outcome.out.count(QLatin1String(": warning: ")),
              static_cast<qsizetype>(questionfile::mostListedProblems));
    // The remainder is 1500 less the limit, so the limit has to stay below 1500 for this test to
    // hold.
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("%1: %2 more problem")
                                         .arg(path)
                                         .arg(1500 - questionfile::mostListedProblems)))
        << outcome.out.right(300).toStdString();
    EXPECT_TRUE(outcome.out.contains(QLatin1String("1500 question")))
        << outcome.out.right(300).toStdString();
    // The summary counts all the warnings, not just the listed ones.
    EXPECT_TRUE(outcome.out.contains(QLatin1String("1500 warning")))
        << outcome.out.right(300).toStdString();
}

TEST_F(CheckTest, ListsTheQuestions) {
    // The texts are Windows-1251 bytes, one to a letter: the six of the first line must come out
    // as the six letters of "Вопрос".
    const QString path = file(QStringLiteral("q.tst"),
                              QByteArray("\xC2\xEE\xEF\xF0\xEE\xF1\r\n./\r\n/"
                                         "p.bmp\r\n\xE4\xE0\r\n,1\r\n\xED\xE5\xF2\r\n.0\r\n"));
    const Outcome outcome = runTool({QStringLiteral("check"), QStringLiteral("--list"), path});
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("Вопрос"))) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("да"))) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("/p.bmp"))) << outcome.out.toStdString();
}

struct UsageCase {
    const char* name;
    QStringList arguments;
};

// Needs no files, so it does without the folder of CheckTest.
class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, IsExitCodeTwoWithAMessage) {
    const Outcome outcome = runTool(GetParam().arguments);
    EXPECT_EQ(outcome.code, tstconv::usage);
    // The message must go to the error stream; the wording is left open.
    EXPECT_FALSE(outcome.err.isEmpty());
}

// The last case names x.tst, which is never made, and still expects usage and not failed: the
// unknown option has to be refused before the file matters.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Usage,
    ::testing::Values(UsageCase{"NoCommand", {}},
                      UsageCase{"UnknownCommand", {QStringLiteral("frobnicate")}},
                      UsageCase{"UnknownOption", {QStringLiteral("--frobnicate")}},
                      UsageCase{"CheckWithoutFiles", {QStringLiteral("check")}},
                      UsageCase{"CheckUnknownOption",
                                {QStringLiteral("check"), QStringLiteral("--frobnicate"),
                                 QStringLiteral("x.tst")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Each --help names every option of its command, gives an example of each,
// and the exit codes.
struct HelpCase {
    const char* name;
    QStringList arguments;
    QStringList options;  // each also in an example
};

class Help : public ::testing::TestWithParam<HelpCase> {};

// Asking for help is a success: the text goes to the output stream and the exit code is clean.
TEST_P(Help, ListsEveryOptionWithAnExampleAndTheExitCodes) {
    const Outcome outcome = runTool(GetParam().arguments);
    EXPECT_EQ(outcome.code, tstconv::clean);
    const QString& help = outcome.out;
    const qsizetype examples = help.indexOf(QLatin1String("Examples:"));
    // Stops the test here, because without the heading there is no place to divide the help into
    // descriptions and examples.
    ASSERT_GE(examples, 0) << help.toStdString();
    for (const QString& option : GetParam().options) {
        // The part before the heading must describe the option; the part from it on must use it.
        EXPECT_TRUE(help.left(examples).contains(option)) << option.toStdString();
        EXPECT_TRUE(help.mid(examples).contains(QStringLiteral("tstconv")) &&
                    help.mid(examples).contains(option))
            << "no example of " << option.toStdString() << ":\n"
            << help.toStdString();
    }
    const QString codes = help.mid(help.indexOf(QLatin1String("Exit codes:")));
    // The two blanks belong to the match: they tell an entry of the code table from a digit
    // elsewhere in the text.
    for (const char* code : {"0  ", "1  ", "2  "}) {
        EXPECT_TRUE(codes.contains(QLatin1String(code))) << codes.toStdString();
    }
    // A fourth exit code, if one is added, has to be added to the loop above and taken out here.
    EXPECT_FALSE(codes.contains(QLatin1String("3  "))) << codes.toStdString();
}

// The command "check" is listed among the tool's options, as the help must describe it and show it
// in an example too.
INSTANTIATE_TEST_SUITE_P(
    Commands, Help,
    ::testing::Values(HelpCase{"Tool",
                               {QStringLiteral("--help")},
                               {QStringLiteral("--help"), QStringLiteral("--version"),
                                QStringLiteral("check")}},
                      HelpCase{"Check",
                               {QStringLiteral("check"), QStringLiteral("--help")},
                               {QStringLiteral("--help"), QStringLiteral("--list")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A file of four questions as the window writes them, the second with a
// picture beside the file, 29 lines; each case breaks it by one edit, the way
// a text editor or a hurried colleague does.
const QStringList windowFile{
    QStringLiteral("How much is two and two?"),
    QStringLiteral("."),
    QStringLiteral("3"),
    QStringLiteral(",0"),
    QStringLiteral("4"),
    QStringLiteral(",1"),
    QStringLiteral("5"),
    QStringLiteral(".0"),
    QStringLiteral("Which river flows into the Caspian Sea?"),
    QStringLiteral("./"),
    QStringLiteral("caspian.bmp"),
    QStringLiteral("Volga"),
    QStringLiteral(",1"),
    QStringLiteral("Ob"),
    QStringLiteral(".0"),
    QStringLiteral("Pick the even number."),
    QStringLiteral("Only one is even."),
    QStringLiteral("."),
    QStringLiteral("7"),
    QStringLiteral(",0"),
    QStringLiteral("8"),
    QStringLiteral(".1"),
    QStringLiteral("Which is a vowel?"),
    QStringLiteral("Pick one."),
    QStringLiteral("."),
    QStringLiteral("b"),
    QStringLiteral(",0"),
    QStringLiteral("a"),
    QStringLiteral(".1"),
};

// One edit of the file: line (1-based) deleted, replaced or with a line
// inserted before it (one past the end: after the last).
struct Edit {
    enum Kind { remove, replace, insert } kind;
    // Counted in windowFile before the edit; an inserted line takes this number and pushes the
    // later ones down.
    int line;
    // Not used by remove; an insert that leaves it out puts in an empty line.
    const char* text = "";
};

struct BrokenFileCase {
    const char* name;
    Edit edit;
    int line;             // of the one problem; 0: none
    bool error;           // or a warning
    const char* message;  // its start
    // Not simply 4 less the broken one: a stray empty line at the end is an error, yet all 4 are
    // read.
    int questions;        // read whole
};

class BrokenFile : public CheckTest, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(BrokenFile, IsReportedAtTheBrokenLine) {
    const BrokenFileCase& c = GetParam();
    QStringList lines = windowFile;
    const auto at = static_cast<qsizetype>(c.edit.line - 1);
    switch (c.edit.kind) {
        case Edit::remove:
            lines.removeAt(at);
            break;
        case Edit::replace:
            lines[at] = QString::fromLatin1(c.edit.text);
            break;
        case Edit::insert:
            lines.insert(at, QString::fromLatin1(c.edit.text));
            break;
    }
    // Without this picture question 2 would bring a warning of its own, and the count of printed
    // lines below would be wrong.
    filebytes::writeBytes(folder.filePath(QStringLiteral("caspian.bmp")), QByteArray("BM"));
    // Each line gets CR LF, the last one too, as in a file from the window; an appended empty line
    // thus ends the file with two line ends in a row.
    const QString path =
        file(QStringLiteral("ok.tst"),
             (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const Outcome outcome = runTool({QStringLiteral("check"), path});
    const QStringList said = outcome.out.split(u'\n', Qt::SkipEmptyParts);
    // Starts with the path, so the count is compared as a whole number: "13 questions" cannot pass
    // for 3.
    const QString summary = QStringLiteral("%1: %2 question").arg(path).arg(c.questions);
    // With no problem expected, the case's error and message are not looked at.
    if (c.line == 0) {
        ASSERT_EQ(said.size(), 1) << "the summary alone:\n" << outcome.out.toStdString();
        EXPECT_TRUE(said[0].startsWith(summary)) << said[0].toStdString();
        EXPECT_EQ(outcome.code, tstconv::clean);
        return;
    }
    // Exactly one problem: a single edit must not set off further reports in the questions after
    // it.
    ASSERT_EQ(said.size(), 2) << "one problem and the summary:\n" << outcome.out.toStdString();
    // The last two texts are filled in together, so a "%" in either is never taken for a place to
    // fill.
    const QString problem =
        QStringLiteral("%1:%2: %3: %4")
            .arg(path)
            .arg(c.line)
            .arg(QLatin1String(c.error ? "error" : "warning"), QLatin1String(c.message));
    EXPECT_TRUE(said[0].startsWith(problem)) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(summary)) << said[1].toStdString();
    EXPECT_EQ(outcome.code, c.error ? tstconv::failed : tstconv::clean);
}

// The conversion reads a question file the same way: a file that check finds
// broken is not converted, though every other reading once took it whole.
TEST_F(CheckTest, ABrokenFileIsNotConverted) {
    QStringList lines = windowFile;
    lines.removeAt(5);  // the score line of option 2
    filebytes::writeBytes(folder.filePath(QStringLiteral("caspian.bmp")), QByteArray("BM"));
    const QString in =
        file(QStringLiteral("broken.tst"),
             (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QString out = folder.filePath(QStringLiteral("broken.gift"));
    const Outcome outcome = runTool({QStringLiteral("convert"), in, out});
    EXPECT_EQ(outcome.code, tstconv::failed);
    // The message must give the very command that shows the problems, with this file's path;
    // either stream will do.
    EXPECT_TRUE((outcome.out + outcome.err).contains(QStringLiteral("tstconv check %1").arg(in)))
        << outcome.out.toStdString() << outcome.err.toStdString();
    // The refusal must come without leaving an output file, even a partly written one.
    EXPECT_FALSE(QFile::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    OneEdit, BrokenFile,
    ::testing::Values(
        BrokenFileCase{"ScoreLineOfOption2Deleted",
                       {Edit::remove, 6},
                       6,
                       true,
                       "a score line (\",\" or \".\" and a whole number) was expected after the "
                       "text of option 2 on line 5, not \"5\"",
                       3},
        BrokenFileCase{"PictureMarkerDeleted",
                       {Edit::remove, 2},
                       3,
                       true,
                       "the line \",0\" among the lines of a question's text is a score line: a "
                       "picture marker (\".\" or \"./\") or a score line is probably missing above "
                       "it",
                       3},
        BrokenFileCase{"ScoreWithoutItsComma",
                       {Edit::replace, 4, "0"},
                       4,
                       true,
                       "a score line (\",\" or \".\" and a whole number) was expected after the "
                       "text of option 1 on line 3, not \"0\"",
                       3},
        BrokenFileCase{"ABlankInTheScore",
                       {Edit::replace, 4, ", 0"},
                       4,
                       true,
                       "\", 0\" is no score line: a score line has no blanks",
                       3},
        BrokenFileCase{"APlusSign",
                       {Edit::replace, 6, ",+1"},
                       6,
                       true,
                       "\",+1\" is no score line: a score has no \"+\"",
                       3},
        BrokenFileCase{"AnEmptyLineAfterTheLast",
                       {Edit::insert, 30},
                       30,
                       true,
                       "the file ends with 1 empty line",
                       4},
        BrokenFileCase{"AnEmptyLineBetweenQuestions",
                       {Edit::insert, 9},
                       9,
                       false,
                       "the text of question 2 begins with an empty line",
                       4},
        // A question line the window wrote as typed, and an option's text as a maths test has it.
        BrokenFileCase{"AQuestionLineDot",
                       {Edit::insert, 17, "."},
                       17,
                       true,
                       "the question's text ends here, at a line \".\"; if the \".\" is meant as a "
                       "line of the question, the file cannot hold it",
                       3},
        // The score line ".5" ends a record, read line by line: the question's
        // lines after it read as a question of their own.
        BrokenFileCase{"AQuestionLineThatIsAScore",
                       {Edit::insert, 17, ".5"},
                       17,
                       true,
                       "the line \".5\" among the lines of a question's text is a score line",
                       4},
        BrokenFileCase{"AnOptionTextLikeAScore", {Edit::replace, 19, ".5"}, 0, true, "", 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
