// The course of a game around the board: New Game with the club's rated play, and the end of a
// game with statistics, the rated result, champions, the World Top Ten and the club prize.

#include "game/main_window.h"

#include "club/account_window.h"
#include "club/world_top_ten_entry.h"
#include "core/rating.h"
#include "game/champions_file.h"
#include "game/name_window.h"
#include "game/side_panel.h"
#include "online/service_session.h"
#include "platform/modal.h"
#include "ui/notice_window.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QTimer>

#include <limits>

namespace {

// A logged-in member's own copy of what logging out clears.
void DropToNotLoggedIn(ClubValues& club) {
    // Used when a rated start fails, so the game goes on with no club session.
    club.ClubState = ClubValues::NotLoggedIn;
    club.ClubUser.R04 = club.ClubUser.R05 = club.ClubUser.R06 = 0;
    club.OwnPhotoOk = false;
    club.OwnPhoto = QImage();
}

} // namespace

void TForm1::Button1Click() {
    PlayClickSound();
    // Declining the question leaves the rated game running: GameInProgress goes back to true and
    // nothing else changes.
    if (program_.RatedGameInProgress &&
        !Modal::Confirm(JoinLines(W(WGameOnRating), W(WReallyStartNewGame)))) {
        program_.GameInProgress = true;
        return;
    }
    // The flags are cleared before the account window runs, so while it is open no game counts as
    // in progress.
    program_.RatedGameInProgress = false;
    program_.OpenedAtNewGame = true;
    program_.GameInProgress = false;

    Modal::Run(new TFAcc1(program_, session_, this));

    // Club state is read only after the account window returns, since that window works on
    // program_.
    ClubValues& club = program_.Club;
    if (club.ClubState == ClubValues::RatedPlay)
        program_.RatedGameInProgress = RecordRatedStart();
    else
        program_.RatedGameInProgress = false;
    // The start could not be recorded, so the player is told, the session is dropped, and the game
    // runs unrated.
    if (!program_.RatedGameInProgress && club.ClubState == ClubValues::RatedPlay) {
        ShowNotice(W(WCouldNotConnect), W(WGameNotOnRating));
        DropToNotLoggedIn(club);
    }
    panel_->ShowAccountLamp(club.ClubState);

    // The board is set up first, and GameInProgress is set only afterwards.
    StartNewGame();
    program_.GameInProgress = true;
}

bool TForm1::RecordRatedStart() {
    ClubValues& club = program_.Club;
    TZarnGame& game = club.ClubGame;
    const TZarnUser& user = club.ClubUser;
    session_.ClubReadGameRecord(user.Nick, game, club.GameRecordOk, user.Pw);
    // A count that cannot grow is no record to add a game to.
    if (!club.GameRecordOk || game.Kon < 0 || game.Kon == std::numeric_limits<std::int32_t>::max())
        return false;
    // The old count and rating are kept so that a failed save can restore them. The new rating is
    // computed from the count before it grows.
    const std::int32_t kon = game.Kon;
    const double rating = game.Rating;
    game.Rating = RatingAfterNewGame(kon, rating);
    game.Kon = kon + 1;
    if (session_.ClubSaveGameRecord(user.Nick, game, user.Pw))
        return true;
    // This puts the local record back as it was read.
    game.Kon = kon;
    game.Rating = rating;
    return false;
}

void TForm1::RecordRatedEnd() {
    ClubValues& club = program_.Club;
    TZarnGame& game = club.ClubGame;
    const TZarnUser& user = club.ClubUser;
    // Read, update and save repeat until the save succeeds or the player declines to retry; each
    // round starts from a fresh read.
    while (true) {
        session_.ClubReadGameRecord(user.Nick, game, club.GameRecordOk, user.Pw);
        bool saved = false;
        // The record already counts this game; without it there is nothing to average over.
        if (club.GameRecordOk && game.Kon >= 1) {
            // Best and Rating are kept so that a failed save leaves the record as read. Best rises
            // only when this score beats it.
            const std::int32_t best = game.Best;
            const double rating = game.Rating;
            game.Rating = RatingAfterGameEnd(game.Kon, game_.Score, rating);
            if (game_.Score > game.Best)
                game.Best = game_.Score;
            saved = session_.ClubSaveGameRecord(user.Nick, game, user.Pw);
            if (!saved) {
                game.Best = best;
                game.Rating = rating;
            }
        }
        if (saved || !Modal::Confirm(JoinLines(W(WCouldNotConnect), W(WRepeat))))
            break;
    }
    // The flag is cleared whether or not the save succeeded, so the next New Game asks no
    // rated-game question.
    program_.RatedGameInProgress = false;
}

void TForm1::GameEnd() {
    // A set onGameEnd_ handler replaces the whole end sequence below.
    if (onGameEnd_) {
        onGameEnd_();
        return;
    }
    const std::int32_t score = game_.Score;
    ClubValues& club = program_.Club;

    // The score statistic is sent for every finished game, rated or not.
    session_.StatScoreRange(score);

    // The rated result is sent before the champions check, which may close the window.
    if (club.ClubState == ClubValues::RatedPlay && program_.RatedGameInProgress)
        RecordRatedEnd();

    if (!EnterChampions(score))
        return; // the champions file failed its test: the program is closing

    // Only scores of 100 or more are offered the World Top Ten; a score of 99 gets the notice
    // instead.
    if (score >= 100) {
        OfferWorldTopTen(score);
    } else {
        ShowNotice(W(WAtLeast100Points));
    }

    // Rated play lasts one game: the state falls back to LoggedIn and the lamp shows it.
    if (club.ClubState == ClubValues::RatedPlay) {
        club.ClubState = ClubValues::LoggedIn;
        panel_->ShowAccountLamp(club.ClubState);
    }
    program_.GameInProgress = false;
}

bool TForm1::EnterChampions(std::int32_t score) {
    auto closeWindow = [this] { close(); };
    // The file is tested before its scores are read. On failure the window closes and GameEnd
    // stops.
    if (!ChampionsFileValid(ChampionsFileName, program_.ChampionsFile, closeWindow))
        return false;
    int firstScore = 0;
    const int tenthScore = ChampionScores(ChampionsFileName, firstScore);
    // A score equal to the tenth still enters; only lower scores just get the SoundWon sound.
    if (score < tenthScore) {
        PlayResourceSound(SoundWon);
        return true;
    }
    timer2_->stop();
    PlayResourceSound(SoundWin);
    // A score equal to the first counts as a new best, matching InsertChampion putting ties
    // higher. The scroll shows the incognito name until the real one is entered.
    const bool newBest = score >= firstScore;
    const Settings& settings = program_.SettingsValues;
    if (newBest)
        panel_->ShowChampionScroll(settings.PlayerIsMale, W(WIncognito), QString::number(score));
    // The name window is primed before it runs modally; without it, the settings' player name is
    // used.
    if (nameWindow_) {
        nameWindow_->SetNameEntered(false);
        nameWindow_->SetNewBest(newBest);
        nameWindow_->SetScore(score);
        Modal::Run(nameWindow_);
    }
    // The file is tested again after the name entry, since it may have changed while the window
    // was open.
    if (!ChampionsFileValid(ChampionsFileName, program_.ChampionsFile, closeWindow))
        return false;
    const QString name = nameWindow_ ? nameWindow_->EnteredName() : settings.PlayerName;
    // The returned place is not used. The top row is re-read so the scroll shows whoever now
    // leads.
    InsertChampion(name, score, ChampionsFileName, program_.ChampionsFile);
    program_.FirstChampion = ReadTopChampion(ChampionsFileName);
    panel_->ShowChampionScroll(settings.PlayerIsMale, program_.FirstChampion.Name,
                               program_.FirstChampion.ScoreText);
    return true;
}

void TForm1::OfferWorldTopTen(std::int32_t score) {
    // Paused by the path list: no entry, and so no prize either.
    if (!program_.WorldTopTenOpen) {
        Modal::MessageBox(W(WTopTenUnavailable));
        return;
    }
    const int place = TFormServerWrite::Offer(program_, session_, score, this);
    ClubValues& club = program_.Club;
    // A prize goes only to rated play with a place from 1 to 10: 25 for first place and 10 for any
    // other.
    if (club.ClubState != ClubValues::RatedPlay || place < 1 || place > 10)
        return;
    const std::int32_t prize = place == 1 ? 25 : 10;
    bool ok = false;
    // If adding the prize fails, there is no notice and the balance is not re-read.
    if (!session_.ClubAddZarns(club.ClubUser.Nick, ok, prize))
        return;
    ShowNotice(W(WYouGet) + QLatin1Char(' ') + QString::number(prize) +
               QStringLiteral(" Zarns!!!"));
    // The balance is stored only when the read reports ok.
    const std::int32_t balance = session_.ClubReadZarns(club.ClubUser.Nick, ok);
    if (ok)
        club.ClubUser.R04 = balance;
}
