/*
 * Applies the board rules on 1-based columns and rows: straight-line moves, random placement of
 * new pieces, deal sizes, and the runs a piece forms. FindRuns walks both sides of the four
 * directions from a cell and records the cells holding the same value. RunMarks then decides
 * whether any direction qualifies, lists the cells to clear and scores them, and ClearRuns empties
 * those cells.
 */
#include "game/rules.h"

#include "platform/random.h"

#include <algorithm>

#include <cstdlib>

namespace {

// Steps of the two sides of each direction, in the order horizontal, vertical, diagonal,
// anti-diagonal; the other side walks the opposite way.
constexpr std::array<Cell, DirectionCount> DirectionSteps = {{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};

} // namespace

// Any non-zero cell counts as occupied.
int BoardGrid::CountOccupied() const {
    int count = 0;
    for (const auto& column : cells_)
        for (std::uint8_t value : column)
            count += value != 0;
    return count;
}

// Moves go along a row or a column only, and each cell strictly between the two must be empty. The
// target cell itself is not checked here.
bool StraightPathFree(const BoardGrid& board, int selCol, int selRow, int col, int row) {
    if (col != selCol && row != selRow)
        return false;
    if (row == selRow) {
        const int from = std::min(col, selCol) + 1;
        const int to = std::max(col, selCol);
        for (int c = from; c < to; ++c)
            if (board(c, row) != 0)
                return false;
        return true;
    }
    const int from = std::min(row, selRow) + 1;
    const int to = std::max(row, selRow);
    for (int r = from; r < to; ++r)
        if (board(col, r) != 0)
            return false;
    return true;
}

// Draws again until it hits an empty cell, so the board needs at least one empty cell.
PickedCell PickFreeCell(const BoardGrid& board) {
    PickedCell picked;
    for (;;) {
        // r = 64 lands on the top-left cell, so each of the 64 values names one cell.
        const int r = Rng::Random(CellCount) + 1;
        const int col = r % BoardSize + 1;
        int row = r / BoardSize + 1;
        if (row > BoardSize)
            row = 1;
        if (board(col, row) == 0) {
            picked.cell = {col, row};
            break;
        }
    }
    // The piece value is uniform over MinPiece..MaxPiece inclusive.
    picked.piece = static_cast<std::uint8_t>(Rng::Random(MaxPiece - MinPiece + 1) + MinPiece);
    return picked;
}

int DealSize(int occupiedCount) {
    // A full deal is made unless fewer empty cells remain; then the deal is exactly the number of
    // empty cells.
    if (occupiedCount > CellCount - PiecesPerDeal)
        return CellCount - occupiedCount;
    return PiecesPerDeal;
}

RunMarks FindRuns(const BoardGrid& board, int col, int row) {
    RunMarks runs;
    runs.centre = {col, row};
    runs.value = board(col, row);
    for (int d = 0; d < DirectionCount; ++d) {
        int count = 0;
        for (int side : {1, -1}) {
            int c = col + side * DirectionSteps[d].col;
            int r = row + side * DirectionSteps[d].row;
            while (BoardGrid::OnBoard(c, r) && board(c, r) == runs.value) {
                runs.marks[d][c - 1][r - 1] = true;
                ++count;
                c += side * DirectionSteps[d].col;
                r += side * DirectionSteps[d].row;
            }
        }
        // A direction counts only when its line, centre included, is at least as long as the
        // value. With value 4, three matching neighbours make a line of 4 and keep count 3, while
        // two give 0. The marks stay set either way.
        runs.counts[d] = count + 1 < runs.value ? 0 : count;
    }
    return runs;
}

bool RunMarks::Qualifies() const {
    // This rejects empty cells. Counts below the threshold are already 0, and 0 never reaches
    // value - 1 for a valid value.
    if (value < MinPiece)
        return false;
    for (int count : counts)
        if (count >= value - 1)
            return true;
    return false;
}

std::vector<Cell> RunMarks::MarkedCells() const {
    std::vector<Cell> cells;
    if (!Qualifies())
        return cells;
    for (int d = 0; d < DirectionCount; ++d) {
        // The four direction lines meet only at the centre, and the centre is never marked, so no
        // cell is listed twice.
        if (counts[d] == 0)
            continue;
        for (int c = 1; c <= BoardSize; ++c)
            for (int r = 1; r <= BoardSize; ++r)
                if (marks[d][c - 1][r - 1])
                    cells.push_back({c, r});
    }
    return cells;
}

std::vector<Cell> RunMarks::Removed() const {
    std::vector<Cell> cells = MarkedCells();
    if (Qualifies())
        cells.push_back(centre);
    return cells;
}

int RunMarks::Points() const {
    if (!Qualifies())
        return 0;
    // The 1 is the centre. With value 3, a horizontal count of 2 and a vertical count of 3 score
    // 6, one point per cell removed.
    int points = 1;
    for (int count : counts)
        points += count;
    return points;
}

int ClearRuns(BoardGrid& board, const RunMarks& runs) {
    const std::vector<Cell> cells = runs.Removed();
    for (const Cell& cell : cells)
        board(cell.col, cell.row) = 0;
    return static_cast<int>(cells.size());
}

std::vector<Cell> ReachableCells(const BoardGrid& board, int col, int row) {
    std::vector<Cell> cells;
    // Every empty cell reachable in one straight move, excluding the start cell.
    for (int c = 1; c <= BoardSize; ++c)
        for (int r = 1; r <= BoardSize; ++r)
            if ((c != col || r != row) && board(c, r) == 0 &&
                StraightPathFree(board, col, row, c, r))
                cells.push_back({c, r});
    return cells;
}
