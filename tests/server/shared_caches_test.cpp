// Server processes on one PostgreSQL database keep their hot answers and pages in memory and
// drop them on each other's notices: a write through one shows through the other once its
// notice has arrived, and a process that cannot hear the notices reads everything afresh.
#include "server_fixture.h"
#include "support/server_process.h"

#include "core/answers.h"

#include <functional>

namespace zentiro::test {
namespace {

class SharedCachesTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_.emplace(Backend::Postgres);
        if (!store_->Available())
            GTEST_SKIP() << kNoPostgres;
        ASSERT_TRUE(first_.Start(Args())) << first_.Errors();
        ASSERT_TRUE(second_.Start(Args())) << second_.Errors();
        for (const char* nick : {"Ada", "Bea"})
            ASSERT_EQ(GameClient(first_.Port()).PostRawText("/club", AccountFields(nick)).body,
                      "ok");
    }

    // Everything comes from one address: no per-address limits here.
    std::vector<std::string> Args() const {
        std::vector<std::string> args = store_->ServerArgs();
        args.insert(args.end(), {"--accounts", "0", "--world-top-ten-entries", "0",
                                 "--statistics-writes", "0", "--sessions-per-member", "1"});
        return args;
    }

    // The rated game start of nick in the edition "vexta", through the first process.
    std::string StartGame(const std::string& nick) {
        return GameClient(first_.Port()).PostRawText("/club", RatedStartFields(nick)).body;
    }

    // Waits until the process writes line to its standard error.
    static bool Says(const ServerProcess& server, const std::string& line) {
        return Eventually(
                   [&] { return server.Errors().find(line) != std::string::npos ? "yes" : "no"; },
                   "yes") == "yes";
    }

    std::optional<TestStore> store_;
    ServerProcess first_;
    ServerProcess second_;
};

TEST_F(SharedCachesTest, AWriteThroughOneShowsThroughTheOther) {
    GameClient bea = LoggedInAt(first_.Port(), "Bea");
    {
        Services admin(store_->Options());
        ASSERT_EQ(admin.AdminCredit("Bea", 100), 100);
    }
    GameClient ada = LoggedInAt(first_.Port(), "Ada");
    const std::vector<std::string> profile = {
        "namei", "name2", "about",    "telephone", "emailo",     "website", "skype",
        "ok",    "vk",    "telegram", "facebook",  "instagramm", "youtube", "twitter"};
    struct Case {
        const char* what;
        std::function<std::string(int port)> read;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"club top ten",
         [](int port) { return GameClient(port).PostFieldList("/club", {"vextakon=0"}).body; },
         [&] { ASSERT_EQ(StartGame("Ada"), "ok"); }},
        {"member count",
         [](int port) { return GameClient(port).PostFieldList("/club", {"label1=0"}).body; },
         [&] {
             ASSERT_EQ(GameClient(first_.Port()).PostRawText("/club", AccountFields("Cleo")).body,
                       "ok");
         }},
        {"World Top Ten rows",
         [](int port) { return GameClient(port).PostFieldList("/wtt", {"gid=28"}).body; },
         [&] {
             ASSERT_EQ(GameClient(first_.Port()).PostRawText("/wtt", EntryFields("Dan", 700)).body,
                       "$1$");
         }},
        {"World Top Ten count",
         [](int port) { return GameClient(port).PostFieldList("/wtt", {"rgid=28"}).body; },
         [&] {
             ASSERT_EQ(GameClient(first_.Port()).PostRawText("/wtt", EntryFields("Eve", 800)).body,
                       "$1$");
         }},
        {"statistics",
         [](int port) { return GameClient(port).PostFieldList("/stat", {"gid=28"}).body; },
         [&] {
             ASSERT_EQ(GameClient(first_.Port())
                           .PostRawText("/stat", {{"gid", "28"}, {"stat1", "1"}, {"stat2", "1"}})
                           .body,
                       "$ok#");
         }},
        {"balance after a transfer",
         [&](int port) {
             GameClient there = ada;
             there.SetPort(port);
             return there.PostFieldList("/club", {"nick=Ada", "labelzarnread=0"}).body;
         },
         [&] { ASSERT_EQ(AddZarns(bea, "Ada", 30), "ok"); }},
        {"balance after a payment",
         [&](int port) {
             GameClient there = ada;
             there.SetPort(port);
             return there.PostFieldList("/club", {"nick=Ada", "labelzarnread=0"}).body;
         },
         [&] {
             // The admin command is a third process: the first hears of it by notice too.
             Services admin(store_->Options());
             ASSERT_EQ(admin.AdminCredit("Ada", 12), 42);
             ASSERT_EQ(
                 Eventually(
                     [&] {
                         return ada.PostFieldList("/club", {"nick=Ada", "labelzarnread=0"}).body;
                     },
                     "$42$"),
                 "$42$");
         }},
        {"club page", [](int port) { return GameClient(port).Get("/web/club").body; },
         [&] { ASSERT_EQ(StartGame("Bea"), "ok"); }},
        {"World Top Ten page", [](int port) { return GameClient(port).Get("/web/wtt/28").body; },
         [&] {
             ASSERT_EQ(GameClient(first_.Port()).PostRawText("/wtt", EntryFields("Fay", 900)).body,
                       "$1$");
         }},
        {"statistics page", [](int port) { return GameClient(port).Get("/web/stats").body; },
         [&] {
             ASSERT_EQ(GameClient(first_.Port())
                           .PostRawText("/stat", {{"gid", "28"}, {"stat3", "1"}, {"stat4", "Gil"}})
                           .body,
                       "$ok#");
         }},
        {"member page", [](int port) { return GameClient(port).Get("/web/member?nick=Ada").body; },
         [&] {
             Fields fields = {{"nick", "Ada"}, {"pw", "secret1"}, {"labelinfosave", "0"}};
             for (const std::string& name : profile)
                 fields.emplace_back(name, name == "about" ? "Chess" : "");
             ASSERT_EQ(GameClient(first_.Port()).PostRawText("/club", fields).body, "ok");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = c.read(second_.Port());
        c.write();
        if (HasFatalFailure())
            return;
        // The writing process dropped its own at the commit.
        const std::string after = c.read(first_.Port());
        EXPECT_NE(after, before);
        EXPECT_EQ(Eventually([&] { return c.read(second_.Port()); }, after), after);
    }
}

TEST_F(SharedCachesTest, AnswersAreKeptUntilANoticeDropsThem) {
    GameClient reader(second_.Port());
    const auto read = [&] { return reader.PostFieldList("/wtt", {"gid=28"}).body; };
    ASSERT_EQ(read(), "");
    ASSERT_EQ(GameClient(first_.Port()).PostRawText("/wtt", EntryFields("Bob", 700)).body, "$1$");
    // Shown only once the notice has dropped the empty answer kept above; notices come in the
    // order of their commits, so none from before is still on its way.
    const std::string rows = Eventually(read, "$1 28 700 Bob 1-001 Kazan M 2.2 # #*");
    ASSERT_EQ(rows, "$1 28 700 Bob 1-001 Kazan M 2.2 # #*");
    const std::string page = reader.Get("/web/wtt/28").body;
    // A change behind every server's back sends no notice: what is kept stays.
    ASSERT_EQ(QueryNumber(store_->Location(),
                          "WITH u AS (UPDATE wtt_entries SET nick = 'Zed' RETURNING 1) "
                          "SELECT COUNT(*) FROM u"),
              1);
    EXPECT_EQ(reader.PostFieldList("/wtt", {"gid=28"}).body, rows);
    EXPECT_EQ(reader.Get("/web/wtt/28").body, page);
    // The next entry's notice drops them.
    ASSERT_EQ(GameClient(first_.Port()).PostRawText("/wtt", EntryFields("Cid", 100)).body, "$2$");
    const std::string now = GameClient(first_.Port()).PostFieldList("/wtt", {"gid=28"}).body;
    EXPECT_NE(now.find("Zed"), std::string::npos) << now;
    EXPECT_EQ(Eventually([&] { return reader.PostFieldList("/wtt", {"gid=28"}).body; }, now), now);
    const auto pageShowsZed = [&] {
        return reader.Get("/web/wtt/28").body.find("Zed") != std::string::npos ? "yes" : "no";
    };
    EXPECT_EQ(Eventually(pageShowsZed, "yes"), "yes");
}

TEST_F(SharedCachesTest, ASessionEndedThroughOneIsRefusedByTheOther) {
    GameClient old = LoggedInAt(first_.Port(), "Ada");
    GameClient oldThere = old;
    oldThere.SetPort(second_.Port());
    const auto read = [&] {
        return oldThere.PostFieldList("/club", {"nick=Ada", "labelzarnread=0"}).body;
    };
    ASSERT_EQ(read(), "$0$");
    // One session a member: this login ends the one the other process holds.
    LoggedInAt(first_.Port(), "Ada");
    EXPECT_EQ(Eventually(read, "no"), "no");
}

TEST_F(SharedCachesTest, WithoutNoticesEveryAnswerIsReadAfreshUntilTheyAreBack) {
    GameClient reader(second_.Port());
    const auto topTen = [&] { return reader.PostFieldList("/club", {"vextakon=0"}).body; };
    ASSERT_EQ(topTen(), "");
    const PgCluster& cluster = *Cluster();
    const std::string database = store_->DatabaseName();
    // The second process cannot listen again until the database lets it in.
    ClusterExec(cluster, "ALTER DATABASE " + database + " ALLOW_CONNECTIONS false");
    ClusterExec(cluster, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                         "application_name = 'zentiro-server " +
                             std::to_string(second_.Pid()) + " changes'");
    ASSERT_TRUE(Says(second_, "no change notices from the database")) << second_.Errors();

    // A write it hears nothing of shows at once: nothing is kept meanwhile.
    ASSERT_EQ(StartGame("Ada"), "ok");
    const std::string one = topTen();
    EXPECT_EQ(one.rfind("$1 Ada ", 0), 0u) << one;
    ASSERT_EQ(StartGame("Bea"), "ok");
    EXPECT_NE(topTen().find("$2 Bea "), std::string::npos);

    ClusterExec(cluster, "ALTER DATABASE " + database + " ALLOW_CONNECTIONS true");
    ASSERT_TRUE(Says(second_, "change notices from the database arrive again")) << second_.Errors();
    // Kept again, and dropped by notices again.
    const std::string two = topTen();
    ASSERT_EQ(QueryNumber(store_->Location(),
                          "WITH u AS (UPDATE game_records SET rating = 5 WHERE member_id = "
                          "(SELECT id FROM members WHERE nick = 'Bea') RETURNING 1) "
                          "SELECT COUNT(*) FROM u"),
              1);
    EXPECT_EQ(topTen(), two);
    ASSERT_EQ(GameClient(first_.Port()).PostRawText("/club", AccountFields("Cleo")).body, "ok");
    ASSERT_EQ(StartGame("Cleo"), "ok");
    const auto bea = [&] { return topTen().substr(0, 5); };
    EXPECT_EQ(Eventually(bea, "$1 Be"), "$1 Be");
}

} // namespace
} // namespace zentiro::test
