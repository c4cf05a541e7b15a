#pragma once

#include <QFont>
#include <QString>

// A font of the form definition, by family and character height in pixels,
// as designed for 96 dots per inch. The designed families are not on Linux;
// each is asked for by name and falls back to a free font of like width
// (the design's "MS Sans Serif" to one with Arial's metrics), so that the
// captions fit the places the design gives them, and the question field
// breaks its lines where the command-line tool breaks them.
//
// The form's texts hold only Windows-1251 characters, and each of those
// free fonts has all of them, so no other font is merged in for a character
// the font lacks. That spares the start fontconfig's fallback lists: without
// it Qt asks for them for each script of the text, once for the designed
// family and again for the free font it falls back to.
QFont designFont(const QString& family, int pixelHeight);
