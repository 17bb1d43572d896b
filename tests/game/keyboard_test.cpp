/*
 * Drives the board by keyboard: a table of key sequences runs through BoardKey and checks where
 * the cursor frame stands and whether it shows, what is selected, the named cells' content and the
 * pulse timer. Further tests cover the mouse against the cursor, keys during a move's animation,
 * how the frame is drawn, and how Tab and arrows pass focus between the buttons and the board.
 * Cells run from 1 to 8 both ways; the first key only shows the cursor, Space or Enter then select
 * and move a piece along its row or column, and Escape drops the selection.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

namespace {

// ---- Key sequences against the board and its selection ----------------------------------

struct KeyCase {
    // Also the test's name, so it must be unique and hold only letters, digits and underscores.
    std::string name;
    std::vector<Placed> pieces = {};
    std::optional<Cell> clickFirst = {}; // a mouse click on this cell before the keys
    // Set after the optional click, so the click itself is not refused.
    bool busy = false;
    bool gameOver = false;
    std::vector<int> keys = {};
    // What the board shows afterwards.
    Cell cursor = {1, 1};
    bool cursorShown = false;
    // 1 means nothing selected and 2 a selected piece, as the pulse check at the end shows.
    int selectState = 1;
    Cell selected{0, 0};            // checked while a piece is selected
    std::vector<Placed> after = {}; // cells whose content is checked (0 for empty)
};

// Lets googletest print a failing case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeySequenceTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequenceTest, LeavesTheBoardAsExpected) {
    const KeyCase& c = GetParam();
    SetBoard({});
    for (const Placed& p : c.pieces) {
        // Writes both the game's board and its drawing, so model and picture agree before the
        // keys.
        form->BoardControl().Game().Board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
        form->BoardControl().View().DrawPieceAt(p.col, p.row, p.value);
    }
    // Recounted from the board, since the pieces were written straight into it.
    form->BoardControl().Game().OccupiedCount =
        static_cast<std::uint8_t>(form->BoardControl().Game().Board.CountOccupied());
    if (c.clickFirst)
        Click(c.clickFirst->col, c.clickFirst->row);
    form->BoardControl().Game().Busy = c.busy;
    form->BoardControl().Game().GameOver = c.gameOver;
    // A move that removes nothing deals four pieces far from every run.
    Rng::Script(DealScript({{5, 5, 2}, {6, 7, 3}, {2, 7, 4}, {7, 2, 5}}));
    for (int key : c.keys)
        EXPECT_TRUE(form->BoardControl().BoardKey(key)) << "key " << key;

    EXPECT_EQ(form->BoardControl().KeyCursorShown(), c.cursorShown);
    // Visibility relative to Image1 holds without the window being shown.
    EXPECT_EQ(form->BoardControl().KeyCursorFrame()->isVisibleTo(form->Image1()), c.cursorShown);
    EXPECT_EQ(form->BoardControl().KeyCursor(), c.cursor);
    if (c.cursorShown) {
        EXPECT_EQ(form->BoardControl().KeyCursorFrame()->geometry(),
                  CellRect(c.cursor.col, c.cursor.row));
    }
    EXPECT_EQ(form->BoardControl().SelectState(), c.selectState);
    if (c.selectState == 2) {
        EXPECT_EQ(form->BoardControl().Selected(), c.selected);
    }
    for (const Placed& p : c.after)
        EXPECT_EQ(form->BoardControl().Game().Board(p.col, p.row), p.value)
            << p.col << "," << p.row;
    // What the keys did through the click's code: the pulse runs exactly while selected.
    EXPECT_EQ(form->BoardControl().Timer1()->isActive(), c.selectState == 2);
}

using Qt::Key_Down, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Return, Qt::Key_Right,
    Qt::Key_Space, Qt::Key_Up;

// Traces: BottomRightEdgeHolds starts hidden at the clicked (7, 7); the first Down only shows it,
// the next reaches (7, 8), the third holds, and Right goes to (8, 8) and holds.
// KeypadEnterMovesAlongTheRow shows the cursor at (1, 1) with Right, selects with Enter, walks to
// (4, 1) and moves there with Enter.
const KeyCase KeyCases[] = {
    {.name = "FirstKeyOnlyShowsTheCursor",
     .pieces = {{1, 1, 3}},
     .keys = {Key_Space},
     .cursor = {1, 1},
     .cursorShown = true},
    {.name = "ArrowsMoveTheShownCursor",
     .keys = {Key_Right, Key_Right, Key_Right, Key_Down},
     .cursor = {3, 2},
     .cursorShown = true},
    {.name = "TopLeftEdgeHolds",
     .keys = {Key_Up, Key_Left, Key_Up, Key_Left, Key_Up},
     .cursor = {1, 1},
     .cursorShown = true},
    {.name = "BottomRightEdgeHolds",
     .clickFirst = Cell{7, 7},
     .keys = {Key_Down, Key_Down, Key_Down, Key_Right, Key_Right, Key_Right},
     .cursor = {8, 8},
     .cursorShown = true},
    {.name = "SpaceSelects",
     .pieces = {{2, 1, 3}},
     .keys = {Key_Right, Key_Right, Key_Space},
     .cursor = {2, 1},
     .cursorShown = true,
     .selectState = 2,
     .selected = {2, 1}},
    {.name = "SpaceOnAnEmptyCellSelectsNothing",
     .pieces = {{2, 1, 3}},
     .keys = {Key_Down, Key_Down, Key_Space},
     .cursor = {1, 2},
     .cursorShown = true},
    {.name = "EnterMovesAlongTheColumn",
     .pieces = {{1, 1, 3}, {8, 8, 6}},
     .keys = {Key_Down, Key_Space, Key_Down, Key_Down, Key_Return},
     .cursor = {1, 3},
     .cursorShown = true,
     .after = {{1, 1, 0}, {1, 3, 3}, {5, 5, 2}, {7, 2, 5}}},
    {.name = "KeypadEnterMovesAlongTheRow",
     .pieces = {{1, 1, 3}, {8, 8, 6}},
     .keys = {Key_Right, Key_Enter, Key_Right, Key_Right, Key_Right, Key_Enter},
     .cursor = {4, 1},
     .cursorShown = true,
     .after = {{1, 1, 0}, {4, 1, 3}}},
    {.name = "BlockedPathRefusesTheMove",
     .pieces = {{1, 1, 3}, {1, 2, 4}},
     .keys = {Key_Down, Key_Space, Key_Down, Key_Down, Key_Space},
     .cursor = {1, 3},
     .cursorShown = true,
     .selectState = 2,
     .selected = {1, 1},
     .after = {{1, 1, 3}, {1, 2, 4}, {1, 3, 0}}},
    {.name = "OtherRowAndColumnRefusesTheMove",
     .pieces = {{1, 1, 3}},
     .keys = {Key_Down, Key_Space, Key_Down, Key_Right, Key_Space},
     .cursor = {2, 2},
     .cursorShown = true,
     .selectState = 2,
     .selected = {1, 1},
     .after = {{1, 1, 3}, {2, 2, 0}}},
    {.name = "AnotherPieceTakesTheSelection",
     .pieces = {{1, 1, 3}, {2, 1, 4}},
     .keys = {Key_Right, Key_Space, Key_Right, Key_Space},
     .cursor = {2, 1},
     .cursorShown = true,
     .selectState = 2,
     .selected = {2, 1}},
    {.name = "SpaceOnTheSelectedPieceDropsIt",
     .pieces = {{1, 1, 3}},
     .keys = {Key_Right, Key_Space, Key_Space},
     .cursor = {1, 1},
     .cursorShown = true},
    {.name = "EscapeDropsTheSelection",
     .pieces = {{1, 1, 3}},
     .keys = {Key_Right, Key_Space, Key_Down, Key_Escape},
     .cursor = {1, 2},
     .cursorShown = true,
     .after = {{1, 1, 3}}},
    {.name = "EscapeDropsAMouseSelectionWithoutShowingTheCursor",
     .pieces = {{4, 5, 3}},
     .clickFirst = Cell{4, 5},
     .keys = {Key_Escape},
     .cursor = {4, 5},
     .cursorShown = false},
    {.name = "KeysGoOnFromTheCellLastClicked",
     .pieces = {{4, 5, 3}},
     .clickFirst = Cell{4, 5},
     .keys = {Key_Up, Key_Right, Key_Right, Key_Space},
     .cursor = {6, 5},
     .cursorShown = true,
     .after = {{4, 5, 0}, {6, 5, 3}}},
    {.name = "RefusedWhileBusy",
     .pieces = {{1, 1, 3}},
     .busy = true,
     .keys = {Key_Right, Key_Right, Key_Space, Key_Right},
     .cursor = {1, 1},
     .cursorShown = false},
    {.name = "RefusedWhileBusyWithAPieceSelected",
     .pieces = {{1, 1, 3}},
     .clickFirst = Cell{1, 1},
     .busy = true,
     .keys = {Key_Escape, Key_Down, Key_Down, Key_Space},
     .cursor = {1, 1},
     .cursorShown = false,
     .selectState = 2,
     .selected = {1, 1}},
    {.name = "RefusedAfterTheGameEnded",
     .pieces = {{1, 1, 3}},
     .gameOver = true,
     .keys = {Key_Down, Key_Space, Key_Down, Key_Space},
     .cursor = {1, 1},
     .cursorShown = false},
};

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Keys, KeySequenceTest, ::testing::ValuesIn(KeyCases),
                         [](const auto& info) { return info.param.name; });

// ---- The cursor and the mouse ------------------------------------------------------------

TEST_F(WindowTest, OtherKeysAreLeftToTheWindow) {
    // Keys the board does not use return false and leave the cursor hidden.
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_A), int(Qt::Key_F1), int(Qt::Key_Backspace)})
        EXPECT_FALSE(form->BoardControl().BoardKey(key)) << key;
    EXPECT_FALSE(form->BoardControl().KeyCursorShown());
}

TEST_F(WindowTest, AMouseClickHidesTheCursorAndTakesItsCell) {
    SetBoard({{3, 3, 2}});
    form->BoardControl().BoardKey(Qt::Key_Down);
    ASSERT_TRUE(form->BoardControl().KeyCursorShown());
    // Even a click the board refuses, or one in the frame, hides it.
    form->BoardControl().Game().Busy = true;
    Click(3, 3);
    EXPECT_FALSE(form->BoardControl().KeyCursorShown());
    EXPECT_FALSE(form->BoardControl().KeyCursorFrame()->isVisibleTo(form->Image1()));
    EXPECT_EQ(form->BoardControl().KeyCursor(), (Cell{3, 3}));
    form->BoardControl().Game().Busy = false;
    form->BoardControl().BoardKey(Qt::Key_Down);
    // A release at pixel (5, 5) falls in no cell: the shown cursor hides but keeps (3, 3).
    form->BoardControl().Image1MouseUp(Qt::LeftButton, 5, 5);
    EXPECT_FALSE(form->BoardControl().KeyCursorShown());
    EXPECT_EQ(form->BoardControl().KeyCursor(), (Cell{3, 3}));
}

TEST_F(WindowTest, KeysDuringAnAnimationAreRefused) {
    SetBoard({{1, 1, 3}, {8, 8, 5}});
    form->BoardControl().BoardKey(Qt::Key_Right); // shows the cursor at (1, 1)
    form->BoardControl().BoardKey(Qt::Key_Space);
    form->BoardControl().BoardKey(Qt::Key_Down);
    form->BoardControl().BoardKey(Qt::Key_Down);
    // Counting the pauses proves the observer ran, so the refused keys were really pressed
    // mid-move.
    int pauses = 0;
    SetPauseObserver([&](int) {
        ++pauses;
        for (int key : {Qt::Key_Right, Qt::Key_Space, Qt::Key_Escape})
            form->BoardControl().BoardKey(key);
        EXPECT_EQ(form->BoardControl().KeyCursor(), (Cell{1, 3}));
    });
    Rng::Script(DealScript({{5, 5, 2}, {6, 7, 3}, {2, 7, 4}, {7, 2, 5}}));
    form->BoardControl().BoardKey(Qt::Key_Space);
    SetPauseObserver({});
    EXPECT_GT(pauses, 0);
    EXPECT_EQ(form->BoardControl().Game().Board(1, 3), 3);
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
    // Two pieces plus the four dealt make 6: the move removed nothing.
    EXPECT_EQ(form->BoardControl().Game().OccupiedCount, 6);
}

TEST_F(WindowTest, TheCursorIsAFrameAroundItsCellAndLeavesThePieceAlone) {
    SetBoard({{4, 4, 5}});
    form->show();
    const QImage before = form->Image1()->grab().toImage();
    // Down shows the cursor at (1, 1); three Rights and three Downs bring it to (4, 4).
    for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,
                    Qt::Key_Down, Qt::Key_Down})
        form->BoardControl().BoardKey(key);
    ASSERT_EQ(form->BoardControl().KeyCursor(), (Cell{4, 4}));
    const QImage shown = form->Image1()->grab().toImage();
    const QRect cell = CellRect(4, 4);
    // The changed area must lie within the cell and cover nearly all of it, while the piece inset
    // by 6 pixels stays as it was.
    const QRect changed = ChangedBox(shown, before, shown.rect());
    EXPECT_TRUE(cell.contains(changed)) << changed.x() << "," << changed.y();
    EXPECT_GE(changed.width(), CellPixels - 2);
    EXPECT_GE(changed.height(), CellPixels - 2);
    // The piece inside the frame is untouched.
    EXPECT_EQ(ChangedBox(shown, before, cell.adjusted(6, 6, -6, -6)), QRect());
    int gold = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
        gold += shown.pixel(x, cell.center().y()) == qRgb(255, 212, 72);
    EXPECT_GE(gold, 2); // both sides of the frame

    Click(6, 6);
    // A click on the empty (6, 6) hides the frame and restores the first picture.
    EXPECT_EQ(form->Image1()->grab().toImage(), before);
}

TEST_F(WindowTest, TabMovesBetweenTheButtonsAndArrowsReachTheBoard) {
    SetBoard({{1, 1, 3}});
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    form->Button1()->setEnabled(true);
    form->Button2()->setFocus();
    ASSERT_TRUE(form->Button2()->hasFocus());

    // An arrow on a button goes to the board, and the first only shows the cursor.
    QTest::keyClick(form->Button2(), Qt::Key_Left);
    EXPECT_TRUE(form->Image1()->hasFocus());
    EXPECT_TRUE(form->BoardControl().KeyCursorShown());
    EXPECT_EQ(form->BoardControl().KeyCursor(), (Cell{1, 1}));
    QTest::keyClick(form->Image1(), Qt::Key_Space);
    EXPECT_EQ(form->BoardControl().SelectState(), 2);
    // Button1 is disabled while a piece is selected and enabled again once the selection drops.
    EXPECT_FALSE(form->Button1()->isEnabled());

    // Tab leaves the board for the buttons, and the frame goes with the focus.
    QTest::keyClick(form->Image1(), Qt::Key_Tab);
    EXPECT_TRUE(form->Button2()->hasFocus());
    EXPECT_FALSE(form->BoardControl().KeyCursorShown());
    // The focus order runs Button2, Button3, Button4, then the board.
    QTest::keyClick(form->Button2(), Qt::Key_Tab);
    EXPECT_TRUE(form->Button3()->hasFocus());
    QTest::keyClick(form->Button3(), Qt::Key_Tab);
    QTest::keyClick(form->Button4(), Qt::Key_Tab);
    EXPECT_TRUE(form->Image1()->hasFocus());
    EXPECT_TRUE(
        form->BoardControl().KeyCursorShown()); // Tab was a key: the frame shows where they act
    // Shift+Tab goes back to Button4 and hides the frame again.
    QTest::keyClick(form->Image1(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(form->Button4()->hasFocus());
    EXPECT_FALSE(form->BoardControl().KeyCursorShown());
    EXPECT_EQ(form->BoardControl().SelectState(), 2); // none of this touched the selection

    // Escape on the board drops the selection.
    QTest::keyClick(form->Button4(), Qt::Key_Tab);
    QTest::keyClick(form->Image1(), Qt::Key_Escape);
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
    EXPECT_TRUE(form->Button1()->isEnabled());
}

TEST_F(WindowTest, ArrowsFindTheBoardWhenNoControlHasTheFocus) {
    SetBoard({{1, 1, 3}});
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    form->Button1()->setFocus();
    form->Button1()->clearFocus(); // as when New Game is disabled
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // The arrow is sent to the window itself, which hands it to the board.
    QTest::keyClick(form.get(), Qt::Key_Up);
    EXPECT_TRUE(form->Image1()->hasFocus());
    EXPECT_TRUE(form->BoardControl().KeyCursorShown());
    // Other keys the window gets are not the board's.
    form->Image1()->clearFocus();
    // Space reaching the window with the board unfocused selects nothing.
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->BoardControl().SelectState(), 1);
}

} // namespace
