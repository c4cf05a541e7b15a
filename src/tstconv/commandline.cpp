/*
 * Puts together the help the subcommands print: the parser's own text with its first line
 * replaced, then the examples and the exit codes.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace tstconv {

QString exitCodesText() {
    return QCoreApplication::translate("tstconv",
                                       "Exit codes:\n"
                                       "  0  every file is as it should be (warnings allowed)\n"
                                       "  1  a file has an error, or cannot be read or written\n"
                                       "  2  the command line is wrong\n");
}

QString helpText(const QCommandLineParser& parser, const QString& usage,
                 const QList<QStringList>& examples, const QString& exitCodes) {
    QString help = parser.helpText();
    // Qt's usage line names the program only; the subcommand belongs in it.
    const qsizetype firstLineEnd = help.indexOf(u'\n');
    // Only the text before the first line break is replaced, so the break itself and the
    // description and options after it stay.
    help.replace(0, firstLineEnd, QCoreApplication::translate("tstconv", "Usage: %1").arg(usage));
    help += u'\n' + QCoreApplication::translate("tstconv", "Examples:") + u'\n';
    for (const QStringList& example : examples) {
        // value() gives an empty string for an entry that is absent, where at() would need both to
        // be there.
        help += QStringLiteral("  %1\n      %2\n").arg(example.value(0), example.value(1));
    }
    return help + u'\n' + exitCodes;
}

}  // namespace tstconv
