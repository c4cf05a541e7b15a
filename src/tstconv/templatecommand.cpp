/*
 * Turns one file name into a starter sheet holding a single built-in question. The arguments are
 * parsed first, then the extension picks the format, the sheet is built in memory, and only then
 * is the file written. Mistakes in the command line end with the usage code before anything is
 * built; a failure in building or writing ends with the failed code.
 */
#include "templatecommand.h"

#include "questionfile/writer.h"
#include "tstconv/commandline.h"
#include "tstconv/convertcommand.h"
#include "tstconv/officeformats.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace tstconv {
namespace {

// The worked example: a question of two paragraphs, its right option worth
// one point, a wrong one that costs a point.
formats::Item example() {
    formats::Item item;
    item.number = 1;
    item.points = true;
    item.text = QStringLiteral(
        "Сколько будет 2 + 2? (Пример: впишите вместо него свои вопросы, по одному в строке.)\n"
        "Второй абзац вопроса начинается с новой строки в той же ячейке.");
    // Each option carries its own score, here 0, 1 and -1, so the sheet shows a zero, a positive
    // and a negative value.
    item.options = {{QStringLiteral("3"), 0},
                    {QStringLiteral("4 (верный ответ: у него больше всего баллов)"), 1},
                    {QStringLiteral("22"), -1}};
    return item;
}

}  // namespace

int runTemplate(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString tryHelp =
        QCoreApplication::translate("template", "Try \"tstconv template --help\".");
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "template",
        "Writes a sheet to fill in with questions: a header row (question, option and score "
        "pairs, picture) and one worked example, in Russian. The format comes from the "
        "extension: .xlsx, .ods or .csv. tstconv convert takes the filled-in sheet."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QCoreApplication::translate("template", "the file to write"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("template", "Print this help."));
    parser.addOption(help);
    // The parser skips the first entry as the program's name, so one is put in front; without it
    // the file name itself would be skipped.
    if (!parser.parse(QStringList{QStringLiteral("template")} + args)) {
        err << parser.errorText() << u'\n' << tryHelp << u'\n';
        return usage;
    }
    // Asked before the files are counted, so that --help works without a FILE.
    if (parser.isSet(help)) {
        out << helpText(
            parser, QCoreApplication::translate("template", "tstconv template FILE"),
            {{QStringLiteral("tstconv template questions.xlsx"),
              QCoreApplication::translate("template",
                                          "writes a workbook to fill in with questions")},
             {QStringLiteral("tstconv convert questions.xlsx quiz.tst"),
              QCoreApplication::translate("template", "then takes its questions into quiz.tst")}});
        return clean;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        err << QCoreApplication::translate("template", "tstconv template takes one file.") << u'\n'
            << tryHelp << u'\n';
        return usage;
    }
    // Only the part after the last dot counts, in any case: both Quiz.XLSX and quiz.v2.xlsx give
    // xlsx.
    const QString suffix = QFileInfo(files.front()).suffix().toLower();
    // Csv is also what an unknown extension gets here, so the check below must come before format
    // is used.
    const Format format = suffix == u"xlsx"  ? Format::Xlsx
                          : suffix == u"ods" ? Format::Ods
                                             : Format::Csv;
    if (suffix != u"xlsx" && suffix != u"ods" && suffix != u"csv") {
        err << QCoreApplication::translate("template", "%1 is no .xlsx, .ods or .csv file")
                   .arg(files.front())
            << u'\n';
        return usage;
    }
    QString error;
    const std::optional<QByteArray> bytes = writeSheet(format, {example()}, &error);
    // The file is touched only when the sheet's bytes exist. Otherwise the sheet's error is put
    // into a result of the same type, so one branch below reports both kinds of failure.
    const questionfile::WriteResult result =
        bytes ? questionfile::writeFileBytes(files.front(), *bytes)
              : questionfile::WriteResult{false, error};
    if (!result.ok) {
        err << QCoreApplication::translate("template", "Nothing written: %1").arg(result.error)
            << u'\n';
        return failed;
    }
    return clean;
}

}  // namespace tstconv
