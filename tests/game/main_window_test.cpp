/*
 * Drives the main window's board through its mouse handlers, timers and first-paint steps, and
 * checks selection, pointer shapes, slides, removals, deals, the end of a game, closing and the
 * intro. WindowTest from window_fixture.h provides form, program, SetBoard, Click, cell geometry
 * and emptyBoard, while Rng::Script fixes the random draws so deals land on known cells with known
 * pieces. SetPauseObserver is called at every animation pause with its length in milliseconds, so
 * a test can sample the picture, the pointer or Busy mid-animation, or click in the middle;
 * RecordPauses and CountPauses count pauses by length. The last test plays two random games and
 * checks rules, counts and picture after every click.
 */
#include "window_fixture.h"

#include "files/settings_file.h"
#include "platform/file_system.h"
#include "platform/modal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <random>
#include <string>

namespace {

// ---- Input -------------------------------------------------------------------------------

TEST_F(WindowTest, ClicksInTheFrameDoNothing) {
    // A piece sits in every corner, so a frame click taken as a cell would select one and
    // SelectState would read 2.
    SetBoard({{1, 1, 3}, {8, 8, 4}, {1, 8, 5}, {8, 1, 6}});
    // The frame is 21 pixels on the left and top, 20 on the right and bottom.
    const QPoint frame[] = {{20, 30}, {30, 20}, {0, 0}, {341, 330}, {330, 341}, {360, 360}};
    // The grid starts at 21 and holds 8 cells of 40 pixels, so 21 + 320 = 341 is the first frame
    // pixel on the right and bottom. Each point has at least one coordinate outside 21..340.
    for (QPoint p : frame) {
        form->BoardControl().Image1MouseUp(Qt::LeftButton, p.x(), p.y());
        // SelectState 1 means nothing is selected and 2 means a piece is selected, as every test
        // here reads it.
        EXPECT_EQ(form->BoardControl().SelectState(), 1) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(StartedSounds().isEmpty());
    // The grid's first and last pixels belong to the corner cells.
    form->BoardControl().Image1MouseUp(Qt::LeftButton, 21, 21);
    EXPECT_EQ(form->BoardControl().SelectState(), 2);
    EXPECT_EQ(form->BoardControl().Selected(), (Cell{1, 1}));
    form->BoardControl().Image1MouseUp(Qt::LeftButton, 340, 340);
    EXPECT_EQ(form->BoardControl().Selected(), (Cell{8, 8}));
}

TEST_F(WindowTest, SelectionStateMachine) {
    SetBoard({{2, 2, 3}, {5, 2, 4}, {2, 6, 6}, {4, 4, 5}});
    // Cell (2, 2) as drawn before selection, the reference both for the pulse and for its removal.
    const QImage fullSize = form->Image1()->Picture().copy(CellRect(2, 2));
    // Enabled first so the test can see selecting disable it.
    form->Button1()->setEnabled(true);

    Click(3, 5); // empty cell, nothing selected
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
    EXPECT_TRUE(StartedSounds().isEmpty());

    Click(2, 2); // select
    EXPECT_EQ(form->BoardControl().SelectState(), 2);
    EXPECT_EQ(form->BoardControl().SelPiece(), 3);
    EXPECT_EQ(form->BoardControl().BlinkPhase(), 1);
    EXPECT_TRUE(form->BoardControl().Timer1()->isActive());
    EXPECT_FALSE(form->Button1()->isEnabled());
    EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});

    // Two Timer1 ticks move the pulse on, so the selected piece is no longer drawn as fullSize.
    form->BoardControl().Timer1Timer();
    form->BoardControl().Timer1Timer();
    EXPECT_NE(form->Image1()->Picture().copy(CellRect(2, 2)), fullSize);
    Click(5, 2); // another piece: the selection moves, the pulse goes on
    EXPECT_EQ(form->BoardControl().Selected(), (Cell{5, 2}));
    EXPECT_EQ(form->BoardControl().SelPiece(), 4);
    EXPECT_EQ(form->BoardControl().BlinkPhase(), 1);
    EXPECT_TRUE(form->BoardControl().Timer1()->isActive());
    EXPECT_FALSE(form->Button1()->isEnabled());
    // The piece left behind is back at full size, with no remains of the pulse.
    EXPECT_EQ(form->Image1()->Picture().copy(CellRect(2, 2)), fullSize);

    Click(3, 5); // other row and column
    EXPECT_EQ(form->BoardControl().SelectState(), 2);
    // From (5, 2) to (8, 2) the cells (6, 2) and (7, 2) are empty, so the path is clear.
    Click(8, 2);                                           // along the row through empty cells
    EXPECT_EQ(form->BoardControl().Game().Board(8, 2), 4); // the move happened
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
    EXPECT_FALSE(form->BoardControl().Timer1()->isActive());
    EXPECT_TRUE(form->Button1()->isEnabled());
}

TEST_F(WindowTest, UnreachableEmptyCellsDoNothing) {
    SetBoard({{2, 2, 3}, {4, 2, 4}, {2, 5, 6}});
    Click(2, 2);
    ClearStartedSounds();
    // (5, 2) is behind the piece at (4, 2), (2, 7) is behind the one at (2, 5), and (3, 3) and (8,
    // 8) share neither row nor column. None of them moves the piece or starts a sound.
    for (Cell target : {Cell{5, 2}, Cell{2, 7}, Cell{3, 3}, Cell{8, 8}}) {
        Click(target.col, target.row);
        EXPECT_EQ(form->BoardControl().SelectState(), 2);
        EXPECT_EQ(form->BoardControl().Game().Board(2, 2), 3);
        EXPECT_EQ(form->BoardControl().Game().Board(target.col, target.row), 0);
    }
    EXPECT_TRUE(StartedSounds().isEmpty());

    Click(2, 2); // deselect
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
    EXPECT_FALSE(form->BoardControl().Timer1()->isActive());
    EXPECT_TRUE(form->Button1()->isEnabled());
}

TEST_F(WindowTest, ClicksAreRefusedWhileBusyOrAfterTheGameEnded) {
    for (bool busy : {true, false}) {
        // The board is set again on each pass, and only one of Busy and GameOver is true, so each
        // refusal is checked on its own.
        SetBoard({{3, 3, 2}});
        form->BoardControl().Game().Busy = busy;
        form->BoardControl().Game().GameOver = !busy;
        Click(3, 3);
        EXPECT_EQ(form->BoardControl().SelectState(), 1) << (busy ? "busy" : "game over");
        EXPECT_TRUE(StartedSounds().isEmpty());
    }
}

TEST_F(WindowTest, PointerShapes) {
    SetBoard({{2, 2, 3}, {4, 2, 4}});
    auto shapeAt = [&](int x, int y) {
        form->BoardControl().Image1MouseMove(x, y);
        return form->Image1()->CursorShape();
    };
    // A cell is 40 pixels wide, so +20 lands in its middle.
    auto cellCentre = [](int col, int row) { return CellOrigin(col, row) + QPoint(20, 20); };

    EXPECT_EQ(shapeAt(10, 10), Qt::ArrowCursor); // frame
    QPoint p = cellCentre(2, 2);
    EXPECT_EQ(shapeAt(p.x(), p.y()), Qt::PointingHandCursor); // piece
    p = cellCentre(3, 2);
    EXPECT_EQ(shapeAt(p.x(), p.y()), Qt::ArrowCursor); // empty, nothing selected

    Click(2, 2);
    const struct {
        Cell cell;
        Qt::CursorShape shape;
    } selected[] = {
        {{3, 2}, Qt::PointingHandCursor}, // reachable
        {{2, 8}, Qt::PointingHandCursor}, // reachable down the column
        {{5, 2}, Qt::ArrowCursor},        // behind a piece
        {{3, 3}, Qt::ArrowCursor},        // other row and column
        {{4, 2}, Qt::PointingHandCursor}, // every piece
    };
    for (const auto& s : selected) {
        p = cellCentre(s.cell.col, s.cell.row);
        EXPECT_EQ(shapeAt(p.x(), p.y()), s.shape) << s.cell.col << "," << s.cell.row;
    }

    // Busy shows the wait pointer everywhere, even over the frame.
    form->BoardControl().Game().Busy = true;
    EXPECT_EQ(shapeAt(10, 10), Qt::WaitCursor);
    p = cellCentre(3, 2);
    EXPECT_EQ(shapeAt(p.x(), p.y()), Qt::WaitCursor);
    form->BoardControl().Game().Busy = false;
    // After the game ends, even a piece shows the arrow.
    form->BoardControl().Game().GameOver = true;
    p = cellCentre(4, 2);
    EXPECT_EQ(shapeAt(p.x(), p.y()), Qt::ArrowCursor);
}

TEST_F(WindowTest, PointerIsTheHourglassDuringAnimations) {
    SetBoard({{1, 1, 3}, {8, 8, 5}});
    Click(1, 1);
    std::vector<Qt::CursorShape> shapes;
    // Runs at each pause of the move and the deal that follows. The click on (8, 8) lands while
    // Busy and must change nothing; an accepted click would leave SelectState at 2 rather than the
    // 1 checked below.
    SetPauseObserver([&](int) {
        form->BoardControl().Image1MouseMove(100, 100);
        shapes.push_back(form->Image1()->CursorShape());
        // A click that arrives meanwhile is refused.
        Click(8, 8);
    });
    Rng::Script(DealScript({{5, 5, 2}, {6, 7, 3}, {2, 7, 4}, {7, 2, 5}}));
    // (1, 4) is down the column from (1, 1) through empty cells. The lone 3 forms no run, so the
    // four scripted pieces are dealt, giving pauses in both phases.
    Click(1, 4);
    SetPauseObserver({});
    ASSERT_FALSE(shapes.empty());
    for (Qt::CursorShape shape : shapes)
        EXPECT_EQ(shape, Qt::WaitCursor);
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
    EXPECT_EQ(form->Image1()->CursorShape(), Qt::ArrowCursor);
}

// ---- Moves -------------------------------------------------------------------------------

struct SlideCase {
    std::string name;
    Cell from;
    Cell to;
};

// gtest prints a parameter through PrintTo in failure messages, so a failing case shows its name
// instead of raw bytes.
void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << c.name;
}

class SlideTest : public WindowTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, OnePixelPerFrameFromCellToCell) {
    const SlideCase& c = GetParam();
    SetBoard({{c.from.col, c.from.row, 6}});
    const QImage piece = PngResourceImage(QStringLiteral("Fi6"));
    // Bounding box of the picture's pixels with non-zero alpha. ChangedBox can only see those
    // pixels, so the expected positions are offset by this box's top-left.
    QRect pieceBox; // the visible part of the picture
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            if (qAlpha(piece.pixel(x, y)) > 0)
                pieceBox |= QRect(x, y, 1, 1);
    form->BoardControl().Game().PieceSet = 1;

    Click(c.from.col, c.from.row);
    const QRect path = CellRect(c.from.col, c.from.row) | CellRect(c.to.col, c.to.row);
    std::vector<QPoint> positions;
    // Only 1 ms pauses are slide frames; each records the top-left of what differs from the empty
    // board inside the union of the start and end cells.
    SetPauseObserver([&](int ms) {
        if (ms == 1)
            positions.push_back(ChangedBox(form->Image1()->Picture(), emptyBoard, path).topLeft());
    });
    // The dealt pieces go to the corners, outside every case's path.
    Rng::Script(DealScript({{1, 1, 2}, {8, 1, 3}, {1, 8, 4}, {8, 8, 5}}));
    Click(c.to.col, c.to.row);

    const int cells = std::abs(c.to.col - c.from.col) + std::abs(c.to.row - c.from.row);
    // The count is 40 frames per cell plus the starting frame; SevenRight covers 7 cells, so 7 ×
    // 40 + 1 = 281 positions.
    ASSERT_EQ(int(positions.size()), 40 * cells + 1);
    // The piece is drawn 4 pixels inside its cell.
    const QPoint start = CellOrigin(c.from.col, c.from.row) + QPoint(4, 4) + pieceBox.topLeft();
    const QPoint end = CellOrigin(c.to.col, c.to.row) + QPoint(4, 4) + pieceBox.topLeft();
    EXPECT_EQ(positions.front(), start);
    EXPECT_EQ(positions.back(), end);
    // For SevenRight end − start is (280, 0), so each frame must move exactly (1, 0).
    const QPoint step = (end - start) / (40 * cells);
    for (std::size_t i = 1; i < positions.size(); ++i)
        ASSERT_EQ(positions[i] - positions[i - 1], step) << "frame " << i;

    EXPECT_EQ(form->BoardControl().Game().Board(c.from.col, c.from.row), 0);
    EXPECT_EQ(form->BoardControl().Game().Board(c.to.col, c.to.row), 6);
    EXPECT_FALSE(form->BoardControl().Game().Busy);
}

INSTANTIATE_TEST_SUITE_P(Moves, SlideTest,
                         ::testing::Values(SlideCase{"SevenRight", {1, 3}, {8, 3}},
                                           SlideCase{"ThreeLeft", {6, 5}, {3, 5}},
                                           SlideCase{"TwoDown", {4, 2}, {4, 4}},
                                           SlideCase{"OneUp", {2, 7}, {2, 6}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(WindowTest, MoveThatRemovesEarnsAFreeTurn) {
    // (1, 1) and (3, 2) hold 2s and (8, 8) holds a 6. The 2 moved to (2, 2) touches (1, 1)
    // diagonally, so both vanish for 2 points and only the 6 is left.
    SetBoard({{1, 1, 2}, {3, 2, 2}, {8, 8, 6}});
    form->Button1()->setEnabled(false);
    Click(3, 2);
    RecordPauses();
    Click(2, 2); // diagonal neighbour of (1, 1)
    EXPECT_EQ(form->BoardControl().Game().Board(1, 1), 0);
    EXPECT_EQ(form->BoardControl().Game().Board(2, 2), 0);
    EXPECT_EQ(form->BoardControl().Game().OccupiedCount, 1);
    EXPECT_EQ(form->BoardControl().Game().Score, 2);
    EXPECT_EQ(form->BoardControl().Game().ShownScore, 2);
    EXPECT_FALSE(StartedSounds().contains("WZv3")); // nothing dealt
    // Five 80 ms pauses, the flash frames sampled in FlashShrinksTheRunsBeforeTheyVanish, and two
    // of 200 ms.
    EXPECT_EQ(CountPauses(80), 5);
    EXPECT_EQ(CountPauses(200), 2);
    // Button1 was disabled before the move; the move ends the selection and enables it again.
    EXPECT_TRUE(form->Button1()->isEnabled());
}

TEST_F(WindowTest, FlashShrinksTheRunsBeforeTheyVanish) {
    SetBoard({{1, 4, 2}, {3, 4, 2}, {2, 6, 2}, {8, 8, 6}});
    Click(2, 6);
    std::vector<QRect> boxes;
    SetPauseObserver([&](int ms) {
        if (ms == 80)
            boxes.push_back(ChangedBox(form->Image1()->Picture(), emptyBoard, CellRect(2, 4)));
    });
    Click(2, 4); // between the two 2s: the run passes through the centre
    ASSERT_EQ(boxes.size(), 5u);
    // At frame i the change lies inside the 32-pixel piece area inset by 2i more on each side, and
    // is at most 4 pixels narrower than that. Frame 1 fits in 28 pixels and frame 5 in 12.
    for (int i = 1; i <= 5; ++i) {
        const int margin = 2 * i;
        const QRect inner(CellOrigin(2, 4) + QPoint(4 + margin, 4 + margin),
                          QSize(32 - 2 * margin, 32 - 2 * margin));
        EXPECT_TRUE(inner.contains(boxes[i - 1])) << "frame " << i;
        EXPECT_GE(boxes[i - 1].width(), 32 - 2 * margin - 4) << "frame " << i;
    }
    // Three 2s in a row score 3, and afterwards (2, 4) is drawn as the empty board.
    EXPECT_EQ(form->BoardControl().Game().Score, 3);
    EXPECT_EQ(ChangedBox(form->Image1()->Picture(), emptyBoard, CellRect(2, 4)), QRect());
}

TEST_F(WindowTest, MoveThatRemovesNothingDealsFour) {
    SetBoard({{1, 1, 3}, {8, 8, 6}});
    Click(1, 1);
    Rng::Script(DealScript({{5, 5, 2}, {6, 7, 3}, {2, 7, 4}, {7, 2, 5}}));
    RecordPauses();
    Click(1, 3);
    EXPECT_EQ(form->BoardControl().Game().OccupiedCount, 6);
    EXPECT_EQ(form->BoardControl().Game().Board(5, 5), 2);
    EXPECT_EQ(form->BoardControl().Game().Board(7, 2), 5);
    EXPECT_EQ(StartedSounds().count("WZv3"), 4);
    // Nine 30 ms pauses for each of the four dealt pieces.
    EXPECT_EQ(CountPauses(30), 4 * 9);
}

TEST_F(WindowTest, MoveThatEmptiesTheBoardDealsFour) {
    // The 2 moved to (2, 2) removes both pieces and empties the board, and four pieces are dealt
    // anyway.
    SetBoard({{1, 1, 2}, {3, 2, 2}});
    Click(3, 2);
    Rng::Script(DealScript({{5, 5, 2}, {6, 7, 3}, {2, 7, 4}, {7, 2, 5}}));
    Click(2, 2);
    EXPECT_EQ(form->BoardControl().Game().Score, 2);
    EXPECT_EQ(form->BoardControl().Game().OccupiedCount, 4);
    EXPECT_EQ(form->BoardControl().Game().Board.CountOccupied(), 4);
}

// ---- Deals and new games -----------------------------------------------------------------

TEST_F(WindowTest, NewGameDealsFourAndWaitsForTheFirstMove) {
    form->Button1()->setEnabled(true);
    // Draws alternate a cell (DrawFor) and a value; value v places piece v + 2, so DrawFor(5, 6)
    // followed by 2 puts a 4 at (5, 6). The leading 0 chooses the piece set.
    Rng::Script({0 /* piece set 1 */, DrawFor(1, 1), 0, DrawFor(3, 3), 1, DrawFor(5, 6), 2,
                 DrawFor(8, 2), 3});
    RecordPauses();
    form->Button1Click();
    const GameState& game = form->BoardControl().Game();
    EXPECT_EQ(game.OccupiedCount, 4);
    EXPECT_EQ(game.Board.CountOccupied(), 4);
    EXPECT_EQ(game.Board(5, 6), 4);
    EXPECT_EQ(game.PieceSet, 1);
    EXPECT_EQ(game.Score, 0);
    EXPECT_FALSE(game.GameOver);
    EXPECT_FALSE(game.Busy);
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
    EXPECT_TRUE(form->BoardControl().Timer2()->isActive());
    EXPECT_EQ(form->BoardControl().ElapsedTime(), 0);
    EXPECT_TRUE(program.GameInProgress);
    EXPECT_FALSE(form->Button1()->isEnabled());
    EXPECT_EQ(CountPauses(30), 4 * 9);
    // One WZv2 followed by one WZv3 per dealt piece.
    EXPECT_EQ(StartedSounds(), (QStringList{"WZv2", "WZv3", "WZv3", "WZv3", "WZv3"}));

    // The first deselection gives New Game back.
    Click(1, 1);
    EXPECT_FALSE(form->Button1()->isEnabled());
    // The first click selected (1, 1) and kept Button1 off; this second click deselects it and
    // enables Button1 again.
    Click(1, 1);
    EXPECT_TRUE(form->Button1()->isEnabled());
}

TEST_F(WindowTest, DisablingNewGameLightsNoOtherButton) {
    form->show();
    form->activateWindow();
    // The window must be active for hasFocus to report focus, hence the explicit setActiveWindow.
    QApplication::setActiveWindow(form.get());
    form->Button1()->setFocus();
    ASSERT_TRUE(form->Button1()->hasFocus());
    Rng::Script({0, DrawFor(1, 1), 0, DrawFor(3, 3), 1, DrawFor(5, 6), 2, DrawFor(8, 2), 3});
    form->Button1Click();
    ASSERT_FALSE(form->Button1()->isEnabled());
    // When the focused Button1 is disabled, focus must not move to another GameButton.
    for (GameButton* button : {form->Button2(), form->Button3(), form->Button4()})
        EXPECT_FALSE(button->hasFocus()) << button->text().toStdString();
}

TEST_F(WindowTest, OpeningRunCountsAndAnEmptiedBoardIsDealtAgain) {
    // The first four draws put 2s at (1, 1), (2, 1), (5, 5) and (5, 6), forming two touching
    // pairs. Both pairs are removed for 2 points each, which empties the board, and the next four
    // draws refill it, ending with a 5 at (8, 1).
    Rng::Script({1 /* piece set 2 */, DrawFor(1, 1), 0, DrawFor(2, 1), 0, DrawFor(5, 5), 0,
                 DrawFor(5, 6), 0, DrawFor(3, 3), 1, DrawFor(3, 5), 1, DrawFor(7, 7), 2,
                 DrawFor(8, 1), 3});
    form->BoardControl().StartNewGame();
    const GameState& game = form->BoardControl().Game();
    EXPECT_EQ(game.PieceSet, 2);
    EXPECT_EQ(game.Score, 4);
    EXPECT_EQ(game.ShownScore, 4);
    EXPECT_EQ(game.OccupiedCount, 4);
    EXPECT_EQ(game.Board(8, 1), 5);
    EXPECT_EQ(game.Board(1, 1), 0);
}

TEST_F(WindowTest, LastDealsFillTheBoardAndEndTheGame) {
    const std::vector<Cell> freeCells = {{1, 1}, {3, 1}, {5, 1}, {7, 1}};
    for (int occupied = 60; occupied <= 63; ++occupied) {
        // With 60 occupied, all four cells are open; with 63, only (1, 1) is. The cells sit two
        // columns apart, so the dealt 2s never touch.
        const std::vector<Cell> open(freeCells.begin(), freeCells.begin() + (64 - occupied));
        form->BoardControl().Game().Board.Clear();
        for (const Placed& p : FullBoardExcept({}))
            form->BoardControl().Game().Board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
        for (Cell c : open)
            form->BoardControl().Game().Board(c.col, c.row) = 0;
        form->BoardControl().Game().OccupiedCount = static_cast<std::uint8_t>(occupied);
        form->BoardControl().Game().GameOver = false;
        int ended = 0;
        // The callback must already see GameOver set, and must run once per full board.
        OnGameEnd([&] {
            ++ended;
            EXPECT_TRUE(form->BoardControl().Game().GameOver);
        });
        std::deque<int> script;
        for (Cell c : open) {
            script.push_back(DrawFor(c.col, c.row));
            script.push_back(0); // 2s, none of them neighbours
        }
        Rng::Script(script);
        ClearStartedSounds();
        form->BoardControl().DealPieces();
        // Only as many pieces are dealt as there are free cells: with 62 occupied, two WZv3 sounds
        // start.
        EXPECT_EQ(StartedSounds().count("WZv3"), 64 - occupied) << occupied;
        EXPECT_EQ(form->BoardControl().Game().OccupiedCount, 64);
        EXPECT_TRUE(form->BoardControl().Game().GameOver);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(WindowTest, ARunInTheLastDealKeepsTheGameGoing) {
    form->BoardControl().Game().Board.Clear();
    for (const Placed& p : FullBoardExcept({{1, 1}, {2, 1}, {5, 1}, {7, 1}}))
        form->BoardControl().Game().Board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
    form->BoardControl().Game().OccupiedCount = 60;
    int ended = 0;
    OnGameEnd([&] { ++ended; });
    // The 2s at (1, 1) and (2, 1) touch, so they are removed: 60 + 4 − 2 = 62 occupied, score 2,
    // and the board is not full.
    Rng::Script(DealScript({{1, 1, 2}, {2, 1, 2}, {5, 1, 2}, {7, 1, 2}}));
    form->BoardControl().DealPieces();
    EXPECT_EQ(form->BoardControl().Game().OccupiedCount, 62);
    EXPECT_EQ(form->BoardControl().Game().Score, 2);
    EXPECT_FALSE(form->BoardControl().Game().GameOver);
    EXPECT_EQ(ended, 0);
}

TEST_F(WindowTest, ARemovalDuringADealKeepsTheBoardBusy) {
    SetBoard({{8, 8, 6}});
    std::vector<bool> busy;
    // Records Busy at every pause of the deal, including during the removal of the touching 2s at
    // (1, 1) and (2, 1).
    SetPauseObserver([&](int) { busy.push_back(form->BoardControl().Game().Busy); });
    Rng::Script(DealScript({{1, 1, 2}, {2, 1, 2}, {5, 1, 3}, {7, 1, 4}}));
    form->BoardControl().DealPieces();
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ(std::count(busy.begin(), busy.end(), false), 0);
    EXPECT_FALSE(form->BoardControl().Game().Busy);
}

TEST_F(WindowTest, FullBoardRefusesClicksUntilNewGame) {
    // gameEnds counts each end, one per pass of the loop.
    CountGameEnds();
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE(game);
        FinishGame();
        Click(4, 4);
        EXPECT_EQ(form->BoardControl().SelectState(), 1);
        form->BoardControl().Image1MouseMove(CellOrigin(4, 4).x() + 5, CellOrigin(4, 4).y() + 5);
        EXPECT_EQ(form->Image1()->CursorShape(), Qt::ArrowCursor);
        NewGameOnlyDeals();
    }
    EXPECT_EQ(gameEnds, 2);
}

TEST_F(WindowTest, ChampionsAndClosingWaitWhileTheBoardIsBusy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Closing writes the settings into the program folder (see
    // ClosingWritesTheSettingsAndStopsTheAnimations), so it is pointed at a temporary dir and
    // reset to empty at the end.
    SetProgramFolder(dir.path());
    form->BoardControl().Game().Busy = true;
    Modal::ClearHistory();
    // While Busy, Button2Click opens no modal.
    form->Button2Click();
    EXPECT_TRUE(Modal::History().empty());
    form->show();
    form->close();
    EXPECT_TRUE(form->isVisible()); // carried out once the move is drawn
    form->BoardControl().Game().Busy = false;
    // The close is carried out after Busy clears and events are processed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    SetProgramFolder(QString());
}

TEST_F(WindowTest, ClosingWaitsForTheRequestUnderWay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path());
    form->Program().RequestUnderWay = true;
    form->show();
    form->close();
    // Processing events while RequestUnderWay is set must not let the close through.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible()); // the handler waiting for the answer still needs it
    form->Program().RequestUnderWay = false;
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    SetProgramFolder(QString());
}

TEST_F(WindowTest, ClosingWritesTheSettingsAndStopsTheAnimations) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path());
    form->Program().SettingsValues.PlayerName = QStringLiteral("Closer");
    form->RxGIFAn1()->LoadFromResource(QStringLiteral("Man"));
    form->RxGIFAn2()->LoadFromResource(QStringLiteral("Woman"));
    form->RxGIFAn1()->Start();
    form->RxGIFAn2()->Start();
    ASSERT_TRUE(form->RxGIFAn1()->HasAnimation());
    form->show();
    form->close();
    SetProgramFolder(QString());
    // Settings are read back from the file the close wrote in the temporary folder.
    EXPECT_EQ(ReadSettingsFile(dir.filePath(SettingsFileName)).PlayerName, "Closer");
    EXPECT_FALSE(form->RxGIFAn1()->HasAnimation());
    EXPECT_FALSE(form->RxGIFAn2()->HasAnimation());
}

TEST_F(WindowTest, FirstPaintDrawsTheIntroThenRunsTheStartUpSteps) {
    ProgramState freshProgram;
    ServiceSession freshSession(freshProgram);
    TForm1 fresh(freshProgram, freshSession);
    std::vector<int> ran;
    // Steps run in the order they were added, and a step returning false stops the chain, so step
    // 3 never runs.
    fresh.AddFirstPaintStep([&] {
        ran.push_back(1);
        return true;
    });
    fresh.AddFirstPaintStep([&] {
        ran.push_back(2);
        return false;
    });
    fresh.AddFirstPaintStep([&] {
        ran.push_back(3);
        return true;
    });
    fresh.show();
    // Waits up to 20 × 50 ms for the first paint to run the steps.
    for (int i = 0; i < 20 && ran.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(fresh.Timer3()->isActive());
    // The intro picture covers the whole 700 × 420 window while the board stays hidden.
    EXPECT_EQ(fresh.ImageZ()->geometry(), QRect(0, 0, 700, 420));
    EXPECT_TRUE(fresh.ImageZ()->isVisible());
    EXPECT_FALSE(fresh.Image1()->isVisible());
    EXPECT_FALSE(fresh.IntroShown());
    fresh.ImageZClick();
    EXPECT_TRUE(fresh.IntroShown());
    EXPECT_FALSE(fresh.Timer3()->isActive());
    EXPECT_FALSE(fresh.ImageZ()->isVisible());
    EXPECT_TRUE(fresh.Image1()->isVisible());
    EXPECT_TRUE(fresh.ImCaption()->isVisible());
    // The intro is never shown again: its picture is let go.
    EXPECT_TRUE(fresh.ImageZ()->Picture().isNull());
    fresh.close();
}

TEST_F(WindowTest, LayoutFollowsTheTable) {
    EXPECT_EQ(form->size(), QSize(700, 420));
    const struct {
        QWidget* control;
        QRect geometry;
    } controls[] = {
        {form->Image1(), {170, 50, 361, 361}},    {form->ImageG(), {558, 5, 120, 65}},
        {form->ImageR(), {22, 5, 120, 65}},       {form->ImCaption(), {178, 0, 344, 50}},
        {form->ImLost(), {540, 80, 150, 100}},    {form->ImName(), {540, 190, 150, 50}},
        {form->RxGIFAn1(), {555, 246, 124, 169}}, {form->RxGIFAn2(), {545, 260, 143, 143}},
        {form->ImageWT(), {10, 80, 48, 48}},      {form->ImageSt(), {110, 80, 48, 48}},
        {form->ImageHp(), {110, 130, 48, 48}},    {form->Button1(), {10, 185, 150, 45}},
        {form->Button4(), {10, 320, 150, 45}},
    };
    for (const auto& c : controls)
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->metaObject()->className();
    EXPECT_EQ(form->Button1()->text(), "New Game");
    EXPECT_EQ(form->BoardControl().Timer1()->interval(), 100);
    EXPECT_EQ(form->BoardControl().Timer2()->interval(), 500);
    EXPECT_EQ(form->Timer3()->interval(), 20);
}

} // namespace

namespace {

// No run that qualifies exists anywhere: every arrival was checked.
bool NoRunAnywhere(const BoardGrid& board) {
    // Scans all 64 cells, and an empty board returns true. Every occupied cell is tested, so a run
    // left by any move or deal is caught.
    for (int col = 1; col <= 8; ++col)
        for (int row = 1; row <= 8; ++row)
            if (board(col, row) != 0 && FindRuns(board, col, row).Qualifies())
                return false;
    return true;
}

// Clicks anywhere, also in the middle of animations, until the board fills: the rules, the
// counts and the picture must agree after every click. Two games in a row, the second begun
// with New Game over the full board of the first.
TEST_F(WindowTest, RandomClicksKeepTheBoardConsistent) {
    // Fixed seeds make both the deals and the click positions repeat on every run.
    Rng::Seed(99);
    CountGameEnds();
    std::mt19937 clicks(5);
    auto randomClick = [&] {
        // The range 0 to 360 covers the whole 361-pixel image, frame included.
        const int x = std::uniform_int_distribution<int>(0, 360)(clicks);
        const int y = std::uniform_int_distribution<int>(0, 360)(clicks);
        form->BoardControl().Image1MouseUp(Qt::LeftButton, x, y);
    };
    // Clicks also arrive in the middle of animations.
    SetPauseObserver([&](int) {
        // About one pause in sixteen gets an extra click in the middle of the animation.
        if (clicks() % 16 == 0)
            randomClick();
    });
    auto playToTheEnd = [&] {
        // A game gets at most 3000 clicks, and the loop also stops once GameOver is set. An ASSERT
        // failure returns from this lambda only.
        for (int i = 0; i < 3000 && !form->BoardControl().Game().GameOver; ++i) {
            randomClick();
            const GameState& game = form->BoardControl().Game();
            ASSERT_TRUE(NoRunAnywhere(game.Board)) << "click " << i;
            ASSERT_EQ(game.OccupiedCount, game.Board.CountOccupied()) << "click " << i;
            ASSERT_FALSE(game.Busy);
            for (int col = 1; col <= 8; ++col)
                for (int row = 1; row <= 8; ++row) {
                    // The selected piece pulses, so its cell is not compared with the empty board.
                    if (form->BoardControl().SelectState() == 2 &&
                        Cell{col, row} == form->BoardControl().Selected())
                        continue;
                    // A cell must be drawn as the empty board exactly when it holds 0.
                    const bool drawnEmpty = form->Image1()->Picture().copy(CellRect(col, row)) ==
                                            emptyBoard.copy(CellRect(col, row));
                    ASSERT_EQ(drawnEmpty, game.Board(col, row) == 0)
                        << "click " << i << " cell " << col << "," << row;
                }
        }
    };

    form->BoardControl().StartNewGame();
    playToTheEnd();
    EXPECT_TRUE(form->BoardControl().Game().GameOver);
    EXPECT_EQ(gameEnds, 1);

    NewGameOnlyDeals(); // clicks that arrive during its deal are refused
    playToTheEnd();
    EXPECT_TRUE(form->BoardControl().Game().GameOver);
    EXPECT_EQ(gameEnds, 2);
}

} // namespace
