/*
 * Tests of the board view, made by reading the pixels the form's pictures show after the view or
 * the board control is driven: the board, the score counter, the clock and the free-cells scroll.
 * Expected pixels come from the same PNG resources the view draws with, so the tests check
 * placement, sizes and timing rather than the art itself. DigitAt turns a counter's pixels back
 * into digits by matching 12 x 17 slices of a digit strip. ScoreShown, ClockShown and DotsColour
 * build on it to read a counter as text or a colour.
 */
#include "window_fixture.h"

#include "ui/media.h"

#include <QPainter>

namespace {

// The digit 0..9 a counter shows at (x, 23), or -1 when the pixels match none.
int DigitAt(const QImage& counter, int x, const QString& strip) {
    // The strip holds the ten digits side by side, 12 pixels wide each, so digit d starts at x = d
    // * 12. Both images get one format before they are compared.
    const QImage digits = PngResourceImage(strip).convertToFormat(QImage::Format_RGB32);
    const QImage shown = counter.copy(x, 23, 12, 17).convertToFormat(QImage::Format_RGB32);
    // The first exact match wins. A partly drawn or shifted digit matches nothing and gives -1.
    for (int d = 0; d <= 9; ++d)
        if (digits.copy(d * 12, 0, 12, 17) == shown)
            return d;
    return -1;
}

// Six digit places, 15 pixels apart from x = 16. A digit that matches nothing becomes '?', so a
// failed test shows where the counter went wrong.
std::string ScoreShown(const TForm1& form) {
    std::string text;
    for (int x : {16, 31, 46, 61, 76, 91}) {
        const int d = DigitAt(form.ImageG()->Picture(), x, QStringLiteral("DigitsG"));
        text += d < 0 ? '?' : char('0' + d);
    }
    return text;
}

// The wider gaps between x = 16 and 39 and between 54 and 76 hold the colons. A colon goes in
// before digits 1 and 3, so 3725 seconds reads "1:02:05".
std::string ClockShown(const TForm1& form) {
    std::string text;
    const int xs[] = {16, 39, 54, 76, 91};
    for (int i = 0; i < 5; ++i) {
        const int d = DigitAt(form.ImageR()->Picture(), xs[i], QStringLiteral("DigitsR"));
        if (i == 1 || i == 3)
            text += ':';
        text += d < 0 ? '?' : char('0' + d);
    }
    return text;
}

// The colour of the four 2 x 2 colon dots, or an invalid colour when they differ.
QColor DotsColour(const TForm1& form) {
    // There are two dots on each of two colons, each dot 2 x 2 pixels, so 16 pixels are checked
    // against the first one.
    const QImage& clock = form.ImageR()->Picture();
    const QColor first = clock.pixelColor(33, 27);
    for (QPoint dot : {QPoint(33, 27), QPoint(33, 34), QPoint(70, 27), QPoint(70, 34)})
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                if (clock.pixelColor(dot + QPoint(dx, dy)) != first)
                    return QColor();
    return first;
}

using BoardViewTest = WindowTest;

// The cells are copied in the resource's format so that only pixels are compared. Light falls
// where column plus row is even: (1,1) and (8,8) are light, (2,1) and (1,2) are dark. The last
// cell starts at (301, 301) and is 40 pixels square.
TEST_F(BoardViewTest, CellsAlternateLightAndDark) {
    const QImage light = PngResourceImage(QStringLiteral("CellLight"));
    const QImage dark = PngResourceImage(QStringLiteral("CellDark"));
    ASSERT_NE(light, dark);
    auto cell = [&](int col, int row) {
        return form->Image1()->Picture().copy(CellRect(col, row)).convertToFormat(light.format());
    };
    EXPECT_EQ(cell(1, 1), light);
    EXPECT_EQ(cell(2, 1), dark);
    EXPECT_EQ(cell(1, 2), dark);
    EXPECT_EQ(cell(8, 8), light);
    EXPECT_EQ(CellRect(8, 8), QRect(301, 301, 40, 40));
}

// Set 1 uses the "Fi" pictures and set 2 the "Ni" ones. Only fully opaque pixels are compared,
// because partly transparent ones blend with the cell below. At least 400 of them must match, so a
// nearly empty picture cannot pass.
TEST_F(BoardViewTest, PiecesOfEitherSetSitFourPixelsInsideTheCell) {
    for (int set : {1, 2}) {
        const QImage picture =
            PngResourceImage((set == 1 ? QStringLiteral("Fi") : QStringLiteral("Ni")) + "5");
        form->BoardControl().Game().PieceSet = static_cast<std::uint8_t>(set);
        // The cell is cleared first, so pixels left by the other set's piece cannot make the
        // comparison pass or fail.
        form->BoardControl().View().DrawEmptyCell(6, 3);
        form->BoardControl().View().DrawPieceAt(6, 3, 5);
        const QImage& board = form->Image1()->Picture();
        // Opaque pixels of the picture show unchanged at cell origin + (4, 4).
        int compared = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(picture.pixel(x, y)) == 255) {
                    ASSERT_EQ(
                        board.pixel(CellOrigin(6, 3).x() + 4 + x, CellOrigin(6, 3).y() + 4 + y),
                        picture.pixel(x, y))
                        << "set " << set << " at " << x << "," << y;
                    ++compared;
                }
        EXPECT_GT(compared, 400);
    }
}

// The margins shrink from 7 to 0, then grow to 8 and 10 and drop back to 4. Each drawing must
// erase the last one, or the changed box would spill outside the new bounds. For margin 7 the
// piece must fit in 18 x 18 at origin + (11, 11), be at least 14 wide and be centred within one
// pixel.
TEST_F(BoardViewTest, ShrunkPiecesStayInsideTheirMarginAndLeaveNoRemains) {
    for (int margin : {7, 6, 5, 4, 3, 2, 1, 0, 8, 10, 4}) {
        form->BoardControl().View().DrawPieceSized(3, 5, 4, margin);
        const QRect box = ChangedBox(form->Image1()->Picture(), emptyBoard, CellRect(3, 5));
        const QRect inner(CellOrigin(3, 5) + QPoint(4 + margin, 4 + margin),
                          QSize(32 - 2 * margin, 32 - 2 * margin));
        EXPECT_TRUE(inner.contains(box)) << "margin " << margin;
        EXPECT_GE(box.width(), 32 - 2 * margin - 4) << "margin " << margin;
        EXPECT_NEAR(box.center().x(), inner.center().x(), 1) << "margin " << margin;
    }
}

// The piece at (4, 4) is selected by a click. Each Timer1Timer tick then redraws it at the next
// margin, 2, 4, 2, 0 and back to 2, so the size cycles through four steps.
TEST_F(BoardViewTest, PulseCyclesThroughFourSizes) {
    SetBoard({{4, 4, 6}});
    Click(4, 4);
    const int margins[] = {2, 4, 2, 0, 2};
    for (int margin : margins) {
        form->BoardControl().Timer1Timer();
        const QRect box = ChangedBox(form->Image1()->Picture(), emptyBoard, CellRect(4, 4));
        const QRect inner(CellOrigin(4, 4) + QPoint(4 + margin, 4 + margin),
                          QSize(32 - 2 * margin, 32 - 2 * margin));
        EXPECT_TRUE(inner.contains(box)) << "margin " << margin;
        EXPECT_GE(box.width(), 32 - 2 * margin - 4) << "margin " << margin;
    }
    EXPECT_EQ(form->BoardControl().BlinkPhase(), 2);
}

// Position 1 is the leftmost place: positions 1..6 given 3..8 read "345678".
TEST_F(BoardViewTest, ScoreDigitsGoToTheirPositions) {
    for (int position = 1; position <= 6; ++position)
        form->BoardControl().View().ShowScoreDigit(position, position + 2);
    EXPECT_EQ(ScoreShown(*form), "345678");
}

// The first count runs with no observer set. In the second, the pause observer runs after each new
// value is drawn, so it sees 8 through 12, one 200 ms pause each.
TEST_F(BoardViewTest, ScoreCountsUpOnePointAtATime) {
    EXPECT_EQ(ScoreShown(*form), "000000");
    form->BoardControl().View().CountScoreUp(7);
    EXPECT_EQ(ScoreShown(*form), "000007");

    std::vector<std::string> shown;
    SetPauseObserver([&](int ms) {
        EXPECT_EQ(ms, 200);
        shown.push_back(ScoreShown(*form));
    });
    form->BoardControl().View().CountScoreUp(12);
    EXPECT_EQ(shown, (std::vector<std::string>{"000008", "000009", "000010", "000011", "000012"}));
    EXPECT_EQ(form->BoardControl().Game().ShownScore, 12);
}

// The display stops at six nines, while the game still keeps the full value it was counted up to.
TEST_F(BoardViewTest, ScoreStopsAtTheLargestItCanShow) {
    form->BoardControl().Game().ShownScore = 999998;
    form->BoardControl().View().CountScoreUp(1000001);
    EXPECT_EQ(ScoreShown(*form), "999999");
    EXPECT_EQ(form->BoardControl().Game().ShownScore, 1000001);
}

// 3725 seconds is 1 h 2 min 5 s. Anything past 35999 (9:59:59) shows the largest time.
TEST_F(BoardViewTest, ClockReadsHoursMinutesSeconds) {
    const std::pair<int, std::string> cases[] = {
        {0, "0:00:00"},    {59, "0:00:59"},    {60, "0:01:00"},
        {3725, "1:02:05"}, {35999, "9:59:59"}, {40000, "9:59:59"},
    };
    for (const auto& [seconds, text] : cases) {
        form->BoardControl().View().ShowClock(seconds);
        EXPECT_EQ(ClockShown(*form), text) << seconds;
    }
}

// ShowClock(1234) shows 20 min 34 s, and a new game leaves that on show until the first whole
// second. Each Timer2Timer tick adds half a second. The half-second tick turns the dots black and
// leaves the digits alone. The whole-second tick redraws the time with red dots. So 2 + 117 = 119
// ticks give 59.5 s, and the 120th gives 0:01:00 in red.
TEST_F(BoardViewTest, ColonShowsRedForTheHalfSecondAfterEachWholeSecond) {
    Rng::Script({0, DrawFor(1, 1), 0, DrawFor(3, 3), 1, DrawFor(5, 6), 2, DrawFor(8, 2), 3});
    form->BoardControl().View().ShowClock(1234);
    form->BoardControl().StartNewGame();
    EXPECT_EQ(ClockShown(*form), "0:20:34"); // a new game keeps the old time on show

    form->BoardControl().Timer2Timer();
    EXPECT_EQ(DotsColour(*form), QColor(0, 0, 0));
    EXPECT_EQ(ClockShown(*form), "0:20:34");
    form->BoardControl().Timer2Timer();
    EXPECT_EQ(DotsColour(*form), QColor(255, 0, 0));
    EXPECT_EQ(ClockShown(*form), "0:00:01");

    for (int i = 0; i < 117; ++i)
        form->BoardControl().Timer2Timer();
    EXPECT_DOUBLE_EQ(form->BoardControl().ElapsedTime(), 59.5);
    EXPECT_EQ(ClockShown(*form), "0:00:59");
    EXPECT_EQ(DotsColour(*form), QColor(0, 0, 0));
    form->BoardControl().Timer2Timer();
    EXPECT_EQ(ClockShown(*form), "0:01:00");
    EXPECT_EQ(DotsColour(*form), QColor(255, 0, 0));
}

// The free-cells scroll composed independently: background, scroll, digits.
QImage ExpectedFreeCells(const std::vector<std::pair<QPoint, int>>& digits) {
    // Built the same way the scroll should be: the main background's 150 x 100 area at (540, 80),
    // the "Svitok2" scroll, then one "N<digit>" picture at each given point.
    QImage expected(150, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&expected);
    painter.drawImage(QPoint(0, 0), MainBackground(), QRect(540, 80, 150, 100));
    painter.drawImage(0, 0, PngResourceImage(QStringLiteral("Svitok2")));
    for (const auto& [at, digit] : digits)
        painter.drawImage(at, PngResourceImage(QStringLiteral("N%1").arg(digit)));
    return expected;
}

// Takes the largest red, green or blue difference over all pixels. Alpha is ignored, and b is read
// at a's size.
int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Two digits sit at x = 33 and 77, and a single digit is centred at 55, zero included. A tolerance
// of 2 allows for blending. The difference of over 50 from the bare scroll shows the digits were
// really drawn.
TEST_F(BoardViewTest, FreeCellsShowOneCentredDigitOrTwo) {
    const struct {
        int n;
        std::vector<std::pair<QPoint, int>> digits;
    } cases[] = {
        {64, {{{33, 26}, 6}, {{77, 26}, 4}}},
        {10, {{{33, 26}, 1}, {{77, 26}, 0}}},
        {9, {{{55, 26}, 9}}},
        {0, {{{55, 26}, 0}}},
    };
    for (const auto& c : cases) {
        form->BoardControl().View().ShowFreeCells(c.n);
        EXPECT_LE(LargestDifference(form->ImLost()->Picture(), ExpectedFreeCells(c.digits)), 2)
            << c.n;
        EXPECT_GT(LargestDifference(form->ImLost()->Picture(), ExpectedFreeCells({})), 50) << c.n;
    }
    EXPECT_EQ(form->ImLost()->Hint(), "Available cells");
}

// The counters are drawn from the game state after the move. The scroll reads 63, not the 61 set
// just before, and the score reads 2.
TEST_F(BoardViewTest, CountersFollowTheGame) {
    SetBoard({{1, 1, 2}, {3, 2, 2}, {8, 8, 6}});
    form->BoardControl().View().ShowFreeCells(61);
    Click(3, 2);
    Click(2, 2);
    EXPECT_EQ(ScoreShown(*form), "000002");
    EXPECT_LE(LargestDifference(form->ImLost()->Picture(),
                                ExpectedFreeCells({{{33, 26}, 6}, {{77, 26}, 3}})),
              2);
}

// The first scripted draw picks the picture set: 0 gives "Fi" and 1 gives "Ni". The two pictures
// must differ, or the centre pixel could not tell the sets apart.
TEST_F(BoardViewTest, TwoGamesMayUseDifferentPictureSets) {
    const QImage fi = PngResourceImage(QStringLiteral("Fi2"));
    const QImage ni = PngResourceImage(QStringLiteral("Ni2"));
    ASSERT_NE(fi, ni);
    for (int setDraw : {0, 1}) {
        Rng::Script(
            {setDraw, DrawFor(4, 4), 0, DrawFor(1, 8), 1, DrawFor(6, 1), 2, DrawFor(8, 6), 3});
        form->BoardControl().StartNewGame();
        const QImage& picture = setDraw == 0 ? fi : ni;
        const QPoint origin = CellOrigin(4, 4) + QPoint(4, 4);
        EXPECT_EQ(form->Image1()->Picture().pixel(origin + QPoint(16, 16)), picture.pixel(16, 16));
    }
}

} // namespace
