#include "codepage.h"

#include <QSysInfo>

#include <iconv.h>
#include <algorithm>
#include <cerrno>

namespace codepage {
namespace {

// The text of a QString as the converter reads it: UTF-16 in the machine's
// byte order, without a byte order mark.
constexpr const char* utf16 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

// One iconv conversion of a whole buffer into at most outputLimit bytes;
// nothing on any failure.
std::optional<QByteArray> convert(const char* to, const char* from, const char* input,
                                  qsizetype inputSize, qsizetype outputLimit) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    QByteArray output(outputLimit, Qt::Uninitialized);
    char* in = const_cast<char*>(input);
    size_t inLeft = static_cast<size_t>(inputSize);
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
    // ASCII has the same bytes in Windows-1251: most field texts need no
    // converter, and the program starts without loading one.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return text.toLatin1();
    }
    // The text goes to the converter as it is held, with no copy in between;
    // the converter refuses a lone surrogate as it refuses a character that
    // has no byte. Every Windows-1251 character is one byte and one UTF-16
    // unit, so the bytes never outnumber the units.
    return convert("WINDOWS-1251", utf16, reinterpret_cast<const char*>(text.utf16()),
                   text.size() * 2, text.size());
}

bool canHold(QStringView text) { return encode(text).has_value(); }

QString decode(const QByteArray& bytes) {
    // A character takes at most three bytes in UTF-8.
    const auto utf8 =
        convert("UTF-8", "WINDOWS-1251", bytes.constData(), bytes.size(), bytes.size() * 3 + 4);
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
