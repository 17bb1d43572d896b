/*
 * Checks that each piece drawn from its vector shapes by VectorPiece matches the embedded PNG of
 * the same set and number. At scale 1 the sizes must agree and no channel of any pixel may differ
 * by more than 8. At scale 2 the image must be twice as large with a device pixel ratio of 2.
 * Smoothly scaled back down, fewer than one pixel in twenty may be off by more than 48.
 */
#include "game/board_view.h"
#include "game/piece_art.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// One parameter: set 2 reads the resource named "Ni" plus the number, and any other set reads "Fi"
// plus the number.
struct PieceCase {
    int set;
    int number;
};

// Largest difference of any channel, and how many pixels differ by more than a little.
struct Difference {
    int largest = 0;
    int marked = 0;
};

// Walks the pixels of a, so b must be at least as large. Both callers make the sizes equal first,
// by an assertion or by scaling. Converting both images to ARGB32 lets qRed/qAlpha read the pixels
// the same way whatever format each image had.
Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            const int diff =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.largest = std::max(d.largest, diff);
            // A pixel counts when its worst channel is off by 49 or more.
            d.marked += diff > 48;
        }
    return d;
}

class VectorPieceTest : public ::testing::TestWithParam<PieceCase> {};

// The pieces drawn from their shapes are the embedded pictures' design: at 1x the same
// pixels, and at 2x brought down to 1x nearly so.
TEST_P(VectorPieceTest, MatchesTheEmbeddedPicture) {
    const PieceCase c = GetParam();
    const QImage embedded = PngResourceImage(
        (c.set == 2 ? QStringLiteral("Ni") : QStringLiteral("Fi")) + QString::number(c.number));
    const QImage once = VectorPiece(c.set, c.number, PiecePixels, 1.0);
    ASSERT_EQ(once.size(), embedded.size());
    EXPECT_LE(Compare(once, embedded).largest, 8);

    const QImage twice = VectorPiece(c.set, c.number, PiecePixels, 2.0);
    ASSERT_EQ(twice.size(), QSize(2 * PiecePixels, 2 * PiecePixels));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    const QImage down =
        twice.scaled(embedded.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The limit is 5% of the pixels, with integer division.
    EXPECT_LT(Compare(down, embedded).marked, PiecePixels * PiecePixels / 20);
}

// Ten cases: numbers 2 to 6 in each of sets 1 and 2.
INSTANTIATE_TEST_SUITE_P(Pieces, VectorPieceTest,
                         ::testing::Values(PieceCase{1, 2}, PieceCase{1, 3}, PieceCase{1, 4},
                                           PieceCase{1, 5}, PieceCase{1, 6}, PieceCase{2, 2},
                                           PieceCase{2, 3}, PieceCase{2, 4}, PieceCase{2, 5},
                                           PieceCase{2, 6}),
                         [](const auto& info) {
                             // The name generator gives readable test names built only of letters
                             // and digits; for example {2, 5} becomes "Set2Number5".
                             return "Set" + std::to_string(info.param.set) + "Number" +
                                    std::to_string(info.param.number);
                         });

} // namespace
