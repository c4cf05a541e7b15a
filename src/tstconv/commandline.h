#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// What every subcommand's --help shares.
namespace tstconv {

// The help of a parser, with its usage line as given ("tstconv check
// [options] FILE..."), then the examples (each a command line and what it
// does) and the exit codes.
QString helpText(const QCommandLineParser& parser, const QString& usage,
                 const QList<QStringList>& examples);

// The section on exit codes, as --help and the manual page give it.
QString exitCodesText();

}  // namespace tstconv
