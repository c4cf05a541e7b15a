/*
 * Prints what is wrong with each question file given, with its questions too when asked, and ends
 * each readable file with a summary line. runCheck parses the arguments and passes the paths one
 * by one to checkFile, which hands the file's bytes to the reader with a callback that counts,
 * lists and inspects each question as it arrives. Warnings gathered in the callback join the
 * reader's own problems afterwards and are sorted by line before printing. One DuplicateFinder
 * serves the whole run, so the order of the files decides which of two like questions is met
 * first. Findings go to out, command-line mistakes to err.
 */
#include "check.h"

#include "questionfile/reader.h"
#include "tstconv/commandline.h"
#include "tstconv/duplicates.h"
#include "tstconv/inputfile.h"
#include "tstconv/pictures.h"
#include "tstconv/shown.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace tstconv {
namespace {

// One question of a reading, readably: its first line, its text, its picture,
// and its options with their scores.
void list(const questionfile::Question& question, int number, int firstLine, QTextStream& out) {
    out << QCoreApplication::translate("tstconv::check", "Question %1 (line %2)")
               .arg(number)
               .arg(firstLine)
        << u'\n';
    // Text from the file goes through shownText before it reaches the output, here and for the
    // picture and the options below.
    for (const QString& line : question.lines) {
        out << QStringLiteral("    ") << shownText(line) << u'\n';
    }
    if (!question.picture.isEmpty()) {
        out << QStringLiteral("  ")
            << QCoreApplication::translate("tstconv::check", "Picture: %1")
                   .arg(shownText(question.picture))
            << u'\n';
    }
    // Options are numbered from 1 while k counts from 0: the first option, with text Yes and score
    // 2, comes out as "1) Yes  [2]".
    for (std::size_t k = 0; k < question.options.size(); ++k) {
        out << QStringLiteral("  %1) %2  [%3]\n")
                   .arg(k + 1)
                   .arg(shownText(question.options[k].text))
                   .arg(question.options[k].score);
    }
}

// The warning for a question's picture that is not on this machine; a
// relative path is taken from folder, the question file's own.
std::optional<questionfile::FileProblem> pictureProblem(const questionfile::Question& question,
                                                        int firstLine, const QDir& folder) {
    const QString& picture = question.picture;
    if (picture.isEmpty()) {
        return std::nullopt;
    }
    // The path stands after the question's lines and the marker "./".
    const int line = firstLine + static_cast<int>(question.lines.size()) + 1;
    // Matches a drive letter with a colon and either slash, such as C:\a.bmp or C:/a.bmp, and a
    // path that begins with two backslashes. A drive without a slash, as in C:a.bmp, is not
    // matched and goes on to the checks below. The expression is built once, on the first call
    // that gets here.
    static const QRegularExpression windowsPath(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    // Tested before the disk is asked: elsewhere than on Windows, C:\a.bmp would count as a
    // relative name inside folder, and the author would only be told that it does not exist.
    if (windowsPath.match(picture).hasMatch()) {
        return questionfile::FileProblem{
            line, false,
            QCoreApplication::translate("tstconv::check",
                                        "the picture \"%1\" is named by a Windows path, which "
                                        "does not exist on this machine")
                .arg(picture)};
    }
    // QFileInfo uses folder only for a relative picture; an absolute one is looked up as it
    // stands. isFile() is false for a directory, so a path that names one is reported as missing
    // too.
    if (!QFileInfo(folder, picture).isFile()) {
        return questionfile::FileProblem{
            line, false,
            QCoreApplication::translate("tstconv::check",
                                        "the picture \"%1\" does not exist on this machine")
                .arg(picture)};
    }
    // Comes last because it needs a file that is there; the path is joined with folder in the same
    // way as in the check above.
    if (!isShownKindFile(QFileInfo(folder, picture).filePath())) {
        return questionfile::FileProblem{
            line, false,
            QCoreApplication::translate("tstconv::check",
                                        "the picture \"%1\" is no BMP, ICO, EMF or WMF file, the "
                                        "kinds the testing program shows")
                .arg(picture)};
    }
    return std::nullopt;
}

// Checks one file; its exit code alone. The questions are looked at as they
// are read and not kept, so that a large file is checked in little more
// memory than its bytes.
int checkFile(const QString& path, bool listing, DuplicateFinder& duplicates, QTextStream& out) {
    QString why;
    // Held for the whole function, since the reader below gets only a view of these bytes and not
    // a copy.
    const std::optional<QByteArray> bytes = readInputFile(path, &why);
    if (!bytes) {
        // Both values go into one arg() call, so a "%2" inside the path is left as it is and not
        // taken for the place of the reason.
        out << QCoreApplication::translate("tstconv::check", "%1: error: cannot read the file: %2")
                   .arg(path, why)
            << u'\n';
        // An unreadable file ends here: it gets no summary line and adds nothing to duplicates,
        // and the run goes on with the next file.
        return failed;
    }
    const QDir folder = QFileInfo(path).dir();
    int questions = 0;
    // The warnings about the questions themselves, listed as far as the reader lists its own.
    int unlistedWarnings = 0;
    // Kept apart from the reader's problems, as result does not exist until the reader has
    // returned, while the callback already needs a place for its warnings.
    std::vector<questionfile::FileProblem> warnings;
    // Lists a warning while there is room and only counts it afterwards, which bounds the memory a
    // file full of bad pictures can take. Were the limit 3, five warnings would leave three in the
    // list and two in unlistedWarnings.
    const auto warn = [&](questionfile::FileProblem&& problem) {
        if (static_cast<qsizetype>(warnings.size()) < questionfile::mostListedProblems) {
            warnings.push_back(std::move(problem));
        } else {
            ++unlistedWarnings;
        }
    };
    // The callback works on this function's locals by reference, so it must not outlive the call.
    // With listing on, questions are printed while the file is still being read, and therefore
    // stand before all of its problem lines.
    questionfile::ReadResult result = questionfile::readQuestionFile(
        QByteArrayView(*bytes), [&](questionfile::Question&& question, int firstLine) {
            // Raised before its uses below, so that the first question of a file is number 1 for
            // both list and duplicates.
            ++questions;
            if (listing) {
                list(question, questions, firstLine, out);
            }
            if (std::optional<questionfile::FileProblem> problem =
                    pictureProblem(question, firstLine, folder)) {
                warn(std::move(*problem));
            }
            // Must run for every question, with or without a picture warning, because later
            // questions and later files are compared with what take has been given.
            if (std::optional<Duplicate> repeat =
                    duplicates.take(path, question, questions, firstLine)) {
                warn({firstLine, false, duplicateMessage(*repeat)});
            }
        });
    // From here on one list holds both kinds; warnings is left with moved-from elements and is not
    // read again.
    result.problems.insert(result.problems.end(), std::make_move_iterator(warnings.begin()),
                           std::make_move_iterator(warnings.end()));
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    // The totals start from what was left out of the lists, and the loop adds the listed ones: 2
    // unlisted errors and 20 listed give 22 in the summary.
    int errorCount = result.unlistedErrors;
    int warningCount = result.unlistedWarnings + unlistedWarnings;
    for (const questionfile::FileProblem& problem : result.problems) {
        const QString where =
            problem.line > 0 ? QStringLiteral("%1:%2").arg(path).arg(problem.line) : path;
        const QString kind = problem.error
                                 ? QCoreApplication::translate("tstconv::check", "error")
                                 : QCoreApplication::translate("tstconv::check", "warning");
        // Messages can quote text of the question file, such as a picture's path, so the finished
        // line is passed through shownText as a whole.
        out << shownText(QStringLiteral("%1: %2: %3").arg(where, kind, problem.message)) << u'\n';
        (problem.error ? errorCount : warningCount) += 1;
    }
    // Errors and warnings that were not listed are told in one number here; the summary below
    // counts them under their own kinds.
    const int unlisted = result.unlistedErrors + result.unlistedWarnings + unlistedWarnings;
    if (unlisted > 0) {
        out << QCoreApplication::translate("tstconv::check", "%1: %n more problem(s) not listed",
                                           nullptr, unlisted)
                   .arg(path)
            << u'\n';
    }
    out << QCoreApplication::translate("tstconv::check", "%1: %2, %3, %4")
               .arg(path,
                    QCoreApplication::translate("tstconv::check", "%n question(s)", nullptr,
                                                questions),
                    QCoreApplication::translate("tstconv::check", "%n error(s)", nullptr,
                                                errorCount),
                    QCoreApplication::translate("tstconv::check", "%n warning(s)", nullptr,
                                                warningCount))
        << u'\n';
    // Only errors decide the code: a file with no error and five warnings is still clean.
    return errorCount > 0 ? failed : clean;
}

}  // namespace

int runCheck(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "tstconv::check",
        "Reads question files back line by line, as the window writes them, and prints, for "
        "each, what is wrong with it, with line numbers: errors (line ends other than CR LF, "
        "text that is not Windows-1251, a line where a marker or a score line was expected and "
        "something else stands, a score line in a wrong form, a score line among a question's "
        "lines, option counts outside 2 to 6) and warnings (no positive score, a shared top "
        "score, an empty option, a question whose text begins with an empty line, a picture "
        "that is not on this machine or is no BMP, ICO, EMF or WMF file, the kinds the testing "
        "program shows, a question that repeats another)."));
    // An ordinary option to the parser: parse() merely records it, and the branch further down
    // prints the help.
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
    // parse() takes the first entry for the program's name and skips it, so "check" is put in
    // front; without it the first real argument would be lost. Unlike process(), it returns on a
    // mistake, which lets the caller get the usage code.
    if (!parser.parse(QStringList{QStringLiteral("check")} + arguments)) {
        err << parser.errorText() << u'\n'
            << QCoreApplication::translate("tstconv::check", "Try \"tstconv check --help\".")
            << u'\n';
        return usage;
    }
    // Asked before the files are counted, so that --help works with no file given.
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
    int code = clean;
    DuplicateFinder duplicates;  // across all the files given
    for (const QString& file : files) {
        // A failure is remembered and the loop goes on, so every file is checked and a good file
        // after a bad one does not turn the code back to clean.
        if (checkFile(file, parser.isSet(listOption), duplicates, out) != clean) {
            code = failed;
        }
    }
    return code;
}

}  // namespace tstconv
