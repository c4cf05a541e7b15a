#pragma once

#include <QFont>
#include <QStringList>
#include <QTextOption>

class QPaintDevice;
class QString;

// The displayed lines of the window's question field, for the window and for
// the command-line tool alike: the file holds one line per displayed line, so
// the two must break a paragraph at the same places. Needs a QGuiApplication
// (fonts come from the platform; the offscreen one will do).
namespace questionlayout {

// The widget style the window runs under, and the frame that it draws on
// either side of the question field. The window's field takes its frame from
// the style itself; the command-line tool has no widgets to ask, so it lays
// the field out with this frame. Whatever shows the window's components sets
// this style (useWindowStyle() in the platform layer).
inline constexpr char windowStyle[] = "Fusion";
inline constexpr int windowStyleFrame = 1;

// What the lines of a multi-line field depend on: its font, the width it
// gives a line of text, its text option and the device its text is laid out
// for (none: the screen).
struct Field {
    QFont font;
    qreal width = 0;
    QTextOption option;
    QPaintDevice* device = nullptr;
};

// The question field as the window's form defines it, shown or not: its font,
// 8 points of "MS Sans Serif" (11 pixels, through the same free stand-in),
// and the width that its 417 pixels leave for text in the window's style.
Field questionField();

// The displayed lines of text ("\n" between paragraphs, U+2028 a line break
// inside one) in the question field, as the file gets them: one per displayed
// line, a wrapped line keeping its blanks, a line break no part of its line.
// The empty line after a final line break is no line, so an empty text has
// none.
QStringList lines(const QString& text);

// The same for a field laid out as given.
QStringList lines(const QString& text, const Field& field);

}  // namespace questionlayout
