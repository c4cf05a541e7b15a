#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QTextStream;

// The commands that lay text out, read and write the other formats and
// pictures (Qt Gui, libzip, libxlsxwriter): the conversion part. The program
// loads it from a library of its own only for those commands, so that the
// others and the help start on Qt Core alone; the tests link it in.
namespace tstconv {

// A command: runs on the arguments after its name.
using CommandFunction = int (*)(const QStringList& arguments, QTextStream& out, QTextStream& err);

struct ConversionPart {
    const char* version;  // of the build it comes from, first whatever else changes
    // The application object a layout takes (a QGuiApplication).
    QCoreApplication* (*layoutApplication)(int& argc, char** argv);
    CommandFunction convert;
    CommandFunction edit;
    CommandFunction merge;
    CommandFunction pack;
    CommandFunction templateCommand;
};

// Where the part is to be had: nullptr, with why in *why, when it cannot be.
using PartSource = const ConversionPart* (*)(QString* why);

// The part linked into this program: the tests, and the library itself.
const ConversionPart& linkedConversionPart();

// The part from its library beside the program (lib/<multiarch>/tstconv
// beside its bin/), loaded on the first call.
const ConversionPart* loadedConversionPart(QString* why);

// run() of tstconv.h, with the conversion part taken from part.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err, PartSource part);

}  // namespace tstconv
