/*
 * Encodes text as UTF-8 in a small buffer on the stack and appends it to the output in blocks,
 * without a temporary byte array; text that holds a surrogate goes through Qt instead.
 */
#include "utf8bytes.h"

#include <algorithm>

namespace formats {

void appendUtf8(QByteArray& out, QStringView text) {
    // A surrogate, rare in a question, is Qt's to encode: pairs, and one alone.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        out += text.toUtf8();
        return;
    }
    char units[768];
    qsizetype used = 0;
    for (const QChar c : text) {
        // One unit takes up to 3 bytes: with 765 used there is just room, with 766 the buffer is
        // emptied first.
        if (used > qsizetype{sizeof units} - 3) {
            out.append(units, used);
            used = 0;
        }
        const char16_t u = c.unicode();
        if (u < 0x80) {
            units[used++] = static_cast<char>(u);
        } else if (u < 0x800) {
            units[used++] = static_cast<char>(0xC0 | (u >> 6));
            units[used++] = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            units[used++] = static_cast<char>(0xE0 | (u >> 12));
            units[used++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            units[used++] = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    out.append(units, used);
}

}  // namespace formats
