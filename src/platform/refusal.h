#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class QWidget;

// How a field refuses what the author typed, pasted or dropped: a beep, and a
// note that says what was refused, a tool tip at its caret that goes by itself
// after a few seconds, or at the next key or click.
namespace refusal {

// Refuses what the author brought into field: the beep, and note at the
// field's caret; an empty note only beeps.
void refuse(QWidget* field, const QString& note);

// The beep alone. The count lets a test see that a refusal was signalled.
void beep();
int beepCount();

// How long a note stays when nothing else takes it away.
constexpr int shownMs = 4000;

// The characters of text that accepted turns down, each once and in order of
// appearance, as the start of a note: "Символ «²»", "Символы «²» и «≤»", after
// four "и другие". An invisible character goes by its name («перевод
// строки», «табуляция», «пробел») or its code («U+0007»). Empty when none is refused.
QString characters(QStringView text, const std::function<bool(char32_t)>& accepted);

// The note for text of which some characters cannot go into the question
// file: "Символ «²» нельзя записать в файл вопросов". A field that takes more
// than a single line's characters says which it takes. Empty when accepted
// takes every character.
QString notInFile(QStringView text);
QString notInFile(QStringView text, const std::function<bool(char32_t)>& accepted);

// Shows note at the field's caret, in place of any note still shown.
void show(QWidget* field, const QString& note);

}  // namespace refusal
