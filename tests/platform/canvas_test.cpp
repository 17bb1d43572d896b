/*
 * Checks Canvas drawing on white in-memory QImages by setting pen, brush or font fields, drawing
 * once and reading pixels back. Lines leave out their end point, and rectangles leave out their
 * right and bottom edges. A clear brush leaves the inside alone. Draw blends a picture by its
 * alpha, while CopyRect replaces pixels outright. An opaque brush fills the area behind text.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

namespace {

// Every pixel starts as c, white by default, so any pixel a drawing call leaves alone still reads
// back as c.
QImage Blank(int w, int h, QColor c = Qt::white) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

struct LineCase {
    QPoint from, to;
};

class LineToTest : public ::testing::TestWithParam<LineCase> {};

// The start pixel must turn red and the end pixel must stay white, and the pen then rests on the
// end point for the next LineTo.
TEST_P(LineToTest, DrawsStartButNotEndPoint) {
    QImage img = Blank(20, 20);
    Canvas c(&img);
    c.pen.color = Qt::red;
    const auto& lc = GetParam();
    c.MoveTo(lc.from.x(), lc.from.y());
    c.LineTo(lc.to.x(), lc.to.y());
    EXPECT_EQ(img.pixelColor(lc.from), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(lc.to), QColor(Qt::white));
    EXPECT_EQ(c.PenPos(), lc.to);
}

// Each axis is drawn in both directions, plus one slanted line from (1,1) to (10,7), so the
// end-exclusive rule holds whichever way a line runs.
INSTANTIATE_TEST_SUITE_P(Directions, LineToTest,
                         ::testing::Values(LineCase{{2, 5}, {12, 5}}, LineCase{{12, 5}, {2, 5}},
                                           LineCase{{4, 1}, {4, 15}}, LineCase{{4, 15}, {4, 1}},
                                           LineCase{{1, 1}, {10, 7}}));

TEST(CanvasTest, HorizontalLineCoversEveryPixelBeforeTheEnd) {
    QImage img = Blank(10, 3);
    Canvas c(&img);
    c.pen.color = Qt::blue;
    c.MoveTo(2, 1);
    c.LineTo(7, 1);
    // From (2,1) to (7,1), exactly x = 2 to 6 turn blue, which is five pixels, while x below 2 and
    // x from 7 on stay white.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(img.pixelColor(x, 1), x >= 2 && x < 7 ? QColor(Qt::blue) : QColor(Qt::white))
            << "x=" << x;
}

TEST(CanvasTest, RectangleCoversRightAndBottomEdgeExclusive) {
    QImage img = Blank(10, 10);
    Canvas c(&img);
    c.pen.color = Qt::black;
    c.brush.color = Qt::green;
    // Rectangle(2,2,6,6) outlines x and y from 2 to 5 in black, so (5,5) is the last edge pixel.
    // (3,3) lies inside and takes the green brush, and column 6 and row 6 stay white.
    c.Rectangle(2, 2, 6, 6);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(6, 6), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(6, 3), QColor(Qt::white));
}

// No pen colour is set, so the black edge at (0,5) relies on the pen's default colour.
TEST(CanvasTest, ClearBrushLeavesInsideUntouched) {
    QImage img = Blank(10, 10);
    Canvas c(&img);
    c.brush.clear = true;
    c.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::black));
}

// The background has blue 200, so a red pixel at alpha 128 of 255 gives about half of each: red
// near 128 and blue near 100, within 2. Pixel 3 lies past the 3-wide picture and must not change.
TEST(CanvasTest, DrawBlendsByAlpha) {
    QImage img = Blank(4, 1, QColor(0, 0, 200));
    QImage pic(3, 1, QImage::Format_ARGB32);
    pic.setPixelColor(0, 0, QColor(255, 0, 0, 255)); // opaque replaces
    pic.setPixelColor(1, 0, QColor(255, 0, 0, 0));   // transparent keeps background
    pic.setPixelColor(2, 0, QColor(255, 0, 0, 128)); // half mixes
    Canvas c(&img);
    c.Draw(0, 0, pic);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(1, 0), QColor(0, 0, 200));
    QColor mixed = img.pixelColor(2, 0);
    EXPECT_NEAR(mixed.red(), 128, 2);
    EXPECT_NEAR(mixed.blue(), 100, 2);
    EXPECT_EQ(img.pixelColor(3, 0), QColor(0, 0, 200));
}

// The source is transparent except one red pixel. Copying its top-left 2 x 2 square must carry the
// zero alpha into the white target, which blending would have hidden.
TEST(CanvasTest, CopyRectReplacesWithoutBlending) {
    QImage src(4, 4, QImage::Format_ARGB32_Premultiplied);
    src.fill(Qt::transparent);
    src.setPixelColor(1, 1, Qt::red);
    QImage dst = Blank(4, 4);
    Canvas from(&src), to(&dst);
    to.CopyRect(QRect(0, 0, 2, 2), from, QRect(0, 0, 2, 2));
    EXPECT_EQ(dst.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(dst.pixelColor(0, 0).alpha(), 0); // copied, not blended over white
    EXPECT_EQ(dst.pixelColor(3, 3), QColor(Qt::white));
}

// With an opaque brush, the pixel just inside the right end of "WW", one row down, is yellow. With
// a clear brush the same spot stays white, and TextHeight must exceed 10 for a height of 16.
TEST(CanvasTest, OpaqueBrushFillsTextBackground) {
    QImage img = Blank(60, 30);
    Canvas c(&img);
    c.font.family = "DejaVu Sans";
    c.font.height = 16;
    c.brush.color = Qt::yellow;
    c.TextOut(0, 0, "WW");
    EXPECT_EQ(img.pixelColor(c.TextWidth("WW") - 1, 1), QColor(Qt::yellow));
    QImage img2 = Blank(60, 30);
    Canvas t(&img2);
    t.font = c.font;
    t.brush.clear = true;
    t.TextOut(0, 0, "WW");
    EXPECT_EQ(img2.pixelColor(t.TextWidth("WW") - 1, 1), QColor(Qt::white));
    EXPECT_GT(t.TextHeight("WW"), 10);
}

} // namespace
