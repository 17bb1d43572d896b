// The gradient bands the account window's tabs are made of.

#include "club/tab_drawing.h"

#include "platform/canvas.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage White(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(PaintGradient, RowsStepEvenlyAndRoundHalvesToEven) {
    // 31 rows: row 15 lies half way, where red is 100.5 and green 101.5.
    QImage image = White(4, 31);
    Canvas canvas(&image);
    PaintGradient(QColor(100, 100, 255), QColor(101, 103, 0), 0, 0, 4, 31, canvas);
    struct Row {
        int y;
        QColor colour;
    };
    const Row rows[] = {
        {0, QColor(100, 100, 255)},  {1, QColor(100, 100, 246)}, {15, QColor(100, 102, 128)},
        {16, QColor(101, 102, 119)}, {29, QColor(101, 103, 8)},  {30, QColor(101, 103, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.y);
        EXPECT_EQ(image.pixelColor(0, row.y), row.colour);
        EXPECT_EQ(image.pixelColor(3, row.y), row.colour);
    }
}

TEST(PaintGradient, CoversLeftToRightExcludedAndTopToBottomExcluded) {
    QImage image = White(20, 50);
    Canvas canvas(&image);
    PaintGradient(QColor(255, 100, 100), QColor(255, 255, 255), 5, 10, 15, 40, canvas);
    struct Pixel {
        int x, y;
        QColor colour;
    };
    const QColor white(255, 255, 255);
    const Pixel pixels[] = {
        {5, 10, QColor(255, 100, 100)},
        {14, 39, white},
        {14, 10, QColor(255, 100, 100)},
        {15, 10, white},
        {4, 10, white},
        {5, 9, white},
        {5, 40, white},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The last row is exactly the bottom colour: one row further up shows it is the band's.
    EXPECT_EQ(image.pixelColor(14, 38), QColor(255, 250, 250));
}

TEST(PaintGradient, TabBackgroundAndItsRestoredPart) {
    QImage image = White(TabPictureWidth, TabPictureHeight);
    Canvas canvas(&image);
    PaintTabBackground(canvas);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(100, 100, 255));
    EXPECT_EQ(image.pixelColor(701, 451), QColor(100, 255, 255));
    EXPECT_EQ(image.pixelColor(350, 226), QColor(100, 178, 255)); // 100 + 155 * 226 / 451
    const QImage fresh = image.copy();

    // Something drawn over part of it, then that part restored, leaves no trace.
    const QRect part(180, 91, 24, 24);
    canvas.brush.color = Qt::red;
    canvas.FillRect(part.adjusted(-2, -2, 2, 2));
    RestoreTabBackground(part, canvas);
    EXPECT_EQ(image.copy(part), fresh.copy(part));
    EXPECT_EQ(image.pixelColor(178, 91), QColor(Qt::red));
}

} // namespace
