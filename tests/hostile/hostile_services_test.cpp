// Every request of the program against servers that misbehave in every way we know of: each
// ends within its own time-out with a failure, nothing the server sends piles up in memory,
// the process carries on, and a path list from such a server changes nothing. Cases run side
// by side, one thread each, so the whole table takes as long as its slowest case.

#include "hostile_server.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "online/photos.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/ftp_client.h"
#include "platform/http_client.h"
#include "state/program_state.h"
#include "support/test_http_server.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long PeakRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray MemberPhoto() {
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 160));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return buffer.data();
}

// A path list that, if it were taken, would pause the World Top Ten, move the statistics and
// the club elsewhere and bring links and news.
std::string TakeoverPathList() {
    const std::string elsewhere = "http://127.0.0.1:1/taken";
    return "WTGamesPause#StatPath=" + CipherEncode(elsewhere, kEndpointKey) +
           "#AccPath=" + CipherEncode(elsewhere, kClubKey) +
           "#DownLoad_Link_Zentiro=http://127.0.0.1:1/x.apk#Google_Play_Link_Zentiro=" + elsewhere +
           "#NewsZentiro2.1=Y#taken#taken#" + elsewhere + '#';
}

// What a well-behaved server would send for a path: the photo for photos, a path list for
// path lists, and an "ok" answer with a number for every service.
HostileServer::Payload PayloadWith(const QByteArray& photo) {
    return [jpeg = photo.toStdString(), paths = TakeoverPathList()](const std::string& path) {
        if (path.find(".jpg") != std::string::npos)
            return jpeg;
        if (path.rfind("/paths", 0) == 0)
            return paths;
        return std::string("ok 1\r\n");
    };
}

// The time-outs a request runs under.
struct Limits {
    int silentMs; // a server that never answers: the read time-out, or the total if shorter
    int dripMs;   // a byte a second: the total time-out
};
constexpr int QuickMs = 2000; // everything else fails as soon as the answer is seen
constexpr int SlackMs = 5000; // a loaded machine stalls now and then

constexpr int SessionTotalMs = HttpClient::MaxRequestMs;
constexpr Limits ShortRead{ServiceSession::ShortReadTimeoutMs, SessionTotalMs};
constexpr Limits LongRead{ServiceSession::InitialReadTimeoutMs, SessionTotalMs};
constexpr Limits ShortDownload{HttpClient::ShortDownloadLimitMs, HttpClient::ShortDownloadLimitMs};
// Three lookups for the addresses, one for links and news, each a fetch of its own.
constexpr Limits PathLists{4 * HttpClient::ShortDownloadLimitMs,
                           4 * HttpClient::ShortDownloadLimitMs};
constexpr Limits FileDownload{HttpClient::DefaultReadTimeoutMs, HttpClient::MaxRequestMs};
// Greeting and login are the connection, under its 3 s; each later reply has its own wait.
constexpr Limits FtpUpload{FtpReplyTimeoutMs, HttpClient::MaxRequestMs};

int LimitFor(Hostile mode, const Limits& limits) {
    switch (mode) {
    case Hostile::Silent:
    case Hostile::FtpSilent:
    case Hostile::FtpMute:
        return limits.silentMs;
    case Hostile::Drip:
    case Hostile::FtpDrip:
    case Hostile::FtpDripReply:
        return limits.dripMs;
    default:
        return QuickMs;
    }
}

// Where a case's session sends its requests.
struct Target {
    std::string httpBase; // the hostile HTTP server
    std::string ftpHost;  // the hostile FTP peer, "host:port"
    QString setupPathList;
};

// One program with its session, its services moved to the hostile server by a good path list.
struct Program {
    ProgramState state;
    std::unique_ptr<ServiceSession> session;

    explicit Program(const Target& target) {
        state.WorldTopTenOpen = true;
        session = std::make_unique<ServiceSession>(
            state, CipherEncode(target.setupPathList.toStdString(), kEndpointKey));
        session->ConsultPathList();
        session->SetPhotoStore({QString::fromStdString(target.ftpHost), QStringLiteral("user"),
                                QStringLiteral("secret"), QStringLiteral("/photos/")},
                               QString::fromStdString(target.httpBase + "/photos/"));
        state.Club.ClubUser.Nick = "Tester";
    }

    // Every service address is on the hostile server: no request goes anywhere else.
    bool Aimed(const Target& target) const {
        const QString base = QString::fromStdString(target.httpBase + '/');
        return session->ClubAddress().startsWith(base) && session->StatAddress().startsWith(base) &&
               session->WorldTopTenAddress().startsWith(base) &&
               session->PhotoAddress().startsWith(base);
    }
};

// A request of the program; true when it reports success.
struct Request {
    const char* name;
    Limits limits;
    std::function<bool(Program&, const Target&)> run;
};

// Everything the path list may change, as text.
std::string PathListState(const ProgramState& state, const ServiceSession& session) {
    return state.SettingsValues.WorldTopTenAddress + '|' + state.SettingsValues.StatAddress + '|' +
           (state.WorldTopTenOpen ? "open" : "paused") + '|' + session.ClubAddress().toStdString() +
           '|' + session.StatAddress().toStdString() + '|' +
           session.WorldTopTenAddress().toStdString();
}

std::vector<Request> ServiceRequests(const QByteArray& photo) {
    const std::string nick = "Tester", pw = "secret";
    return {
        {"StatRead", ShortRead,
         [](Program& p, const Target&) {
             TZarnStat stat;
             return p.session->StatRead(stat);
         }},
        {"StatStartup", LongRead,
         [](Program& p, const Target&) { return p.session->StatStartup(true); }},
        {"StatLike", LongRead,
         [](Program& p, const Target&) { return p.session->StatLike(QStringLiteral("Tester")); }},
        {"StatScoreRange", LongRead,
         [](Program& p, const Target&) { return p.session->StatScoreRange(1234); }},
        {"WorldTopTenRead", ShortRead,
         [](Program& p, const Target&) {
             WorldTopTenRows rows;
             return p.session->WorldTopTenRead(GameId, rows);
         }},
        {"WorldTopTenCount", LongRead,
         [](Program& p, const Target&) {
             bool ok = false;
             p.session->WorldTopTenCount(GameId, ok);
             return ok;
         }},
        {"WorldTopTenWrite", LongRead,
         [](Program& p, const Target&) {
             bool ok = false;
             p.session->WorldTopTenWrite({"Tester", "Town", "1-001", 1234, "M"}, ok);
             return ok;
         }},
        {"ClubCreateAccount", LongRead,
         [](Program& p, const Target&) {
             TZarnUser user;
             user.Nick = "Tester";
             user.Pw = "secret";
             return p.session->ClubCreateAccount(user) != CreateStatus::Failed;
         }},
        {"ClubLogin", LongRead,
         [=](Program& p, const Target&) {
             TZarnUser user;
             return p.session->ClubLogin(nick, pw, user);
         }},
        {"ClubReadTop10", LongRead,
         [](Program& p, const Target&) {
             ClubTop10Rows rows;
             return p.session->ClubReadTop10(rows);
         }},
        {"ClubReadPlace", LongRead,
         [](Program& p, const Target&) {
             bool ok = false;
             p.session->ClubReadPlace(ok, 12.5);
             return ok;
         }},
        {"ClubReadMemberCount", LongRead,
         [](Program& p, const Target&) {
             bool ok = false;
             p.session->ClubReadMemberCount(ok);
             return ok;
         }},
        {"ClubReadGameRecord", LongRead,
         [=](Program& p, const Target&) {
             TZarnGame game;
             bool ok = false;
             p.session->ClubReadGameRecord(nick, game, ok, pw);
             return ok;
         }},
        {"ClubReadGameRecordLong", LongRead,
         [=](Program& p, const Target&) {
             TZarnGame game;
             bool ok = false;
             p.session->ClubReadGameRecordLong(nick, game, ok, pw);
             return ok;
         }},
        {"ClubSaveGameRecord", LongRead,
         [=](Program& p, const Target&) {
             return p.session->ClubSaveGameRecord(nick, TZarnGame{}, pw);
         }},
        {"ClubReadZarns", LongRead,
         [=](Program& p, const Target&) {
             bool ok = false;
             p.session->ClubReadZarns(nick, ok);
             return ok;
         }},
        {"ClubAddZarns", LongRead,
         [=](Program& p, const Target&) {
             return p.session->ClubAddZarnsAnswered(nick, 5) == ServiceSession::WriteResult::Done;
         }},
        {"ClubReadInfo", LongRead,
         [=](Program& p, const Target&) {
             TInfo14 info;
             bool ok = false;
             p.session->ClubReadInfo(nick, info, ok);
             return ok;
         }},
        {"ClubSaveInfo", LongRead,
         [=](Program& p, const Target&) {
             bool ok = false;
             return p.session->ClubSaveInfo(nick, pw, ok, TInfo14{}) || ok;
         }},
        {"PhotoDownload", ShortDownload,
         [](Program& p, const Target&) {
             const bool loaded = p.session->ClubLoadPhoto("Tester", 1);
             return loaded || !p.state.Club.OwnPhoto.isNull();
         }},
        {"PathList", PathLists,
         [](Program&, const Target& target) {
             // A program at its start, whose path list comes from the hostile server.
             ProgramState state;
             state.WorldTopTenOpen = true;
             ServiceSession session(state,
                                    CipherEncode(target.httpBase + "/paths.txt", kEndpointKey));
             const std::string before = PathListState(state, session);
             session.ConsultPathList();
             const auto links = session.LinksAndNews();
             return PathListState(state, session) != before || !links.DownloadLink.isEmpty() ||
                    !links.StoreLink.isEmpty() || links.NewsOn || !links.NewsText1.isEmpty();
         }},
        {"FileDownload", FileDownload,
         [](Program&, const Target& target) {
             QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("game.apk"));
             QFile old(path);
             if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
                 return true;
             old.close();
             const bool stored =
                 DownloadToFile(QString::fromStdString(target.httpBase + "/game.apk"), path);
             QFile now(path);
             return stored || !now.open(QIODevice::ReadOnly) || now.readAll() != "old";
         }},
        {"PhotoUpload", FtpUpload,
         [photo](Program& p, const Target&) { return p.session->UploadOwnPhoto(photo); }},
    };
}

bool Applies(Hostile mode, const Request& request) {
    const std::string name = request.name;
    // A release file may be as large as the flood; its own limit is far higher.
    if (mode == Hostile::Huge || mode == Hostile::HugeDeclared)
        return name != "FileDownload";
    // A short answer with a success status: to the services it is an answer without records,
    // which they read as nothing (as an empty answer); to a download it is a file.
    if (mode == Hostile::GiantPhoto)
        return name == "PhotoDownload" || name == "PathList";
    return true;
}

struct Case {
    Hostile mode;
    const Request* request;
    bool aimed = false;
    bool succeeded = false;
    int elapsedMs = 0;
};

class HostileServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        photo = MemberPhoto();
        ASSERT_FALSE(DecodeMemberPhoto(photo).isNull());
        // Answers the program's start-up path list: every service on the hostile server whose
        // port is in the path.
        setup.Get(R"(/setup/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::string base = "http://127.0.0.1:" + req.matches[1].str();
            res.set_content("WTGamesPatt=" + CipherEncode(base + "/wtt", kEndpointKey) +
                                "#StatPath=" + CipherEncode(base + "/stat", kEndpointKey) +
                                "#AccPath=" + CipherEncode(base + "/club", kClubKey) + '#',
                            "text/plain");
        });
        setup.Start();
    }

    // Servers for a mode: the HTTP one and an FTP peer that behaves alike, plus a proper
    // server on another loopback host to redirect to.
    struct Servers {
        std::unique_ptr<HostileServer> elsewhere, http, ftp;
        Target target;
    };
    std::unique_ptr<Servers> ServersFor(Hostile httpMode, Hostile ftpMode) {
        auto s = std::make_unique<Servers>();
        s->elsewhere =
            std::make_unique<HostileServer>(Hostile::Good, PayloadWith(photo), "127.0.0.2");
        s->http = std::make_unique<HostileServer>(httpMode, PayloadWith(photo), "127.0.0.1",
                                                  s->elsewhere->Base());
        s->ftp = std::make_unique<HostileServer>(ftpMode, nullptr);
        s->target = {s->http->Base(), s->ftp->HostPort(),
                     setup.Url("/setup/" + std::to_string(s->http->Port()))};
        return s;
    }

    // Runs every case on a thread of its own and waits for all.
    void RunAll(std::vector<Case>& cases, const std::map<Hostile, Target>& targets) {
        // The programs start one after the other: hundreds of start-up path lists at once
        // would only test the setup server.
        std::vector<std::unique_ptr<Program>> programs;
        for (Case& c : cases) {
            programs.push_back(std::make_unique<Program>(targets.at(c.mode)));
            c.aimed = programs.back()->Aimed(targets.at(c.mode));
        }
        std::vector<std::thread> threads;
        for (size_t i = 0; i < cases.size(); ++i) {
            if (!cases[i].aimed)
                continue;
            threads.emplace_back([&c = cases[i], &program = *programs[i], &targets] {
                const auto start = Clock::now();
                c.succeeded = c.request->run(program, targets.at(c.mode));
                c.elapsedMs =
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                            .count());
            });
        }
        for (std::thread& t : threads)
            t.join();
    }

    QByteArray photo;
    TestHttpServer setup;
};

std::string Label(const Case& c) {
    return std::string(HostileName(c.mode)) + " x " + c.request->name;
}

TEST_F(HostileServicesTest, EveryRequestFailsInTimeAndNothingPilesUp) {
    const std::vector<Request> requests = ServiceRequests(photo);
    // Each HTTP mode is paired with the FTP peer that misbehaves the same way.
    const std::pair<Hostile, Hostile> modes[] = {
        {Hostile::Silent, Hostile::FtpSilent},
        {Hostile::Drip, Hostile::FtpDrip},
        {Hostile::Huge, Hostile::FtpHuge},
        {Hostile::HugeDeclared, Hostile::FtpHuge},
        {Hostile::HeaderFlood, Hostile::FtpGarbage},
        {Hostile::Garbage, Hostile::FtpGarbage},
        {Hostile::CutShort, Hostile::FtpCutShort},
        {Hostile::RedirectFile, Hostile::FtpMute},
        {Hostile::RedirectHost, Hostile::FtpDripReply},
        {Hostile::GiantPhoto, Hostile::FtpGarbage},
    };
    const long rssBeforeKb = PeakRssKb();
    std::vector<std::unique_ptr<Servers>> servers;
    std::map<Hostile, Target> targets;
    std::map<Hostile, Hostile> ftpModeOf;
    std::vector<Case> cases;
    for (const auto& [httpMode, ftpMode] : modes) {
        servers.push_back(ServersFor(httpMode, ftpMode));
        ASSERT_NE(servers.back()->http->Port(), 0);
        ASSERT_NE(servers.back()->ftp->Port(), 0);
        ASSERT_NE(servers.back()->elsewhere->Port(), 0);
        targets[httpMode] = servers.back()->target;
        ftpModeOf[httpMode] = ftpMode;
        for (const Request& request : requests) {
            if (Applies(httpMode, request))
                cases.push_back({httpMode, &request});
        }
    }
    const auto start = Clock::now();
    RunAll(cases, targets);
    const auto totalMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    servers.clear();
    const long rssGrowthKb = PeakRssKb() - rssBeforeKb;

    int slowest = 0;
    for (const Case& c : cases) {
        const bool ftp = std::string(c.request->name) == "PhotoUpload";
        const Hostile mode = ftp ? ftpModeOf[c.mode] : c.mode;
        const int limit = LimitFor(mode, c.request->limits);
        EXPECT_TRUE(c.aimed) << Label(c);
        EXPECT_FALSE(c.succeeded) << Label(c);
        EXPECT_LE(c.elapsedMs, limit + SlackMs) << Label(c);
        slowest = std::max(slowest, c.elapsedMs);
    }
    std::printf("%zu cases in %lld ms (slowest %d ms); peak memory grew by %ld KiB\n", cases.size(),
                (long long)totalMs, slowest, rssGrowthKb);
    // One answer of 100 MB held whole would be twice this.
    EXPECT_LT(rssGrowthKb, 50 * 1024);
}

// The same requests against a proper server do succeed, so the table above fails for a reason.
TEST_F(HostileServicesTest, TheSameRequestsSucceedWithAProperServer) {
    const std::vector<Request> requests = ServiceRequests(photo);
    auto servers = ServersFor(Hostile::Good, Hostile::FtpSilent);
    const std::map<Hostile, Target> targets{{Hostile::Good, servers->target}};
    std::vector<Case> cases;
    for (const Request& request : requests) {
        const std::string name = request.name;
        if (name == "PhotoDownload" || name == "PathList" || name == "FileDownload" ||
            name == "ClubCreateAccount" || name == "ClubAddZarns" || name == "StatRead")
            cases.push_back({Hostile::Good, &request});
    }
    ASSERT_EQ(cases.size(), 6u);
    RunAll(cases, targets);
    for (const Case& c : cases) {
        EXPECT_TRUE(c.aimed) << Label(c);
        EXPECT_TRUE(c.succeeded) << Label(c);
    }
}

} // namespace
