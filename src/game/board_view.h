#pragma once
// Drawing of the board, its pieces and the counters on the main window's images.

#include "core/rules.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <map>

class Canvas;
class PictureBox;

// The images of the main window this view draws on.
struct BoardControls {
    PictureBox* Image1 = nullptr; // the board
    PictureBox* ImageG = nullptr; // score counter
    PictureBox* ImageR = nullptr; // game clock
    PictureBox* ImLost = nullptr; // free-cells counter
};

constexpr int CellPixels = 40;
constexpr int GridOrigin = 21; // the frame around the grid, in pixels
constexpr int PiecePixels = 32;
constexpr int MaxShownScore = 999999;
constexpr int MaxShownSeconds = 9 * 3600 + 59 * 60 + 59;

// Top-left corner of a cell on the board image.
inline QPoint CellOrigin(int col, int row) {
    return QPoint((col - 1) * CellPixels + GridOrigin, (row - 1) * CellPixels + GridOrigin);
}

// The cell under a point of the board image; false for the frame and anything outside.
bool CellAtPoint(int x, int y, int& col, int& row);

// Left x of each digit position of the two counters; every digit's top is at DigitTop.
constexpr int ScoreDigitX[6] = {16, 31, 46, 61, 76, 91};
constexpr int ClockDigitX[5] = {16, 39, 54, 76, 91};
constexpr int DigitTop = 23;
constexpr int DigitWidth = 12;
constexpr int DigitHeight = 17;
constexpr QPoint ClockDots[4] = {{33, 27}, {33, 34}, {70, 27}, {70, 34}};

// The digits a counter shows for a value, left to right, clamped to what fits.
struct ClockDigits {
    int hours, minutesTens, minutes, secondsTens, seconds;
};
ClockDigits ClockDigitsOf(int seconds);

// The keyboard's cell cursor: a frame laid over one cell of the board, drawn as vectors so it
// stays sharp at any scale. It lets mouse clicks through to the board.
class CellFrame : public QWidget {
public:
    explicit CellFrame(QWidget* board);
    void MoveToCell(int col, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BoardView {
public:
    BoardView(GameState& state, const BoardControls& controls);

    void DrawEmptyCell(int col, int row);
    // Mode 0: full size at (x, y); mode 1: stretched into (x, y)-(right, bottom).
    void DrawPiece(int piece, int set, int x, int y, int mode, int right, int bottom,
                   Canvas& canvas);
    void DrawPieceAt(int col, int row, int piece);
    void DrawPieceSized(int col, int row, int piece, int margin);
    // Slides the piece from one cell to another along their row or column, one pixel a frame
    // with a Pause(1) after each, over a copy of the empty path; the start cell must already
    // be drawn empty. Leaves the piece drawn at the end cell.
    void SlidePiece(int fromCol, int fromRow, int toCol, int toRow, int piece);

    void ShowScoreDigit(int position, int digit);
    void ShowScoreZeros(); // six zeros, refreshed
    void CountScoreUp(int newScore);
    void ShowClockDigit(int position, int digit);
    void ShowClock(int seconds);
    void ShowClockDots(bool red);
    // Repaints the clock at once, e.g. after its dots changed.
    void RefreshClock();
    void ShowFreeCells(int n);
    // The counters' background, "Clock" over the window background, into ImageR and ImageG.
    void DrawCounterBackgrounds();

private:
    // The small pictures drawn in animation frames are decoded once and kept, so that no
    // frame waits for a decoder.
    const QImage& Picture(const QString& name);
    const QImage& PiecePicture(int piece, int set);
    // The light or dark wood of an empty cell, at the board's pixel ratio.
    const QImage& CellPicture(bool light);
    void DrawDigit(PictureBox& image, const QImage& strip, int x, int digit);

    GameState& state_;
    BoardControls controls_;
    QImage digitsG_; // ten 12 x 17 digits side by side
    QImage digitsR_;
    std::map<QString, QImage> pictures_;
};
