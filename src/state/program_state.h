#pragma once
// Values that live for the whole run and are shared by several windows. Created once in main
// and handed to the windows that need them; a test builds a fresh one.

#include "core/club.h"
#include "state/settings.h"

#include <QImage>

#include <QString>

#include <cstdint>

// What the last successful test of the champions file found, held for the run.
struct ChampionsStatus {
    QString DistributionLabel;
    bool InvalidAttributes = false; // read-only, hidden or system: read, never written
    bool MakerLabel() const;        // the maker's own copy: no start-up statistics
};

// The champion the side scroll shows.
struct TopChampion {
    QString Name;      // twelve characters, blanks kept
    QString ScoreText; // the score in decimal
};

// The club as this program sees it: the member logged in (or being entered), the member's
// record for this game, the club's top ten and chairman, and the two photo slots.
struct ClubValues {
    static constexpr std::uint8_t NotLoggedIn = 1;
    static constexpr std::uint8_t LoggedIn = 2;
    static constexpr std::uint8_t RatedPlay = 3; // logged in, the game counts for the rating
    std::uint8_t ClubState = NotLoggedIn;

    TZarnUser ClubUser;
    TZarnGame ClubGame;
    bool GameRecordOk = false;
    ClubTop10Rows ClubTop10;
    bool Top10Ok = false;
    TInfo14 ChairmanInfo; // of row 1 of the top ten
    std::int32_t MemberCount = 0;
    bool MemberCountOk = false;
    // Slot 1 the member's own photo, slot 2 the chairman's; shown only while their flag is set.
    QImage OwnPhoto;
    bool OwnPhotoOk = false;
    QImage ChairmanPhoto;
    bool ChairmanPhotoOk = false;
    // The saved user file exists: read at start-up or written by the account window.
    bool UserFileSaved = false;

    // A transfer of Zarns being prepared, still filled in when the account window opens again.
    std::int32_t TransferAmount = 0;
    std::string TransferNick; // Windows-1251
};

struct ProgramState {
    // The course of a game, read by the account window.
    bool GameInProgress = false;
    bool RatedGameInProgress = false;
    bool OpenedAtNewGame = false;
    // The main window has left its intro; choices made before are silent.
    bool IntroShown = false;

    // The settings file's values, read at start and written back.
    Settings SettingsValues;
    // From the path list: false while the World Top Ten is paused (or never asked).
    bool WorldTopTenOpen = false;
    // The World Top Ten view shows the Android edition's table; kept between openings.
    bool WorldTopTenAndroid = false;

    ChampionsStatus ChampionsFile;
    TopChampion FirstChampion;

    ClubValues Club;

    // A request to the services is waiting for its answer; the windows keep painting
    // meanwhile, and a close asked for then is carried out once it is over.
    bool RequestUnderWay = false;
};
