/*
 * Table tests for Recolor on Rgb values and on QRgb pixels, and for RecolorImage over whole
 * pictures. They cover each colour scheme, the orange rule and the lightening amount. The stream
 * operator lets gtest print Rgb values in failure messages.
 */
#include "ui/recolor.h"

#include <gtest/gtest.h>

#include <ostream>

// Found by argument lookup when a failure prints a colour.
static std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}

namespace {

// One row of the table: input colour, scheme, lightening amount and expected result.
struct RecolorCase {
    Rgb in;
    TColorSB scheme;
    int light;
    Rgb expected;
};

class RecolorTable : public testing::TestWithParam<RecolorCase> {};

// A failure message names the input, the scheme as a number and the lightening amount.
TEST_P(RecolorTable, GivesExpectedColour) {
    const RecolorCase& c = GetParam();
    EXPECT_EQ(Recolor(c.in, c.scheme, c.light), c.expected)
        << "in " << c.in << " scheme " << int(c.scheme) << " light " << c.light;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RecolorTable,
    testing::Values(
        // The red artwork stays as it is.
        RecolorCase{{18, 0, 0}, TColorSB::DRed, 0, {18, 0, 0}},
        RecolorCase{{200, 100, 50}, TColorSB::DRed, 0, {200, 100, 50}},
        // Channel moves, old values on the right.
        RecolorCase{{200, 100, 50}, TColorSB::DGreen, 0, {100, 200, 50}},
        RecolorCase{{200, 100, 50}, TColorSB::DBlue, 0, {50, 200, 200}},
        RecolorCase{{200, 100, 50}, TColorSB::DNavy, 0, {50, 100, 200}},
        RecolorCase{{200, 100, 50}, TColorSB::DYellow, 0, {200, 200, 50}},
        RecolorCase{{200, 100, 50}, TColorSB::DViolet, 0, {200, 100, 200}},
        // Orange: blue x 0.7, then green = new blue + 0.4 x |red - new blue|.
        RecolorCase{{200, 100, 50}, TColorSB::DOrang, 0, {200, 101, 35}},
        RecolorCase{{200, 0, 0}, TColorSB::DOrang, 0, {200, 80, 0}},
        RecolorCase{{200, 0, 5}, TColorSB::DOrang, 0, {200, 82, 4}},   // 3.5 -> 4
        RecolorCase{{200, 0, 15}, TColorSB::DOrang, 0, {200, 86, 10}}, // 10.5 -> 10
        // Orange only where red is strictly the largest channel.
        RecolorCase{{200, 200, 50}, TColorSB::DOrang, 0, {200, 200, 50}},
        RecolorCase{{100, 50, 100}, TColorSB::DOrang, 0, {100, 50, 100}},
        RecolorCase{{50, 100, 0}, TColorSB::DOrang, 0, {50, 100, 0}},
        RecolorCase{{201, 200, 200}, TColorSB::DOrang, 0, {201, 164, 140}},
        // Lightening: 27.5 -> 28 and 127.5 -> 128 (even), 28.5 -> 28 and 126.5 -> 126.
        RecolorCase{{200, 0, 0}, TColorSB::DRed, 50, {228, 128, 128}},
        RecolorCase{{198, 2, 0}, TColorSB::DRed, 50, {226, 128, 128}},
        RecolorCase{{200, 100, 50}, TColorSB::DGreen, 10, {116, 206, 70}},
        RecolorCase{{200, 0, 0}, TColorSB::DOrang, 50, {228, 168, 128}},
        RecolorCase{{0, 0, 0}, TColorSB::DNavy, 100, {255, 255, 255}},
        // Above 100 is the same as 100.
        RecolorCase{{10, 20, 30}, TColorSB::DBlue, 150, {255, 255, 255}},
        RecolorCase{{10, 20, 30}, TColorSB::DRed, 255, {255, 255, 255}}));

TEST(RecolorPixel, KeepsAlpha) {
    // Alpha passes through untouched, even alpha 0 when the colour is lightened.
    EXPECT_EQ(Recolor(qRgba(200, 0, 0, 77), TColorSB::DGreen, 0), qRgba(0, 200, 0, 77));
    EXPECT_EQ(Recolor(qRgba(200, 0, 0, 0), TColorSB::DRed, 50), qRgba(228, 128, 128, 0));
}

TEST(RecolorImage, RecoloursEveryPixelAndKeepsAlpha) {
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(200, 100, 50, 128));
    // The navy scheme moves red into blue, so (200, 0, 0) becomes (0, 0, 200).
    const QImage out = RecolorImage(picture, TColorSB::DNavy, 0);
    ASSERT_EQ(out.size(), picture.size());
    EXPECT_EQ(out.pixel(0, 0), qRgba(0, 0, 200, 255));
    EXPECT_EQ(out.pixel(1, 0), qRgba(50, 100, 200, 128));
}

TEST(RecolorImage, PremultipliedInputIsRecolouredByItsTrueColour) {
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 0, 0, 128));
    // Premultiplied storage holds red at about 100. RecolorImage must recover the true 200 before
    // recolouring, so green comes out within 1 of 200.
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb out = RecolorImage(premultiplied, TColorSB::DGreen, 0).pixel(0, 0);
    EXPECT_EQ(qAlpha(out), 128);
    EXPECT_EQ(qRed(out), 0);
    EXPECT_NEAR(qGreen(out), 200, 1);
}

} // namespace
