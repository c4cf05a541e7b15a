#pragma once

#include <QFont>
#include <QString>

// A font of the form definition, by family and character height in pixels,
// as designed for 96 dots per inch. The designed families are not on Linux;
// each is asked for by name and falls back to a free font of like width
// (the design's "MS Sans Serif" to one with Arial's metrics), so that the
// captions fit the places the design gives them.
QFont designFont(const QString& family, int pixelHeight);
