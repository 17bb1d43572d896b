/*
 * Runs the course of a game against ProgramState and the club session, with every window, message
 * and sound request going through CourseView. NewGame decides whether the coming game is rated and
 * records its start. GameEnd sends the score statistic, closes the rated record, enters the
 * champions file and offers the World Top Ten with its prize, in that order. RatedGameInProgress
 * and GameInProgress in ProgramState carry the state between these two calls.
 */
#include "game/game_course.h"

#include "core/rating.h"
#include "game/champions_messages.h"
#include "online/service_session.h"
#include "state/program_state.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <limits>

namespace {

// A logged-in member's own copy of what logging out clears.
void DropToNotLoggedIn(ClubValues& club) {
    club.ClubState = ClubValues::NotLoggedIn;
    club.ClubUser.R04 = club.ClubUser.R05 = club.ClubUser.R06 = 0;
    club.OwnPhotoOk = false;
    club.OwnPhoto = QImage();
}

} // namespace

GameCourse::GameCourse(ProgramState& program, ServiceSession& session, CourseView& view)
    : program_(program), session_(session), view_(view) {}

void GameCourse::NewGame() {
    PlayClickSound();
    if (program_.RatedGameInProgress &&
        !view_.Ask(JoinLines(W(WGameOnRating), W(WReallyStartNewGame)))) {
        program_.GameInProgress = true;
        return;
    }
    // These flags are cleared before the account window opens, so no game counts as in progress
    // while it runs.
    program_.RatedGameInProgress = false;
    program_.OpenedAtNewGame = true;
    program_.GameInProgress = false;

    view_.ShowAccountWindow();

    // ClubState is read only after the account window, which may have changed it.
    ClubValues& club = program_.Club;
    if (club.ClubState == ClubValues::RatedPlay)
        program_.RatedGameInProgress = RecordRatedStart();
    else
        program_.RatedGameInProgress = false;
    // A rated start that could not be recorded is reported and the session dropped, so the game
    // runs unrated.
    if (!program_.RatedGameInProgress && club.ClubState == ClubValues::RatedPlay) {
        view_.Notify(W(WCouldNotConnect), W(WGameNotOnRating));
        DropToNotLoggedIn(club);
    }
    view_.ShowAccountLamp(club.ClubState);

    view_.StartNewGame();
    program_.GameInProgress = true;
}

bool GameCourse::RecordRatedStart() {
    ClubValues& club = program_.Club;
    TZarnGame& game = club.ClubGame;
    const TZarnUser& user = club.ClubUser;
    session_.ClubReadGameRecord(user.Nick, game, club.GameRecordOk, user.Pw);
    // A count that cannot grow is no record to add a game to.
    if (!club.GameRecordOk || game.Kon < 0 || game.Kon == std::numeric_limits<std::int32_t>::max())
        return false;
    // The old count and rating are kept for a rollback. The new rating is computed from the count
    // before it grows by one.
    const std::int32_t kon = game.Kon;
    const double rating = game.Rating;
    game.Rating = RatingAfterNewGame(kon, rating);
    game.Kon = kon + 1;
    if (session_.ClubSaveGameRecord(user.Nick, game, user.Pw))
        return true;
    // A failed save puts the local record back as it was read.
    game.Kon = kon;
    game.Rating = rating;
    return false;
}

void GameCourse::GameEnd(std::int32_t score) {
    ClubValues& club = program_.Club;

    session_.StatScoreRange(score);

    // The rated result is recorded before the champions check, which may close the program.
    if (club.ClubState == ClubValues::RatedPlay && program_.RatedGameInProgress)
        RecordRatedEnd(score);

    // On failure GameInProgress stays set and nothing further runs.
    if (!EnterChampions(score))
        return; // the champions file failed its test: the program is closing

    if (score >= 100) {
        OfferWorldTopTen(score);
    } else {
        view_.Notify(W(WAtLeast100Points), QString());
    }

    if (club.ClubState == ClubValues::RatedPlay) {
        club.ClubState = ClubValues::LoggedIn;
        view_.ShowAccountLamp(club.ClubState);
    }
    program_.GameInProgress = false;
}

void GameCourse::RecordRatedEnd(std::int32_t score) {
    ClubValues& club = program_.Club;
    TZarnGame& game = club.ClubGame;
    const TZarnUser& user = club.ClubUser;
    // Each round re-reads the record and retries the save until it succeeds or the player
    // declines.
    while (true) {
        session_.ClubReadGameRecord(user.Nick, game, club.GameRecordOk, user.Pw);
        bool saved = false;
        // The record already counts this game; without it there is nothing to average over.
        if (club.GameRecordOk && game.Kon >= 1) {
            // Best and Rating are kept so that a failed save leaves them as read. Best rises only
            // when this score beats it.
            const std::int32_t best = game.Best;
            const double rating = game.Rating;
            game.Rating = RatingAfterGameEnd(game.Kon, score, rating);
            if (score > game.Best)
                game.Best = score;
            saved = session_.ClubSaveGameRecord(user.Nick, game, user.Pw);
            if (!saved) {
                game.Best = best;
                game.Rating = rating;
            }
        }
        if (saved || !view_.Ask(JoinLines(W(WCouldNotConnect), W(WRepeat))))
            break;
    }
    // The flag is cleared even when the player gives up, so the next NewGame asks no rated-game
    // question.
    program_.RatedGameInProgress = false;
}

bool GameCourse::EnterChampions(std::int32_t score) {
    auto close = [this] { view_.Close(); };
    if (!ChampionsFileValid(ChampionsFileName, program_.ChampionsFile, close))
        return false;
    int firstScore = 0;
    const int tenthScore = ChampionScores(ChampionsFileName, firstScore);
    // Only a score below the tenth misses the table, so a score equal to the tenth still enters.
    if (score < tenthScore) {
        PlayResourceSound(SoundWon);
        return true;
    }
    view_.StopClock();
    PlayResourceSound(SoundWin);
    // A tie with the first score counts as a new best; the incognito scroll stands until the name
    // is known.
    const bool newBest = score >= firstScore;
    if (newBest)
        view_.ShowChampionScroll(program_.SettingsValues.PlayerIsMale, W(WIncognito),
                                 QString::number(score));
    const QString name = view_.EnterName(score, newBest);
    // The file is tested again after the name entry, since time has passed with the name window
    // open.
    if (!ChampionsFileValid(ChampionsFileName, program_.ChampionsFile, close))
        return false;
    InsertChampion(name, score, ChampionsFileName, program_.ChampionsFile);
    // The place is ignored. The top row is re-read so the scroll shows the current leader.
    program_.FirstChampion = ReadTopChampion(ChampionsFileName);
    view_.ShowChampionScroll(program_.SettingsValues.PlayerIsMale, program_.FirstChampion.Name,
                             program_.FirstChampion.ScoreText);
    return true;
}

void GameCourse::OfferWorldTopTen(std::int32_t score) {
    // Paused by the path list: no entry, and so no prize either.
    if (!program_.WorldTopTenOpen) {
        view_.Tell(W(WTopTenUnavailable));
        return;
    }
    const int place = view_.OfferWorldTopTen(score);
    ClubValues& club = program_.Club;
    // Only rated play with a place from 1 to 10 earns a prize: 25 for first place and 10
    // otherwise.
    if (club.ClubState != ClubValues::RatedPlay || place < 1 || place > 10)
        return;
    const std::int32_t prize = place == 1 ? 25 : 10;
    bool ok = false;
    if (!session_.ClubAddZarns(club.ClubUser.Nick, ok, prize))
        return;
    view_.Notify(W(WYouGet) + QLatin1Char(' ') + QString::number(prize) +
                     QStringLiteral(" Zarns!!!"),
                 QString());
    // The stored balance changes only when the read reports ok.
    const std::int32_t balance = session_.ClubReadZarns(club.ClubUser.Nick, ok);
    if (ok)
        club.ClubUser.R04 = balance;
}
