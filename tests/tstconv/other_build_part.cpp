// A conversion part's library as another build of tstconv would make it: its
// entry tells another version, and nothing of it may be run.
#include "tstconv/conversionpart.h"

#include <cstdlib>

namespace {

int neverRun(const QStringList&, QTextStream&, QTextStream&) { std::abort(); }

}  // namespace

extern "C" __attribute__((visibility("default"))) const tstconv::ConversionPart*
tstconv_conversion_part() {
    static const tstconv::ConversionPart part{
        "0.0.1-other", [](int&, char**) -> QCoreApplication* { std::abort(); },
        neverRun,      neverRun,
        neverRun,      neverRun,
        neverRun};
    return &part;
}
