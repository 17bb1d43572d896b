// The start-up login from the saved club user file.

#include "online/saved_login.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "files/user_file.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "state/program_state.h"
#include "support/club_server.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program in <temp>/games/zentiro/, its user file in <temp>/games/.
class SavedLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(root.filePath("games/zentiro")));
        SetProgramFolder(root.filePath("games/zentiro/"));
    }
    void TearDown() override { SetProgramFolder(QString()); }

    // The file as any game of the club saves it.
    void Save(const std::string& nick, const std::string& pwc) {
        ClubValues club;
        club.ClubUser.Nick = nick;
        club.ClubUser.PwC = pwc;
        ASSERT_TRUE(WriteUserFile(club));
    }

    QTemporaryDir root;
};

// The start-up login sends what the file holds only when a typed login could send it too: any
// sibling game, or a hand with an editor, may have written it.
TEST_F(SavedLoginTest, StartUpLoginSendsOnlyANickAndPasswordThatPassTheChecks) {
    TestHttpServer server;
    server.Post("/club", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("$Kazan Russia 1-001 M b@x.org 15.12.2026 xxx xxx xxx 12 0 0$",
                        "text/html");
    });
    ServeClubPathList(server);
    server.Start();
    const struct {
        const char* label;
        std::string nick;     // as saved, Windows-1251
        QString password;     // as saved, before the cipher
        std::string sentBody; // empty: nothing sent
    } cases[] = {
        {"valid", "Boris_1", "a b#c$1", "nick=Boris_1&pw=a-b-c-1&label0=0"},
        {"nick with a blank", "Bo ris", "secret1", ""},
        {"nick with a tab", "Bo\tris", "secret1", ""},
        {"nick with form characters", "Bo&pw=x", "secret1", ""},
        {"Russian nick", ToAnsi(QStringLiteral("Борис")), "secret1", ""},
        {"one letter", "B", "secret1", ""},
        {"thirteen letters", "Abcdefghijklm", "secret1", ""},
        {"no nick at all", "", "secret1", ""},
        {"Russian password", "Boris", QStringLiteral("пароль1"), ""},
        {"short password", "Boris", "abc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Save(c.nick, CipherEncode(ToAnsi(c.password), kClubKey));
        ProgramState program;
        program.Club.ClubUser.City = "Elsewhere"; // of whoever was logged in before
        auto session = ClubSessionOf(server, program);
        const std::size_t requestsBefore = server.Requests().size();
        LoginFromUserFile(program, *session);

        const auto requests = server.Requests();
        const TZarnUser& user = program.Club.ClubUser;
        EXPECT_TRUE(program.Club.UserFileSaved);
        EXPECT_EQ(user.Nick, c.nick);
        EXPECT_EQ(CipherDecode(user.PwC, kClubKey), user.Pw);
        if (c.sentBody.empty()) {
            EXPECT_EQ(requests.size(), requestsBefore); // the path list was read before
            EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
            EXPECT_EQ(user.City, "#"); // as after a refused login
        } else {
            ASSERT_EQ(requests.size(), requestsBefore + 1);
            EXPECT_EQ(requests.back().body, c.sentBody);
            EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
            EXPECT_EQ(user.City, "Kazan");
        }
    }
}

} // namespace
