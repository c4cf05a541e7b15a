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

// The character of every byte, from the converter's own decoding of each;
// noCharacter for a byte it decodes to none (0x98). The one table of the code
// page: the bytes of the characters are read from it, and so is every text.
class CharacterTable {
public:
    static constexpr char16_t noCharacter = 0xFFFF;  // a noncharacter: no byte decodes to it

    CharacterTable() {
        iconv_t cd = iconv_open(utf16, "WINDOWS-1251");
        for (int b = 0; b < 256; ++b) {
            characters_[b] = noCharacter;
            char byte = static_cast<char>(b);
            std::array<char, 4> unit{};
            char* in = &byte;
            size_t inLeft = 1;
            char* out = unit.data();
            size_t outLeft = unit.size();
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                unit.size() - outLeft == 2) {
                std::memcpy(&characters_[b], unit.data(), 2);
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd);
        }
    }

    char16_t characterOf(unsigned char byte) const { return characters_[byte]; }

private:
    std::array<char16_t, 256> characters_;
};

// Built once, when the first text beyond ASCII needs it: an ASCII text has
// the same bytes in Windows-1251, and the program starts without loading the
// converter.
const CharacterTable& characterTable() {
    static const CharacterTable built;
    return built;
}

// The byte of every UTF-16 unit, or noByte: the character table read the
// other way. The units it gives for no byte (the surrogates among them) have
// no byte. The converter itself would also take the tag characters beyond the
// basic plane and drop them without a word; here they are refused, as every
// character the file cannot show.
class ByteTable {
public:
    static constexpr std::int16_t noByte = -1;

    explicit ByteTable(const CharacterTable& characters) {
        bytes_.fill(noByte);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = characters.characterOf(static_cast<unsigned char>(b));
            if (c != CharacterTable::noCharacter) {
                bytes_[c] = static_cast<std::int16_t>(b);
            }
        }
    }

    std::int16_t byteOf(char16_t unit) const { return bytes_[unit]; }

private:
    std::array<std::int16_t, 0x10000> bytes_;
};

const ByteTable& table() {
    static const ByteTable built(characterTable());
    return built;
}

std::int16_t byteOf(char16_t unit) {
    return unit < 0x80 ? static_cast<std::int16_t>(unit) : table().byteOf(unit);
}

// The text of bytes, each byte without a character given as replacement;
// false when there was one and replacement is noCharacter.
bool decodeInto(QByteArrayView bytes, QChar* out, char16_t replacement) {
    const CharacterTable* characters = nullptr;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            *out++ = QLatin1Char(static_cast<char>(b));
            continue;
        }
        characters = characters ? characters : &characterTable();
        const char16_t c = characters->characterOf(b);
        if (c == CharacterTable::noCharacter && replacement == CharacterTable::noCharacter) {
            return false;
        }
        *out++ = QChar(c == CharacterTable::noCharacter ? replacement : c);
    }
    return true;
}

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
    QString text(bytes.size(), Qt::Uninitialized);
    return decodeInto(bytes, text.data(), CharacterTable::noCharacter) ? text : QString();
}

QString decodeReplacing(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    decodeInto(bytes, text.data(), QChar::ReplacementCharacter);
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

bool isLineBreak(char32_t c) {
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QList<char32_t> refusedCharacters(QStringView text, const std::function<bool(char32_t)>& accepted) {
    QList<char32_t> refused;
    // Most texts are taken whole: those are looked at unit by unit, without a copy.
    if (std::all_of(text.begin(), text.end(),
                    [&](QChar c) { return !c.isSurrogate() && accepted(c.unicode()); })) {
        return refused;
    }
    for (const char32_t c : text.toUcs4()) {
        if (!accepted(c) && !refused.contains(c)) {
            refused.append(c);
        }
    }
    return refused;
}

}  // namespace codepage
