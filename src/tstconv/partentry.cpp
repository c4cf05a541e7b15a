// The one name the conversion part's library gives the program.
#include "tstconv/conversionpart.h"

extern "C" __attribute__((visibility("default"))) const tstconv::ConversionPart*
tstconv_conversion_part() {
    return &tstconv::linkedConversionPart();
}
