#pragma once

#include <QString>
#include <QtGlobal>

// The lines of a conversion's report.
namespace tstconv {

// The input's name as a report line begins with it: the file's name, or for a
// file opened under /proc/self/fd (a name that is no UTF-8) that path, which
// the program's output shows as the name the author gave.
QString reportedFileName(const QString& path);

// "Question 3 "Capitals" (What is the capital of…): why".
QString reportLine(int number, const QString& name, const QString& text, const QString& what);

// The characters of text that no field of the window takes, each named with
// its code point; empty when there is none. lineBreaks: "\n" is taken.
QString refusedCharacters(const QString& text, bool lineBreaks);

// The error of a failed write of size bytes to path, as the report gives it:
// the writer's own words, with the file's name and "no space left" where the
// disk could not take the bytes.
QString writeError(const QString& path, qint64 size, const QString& error);

}  // namespace tstconv
