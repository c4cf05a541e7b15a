#pragma once

#include <QByteArray>
#include <QString>

// The kinds of picture the testing program shows, as their first bytes tell:
// on Qt Core alone, for check as much as for the conversions.
namespace tstconv {

// Whether the bytes are a picture of a kind the testing program shows: a
// Windows bitmap, an icon, an enhanced metafile or a metafile, as their
// first bytes tell.
bool isShownKind(const QByteArray& bytes);

// Its extension, "bmp", "ico", "emf" or "wmf"; empty for another kind.
QString shownKindOf(const QByteArray& bytes);

// Whether the file at path is a picture of such a kind, as its first bytes
// tell; false for one that cannot be read.
bool isShownKindFile(const QString& path);

}  // namespace tstconv
