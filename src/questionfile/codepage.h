#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Windows-1251, the code page of the question file. The characters and their
// bytes come from glibc's iconv: a table built once, the first time a text
// needs it, from the converter's own decoding of the 256 byte values. So a
// character the converter cannot hold is refused here too, never replaced,
// and nothing about the code page is typed by hand.
namespace codepage {

// True when every character of text has a Windows-1251 byte.
bool canHold(QStringView text);

// The Windows-1251 bytes of text, or nothing when a character has no byte.
std::optional<QByteArray> encode(QStringView text);

// Writes the byte of each UTF-16 unit of a line of the question file to out,
// which has room for line.size() bytes. False, with out written in part, at a
// CR or LF (a line holds no line end of its own) or at a unit without a byte;
// a lone surrogate has none, and neither has either half of a pair, as the code
// page holds nothing beyond the basic plane.
bool encodeLineInto(QStringView line, char* out);

// The text of Windows-1251 bytes (every byte but 0x98 has a character).
QString decode(const QByteArray& bytes);

// The text of Windows-1251 bytes read from a file, where any byte may stand:
// U+FFFD for 0x98, the one byte without a character.
QString decodeReplacing(QByteArrayView bytes);

// Whether a text field accepts the character: it has a Windows-1251 byte and
// is no control character. Line breaks are the multi-line field's own concern.
bool isFieldCharacter(char32_t c);

// Whether the field accepts every character of text.
bool isFieldText(QStringView text);

// CR, LF and the Unicode line and paragraph separators: what ends a line of
// the question file, of its reader, or of a field's paragraph.
bool isLineBreak(char32_t c);

// The characters of text that accepted turns down, each once and in the order
// they first come (a lone surrogate as U+FFFD): what a refusal names.
QList<char32_t> refusedCharacters(QStringView text, const std::function<bool(char32_t)>& accepted);

}  // namespace codepage
