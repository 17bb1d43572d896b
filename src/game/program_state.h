#pragma once
// Values that live for the whole run and are shared by several windows. Created once in main
// and handed to the windows that need them; a test builds a fresh one.

#include "game/champions_file.h"
#include "game/settings_file.h"

struct ProgramState {
    // The course of a game, read by the account window.
    bool GameInProgress = false;
    bool RatedGameInProgress = false;
    bool OpenedAtNewGame = false;

    // The settings file's values, read at start and written back.
    Settings SettingsValues;
    // What the last test of the champions file found, and the champion the side scroll shows.
    ChampionsStatus ChampionsFile;
    TopChampion FirstChampion;
};
