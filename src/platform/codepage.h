#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Windows-1251, the code page of the question file. The conversion goes through
// glibc's iconv without transliteration, so a character the code page cannot
// hold is reported, never replaced.
namespace codepage {

// True when every character of text has a Windows-1251 byte.
bool canHold(QStringView text);

// The Windows-1251 bytes of text, or nothing when a character has no byte.
std::optional<QByteArray> encode(QStringView text);

// The text of Windows-1251 bytes (every byte but 0x98 has a character).
QString decode(const QByteArray& bytes);

// Whether a text field accepts the character: it has a Windows-1251 byte and
// is no control character. Line breaks are the multi-line field's own concern.
bool isFieldCharacter(char32_t c);

// Whether the field accepts every character of text.
bool isFieldText(QStringView text);

}  // namespace codepage
