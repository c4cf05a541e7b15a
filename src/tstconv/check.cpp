/*
 * Runs the check subcommand: it parses the arguments, checks the files one after another and folds
 * their results into one exit code. For each file the bytes are read and parsed into questions and
 * problems, the picture problems are added, and everything is printed in line order with a summary
 * at the end. What is found in a file goes to out, and so does a failure to read it; err gets only
 * mistakes in the command line.
 */
#include "check.h"

#include "questionfile/reader.h"
#include "tstconv/commandline.h"
#include "tstconv/inputfile.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tstconv {
namespace {

// The questions of a reading, readably: each with its first line, its text,
// its picture, and its options with their scores.
void list(const questionfile::ReadResult& result, QTextStream& out) {
    // firstLines runs parallel to questions, so one index serves both. Indexes count from 0 and
    // the printed numbers from 1, for questions and options alike.
    for (std::size_t q = 0; q < result.questions.size(); ++q) {
        const questionfile::Question& question = result.questions[q];
        out << QCoreApplication::translate("tstconv::check", "Question %1 (line %2)")
                   .arg(q + 1)
                   .arg(result.firstLines[q])
            << u'\n';
        for (const QString& line : question.lines) {
            out << QStringLiteral("    ") << line << u'\n';
        }
        if (!question.picture.isEmpty()) {
            out << QStringLiteral("  ")
                << QCoreApplication::translate("tstconv::check", "Picture: %1")
                       .arg(question.picture)
                << u'\n';
        }
        for (std::size_t k = 0; k < question.options.size(); ++k) {
            out << QStringLiteral("  %1) %2  [%3]\n")
                       .arg(k + 1)
                       .arg(question.options[k].text)
                       .arg(question.options[k].score);
        }
    }
}

// Checks one file; its exit code alone.
int checkFile(const QString& path, bool listing, QTextStream& out) {
    // A file that cannot be read gets this single line, with no summary after it, and counts as
    // failed. The run still goes on to the next file.
    QString why;
    const std::optional<QByteArray> bytes = readInputFile(path, &why);
    if (!bytes) {
        out << QCoreApplication::translate("tstconv::check", "%1: error: cannot read the file: %2")
                   .arg(path, why)
            << u'\n';
        return failed;
    }
    questionfile::ReadResult result = questionfile::readQuestionFile(*bytes);
    // Recorded pictures are looked for with the question file's own folder at hand, not the
    // current one. Their problems land behind those of the reading, whatever their lines, which is
    // why the sort below has to follow.
    for (questionfile::FileProblem& problem :
         questionfile::pictureProblems(result, QFileInfo(path).dir())) {
        result.problems.push_back(std::move(problem));
    }
    // The sort is stable, so problems of the same line stay in the order they were found. Problems
    // without a line have a number not above 0 and come before the numbered ones.
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    if (listing) {
        list(result, out);
    }
    int errors = 0;
    int warnings = 0;
    // Tells an ambiguity from the other errors. Both are counted and printed as errors, but a file
    // whose only error is an ambiguity must not end as failed: one ambiguity gives "1 error" and
    // the code ambiguous, while an ambiguity and a bad score line give "2 errors" and failed.
    bool otherErrors = false;
    for (const questionfile::FileProblem& problem : result.problems) {
        // A problem of the whole file has no line to show, so it is printed under the path alone.
        const QString where =
            problem.line > 0 ? QStringLiteral("%1:%2").arg(path).arg(problem.line) : path;
        const QString kind = problem.error
                                 ? QCoreApplication::translate("tstconv::check", "error")
                                 : QCoreApplication::translate("tstconv::check", "warning");
        out << QStringLiteral("%1: %2: %3\n").arg(where, kind, problem.message);
        (problem.error ? errors : warnings) += 1;
        otherErrors = otherErrors || (problem.error && !problem.ambiguity);
    }
    const auto questions = static_cast<int>(result.questions.size());
    // One arg call fills all four places together, so a percent sign followed by a digit in the
    // path is not taken for a place of its own. The inner texts use %n, from which Qt picks the
    // plural form.
    out << QCoreApplication::translate("tstconv::check", "%1: %2, %3, %4")
               .arg(path,
                    QCoreApplication::translate("tstconv::check", "%n question(s)", nullptr,
                                                questions),
                    QCoreApplication::translate("tstconv::check", "%n error(s)", nullptr, errors),
                    QCoreApplication::translate("tstconv::check", "%n warning(s)", nullptr,
                                                warnings))
        << u'\n';
    if (otherErrors) {
        return failed;
    }
    // Warnings alone leave the code at clean.
    return result.ambiguous ? ambiguous : clean;
}

}  // namespace

int runCheck(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "tstconv::check",
        "Reads question files back and prints, for each, what is wrong with it, with line "
        "numbers: errors (line ends other than CR LF, text that is not Windows-1251, score "
        "lines in a wrong form, option counts outside 2 to 6, lines that make no question, "
        "a file that reads in two ways) and warnings (no positive score, a shared top "
        "score, an empty option, a picture that is not on this machine, a line read as text "
        "though it looks like a marker)."));
    const QCommandLineOption helpOption(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("tstconv::check", "Print this help."));
    parser.addOption(helpOption);
    const QCommandLineOption listOption(
        {QStringLiteral("l"), QStringLiteral("list")},
        QCoreApplication::translate("tstconv::check",
                                    "Also print the questions of each file readably, in UTF-8."));
    parser.addOption(listOption);
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QCoreApplication::translate("tstconv::check", "The question files to check."),
        QStringLiteral("FILE..."));
    // parse takes the first entry for the program's name and skips it, so the subcommand fills
    // that place. Unlike process, parse never ends the program itself, which leaves the messages
    // and the exit code to this function.
    if (!parser.parse(QStringList{QStringLiteral("check")} + arguments)) {
        err << parser.errorText() << u'\n'
            << QCoreApplication::translate("tstconv::check", "Try \"tstconv check --help\".")
            << u'\n';
        return usage;
    }
    // Help is answered before the files are counted, so it works without any.
    if (parser.isSet(helpOption)) {
        out << helpText(
            parser,
            QCoreApplication::translate("tstconv::check", "tstconv check [options] FILE..."),
            {{QStringLiteral("tstconv check quiz.tst"),
              QCoreApplication::translate("tstconv::check",
                                          "checks quiz.tst and says what is wrong with it")},
             {QStringLiteral("tstconv check --list quiz.tst other.tst"),
              QCoreApplication::translate("tstconv::check",
                                          "also prints the questions of both files")},
             {QStringLiteral("tstconv check --help"),
              QCoreApplication::translate("tstconv::check", "prints this help")}});
        return clean;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        err << QCoreApplication::translate("tstconv::check", "No file given.") << u'\n'
            << QCoreApplication::translate("tstconv::check", "Try \"tstconv check --help\".")
            << u'\n';
        return usage;
    }
    // Errors outweigh an ambiguity: a file that reads in two ways may be fine once a line moves.
    int code = clean;
    // Every file is checked, even after one has failed. failed replaces whatever was there,
    // ambiguous replaces only clean: the codes ambiguous, clean, failed end as failed, and
    // ambiguous, clean as ambiguous.
    for (const QString& file : files) {
        const int fileCode = checkFile(file, parser.isSet(listOption), out);
        if (fileCode == failed || (fileCode == ambiguous && code == clean)) {
            code = fileCode;
        }
    }
    return code;
}

}  // namespace tstconv
