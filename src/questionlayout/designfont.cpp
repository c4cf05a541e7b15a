/*
 * Makes the form's fonts at a given pixel height and, before the first one, tells Qt which free
 * fonts may stand in for the designed families.
 */
#include "designfont.h"

#include <QStringList>

namespace {

void substituteOnce() {
    // The static's initializer runs once per process, however many fonts are made; each list is in
    // order of preference.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                    QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Georgia"),
                                   {QStringLiteral("Gelasio"), QStringLiteral("Liberation Serif"),
                                    QStringLiteral("DejaVu Serif")});
        return true;
    }();
    (void)done;
}

}  // namespace

QFont designFont(const QString& family, int pixelHeight) {
    substituteOnce();
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
