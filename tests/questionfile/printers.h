#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable values in failure messages: text as UTF-8, bytes with escapes for all but plain ASCII.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r') {
            *os << "\\r";
        } else if (b == '\n') {
            *os << "\\n";
        } else if (b >= 0x20 && b < 0x7F) {
            *os << c;
        } else {
            *os << "\\x"
                << "0123456789ABCDEF"[b >> 4] << "0123456789ABCDEF"[b & 15];
        }
    }
    *os << '"';
}
