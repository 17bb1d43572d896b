// The course of a game with the window played by a script: what it asks for, in which order,
// and what it leaves in the program state. The club and the statistics are a loopback server
// that answers the statistics and refuses every club request; the rated game against the
// reference server is in the end-to-end tests.

#include "champions_install.h"

#include "core/cipher.h"
#include "files/champions_file.h"
#include "game/game_course.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"
#include "ui/words.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What happened, in order: the window's part and the requests the server got.
class Log {
public:
    // Entries come both from the scripted view and from the server's request handlers, so writing
    // and reading both take the mutex.
    void Add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    // Returns a copy taken under the lock; the tests note its size before a call and compare only
    // the entries added after it.
    std::vector<std::string> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Both overloads turn window text into std::string so the log and the expected lists compare as
// plain strings.
std::string Text(const QString& text) {
    return text.toStdString();
}

std::string Text(const Word& word) {
    return W(word).toStdString();
}

// The window as a script: the answers come from the test, every call is written down.
class ScriptedView : public CourseView {
public:
    ScriptedView(Log& log, ProgramState& program) : log_(log), program_(program) {}

    std::deque<bool> answers; // to the questions in turn; No once they run out
    // Returned by every name entry; the end-of-game cases expect it in the scroll and as the new
    // first champion.
    QString name = QStringLiteral("Winner");
    // Returned by the World Top Ten offer; the prize test shows places 1 to 10 asking the club
    // while 11 and -1 do not.
    int place = -1;
    // Both hooks run inside their window call, letting a test change the program state or the
    // champions file at exactly that moment.
    std::function<void()> inAccountWindow;
    std::function<void()> inNameEntry;

    // Logs the question first, then takes the front answer; with {true, true, false} the calls
    // answer Yes, Yes, No and every later call No.
    bool Ask(const QString& question) override {
        log_.Add("ask " + Text(question));
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    // Both lines are joined with '|', so a notice without a second line ends in '|' in the
    // expected lists.
    void Notify(const QString& text, const QString& secondLine) override {
        log_.Add("notice " + Text(text) + "|" + Text(secondLine));
    }
    void Tell(const QString& text) override { log_.Add("message " + Text(text)); }
    // The entry tells whether a game was running when the window opened; the New Game cases expect
    // the plain form, so the course opens it before marking a game in progress.
    void ShowAccountWindow() override {
        log_.Add(program_.GameInProgress ? "account window during a game" : "account window");
        if (inAccountWindow)
            inAccountWindow();
    }
    // Logs the score and the best flag, then runs the hook before returning, so a hook can alter
    // the champions file before the course goes on with the name.
    QString EnterName(std::int32_t score, bool newBest) override {
        log_.Add("name entry " + std::to_string(score) + (newBest ? " new best" : ""));
        if (inNameEntry)
            inNameEntry();
        return name;
    }
    int OfferWorldTopTen(std::int32_t score) override {
        log_.Add("World Top Ten " + std::to_string(score));
        return place;
    }
    void StartNewGame() override { log_.Add("new board"); }
    void StopClock() override { log_.Add("clock stops"); }
    void ShowAccountLamp(std::uint8_t clubState) override {
        log_.Add("lamp " + std::to_string(clubState));
    }
    // The name is trimmed, as stored champion rows may carry padding, and the sex prints as M or
    // F.
    void ShowChampionScroll(bool playerIsMale, const QString& name,
                            const QString& scoreText) override {
        log_.Add(std::string("scroll ") + (playerIsMale ? "M " : "F ") + Text(name.trimmed()) +
                 " " + Text(scoreText));
    }
    void Close() override { log_.Add("close"); }

private:
    Log& log_;
    ProgramState& program_;
};

// InstallChampions writes a table starting at this score; the end-of-game cases sit at 809, 810
// and 900, just around its bounds.
constexpr int FirstScore = 900; // the tenth is 810

class GameCourseTest : public ::testing::Test {
protected:
    // Order matters: the program folder is set before the champions file is installed, and the
    // server routes exist before Start and before the session consults the path list for the club
    // address.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path());
        InstallChampions(folder.path(), FirstScore);
        // The path list answers with an AccPath entry holding the enciphered club address and a
        // closing '#'.
        server.Get("/paths.txt", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content("AccPath=" + Enciphered(server.Url("/club"), kClubKey) + "#",
                            "text/plain");
        });
        server.Post("/stat", [this](const httplib::Request&, httplib::Response& res) {
            log.Add("statistics");
            res.set_content("ok", "text/html");
        });
        // Every club request gets "no", so rated results, prizes and rated starts all take their
        // refused branch.
        server.Post("/club", [this](const httplib::Request&, httplib::Response& res) {
            log.Add("club");
            res.set_content("no", "text/html");
        });
        server.Start();
        program.SettingsValues.StatAddress = Enciphered(server.Url("/stat"), kEndpointKey);
        session = std::make_unique<ServiceSession>(
            program, Enciphered(server.Url("/paths.txt"), kEndpointKey));
        session->ConsultPathList();
        course = std::make_unique<GameCourse>(program, *session, view);
        // The default: World Top Ten open, Anna logged in with R04 at 40 and a game running; tests
        // override parts of it.
        program.WorldTopTenOpen = true;
        program.Club.ClubState = ClubValues::LoggedIn;
        program.Club.ClubUser.Nick = "Anna";
        program.Club.ClubUser.R04 = 40;
        program.GameInProgress = true;
        // Dialogs and sounds are recorded in shared lists, so both are cleared to let each test
        // see only its own.
        Modal::ClearHistory();
        ClearStartedSounds();
    }
    // Undoes SetProgramFolder, since the temporary folder is removed with the fixture.
    void TearDown() override { SetProgramFolder(QString()); }

    QTemporaryDir folder;
    TestHttpServer server;
    Log log;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    ScriptedView view{log, program};
    std::unique_ptr<GameCourse> course;
};

// ---- The end of a game -------------------------------------------------------------------

TEST_F(GameCourseTest, EndOfAGameTakesItsStepsInOrder) {
    const std::string lastPlaces = Text(W(WAtLeast100Points));
    // Worked cases: 99 stays under 100 and only gets the notice; 809 misses the tenth, 810, and
    // only meets the Top Ten offer; 810 ties the tenth and enters, first showing the scroll of the
    // current first, Player1; 900 ties the first, so the scroll shows WIncognito, the entry is a
    // new best and Winner leads afterwards.
    const struct {
        const char* name;
        int score;
        bool worldTopTenOpen;
        std::vector<std::string> steps; // after the statistics
        QString sound;
        QString firstChampion; // afterwards
    } cases[] = {
        {"under a hundred", 99, true, {"notice " + lastPlaces + "|"}, "WWon", "Player1"},
        {"below the tenth", 809, true, {"World Top Ten 809"}, "WWon", "Player1"},
        {"equal to the tenth",
         810,
         true,
         {"clock stops", "name entry 810", "scroll F Player1 900", "World Top Ten 810"},
         "WWin",
         "Player1"},
        {"equal to the first",
         900,
         true,
         {"clock stops", "scroll F " + Text(WIncognito) + " 900", "name entry 900 new best",
          "scroll F Winner 900", "World Top Ten 900"},
         "WWin",
         "Winner"},
        {"World Top Ten paused",
         150,
         false,
         {"message " + Text(WTopTenUnavailable)},
         "WWon",
         "Player1"},
    };
    // Each case reinstalls the table, so a name entered by an earlier case does not shift the
    // scores, and counts the log first so only its own entries are compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallChampions(folder.path(), FirstScore);
        program.WorldTopTenOpen = c.worldTopTenOpen;
        program.GameInProgress = true;
        const std::size_t before = log.Entries().size();
        ClearStartedSounds();

        course->GameEnd(c.score);

        const std::vector<std::string> entries = log.Entries();
        std::vector<std::string> expected = {"statistics"};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(std::vector<std::string>(entries.begin() + long(before), entries.end()),
                  expected);
        // Exactly one sound per end: WWin when the score entered the table, WWon otherwise.
        EXPECT_EQ(StartedSounds(), QStringList{c.sound});
        EXPECT_EQ(ReadTopChampion(ChampionsFileName).Name.trimmed(), c.firstChampion);
        EXPECT_FALSE(program.GameInProgress);
        EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn); // unrated: nothing to undo
    }
    EXPECT_TRUE(Modal::History().empty());
}

// 850 lies between the 820 and 900 already in the table, so it enters and the lowest row drops.
TEST_F(GameCourseTest, AResultThatEntersTheTableTakesTheNameEntered) {
    view.name = QStringLiteral("Ann");
    course->GameEnd(850);
    int firstScore = 0;
    // ChampionScores returns the tenth score and writes the first into firstScore.
    EXPECT_EQ(ChampionScores(ChampionsFileName, firstScore), 820); // 810 fell out
    EXPECT_EQ(firstScore, FirstScore);
    const std::optional<ChampionsLines> lines = ReadChampionsLines(ChampionsFileName);
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[5], ChampionRow("Ann", 850)); // above the 850 already there
}

// A removed file ends the course right after the statistics; a file damaged while the name is
// being entered ends it after the entry. Both close the window after an error dialog.
TEST_F(GameCourseTest, AChampionsFileThatFailsItsTestEndsTheCourse) {
    const QString path = folder.filePath(ChampionsFileName);
    const struct {
        const char* name;
        std::function<void()> before; // the file before the end of the game
        std::function<void()> inNameEntry;
        std::vector<std::string> steps;
    } cases[] = {
        {"missing", [&] { QFile::remove(path); }, {}, {"statistics", "close"}},
        {"altered during the name entry",
         {},
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Overwrites one byte in place, leaving the file's size and the rest of it unchanged.
             file.seek(0);
             file.write("Q");
         },
         {"statistics", "clock stops", "name entry 850", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallChampions(folder.path(), FirstScore);
        if (c.before)
            c.before();
        // Assigned in every case, so the removed-file case runs without a hook.
        view.inNameEntry = c.inNameEntry;
        const std::size_t before = log.Entries().size();
        Modal::ClearHistory();

        course->GameEnd(850);

        const std::vector<std::string> entries = log.Entries();
        EXPECT_EQ(std::vector<std::string>(entries.begin() + long(before), entries.end()), c.steps);
        ASSERT_FALSE(Modal::History().empty());
        EXPECT_EQ(Modal::History().back().kind, "error");
        // The program is closing: the game is left as it was.
        EXPECT_TRUE(program.GameInProgress);
    }
}

// Each refused club request is followed by the repeat question; answers Yes, Yes, No give three
// requests and three questions, after which the game ends as unrated: 50 points gets the under-100
// notice and the lamp shows 2.
TEST_F(GameCourseTest, AFailedRatedEndAsksToRepeatUntilNo) {
    program.Club.ClubState = ClubValues::RatedPlay;
    program.RatedGameInProgress = true;
    view.answers = {true, true, false};
    course->GameEnd(50);
    const std::string repeat = Text(JoinLines(W(WCouldNotConnect), W(WRepeat)));
    EXPECT_EQ(log.Entries(),
              (std::vector<std::string>{"statistics", "club", "ask " + repeat, "club",
                                        "ask " + repeat, "club", "ask " + repeat,
                                        "notice " + Text(WAtLeast100Points) + "|", "lamp 2"}));
    EXPECT_FALSE(program.RatedGameInProgress);
    EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
    EXPECT_FALSE(program.GameInProgress);
}

// Rated play shows the lamp afterwards in every case; the prize request goes out only for rated
// places 1 to 10, so 11, -1 and all unrated places end after the offer.
TEST_F(GameCourseTest, OnlyRatedPlayAtPlacesOneToTenAsksTheClubForThePrize) {
    const struct {
        bool rated;
        int place;
        bool prizeAsked;
    } cases[] = {
        {true, 1, true},   {true, 10, true},  {true, 11, false},
        {true, -1, false}, {false, 1, false}, {false, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.rated ? "rated, place " : "unrated, place ") << c.place);
        InstallChampions(folder.path(), FirstScore);
        program.Club.ClubState = c.rated ? ClubValues::RatedPlay : ClubValues::LoggedIn;
        // The rated result was recorded already: only the prize may ask the club.
        program.RatedGameInProgress = false;
        view.place = c.place;
        const std::size_t before = log.Entries().size();

        course->GameEnd(500);

        const std::vector<std::string> entries = log.Entries();
        std::vector<std::string> expected = {"statistics", "World Top Ten 500"};
        if (c.prizeAsked)
            expected.push_back("club"); // refused: no notice, the balance stays
        if (c.rated)
            expected.push_back("lamp 2");
        EXPECT_EQ(std::vector<std::string>(entries.begin() + long(before), entries.end()),
                  expected);
        // The refused prize leaves R04 as it was.
        EXPECT_EQ(program.Club.ClubUser.R04, 40);
    }
}

// ---- New Game ----------------------------------------------------------------------------

TEST_F(GameCourseTest, NewGameTakesItsStepsInOrder) {
    // The question asked while a rated game is still running, and the notice given when the club
    // refuses a rated start.
    const std::string ask = "ask " + Text(JoinLines(W(WGameOnRating), W(WReallyStartNewGame)));
    const std::string lost = "notice " + Text(WCouldNotConnect) + "|" + Text(WGameNotOnRating);
    using C = ClubValues;
    // The club state comes from inAccountWindow, standing for the player's choice; a refused rated
    // start falls back to NotLoggedIn with lamp 1, and a declined question leaves everything,
    // RatedPlay included, as it was.
    const struct {
        const char* name;
        bool ratedGameRunning;
        std::deque<bool> answers;
        std::uint8_t chosen; // the club state the player leaves the account window with
        std::vector<std::string> steps;
        std::uint8_t clubStateAfter;
    } cases[] = {
        {"not logged in",
         false,
         {},
         C::NotLoggedIn,
         {"account window", "lamp 1", "new board"},
         C::NotLoggedIn},
        {"logged in",
         false,
         {},
         C::LoggedIn,
         {"account window", "lamp 2", "new board"},
         C::LoggedIn},
        {"rated play the club refuses",
         false,
         {},
         C::RatedPlay,
         {"account window", "club", lost, "lamp 1", "new board"},
         C::NotLoggedIn},
        {"over a rated game, confirmed",
         true,
         {true},
         C::LoggedIn,
         {ask, "account window", "lamp 2", "new board"},
         C::LoggedIn},
        {"over a rated game, declined", true, {false}, C::LoggedIn, {ask}, C::RatedPlay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, so each resets the club, the balance and the game
        // flags it checks.
        program.Club.ClubState = c.ratedGameRunning ? C::RatedPlay : C::LoggedIn;
        program.Club.ClubUser.R04 = 40;
        program.RatedGameInProgress = c.ratedGameRunning;
        program.GameInProgress = false;
        program.OpenedAtNewGame = false;
        view.answers = c.answers;
        // Captures the loop's case by reference; it is only called during this iteration's
        // NewGame.
        view.inAccountWindow = [&] { program.Club.ClubState = c.chosen; };
        const std::size_t before = log.Entries().size();
        ClearStartedSounds();

        course->NewGame();

        const std::vector<std::string> entries = log.Entries();
        EXPECT_EQ(std::vector<std::string>(entries.begin() + long(before), entries.end()), c.steps);
        EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});
        // Declined, the running game goes on; otherwise the new one is under way.
        EXPECT_TRUE(program.GameInProgress);
        EXPECT_EQ(program.Club.ClubState, c.clubStateAfter);
        // front() is read only for a running rated game, whose cases all have an answer, so an
        // empty deque is never touched.
        const bool declined = c.ratedGameRunning && !c.answers.front();
        EXPECT_EQ(program.RatedGameInProgress, declined);
        EXPECT_EQ(program.OpenedAtNewGame, !declined);
        // A failed rated start logs the member out as Sign out would.
        EXPECT_EQ(program.Club.ClubUser.R04, c.chosen == C::RatedPlay ? 0 : 40);
    }
}

} // namespace
