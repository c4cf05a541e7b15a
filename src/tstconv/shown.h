#pragma once

#include <QString>
#include <QStringView>

// Text of a file as the terminal gets it: control characters (a NUL, an
// escape that could retitle or clear the terminal, C1 controls) are shown
// as \xNN or \uNNNN, so that a file's bytes never act on the terminal.
namespace tstconv {

QString shownText(QStringView text);

}  // namespace tstconv
