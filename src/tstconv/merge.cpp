/*
 * Joins question files so that nothing is written until every check has passed. runMerge() reads
 * the command line and calls merge(), which parses all the inputs, then reports duplicates,
 * settles picture paths and collects the questions in order, then tests how the joined records
 * read back, and writes last. The lists joined and places grow in step, so an index into one finds
 * the same question in the other. Notes on single questions go to out, the reasons for a failure
 * to err.
 */
#include "merge.h"

#include "questionfile/reader.h"
#include "questionfile/writer.h"
#include "tstconv/commandline.h"
#include "tstconv/duplicates.h"
#include "tstconv/inputfile.h"
#include "tstconv/plaintextfile.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <set>
#include <utility>

namespace tstconv {
namespace {

// One parsed input, kept whole because all the files are read before the first question is joined.
// path is as given on the command line and appears so in the messages.
struct Input {
    QString path;
    questionfile::ReadResult read;
};

// A picture named by a path relative to its file's folder names another file
// beside the output; it is written as the full path, and reported.
bool keepsItsPicture(questionfile::Question& question, const QString& input,
                     const QString& output) {
    // Full Windows paths, such as C:\a.bmp or \\server\share\a.bmp. On other systems QDir does not
    // count them as absolute, and without this test the input's folder would be put before them.
    static const QRegularExpression windowsPath(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    const QString& picture = question.picture;
    // A relative path may also stay when input and output lie in one folder, since it leads to the
    // same picture from both.
    if (picture.isEmpty() || QDir::isAbsolutePath(picture) ||
        windowsPath.match(picture).hasMatch() ||
        QFileInfo(input).absoluteDir() == QFileInfo(output).absoluteDir()) {
        return true;
    }
    // With the input /a/x.tst the picture img/p.bmp becomes /a/img/p.bmp. picture refers to this
    // same field, so after this line the recorded path is gone.
    question.picture = QFileInfo(input).absoluteDir().absoluteFilePath(picture);
    return false;
}

// Returns clean, or failed with the reason on err. Every input is in memory before the output is
// written, which is what lets OUT be one of the files.
int merge(const QStringList& files, const QString& output, bool skipDuplicates, QTextStream& out,
          QTextStream& err) {
    std::vector<Input> inputs;
    // One file that cannot be read or has errors ends the command here, before any question is
    // reported or joined.
    for (const QString& file : files) {
        QString why;
        const std::optional<QByteArray> bytes = readInputFile(file, &why);
        if (!bytes) {
            err << QCoreApplication::translate("tstconv::merge",
                                               "Nothing written: %1 cannot be read: %2")
                       .arg(file, why)
                << u'\n';
            return failed;
        }
        Input input{file, questionfile::readQuestionFile(*bytes)};
        if (input.read.hasErrors()) {
            err << QCoreApplication::translate("tstconv::merge",
                                               "Nothing written: %1 is not a sound question file; "
                                               "tstconv check %1 says why")
                       .arg(file)
                << u'\n';
            return failed;
        }
        inputs.push_back(std::move(input));
    }
    // A single finder lives through the whole loop, so that a question can be matched with those
    // of earlier files and not only with those of its own.
    DuplicateFinder finder;
    std::vector<questionfile::Question> joined;
    std::vector<QuestionPlace> places;
    int written = 0;
    int left = 0;
    for (Input& input : inputs) {
        std::set<int> copies;  // the numbers of the questions left out
        // The finder gets the questions before keepsItsPicture() below changes their picture
        // paths.
        for (const Duplicate& duplicate :
             finder.add(input.path, input.read.questions, input.read.firstLines)) {
            const QString where =
                QStringLiteral("%1:%2: ").arg(input.path).arg(duplicate.copy.line);
            if (skipDuplicates) {
                // Question numbers count from 1 within their file, hence the i + 1 in the lookup
                // below.
                copies.insert(duplicate.copy.number);
                out << where << QCoreApplication::translate("tstconv::merge", "left out: ")
                    << duplicateMessage(duplicate) << u'\n';
            } else {
                out << where << QCoreApplication::translate("tstconv::merge", "warning: ")
                    << duplicateMessage(duplicate) << u'\n';
            }
        }
        // firstLines runs parallel to questions: question i has the number i + 1 and begins on
        // line firstLines[i].
        for (size_t i = 0; i < input.read.questions.size(); ++i) {
            questionfile::Question& question = input.read.questions[i];
            if (copies.count(static_cast<int>(i) + 1) > 0) {
                ++left;
                continue;
            }
            // Copies left out never get this far, so no message is given about the picture of a
            // question that is not written.
            if (!keepsItsPicture(question, input.path, output)) {
                out << QCoreApplication::translate(
                           "tstconv::merge",
                           "%1:%2: the picture's path is taken from the file's folder; written "
                           "as %3")
                           .arg(input.path)
                           .arg(input.read.firstLines[i])
                           .arg(question.picture)
                    << u'\n';
            }
            // Comes after the picture's path is settled, since joined gets a copy of the question
            // as it is now.
            joined.push_back(question);
            places.push_back({input.path, static_cast<int>(i) + 1, input.read.firstLines[i]});
            ++written;
        }
    }
    // Stops before the write, so that an OUT already there is not replaced by a file without
    // questions.
    if (written == 0) {
        err << QCoreApplication::translate("tstconv::merge",
                                           "Nothing written: the files hold no question")
            << u'\n';
        return failed;
    }
    // Records that read alone may read otherwise after another file's last one.
    if (const std::optional<ReadBackProblem> problem = readBackProblem(joined)) {
        // problem->question is an index into joined, counted from 0; places turns it back into the
        // file and line the user knows.
        const QuestionPlace& place = places[problem->question];
        err << QCoreApplication::translate("tstconv::merge", "Nothing written: %1:%2: %3")
                   .arg(place.file)
                   .arg(place.line)
                   .arg(problem->why)
            << u'\n';
        return failed;
    }
    QStringList lines;
    // Goes to the writer in the same argument where pack.cpp passes its list of untouchable files.
    QStringList pictures;
    for (const questionfile::Question& question : joined) {
        lines += questionfile::recordLines(question);
        if (!question.picture.isEmpty()) {
            pictures << question.picture;
        }
    }
    const questionfile::WriteResult result =
        questionfile::writeQuestionFile(output, lines, pictures);
    if (!result.ok) {
        err << QCoreApplication::translate("tstconv::merge", "Nothing written: %1")
                   .arg(result.error)
            << u'\n';
        return failed;
    }
    // translate() takes an int for %n and picks the plural form by it.
    const auto fileCount = static_cast<int>(files.size());
    // left counts only with --skip-duplicates; without it copies stays empty for every file and
    // the message says 0.
    out << QCoreApplication::translate("tstconv::merge", "%1 written: %2 of %3, %4 left out")
               .arg(output,
                    QCoreApplication::translate("tstconv::merge", "%n question(s)", nullptr,
                                                written),
                    QCoreApplication::translate("tstconv::merge", "%n file(s)", nullptr, fileCount))
               .arg(left)
        << u'\n';
    // Duplicates and changed picture paths are reported but do not alter the exit status.
    return clean;
}

}  // namespace

// Returns usage for a command line that cannot be used, clean after printing the help, and
// otherwise what merge() returns.
int runMerge(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "tstconv::merge",
        "Joins the questions of question files, in the order given, into one question file. "
        "A question whose text, picture and options equal those of a question before it is "
        "reported with both places; --skip-duplicates leaves such copies out. A picture "
        "named by a relative path is written with its full path. OUT is written the safe "
        "way, its old content kept as OUT~; it may be one of the files."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("tstconv::merge", "Print this help."));
    const QCommandLineOption output(
        {QStringLiteral("o"), QStringLiteral("output")},
        QCoreApplication::translate("tstconv::merge", "The question file to write."),
        QStringLiteral("OUT"));
    const QCommandLineOption skip(
        QStringLiteral("skip-duplicates"),
        QCoreApplication::translate("tstconv::merge",
                                    "Leave out a question equal to one before it."));
    parser.addOptions({help, output, skip});
    parser.addPositionalArgument(
        QStringLiteral("FILE..."),
        QCoreApplication::translate("tstconv::merge", "The question files to join."));
    const QString tryHelp =
        QCoreApplication::translate("tstconv::merge", "Try \"tstconv merge --help\".");
    // QCommandLineParser takes the first entry for the program's name and skips it, so the
    // command's name fills that place. parse() is used because process() would end the program
    // itself on an error, while here the caller gets the status.
    if (!parser.parse(QStringList{QStringLiteral("merge")} + arguments)) {
        err << parser.errorText() << u'\n' << tryHelp << u'\n';
        return usage;
    }
    // Tested before the files and -o are required, so that --help works alone.
    if (parser.isSet(help)) {
        out << helpText(
            parser,
            QCoreApplication::translate("tstconv::merge", "tstconv merge [options] FILE... -o OUT"),
            {{QStringLiteral("tstconv merge mine.tst colleague.tst -o all.tst"),
              QCoreApplication::translate(
                  "tstconv::merge",
                  "joins two files into all.tst, naming the questions they share")},
             {QStringLiteral("tstconv merge --skip-duplicates a.tst b.tst -o a.tst"),
              QCoreApplication::translate(
                  "tstconv::merge", "adds to a.tst the questions of b.tst it does not hold yet")}});
        return clean;
    }
    // An empty value for -o is refused like a missing one. If -o is given more than once, value()
    // yields the last.
    if (parser.positionalArguments().isEmpty() || parser.value(output).isEmpty()) {
        err << QCoreApplication::translate("tstconv::merge",
                                           "tstconv merge takes question files and -o OUT.")
            << u'\n' << tryHelp << u'\n';
        return usage;
    }
    return merge(parser.positionalArguments(), parser.value(output), parser.isSet(skip), out, err);
}

}  // namespace tstconv
