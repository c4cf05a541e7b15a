#include "tstconv.h"

#include "tstconv/arguments.h"
#include "tstconv/check.h"
#include "tstconv/commandline.h"
#include "tstconv/conversionpart.h"
#include "tstconv/recover.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>
#include <QtGlobal>

#include <cstdio>
#include <iterator>
#include <memory>

namespace tstconv {
namespace {

// One subcommand: its name, what it does in a line, and the function that
// runs it on the arguments after its name: here, on Qt Core alone, or in the
// conversion part. A command that lays text out gets the application object a
// layout takes (fonts, a platform plugin); the others start without one.
struct Command {
    const char* name;
    const char* summary;
    CommandFunction run = nullptr;
    CommandFunction ConversionPart::*inPart = nullptr;
    bool laysOut = false;
};

const Command commands[] = {
    {"check",
     QT_TRANSLATE_NOOP("tstconv", "read question files back and say what is wrong with them"),
     runCheck},
    {"convert",
     QT_TRANSLATE_NOOP("tstconv",
                       "convert questions to and from GIFT, Aiken, Moodle XML, QTI 2.1 and "
                       "spreadsheets"),
     nullptr, &ConversionPart::convert, true},
    {"template", QT_TRANSLATE_NOOP("tstconv", "write a spreadsheet to fill in with questions"),
     nullptr, &ConversionPart::templateCommand},
    {"recover",
     QT_TRANSLATE_NOOP("tstconv",
                       "list the window's unfinished and set-aside runs, or write one as a "
                       "question file"),
     runRecover},
    {"edit",
     QT_TRANSLATE_NOOP("tstconv", "mend a question file in a text editor, in its plain-text form"),
     nullptr, &ConversionPart::edit, true},
    {"merge",
     QT_TRANSLATE_NOOP("tstconv", "join question files into one, naming repeated questions"),
     nullptr, &ConversionPart::merge},
    {"pack",
     QT_TRANSLATE_NOOP("tstconv",
                       "make a folder for the testing computer: the file and its pictures"),
     nullptr, &ConversionPart::pack, true},
};

QString commandList() {
    QString list = QCoreApplication::translate("tstconv", "Commands:") + u'\n';
    for (const Command& command : commands) {
        list += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name), -8)
                    .arg(QCoreApplication::translate("tstconv", command.summary));
    }
    return list;
}

QString help(const QCommandLineParser& parser) {
    QString text = helpText(
        parser, QCoreApplication::translate("tstconv", "tstconv COMMAND [options] FILE..."),
        {{QStringLiteral("tstconv check quiz.tst"),
          QCoreApplication::translate("tstconv", "checks quiz.tst")},
         {QStringLiteral("tstconv convert course.gift quiz.tst"),
          QCoreApplication::translate("tstconv",
                                      "takes the questions of a GIFT file into quiz.tst")},
         {QStringLiteral("tstconv edit quiz.tst"),
          QCoreApplication::translate("tstconv", "mends quiz.tst in your text editor")},
         {QStringLiteral("tstconv pack quiz.tst /media/stick/quiz --base 'C:\\Tests\\quiz'"),
          QCoreApplication::translate("tstconv",
                                      "makes the folder that goes to the testing computer")},
         {QStringLiteral("tstconv check --help"),
          QCoreApplication::translate("tstconv", "tells what check does")},
         {QStringLiteral("tstconv --version"),
          QCoreApplication::translate("tstconv", "prints the version")}});
    // The commands come before the examples.
    const qsizetype examples =
        text.indexOf(u'\n' + QCoreApplication::translate("tstconv", "Examples:"));
    return text.insert(examples + 1, commandList() + u'\n');
}

// The translations for the system's locale, as Linux tools load them: the
// program's own from share/tstconv/translations beside its bin/, Qt's from
// Qt's folder. English is loaded first, whatever the locale, for its plural
// forms ("1 question", "2 questions"); a locale without a translation keeps
// it.
void installTranslations(QCoreApplication* app) {
    const QLocale locale = QLocale::system();
    const QString own = QDir(QCoreApplication::applicationDirPath())
                            .absoluteFilePath(QStringLiteral("../share/tstconv/translations"));
    auto install = [app](auto&& load) {
        auto* translator = new QTranslator(app);
        if (load(translator)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    };
    install([&](QTranslator* t) { return t->load(QStringLiteral("tstconv_en"), own); });
    install([&](QTranslator* t) {
        return t->load(locale, QStringLiteral("tstconv"), QStringLiteral("_"), own);
    });
    install([&](QTranslator* t) {
        return t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
}

// The command, from the conversion part where it lives there.
int runCommand(const Command& command, const QStringList& arguments, QTextStream& out,
               QTextStream& err, PartSource part) {
    if (command.run) {
        return command.run(arguments, out, err);
    }
    QString why;
    const ConversionPart* conversions = part(&why);
    if (!conversions) {
        err << why << u'\n';
        return failed;
    }
    return (conversions->*command.inPart)(arguments, out, err);
}

}  // namespace

int run(const QStringList& arguments, QTextStream& out, QTextStream& err, PartSource part) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "tstconv", "Reads, checks and converts question files (.tst) of the tstwriter program."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QCoreApplication::translate("tstconv", "Print this help."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QCoreApplication::translate("tstconv", "the command to run (see Commands below)"),
        QStringLiteral("COMMAND"));
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(arguments)) {
        err << parser.errorText() << u'\n'
            << QCoreApplication::translate("tstconv", "Try \"tstconv --help\".") << u'\n';
        return usage;
    }
    if (parser.isSet(helpOption)) {
        out << help(parser);
        return clean;
    }
    if (parser.isSet(versionOption)) {
        out << QStringLiteral("tstconv %1\n").arg(QStringLiteral(TSTCONV_VERSION));
        return clean;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        err << QCoreApplication::translate("tstconv", "No command given.") << u'\n'
            << QCoreApplication::translate("tstconv", "Try \"tstconv --help\".") << u'\n';
        return usage;
    }
    for (const Command& command : commands) {
        if (positional.first() == QLatin1String(command.name)) {
            return runCommand(command, positional.mid(1), out, err, part);
        }
    }
    err << QCoreApplication::translate("tstconv", "Unknown command: %1").arg(positional.first())
        << u'\n' << QCoreApplication::translate("tstconv", "Try \"tstconv --help\".") << u'\n';
    return usage;
}

namespace {

// The tool says everything it has to say on its own streams. Qt's notes about
// the session it runs in (no XDG_RUNTIME_DIR in a root shell or a cron job,
// fonts of the offscreen platform) mean nothing to a teacher checking a file,
// so only what would stop Qt itself gets through.
void keepQtQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
    }
}

// Whether the command line asks for a command that lays text out; not the
// help, the version, no command at all or an unknown one.
bool laysOut(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(u'-')) {
            continue;  // the tool's own options, which take no value
        }
        for (const Command& command : commands) {
            if (argument == QLatin1String(command.name)) {
                return command.laysOut;
            }
        }
        return false;
    }
    return false;
}

// The application object: a layout's from the conversion part where the
// command lays text out, Qt Core's alone otherwise, and where the part cannot
// be loaded (the command then says why).
std::unique_ptr<QCoreApplication> applicationFor(const QStringList& arguments, int& argc,
                                                 char** argv) {
    QString why;
    const ConversionPart* part = laysOut(arguments) ? loadedConversionPart(&why) : nullptr;
    return part ? std::unique_ptr<QCoreApplication>(part->layoutApplication(argc, argv))
                : std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(keepQtQuiet);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const CommandLine line = commandLineOf(argc, argv);
    const QStringList& arguments = line.arguments;
    // Qt is given the program's name only: none of its own options (-platform,
    // -reverse) may take a file name from the command line.
    static char name[] = "tstconv";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    const std::unique_ptr<QCoreApplication> app = applicationFor(arguments, qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QStringLiteral("tstconv"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TSTCONV_VERSION));
    installTranslations(app.get());
    // Where a name had to be opened under /proc/self/fd, the messages show the name itself.
    NamedOutput namedOut(stdout, line.shownNames);
    NamedOutput namedErr(stderr, line.shownNames);
    QTextStream out(&namedOut);
    QTextStream err(&namedErr);
    for (const QString& name : line.undecodable) {
        err << QCoreApplication::translate("tstconv",
                                           "The name %1 is not text of the system's encoding "
                                           "(UTF-8) and names no file; no file can be made "
                                           "under it. Choose a name in UTF-8.")
                   .arg(name)
            << u'\n';
        return usage;
    }
    return run(arguments, out, err, loadedConversionPart);
}

}  // namespace tstconv
