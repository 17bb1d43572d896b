// The canvas on a back buffer with pixel ratio 2: what it draws in pixel terms (lines, frames,
// fills, pictures, copies) is the 1x result with every pixel a 2 x 2 block, nothing blended.

#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The logical size of both buffers; at ratio 2 the back buffer holds 48 x 32 device pixels.
constexpr int W = 24;
constexpr int H = 16;

// White fill, so anything drawn differs from a fresh buffer; the device pixel ratio makes the
// canvas work in logical pixels.
QImage Buffer(qreal ratio) {
    QImage img(QSize(W, H) * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    return img;
}

// A small picture with hard edges and half-transparent pixels, at 1x.
QImage Checker() {
    // Opaque red alternates with half-transparent blue, so the picture cases test blending at hard
    // edges.
    QImage img(6, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixelColor(x, y, (x + y) % 2 ? QColor(200, 30, 30) : QColor(20, 20, 200, 128));
    return img;
}

struct DrawCase {
    std::string name;
    std::function<void(Canvas&)> draw;
};

// Makes gtest print the case name instead of the bytes of the std::function.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasAt2x : public ::testing::TestWithParam<DrawCase> {};

// The same drawing is done at 1x and at 2x, and then every logical pixel is compared.
TEST_P(CanvasAt2x, EveryPixelIsABlockOfThe1xColour) {
    QImage once = Buffer(1);
    QImage twice = Buffer(2);
    Canvas a(&once);
    Canvas b(&twice);
    GetParam().draw(a);
    GetParam().draw(b);
    // Without this check, a case that draws nothing would pass on two white buffers.
    ASSERT_NE(once, Buffer(1)) << "the case draws nothing";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // d runs over the four device pixels of one logical pixel: d = 3 at (5, 2) checks
            // device pixel (11, 5).
            for (int d = 0; d < 4; ++d)
                ASSERT_EQ(twice.pixel(2 * x + d % 2, 2 * y + d / 2), once.pixel(x, y))
                    << x << "," << y << " device " << d;
            // Pixel takes logical coordinates, so both canvases must answer alike.
            EXPECT_EQ(b.Pixel(x, y), a.Pixel(x, y)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CanvasAt2x,
    ::testing::Values(DrawCase{"FramedRectangle",
                               [](Canvas& c) {
                                   c.pen.color = Qt::black;
                                   c.brush.color = Qt::green;
                                   c.Rectangle(2, 3, 11, 9);
                               }},
                      DrawCase{"HorizontalLine",
                               [](Canvas& c) {
                                   c.pen.color = Qt::blue;
                                   c.MoveTo(1, 5);
                                   c.LineTo(20, 5);
                               }},
                      DrawCase{"SlantedLine",
                               [](Canvas& c) {
                                   c.pen.color = Qt::red;
                                   c.MoveTo(1, 1);
                                   c.LineTo(17, 12);
                               }},
                      DrawCase{"Pixels",
                               [](Canvas& c) {
                                   c.SetPixel(0, 0, Qt::black);
                                   c.SetPixel(W - 1, H - 1, QColor(10, 200, 10));
                               }},
                      DrawCase{"Fill",
                               [](Canvas& c) {
                                   c.brush.color = QColor(90, 60, 30);
                                   c.FillRect(5, 2, 19, 14);
                               }},
                      DrawCase{"PictureBlended",
                               [](Canvas& c) {
                                   c.Draw(3, 5, Checker());
                                   // Only 4 x 2 of the 6 x 4 picture falls inside the buffer.
                                   c.Draw(W - 4, H - 2, Checker()); // clipped at the corner
                               }},
                      DrawCase{"CopyFromA1xPicture",
                               [](Canvas& c) {
                                   QImage picture = Checker();
                                   Canvas source(&picture);
                                   c.CopyRect(QRect(8, 8, 4, 3), source, QRect(1, 1, 4, 3));
                               }},
                      DrawCase{"CopyWithinItself",
                               [](Canvas& c) {
                                   c.Draw(0, 0, Checker());
                                   // The source rectangle is read from what Draw has just put on
                                   // the same canvas.
                                   c.CopyRect(QRect(12, 9, 5, 4), c, QRect(1, 0, 5, 4));
                               }}),
    [](const auto& info) { return info.param.name; });

TEST(CanvasAt2xSizes, SizesAndCopiesAreInLogicalPixels) {
    QImage twice = Buffer(2);
    Canvas c(&twice);
    EXPECT_EQ(c.Width(), W);
    EXPECT_EQ(c.Height(), H);
    c.SetPixel(4, 3, Qt::red);
    const QImage part = c.Copy(QRect(4, 3, 5, 2));
    // A 5 x 2 logical rectangle at ratio 2 gives a 10 x 4 image that keeps the ratio; logical (4,
    // 3) covers part pixels (0..1, 0..1), so (1, 1) is red and (2, 0), from logical (5, 3), is
    // white.
    EXPECT_EQ(part.size(), QSize(10, 4));
    EXPECT_EQ(part.devicePixelRatio(), 2.0);
    EXPECT_EQ(part.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(part.pixelColor(2, 0), QColor(Qt::white));
    // x = W is one past the last column, so Pixel returns an invalid colour.
    EXPECT_FALSE(c.Pixel(W, 0).isValid());
}

} // namespace
