/*
 * Runs the convert subcommand: it turns the arguments into ConvertOptions, calls convert and
 * prints what came of it. The options are checked in steps, each of which ends the command with
 * the usage code at the first mistake, so convert is reached only with two paths, two known
 * formats of which exactly one is the question file, and a scale in range. The report goes to out,
 * and the reason why nothing was written goes to err. Formats come from --from and --to where
 * given and otherwise from the extensions, through two separate tables.
 */
#include "convertcommand.h"

#include "tstconv/commandline.h"
#include "tstconv/convert.h"
#include "tstconv/shown.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <limits>
#include <optional>
#include <utility>

namespace tstconv {
namespace {

// The formats by the names --from and --to take.
std::optional<Format> formatNamed(const QString& name) {
    // Names are compared exactly, so gift is known and GIFT is not. A new format needs an entry
    // here to be accepted by --from and --to, and one in formatOfPath if an extension is to tell
    // it.
    static const std::pair<QStringView, Format> names[] = {
        {u"tst", Format::Tst},     {u"gift", Format::Gift},
        {u"aiken", Format::Aiken}, {u"moodlexml", Format::MoodleXml},
        {u"qti21", Format::Qti21}, {u"xlsx", Format::Xlsx},
        {u"ods", Format::Ods},     {u"csv", Format::Csv},
        {u"text", Format::Text},   {u"docx", Format::Docx},
        {u"odt", Format::Odt},
    };
    for (const auto& [named, format] : names) {
        if (name == named) {
            return format;
        }
    }
    return std::nullopt;
}

// The format a file's extension tells; Aiken has none of its own.
std::optional<Format> formatOfPath(const QString& path) {
    // An extension stands for one format only: .xml is taken for Moodle XML and .zip for a QTI
    // package. Plain text has no entry either, so quiz.txt needs --from text or --to text.
    static const std::pair<QStringView, Format> suffixes[] = {
        {u"tst", Format::Tst},   {u"gift", Format::Gift}, {u"xml", Format::MoodleXml},
        {u"zip", Format::Qti21}, {u"xlsx", Format::Xlsx}, {u"ods", Format::Ods},
        {u"csv", Format::Csv},   {u"docx", Format::Docx}, {u"odt", Format::Odt},
    };
    // A file opened under /proc/self/fd for a name that is no UTF-8 keeps its own extension.
    const QFileInfo info(path);
    // Both conditions are needed: an ordinary link elsewhere is judged by its own name, and not by
    // that of the file it leads to.
    const bool opened = path.startsWith(u"/proc/self/fd/") && info.isSymLink();
    // The entry under /proc/self/fd is just a number, such as 5, so the extension is read from the
    // link's target. suffix() gives what follows the last dot, and lower case makes the match
    // independent of case: Quiz.old.TST gives tst. A name without a dot gives an empty suffix,
    // which matches no entry.
    const QString suffix = QFileInfo(opened ? info.symLinkTarget() : path).suffix().toLower();
    for (const auto& [named, format] : suffixes) {
        if (suffix == named) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace

int runConvert(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString tryHelp =
        QCoreApplication::translate("convert", "Try \"tstconv convert --help\".");
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "convert",
        "Converts questions between a question file (.tst) and GIFT, Aiken, Moodle XML, a "
        "QTI 2.1 package (.zip), a spreadsheet (.xlsx, .ods, .csv) or a plain-text form for a "
        "text editor (text), and reads them from documents (.docx, .odt). The formats come from "
        "the extensions (.tst, .gift, .xml, .zip, .xlsx, .ods, .csv, .docx, .odt) or from --from "
        "and --to. A question that cannot be converted is named in the report, "
        "and then nothing is written unless --skip is given."));
    parser.addPositionalArgument(QStringLiteral("IN"),
                                 QCoreApplication::translate("convert", "the file to read"));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QCoreApplication::translate("convert", "the file to write"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("convert", "Print this help."));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QCoreApplication::translate(
            "convert",
            "The format of IN: tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv, text, docx or "
            "odt."),
        QStringLiteral("format"));
    const QCommandLineOption to(
        QStringLiteral("to"),
        QCoreApplication::translate(
            "convert",
            "The format of OUT: tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv or text."),
        QStringLiteral("format"));
    const QCommandLineOption skip(
        QStringLiteral("skip"),
        QCoreApplication::translate("convert",
                                    "Write the other questions when one cannot be converted."));
    // The default is given as text, so that it passes through the same conversion and range check
    // as a value typed by the user.
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QCoreApplication::translate("convert",
                                    "The score of a 100 % answer coming from GIFT, Aiken, Moodle "
                                    "XML without a whole default grade, or a sheet's right letter "
                                    "(default 1)."),
        QStringLiteral("n"), QStringLiteral("1"));
    // The parser takes any word here; the two allowed ones are enforced after parsing.
    const QCommandLineOption grades(
        QStringLiteral("grades"),
        QCoreApplication::translate("convert",
                                    "exact (the default): refuse a score that Moodle has no "
                                    "fraction for; nearest: take the nearest one and report it."),
        QStringLiteral("mode"), QStringLiteral("exact"));
    const QCommandLineOption pictures(
        QStringLiteral("pictures"),
        QCoreApplication::translate("convert",
                                    "Look up a picture that is not at its path by its file "
                                    "name in this folder."),
        QStringLiteral("folder"));
    const QCommandLineOption sheet(
        QStringLiteral("sheet"),
        QCoreApplication::translate("convert",
                                    "The sheet of a workbook to read (by default the first)."),
        QStringLiteral("name"));
    parser.addOptions({help, from, to, skip, scale, grades, pictures, sheet});
    // The command's name fills the first place, which parse() skips as the program's name. IN
    // would otherwise be dropped when it comes first.
    if (!parser.parse(QStringList{QStringLiteral("convert")} + args)) {
        err << parser.errorText() << u'\n' << tryHelp << u'\n';
        return usage;
    }
    // Comes before the files are counted, so help can be had without IN and OUT. This command
    // passes its own exit codes, since here 1 also stands for a question that was not taken.
    if (parser.isSet(help)) {
        out << helpText(
            parser, QCoreApplication::translate("convert", "tstconv convert [options] IN OUT"),
            {{QStringLiteral("tstconv convert course.gift quiz.tst"),
              QCoreApplication::translate("convert",
                                          "takes the questions of a GIFT file into quiz.tst")},
             {QStringLiteral("tstconv convert --scale 2 --skip bank.xml quiz.tst"),
              QCoreApplication::translate(
                  "convert", "takes what it can of a Moodle XML file, a right answer worth 2")},
             {QStringLiteral("tstconv convert quiz.tst quiz.zip"),
              QCoreApplication::translate("convert",
                                          "writes quiz.tst as a QTI 2.1 package, losing nothing")},
             {QStringLiteral("tstconv convert --sheet Химия --skip questions.xlsx quiz.tst"),
              QCoreApplication::translate(
                  "convert", "takes the questions of a workbook's sheet, whichever layout it has")},
             {QStringLiteral("tstconv convert --to text quiz.tst quiz.txt"),
              QCoreApplication::translate(
                  "convert", "writes quiz.tst in its plain-text form, for any text editor")},
             {QStringLiteral("tstconv convert --grades nearest quiz.tst quiz.xml"),
              QCoreApplication::translate(
                  "convert",
                  "writes Moodle XML, moving scores to the nearest fraction Moodle has")}},
            QCoreApplication::translate(
                "convert",
                "Exit codes:\n"
                "  0  OUT is written (the report says what was changed or left out)\n"
                "  1  a question was not taken (nothing is written then, unless --skip),\n"
                "     or IN cannot be read, or OUT cannot be written\n"
                "  2  the command line is wrong\n"));
        return clean;
    }
    const QStringList files = parser.positionalArguments();
    // A third file is refused as much as a missing one, so a name with an unquoted space is
    // noticed before anything is written.
    if (files.size() != 2) {
        err << QCoreApplication::translate("convert",
                                           "tstconv convert takes two files, IN and OUT.")
            << u'\n' << tryHelp << u'\n';
        return usage;
    }
    ConvertOptions options;
    options.input = files.at(0);
    options.output = files.at(1);
    // Finds the format of one side and reports its own failure, so the caller needs only to see
    // that the result is empty.
    const auto formatOf = [&](const QCommandLineOption& option,
                              const QString& path) -> std::optional<Format> {
        // A given option settles the matter: an unknown name is an error even if the extension
        // would have told the format. This is also how a misleading extension is overruled, as
        // with --from aiken for questions.xml.
        if (parser.isSet(option)) {
            const std::optional<Format> named = formatNamed(parser.value(option));
            if (!named) {
                err << QCoreApplication::translate(
                           "convert",
                           "unknown format %1; the formats are tst, gift, aiken, moodlexml, "
                           "qti21, xlsx, ods, csv, text, docx and odt")
                           .arg(parser.value(option))
                    << u'\n';
            }
            return named;
        }
        const std::optional<Format> guessed = formatOfPath(path);
        if (!guessed) {
            err << QCoreApplication::translate(
                       "convert",
                       "the format of %1 cannot be told from its name; give it with --from or --to")
                       .arg(path)
                << u'\n';
        }
        return guessed;
    };
    // Both sides are worked out before either is tested, so that one run names the mistakes of
    // both IN and OUT.
    const std::optional<Format> inFormat = formatOf(from, options.input);
    const std::optional<Format> outFormat = formatOf(to, options.output);
    if (!inFormat || !outFormat) {
        return usage;
    }
    options.from = *inFormat;
    options.to = *outFormat;
    // The comparison is true when both sides are question files or neither is. tst to tst gives
    // true and true, gift to xlsx gives false and false, and both are refused; gift to tst gives
    // false and true and goes on.
    if ((options.from == Format::Tst) == (options.to == Format::Tst)) {
        err << QCoreApplication::translate(
                   "convert",
                   "one side of a conversion must be a question file (.tst), and only one")
            << u'\n';
        return usage;
    }
    // Needed because the two tables do not tell reading from writing: docx and odt are accepted
    // for either side up to this point.
    if (options.to == Format::Docx || options.to == Format::Odt) {
        err << QCoreApplication::translate(
                   "convert", "documents (.docx, .odt) are read only; write a spreadsheet instead")
            << u'\n';
        return usage;
    }
    bool scaleOk = false;
    // toLongLong clears scaleOk for text that is no whole number, such as 2.5 or abc. What it does
    // read must lie between 1 and 2147483647, the largest 32-bit value, so 0 and 2147483648 are
    // refused.
    options.scale = parser.value(scale).toLongLong(&scaleOk);
    if (!scaleOk || options.scale < 1 || options.scale > std::numeric_limits<qint32>::max()) {
        err << QCoreApplication::translate("convert", "--scale takes a whole number from 1 up.")
            << u'\n';
        return usage;
    }
    // A mistyped mode must stop here, since the line below would take any word other than nearest
    // for exact.
    if (parser.isSet(grades) && parser.value(grades) != u"nearest" &&
        parser.value(grades) != u"exact") {
        err << QCoreApplication::translate("convert", "--grades takes exact or nearest") << u'\n';
        return usage;
    }
    options.nearest = parser.value(grades) == u"nearest";
    options.skip = parser.isSet(skip);
    // Both values are empty strings when their options are not given; for the sheet that means the
    // first one of the workbook.
    options.pictures = parser.value(pictures);
    options.sheet = parser.value(sheet);

    const ConvertOutcome outcome = convert(options);
    // Printed before the result is judged, so that the lines about changed or dropped questions
    // are seen even when nothing was written.
    for (const QString& line : outcome.report) {
        out << shownText(line) << u'\n';
    }
    // Must be asked before written: a failed run has written false as well, and would otherwise be
    // explained by a number of questions not taken, even 0, in place of its real reason.
    if (!outcome.error.isEmpty()) {
        err << shownText(
                   QCoreApplication::translate("convert", "Nothing written: %1").arg(outcome.error))
            << u'\n';
        return failed;
    }
    // No error and nothing written means that questions were refused; dropped supplies their
    // number, and also picks the plural form of the message.
    if (!outcome.written) {
        err << QCoreApplication::translate(
                   "convert", "Nothing written: %n question(s) not taken; --skip writes the others",
                   nullptr, outcome.dropped)
            << u'\n';
        return failed;
    }
    // Reached whenever OUT was written, so a run with --skip that left out three questions still
    // ends with clean.
    return clean;
}

}  // namespace tstconv
