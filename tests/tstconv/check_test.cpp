/*
 * Runs the tool in-process, through tstconv::run, and checks what a user of the command line sees:
 * exit codes, the problems and questions that check prints, usage messages and help. runTool
 * catches the code and both output streams in an Outcome. CheckTest writes byte strings as files
 * into a temporary folder of its own, and ExitCode adds a parameter to it; the usage and help
 * cases write no files.
 */
#include "tstconv/check.h"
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
    int code = -1;
    QString out;
    QString err;
};

// The outcome is declared before the streams, which hold pointers to its strings, so that it
// outlives them. The program name goes in front here, so the cases give only what a user types
// after it.
Outcome runTool(const QStringList& arguments) {
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = tstconv::run(QStringList{QStringLiteral("tstconv")} + arguments, out, err);
    out.flush();
    err.flush();
    return outcome;
}

class CheckTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        filebytes::writeBytes(path, bytes);
        return path;
    }

    QTemporaryDir folder;
};

// A question is its text, a line starting with a full stop, then options, each followed by its
// score. A comma before the score says that another option follows, a full stop that the question
// ends: here a scores 0 and b scores 1. This clean is the bytes of a file; tstconv::clean is an
// exit code.
const QByteArray clean = "q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n";
const QByteArray lfOnly = "q\n.\na\n,0\nb\n.1\n";
const QByteArray ambiguousFile = ".\r\n.\r\n,1\r\n,1\r\n.0\r\n.1\r\n.\r\no\r\n,1\r\no\r\n.0\r\n";

struct CodeCase {
    const char* name;
    std::vector<QByteArray> files;
    int code;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one CheckTest has.
class ExitCode : public CheckTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ExitCode, SaysHowTheFilesAre) {
    QStringList arguments{QStringLiteral("check")};
    int i = 0;
    for (const QByteArray& bytes : GetParam().files) {
        // The number keeps the names apart, f0.tst, f1.tst and so on; under one name a later file
        // would overwrite an earlier one.
        arguments += file(QStringLiteral("f%1.tst").arg(i++), bytes);
    }
    const Outcome outcome = runTool(arguments);
    EXPECT_EQ(outcome.code, GetParam().code)
        << outcome.out.toStdString() << outcome.err.toStdString();
}

// In the case with three files the failing one stands in the middle, so neither the first nor the
// last file alone can give the expected code.
INSTANTIATE_TEST_SUITE_P(
    Files, ExitCode,
    ::testing::Values(
        CodeCase{"Clean", {clean}, tstconv::clean}, CodeCase{"LineEnds", {lfOnly}, tstconv::failed},
        CodeCase{"Ambiguous", {ambiguousFile}, tstconv::ambiguous},
        CodeCase{"AnErrorOutweighsAnAmbiguity", {ambiguousFile, lfOnly, clean}, tstconv::failed},
        CodeCase{"OneOfTwoClean", {clean, ambiguousFile}, tstconv::ambiguous}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckTest, NamesTheFileAndLineOfEachProblem) {
    const QString path = file(QStringLiteral("lf.tst"), lfOnly);
    const Outcome outcome = runTool({QStringLiteral("check"), path});
    EXPECT_TRUE(outcome.out.contains(path + QStringLiteral(":1: error: ")))
        << outcome.out.toStdString();
}

TEST_F(CheckTest, AFileThatCannotBeReadIsAnError) {
    const Outcome missing =
        runTool({QStringLiteral("check"), folder.filePath(QStringLiteral("none.tst"))});
    EXPECT_EQ(missing.code, tstconv::failed);
    const Outcome directory = runTool({QStringLiteral("check"), folder.path()});
    EXPECT_EQ(directory.code, tstconv::failed);
    EXPECT_TRUE(directory.out.contains(QLatin1String("folder"))) << directory.out.toStdString();
}

TEST_F(CheckTest, ListsTheQuestions) {
    // The bytes are Windows-1251 while the list is expected in Unicode, so this checks the
    // decoding too. The ./ line announces a picture, whose path is the next line.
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

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, IsExitCodeTwoWithAMessage) {
    const Outcome outcome = runTool(GetParam().arguments);
    EXPECT_EQ(outcome.code, tstconv::usage);
    EXPECT_FALSE(outcome.err.isEmpty());
}

// The last case names a file as well, so that the missing file name of the case before it cannot
// be the reason for the message.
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

TEST_P(Help, ListsEveryOptionWithAnExampleAndTheExitCodes) {
    const Outcome outcome = runTool(GetParam().arguments);
    EXPECT_EQ(outcome.code, tstconv::clean);
    const QString& help = outcome.out;
    const qsizetype examples = help.indexOf(QLatin1String("Examples:"));
    // Without the heading indexOf gives -1, which cannot split the text into options and examples,
    // so the test stops here.
    ASSERT_GE(examples, 0) << help.toStdString();
    for (const QString& option : GetParam().options) {
        EXPECT_TRUE(help.left(examples).contains(option)) << option.toStdString();
        EXPECT_TRUE(help.mid(examples).contains(QStringLiteral("tstconv")) &&
                    help.mid(examples).contains(option))
            << "no example of " << option.toStdString() << ":\n"
            << help.toStdString();
    }
    // The two blanks count: a bare digit could match elsewhere in the text.
    for (const char* code : {"0  ", "1  ", "2  ", "3  "}) {
        EXPECT_TRUE(
            help.mid(help.indexOf(QLatin1String("Exit codes:"))).contains(QLatin1String(code)));
    }
}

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
