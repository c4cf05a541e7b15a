#pragma once

#include "item.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Small pieces of text handling that several formats share.
namespace formats {

// The text of UTF-8 bytes, a byte-order mark dropped; nothing when the bytes
// are no UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes);

// Plain text of a piece of HTML as a browser shows it: paragraphs and line
// breaks become "\n", tags and pictures go, entities are decoded. Nothing is
// loaded from anywhere.
QString htmlToPlain(const QString& html);

// The sources of the pictures (<img src>) of a piece of HTML, in order, their
// entities decoded; an empty source, which names none, is left out.
QStringList pictureSources(const QString& html);

// What a picture's source names: the bytes of a data: URI, else a picture to
// be looked up (source set, no bytes). Nothing, and a note, for a data: URI
// whose data is no picture.
std::optional<Picture> namedPicture(const QString& source, QStringList* notes);

// Whether the bytes are a picture of a kind Qt reads.
bool isPicture(const QByteArray& bytes);

// Leaves out the options without text, as Moodle does on import, and says
// so in the item's notes.
void dropEmptyOptions(Item& item);

// Whether c is one of the blanks that PHP's trim() takes away, and with it
// Moodle's importers: space, tab, line feed, carriage return, NUL, vertical tab.
bool isTrimmedBlank(QChar c);

// The text without those blanks at either end.
QString trimmedAsMoodle(QStringView text);

// Whether the text starts or ends with one of those blanks.
bool hasOuterBlanks(QStringView text);

// The first words of a text, for a report line.
QString firstWords(const QString& text);

// The integer nearest x when x is whole within what a stored fraction of the
// grade can be off by, else nothing. grade is what the fraction was
// multiplied by.
std::optional<qint64> wholeNumber(double x, double grade);

}  // namespace formats

namespace formats {

// The largest document a reader takes: far beyond any real question bank,
// small enough that a hostile file cannot exhaust the memory.
constexpr qint64 maxDocumentBytes = 256 * 1024 * 1024;

}  // namespace formats
