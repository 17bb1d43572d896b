// Every club request through the session against a server in the process that answers in the
// reference server's forms: the body each sends, byte for byte, and what each makes of its
// answer. The table is the map between the two sides: a change on one shows here.

#include "online/service_session.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

// The server plays both the path list host and the club. SetUp moves the session's club onto it by
// consulting the path list, so each test starts with the club address on this server. The answer
// and clubUrl are read by handlers on the server's threads and written by the test thread, hence
// the mutex.
class ClubRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every club request is a POST to /club and gets whatever Answer last set, so a test sets
        // the answer before each call.
        server.Post("/club", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(answer, "text/html");
        });
        // The path list moves the club here, as an operator would.
        server.Get("/paths.txt", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // An empty clubUrl means the club is this server's /club. A test that sets clubUrl
            // must consult the path list again to move the club, as the unreachable test does.
            const std::string club = clubUrl.empty() ? server.Url("/club").toStdString() : clubUrl;
            // The club address is enciphered with the club key, and the field ends with '#'.
            res.set_content("AccPath=" + CipherEncode(club, kClubKey) + "#", "text/plain");
        });
        server.Start();
        // ConsultPathList fetches the session's path list from this server, so the server must
        // already be started.
        session = std::make_unique<ServiceSession>(
            program, Enciphered(server.Url("/paths.txt"), kEndpointKey));
        session->ConsultPathList();
    }
    void Answer(const std::string& text) {
        std::lock_guard lock(mutex);
        answer = text;
    }
    // The body of the newest request the server recorded, on any path; empty when none. Rows run
    // one after another, so it is a row's own body only when that row sent a request.
    std::string LastBody() const {
        const auto requests = server.Requests();
        return requests.empty() ? std::string() : requests.back().body;
    }

    TestHttpServer server;
    std::mutex mutex;
    std::string answer;
    std::string clubUrl; // empty: this server
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

TEST_F(ClubRequestsTest, EachRequestSendsItsBodyAndReadsTheServersAnswer) {
    ASSERT_EQ(session->ClubAddress(), server.Url("/club"));
    ServiceSession& s = *session;
    TZarnUser user;
    user.Nick = "Bob";
    user.Pw = "pw12";
    user.City = ToAnsi(QStringLiteral("Казань"));
    user.EMail = "b@x.org";
    user.DateR = "15.12.2026";
    user.R01 = user.R02 = user.R03 = std::string("xxx");
    TZarnGame game;
    TInfo14 info;

    // An empty body means the row checks only what the session makes of its answer.
    struct Row {
        const char* request;
        std::string serverAnswer; // as the reference server words it
        std::function<void()> call;
        std::string body;
    };
    // The rows share user, game and info and run in order. So "save game record" sends
    // vextabest=180 because the game record rows before it read 180 into game; only Kon, Rating
    // and R2 are set there.
    const Row rows[] = {
        {"create account", "ok",
         [&] { EXPECT_EQ(s.ClubCreateAccount(user), CreateStatus::Created); },
         "nick=Bob&pw=pw12&city=\xCA\xE0\xE7\xE0\xED\xFC&country1=Russia&country2=1-001&sex=M&"
         "email=b@x.org&dater=15.12.2026&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0"},
        {"create account, nick taken", "is",
         [&] { EXPECT_EQ(s.ClubCreateAccount(user), CreateStatus::NickTaken); }, ""},
        {"login", "$\xCA\xE0\xE7\xE0\xED\xFC Russia 1-001 M b@x.org 15.12.2026 xxx xxx xxx 12 0 0$",
         [&] {
             TZarnUser u;
             EXPECT_TRUE(s.ClubLogin("Bob", "pw12", u));
             EXPECT_EQ(FromAnsi(u.City), QStringLiteral("Казань"));
             EXPECT_EQ(u.R04, 12);
         },
         "nick=Bob&pw=pw12&label0=0"},
        {"login refused", "no",
         [&] {
             TZarnUser u;
             EXPECT_FALSE(s.ClubLogin("Bob", "wrong", u));
             // The check pins City at "#" after a refused login.
             EXPECT_EQ(u.City, "#");
         },
         "nick=Bob&pw=wrong&label0=0"},
        {"top ten", "$1 Ann Kazan Russia 1-001 W 251.5*$2 Bob Lima Peru 4-010 M 104*",
         [&] {
             ClubTop10Rows top;
             EXPECT_TRUE(s.ClubReadTop10(top));
             // Rows are indexed from zero: place 1 (Ann) is top[0] and place 2 (Bob) is top[1].
             // top[2] has no row in the answer, so its nick stays empty.
             EXPECT_EQ(top[1].Nick, "Bob");
             EXPECT_EQ(top[2].Nick, "");
         },
         "vextakon=0"},
        {"place", "$3$",
         [&] {
             bool ok = false;
             // A rating of 0.000001 goes out as "0" in the body.
             EXPECT_EQ(s.ClubReadPlace(ok, 0.000001), 3);
             EXPECT_TRUE(ok);
         },
         "vextarating=0"},
        {"member count", "$41$",
         [&] {
             bool ok = false;
             EXPECT_EQ(s.ClubReadMemberCount(ok), 41);
             EXPECT_TRUE(ok);
         },
         "label1=0"},
        {"member count failed", "none",
         [&] {
             bool ok = true;
             // "none" is not in the $…$ form, so the count is -1 and ok turns false, though it
             // started true.
             EXPECT_EQ(s.ClubReadMemberCount(ok), -1);
             EXPECT_FALSE(ok);
         },
         "label1=0"},
        {"game record", "$3 180 103.25 0 # 0 0 0$",
         [&] {
             bool ok = false;
             s.ClubReadGameRecord("Bob", game, ok, "pw12");
             EXPECT_TRUE(ok);
             EXPECT_EQ(game.Kon, 3);
             EXPECT_DOUBLE_EQ(game.Rating, 103.25);
         },
         "nick=Bob&pw=pw12&vextabest=0"},
        {"long game record", "$3 180 103.25 1 2 150 0 0$",
         [&] {
             bool ok = false;
             s.ClubReadGameRecordLong("Bob", game, ok, "pw12");
             EXPECT_TRUE(ok);
             EXPECT_EQ(game.Score, 150);
             EXPECT_EQ(game.R2, "0");
         },
         "nick=Bob&pw=pw12&vextabest=0"},
        {"save game record", "ok",
         [&] {
             game.Kon = 4;
             game.Rating = 79;
             game.R2 = "#";
             EXPECT_TRUE(s.ClubSaveGameRecord("Bob", game, "pw12"));
         },
         "nick=Bob&pw=pw12&vextakon=4&vextabest=180&vextarating=79&vextaR1=0&vextaR2=#"},
        {"save game record refused", "no",
         [&] { EXPECT_FALSE(s.ClubSaveGameRecord("Bob", game, "pw12")); }, ""},
        {"zarns", "$ -15$",
         [&] {
             bool ok = false;
             // A space before the number and a minus sign both pass, so the balance reads as -15.
             EXPECT_EQ(s.ClubReadZarns("Bob", ok), -15);
             EXPECT_TRUE(ok);
         },
         "nick=Bob&labelzarnread=0"},
        {"zarns refused", "no",
         [&] {
             bool ok = true;
             s.ClubReadZarns("Bob", ok);
             EXPECT_FALSE(ok);
         },
         ""},
        {"add zarns", "ok",
         [&] {
             bool ok = false;
             // A negative amount is sent as it is, as R04=-25.
             EXPECT_TRUE(s.ClubAddZarns("Ann", ok, -25));
             EXPECT_TRUE(ok);
         },
         "nick=Ann&labelzarnsave=0&R04=-25"},
        {"info", "$Ann~Lee~Hi there~1~a@b~http://a.org/?x=1&y=2~sk~o~v~t~f~tw~i~y$",
         [&] {
             bool ok = false;
             TInfo14 read;
             s.ClubReadInfo("Ann", read, ok);
             EXPECT_TRUE(ok);
             // The info answer separates its fields with '~', so the '&' and '=' inside the
             // website come back whole.
             EXPECT_EQ(read.WebSite, "http://a.org/?x=1&y=2");
         },
         "nick=Ann&labelinforead=0"},
        {"save info", "ok",
         [&] {
             bool ok = false;
             // In the expected body the text's own '&' is sent as %26 so it cannot split the form.
             // The text's other bytes and its spaces go as they are.
             info.About = ToAnsi(QStringLiteral("Привет & пока"));
             EXPECT_TRUE(s.ClubSaveInfo("Bob", "pw12", ok, info));
             EXPECT_TRUE(ok);
         },
         "nick=Bob&pw=pw12&labelinfosave=0&namei=&name2=&about=\xCF\xF0\xE8\xE2\xE5\xF2 %26 "
         "\xEF\xEE\xEA\xE0&telephone=&emailo=&website=&skype=&ok=&vk=&telegram=&facebook=&"
         "twitter=&instagramm=&youtube="},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        Answer(row.serverAnswer);
        row.call();
        // Rows with an empty body repeat an earlier row's request with another answer, so their
        // body would only check the same thing twice.
        if (!row.body.empty()) {
            EXPECT_EQ(LastBody(), row.body);
        }
    }
    // Only the club's POSTs are checked, because the path list GETs to /paths.txt are recorded
    // too. Each club request must use HTTP/1.0, the client identifier and the form content type.
    for (const auto& request : server.Requests()) {
        if (request.path != "/club")
            continue;
        EXPECT_EQ(request.version, "HTTP/1.0");
        EXPECT_EQ(request.Header("User-Agent"), kClientIdentifier);
        EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

// Texts are Windows-1251 inside the program; the field-list requests send them as UTF-8,
// the raw-text ones as they are.
TEST_F(ClubRequestsTest, FieldListsSendTheirTextsAsUtf8) {
    // Login, both game record reads, the zarn read and the info read send percent-encoded UTF-8.
    // Add zarns and save game record send the program's Windows-1251 bytes unchanged.
    ServiceSession& s = *session;
    const std::string nick = ToAnsi(QStringLiteral("Ёжик№"));
    // Pinning the converted bytes makes the raw-text rows below compare against known bytes.
    ASSERT_EQ(nick, "\xA8\xE6\xE8\xEA\xB9");
    const std::string utf8Nick = "%D0%81%D0%B6%D0%B8%D0%BA%E2%84%96";
    const std::string pw = ToAnsi(QStringLiteral("пароль 1"));
    // The password's space is encoded as '+', as form encoding does.
    const std::string utf8Pw = "%D0%BF%D0%B0%D1%80%D0%BE%D0%BB%D1%8C+1";
    TZarnUser user;
    TZarnGame game;
    TInfo14 info;
    bool ok = false;
    const struct {
        const char* request;
        std::function<void()> call;
        std::string body;
    } rows[] = {
        {"login", [&] { s.ClubLogin(nick, pw, user); },
         "nick=" + utf8Nick + "&pw=" + utf8Pw + "&label0=0"},
        {"game record", [&] { s.ClubReadGameRecord(nick, game, ok, pw); },
         "nick=" + utf8Nick + "&pw=" + utf8Pw + "&vextabest=0"},
        {"long game record", [&] { s.ClubReadGameRecordLong(nick, game, ok, pw); },
         "nick=" + utf8Nick + "&pw=" + utf8Pw + "&vextabest=0"},
        {"zarns", [&] { s.ClubReadZarns(nick, ok); }, "nick=" + utf8Nick + "&labelzarnread=0"},
        {"info", [&] { s.ClubReadInfo(nick, info, ok); }, "nick=" + utf8Nick + "&labelinforead=0"},
        {"add zarns (raw text)", [&] { s.ClubAddZarns(nick, ok, 5); },
         "nick=" + nick + "&labelzarnsave=0&R04=5"},
        {"save game record (raw text)", [&] { s.ClubSaveGameRecord(nick, TZarnGame{}, pw); },
         "nick=" + nick + "&pw=" + pw +
             "&vextakon=0&vextabest=0&vextarating=0&vextaR1=0&vextaR2=#"},
    };
    // One "ok" serves every row, because only the bodies are checked here.
    Answer("ok");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        row.call();
        EXPECT_EQ(LastBody(), row.body);
    }
}

TEST_F(ClubRequestsTest, AnUnreachableClubFailsEveryRequestWithItsFailureValue) {
    {
        std::lock_guard lock(mutex);
        // The handler reads clubUrl on a server thread, so it is written under the same lock. The
        // following ConsultPathList then aims the club at it.
        clubUrl = UnreachableUrl("/club").toStdString();
    }
    session->ConsultPathList();
    ServiceSession& s = *session;
    ASSERT_EQ(s.ClubAddress().toStdString(), clubUrl);
    // ok is reset to true before each call, so every false below comes from that call alone.
    bool ok = true;
    TZarnUser user;
    EXPECT_EQ(s.ClubCreateAccount(user), CreateStatus::Failed);
    EXPECT_FALSE(s.ClubLogin("Bob", "pw12", user));
    EXPECT_EQ(user.Nick, "Bob"); // the first settings stay
    EXPECT_EQ(s.ClubReadPlace(ok, 1), -1);
    EXPECT_FALSE(ok);
    ok = true;
    // Each request has its own failure value: Failed for create, -1 for place, 0 for zarns, and
    // false for login and add zarns.
    EXPECT_EQ(s.ClubReadZarns("Bob", ok), 0);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(s.ClubAddZarns("Bob", ok, 5));
    EXPECT_FALSE(ok);
    TZarnGame game;
    // Kon starts at 7, so the final check can tell a failed read that clears the record from one
    // that leaves it alone.
    game.Kon = 7;
    ok = true;
    s.ClubReadGameRecord("Bob", game, ok, "pw12");
    EXPECT_FALSE(ok);
    EXPECT_EQ(game.Kon, 0); // nothing of an earlier read carries over
}

} // namespace
