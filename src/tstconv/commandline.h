#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// What every subcommand's --help shares.
namespace tstconv {

// The section on exit codes, as --help and the manual page give it.
QString exitCodesText();

// The help of a parser, with its usage line as given ("tstconv check
// [options] FILE..."), then the examples (each a command line and what it
// does) and the exit codes, the tool's unless a command has its own.
QString helpText(const QCommandLineParser& parser, const QString& usage,
                 const QList<QStringList>& examples, const QString& exitCodes = exitCodesText());

}  // namespace tstconv
