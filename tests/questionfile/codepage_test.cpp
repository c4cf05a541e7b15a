#include "questionfile/codepage.h"

#include <QSysInfo>

#include <gtest/gtest.h>
#include <iconv.h>
#include <array>
#include <vector>

namespace {

struct EncodeCase {
    const char16_t* text;
    std::optional<QByteArray> bytes;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, GivesWindows1251BytesOrNothing) {
    const EncodeCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(codepage::encode(text), c.bytes);
    EXPECT_EQ(codepage::canHold(text), c.bytes.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeTest,
    ::testing::Values(EncodeCase{u"", QByteArray()}, EncodeCase{u"abc ,.", QByteArray("abc ,.")},
                      EncodeCase{u"Ая ёЁ", QByteArray("\xC0\xFF\x20\xB8\xA8")},
                      EncodeCase{u"№€«»—", QByteArray("\xB9\x88\xAB\xBB\x97")},
                      EncodeCase{u"a\u4E2Db", std::nullopt},        // CJK
                      EncodeCase{u"\U0001F600", std::nullopt},      // emoji
                      EncodeCase{u"é", std::nullopt},               // Latin-1 but not 1251
                      EncodeCase{u"x\xD800y", std::nullopt},        // lone surrogate
                      EncodeCase{u"a\U000E0041b", std::nullopt}));  // a tag, dropped by iconv

TEST(Decode, IsTheInverseOfEncodeForEveryDefinedByte) {
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) {
            continue;  // the one byte Windows-1251 leaves undefined
        }
        const QByteArray byte(1, static_cast<char>(b));
        const QString text = codepage::decode(byte);
        ASSERT_EQ(text.size(), 1) << "byte " << b;
        EXPECT_EQ(codepage::encode(text), byte) << "byte " << b;
    }
}

TEST(FieldCharacter, RefusesControlsAndWhatTheCodePageLacks) {
    EXPECT_TRUE(codepage::isFieldCharacter(U'я'));
    EXPECT_TRUE(codepage::isFieldCharacter(U' '));
    EXPECT_TRUE(codepage::isFieldCharacter(U'€'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'\t'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'\n'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'\x7F'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'\x85'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'漢'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'\U0001F600'));
    EXPECT_TRUE(codepage::isFieldText(u"Вопрос №1"));
    EXPECT_FALSE(codepage::isFieldText(u"line\nbreak"));
    EXPECT_FALSE(codepage::isFieldText(u"smile \U0001F600"));
}

// The converter itself, one text at a time: its bytes for UTF-16 units, or
// nothing where it refuses them.
class Converter {
public:
    Converter()
        : cd_(iconv_open("WINDOWS-1251",
                         QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE")) {
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::optional<QByteArray> bytesOf(const std::vector<char16_t>& units) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units.data()));
        size_t inLeft = units.size() * 2;
        std::array<char, 16> out{};
        char* to = out.data();
        size_t outLeft = out.size();
        if (iconv(cd_, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
            return std::nullopt;
        }
        return QByteArray(out.data(), static_cast<qsizetype>(out.size() - outLeft));
    }

private:
    iconv_t cd_;
};

std::optional<QByteArray> encoded(const std::vector<char16_t>& units) {
    return codepage::encode(QStringView(units.data(), static_cast<qsizetype>(units.size())));
}

// Every UTF-16 unit alone, the lone surrogates among them, and inside a text:
// the table has the converter's byte or refuses exactly where it does.
TEST(CodePageTable, AgreesWithTheConverterOnEveryUnit) {
    Converter converter;
    int held = 0;
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const auto unit = static_cast<char16_t>(u);
        const std::optional<QByteArray> expected = converter.bytesOf({unit});
        ASSERT_EQ(encoded({unit}), expected) << "unit " << std::hex << static_cast<int>(u);
        ASSERT_EQ(encoded({u'a', unit, u'b'}), converter.bytesOf({u'a', unit, u'b'}))
            << "unit " << std::hex << static_cast<int>(u) << " inside a text";
        held += expected ? 1 : 0;
    }
    EXPECT_EQ(held, 255);  // every byte but 0x98 has a character
}

// The tag characters (U+E0000 to U+E007F), which the converter drops without
// a word: the text would reach the file changed.
bool isTag(char16_t high, char16_t low) {
    const char32_t c = QChar::surrogateToUcs4(high, low);
    return c >= 0xE0000 && c <= 0xE007F;
}

// Every surrogate pair, and a low surrogate before a high one: the code page
// holds nothing beyond the basic plane. The table refuses them all; the
// converter refuses them too, but for the tag characters, which it drops.
TEST(CodePageTable, AgreesWithTheConverterOnSurrogatePairs) {
    Converter converter;
    int dropped = 0;
    for (char16_t high = 0xD800; high <= 0xDBFF; ++high) {
        for (char16_t low = 0xDC00; low <= 0xDFFF; ++low) {
            ASSERT_EQ(encoded({high, low}), std::nullopt)
                << "pair " << std::hex << static_cast<int>(high) << " " << static_cast<int>(low);
            const std::optional<QByteArray> bytes = converter.bytesOf({high, low});
            ASSERT_EQ(bytes, isTag(high, low) ? std::optional(QByteArray()) : std::nullopt)
                << "pair " << std::hex << static_cast<int>(high) << " " << static_cast<int>(low);
            dropped += bytes ? 1 : 0;
        }
        const char16_t low = static_cast<char16_t>(0xDC00 + (high & 0x3FF));
        ASSERT_EQ(encoded({low, high}), std::nullopt);
        ASSERT_EQ(converter.bytesOf({low, high}), std::nullopt);
    }
    EXPECT_EQ(dropped, 0x80);
}

}  // namespace
