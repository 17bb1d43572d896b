#pragma once
// The course of a game around the board: New Game with the club's rated play, and the end of
// a game with the statistics, the rated result, the champions, the World Top Ten and the club
// prize. It works on the program state and the service session; the window shows what it
// asks for through a CourseView.

#include <QString>

#include <cstdint>

struct ProgramState;
class ServiceSession;

// What the course of a game needs of the window around it: its boxes and windows, the board
// and the side panel. The main window answers with the real ones, tests with a script.
class CourseView {
public:
    virtual ~CourseView() = default;

    // A question with Yes and No; true for Yes.
    virtual bool Ask(const QString& question) = 0;
    // The notice window: a message with an optional second line.
    virtual void Notify(const QString& text, const QString& secondLine) = 0;
    // A plain message box.
    virtual void Tell(const QString& text) = 0;
    // The account window, modally: the player may log in and choose rated play.
    virtual void ShowAccountWindow() = 0;
    // The name entry for a result that enters the champions; the name entered.
    virtual QString EnterName(std::int32_t score, bool newBest) = 0;
    // The World Top Ten entry for the score; the place it obtained, or -1.
    virtual int OfferWorldTopTen(std::int32_t score) = 0;

    // A new game on the board: cleared, and the opening pieces dealt.
    virtual void StartNewGame() = 0;
    virtual void StopClock() = 0;
    virtual void ShowAccountLamp(std::uint8_t clubState) = 0;
    virtual void ShowChampionScroll(bool playerIsMale, const QString& name,
                                    const QString& scoreText) = 0;
    // The champions file failed its test (its message has been shown): the program ends.
    virtual void Close() = 0;
};

class GameCourse {
public:
    GameCourse(ProgramState& program, ServiceSession& session, CourseView& view);

    // New Game: the account window, the rated start when chosen, the new board.
    void NewGame();
    // A deal has filled the board: the game is over with this score.
    void GameEnd(std::int32_t score);

private:
    // The game is counted at the club as one scoring 0; whether the server took it.
    bool RecordRatedStart();
    // The score goes into the club record, asking to repeat while that fails.
    void RecordRatedEnd(std::int32_t score);
    // False when the champions file failed its test and the program is closing.
    bool EnterChampions(std::int32_t score);
    void OfferWorldTopTen(std::int32_t score);

    ProgramState& program_;
    ServiceSession& session_;
    CourseView& view_;
};
