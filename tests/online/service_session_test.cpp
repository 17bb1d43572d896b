// The service session with a fresh program state against a real HTTP server in the process.

#include "online/service_session.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "platform/http_client.h"
#include "state/program_state.h"
#include "support/test_http_server.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <mutex>

namespace {

// Enciphers a plain address with the endpoint key unless another key is passed, so tests can store
// addresses in the same form the settings hold them; the club and photo addresses need kClubKey,
// as the calls below pass it.
std::string Enc(const std::string& plain, std::uint16_t key = kEndpointKey) {
    return CipherEncode(plain, key);
}

// Undoes Enc and turns the Windows-1251 result into a QString, so built-in enciphered constants
// can be compared with what the session's address getters return.
QString Plain(std::string_view enciphered, std::uint16_t key = kEndpointKey) {
    return FromAnsi(CipherDecode(enciphered, key));
}

// Serves whatever document holds at /paths.txt; a test calls Serve between ConsultPathList calls
// to change the list, and the mutex is there because the handler runs on the server's thread.
class ServiceSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/paths.txt", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(document, "text/plain");
        });
        server.Start();
    }
    void Serve(const std::string& text) {
        std::lock_guard lock(mutex);
        document = text;
    }
    // The session takes its path-list address enciphered with the endpoint key, like the addresses
    // in the settings, so the server's URL is enciphered before it is passed in.
    std::string Address() const { return Enc(server.Url("/paths.txt").toStdString()); }

    TestHttpServer server;
    std::mutex mutex;
    std::string document;
    ProgramState program;
};

// A fresh program state gives the built-in world top ten, club and photo addresses, while a
// statistics address already set in the settings is the one the session starts with.
TEST_F(ServiceSessionTest, StartsWithTheSettingsAddressesAndItsIdentifier) {
    program.SettingsValues.StatAddress = Enc("http://kept/stat");
    ServiceSession session(program, Address());
    EXPECT_EQ(session.StatAddress(), "http://kept/stat");
    EXPECT_EQ(session.WorldTopTenAddress(), Plain(kWorldTopTenAddressEnc));
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));
    EXPECT_EQ(session.PhotoAddress(), Plain(kPhotoAddressEnc, kClubKey));
    EXPECT_EQ(session.Client().UserAgent(), QString::fromLatin1(kClientIdentifier));
}

// Traces three path lists in turn: one moving all services, one pausing the world top ten, and one
// with empty entries.
TEST_F(ServiceSessionTest, PathListPausesOrMovesTheServices) {
    ServiceSession session(program, Address());
    Settings& s = program.SettingsValues;
    Serve("WTGamesPatt=" + Enc("http://moved/wtt") + "#StatPath=" + Enc("http://moved/stat") +
          "#AccPath=" + Enc("http://moved/club", kClubKey) + "#");
    // All three addresses move, but only the world top ten and statistics addresses are written
    // back into the settings, enciphered; the club address changes only in the session.
    session.ConsultPathList();
    EXPECT_TRUE(program.WorldTopTenOpen);
    EXPECT_EQ(session.WorldTopTenAddress(), "http://moved/wtt");
    EXPECT_EQ(s.WorldTopTenAddress, Enc("http://moved/wtt"));
    EXPECT_EQ(session.StatAddress(), "http://moved/stat");
    EXPECT_EQ(s.StatAddress, Enc("http://moved/stat"));
    EXPECT_EQ(session.ClubAddress(), "http://moved/club");

    // A pause closes the world top ten, and the "x" address on the same line is not taken; with no
    // AccPath entry the club address goes back to the built-in one.
    Serve("WTGamesPause WTGamesPatt=x#");
    session.ConsultPathList();
    EXPECT_FALSE(program.WorldTopTenOpen);
    EXPECT_EQ(session.WorldTopTenAddress(), "http://moved/wtt");
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));

    // Empty entries keep the addresses: an empty line 6 would cut the next reading short.
    Serve("WTGamesPatt=#StatPath=#AccPath=#");
    // No pause is named, so the world top ten reopens, and the empty entries leave both the
    // session's addresses and the stored settings as the first list set them.
    session.ConsultPathList();
    EXPECT_TRUE(program.WorldTopTenOpen);
    EXPECT_EQ(s.WorldTopTenAddress, Enc("http://moved/wtt"));
    EXPECT_EQ(session.WorldTopTenAddress(), "http://moved/wtt");
    EXPECT_EQ(session.StatAddress(), "http://moved/stat");
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));
}

// When the path list cannot be fetched, nothing is closed or moved: the settings compare equal to
// a copy taken before the call.
TEST_F(ServiceSessionTest, UnreachablePathListKeepsTheAddressesOpen) {
    ServiceSession session(program, Enc(UnreachableUrl("/paths.txt").toStdString()));
    const Settings before = program.SettingsValues;
    session.ConsultPathList();
    EXPECT_TRUE(program.WorldTopTenOpen);
    EXPECT_EQ(program.SettingsValues.WorldTopTenAddress, before.WorldTopTenAddress);
    EXPECT_EQ(program.SettingsValues.StatAddress, before.StatAddress);
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));
}

// Entries are separated by '#'; after the news entry with value Y, the next three fields become
// the first text, the second text and the link.
TEST_F(ServiceSessionTest, LinksAndNewsComeFromThePathList) {
    ServiceSession session(program, Address());
    Serve("DownLoad_Link_Zentiro=http://files/z.apk#NewsZentiro2.1=Y#first#second#http://n#x#");
    const PathListLinksAndNewsResult r = session.LinksAndNews();
    EXPECT_EQ(r.DownloadLink, "http://files/z.apk");
    EXPECT_TRUE(r.NewsOn);
    EXPECT_EQ(r.NewsText1, "first");
    EXPECT_EQ(r.NewsText2, "second");
    EXPECT_EQ(r.NewsLink, "http://n");
}

// A server that takes the connection and never says a word: nobody accepts from the backlog.
using SilentServer = LoopbackSocket;

// Every exchange recorded byte for byte by a real server in the process.
class SessionWireTest : public ::testing::Test {
protected:
    // A body of exactly "gid=28" is treated as a read and gets readAnswer; any other body gets
    // writeAnswer.
    void SetUp() override {
        server.Post("/stat", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            if (req.body == "gid=28")
                res.set_content(readAnswer, "text/html");
            else
                res.set_content(writeAnswer, "text/html");
            // The first answer sets a cookie; later requests must bring it back.
            res.set_header("Set-Cookie", "visit=abc123; Path=/");
        });
        // "rgid=" gets the count, a "gid=" body with no '&' gets the rows, and anything else gets
        // the place. For example, "gid=128" gets the rows, and "gid=28&nick=..." gets the place.
        server.Post("/wtt", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(req.body.starts_with("rgid=") ? countAnswer
                            : req.body.starts_with("gid=") &&
                                    req.body.find("&") == std::string::npos
                                ? rowsAnswer
                                : placeAnswer,
                            "text/html");
        });
        server.Post("/echo", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("$ok#", "text/html");
        });
        server.Start();
        // Only the two service addresses lead to this server; the session's path-list address is
        // unreachable.
        program.SettingsValues.StatAddress = Enc(server.Url("/stat").toStdString());
        program.SettingsValues.WorldTopTenAddress = Enc(server.Url("/wtt").toStdString());
        session = std::make_unique<ServiceSession>(program, Enc(UnreachableUrl().toStdString()));
    }

    TestHttpServer server;
    std::mutex mutex;
    // The fields between '$' and '*' are separated by blanks; the read test takes 10 as Stat1,
    // "Ann" as Stat4 and the 1 after it as StatX[0].
    std::string readAnswer = "$10 5 2 Ann 1 0 0 0 0 0 0 0 0 0 0 0 0 z*";
    std::string writeAnswer = "$ok#";
    // Two filled rows, each ended by '*'; the read test finds Bob among them and an unfilled row
    // after them.
    std::string rowsAnswer =
        "$1 28 900 Ann 1-001 Kazan W 2.2 # #*$2 28 800 Bob 6-054 Harare M 2.2 # #*";
    // The count and place answers carry one number between dollar signs: 57 and 3 here, and the
    // failure test later replaces them.
    std::string countAnswer = "$57$";
    std::string placeAnswer = "$3$";
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

TEST_F(SessionWireTest, BothBodyFormsByteForByte) {
    const QString address = server.Url("/echo");
    // Field list: Windows-1251 entries sent as UTF-8, letters, digits and "*-._" kept, space
    // as "+", the rest %XX.
    ASSERT_TRUE(session->PostFieldList(
        address, {ToAnsi(QStringLiteral("nick=Вася Пупкин")), "city=a&b=c+d%e*-._~"}));
    // Raw text: Windows-1251 bytes, only "&", "=", "+" and "%" of a value escaped.
    ASSERT_TRUE(session->PostRawText(
        address, {{"stat4", ToAnsi(QStringLiteral("Вася & Co=1+1 100%"))}, {"gid", "28"}}));
    // Each post produced exactly one request, so requests[0] is the field list and requests[1] the
    // raw text.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body,
              "nick=%D0%92%D0%B0%D1%81%D1%8F+%D0%9F%D1%83%D0%BF%D0%BA%D0%B8%D0%BD&"
              "city=a%26b%3Dc%2Bd%25e*-._%7E");
    // The nick's Windows-1251 bytes and its blanks go out unchanged; only '&', '=', '+' and '%'
    // become %26, %3D, %2B and %25.
    EXPECT_EQ(requests[1].body, "stat4=\xC2\xE0\xF1\xFF %26 Co%3D1%2B1 100%25&gid=28");
    // Both body forms share the same request line and headers, including the HTTP/1.0 version and
    // the club identifier as User-Agent.
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.version, "HTTP/1.0");
        EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.Header("Accept"), "text/html, */*");
        EXPECT_EQ(request.Header("User-Agent"), kClientIdentifier);
    }
}

// The startup request leaves the initial read time-out in place; StatRead lowers it to the short
// one, and the short one stays for the requests after it.
TEST_F(SessionWireTest, StatisticsRequestsAndTheStickyReadTimeOut) {
    EXPECT_EQ(session->Client().ReadTimeoutMs(), ServiceSession::InitialReadTimeoutMs);
    ASSERT_TRUE(session->StatStartup(true));
    EXPECT_EQ(session->Client().ReadTimeoutMs(), ServiceSession::InitialReadTimeoutMs);

    TZarnStat stat;
    ASSERT_TRUE(session->StatRead(stat));
    EXPECT_EQ(stat.GID, GameId);
    EXPECT_EQ(stat.Stat1, 10);
    EXPECT_EQ(stat.Stat4, "Ann");
    EXPECT_EQ(stat.StatX[0], 1);
    // Set by the read, kept for every later request.
    EXPECT_EQ(session->Client().ReadTimeoutMs(), ServiceSession::ShortReadTimeoutMs);
    ASSERT_TRUE(session->StatLike(QStringLiteral("Ёжик")));
    ASSERT_TRUE(session->StatScoreRange(150));
    EXPECT_EQ(session->Client().ReadTimeoutMs(), ServiceSession::ShortReadTimeoutMs);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // StatStartup(true) sent stat1=1 and stat2=1; the next body is exactly "gid=28", which is why
    // the server gave it readAnswer.
    EXPECT_EQ(requests[0].body, "gid=28&stat1=1&stat2=1");
    EXPECT_EQ(requests[1].body, "gid=28");
    EXPECT_EQ(requests[2].body, "gid=28&stat3=1&stat4=\xA8\xE6\xE8\xEA");
    // A score range of 150 sets R2 alone among R1 to R12.
    EXPECT_EQ(requests[3].body,
              "gid=28&R1=0&R2=1&R3=0&R4=0&R5=0&R6=0&R7=0&R8=0&R9=0&R10=0&R11=0&R12=0");
    // The first request carries no cookie because none was set yet; every later request returns
    // the one the first answer set.
    EXPECT_FALSE(requests[0].HasHeader("Cookie"));
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].Header("Cookie"), "visit=abc123") << i;
    // The flag is cleared once each request has finished.
    EXPECT_FALSE(program.RequestUnderWay);
}

// "$no#" is a refusal for each write request, and "five" where a number belongs makes the read
// fail part-way.
TEST_F(SessionWireTest, RefusedOrMalformedAnswersAreFailures) {
    {
        std::lock_guard lock(mutex);
        writeAnswer = "$no#";
        readAnswer = "$10 five 2*";
    }
    EXPECT_FALSE(session->StatStartup(false));
    EXPECT_FALSE(session->StatLike(QStringLiteral("Incognito")));
    EXPECT_FALSE(session->StatScoreRange(5));
    TZarnStat stat;
    EXPECT_FALSE(session->StatRead(stat));
    EXPECT_EQ(stat.Stat1, 10); // what came before the bad field stays
}

TEST_F(SessionWireTest, WorldTopTenRequestsAndTheirFailureValues) {
    bool ok = false;
    EXPECT_EQ(session->WorldTopTenCount(GameId, ok), 57);
    EXPECT_TRUE(ok);
    // The count request does not shorten the read time-out; the rows read after it does.
    EXPECT_EQ(session->Client().ReadTimeoutMs(), ServiceSession::InitialReadTimeoutMs);
    WorldTopTenRows rows;
    ASSERT_TRUE(session->WorldTopTenRead(AndroidGameId, rows));
    EXPECT_EQ(session->Client().ReadTimeoutMs(), ServiceSession::ShortReadTimeoutMs);
    EXPECT_EQ(rows[1].Nick, "Bob");
    EXPECT_EQ(rows[1].Country, "6-054");
    // A row past the served ones is not filled but still carries the game id that was asked for.
    EXPECT_EQ(rows[2].GID, AndroidGameId);
    EXPECT_FALSE(rows[2].Filled());
    const WorldTopTenEntry entry{ToAnsi(QStringLiteral("Иван")), ToAnsi(QStringLiteral("Казань")),
                                 "1-001", 1520, "M"};
    EXPECT_EQ(session->WorldTopTenWrite(entry, ok), 3);
    EXPECT_TRUE(ok);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, "rgid=28");
    EXPECT_EQ(requests[1].body, "gid=128");
    // The nick and city go out as their Windows-1251 bytes, followed by R8 to R10 values the
    // caller never supplied.
    EXPECT_EQ(requests[2].body, "gid=28&nick=\xC8\xE2\xE0\xED&city=\xCA\xE0\xE7\xE0\xED\xFC&"
                                "country=1-001&score=1520&R7=M&R8=2.2&R9=#&R10=#*");

    {
        std::lock_guard lock(mutex);
        countAnswer = "none";
        placeAnswer = "$-4$";
        rowsAnswer = "$1 28 x Ann*";
    }
    // Failure values differ by request: 0 for the count, -1 for the place, and ok set to false for
    // both.
    EXPECT_EQ(session->WorldTopTenCount(GameId, ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(session->WorldTopTenWrite(entry, ok), -1);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(session->WorldTopTenRead(GameId, rows));
}

// The silent socket lets the connect succeed but never answers, so StatRead can end only through
// its short read time-out.
TEST_F(SessionWireTest, SilentServerFailsWithinTheReadTimeOut) {
    SilentServer silent(8);
    ASSERT_NE(silent.Port(), 0);
    program.SettingsValues.StatAddress = Enc(silent.Url("/stat"));
    ServiceSession quiet(program, Enc(UnreachableUrl().toStdString()));
    int passes = 0;
    int busyPointer = 0;
    QTimer ticker;
    // Each 100 ms tick proves the event loop still runs during the request, and records whether
    // the wait cursor is shown and the request flag set at that moment.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++passes;
        const QCursor* pointer = QGuiApplication::overrideCursor();
        busyPointer += pointer && pointer->shape() == Qt::WaitCursor;
        EXPECT_TRUE(program.RequestUnderWay);
    });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    TZarnStat stat;
    EXPECT_FALSE(quiet.StatRead(stat));
    const qint64 elapsed = clock.elapsed();
    // The call must last about the short time-out: no less than 100 ms under it, and less than 600
    // ms over it.
    EXPECT_GE(elapsed, ServiceSession::ShortReadTimeoutMs - 100);
    EXPECT_LT(elapsed, ServiceSession::ShortReadTimeoutMs + 600);
    // The program went on meanwhile, its timers kept running, and the pointer said it waits.
    EXPECT_GE(passes, 20);
    EXPECT_EQ(busyPointer, passes);
    // The wait cursor is removed after the failure.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(program.RequestUnderWay);
}

// An address that cannot be reached fails both the read and the startup write, without hanging.
TEST_F(SessionWireTest, UnreachableServiceIsAFailure) {
    program.SettingsValues.StatAddress = Enc(UnreachableUrl("/stat").toStdString());
    ServiceSession away(program, Enc(UnreachableUrl().toStdString()));
    TZarnStat stat;
    EXPECT_FALSE(away.StatRead(stat));
    EXPECT_FALSE(away.StatStartup(true));
}

} // namespace
