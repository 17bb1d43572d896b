#pragma once
// Values that live for the whole run and are shared by several windows. Created once in main
// and handed to the windows that need them; a test builds a fresh one.

struct ProgramState {
    // The course of a game, read by the account window.
    bool GameInProgress = false;
    bool RatedGameInProgress = false;
    bool OpenedAtNewGame = false;
};
