/*
 * Gathers the version, the maker of a QGuiApplication and the five command functions into one
 * static table, and hands it to the four-argument run() through a callback that ignores its
 * argument and cannot fail.
 */
#include "tstconv/conversionpart.h"
#include "tstconv/convertcommand.h"
#include "tstconv/edit.h"
#include "tstconv/merge.h"
#include "tstconv/pack.h"
#include "tstconv/templatecommand.h"
#include "tstconv/tstconv.h"

#include <QGuiApplication>

namespace tstconv {
namespace {

QCoreApplication* layoutApplication(int& argc, char** argv) {
    return new QGuiApplication(argc, argv);
}

}  // namespace

const ConversionPart& linkedConversionPart() {
    // Built on the first call and kept until exit, so the pointer the callback in run() returns
    // stays valid.
    static const ConversionPart part{TSTCONV_VERSION, layoutApplication, runConvert, runEdit,
                                     runMerge,        runPack,           runTemplate};
    return part;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    return run(arguments, out, err, [](QString*) { return &linkedConversionPart(); });
}

}  // namespace tstconv
