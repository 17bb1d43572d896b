/*
 * Drives the board in play: clicks and keys become selections and moves on the GameState, and the
 * rules report their steps back through AnimatedTurn, which draws each one with pauses. Mouse and
 * keyboard both end in CellClicked, which switches between NothingSelected and PieceSelected and
 * hands a reachable target to CarryOutMove. Timer1 pulses the selected piece through four phases,
 * and Timer2 moves the clock on by half seconds. The GameOver and Busy flags gate all input. New
 * Game is disabled while a piece is selected or sliding.
 */
#include "game/board_controller.h"

#include "core/random.h"
#include "platform/pacing.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "ui/sounds.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Margins for the pulse, indexed by blinkPhase_ - 1; phase 4 draws with margin 0, the same as the
// last frame of a dealt piece.
constexpr int PulseMargins[4] = {2, 4, 2, 0};

// The keypad bit is masked off so that keypad arrows count as plain, while Shift, Ctrl or Alt make
// the key not the board's.
bool PlainKey(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool ArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

// The turn as the player sees it: every step of the rules animated on the board.
class BoardController::AnimatedTurn : public TurnView {
public:
    explicit AnimatedTurn(BoardController& board) : b_(board) {}

    // Eight frames, margin 7 down to 0, with Pause(30) between them, then the next dealt piece
    // follows.
    void PieceDealt(Cell cell, std::uint8_t piece) override {
        PlayResourceSound(SoundPieceDealt);
        for (int margin = 7; margin >= 0; --margin) {
            b_.view_->DrawPieceSized(cell.col, cell.row, piece, margin);
            b_.image1_->Refresh();
            Pause(30);
        }
    }
    // Five frames with margins 2, 4, 6, 8 and 10 on every removed cell, before RunsCleared empties
    // them.
    void RunsFound(const RunMarks& runs) override {
        PlayResourceSound(SoundRunRemoved);
        const std::vector<Cell> cells = runs.Removed();
        for (int i = 1; i <= 5; ++i) {
            for (const Cell& cell : cells)
                b_.view_->DrawPieceSized(cell.col, cell.row, b_.game_.Board(cell.col, cell.row),
                                         2 * i);
            b_.image1_->Refresh();
            Pause(80);
        }
    }
    // The score and the free-cell count are shown only after the cells are emptied; free cells are
    // CellCount minus OccupiedCount.
    void RunsCleared(const std::vector<Cell>& cells) override {
        for (const Cell& cell : cells)
            b_.view_->DrawEmptyCell(cell.col, cell.row);
        b_.image1_->Refresh();
        b_.view_->CountScoreUp(b_.game_.Score);
        b_.view_->ShowFreeCells(CellCount - b_.game_.OccupiedCount);
    }
    void DealtPieceSettled() override {
        Pause(30);
        b_.view_->ShowFreeCells(CellCount - b_.game_.OccupiedCount);
    }
    void DealEnded() override { b_.ResetPointer(); }

private:
    BoardController& b_;
};

// Timer2's 500 interval matches the 0.5 that Timer2Timer adds per tick; Timer1 steps the pulse at
// 100.
BoardController::BoardController(const BoardControls& controls, QWidget* newGame,
                                 const std::vector<QWidget*>& buttons, QObject* parent)
    : QObject(parent), image1_(controls.Image1), newGame_(newGame),
      view_(std::make_unique<BoardView>(game_, controls)), cellFrame_(new CellFrame(image1_)),
      timer1_(new QTimer(this)), timer2_(new QTimer(this)) {
    timer1_->setInterval(100);
    timer2_->setInterval(500);
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(timer2_, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(image1_, &PictureBox::MouseUp, this,
            [this](Qt::MouseButton button, int x, int y) { Image1MouseUp(button, x, y); });
    connect(image1_, &PictureBox::MouseMove, this, [this](int x, int y) { Image1MouseMove(x, y); });
    // The arrow keys belong to the board even while a button has the focus.
    image1_->installEventFilter(this);
    for (QWidget* button : buttons)
        button->installEventFilter(this);
}

BoardController::~BoardController() = default;

void BoardController::SetNewGameEnabled(bool enabled) {
    // A disabled button would pass its focus, and with it the lit look, on to Champions.
    if (!enabled && newGame_->hasFocus())
        newGame_->clearFocus();
    newGame_->setEnabled(enabled);
    newGame_->repaint();
}

// Moving the pointer one pixel right can raise a MouseMove, letting Image1MouseMove pick the shape
// for the cell under it.
void BoardController::ResetPointer() {
    image1_->SetCursorShape(Qt::ArrowCursor);
    SetPointerPos(PointerPos() + QPoint(1, 0));
}

void BoardController::StartNewGame() {
    SetNewGameEnabled(false);
    Rng::Reseed();
    game_.PieceSet = static_cast<std::uint8_t>(Rng::Random(2) + 1);
    game_.Board.Clear();
    for (int col = 1; col <= BoardSize; ++col)
        for (int row = 1; row <= BoardSize; ++row)
            view_->DrawEmptyCell(col, row);
    image1_->Refresh();
    // Reset before the opening deal, so that a run it completes counts.
    game_.Score = 0;
    game_.ShownScore = 0;
    view_->ShowScoreZeros();
    game_.OccupiedCount = 0;
    // The new game begins before its opening deal: only a deal that fills the board of this
    // game may end it.
    game_.GameOver = false;
    DealPieces();
    selectState_ = NothingSelected;
    // The clock starts from zero only after the opening deal, so its animation is not timed.
    elapsedTime_ = 0;
    timer2_->start();
    game_.Busy = false;
}

void BoardController::DealPieces() {
    AnimatedTurn turn(*this);
    // Remembers the flag so that a deal made while the game was already over does not emit
    // GameEnded a second time.
    const bool overBefore = game_.GameOver;
    DealTurn(game_, turn);
    // The end runs once, for the deal that filled the board.
    if (game_.GameOver && !overBefore)
        emit GameEnded();
}

void BoardController::StopClock() {
    timer2_->stop();
}

void BoardController::Image1MouseUp(Qt::MouseButton, int x, int y) {
    // A mouse click hides the keyboard frame; the next key shows it again at the clicked cell.
    ShowKeyCursor(false);
    int col = 0;
    int row = 0;
    if (CellAtPoint(x, y, col, row)) {
        // The keys go on from the cell last clicked.
        cursorCol_ = col;
        cursorRow_ = row;
        CellClicked(col, row);
    }
    newGame_->repaint();
}

// Four cases in order: select an occupied cell; click the selected cell to drop it; click another
// occupied cell to move the selection; click a cell StraightPathFree reaches to move. Any other
// click is ignored.
void BoardController::CellClicked(int col, int row) {
    if (game_.GameOver || game_.Busy)
        return;
    const bool occupied = game_.Board(col, row) > 1;
    if (selectState_ == NothingSelected && occupied) {
        PlayClickSound();
        selCol_ = col;
        selRow_ = row;
        selPiece_ = game_.Board(col, row);
        selectState_ = PieceSelected;
        blinkPhase_ = 1;
        timer1_->start();
        SetNewGameEnabled(false);
    } else if (selectState_ == PieceSelected && col == selCol_ && row == selRow_) {
        PlayClickSound();
        selectState_ = NothingSelected;
        timer1_->stop();
        view_->DrawEmptyCell(selCol_, selRow_); // no remains of the pulse
        view_->DrawPieceAt(selCol_, selRow_, selPiece_);
        newGame_->setEnabled(true);
    } else if (selectState_ == PieceSelected && occupied) {
        PlayClickSound();
        view_->DrawEmptyCell(selCol_, selRow_); // no remains of the pulse
        view_->DrawPieceAt(selCol_, selRow_, selPiece_);
        selCol_ = col;
        selRow_ = row;
        selPiece_ = game_.Board(col, row);
        // Timer1 keeps running; the pulse just restarts at phase 1 on the new piece.
        blinkPhase_ = 1;
    } else if (selectState_ == PieceSelected &&
               StraightPathFree(game_.Board, selCol_, selRow_, col, row)) {
        CarryOutMove(col, row);
    }
}

void BoardController::CarryOutMove(int col, int row) {
    PlayClickSound();
    SetNewGameEnabled(false);
    selectState_ = NothingSelected;
    timer1_->stop();
    view_->DrawEmptyCell(selCol_, selRow_);
    // Busy during the slide makes Image1MouseMove show the wait cursor and CellClicked refuse
    // clicks.
    game_.Busy = true;

    view_->SlidePiece(selCol_, selRow_, col, row, selPiece_);
    game_.Busy = false;

    AnimatedTurn turn(*this);
    FinishMove(game_, {selCol_, selRow_}, {col, row}, turn);
    // CellClicked refuses moves once GameOver is set, so this emits at most once per game.
    if (game_.GameOver)
        emit GameEnded();
    ResetPointer();
    newGame_->setEnabled(true);
}

void BoardController::ShowKeyCursor(bool show) {
    keyCursorShown_ = show;
    cellFrame_->MoveToCell(cursorCol_, cursorRow_);
    cellFrame_->setVisible(show);
}

// Returns true for every board key even when refused, so the key never reaches a button. Example:
// cursor at column 1 with Left gives column 1 again through the clamp.
bool BoardController::BoardKey(int key) {
    int dCol = 0;
    int dRow = 0;
    switch (key) {
    case Qt::Key_Left:
        dCol = -1;
        break;
    case Qt::Key_Right:
        dCol = 1;
        break;
    case Qt::Key_Up:
        dRow = -1;
        break;
    case Qt::Key_Down:
        dRow = 1;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        break;
    default:
        return false;
    }
    if (game_.GameOver || game_.Busy)
        return true; // the board's key, refused like a click
    if (key == Qt::Key_Escape) {
        if (selectState_ == PieceSelected)
            CellClicked(selCol_, selRow_); // the same as clicking the selected piece again
    } else if (!keyCursorShown_) {
        // The first key only shows where the cursor is: nothing happens on an unseen cell.
        ShowKeyCursor(true);
    } else if (dCol != 0 || dRow != 0) {
        cursorCol_ = std::clamp(cursorCol_ + dCol, 1, BoardSize);
        cursorRow_ = std::clamp(cursorRow_ + dRow, 1, BoardSize);
        ShowKeyCursor(true);
    } else {
        CellClicked(cursorCol_, cursorRow_);
    }
    newGame_->repaint();
    return true;
}

bool BoardController::WindowKey(const QKeyEvent& event) {
    if (!image1_->isVisible() || !PlainKey(event) || !ArrowKey(event.key()))
        return false;
    image1_->setFocus(Qt::OtherFocusReason);
    BoardKey(event.key());
    return true;
}

// On the board itself any plain key goes to BoardKey, which keeps only the board's keys. On a
// button only arrows are taken, so Space and Enter still press it.
bool BoardController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == image1_) {
        // Space and Enter now press a button: the frame would promise otherwise.
        ShowKeyCursor(false);
    } else if (event->type() == QEvent::FocusIn && watched == image1_) {
        // Reached by Tab: the frame shows where the keys now act.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            ShowKeyCursor(true);
    } else if (event->type() == QEvent::KeyPress && image1_->isVisible()) {
        const auto& keyEvent = *static_cast<QKeyEvent*>(event);
        if (watched == image1_ && PlainKey(keyEvent))
            return BoardKey(keyEvent.key());
        if (PlainKey(keyEvent) && ArrowKey(keyEvent.key())) {
            image1_->setFocus(Qt::OtherFocusReason);
            return BoardKey(keyEvent.key());
        }
    }
    return QObject::eventFilter(watched, event);
}

// The checks run in order: game over, then busy, then outside the board, then occupied cell, then
// a cell the selected piece can reach. The first that matches sets the shape.
void BoardController::Image1MouseMove(int x, int y) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    int col = 0;
    int row = 0;
    if (game_.GameOver)
        shape = Qt::ArrowCursor;
    else if (game_.Busy)
        shape = Qt::WaitCursor;
    else if (!CellAtPoint(x, y, col, row))
        shape = Qt::ArrowCursor;
    else if (game_.Board(col, row) != 0)
        shape = Qt::PointingHandCursor;
    else if (selectState_ == PieceSelected &&
             StraightPathFree(game_.Board, selCol_, selRow_, col, row))
        shape = Qt::PointingHandCursor;
    image1_->SetCursorShape(shape);
}

// Phases run 1, 2, 3, 4 and back to 1 (4 % 4 + 1), one full pulse per four ticks.
void BoardController::Timer1Timer() {
    view_->DrawPieceSized(selCol_, selRow_, selPiece_, PulseMargins[blinkPhase_ - 1]);
    blinkPhase_ = blinkPhase_ % 4 + 1;
}

void BoardController::Timer2Timer() {
    elapsedTime_ += 0.5;
    // Half steps are exact in a double, so the comparison is reliable: 0.5 is not whole, 1.0 is.
    // Whole seconds redraw the digits, capped at MaxShownSeconds; half seconds only refresh the
    // clock.
    const bool whole = elapsedTime_ == static_cast<double>(static_cast<long long>(elapsedTime_));
    view_->ShowClockDots(whole);
    if (whole)
        view_->ShowClock(static_cast<int>(std::min(elapsedTime_, double(MaxShownSeconds))));
    else
        view_->RefreshClock();
}
