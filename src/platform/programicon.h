#pragma once

#include <QIcon>

// The icon of every window: the desktop theme's "tstwriter", as the installed
// package puts it there, else the program's own copy built into it.
QIcon programIcon();
