#pragma once

#include <QString>

// The lines of a conversion's report.
namespace tstconv {

// "Question 3 "Capitals" (What is the capital of…): why".
QString reportLine(int number, const QString& name, const QString& text, const QString& what);

// The characters of text that no field of the window takes, each named with
// its code point; empty when there is none. lineBreaks: "\n" is taken.
QString refusedCharacters(const QString& text, bool lineBreaks);

}  // namespace tstconv
