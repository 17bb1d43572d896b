/*
 * Draws the game board, its pieces and the three counters onto the main window's picture boxes.
 * Cell geometry comes from the header's constants and the piece set from the shared GameState.
 * Decoded pictures go into one cache keyed by name, and scaled variants are keyed by name plus the
 * board's pixel ratio, so a change of ratio adds entries instead of replacing them. The slide and
 * the score count-up draw every frame themselves and block with Pause between frames. CountScoreUp
 * relies on ShowScoreZeros having drawn the six zeros first.
 */
#include "game/board_view.h"

#include "game/piece_art.h"
#include "platform/canvas.h"
#include "platform/pacing.h"
#include "platform/picture_box.h"
#include "ui/media.h"
#include "ui/words.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Each call decodes the resource again, which is why the view keeps its own caches.
QImage PngImage(const QString& name) {
    return LoadPngResource(name).ToImage();
}

} // namespace

bool CellAtPoint(int x, int y, int& col, int& row) {
    // The point is rejected before dividing because integer division truncates toward zero: x = 5
    // would give (5 - 21) / 40 = 0, and so column 1 instead of the frame.
    if (x < GridOrigin || y < GridOrigin)
        return false;
    // Example: x = 106 gives (106 - 21) / 40 + 1 = 2 + 1 = 3, the third column, whose left edge is
    // at 21 + 2 * 40 = 101.
    col = (x - GridOrigin) / CellPixels + 1;
    row = (y - GridOrigin) / CellPixels + 1;
    // A point past the last cell yields a column or row above BoardSize and is refused here.
    return col <= BoardSize && row <= BoardSize;
}

CellFrame::CellFrame(QWidget* board) : QWidget(board) {
    // The frame never takes keyboard focus, and it starts hidden at exactly one cell's size.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(CellPixels, CellPixels);
    hide();
}

void CellFrame::MoveToCell(int col, int row) {
    move(CellOrigin(col, row));
}

void CellFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Gold on a dark rim, so it reads on the light and the dark wood and over every piece.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Both strokes use the same rect, inset 2 px from the widget. The 4 px dark pen reaches out 2
    // px to the edge, and the 2 px gold pen on top leaves 1 px of dark showing on each side.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 20, 4, 200), 4.0));
    p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 5, 5);
    p.setPen(QPen(QColor(255, 212, 72), 2.0));
    p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 5, 5);
}

ClockDigits ClockDigitsOf(int seconds) {
    // The clamp to 0..9:59:59 keeps hours to a single digit and shows negative times as zero.
    const int t = std::clamp(seconds, 0, MaxShownSeconds);
    // Hours are taken out separately, so minutes wrap at 60. Example: 3725 s gives 1 hour, 62 % 60
    // = 2 minutes and 5 seconds, so the digits are {1, 0, 2, 0, 5}.
    const int minutes = (t / 60) % 60;
    const int secs = t % 60;
    return {t / 3600, minutes / 10, minutes % 10, secs / 10, secs % 10};
}

BoardView::BoardView(GameState& state, const BoardControls& controls)
    : state_(state), controls_(controls), digitsG_(PngImage(QStringLiteral("DigitsG"))),
      digitsR_(PngImage(QStringLiteral("DigitsR"))) {}

const QImage& BoardView::Picture(const QString& name) {
    // The picture is decoded on first use only. std::map keeps element addresses stable across
    // later inserts, so the references returned stay valid while the view lives.
    auto it = pictures_.find(name);
    if (it == pictures_.end())
        it = pictures_.emplace(name, PngImage(name)).first;
    return it->second;
}

const QImage& BoardView::PiecePicture(int piece, int set) {
    // Set 2 uses the "Ni" pictures and any other set the "Fi" ones, so piece 5 of set 2 is "Ni5".
    const QString name =
        (set == 2 ? QStringLiteral("Ni") : QStringLiteral("Fi")) + QString::number(piece);
    const qreal ratio = controls_.Image1->PictureRatio();
    // At ratio 1 the PNG is used as is. Otherwise the key carries the ratio, e.g. "Ni5@2", so each
    // ratio seen gets its own rendered copy.
    if (ratio == 1.0)
        return Picture(name);
    // Above 1x the pieces are drawn from their shapes, as sharp as the screen allows.
    const QString key = name + QLatin1Char('@') + QString::number(ratio);
    auto it = pictures_.find(key);
    if (it == pictures_.end())
        it = pictures_.emplace(key, VectorPiece(set, piece, PiecePixels, ratio)).first;
    return it->second;
}

const QImage& BoardView::CellPicture(bool light) {
    const QString name = light ? QStringLiteral("CellLight") : QStringLiteral("CellDark");
    const qreal ratio = controls_.Image1->PictureRatio();
    const QString key = name + QLatin1Char('@') + QString::number(ratio);
    auto it = pictures_.find(key);
    if (it == pictures_.end())
        it = pictures_.emplace(key, PictureAtRatio(Picture(name), ratio)).first;
    return it->second;
}

void BoardView::DrawEmptyCell(int col, int row) {
    const QPoint origin = CellOrigin(col, row);
    // An even col + row picks light wood, so cell (1, 1) is light and (1, 2) dark, which gives the
    // checkerboard.
    controls_.Image1->GetCanvas().Draw(origin.x(), origin.y(), CellPicture((col + row) % 2 == 0));
    controls_.Image1->update();
}

void BoardView::DrawPiece(int piece, int set, int x, int y, int mode, int right, int bottom,
                          Canvas& canvas) {
    const QImage& picture = PiecePicture(piece, set);
    // Mode 0 ignores right and bottom. Any other mode stretches the picture into the rectangle
    // they close.
    if (mode == 0)
        canvas.Draw(x, y, picture);
    else
        canvas.StretchDraw(QRect(x, y, right - x, bottom - y), picture);
}

void BoardView::DrawPieceAt(int col, int row, int piece) {
    const QPoint origin = CellOrigin(col, row);
    // The offset of 4 centres the 32 px piece in the 40 px cell: (40 - 32) / 2 = 4.
    DrawPiece(piece, state_.PieceSet, origin.x() + 4, origin.y() + 4, 0, 0, 0,
              controls_.Image1->GetCanvas());
    controls_.Image1->Refresh();
}

void BoardView::SlidePiece(int fromCol, int fromRow, int toCol, int toRow, int piece) {
    // The strip holds the empty path with both end cells; the piece slides over a copy of it.
    const int minCol = std::min(toCol, fromCol);
    const int maxCol = std::max(toCol, fromCol);
    const int minRow = std::min(toRow, fromRow);
    const int maxRow = std::max(toRow, fromRow);
    const QPoint origin = CellOrigin(minCol, minRow);
    const QRect stripRect(origin.x(), origin.y(), (maxCol - minCol) * CellPixels + CellPixels,
                          (maxRow - minRow) * CellPixels + CellPixels);
    PictureBox& boardImage = *controls_.Image1;
    Canvas& board = boardImage.GetCanvas();
    // The strip is copied once, before any frame. Each frame starts from this copy, which erases
    // the piece drawn in the frame before.
    const QImage strip = board.Copy(stripRect);
    QImage frame = strip;
    Canvas frameCanvas(&frame);

    const bool alongRow = toRow == fromRow;
    // far is the last piece offset inside the strip, 4 px into the end cell. Example: col 2 to col
    // 5 gives a 160 px strip and far = 160 - 36 = 124, which is the end cell's offset of 120 plus
    // 4.
    const int far = (alongRow ? stripRect.width() : stripRect.height()) - (CellPixels - 4);
    const bool forward = alongRow ? toCol > fromCol : toRow > fromRow;
    // A forward move runs offsets from 4 up to far, a backward one from far down to 4. That makes
    // frames = far - 3, 121 in the example, one pixel apart.
    const int first = forward ? 4 : far;
    const int step = forward ? 1 : -1;
    const int frames = far - 4 + 1;
    for (int i = 0, p = first; i < frames; ++i, p += step) {
        frame = strip;
        frameCanvas.SetImage(&frame);
        // Only the coordinate along the move changes; the other stays at the 4 px inset.
        if (alongRow)
            DrawPiece(piece, state_.PieceSet, p, 4, 0, 0, 0, frameCanvas);
        else
            DrawPiece(piece, state_.PieceSet, 4, p, 0, 0, 0, frameCanvas);
        // Each frame is copied onto the board at the strip's place and refreshed before the pause,
        // so the motion shows while this call blocks.
        board.CopyRect(stripRect, frameCanvas, QRect(QPoint(0, 0), stripRect.size()));
        boardImage.Refresh();
        Pause(1);
    }
    DrawEmptyCell(toCol, toRow); // the last frame's piece is not blended twice
    DrawPieceAt(toCol, toRow, piece);
}

void BoardView::DrawPieceSized(int col, int row, int piece, int margin) {
    // The cell is cleared first, so a smaller piece drawn now does not leave the edges of a larger
    // earlier one.
    DrawEmptyCell(col, row);
    const QPoint origin = CellOrigin(col, row);
    // margin is taken off each side of the 32 px piece box. Margin 4 draws a 24 x 24 piece from
    // origin + 8 to origin + 32, centred in the cell.
    const int left = origin.x() + 4 + margin;
    const int top = origin.y() + 4 + margin;
    const int right = origin.x() + 4 + PiecePixels - margin;
    const int bottom = origin.y() + 4 + PiecePixels - margin;
    DrawPiece(piece, state_.PieceSet, left, top, 1, right, bottom, controls_.Image1->GetCanvas());
    controls_.Image1->update();
}

void BoardView::DrawDigit(PictureBox& image, const QImage& strip, int x, int digit) {
    Canvas& canvas = image.GetCanvas();
    // Canvas takes a non-const image; here the strip serves only as the copy source.
    Canvas source(const_cast<QImage*>(&strip));
    // Digit d sits at d * 12 in the strip, so digit 7 is copied from x = 84 to 96 into the slot at
    // DigitTop.
    canvas.CopyRect(QRect(x, DigitTop, DigitWidth, DigitHeight), source,
                    QRect(digit * DigitWidth, 0, DigitWidth, DigitHeight));
    image.update();
}

void BoardView::ShowScoreDigit(int position, int digit) {
    DrawDigit(*controls_.ImageG, digitsG_, ScoreDigitX[position - 1], digit);
}

void BoardView::ShowScoreZeros() {
    for (int position = 1; position <= 6; ++position)
        ShowScoreDigit(position, 0);
    controls_.ImageG->Refresh();
}

void BoardView::CountScoreUp(int newScore) {
    // The count goes up one value per 200 ms pause, so a gain of 50 points takes about 10 seconds.
    // A newScore not above ShownScore draws nothing.
    for (int v = state_.ShownScore + 1; v <= newScore; ++v) {
        // Positions left of the number keep what they show: zeros since the new game.
        int shown = std::min(v, MaxShownScore);
        // Digits are written from the rightmost position, and the loop stops once the remaining
        // value is 0. For 305, positions 6, 5 and 4 get 5, 0 and 3.
        for (int position = 6; position >= 1 && shown > 0; --position) {
            ShowScoreDigit(position, shown % 10);
            shown /= 10;
        }
        controls_.ImageG->Refresh();
        Pause(200);
    }
    // max keeps ShownScore from going down when a lower score is passed.
    state_.ShownScore = std::max(state_.ShownScore, newScore);
}

void BoardView::ShowClockDigit(int position, int digit) {
    DrawDigit(*controls_.ImageR, digitsR_, ClockDigitX[position - 1], digit);
}

void BoardView::ShowClock(int seconds) {
    // Positions 1..5 are hours, tens of minutes, minutes, tens of seconds and seconds.
    const ClockDigits d = ClockDigitsOf(seconds);
    ShowClockDigit(1, d.hours);
    ShowClockDigit(2, d.minutesTens);
    ShowClockDigit(3, d.minutes);
    ShowClockDigit(4, d.secondsTens);
    ShowClockDigit(5, d.seconds);
    controls_.ImageR->Refresh();
}

void BoardView::ShowClockDots(bool red) {
    Canvas& canvas = controls_.ImageR->GetCanvas();
    // The brush is made solid in the pen colour, so each dot comes out as a filled red or black
    // square.
    canvas.pen.color = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
    canvas.brush.clear = false;
    canvas.brush.color = canvas.pen.color;
    for (QPoint dot : ClockDots)
        canvas.Rectangle(dot.x(), dot.y(), dot.x() + 2, dot.y() + 2);
    controls_.ImageR->update();
}

void BoardView::RefreshClock() {
    controls_.ImageR->Refresh();
}

void BoardView::ShowFreeCells(int n) {
    PictureBox& image = *controls_.ImLost;
    // The scroll is redrawn over the window background each time, which wipes the previous number
    // before the new digits go on.
    DrawOverBackground(image, MainBackground(), Picture(QStringLiteral("Svitok2")));
    Canvas& canvas = image.GetCanvas();
    // n is clamped to 0..CellCount. A single digit goes at x 55, midway between the two-digit
    // slots at 33 and 77, so 42 draws "N4" at 33 and "N2" at 77.
    n = std::clamp(n, 0, CellCount);
    auto digit = [this](int d) { return Picture(QStringLiteral("N") + QString::number(d)); };
    if (n <= 9) {
        canvas.Draw(55, 26, digit(n));
    } else {
        canvas.Draw(33, 26, digit(n / 10));
        canvas.Draw(77, 26, digit(n % 10));
    }
    image.SetHint(W(WAvailableCells));
    image.update();
}

void BoardView::DrawCounterBackgrounds() {
    // One Clock picture is the backdrop of both the score and the clock counters; it is decoded on
    // each call, not cached.
    const QImage clock = PngImage(QStringLiteral("Clock"));
    DrawOverBackground(*controls_.ImageR, MainBackground(), clock);
    DrawOverBackground(*controls_.ImageG, MainBackground(), clock);
}
