/*
 * Pins down the Windows-1251 conversion in both directions and the rule for characters allowed in
 * a field. A table runs encode and canHold on the same texts, so the two must agree, and a loop
 * takes single bytes through decode and back.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    const char16_t* text;
    // No value means the text is refused as a whole, even for one bad character in the middle.
    // Empty text is not refused: it gives an empty array, which differs from no value.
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
                      EncodeCase{u"a\u4E2Db", std::nullopt},    // CJK
                      EncodeCase{u"\U0001F600", std::nullopt},  // emoji
                      EncodeCase{u"é", std::nullopt},           // Latin-1 but not 1251
                      EncodeCase{u"x\xD800y", std::nullopt}));  // lone surrogate

TEST(Decode, IsTheInverseOfEncodeForEveryDefinedByte) {
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) {
            continue;  // the one byte Windows-1251 leaves undefined
        }
        // Built from a count and a fill character, so byte 0 too gives an array of length 1.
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
    // The argument is a code point, not a byte: U+0085 is a control character, while byte 0x85
    // stands for the ellipsis U+2026.
    EXPECT_FALSE(codepage::isFieldCharacter(U'\x85'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'漢'));
    EXPECT_FALSE(codepage::isFieldCharacter(U'\U0001F600'));
    EXPECT_TRUE(codepage::isFieldText(u"Вопрос №1"));
    EXPECT_FALSE(codepage::isFieldText(u"line\nbreak"));
    EXPECT_FALSE(codepage::isFieldText(u"smile \U0001F600"));
}

}  // namespace
