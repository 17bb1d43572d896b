/*
 * Implements the board rules: rook-style moves through empty cells, random deals of numbered
 * pieces, and removal of runs at least as long as the piece's number. FinishMove and DealTurn
 * drive a turn: each landed or dealt piece is checked with FindRuns, RemoveRunsAt clears and
 * scores what qualifies, and the TurnView is told after each change. GameState.OccupiedCount
 * follows the board by adding one per dealt piece and subtracting what ClearRuns returns.
 */
#include "core/rules.h"

#include "core/random.h"

#include <algorithm>

#include <cstdlib>

namespace {

// Steps of the two sides of each direction, in the order horizontal, vertical, diagonal,
// anti-diagonal; the other side walks the opposite way.
constexpr std::array<Cell, DirectionCount> DirectionSteps = {{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};

} // namespace

int BoardGrid::CountOccupied() const {
    int count = 0;
    for (const auto& column : cells_)
        for (std::uint8_t value : column)
            count += value != 0;
    return count;
}

bool StraightPathFree(const BoardGrid& board, int selCol, int selRow, int col, int row) {
    // A target off the selected row and column is refused before any scan.
    if (col != selCol && row != selRow)
        return false;
    if (row == selRow) {
        // Only the cells strictly between the two ends are scanned: from column 2 to column 6 that
        // is 3, 4 and 5.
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

PickedCell PickFreeCell(const BoardGrid& board) {
    PickedCell picked;
    // Redraws until an empty cell comes up, so each free cell is equally likely; the board must
    // have an empty cell or the loop never ends.
    for (;;) {
        // r = 64 lands on the top-left cell, so each of the 64 values names one cell.
        const int r = Rng::Random(CellCount) + 1;
        // Worked: r = 9 gives column 9 % 8 + 1 = 2 and row 9 / 8 + 1 = 2; r = 63 gives (8, 8).
        const int col = r % BoardSize + 1;
        int row = r / BoardSize + 1;
        if (row > BoardSize)
            row = 1;
        if (board(col, row) == 0) {
            picked.cell = {col, row};
            break;
        }
    }
    // Random(5) yields 0..4, shifted to 2..6.
    picked.piece = static_cast<std::uint8_t>(Rng::Random(MaxPiece - MinPiece + 1) + MinPiece);
    return picked;
}

int DealSize(int occupiedCount) {
    // With 61 cells taken, 3 pieces fill the board exactly; at 60 or fewer, four go.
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
        // Both sides of a direction add to one count, and every matching cell is marked even if
        // the direction ends with count 0.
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
        // The run with the centre must reach the piece's number: a 3 with two neighbours in line
        // keeps count 2, a 4 with two neighbours gets 0.
        runs.counts[d] = count + 1 < runs.value ? 0 : count;
    }
    return runs;
}

bool RunMarks::Qualifies() const {
    // An empty centre has value 0, and without this check any count would pass count >= -1.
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
        // No cell appears twice: the four lines through the centre share only the centre, which is
        // never marked.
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
    // One point for the centre plus one per counted neighbour: a 3 with two in a row and two in
    // its column scores 1 + 2 + 2 = 5.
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
    // Tries every empty cell except the start with the rook rule, so the result comes column by
    // column.
    for (int c = 1; c <= BoardSize; ++c)
        for (int r = 1; r <= BoardSize; ++r)
            if ((c != col || r != row) && board(c, r) == 0 &&
                StraightPathFree(board, col, row, c, r))
                cells.push_back({c, r});
    return cells;
}

bool RemoveRunsAt(GameState& game, int col, int row, TurnView& view) {
    const RunMarks runs = FindRuns(game.Board, col, row);
    if (!runs.Qualifies())
        return false;
    const bool wasBusy = game.Busy;
    game.Busy = true;
    view.RunsFound(runs);
    const std::vector<Cell> cells = runs.Removed();
    // Every removed cell held the run's nonzero value, so the uint8_t count cannot drop below
    // zero.
    game.OccupiedCount =
        static_cast<std::uint8_t>(game.OccupiedCount - ClearRuns(game.Board, runs));
    game.Score += runs.Points();
    view.RunsCleared(cells);
    game.Busy = wasBusy;
    return true;
}

void DealTurn(GameState& game, TurnView& view) {
    // The whole deal repeats when every dealt piece was removed again, so the player always has a
    // piece to move.
    do {
        const int n = DealSize(game.OccupiedCount);
        game.Busy = true;
        for (int i = 0; i < n; ++i) {
            // Each piece is picked after the previous one's runs are cleared, so a cell freed in
            // this deal can be filled again.
            const PickedCell picked = PickFreeCell(game.Board);
            game.Board(picked.cell.col, picked.cell.row) = picked.piece;
            view.PieceDealt(picked.cell, picked.piece);
            ++game.OccupiedCount;
            RemoveRunsAt(game, picked.cell.col, picked.cell.row, view);
            view.DealtPieceSettled();
        }
        game.Busy = false;
        view.DealEnded();
    } while (game.OccupiedCount == 0);

    // A full board leaves no empty cell to move to, so the game ends here.
    if (game.OccupiedCount == CellCount)
        game.GameOver = true;
}

void FinishMove(GameState& game, Cell from, Cell to, TurnView& view) {
    game.Board(to.col, to.row) = game.Board(from.col, from.row);
    game.Board(from.col, from.row) = 0;
    // A move that removes nothing brings a deal; so does one that clears the board, because
    // DealTurn refills an empty board.
    if (!RemoveRunsAt(game, to.col, to.row, view) || game.OccupiedCount == 0)
        DealTurn(game, view);
}
