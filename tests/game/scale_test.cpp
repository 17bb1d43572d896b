// The main window at 2x against the same window at 1x. The 2x window needs a process of its
// own (the scale is fixed when the application starts), so the test runs itself again with
// QT_SCALE_FACTOR=2 and compares that run's grab with its own.

#include "core/random.h"
#include "game/board_controller.h"
#include "game/board_view.h"
#include "game/main_window.h"
#include "online/service_session.h"
#include "platform/picture_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Set in the second run: where it leaves its grab.
constexpr char GrabFileVariable[] = "ZENTIRO_TEST_2X_GRAB";
// Optional: a folder that keeps both grabs (the screenshots of the docs folder).
constexpr char KeepFolderVariable[] = "ZENTIRO_SCALE_SHOTS";

struct Piece {
    int col, row, value;
};
constexpr Piece ScenePieces[] = {
    {1, 1, 2}, {4, 1, 5}, {7, 2, 3}, {2, 3, 6}, {3, 3, 4}, {6, 4, 2}, {6, 5, 2},
    {1, 6, 5}, {4, 6, 3}, {8, 6, 6}, {2, 8, 4}, {5, 8, 5}, {8, 8, 3},
};
constexpr Cell Selected{3, 3};
constexpr Cell Cursor{5, 5};

// A game in progress: pieces, a selected one, the keyboard's cursor, a score and a time.
QImage GrabScene() {
    Rng::ClearScript();
    Rng::Seed(20261215);
    ProgramState program;
    program.FirstChampion = {QStringLiteral("Aurora"), QStringLiteral("2500")};
    ServiceSession session(program);
    TForm1 form(program, session);
    QEvent language(QEvent::LanguageChange); // draws the title as the start-up does
    QCoreApplication::sendEvent(&form, &language);
    form.ImageZClick();
    GameState& game = form.BoardControl().Game();
    game.PieceSet = 1;
    game.Board.Clear();
    for (int col = 1; col <= BoardSize; ++col)
        for (int row = 1; row <= BoardSize; ++row)
            form.BoardControl().View().DrawEmptyCell(col, row);
    for (const Piece& p : ScenePieces) {
        game.Board(p.col, p.row) = static_cast<std::uint8_t>(p.value);
        form.BoardControl().View().DrawPieceAt(p.col, p.row, p.value);
    }
    game.OccupiedCount = static_cast<std::uint8_t>(game.Board.CountOccupied());
    form.BoardControl().View().ShowFreeCells(CellCount - game.OccupiedCount);
    const int score[] = {0, 0, 1, 2, 4, 8};
    for (int position = 1; position <= 6; ++position)
        form.BoardControl().View().ShowScoreDigit(position, score[position - 1]);
    form.BoardControl().View().ShowClock(12 * 60 + 34);
    form.BoardControl().View().ShowClockDots(true);
    const QPoint selected = CellOrigin(Selected.col, Selected.row) + QPoint(20, 20);
    form.BoardControl().Image1MouseUp(Qt::LeftButton, selected.x(), selected.y());
    form.BoardControl().Timer1Timer();          // the pulse's first, smaller frame
    form.BoardControl().BoardKey(Qt::Key_Down); // shows the cursor on the clicked cell
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
        form.BoardControl().BoardKey(key);
    EXPECT_EQ(form.BoardControl().KeyCursor(), Cursor);
    form.show();
    const QImage grab = form.grab().toImage();
    form.hide();
    return grab;
}

bool IsEmptyCell(int col, int row) {
    if (Cell{col, row} == Cursor)
        return false;
    for (const Piece& p : ScenePieces)
        if (p.col == col && p.row == row)
            return false;
    return true;
}

// Window coordinates of a cell's top-left pixel at 1x.
QPoint CellInWindow(int col, int row) {
    return QPoint(170, 50) + CellOrigin(col, row);
}

// 2 x 2 blocks of the 2x grab in the area (1x coordinates) that are not one colour: drawn at
// the finer resolution rather than enlarged.
int FineBlocks(const QImage& twice, const QRect& area) {
    int fine = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = twice.pixel(2 * x, 2 * y);
            fine += twice.pixel(2 * x + 1, 2 * y) != c || twice.pixel(2 * x, 2 * y + 1) != c ||
                    twice.pixel(2 * x + 1, 2 * y + 1) != c;
        }
    return fine;
}

TEST(TwoTimesScale, KeepsTheLayoutAndTheCellEdgesSharp) {
    const QByteArray grabFile = qgetenv(GrabFileVariable);
    if (!grabFile.isEmpty()) {
        // The second run: at 2x, only the grab is wanted.
        const QImage grab = GrabScene();
        ASSERT_EQ(grab.devicePixelRatio(), 2.0);
        ASSERT_TRUE(grab.save(QString::fromLocal8Bit(grabFile)));
        return;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString twiceFile = dir.filePath(QStringLiteral("2x.png"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QString::fromLatin1(GrabFileVariable), twiceFile);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=TwoTimesScale.KeepsTheLayoutAndTheCellEdgesSharp")});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

    const QImage once = GrabScene().convertToFormat(QImage::Format_RGB32);
    QImage twice(twiceFile);
    ASSERT_FALSE(twice.isNull());
    twice = twice.convertToFormat(QImage::Format_RGB32);
    const QByteArray keep = qgetenv(KeepFolderVariable);
    if (!keep.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(keep));
        once.save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("scale-1x.png")));
        twice.save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("scale-2x.png")));
    }
    ASSERT_EQ(once.size(), QSize(700, 420));
    ASSERT_EQ(twice.size(), QSize(1400, 840));

    // Same layout: the 2x grab brought down to 1x differs from the 1x grab only where
    // texts and vector parts are drawn finer, never by whole moved controls.
    const QImage down = twice.scaled(once.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long long far = 0;
    for (int y = 0; y < once.height(); ++y)
        for (int x = 0; x < once.width(); ++x) {
            const QRgb a = once.pixel(x, y);
            const QRgb b = down.pixel(x, y);
            far += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b)) >
                   120;
        }
    EXPECT_LT(far, once.width() * once.height() / 100) << "pixels far off";

    // Empty cells up to their edges: every 1x pixel is a 2 x 2 block of exactly its colour,
    // so no edge between a light and a dark cell, or against the frame, is blended.
    int checked = 0;
    for (int col = 1; col <= BoardSize; ++col)
        for (int row = 1; row <= BoardSize; ++row) {
            if (!IsEmptyCell(col, row))
                continue;
            const QPoint origin = CellInWindow(col, row);
            for (int y = origin.y(); y < origin.y() + CellPixels; ++y)
                for (int x = origin.x(); x < origin.x() + CellPixels; ++x)
                    for (int d = 0; d < 4; ++d) {
                        ASSERT_EQ(twice.pixel(2 * x + d % 2, 2 * y + d / 2), once.pixel(x, y))
                            << "cell " << col << "," << row << " at " << x << "," << y;
                        ++checked;
                    }
        }
    EXPECT_GT(checked, 0);
    // Finer where a finer source exists: what is drawn into the back buffers (a piece, the
    // champion's name), the button captions and the keyboard's frame.
    const QPoint piece = CellInWindow(ScenePieces[0].col, ScenePieces[0].row);
    EXPECT_GT(FineBlocks(twice, QRect(piece, QSize(CellPixels, CellPixels))), 100) << "piece";
    EXPECT_GT(FineBlocks(twice, QRect(560, 200, 110, 30)), 50) << "champion's name";
    EXPECT_GT(FineBlocks(twice, QRect(20, 195, 130, 25)), 50) << "New Game caption";
    const QPoint cursor = CellInWindow(Cursor.col, Cursor.row);
    EXPECT_GT(FineBlocks(twice, QRect(cursor, QSize(CellPixels, CellPixels))), 20) << "cursor";
}

} // namespace
