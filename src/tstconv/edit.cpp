/*
 * Lets a question file be changed as plain text: the file is read and checked, its text form goes
 * to a temporary file, an editor runs on that, and the text is read back. The last two steps
 * repeat until the text has no errors or the user gives up. The edited questions are then matched
 * with the originals by their text form, so that an unchanged one keeps its own record. The file
 * is replaced only when the questions differ and its bytes are still those read at the start;
 * where that fails, the edited text is kept and its path is told.
 */
#include "edit.h"

#include "questionfile/reader.h"
#include "questionfile/writer.h"
#include "tstconv/commandline.h"
#include "tstconv/editor.h"
#include "tstconv/inputfile.h"
#include "tstconv/plaintextfile.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace tstconv {
namespace {

// The edited questions as the file will hold them: each the teacher left as
// it was keeps its lines, whatever the window would make of its text now.
struct Edited {
    // One for each question of the edited text, in its order; run() relies on this to find the
    // line of a question that does not read back.
    std::vector<questionfile::Question> questions;
    int fresh = 0;  // new or changed
    // A changed question counts here and in fresh: its old form is gone and its new one is fresh.
    // One that was only moved counts in neither.
    int gone = 0;   // questions of the file that are no longer there as they were
};

// before[i] must be the text form of originals[i], as an index into one is used for the other.
// With A, A, B before and A, C, B after, the first A and B keep their records, C is fresh and the
// second A is left over: fresh is 1 and gone is 1.
Edited edited(const std::vector<questionfile::Question>& originals,
              const std::vector<formats::PlainQuestion>& before,
              const std::vector<formats::PlainQuestion>& after) {
    // Equal questions share one text form, so each form has a list of places.
    QHash<QString, QList<size_t>> unused;  // the originals by their text form
    for (size_t i = 0; i < before.size(); ++i) {
        unused[formats::plainQuestionLines(before[i])].append(i);
    }
    Edited result;
    result.questions.resize(after.size());
    std::vector<formats::PlainQuestion> fresh;
    // The place in the result of each fresh question, as they are laid out together after the
    // loop.
    std::vector<size_t> freshAt;
    for (size_t j = 0; j < after.size(); ++j) {
        // A form the file does not have gets an empty list here, which adds nothing to gone below.
        QList<size_t>& same = unused[formats::plainQuestionLines(after[j])];
        if (same.isEmpty()) {
            fresh.push_back(after[j]);
            freshAt.push_back(j);
            continue;
        }
        // Of equal questions, the one in the same place.
        const qsizetype at = same.contains(j) ? same.indexOf(j) : 0;
        // Taking the index out keeps a second copy in the text from claiming the same original.
        // With 0 and 2 in the list, place 2 takes original 2 and place 1 takes original 0.
        result.questions[j] = originals[same.takeAt(at)];
    }
    // The loop below needs one question back for each one given, in the same order.
    const std::vector<questionfile::Question> laidOut = questionsOfPlain(fresh);
    for (size_t k = 0; k < fresh.size(); ++k) {
        result.questions[freshAt[k]] = laidOut[k];
    }
    result.fresh = static_cast<int>(fresh.size());
    for (const QList<size_t>& left : std::as_const(unused)) {
        result.gone += static_cast<int>(left.size());
    }
    return result;
}

bool writeText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The write is buffered, so a full disk may show only at the flush; without it the failure
    // would go unnoticed.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// Asks until the answer is yes or no; no at the end of the input.
bool askAgain(QTextStream& out, QTextStream& in) {
    for (;;) {
        // Flushed because the prompt has no line break and the program now waits for input.
        out << QCoreApplication::translate("tstconv::edit", "Edit the text again? (y/n) ")
            << Qt::flush;
        QString answer;
        if (!in.readLineInto(&answer)) {
            out << u'\n';
            return false;
        }
        answer = answer.trimmed().toLower();
        // Only the first letter counts, Latin or Cyrillic, in either case. An empty line or any
        // other letter asks again.
        if (answer.startsWith(u'y') || answer.startsWith(u'д')) {
            return true;
        }
        if (answer.startsWith(u'n') || answer.startsWith(u'н')) {
            return false;
        }
    }
}

// One edit of one file. The streams are held by reference and must outlive it; the temporary
// folder lives as long as the session does, unless keepText() lets it stay.
class Session {
public:
    Session(const QString& path, QTextStream& out, QTextStream& err)
        : path_(path), out_(out), err_(err) {}

    int run() {
        QString why;
        const std::optional<QByteArray> bytes = readInputFile(path_, &why);
        if (!bytes) {
            return fail(QCoreApplication::translate("tstconv::edit", "%1 cannot be read: %2")
                            .arg(path_, why));
        }
        // Kept whole, so that write() can tell whether the file changed while the editor was open.
        original_ = *bytes;
        const questionfile::ReadResult read = questionfile::readQuestionFile(original_);
        if (read.hasErrors()) {
            return fail(
                QCoreApplication::translate(
                    "tstconv::edit", "%1 is not a sound question file; tstconv check %1 says why")
                    .arg(path_));
        }
        const std::vector<formats::PlainQuestion> before = plainQuestionsOf(read.questions);
        const QByteArray text = formats::writePlainText(before);
        if (!folder_.isValid() || !makeTextFile(text)) {
            return fail(QCoreApplication::translate(
                "tstconv::edit", "no room for the text in the temporary folder"));
        }
        // One stream for all rounds: it reads ahead, so a new one each time could lose answers
        // already in its buffer.
        QTextStream in(stdin);
        for (;;) {
            // What is still buffered must reach the terminal before the editor takes it over.
            out_ << Qt::flush;
            err_ << Qt::flush;
            const QString problem = runEditor(editorCommand(), textPath_);
            // Read even when the editor failed, because keepText() must know whether there are
            // edits to keep.
            const std::optional<QByteArray> now = readInputFile(textPath_, &why);
            if (!problem.isEmpty() || !now) {
                return keepText(problem.isEmpty() ? why : problem, now && *now != text);
            }
            // Compared with the first text in every round, so undoing all edits after an error
            // also ends here.
            if (*now == text) {
                out_ << QCoreApplication::translate("tstconv::edit",
                                                    "The text is unchanged; %1 is left as it was.")
                            .arg(path_)
                     << u'\n';
                return clean;
            }
            const PlainFileReading reading = readPlainFile(*now, textName_);
            QStringList errors = reading.errors;
            if (errors.isEmpty()) {
                const Edited result = edited(read.questions, before, reading.questions);
                // Questions that parse well may still not survive being written and read again, so
                // this is tested before the file is touched.
                const std::optional<ReadBackProblem> problem = readBackProblem(result.questions);
                if (!problem) {
                    return write(read.questions, result);
                }
                // The problem's index counts in result.questions, which has the same order as
                // reading.questions, so it finds the line in the text.
                errors << QCoreApplication::translate("plaintext", "%1:%2: error: %3")
                              .arg(textName_)
                              .arg(reading.questions[problem->question].line)
                              .arg(problem->why);
            }
            for (const QString& error : errors) {
                err_ << error << u'\n';
            }
            err_ << Qt::flush;
            if (!askAgain(out_, in)) {
                // The text surely differs from the first one here, as an equal one has returned
                // above.
                return keepText(QCoreApplication::translate("tstconv::edit", "the text has errors"),
                                true);
            }
        }
    }

private:
    int fail(const QString& why) {
        err_ << QCoreApplication::translate("tstconv::edit", "Nothing written: %1").arg(why)
             << u'\n';
        return failed;
    }

    // The text file under the question file's name, where the editor shows it.
    bool makeTextFile(const QByteArray& text) {
        // The second name serves when the first cannot be written, for example when the added
        // ".txt" makes a long name too long for the file system. quiz.v2.tst gives quiz.v2.txt.
        for (const QString& name : {QFileInfo(path_).completeBaseName() + QStringLiteral(".txt"),
                                    QStringLiteral("questions.txt")}) {
            textName_ = name;
            textPath_ = folder_.filePath(name);
            if (writeText(textPath_, text)) {
                return true;
            }
        }
        return false;
    }

    // Nothing is written; an edited text stays where the teacher can take it up again.
    int keepText(const QString& why, bool edited) {
        if (!edited) {
            return fail(QCoreApplication::translate("tstconv::edit", "%1; %2 is left as it was")
                            .arg(why, path_));
        }
        // Without this the folder, and the text in it, would be deleted with the session.
        folder_.setAutoRemove(false);
        return fail(QCoreApplication::translate(
                        "tstconv::edit", "%1; %2 is left as it was, and your text is kept in %3")
                        .arg(why, path_, textPath_));
    }

    int write(const std::vector<questionfile::Question>& originals, const Edited& result) {
        // A text that differs can still give the same questions; then neither the file nor its
        // backup is touched.
        if (result.questions == originals) {
            out_ << QCoreApplication::translate("tstconv::edit",
                                                "No question changed; %1 is left as it was.")
                        .arg(path_)
                 << u'\n';
            return clean;
        }
        QString why;
        const std::optional<QByteArray> now = readInputFile(path_, &why);
        // Otherwise changes another program saved in the meantime would be overwritten. A file
        // that can no longer be read counts as changed too.
        if (!now || *now != original_) {
            return keepText(
                QCoreApplication::translate("tstconv::edit", "%1 changed while you edited it")
                    .arg(path_),
                true);
        }
        QStringList lines;
        QStringList pictures;
        for (const questionfile::Question& question : result.questions) {
            lines += questionfile::recordLines(question);
            if (!question.picture.isEmpty()) {
                pictures << question.picture;
            }
        }
        const questionfile::WriteResult written =
            questionfile::writeQuestionFile(path_, lines, pictures);
        if (!written.ok) {
            return keepText(written.error, true);
        }
        const auto count = static_cast<int>(result.questions.size());
        out_ << QCoreApplication::translate(
                    "tstconv::edit",
                    "%1 written: %2; %3 new or changed, %4 of the old ones gone; the old file "
                    "is kept as %1~")
                    .arg(path_, QCoreApplication::translate("tstconv::edit", "%n question(s)",
                                                            nullptr, count))
                    .arg(result.fresh)
                    .arg(result.gone)
             << u'\n';
        return clean;
    }

    const QString path_;
    QTextStream& out_;
    QTextStream& err_;
    QByteArray original_;
    QTemporaryDir folder_;
    QString textPath_;
    QString textName_;
};

}  // namespace

int runEdit(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "tstconv::edit",
        "Opens the questions of a question file in a text editor ($VISUAL, else $EDITOR, else "
        "editor), in the plain-text form of tstconv convert --to text. When the editor ends, "
        "the text is read back; an error is named with its line, and you may edit again or "
        "give up. Nothing is written until the whole text reads; then the file is replaced "
        "the safe way, its old content kept as FILE~. Questions left as they were keep their "
        "lines byte for byte. The editor command may hold options (EDITOR=\"emacs -nw\"); the "
        "shell reads it, the file's name goes to it as it is."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("tstconv::edit", "Print this help."));
    parser.addOption(help);
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("tstconv::edit", "The question file to edit."));
    const QString tryHelp =
        QCoreApplication::translate("tstconv::edit", "Try \"tstconv edit --help\".");
    // The parser takes the first string for the program's name and skips it, so "edit" stands in
    // that place. Unlike process(), parse() leaves errors to the caller.
    if (!parser.parse(QStringList{QStringLiteral("edit")} + arguments)) {
        err << parser.errorText() << u'\n' << tryHelp << u'\n';
        return usage;
    }
    // Asked before the arguments are counted, so that --help works without a file.
    if (parser.isSet(help)) {
        out << helpText(
            parser, QCoreApplication::translate("tstconv::edit", "tstconv edit FILE"),
            {{QStringLiteral("tstconv edit quiz.tst"),
              QCoreApplication::translate("tstconv::edit", "mends quiz.tst in your editor")},
             {QStringLiteral("EDITOR=nano tstconv edit quiz.tst"),
              QCoreApplication::translate("tstconv::edit", "the same in nano")},
             {QStringLiteral("VISUAL=\"code --wait\" tstconv edit quiz.tst"),
              QCoreApplication::translate(
                  "tstconv::edit", "the same in a window editor that must be told to wait")}});
        return clean;
    }
    if (parser.positionalArguments().size() != 1) {
        err << QCoreApplication::translate("tstconv::edit", "tstconv edit takes one question file.")
            << u'\n' << tryHelp << u'\n';
        return usage;
    }
    return Session(parser.positionalArguments().constFirst(), out, err).run();
}

}  // namespace tstconv
