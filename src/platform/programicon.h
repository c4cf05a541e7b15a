#pragma once

#include <QIcon>

class QWidget;

// The icon of every window: the desktop theme's "tstwriter", as the installed
// package puts it there, else the program's own copy built into it.
QIcon programIcon();

// Gives every window the program's icon once window has been painted for the
// first time. Reading the icon's pictures is slower than drawing the whole
// window (Qt looks up its image readers on first use), and the window
// manager takes up an icon that comes later just as well.
void setProgramIconAfterFirstPaint(QWidget* window);
