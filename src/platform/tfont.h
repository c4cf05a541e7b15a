#pragma once

#include "questionlayout/designfont.h"

#include <QFont>
#include <QString>

// The free font a designed font falls back to, at its height, for texts
// that may hold any character (the file names in the file dialogs): a
// character it lacks is drawn from another font. Found by looking the
// designed font up, which the form then finds done.
QFont standInFont(const QFont& designed);
