/*
 * Lists the recovery journals of the journal folder, or writes the whole questions of one into a
 * question file. runRecover parses the arguments and picks the task by their count: none lists,
 * two write, any other count is a usage error. Listing and writing read a journal through the same
 * function, and the names printed by the first are relative to the journal folder, where the
 * second looks them up. Results go to out and errors to err, and the number returned tells the
 * outcome.
 */
#include "recover.h"

#include "questionfile/journal.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/writer.h"
#include "tstconv/commandline.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimeZone>

#include <optional>

namespace tstconv {
namespace {

using questionfile::ReadJournal;
using questionfile::RecoveryJournal;

// The journals of the folder, oldest first, by the names the list gives them: relative to the
// journal folder.
QStringList journalsIn(const QString& subfolder) {
    // An empty subfolder gives the journal folder itself. Entries are limited to files, so
    // declined/ and damaged/ do not show up among the unfinished runs.
    const QDir dir(QDir(RecoveryJournal::folder()).filePath(subfolder));
    QStringList names;
    // The pattern also takes names with something after ".journal". Sorting by name gives the
    // order of time because the names begin with the date and time, largest unit first; a name
    // that does not is placed by its letters, not its age.
    for (const QString& name :
         dir.entryList({QStringLiteral("*.journal*")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        names.append(subfolder.isEmpty() ? name : subfolder + u'/' + name);
    }
    return names;
}

// When the run began: its journal's name begins with that time (UTC); the file's last change
// for a name that does not.
QString whenBegun(const QString& path) {
    // The 18 characters are 8 of the date, a hyphen and 9 of the time down to milliseconds:
    // "20270102-131530426" is 2 January 2027, 13:15:30.426.
    QDateTime when = QDateTime::fromString(QFileInfo(path).fileName().left(18),
                                           QStringLiteral("yyyyMMdd-HHmmsszzz"));
    if (when.isValid()) {
        // The parsed digits are taken as local time until this line declares them UTC without
        // changing them. Without it the conversion below would shift nothing; with it, 13:15 is
        // shown as 16:15 where local time is three hours ahead.
        when.setTimeZone(QTimeZone::utc());
    } else {
        when = QFileInfo(path).lastModified();
    }
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The list's line for one run: its name, when it began, its questions and their file.
QString runLine(const QString& name, const QString& path) {
    // A journal that cannot be read still gets a line with its name and time, so that it does not
    // vanish from the list.
    const std::optional<ReadJournal> read = questionfile::readJournalFile(path);
    if (!read) {
        return QCoreApplication::translate("recover", "%1  %2  not a journal that can be read")
            .arg(name, whenBegun(path));
    }
    // The count is filled in by translate, and the three texts by one arg call, so a "%2" inside a
    // file's name is not mistaken for a place to fill.
    QString line = QCoreApplication::translate("recover", "%1  %2  %n question(s) for %3", nullptr,
                                               read->contents.questions)
                       .arg(name, whenBegun(path),
                            read->contents.questionFile.isEmpty()
                                ? QCoreApplication::translate("recover", "(no file named)")
                                : read->contents.questionFile);
    // The count above covers the whole questions that could be read, so damage is added as a note
    // and does not replace the line.
    if (read->damaged || read->torn) {
        line += u' ' + QCoreApplication::translate("recover", "(the rest of it is damaged)");
    }
    return line;
}

// Goes through the three groups in the order of the table, leaving out a group without journals,
// heading included. Returns clean even when there is nothing to list.
int listRuns(QTextStream& out) {
    // The heading is kept untranslated, marked for the translators in the table, and translated
    // when it is printed.
    struct Kind {
        const char* heading;
        QString subfolder;
    };
    const Kind kinds[] = {
        {QT_TRANSLATE_NOOP("recover", "Unfinished (offered at the next start of the window):"),
         QString()},
        {QT_TRANSLATE_NOOP("recover", "Declined on the recovery box:"), QStringLiteral("declined")},
        {QT_TRANSLATE_NOOP("recover", "Damaged, kept as they were:"), QStringLiteral("damaged")},
    };
    // True once a group has been printed: it puts a blank line before each later group, and
    // decides whether the message that there are no runs is needed.
    bool any = false;
    for (const Kind& kind : kinds) {
        const QStringList names = journalsIn(kind.subfolder);
        if (names.isEmpty()) {
            continue;
        }
        out << (any ? QStringLiteral("\n") : QString())
            << QCoreApplication::translate("recover", kind.heading) << u'\n';
        for (const QString& name : names) {
            out << QStringLiteral("  ")
                << runLine(name, QDir(RecoveryJournal::folder()).filePath(name)) << u'\n';
        }
        any = true;
    }
    if (!any) {
        out << QCoreApplication::translate("recover", "No runs to recover in %1.")
                   .arg(RecoveryJournal::folder())
            << u'\n';
    }
    return clean;
}

// The journal that RUN names: a path that exists as given, or a name in the journal folder.
QString journalPath(const QString& run) {
    // A path that exists from the current directory wins over a journal of the same name. The link
    // test is needed because exists() follows links and is false for one whose target is gone;
    // such a path is kept as given, so that the error names it.
    if (QFileInfo::exists(run) || QFileInfo(run).isSymLink()) {
        return run;
    }
    // A run given as an absolute path comes through filePath unchanged, so a missing one is
    // reported as it was typed.
    return QDir(RecoveryJournal::folder()).filePath(run);
}

// Makes the whole output in memory and writes it in one call at the end, so that any failure
// before that leaves the target as it was. A damaged journal is no failure as long as it holds a
// whole question.
int writeRun(const QString& run, const QString& target, QTextStream& out, QTextStream& err) {
    const QString path = journalPath(run);
    const std::optional<ReadJournal> read = questionfile::readJournalFile(path);
    if (!read) {
        err << QCoreApplication::translate("recover", "%1: not a journal that can be read")
                   .arg(path)
            << u'\n';
        return failed;
    }
    // Checked before the write, since an empty result would otherwise be put in place of the
    // target's contents.
    if (read->contents.questions == 0) {
        err << QCoreApplication::translate("recover",
                                           "%1: holds no whole question; nothing written")
                   .arg(path)
            << u'\n';
        return failed;
    }
    questionfile::OutputBuffer buffer;
    for (const QString& line : read->contents.lines) {
        // One line that cannot be encoded stops the run altogether: leaving it out would shift the
        // lines of its record.
        if (!buffer.append(line)) {
            err << QCoreApplication::translate(
                       "recover",
                       "%1: a line holds a character that a question file cannot hold; nothing "
                       "written")
                       .arg(path)
                << u'\n';
            return failed;
        }
    }
    // Questions without a picture may leave empty entries, which name no file and are dropped
    // before the list goes to the writer.
    QStringList pictures = read->contents.pictures;
    pictures.removeAll(QString());
    const questionfile::WriteResult result =
        questionfile::writeFileBytes(target, buffer.bytes(), pictures);
    if (!result.ok) {
        err << QCoreApplication::translate("recover", "Nothing written: %1").arg(result.error)
            << u'\n';
        return failed;
    }
    out << QCoreApplication::translate("recover", "%n question(s) of %1 written into %2", nullptr,
                                       read->contents.questions)
               .arg(path, target)
        << u'\n';
    // The loss is told on out and the status stays clean, because the whole questions did reach
    // the file.
    if (read->damaged || read->torn) {
        out << QCoreApplication::translate(
                   "recover",
                   "The rest of the journal is damaged: only the whole questions before it were "
                   "written.")
            << u'\n';
    }
    return clean;
}

}  // namespace

int runRecover(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString tryHelp =
        QCoreApplication::translate("recover", "Try \"tstconv recover --help\".");
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "recover",
        "Lists the runs of the window that its recovery journals hold: the unfinished ones, "
        "those declined on the recovery box (declined/) and the damaged ones (damaged/), with "
        "when each began, its question file and its whole questions. Given a run and a file, "
        "writes the run's whole questions into that file, the old file kept as FILE~."));
    parser.addPositionalArgument(
        QStringLiteral("RUN"),
        QCoreApplication::translate("recover", "a run as the list names it, or a journal's path"));
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("recover", "the question file to write"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("recover", "Print this help."));
    parser.addOption(help);
    // The parser takes the first entry for the program's name and skips it, so "recover" is put
    // before the arguments; without it RUN would be lost. parse() reports an error by its result
    // and does not end the program, which lets the usage status be returned.
    if (!parser.parse(QStringList{QStringLiteral("recover")} + args)) {
        err << parser.errorText() << u'\n' << tryHelp << u'\n';
        return usage;
    }
    // Looked at before the arguments are counted, so --help works beside any number of them.
    if (parser.isSet(help)) {
        out << helpText(
            parser, QCoreApplication::translate("recover", "tstconv recover [RUN FILE]"),
            {{QStringLiteral("tstconv recover"),
              QCoreApplication::translate("recover", "lists the runs")},
             {QStringLiteral("tstconv recover declined/20270102-131530426-725-0.journal "
                             "quiz.tst"),
              QCoreApplication::translate("recover",
                                          "writes that run's questions into quiz.tst")}});
        return clean;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        return listRuns(out);
    }
    // Reached with one argument or with three or more: a run without a file is refused, not
    // guessed at.
    if (files.size() != 2) {
        err << QCoreApplication::translate("recover",
                                           "tstconv recover takes a run and a file, or nothing.")
            << u'\n' << tryHelp << u'\n';
        return usage;
    }
    return writeRun(files[0], files[1], out, err);
}

}  // namespace tstconv
