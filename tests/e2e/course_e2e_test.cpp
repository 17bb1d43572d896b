// The course of a game in the real main window against the running reference server: New Game
// through the account window with rated play, a game played to a full board, and the end of
// the game with statistics, the rated result, champions, the World Top Ten and the prize.

#include "reference_server.h"

#include "club/account_tab.h"
#include "club/account_window.h"
#include "club/world_top_ten_entry.h"
#include "core/rating.h"
#include "core/statistics.h"
#include "game/board_controller.h"
#include "game/main_window.h"
#include "game/name_window.h"
#include "game/side_panel.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "state/program_state.h"
#include "ui/notice_window.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>

#include "core/random.h"

namespace {

class CourseE2e : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("game")));
        SetProgramFolder(folder.filePath(QStringLiteral("game")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZENTIRO_CHAMPIONS_FILE),
                                folder.filePath(QStringLiteral("game/Zentiro.clb"))));
        QFile::setPermissions(folder.filePath(QStringLiteral("game/Zentiro.clb")),
                              QFile::ReadOwner | QFile::WriteOwner);
        WritePathList(EncipherEntry("AccPath", base + QStringLiteral("/club")) + "\n" +
                      EncipherEntry("WTGamesPatt", base + QStringLiteral("/wtt")) + "\n" +
                      EncipherEntry("StatPath", base + QStringLiteral("/stat")) + "\n");
        session = MakeSession(program);
        ASSERT_TRUE(program.WorldTopTenOpen);
        // A member, logged in as the start-up would have done it.
        TZarnUser member;
        member.Nick = "Anna";
        member.Pw = "secret1";
        member.City = "Kazan";
        member.EMail = "anna@nomail.org";
        member.DateR = "15.12.2026";
        member.R01 = member.R02 = member.R03 = std::string("xxx");
        ASSERT_EQ(session->ClubCreateAccount(member), CreateStatus::Created);
        ASSERT_TRUE(session->ClubLogin("Anna", "secret1", program.Club.ClubUser));
        program.Club.ClubState = ClubValues::LoggedIn;

        form = std::make_unique<TForm1>(program, *session);
        nameWindow = std::make_unique<TFormName>(program, form.get());
        form->SetNameWindow([this] { return nameWindow.get(); });
        form->ImageZClick();
        Modal::ClearHistory();
        ClearStartedSounds();
    }
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        Rng::ClearScript();
        nameWindow.reset(); // a child of the main window
        form.reset();
        SetProgramFolder(QString());
        ReferenceServer::TearDown();
    }

    // The windows of a course, answered as a player would: rated play ticked (or not) in the
    // account window, the result sent from the World Top Ten window.
    void PlayThePart(bool ratedPlay) {
        Modal::SetWindowHandler([this, ratedPlay](QWidget* window) {
            if (auto* account = qobject_cast<TFAcc1*>(window)) {
                accountRatedPlayEnabled = account->TabSheet1()->CheckBox2()->isEnabled();
                if (ratedPlay)
                    account->TabSheet1()->CheckBox2()->setChecked(true);
            } else if (auto* entry = qobject_cast<TFormServerWrite*>(window)) {
                entry->Button1Click();
            } else if (auto* notice = qobject_cast<TFormLink*>(window)) {
                notices << notice->Label1()->text() + QLatin1Char('|') + notice->Label2()->text();
            }
        });
    }

    // New Game, over the full board of a finished game or the empty one at the start: the
    // account window, the rated start when chosen, a deal of four pieces and nothing of an
    // end of a game (no statistics, champions, World Top Ten or notice of it).
    void NewGame(bool ratedPlay) {
        PlayThePart(ratedPlay);
        Modal::ClearHistory();
        ClearStartedSounds();
        const qsizetype noticesBefore = notices.size();
        const TZarnStat statBefore = Stat();
        ClickNewGame();

        const GameState& game = form->BoardControl().Game();
        EXPECT_FALSE(game.GameOver);
        EXPECT_EQ(game.OccupiedCount, 4);
        EXPECT_EQ(game.Board(4, 6), 3);
        EXPECT_EQ(game.Score, 0);
        EXPECT_TRUE(program.GameInProgress);
        EXPECT_EQ(StartedSounds().count(QStringLiteral("WZv3")), 4);
        EXPECT_FALSE(StartedSounds().contains(QStringLiteral("WWin")));
        EXPECT_FALSE(StartedSounds().contains(QStringLiteral("WWon")));
        EXPECT_EQ(Shown("window", "TFAcc1"), 1);
        EXPECT_EQ(Shown("window", "TFormName"), 0);
        EXPECT_EQ(Shown("window", "TFormServerWrite"), 0);
        // The only notice a New Game may bring: a rated start the server did not take.
        for (const QString& notice : notices.mid(noticesBefore))
            EXPECT_EQ(notice, QStringLiteral(
                                  "Could not connect to server!|The game is not on the rating!"));
        if (process) {
            EXPECT_EQ(Stat().StatX, statBefore.StatX);
        }
    }

    // New Game with four different pieces on (2, 2), (4, 6), (7, 3) and (6, 8): a deal that
    // completes no run.
    void ClickNewGame() {
        Rng::Script({0, 8, 0, 42, 1, 21, 2, 60, 3});
        form->Button1Click();
    }

    // The statistics as the server counts them (all zeros when it cannot be reached).
    TZarnStat Stat() {
        TZarnStat stat;
        session->StatRead(stat);
        return stat;
    }

    // Games the statistics counted in each score range, 0-99 first.
    std::array<std::int32_t, ScoreRangeCount> Counted(std::initializer_list<int> scores) {
        std::array<std::int32_t, ScoreRangeCount> counted{};
        for (int score : scores) {
            const auto values = ScoreRangeValues(score);
            for (int i = 0; i < ScoreRangeCount; ++i)
                counted[size_t(i)] += values[size_t(i)];
        }
        return counted;
    }

    // The lamp of the side panel: its hint and its colour.
    void ExpectLamp(const char* lamp, const QString& hint) {
        EXPECT_EQ(form->ImAc()->Hint(), hint);
        const QImage& drawn = form->ImAc()->Picture();
        const QImage wanted = PngResourceImage(QString::fromLatin1(lamp));
        EXPECT_EQ(drawn.pixel(24 + 12, 12), wanted.pixel(12, 12)) << lamp;
    }

    // Plays to a full board with the given score: the board one piece short of full, and a
    // last deal that completes no run.
    void FinishGameWith(std::int32_t score) {
        GameState& game = form->BoardControl().Game();
        game.Board.Clear();
        for (int col = 1; col <= 8; ++col)
            for (int row = 1; row <= 8; ++row)
                if (col != 8 || row != 8)
                    game.Board(col, row) = static_cast<std::uint8_t>(3 + (col + 2 * row) % 4);
        game.OccupiedCount = 63;
        game.Score = score;
        game.GameOver = false;
        Rng::Script({62, 0}); // a 2 on the last cell: no neighbour is a 2
        form->BoardControl().DealPieces();
        ASSERT_TRUE(game.GameOver);
    }

    TZarnGame ServerRecord() {
        TZarnGame game;
        bool ok = false;
        session->ClubReadGameRecord("Anna", game, ok, "secret1");
        EXPECT_TRUE(ok);
        return game;
    }

    int Shown(const QString& kind, const QString& text) const {
        int count = 0;
        for (const Modal::Shown& shown : Modal::History())
            count += shown.kind == kind && shown.text == text;
        return count;
    }

    QTemporaryDir folder;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TFormName> nameWindow;
    QStringList notices;
    bool accountRatedPlayEnabled = false;
};

// Two rated games in a row, each counted once at its start and once at its end.
TEST_F(CourseE2e, RatedGamesAreCountedAtStartAndEndAndPlacesEarnThePrize) {
    NewGame(true);
    EXPECT_TRUE(accountRatedPlayEnabled);
    EXPECT_EQ(program.Club.ClubState, ClubValues::RatedPlay);
    EXPECT_TRUE(program.RatedGameInProgress);
    ExpectLamp("LampG24", QStringLiteral("There is a game on the rating!"));
    TZarnGame atStart = ServerRecord();
    EXPECT_EQ(atStart.Kon, 1);
    EXPECT_DOUBLE_EQ(atStart.Rating, 1); // counted with a score of 0

    FinishGameWith(250);
    TZarnGame atEnd = ServerRecord();
    EXPECT_EQ(atEnd.Kon, 1);
    EXPECT_EQ(atEnd.Best, 250);
    EXPECT_DOUBLE_EQ(atEnd.Rating, 251);
    EXPECT_FALSE(program.RatedGameInProgress);
    EXPECT_FALSE(program.GameInProgress);
    EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
    // Rated play is over, and the lamp says so at once.
    ExpectLamp("LampY24", QStringLiteral("The game is not on the rating!"));

    // The champions table took the result, the World Top Ten gave place 1, the prize came.
    EXPECT_EQ(Shown("window", "TFormName"), 1);
    EXPECT_EQ(Shown("window", "TFormServerWrite"), 1);
    EXPECT_TRUE(notices.contains(QStringLiteral("You get 25 Zarns!!!|")));
    EXPECT_EQ(program.Club.ClubUser.R04, 25);
    bool ok = false;
    EXPECT_EQ(session->ClubReadZarns("Anna", ok), 25);
    EXPECT_TRUE(StartedSounds().contains(QStringLiteral("WWin")));
    EXPECT_EQ(Stat().StatX, Counted({250}));

    // The second game, rated again: New Game over the full board only starts it.
    NewGame(true);
    EXPECT_TRUE(program.RatedGameInProgress);
    ExpectLamp("LampG24", QStringLiteral("There is a game on the rating!"));
    atStart = ServerRecord();
    EXPECT_EQ(atStart.Kon, 2);
    EXPECT_DOUBLE_EQ(atStart.Rating, RatingAfterNewGame(1, 251));
    EXPECT_EQ(atStart.Best, 250);

    FinishGameWith(150);
    atEnd = ServerRecord();
    EXPECT_EQ(atEnd.Kon, 2);
    EXPECT_EQ(atEnd.Best, 250);
    EXPECT_DOUBLE_EQ(atEnd.Rating, RatingAfterGameEnd(2, 150, RatingAfterNewGame(1, 251)));
    EXPECT_DOUBLE_EQ(atEnd.Rating, 202); // (250 + 150) / 2 + 2
    EXPECT_FALSE(program.RatedGameInProgress);
    EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
    ExpectLamp("LampY24", QStringLiteral("The game is not on the rating!"));
    // Place 2 behind the first game's 250: 10 Zarns more.
    EXPECT_TRUE(notices.contains(QStringLiteral("You get 10 Zarns!!!|")));
    EXPECT_EQ(program.Club.ClubUser.R04, 35);
    EXPECT_EQ(session->ClubReadZarns("Anna", ok), 35);
    // Each game counted once in its range, and no game of 0 points besides.
    EXPECT_EQ(Stat().StatX, Counted({250, 150}));
}

TEST_F(CourseE2e, PlaceElevenEarnsNothingAndUnratedPlayNothingAtAll) {
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        session->WorldTopTenWrite({"Ahead" + std::to_string(i), "Kazan", "1-001", 5000, "M"}, ok);
        ASSERT_TRUE(ok);
    }
    NewGame(true);
    ASSERT_TRUE(program.RatedGameInProgress);
    FinishGameWith(150);
    EXPECT_EQ(Shown("window", "TFormServerWrite"), 1);
    EXPECT_TRUE(notices.filter(QStringLiteral("Zarns")).isEmpty());
    bool ok = false;
    EXPECT_EQ(session->ClubReadZarns("Anna", ok), 0);
    EXPECT_DOUBLE_EQ(ServerRecord().Rating, 151);

    // Not rated: place 1 of a fresh table still earns nothing.
    NewGame(false);
    EXPECT_FALSE(program.RatedGameInProgress);
    EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
    FinishGameWith(9000);
    EXPECT_EQ(Shown("window", "TFormServerWrite"), 1);
    EXPECT_TRUE(notices.filter(QStringLiteral("Zarns")).isEmpty());
    const TZarnGame record = ServerRecord();
    EXPECT_EQ(record.Kon, 1); // only the rated game was counted
    EXPECT_DOUBLE_EQ(record.Rating, 151);
    EXPECT_EQ(Stat().StatX, Counted({150, 9000}));
}

TEST_F(CourseE2e, UnderAHundredPointsOnlyTheNotice) {
    const QString notice = QStringLiteral(
        "It is necessary to score at least 100 points to get into the World Top Ten!|");
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE(game);
        NewGame(false);
        FinishGameWith(99);
        EXPECT_EQ(Shown("window", "TFormServerWrite"), 0);
        EXPECT_EQ(notices.count(notice), game); // once for each game
    }
    EXPECT_EQ(Stat().StatX, Counted({99, 99}));
}

TEST_F(CourseE2e, RatedPlayWhileTheServerIsDownStartsAnUnratedGame) {
    Stop();
    PlayThePart(true);
    ClickNewGame();
    EXPECT_FALSE(program.RatedGameInProgress);
    EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
    EXPECT_TRUE(notices.contains(
        QStringLiteral("Could not connect to server!|The game is not on the rating!")));
    EXPECT_EQ(form->ImAc()->Hint(), QStringLiteral("You are not logged in to your account!"));
    EXPECT_TRUE(program.GameInProgress);
    EXPECT_EQ(form->BoardControl().Game().OccupiedCount, 4);
}

TEST_F(CourseE2e, DecliningANewGameLeavesTheRatedGameAsItWas) {
    PlayThePart(true);
    ClickNewGame();
    ASSERT_TRUE(program.RatedGameInProgress);
    const BoardGrid board = form->BoardControl().Game().Board;
    Modal::ClearHistory();
    Modal::ScriptConfirm(false);
    form->Button1Click();
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].kind, "confirm");
    EXPECT_EQ(Modal::History()[0].text, QStringLiteral("There is a game on the rating!\n\rDo you "
                                                       "really want to start a new game?"));
    EXPECT_TRUE(program.RatedGameInProgress);
    EXPECT_TRUE(program.GameInProgress);
    for (int col = 1; col <= 8; ++col)
        for (int row = 1; row <= 8; ++row)
            EXPECT_EQ(form->BoardControl().Game().Board(col, row), board(col, row));
    EXPECT_EQ(ServerRecord().Kon, 1);
}

TEST_F(CourseE2e, AFailedRatedEndAsksToRepeatAndRepeatsOnYes) {
    NewGame(true);
    ASSERT_TRUE(program.RatedGameInProgress);
    Stop();
    Modal::ClearHistory();
    Modal::ScriptConfirm(true);
    Modal::ScriptConfirm(false);
    FinishGameWith(300);
    const QString question = QStringLiteral("Could not connect to server!\n\rRepeat?");
    EXPECT_EQ(Shown("confirm", question), 2);
    EXPECT_FALSE(program.RatedGameInProgress);
    EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);

    // The next game, rated play chosen while the server is still away: its start fails and
    // it is played unrated, so its end has nothing to repeat.
    NewGame(true);
    EXPECT_TRUE(notices.contains(
        QStringLiteral("Could not connect to server!|The game is not on the rating!")));
    EXPECT_FALSE(program.RatedGameInProgress);
    EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
    Modal::ClearHistory();
    FinishGameWith(300);
    EXPECT_EQ(Shown("confirm", question), 0);
    EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
    EXPECT_FALSE(program.GameInProgress);
}

} // namespace
