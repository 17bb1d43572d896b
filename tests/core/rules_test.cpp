/*
 * Tests the game rules on the 8x8 board with 1-based columns and rows. FindRuns looks at the lines
 * through a just-placed centre cell and reports those where at least as many equal numbers lie as
 * the number itself, and ClearRuns empties them. StraightPathFree and ReachableCells decide moves
 * along rows and columns, while DealSize and PickFreeCell decide how many pieces are dealt and
 * where, drawing from Rng, whose scripted draws the fixture clears after each test. The turn tests
 * record, through a TurnView, the order of deal, run and clear steps in DealTurn and FinishMove
 * and the GameState at each.
 */
#include "core/rules.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

namespace {

// One piece for a test board: column, row and the number it carries; a board cell holding 0 is
// empty.
struct Placed {
    int col;
    int row;
    int value;
};

// Starts from a default BoardGrid, which the tests use as an empty board, and writes each piece; a
// later piece on the same cell overwrites an earlier one.
BoardGrid MakeBoard(std::initializer_list<Placed> pieces) {
    BoardGrid board;
    for (const Placed& p : pieces)
        board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
    return board;
}

// Compares cells as a set of (column, row) pairs so order does not matter; duplicates collapse,
// which is why the run test also compares the size of Removed() itself.
std::set<std::pair<int, int>> AsSet(const std::vector<Cell>& cells) {
    std::set<std::pair<int, int>> set;
    for (const Cell& c : cells)
        set.insert({c.col, c.row});
    return set;
}

struct RunCase {
    std::string name;
    std::vector<Placed> pieces;
    Cell centre;
    // The centre is the cell just placed; only lines through it are examined, as
    // RunElsewhereIsNotExamined shows with a qualifying pair of 2s left in place.
    std::set<std::pair<int, int>> removed; // empty: nothing goes
};

// gtest prints a failing parameter through this overload, so the case shows by name.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class RunDetection : public ::testing::TestWithParam<RunCase> {};

// Qualifies, Removed and Points must all agree with the expected set, with Points equal to the
// number of removed cells; then ClearRuns must return that count and empty exactly those cells.
TEST_P(RunDetection, RemovesExactlyTheQualifyingRuns) {
    const RunCase& c = GetParam();
    BoardGrid board;
    for (const Placed& p : c.pieces)
        board(p.col, p.row) = static_cast<std::uint8_t>(p.value);

    const RunMarks runs = FindRuns(board, c.centre.col, c.centre.row);
    EXPECT_EQ(runs.Qualifies(), !c.removed.empty());
    EXPECT_EQ(AsSet(runs.Removed()), c.removed);
    EXPECT_EQ(runs.Points(), static_cast<int>(c.removed.size()));
    // The centre is removed once even when several directions qualify.
    EXPECT_EQ(runs.Removed().size(), c.removed.size());

    // The occupied count must drop by exactly the removed cells, so ClearRuns leaves every other
    // piece on the board.
    const int before = board.CountOccupied();
    EXPECT_EQ(ClearRuns(board, runs), static_cast<int>(c.removed.size()));
    EXPECT_EQ(board.CountOccupied(), before - static_cast<int>(c.removed.size()));
    for (const auto& [col, row] : c.removed)
        EXPECT_EQ(board(col, row), 0);
}

// A line of number n goes when it holds at least n equal pieces, in any of eight directions. In
// OtherNumberBreaksTheRun, from (5,1) the 3 at (3,1) stops the 5s after (4,1), leaving two 5s,
// fewer than five. In ShortDirectionStaysWhileLongOneGoes the row from (4,1) has four 4s and goes
// while the column has three and stays. In TwoDirectionsAtOnce the row and the diagonal from (2,2)
// each hold two 2s, and the 5 at (4,4) ends the diagonal.
INSTANTIATE_TEST_SUITE_P(
    Rules, RunDetection,
    ::testing::Values(
        RunCase{"TwoTwosRight", {{4, 4, 2}, {5, 4, 2}}, {4, 4}, {{4, 4}, {5, 4}}},
        RunCase{"TwoTwosLeft", {{4, 4, 2}, {3, 4, 2}}, {4, 4}, {{4, 4}, {3, 4}}},
        RunCase{"TwoTwosBelow", {{4, 4, 2}, {4, 5, 2}}, {4, 4}, {{4, 4}, {4, 5}}},
        RunCase{"TwoTwosAbove", {{4, 4, 2}, {4, 3, 2}}, {4, 4}, {{4, 4}, {4, 3}}},
        RunCase{"TwoTwosDiagonal", {{4, 4, 2}, {5, 5, 2}}, {4, 4}, {{4, 4}, {5, 5}}},
        RunCase{"TwoTwosDiagonalUpLeft", {{4, 4, 2}, {3, 3, 2}}, {4, 4}, {{4, 4}, {3, 3}}},
        RunCase{"TwoTwosAntiDiagonal", {{4, 4, 2}, {5, 3, 2}}, {4, 4}, {{4, 4}, {5, 3}}},
        RunCase{"TwoTwosAntiDiagonalDownLeft", {{4, 4, 2}, {3, 5, 2}}, {4, 4}, {{4, 4}, {3, 5}}},
        RunCase{"LoneTwo", {{4, 4, 2}, {6, 4, 2}}, {4, 4}, {}},
        RunCase{"ThreeTwosCompletedInTheMiddle",
                {{3, 2, 2}, {4, 2, 2}, {5, 2, 2}},
                {4, 2},
                {{3, 2}, {4, 2}, {5, 2}}},
        RunCase{"ThreeFoursStay", {{1, 5, 4}, {2, 5, 4}, {3, 5, 4}}, {3, 5}, {}},
        RunCase{"FourthFourAtTheRightEnd",
                {{1, 5, 4}, {2, 5, 4}, {3, 5, 4}, {4, 5, 4}},
                {4, 5},
                {{1, 5}, {2, 5}, {3, 5}, {4, 5}}},
        RunCase{"FourthFourAtTheLeftEnd",
                {{1, 5, 4}, {2, 5, 4}, {3, 5, 4}, {4, 5, 4}},
                {1, 5},
                {{1, 5}, {2, 5}, {3, 5}, {4, 5}}},
        RunCase{"ThreeCompletesRowAndDiagonal",
                {{2, 4, 3}, {3, 4, 3}, {4, 4, 3}, {5, 5, 3}, {6, 6, 3}},
                {4, 4},
                {{2, 4}, {3, 4}, {4, 4}, {5, 5}, {6, 6}}},
        RunCase{"RunLongerThanItsNumber",
                {{1, 8, 3}, {2, 8, 3}, {3, 8, 3}, {4, 8, 3}, {5, 8, 3}},
                {3, 8},
                {{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}}},
        RunCase{"OtherNumberBreaksTheRun",
                {{1, 1, 5}, {2, 1, 5}, {3, 1, 3}, {4, 1, 5}, {5, 1, 5}},
                {5, 1},
                {}},
        RunCase{"ShortDirectionStaysWhileLongOneGoes",
                {{1, 1, 4}, {2, 1, 4}, {3, 1, 4}, {4, 1, 4}, {4, 2, 4}, {4, 3, 4}},
                {4, 1},
                {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        RunCase{"RunElsewhereIsNotExamined", {{1, 1, 2}, {2, 1, 2}, {5, 5, 3}}, {5, 5}, {}},
        RunCase{"VerticalSixesAlongTheEdge",
                {{8, 1, 6}, {8, 2, 6}, {8, 3, 6}, {8, 4, 6}, {8, 5, 6}, {8, 6, 6}},
                {8, 6},
                {{8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}}},
        RunCase{"FiveSixesAreNotEnough",
                {{1, 3, 6}, {2, 4, 6}, {3, 5, 6}, {4, 6, 6}, {5, 7, 6}},
                {3, 5},
                {}},
        RunCase{"TwoDirectionsAtOnce",
                {{2, 2, 2}, {3, 2, 2}, {3, 3, 2}, {4, 4, 5}},
                {2, 2},
                {{2, 2}, {3, 2}, {3, 3}}}),
    [](const auto& info) { return info.param.name; });

// counts[0] holds the three other 4s of the qualifying row. Direction 2 still marks (4,2) and
// (4,3), although that column of three 4s is too short to go. Marked never reports the centre.
TEST(Rules, ShortDirectionsKeepTheirMarksButNotTheirCount) {
    const BoardGrid board =
        MakeBoard({{1, 1, 4}, {2, 1, 4}, {3, 1, 4}, {4, 1, 4}, {4, 2, 4}, {4, 3, 4}});
    const RunMarks runs = FindRuns(board, 4, 1);
    EXPECT_EQ(runs.counts[0], 3);
    EXPECT_EQ(runs.counts[1], 0);
    EXPECT_TRUE(runs.Marked(2, 4, 2));
    EXPECT_TRUE(runs.Marked(2, 4, 3));
    EXPECT_FALSE(runs.Marked(1, 4, 1)); // the centre is never marked
}

// allowed is the expected StraightPathFree result for moving the piece at from to the cell to.
struct PathCase {
    std::string name;
    std::vector<Placed> pieces;
    Cell from;
    Cell to;
    bool allowed;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveRule : public ::testing::TestWithParam<PathCase> {};

// A move is allowed only along one row or one column with no piece lying between from and to; a
// piece beyond the target does not matter, and diagonal or knight steps fail even on an empty
// board.
TEST_P(MoveRule, AllowsOnlyStraightFreePaths) {
    const PathCase& c = GetParam();
    BoardGrid board;
    for (const Placed& p : c.pieces)
        board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
    EXPECT_EQ(StraightPathFree(board, c.from.col, c.from.row, c.to.col, c.to.row), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MoveRule,
    ::testing::Values(
        PathCase{"AdjacentRight", {{4, 4, 3}}, {4, 4}, {5, 4}, true},
        PathCase{
            "AdjacentAboveNextToPieces", {{4, 4, 3}, {3, 3, 2}, {5, 3, 2}}, {4, 4}, {4, 3}, true},
        PathCase{"WholeRowFree", {{1, 2, 3}}, {1, 2}, {8, 2}, true},
        PathCase{"WholeColumnUpFree", {{5, 8, 3}}, {5, 8}, {5, 1}, true},
        PathCase{"RowBlockedInBetween", {{1, 2, 3}, {4, 2, 6}}, {1, 2}, {8, 2}, false},
        PathCase{"RowLeftBlocked", {{7, 2, 3}, {4, 2, 6}}, {7, 2}, {2, 2}, false},
        PathCase{"ColumnBlocked", {{3, 1, 3}, {3, 5, 6}}, {3, 1}, {3, 7}, false},
        PathCase{"PieceBehindTargetDoesNotMatter", {{3, 1, 3}, {3, 5, 6}}, {3, 1}, {3, 4}, true},
        PathCase{"Diagonal", {{4, 4, 3}}, {4, 4}, {5, 5}, false},
        PathCase{"KnightJump", {{4, 4, 3}}, {4, 4}, {6, 5}, false}),
    [](const auto& info) { return info.param.name; });

// From (1,1) the 4 at (3,1) stops the row after (2,1) and the 5 at (1,4) stops the column after
// (1,3), so exactly three cells are reachable.
TEST(Rules, ReachableCellsFollowTheMoveRule) {
    const BoardGrid board = MakeBoard({{1, 1, 2}, {3, 1, 4}, {1, 4, 5}});
    const auto reachable = AsSet(ReachableCells(board, 1, 1));
    EXPECT_EQ(reachable, (std::set<std::pair<int, int>>{{2, 1}, {1, 2}, {1, 3}}));
}

TEST(Rules, DealSizeFillsExactlyTheLastFreeCells) {
    // Four pieces are dealt while at least four cells are free; from 61 occupied on the deal is 64
    // minus the occupied count, so it never exceeds the free cells.
    const std::pair<int, int> cases[] = {{0, 4}, {59, 4}, {60, 4}, {61, 3}, {62, 2}, {63, 1}};
    for (const auto& [occupied, size] : cases)
        EXPECT_EQ(DealSize(occupied), size) << occupied << " occupied";
}

// Rng::Script queues fixed draws for the code under test; clearing it in TearDown keeps leftover
// draws out of later tests, including TurnTest, which reuses this fixture.
class PickFreeCellTest : public ::testing::Test {
protected:
    void TearDown() override { Rng::ClearScript(); }
};

TEST_F(PickFreeCellTest, MapsEachDrawToOneCell) {
    struct Draw {
        int cellDraw;
        int pieceDraw;
        Cell cell;
        int piece;
    };
    // Random(64) + 1 = r: column r mod 8 + 1, row r div 8 + 1 with row 9 wrapping to 1.
    const Draw draws[] = {{63, 0, {1, 1}, 2}, {0, 4, {2, 1}, 6},  {6, 1, {8, 1}, 3},
                          {7, 2, {1, 2}, 4},  {62, 3, {8, 8}, 5}, {55, 0, {1, 8}, 2}};
    // Each entry is one cell draw and then one piece draw, and the piece is the second draw plus
    // 2, so 0..4 give 2..6. Cell draw 6 gives r = 7: column 7 mod 8 + 1 = 8, row 7 div 8 + 1 = 1.
    for (const Draw& d : draws) {
        Rng::Script({d.cellDraw, d.pieceDraw});
        const PickedCell picked = PickFreeCell(BoardGrid());
        EXPECT_EQ(picked.cell, d.cell) << "draw " << d.cellDraw;
        EXPECT_EQ(picked.piece, d.piece) << "draw " << d.cellDraw;
    }
}

// Draw 0 gives (2,1) and draw 63 gives (1,1), both taken, so the cell is drawn again. Draw 8 gives
// r = 9, column 2, row 2, which is free, and piece draw 1 gives a 3.
TEST_F(PickFreeCellTest, DrawsAgainUntilTheCellIsFree) {
    const BoardGrid board = MakeBoard({{2, 1, 3}, {1, 1, 5}});
    Rng::Script({0, 63, 8, 1});
    const PickedCell picked = PickFreeCell(board);
    EXPECT_EQ(picked.cell, (Cell{2, 2}));
    EXPECT_EQ(picked.piece, 3);
}

// With a fixed seed, 4000 picks on an empty board must hit all 64 cells and only the numbers 2 to
// 6.
TEST_F(PickFreeCellTest, ReachesEveryCellAndEveryNumber) {
    Rng::Seed(12345);
    std::set<std::pair<int, int>> cells;
    std::set<int> pieces;
    for (int i = 0; i < 4000; ++i) {
        const PickedCell picked = PickFreeCell(BoardGrid());
        cells.insert({picked.cell.col, picked.cell.row});
        pieces.insert(picked.piece);
    }
    EXPECT_EQ(cells.size(), 64u);
    EXPECT_EQ(pieces, (std::set<int>{2, 3, 4, 5, 6}));
}

// With only (6,3) free, every pick from the seeded generator must land there, however many taken
// cells it draws first.
TEST_F(PickFreeCellTest, FindsTheOnlyFreeCell) {
    BoardGrid board;
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r)
            board(c, r) = 5;
    board(6, 3) = 0;
    Rng::Seed(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(PickFreeCell(board).cell, (Cell{6, 3}));
}

} // namespace

using TurnTest = PickFreeCellTest; // scripted draws, cleared afterwards

// The course of a turn as a window sees it: which steps come, in which order, and what the
// state is at each.
class RecordingTurn : public TurnView {
public:
    // Holds a reference to the state the turn changes, so each recorded step shows Busy, Score and
    // OccupiedCount as they stand at that callback; the state must outlive the recorder.
    explicit RecordingTurn(const GameState& game) : game_(game) {}
    void PieceDealt(Cell cell, std::uint8_t piece) override {
        // The cell is written as column digit then row digit, so "dealt 21=2" is a 2 at column 2,
        // row 1.
        steps.push_back("dealt " + std::to_string(cell.col) + std::to_string(cell.row) + "=" +
                        std::to_string(piece) + (game_.Busy ? " busy" : ""));
    }
    void RunsFound(const RunMarks& runs) override {
        steps.push_back("found " + std::to_string(runs.Points()));
    }
    void RunsCleared(const std::vector<Cell>& cells) override {
        steps.push_back("cleared " + std::to_string(cells.size()) + " score " +
                        std::to_string(game_.Score) + " left " +
                        std::to_string(game_.OccupiedCount) + (game_.Busy ? " busy" : ""));
    }
    void DealtPieceSettled() override { steps.push_back("settled"); }
    void DealEnded() override { steps.push_back(game_.Busy ? "ended busy" : "ended"); }
    std::vector<std::string> steps;

private:
    const GameState& game_;
};

TEST_F(TurnTest, TurnStepsComeInOrderAndAnEmptiedBoardIsDealtAgain) {
    GameState game;
    RecordingTurn turn(game);
    // Two 2s side by side vanish inside the first deal; the board keeps two pieces.
    Rng::Script({63, 0, 0, 0, 16, 3, 25, 4});
    // Draws 63,0 put a 2 at (1,1) and 0,0 a 2 at (2,1), which forms a run of two. It is found and
    // cleared mid-deal, leaving 0 pieces and Busy still set. The deal then goes on: 16,3 give r =
    // 17, a 5 at (2,3), and 25,4 give r = 26, a 6 at (3,4). Busy drops only at "ended".
    DealTurn(game, turn);
    const std::vector<std::string> dealt = {"dealt 11=2 busy",
                                            "settled",
                                            "dealt 21=2 busy",
                                            "found 2",
                                            "cleared 2 score 2 left 0 busy",
                                            "settled",
                                            "dealt 23=5 busy",
                                            "settled",
                                            "dealt 34=6 busy",
                                            "settled",
                                            "ended"};
    EXPECT_EQ(turn.steps, dealt);
    EXPECT_EQ(game.OccupiedCount, 2);
    EXPECT_FALSE(game.Busy);
    EXPECT_FALSE(game.GameOver);

    // A move that removes everything that is left deals a new turn at once.
    GameState last;
    RecordingTurn moves(last);
    last.Board(1, 1) = 2;
    last.Board(3, 1) = 2;
    // The count is set by hand to match the two pieces written straight into Board.
    last.OccupiedCount = 2;
    Rng::Script({63, 0, 62, 1, 61, 2, 60, 3});
    // The 2 moves from (3,1) to (2,1), beside the 2 at (1,1). Clearing both leaves no pieces, so a
    // deal of four follows at once: (1,1), (8,8), (7,8) and (6,8) from the four scripted pairs,
    // leaving four pieces.
    FinishMove(last, {3, 1}, {2, 1}, moves);
    ASSERT_GE(moves.steps.size(), 3u);
    EXPECT_EQ(moves.steps[0], "found 2");
    EXPECT_EQ(moves.steps[1], "cleared 2 score 2 left 0 busy");
    EXPECT_EQ(moves.steps.back(), "ended");
    EXPECT_EQ(last.OccupiedCount, 4);
    EXPECT_EQ(last.Board(3, 1), 0);
}

TEST_F(TurnTest, DealThatFillsTheBoardEndsTheGame) {
    GameState game;
    for (int col = 1; col <= BoardSize; ++col)
        for (int row = 1; row <= BoardSize; ++row)
            game.Board(col, row) = static_cast<std::uint8_t>(2 + (col + 2 * row) % 5);
    game.Board(8, 8) = 0;
    game.OccupiedCount = CellCount - 1;
    RecordingTurn turn(game);
    // At 63 occupied the deal size is 1, so one pair is enough; cell draw 62 gives r = 63, column
    // 8, row 8, the one free cell, and the full board sets GameOver.
    Rng::Script({62, 4}); // the last free cell gets a 6, which completes no run
    DealTurn(game, turn);
    EXPECT_TRUE(game.GameOver);
    EXPECT_EQ(game.OccupiedCount, CellCount);
}
