/*
 * Builds a plain font from the resolved family, dropping weight and italics.
 */
#include "tfont.h"

#include <QFontInfo>

QFont standInFont(const QFont& designed) {
    QFont font(QFontInfo(designed).family());
    font.setPixelSize(designed.pixelSize());
    return font;
}
