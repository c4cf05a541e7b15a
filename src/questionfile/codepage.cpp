#include "codepage.h"

#include <QSysInfo>

#include <iconv.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// The byte of every UTF-16 unit, or noByte. Each Windows-1251 byte that the
// converter decodes gives one character of the basic plane; the units it
// gives for none (the surrogates among them) have no byte. The converter
// itself would also take the tag characters beyond the basic plane and drop
// them without a word; here they are refused, as every character the file
// cannot show.
class ByteTable {
public:
    static constexpr std::int16_t noByte = -1;

    ByteTable() {
        bytes_.fill(noByte);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::optional<QByteArray> unit = convert(utf16, "WINDOWS-1251", &byte, 1, 4);
            if (unit && unit->size() == 2) {
                char16_t u = 0;
                std::memcpy(&u, unit->constData(), 2);
                bytes_[u] = static_cast<std::int16_t>(b);
            }
        }
    }

    std::int16_t byteOf(char16_t unit) const { return bytes_[unit]; }

private:
    std::array<std::int16_t, 0x10000> bytes_;
};

// Built once, when the first text beyond ASCII needs it: an ASCII text has
// the same bytes in Windows-1251, and the program starts without loading the
// converter.
const ByteTable& table() {
    static const ByteTable built;
    return built;
}

std::int16_t byteOf(char16_t unit) {
    return unit < 0x80 ? static_cast<std::int16_t>(unit) : table().byteOf(unit);
}

// The character of every byte, from the converter's own decoding of each;
// U+FFFD for a byte it decodes to none.
class CharacterTable {
public:
    CharacterTable() {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::optional<QByteArray> unit = convert(utf16, "WINDOWS-1251", &byte, 1, 4);
            characters_[b] = QChar::ReplacementCharacter;
            if (unit && unit->size() == 2) {
                std::memcpy(&characters_[b], unit->constData(), 2);
            }
        }
    }

    char16_t characterOf(unsigned char byte) const { return characters_[byte]; }

private:
    std::array<char16_t, 256> characters_;
};

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

namespace {

// The bytes of text into out; false at a unit without a byte, or at a CR or
// LF where line ends are refused. Printable ASCII, the most of most texts, is
// its own byte; the table is fetched once a text, when first needed.
template <bool lineEndsRefused>
bool encodeUnits(QStringView text, char* out) {
    const ByteTable* bytes = nullptr;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x80) {
            *out++ = static_cast<char>(unit);
            continue;
        }
        if (lineEndsRefused && (unit == u'\r' || unit == u'\n')) {
            return false;
        }
        bytes = bytes ? bytes : &table();
        const std::int16_t byte = bytes->byteOf(unit);
        if (byte == ByteTable::noByte) {
            return false;
        }
        *out++ = static_cast<char>(byte);
    }
    return true;
}

}  // namespace

bool encodeLineInto(QStringView line, char* out) { return encodeUnits<true>(line, out); }

std::optional<QByteArray> encode(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    if (!encodeUnits<false>(text, bytes.data())) {
        return std::nullopt;
    }
    return bytes;
}

bool canHold(QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return byteOf(c.unicode()) != ByteTable::noByte; });
}

QString decode(const QByteArray& bytes) {
    // A character takes at most three bytes in UTF-8.
    const auto utf8 =
        convert("UTF-8", "WINDOWS-1251", bytes.constData(), bytes.size(), bytes.size() * 3 + 4);
    return utf8 ? QString::fromUtf8(*utf8) : QString();
}

QString decodeReplacing(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const CharacterTable* characters = nullptr;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            *out++ = QLatin1Char(static_cast<char>(b));
            continue;
        }
        static const CharacterTable built;
        characters = characters ? characters : &built;
        *out++ = QChar(characters->characterOf(b));
    }
    return text;
}

bool isFieldCharacter(char32_t c) {
    if (isControl(c) || c > 0xFFFF) {
        return false;  // Windows-1251 has nothing beyond the basic plane
    }
    return byteOf(static_cast<char16_t>(c)) != ByteTable::noByte;
}

bool isFieldText(QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return isFieldCharacter(c.unicode()); });
}

}  // namespace codepage
