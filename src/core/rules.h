#pragma once
// The board and its rules, free of any drawing: the main window calls these step by step and
// animates between the steps.

#include <array>
#include <cstdint>
#include <vector>

constexpr int BoardSize = 8;
constexpr int CellCount = BoardSize * BoardSize;
constexpr int MinPiece = 2;
constexpr int MaxPiece = 6;
constexpr int PiecesPerDeal = 4;

// Cells indexed [Col][Row], both 1..8, columns left to right and rows top to bottom;
// 0 is an empty cell, 2..6 a piece showing that number.
class BoardGrid {
public:
    std::uint8_t& operator()(int col, int row) { return cells_[col - 1][row - 1]; }
    std::uint8_t operator()(int col, int row) const { return cells_[col - 1][row - 1]; }
    void Clear() { cells_ = {}; }
    int CountOccupied() const;

    static bool OnBoard(int col, int row) {
        return col >= 1 && col <= BoardSize && row >= 1 && row <= BoardSize;
    }

private:
    std::array<std::array<std::uint8_t, BoardSize>, BoardSize> cells_{};
};

struct Cell {
    int col = 0;
    int row = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The state of one game. OccupiedCount is kept by hand, as pieces arrive and leave.
struct GameState {
    BoardGrid Board;
    std::uint8_t OccupiedCount = 0;
    std::int32_t Score = 0;
    std::int32_t ShownScore = 0;
    std::uint8_t PieceSet = 1; // picture set 1 or 2, no effect on the rules
    bool Busy = false;
    bool GameOver = false;
};

// The move rule: a rook step from the selected cell to an empty target through empty cells
// only. The caller has made sure the target is empty and is not the selected cell.
bool StraightPathFree(const BoardGrid& board, int selCol, int selRow, int col, int row);

struct PickedCell {
    Cell cell;
    std::uint8_t piece = 0;
};

// A uniformly random empty cell and a random number 2..6, from the program's random source.
// The board must have an empty cell.
PickedCell PickFreeCell(const BoardGrid& board);

// How many pieces one deal places: four, or exactly the free cells once more than 60 are taken.
int DealSize(int occupiedCount);

// The four directions through a centre: horizontal, vertical, diagonal, anti-diagonal.
constexpr int DirectionCount = 4;

// What a check through one cell found. Counts of directions whose run (with the centre) is
// shorter than the piece's number are 0; their marks stay set but are never removed.
struct RunMarks {
    Cell centre;
    std::uint8_t value = 0;
    std::array<std::array<std::array<bool, BoardSize>, BoardSize>, DirectionCount> marks{};
    std::array<int, DirectionCount> counts{};

    bool Marked(int direction, int col, int row) const {
        return marks[direction - 1][col - 1][row - 1];
    }
    bool Qualifies() const;
    // Marked cells of the qualifying directions, direction by direction, without the centre.
    std::vector<Cell> MarkedCells() const;
    // Every piece that goes: the marked cells, then the centre. Empty when nothing qualifies.
    std::vector<Cell> Removed() const;
    // Points of the removal: one for each piece that goes.
    int Points() const;
};

// Walks out from an occupied centre in the four directions and marks the runs of its number.
RunMarks FindRuns(const BoardGrid& board, int col, int row);

// Takes the pieces of a qualifying check off the board and returns how many went.
int ClearRuns(BoardGrid& board, const RunMarks& runs);

// Every empty cell the piece at (col, row) may move to.
std::vector<Cell> ReachableCells(const BoardGrid& board, int col, int row);

// What a window shows of a turn. Each step is called after the state changed; the defaults
// show nothing.
class TurnView {
public:
    virtual ~TurnView() = default;
    // A dealt piece is on the board, not yet counted.
    virtual void PieceDealt(Cell, std::uint8_t) {}
    // Runs through a cell qualify; their pieces are still on the board.
    virtual void RunsFound(const RunMarks&) {}
    // The pieces are off the board, uncounted, and their points added to the score.
    virtual void RunsCleared(const std::vector<Cell>&) {}
    // A dealt piece and whatever it removed are done with.
    virtual void DealtPieceSettled() {}
    // The last piece of one deal has settled.
    virtual void DealEnded() {}
};

// Removes the runs through the cell, if they qualify, and scores them. Busy while removing,
// then back to what it was, so a removal inside a deal leaves the deal busy.
bool RemoveRunsAt(GameState& game, int col, int row, TurnView& view);
// Deals the pieces of one turn, removing what each completes; deals again while the board is
// empty, so a game can never get stuck. Sets GameOver when the board is full.
void DealTurn(GameState& game, TurnView& view);
// The rest of a move once the piece has travelled: it lands, then its runs go, or (when
// nothing went, or nothing is left) a deal follows.
void FinishMove(GameState& game, Cell from, Cell to, TurnView& view);
