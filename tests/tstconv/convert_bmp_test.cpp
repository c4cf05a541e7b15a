/*
 * Checks the bitmap bytes that bmpOf makes from a QImage, first by header fields read at fixed
 * offsets and then by decoding the bytes with Qt's own BMP reader and comparing pixels.
 */
#include "tstconv/pictures.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// One pixel of an image and the colour its bitmap holds there.
struct BmpCase {
    const char* name;
    QImage::Format format;
    QRgb pixel;
    QRgb expected;
};

class BmpOf : public testing::TestWithParam<BmpCase> {};

quint16 word(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 dword(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

TEST_P(BmpOf, IsAnUncompressed24BitBitmapWithTransparencyOverWhite) {
    // Three pixels of 3 bytes make a row of 9 bytes, which the BMP format pads to 12, so the
    // padding of rows is tested too.
    QImage image(3, 2, GetParam().format);
    image.fill(Qt::black);
    image.setPixel(1, 1, GetParam().pixel);
    const QByteArray bmp = tstconv::bmpOf(image);
    // 54 bytes are the 14-byte file header and the 40-byte header after it; the reads below need
    // them.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(dword(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(dword(bmp, 14), 40u);  // the header of every Windows
    EXPECT_EQ(word(bmp, 28), 24);    // bits a pixel
    EXPECT_EQ(dword(bmp, 30), 0u);   // no compression
    const QImage back = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixel(1, 1), GetParam().expected);
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0));
}

// Black at alpha 128 over white leaves 255 - 128 = 127 in each channel.
INSTANTIATE_TEST_SUITE_P(
    Pixels, BmpOf,
    testing::Values(BmpCase{"opaque", QImage::Format_RGB32, qRgb(200, 10, 30), qRgb(200, 10, 30)},
                    BmpCase{"transparent", QImage::Format_ARGB32, qRgba(200, 10, 30, 0),
                            qRgb(255, 255, 255)},
                    BmpCase{"halfTransparent", QImage::Format_ARGB32, qRgba(0, 0, 0, 128),
                            qRgb(127, 127, 127)}),
    [](const testing::TestParamInfo<BmpCase>& info) { return std::string(info.param.name); });

TEST(BmpOfNothing, IsEmpty) { EXPECT_TRUE(tstconv::bmpOf(QImage()).isEmpty()); }

}  // namespace
