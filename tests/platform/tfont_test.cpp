// The form definition's fonts: asked for by their designed names, drawn in
// the free fonts that stand for them.
#include "platform/tfont.h"

#include "questionfile/codepage.h"
#include "support/fonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct DesignedFamily {
    const char* name;
    QStringList standIns;  // in the order of preference
};

void PrintTo(const DesignedFamily& family, std::ostream* out) { *out << family.name; }

// A character that the Liberation fonts, the stand-ins here, lack and that
// another of the system's fonts (DejaVu Sans) draws: a chess king.
constexpr char32_t notInAnyStandIn = 0x2654;

class DesignFontTest : public ::testing::TestWithParam<DesignedFamily> {
protected:
    QFont font() const { return designFont(QString::fromLatin1(GetParam().name), 11); }
};

TEST_P(DesignFontTest, AsksForTheDesignedFamilyAndDrawsInItsStandIn) {
    EXPECT_EQ(font().family().toStdString(), GetParam().name);
    EXPECT_EQ(font().pixelSize(), 11);
    EXPECT_EQ(QFontInfo(font()).family().toStdString(),
              firstInstalled(GetParam().standIns).toStdString());
    EXPECT_EQ(QFontInfo(font()).pixelSize(), 11);
}

// The form's fonts take no character from another font, so the stand-in
// itself must draw every character a field can hold.
TEST_P(DesignFontTest, DrawsEveryFieldCharacterItselfAndNoOther) {
    const QFontMetrics metrics(font());
    for (int byte = 0x20; byte < 0x100; ++byte) {
        const QString text = codepage::decode(QByteArray(1, static_cast<char>(byte)));
        if (text.size() != 1 || !codepage::isFieldCharacter(text.at(0).unicode())) {
            continue;
        }
        EXPECT_TRUE(metrics.inFont(text.at(0)))
            << "U+" << std::hex << int{text.at(0).unicode()} << " from byte " << byte;
    }
    EXPECT_FALSE(metrics.inFontUcs4(notInAnyStandIn)) << "a character merged in from another font";
}

// The font for texts of any character: the stand-in the designed font
// resolves to, which takes a character it lacks from another font.
TEST_P(DesignFontTest, ItsStandInFontIsTheSameFamilyAndDrawsAnyCharacter) {
    const QFont standIn = standInFont(font());
    EXPECT_EQ(QFontInfo(standIn).family().toStdString(), QFontInfo(font()).family().toStdString());
    EXPECT_EQ(standIn.pixelSize(), 11);
    EXPECT_TRUE(QFontMetrics(standIn).inFontUcs4(notInAnyStandIn));
}

INSTANTIATE_TEST_SUITE_P(
    Families, DesignFontTest,
    ::testing::Values(DesignedFamily{"MS Sans Serif",
                                     {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                      QStringLiteral("DejaVu Sans")}},
                      DesignedFamily{"Georgia",
                                     {QStringLiteral("Gelasio"), QStringLiteral("Liberation Serif"),
                                      QStringLiteral("DejaVu Serif")}}),
    [](const ::testing::TestParamInfo<DesignedFamily>& info) {
        return info.index == 0 ? std::string("SansSerif") : std::string("Georgia");
    });

}  // namespace
