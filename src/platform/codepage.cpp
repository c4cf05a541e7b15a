#include "codepage.h"

#include <iconv.h>
#include <cerrno>

namespace codepage {
namespace {

// One iconv conversion of a whole buffer; nothing on any failure.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // UTF-8 to Windows-1251 never grows; the other way at most triples.
    QByteArray output(input.size() * 3 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    output.truncate(output.size() - static_cast<qsizetype>(outLeft));
    return output;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::optional<QByteArray> encode(QStringView text) {
    // A lone surrogate would turn into U+FFFD on the way to UTF-8.
    if (!text.isValidUtf16()) {
        return std::nullopt;
    }
    return convert("WINDOWS-1251", "UTF-8", text.toUtf8());
}

bool canHold(QStringView text) { return encode(text).has_value(); }

QString decode(const QByteArray& bytes) {
    const auto utf8 = convert("UTF-8", "WINDOWS-1251", bytes);
    return utf8 ? QString::fromUtf8(*utf8) : QString();
}

bool isFieldCharacter(char32_t c) {
    if (isControl(c) || c > 0xFFFF) {
        return false;  // Windows-1251 has nothing beyond the basic plane
    }
    const QChar qc(static_cast<char16_t>(c));
    return canHold(QStringView(&qc, 1));
}

bool isFieldText(QStringView text) {
    for (const QChar c : text) {
        if (isControl(c.unicode())) {
            return false;
        }
    }
    return canHold(text);
}

}  // namespace codepage
