#pragma once
// The board in play: the game state and its view, the selection with its pulse, the
// keyboard's cell cursor and the game clock. Clicks and keys become selections and moves, the
// rules' steps are animated on the board, and a deal that fills the board ends the game.

#include "core/rules.h"
#include "game/board_view.h"

#include <QObject>

#include <memory>
#include <vector>

class CellFrame;
class QKeyEvent;
class QTimer;
class QWidget;

class BoardController : public QObject {
    Q_OBJECT
public:
    // Whether a piece is selected: 1 none, 2 one (it pulses).
    enum SelectStateValue : int { NothingSelected = 1, PieceSelected = 2 };

    // newGame: the New Game button, disabled while a piece is selected or moving. buttons:
    // the window's command buttons; an arrow key pressed on one of them goes to the board.
    BoardController(const BoardControls& controls, QWidget* newGame,
                    const std::vector<QWidget*>& buttons, QObject* parent = nullptr);
    ~BoardController() override;

    GameState& Game() { return game_; }
    const GameState& Game() const { return game_; }
    BoardView& View() { return *view_; }

    int SelectState() const { return selectState_; }
    Cell Selected() const { return {selCol_, selRow_}; }
    int SelPiece() const { return selPiece_; }
    int BlinkPhase() const { return blinkPhase_; }
    // The keyboard's cell cursor: where it is, and whether it is shown.
    Cell KeyCursor() const { return {cursorCol_, cursorRow_}; }
    bool KeyCursorShown() const { return keyCursorShown_; }
    CellFrame* KeyCursorFrame() const { return cellFrame_; }
    // The game clock, in seconds since the new game.
    double ElapsedTime() const { return elapsedTime_; }
    QTimer* Timer1() const { return timer1_; } // the selection's pulse
    QTimer* Timer2() const { return timer2_; } // the game clock

    // The rules, animated.
    void StartNewGame();
    void DealPieces();
    // The result enters the champions: the clock shows the time it took.
    void StopClock();

    // Handlers.
    void Image1MouseUp(Qt::MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    // A key on the board: arrows move the cell cursor, Space and Enter click its cell, Escape
    // drops the selection. Returns whether the key was the board's.
    bool BoardKey(int key);
    // A key the window got with no control focused: the arrows still find the board.
    bool WindowKey(const QKeyEvent& event);
    void Timer1Timer();
    void Timer2Timer();

signals:
    // A deal has filled the board: the game is over. Once per game.
    void GameEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class AnimatedTurn;

    // What a click on a cell does, from the mouse and from the keyboard alike.
    void CellClicked(int col, int row);
    void CarryOutMove(int col, int row);
    void ShowKeyCursor(bool show);
    void SetNewGameEnabled(bool enabled);
    void ResetPointer();

    GameState game_;
    PictureBox* image1_;
    QWidget* newGame_;
    std::unique_ptr<BoardView> view_;
    CellFrame* cellFrame_;
    QTimer* timer1_;
    QTimer* timer2_;

    SelectStateValue selectState_ = NothingSelected;
    int selCol_ = 1;
    int selRow_ = 1;
    int selPiece_ = 0;
    int blinkPhase_ = 1;
    double elapsedTime_ = 0;
    int cursorCol_ = 1;
    int cursorRow_ = 1;
    bool keyCursorShown_ = false;
};
