#pragma once
// A fresh main window past its intro, with helpers to lay out boards and read the pictures.

#include "core/random.h"
#include "game/board_controller.h"
#include "game/board_view.h"
#include "game/main_window.h"
#include "online/service_session.h"
#include "platform/pacing.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "support/image_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

struct Placed {
    int col;
    int row;
    int value;
};

// The draw of Random(64) that makes PickFreeCell choose the cell.
inline int DrawFor(int col, int row) {
    const int r = (row - 1) * BoardSize + (col - 1);
    return (r == 0 ? CellCount : r) - 1;
}

// Script values that deal these pieces, in order, onto free cells.
inline std::deque<int> DealScript(std::initializer_list<Placed> pieces) {
    std::deque<int> script;
    for (const Placed& p : pieces) {
        script.push_back(DrawFor(p.col, p.row));
        script.push_back(p.value - 2);
    }
    return script;
}

// A full board without any run: no two neighbours in any direction are equal.
inline std::vector<Placed> FullBoardExcept(std::initializer_list<Cell> freeCells) {
    std::vector<Placed> pieces;
    for (int col = 1; col <= BoardSize; ++col)
        for (int row = 1; row <= BoardSize; ++row)
            if (std::find(freeCells.begin(), freeCells.end(), Cell{col, row}) == freeCells.end())
                pieces.push_back({col, row, 3 + (col + 2 * row) % 4});
    return pieces;
}

inline QRect CellRect(int col, int row) {
    const QPoint origin = CellOrigin(col, row);
    return QRect(origin.x(), origin.y(), 40, 40);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Rng::ClearScript();
        Rng::Seed(20261215);
        form = std::make_unique<TForm1>(program, session);
        form->ImageZClick();
        // The board with every cell empty, as the pixels the tests compare against.
        for (int col = 1; col <= BoardSize; ++col)
            for (int row = 1; row <= BoardSize; ++row)
                form->BoardControl().View().DrawEmptyCell(col, row);
        emptyBoard = form->Image1()->Picture().copy();
        ClearStartedSounds();
    }
    void TearDown() override {
        SetPauseObserver({});
        Rng::ClearScript();
    }

    // Lays the pieces on an otherwise empty board, as if a game were in progress.
    void SetBoard(std::initializer_list<Placed> pieces) {
        GameState& game = form->BoardControl().Game();
        game.Board.Clear();
        form->Image1()->Picture() = emptyBoard.copy();
        for (const Placed& p : pieces) {
            game.Board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
            form->BoardControl().View().DrawPieceAt(p.col, p.row, p.value);
        }
        game.OccupiedCount = static_cast<std::uint8_t>(game.Board.CountOccupied());
        game.GameOver = false;
        game.Busy = false;
    }

    void Click(int col, int row) {
        const QPoint origin = CellOrigin(col, row);
        form->BoardControl().Image1MouseUp(Qt::LeftButton, origin.x() + 20, origin.y() + 20);
    }

    // From here on the board's end of a game runs onEnd instead of the course of a game.
    void OnGameEnd(std::function<void()> onEnd) {
        QObject::disconnect(&form->BoardControl(), &BoardController::GameEnded, nullptr, nullptr);
        QObject::connect(&form->BoardControl(), &BoardController::GameEnded, form.get(),
                         std::move(onEnd));
    }

    // Counts the ends of games from here on instead of running them; each must come with the
    // board just filled.
    void CountGameEnds() {
        OnGameEnd([this] {
            ++gameEnds;
            EXPECT_TRUE(form->BoardControl().Game().GameOver);
            EXPECT_EQ(form->BoardControl().Game().OccupiedCount, CellCount);
        });
    }

    // Ends the running game: the board one piece short of full, and a last deal of a 2 at
    // (4, 4) that completes no run.
    void FinishGame() {
        const int endsBefore = gameEnds;
        SetBoard({});
        for (const Placed& p : FullBoardExcept({{4, 4}})) {
            form->BoardControl().Game().Board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
            form->BoardControl().View().DrawPieceAt(p.col, p.row, p.value);
        }
        form->BoardControl().Game().OccupiedCount = CellCount - 1;
        Rng::Script(DealScript({{4, 4, 2}}));
        form->BoardControl().DealPieces();
        EXPECT_TRUE(form->BoardControl().Game().GameOver);
        EXPECT_EQ(gameEnds, endsBefore + 1);
    }

    // New Game after a game has ended: the deal of four new pieces and nothing of an end.
    void NewGameOnlyDeals() {
        const int endsBefore = gameEnds;
        ClearStartedSounds();
        Rng::Script({0, DrawFor(2, 2), 0, DrawFor(4, 6), 1, DrawFor(7, 3), 2, DrawFor(6, 8), 3});
        form->Button1Click();
        const GameState& game = form->BoardControl().Game();
        EXPECT_EQ(gameEnds, endsBefore);
        EXPECT_FALSE(game.GameOver);
        EXPECT_EQ(game.OccupiedCount, 4);
        EXPECT_EQ(game.Board.CountOccupied(), 4);
        EXPECT_EQ(game.Board(4, 6), 3);
        EXPECT_EQ(game.Score, 0);
        EXPECT_TRUE(program.GameInProgress);
        EXPECT_EQ(StartedSounds(), (QStringList{"WZv2", "WZv3", "WZv3", "WZv3", "WZv3"}));
    }

    // Records the pauses of the next actions.
    std::vector<int>& RecordPauses() {
        SetPauseObserver([this](int ms) { pauses.push_back(ms); });
        return pauses;
    }
    int CountPauses(int ms) const { return int(std::count(pauses.begin(), pauses.end(), ms)); }

    ProgramState program;
    ServiceSession session{program};
    std::unique_ptr<TForm1> form;
    QImage emptyBoard;
    std::vector<int> pauses;
    int gameEnds = 0;
};
