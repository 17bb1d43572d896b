// Speed of the game: complete games per second through the rules, and the cost of every
// kind of animation frame drawn by the real main window at instant pace.

#include "core/random.h"
#include "core/rules.h"
#include "game/board_controller.h"
#include "game/board_view.h"
#include "game/main_window.h"
#include "online/service_session.h"
#include "platform/fonts.h"
#include "platform/pacing.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "platform/sound.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// CPU time of this thread: the work of a frame, without the time other processes on a shared
// machine take the processor away.
double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// A uniformly random legal move.
std::pair<Cell, Cell> RandomMove(const BoardGrid& board) {
    std::vector<std::pair<Cell, Cell>> moves;
    for (int col = 1; col <= BoardSize; ++col)
        for (int row = 1; row <= BoardSize; ++row)
            if (board(col, row) != 0)
                for (Cell target : ReachableCells(board, col, row))
                    moves.push_back({{col, row}, target});
    return moves[Rng::Random(int(moves.size()))];
}

// One complete game of random legal moves through the game's own course of a turn, with
// nothing drawn; returns the score.
int PlayOneGame() {
    GameState game;
    TurnView unseen;
    DealTurn(game, unseen);
    while (!game.GameOver) {
        const auto [from, to] = RandomMove(game.Board);
        FinishMove(game, from, to, unseen);
    }
    return game.Score;
}

void BenchRules() {
    Rng::Seed(1);
    const int games = 2000;
    long long totalScore = 0;
    const auto start = Clock::now();
    for (int i = 0; i < games; ++i)
        totalScore += PlayOneGame();
    const double seconds = Microseconds(Clock::now() - start) / 1e6;
    std::printf("rules: %d games of random legal moves in %.3f s: %.0f games/s (mean score %.1f)\n",
                games, seconds, games / seconds, double(totalScore) / games);
}

struct FrameTimes {
    std::vector<double> us;
    void Add(double v) { us.push_back(v); }
};

void Report(const std::string& kind, FrameTimes& frames) {
    if (frames.us.empty())
        return;
    std::sort(frames.us.begin(), frames.us.end());
    auto at = [&](double q) {
        return frames.us[std::min(frames.us.size() - 1, std::size_t(q * frames.us.size()))];
    };
    std::printf("%-9s frames %7zu   median %7.1f us   p99 %7.1f us   max %8.1f us\n", kind.c_str(),
                frames.us.size(), at(0.5), at(0.99), frames.us.back());
}

// Plays whole games in the real window with clicks and times every frame: the work done
// between one pause and the next, with the pace made instant.
void BenchFrames() {
    ProgramState program;
    ServiceSession session(program);
    TForm1 form(program, session);
    form.show();
    QCoreApplication::processEvents();
    form.ImageZClick();
    // The board's frames alone: a full board only leads to the next game here, not to the
    // champions and the services.
    QObject::disconnect(&form.BoardControl(), &BoardController::GameEnded, nullptr, nullptr);

    std::map<int, std::string> kindOfPause = {
        {1, "slide"}, {30, "deal"}, {80, "flash"}, {200, "count-up"}};
    std::map<std::string, FrameTimes> frames;
    double last = ThreadMicroseconds();
    SetPauseObserver([&](int ms) {
        const double now = ThreadMicroseconds();
        frames[kindOfPause.count(ms) ? kindOfPause[ms] : "other"].Add(now - last);
        last = ThreadMicroseconds();
    });

    Rng::Seed(7);
    const int games = 3;
    for (int g = 0; g < games; ++g) {
        last = ThreadMicroseconds();
        form.BoardControl().StartNewGame();
        while (!form.BoardControl().Game().GameOver) {
            const auto [from, to] = RandomMove(form.BoardControl().Game().Board);
            const QPoint a = CellOrigin(from.col, from.row) + QPoint(20, 20);
            const QPoint b = CellOrigin(to.col, to.row) + QPoint(20, 20);
            form.BoardControl().Image1MouseUp(Qt::LeftButton, a.x(), a.y());
            // A few pulse frames while the piece is selected.
            for (int i = 0; i < 4; ++i) {
                const double start = ThreadMicroseconds();
                form.BoardControl().Timer1Timer();
                form.Image1()->Refresh();
                frames["pulse"].Add(ThreadMicroseconds() - start);
            }
            last = ThreadMicroseconds();
            form.BoardControl().Image1MouseUp(Qt::LeftButton, b.x(), b.y());
        }
    }
    SetPauseObserver({});
    std::printf("frames of %d games in the main window, thread CPU time per frame "
                "(instant pace, offscreen):\n",
                games);
    for (const char* kind : {"deal", "flash", "pulse", "slide", "count-up", "other"})
        Report(kind, frames[kind]);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFonts();
    SetInstantPace(true);
    SetSoundMuted(true);
    SetShellRecordOnly(true);
    BenchRules();
    BenchFrames();
    return 0;
}
