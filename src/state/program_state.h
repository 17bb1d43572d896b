#pragma once
// Values that live for the whole run and are shared by several windows. Created once in main
// and handed to the windows that need them; a test builds a fresh one.

#include "state/settings.h"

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

// The club as this program sees it: the member's state and, later, the member's records.
struct ClubValues {
    static constexpr std::uint8_t NotLoggedIn = 1;
    static constexpr std::uint8_t LoggedIn = 2;
    static constexpr std::uint8_t RatedPlay = 3; // logged in, the game counts for the rating
    std::uint8_t ClubState = NotLoggedIn;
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
