// Every club request of the game's session against the running reference server, and the
// start-up log-in from the saved user file.

#include "reference_server.h"

#include "core/rating.h"
#include "files/user_file.h"
#include "online/saved_login.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "state/program_state.h"

#include <QDir>

namespace {

class ClubE2e : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        MoveClubHere();
        session = MakeSession(program);
    }

    static TZarnUser Member(const std::string& nick, const std::string& pw) {
        TZarnUser user;
        user.Nick = nick;
        user.Pw = pw;
        user.City = ToAnsi(QStringLiteral("Казань"));
        user.Country1 = "Russia";
        user.Country2 = "1-001";
        user.Sex = "W";
        user.EMail = nick + "@nomail.org";
        user.DateR = "15.12.2026";
        user.R01 = user.R02 = user.R03 = std::string("xxx");
        return user;
    }

    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

TEST_F(ClubE2e, AccountRecordsTopTenPlaceAndCount) {
    ServiceSession& s = *session;
    ASSERT_EQ(s.ClubAddress(), base + QStringLiteral("/club"));
    ASSERT_EQ(s.ClubCreateAccount(Member("Anna", "secret1")), CreateStatus::Created);
    EXPECT_EQ(s.ClubCreateAccount(Member("anna", "other12")), CreateStatus::NickTaken);
    ASSERT_EQ(s.ClubCreateAccount(Member("Boris", "secret2")), CreateStatus::Created);

    TZarnUser user;
    ASSERT_TRUE(s.ClubLogin("Anna", "secret1", user));
    EXPECT_EQ(FromAnsi(user.City), QStringLiteral("Казань"));
    EXPECT_EQ(user.Sex, "W");
    EXPECT_EQ(user.DateR, "15.12.2026");
    TZarnUser refused;
    EXPECT_FALSE(s.ClubLogin("Anna", "wrong1", refused));

    // A rated game as the course of a game makes it: the start counts a game of 0 ...
    TZarnGame game;
    bool ok = false;
    s.ClubReadGameRecordLong("Anna", game, ok, "secret1");
    ASSERT_TRUE(ok);
    EXPECT_EQ(game.Kon, 0);
    game.Rating = RatingAfterNewGame(game.Kon, game.Rating);
    ++game.Kon;
    ASSERT_TRUE(s.ClubSaveGameRecord("Anna", game, "secret1"));
    // ... and the end puts the score in.
    s.ClubReadGameRecord("Anna", game, ok, "secret1");
    ASSERT_TRUE(ok);
    EXPECT_EQ(game.Kon, 1);
    game.Rating = RatingAfterGameEnd(game.Kon, 250, game.Rating);
    game.Best = 250;
    ASSERT_TRUE(s.ClubSaveGameRecord("Anna", game, "secret1"));
    s.ClubReadGameRecord("Anna", game, ok, "secret1");
    ASSERT_TRUE(ok);
    EXPECT_EQ(game.Best, 250);
    EXPECT_DOUBLE_EQ(game.Rating, 251);

    ClubTop10Rows top;
    ASSERT_TRUE(s.ClubReadTop10(top));
    EXPECT_EQ(top[0].Nick, "Anna");
    EXPECT_EQ(top[0].Country, "1-001");
    EXPECT_DOUBLE_EQ(top[0].Rating, 251);
    EXPECT_EQ(top[1].Nick, ""); // a member without a rated game of this game is not listed
    EXPECT_EQ(s.ClubReadPlace(ok, game.Rating), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.ClubReadPlace(ok, 0), 2);
    EXPECT_EQ(s.ClubReadMemberCount(ok), 2);
    EXPECT_TRUE(ok);
}

TEST_F(ClubE2e, ZarnsWithinTheMembersOwnSession) {
    ServiceSession& s = *session;
    ASSERT_EQ(s.ClubCreateAccount(Member("Anna", "secret1")), CreateStatus::Created);
    ASSERT_EQ(s.ClubCreateAccount(Member("Boris", "secret2")), CreateStatus::Created);
    bool ok = true;
    s.ClubReadZarns("Anna", ok);
    EXPECT_FALSE(ok); // nobody is logged in in this session yet

    ASSERT_EQ(AdminCredit("Anna", 40).code, 0);

    TZarnUser user;
    ASSERT_TRUE(s.ClubLogin("Anna", "secret1", user));
    EXPECT_EQ(s.ClubReadZarns("Anna", ok), 40);
    EXPECT_TRUE(ok);
    // A transfer: the credit to the other member, then the own debit that confirms it.
    EXPECT_TRUE(s.ClubAddZarns("Boris", ok, 15));
    EXPECT_TRUE(s.ClubAddZarns("Anna", ok, -15));
    EXPECT_EQ(s.ClubReadZarns("Anna", ok), 25);
    // Another member's balance is not for this session, nor more than the balance covers.
    s.ClubReadZarns("Boris", ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(s.ClubAddZarns("Boris", ok, 100));
    EXPECT_EQ(s.ClubReadZarns("Anna", ok), 25);
}

TEST_F(ClubE2e, ProfileWithBlanksCyrillicAndAnAmpersandComesBack) {
    ServiceSession& s = *session;
    ASSERT_EQ(s.ClubCreateAccount(Member("Anna", "secret1")), CreateStatus::Created);
    TInfo14 info;
    info.Name1 = ToAnsi(QStringLiteral("Анна Мария"));
    info.About = ToAnsi(QStringLiteral("Люблю головоломки & шахматы, 100% = +"));
    info.WebSite = "https://example.org/?a=1&b=2";
    info.Skype = "anna.skype";
    info.YouTube = "yt";
    bool ok = false;
    EXPECT_FALSE(s.ClubSaveInfo("Anna", "wrong1", ok, info));
    ASSERT_TRUE(s.ClubSaveInfo("Anna", "secret1", ok, info));
    TInfo14 read;
    s.ClubReadInfo("Anna", read, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read, info);
    TInfo14 nobody;
    s.ClubReadInfo("Nobody", nobody, ok);
    EXPECT_FALSE(ok);
}

TEST_F(ClubE2e, StartUpLogInFromTheSavedUserFile) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("game")));
    SetProgramFolder(root.filePath(QStringLiteral("game")));
    struct Case {
        const char* label;
        QString password; // as saved
        std::uint8_t state;
    };
    // A saved password with a blank, "#" and "$" logs in with dashes in their place.
    ASSERT_EQ(session->ClubCreateAccount(Member("Boris", "a-b-c-1")), CreateStatus::Created);
    const Case cases[] = {
        {"right password, dashes for blank, # and $", QStringLiteral("a b#c$1"),
         ClubValues::LoggedIn},
        {"wrong password", QStringLiteral("wrong12"), ClubValues::NotLoggedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgramState state;
        state.Club.ClubUser.Nick = "Boris";
        state.Club.ClubUser.PwC = CipherEncode(ToAnsi(c.password), kClubKey);
        ASSERT_TRUE(WriteUserFile(state.Club));
        ProgramState fresh;
        auto freshSession = MakeSession(fresh);
        LoginFromUserFile(fresh, *freshSession);
        EXPECT_TRUE(fresh.Club.UserFileSaved);
        EXPECT_EQ(fresh.Club.ClubState, c.state);
        EXPECT_EQ(fresh.Club.ClubUser.Nick, "Boris");
    }
    // Without a saved file nobody is logged in and no request is made.
    ProgramState none;
    ASSERT_TRUE(DeleteUserFile(none.Club));
    auto noneSession = MakeSession(none);
    LoginFromUserFile(none, *noneSession);
    EXPECT_FALSE(none.Club.UserFileSaved);
    EXPECT_EQ(none.Club.ClubState, ClubValues::NotLoggedIn);
    SetProgramFolder(QString());
}

} // namespace
