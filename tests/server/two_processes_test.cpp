// Two server processes on one PostgreSQL database answer as one: sessions, prizes, World Top
// Ten entries and Zarns are shared, and concurrent transfers through both keep the total.
#include "server_fixture.h"
#include "support/server_process.h"

#include "core/answers.h"

#include <signal.h>

#include <atomic>
#include <thread>

namespace zentiro::test {
namespace {

// The same client's cookie, sent to the other process.
GameClient Through(const GameClient& client, int port) {
    GameClient moved = client;
    moved.SetPort(port);
    return moved;
}

class TwoProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_.emplace(Backend::Postgres);
        if (!store_->Available())
            GTEST_SKIP() << kNoPostgres;
        // Both share one data folder: the photo folder every process serves from.
        ASSERT_TRUE(first_.Start(store_->ServerArgs())) << first_.Errors();
        ASSERT_TRUE(second_.Start(store_->ServerArgs())) << second_.Errors();
        for (const char* nick : {"Ada", "Bea", "Cleo"})
            ASSERT_EQ(GameClient(first_.Port()).PostRawText("/club", AccountFields(nick)).body,
                      "ok");
        Services admin(store_->Options());
        for (const char* nick : {"Ada", "Bea", "Cleo"})
            ASSERT_EQ(admin.AdminCredit(nick, 100), 100);
    }

    std::optional<TestStore> store_;
    ServerProcess first_;
    ServerProcess second_;
};

TEST_F(TwoProcessesTest, SessionsPrizesAndEntriesAreShared) {
    GameClient ada = LoggedInAt(first_.Port(), "Ada");
    GameClient adaThere = Through(ada, second_.Port());
    // The login made through the first is honoured by the second.
    EXPECT_EQ(adaThere.PostFieldList("/club", {"nick=Ada", "labelzarnread=0"}).body, "$100$");
    // A transfer through one, its confirming debit through the other.
    EXPECT_EQ(AddZarns(ada, "Bea", 30), "ok");
    EXPECT_EQ(AddZarns(adaThere, "Ada", -30), "ok");
    EXPECT_EQ(AddZarns(ada, "Ada", -30), "no");
    const auto balance = [](GameClient& client) {
        return [&client] {
            return client.PostFieldList("/club", {"nick=Ada", "labelzarnread=0"}).body;
        };
    };
    EXPECT_EQ(balance(ada)(), "$70$");
    // Each process keeps answers until the other's notice of a change arrives.
    EXPECT_EQ(Eventually(balance(adaThere), "$70$"), "$70$");

    // An entry made through one is read through the other once its notice is there.
    GameClient reader(second_.Port());
    EXPECT_EQ(reader.PostFieldList("/wtt", {"gid=28"}).body, "");
    // A rated game of the session played through one, its entry made through the other.
    ASSERT_TRUE(PlayRatedGame(adaThere, "Ada", 1520));
    EXPECT_EQ(ada.PostRawText("/wtt", EntryFields("Ada", 1520, "28", "W")).body, "$1$");
    const auto read = [&reader](const std::string& entry) {
        return [&reader, entry] { return reader.PostFieldList("/wtt", {entry}).body; };
    };
    EXPECT_EQ(Eventually(read("gid=28"), "$1 28 1520 Ada 1-001 Kazan W 2.2 # #*"),
              "$1 28 1520 Ada 1-001 Kazan W 2.2 # #*");
    EXPECT_EQ(Eventually(read("rgid=28"), "$1$"), "$1$");
    ASSERT_TRUE(PlayRatedGame(ada, "Ada", 1520));
    EXPECT_EQ(adaThere.PostRawText("/wtt", EntryFields("Ada", 1520, "28", "W")).body,
              "$2$"); // tie: later

    // Its prize is claimed through the other, once.
    EXPECT_EQ(AddZarns(adaThere, "Ada", 25), "ok");
    EXPECT_EQ(AddZarns(ada, "Ada", 25), "no");
    EXPECT_EQ(AddZarns(ada, "Ada", 10), "ok"); // the second entry, place 2
    EXPECT_EQ(balance(ada)(), "$105$");

    // Rated games and the club's top ten.
    GameClient bea(second_.Port());
    EXPECT_EQ(bea.PostRawText("/club", RatedStartFields("Bea")).body, "ok");
    const std::string topTen =
        GameClient(first_.Port()).PostFieldList("/club", {"vextakon=0"}).body;
    EXPECT_EQ(topTen.rfind("$1 Ada Kazan Russia 1-001 W ", 0), 0u) << topTen;
    const std::string beaRow = "$2 Bea Kazan Russia 1-001 W 1*";
    EXPECT_EQ(topTen.substr(topTen.size() - std::min(topTen.size(), beaRow.size())), beaRow)
        << topTen;
}

TEST_F(TwoProcessesTest, ConcurrentTransfersThroughBothKeepTheTotal) {
    const std::vector<std::string> nicks = {"Ada", "Bea", "Cleo"};
    std::vector<GameClient> sessions;
    for (const std::string& nick : nicks)
        sessions.push_back(LoggedInAt(first_.Port(), nick));

    std::atomic<int> accepted = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            const std::size_t self = static_cast<std::size_t>(t) % nicks.size();
            const std::string& other =
                nicks[(self + 1 + static_cast<std::size_t>(t) / 3) % nicks.size()];
            GameClient one = sessions[self];
            GameClient two = Through(one, second_.Port());
            for (int i = 0; i < 30; ++i) {
                // Every request goes to either process.
                GameClient& client = (i + t) % 2 ? one : two;
                GameClient& confirm = (i + t) % 3 ? two : one;
                const int amount = 1 + (i * 7 + t) % 45;
                if (AddZarns(client, other, amount) == "ok") {
                    ++accepted;
                    EXPECT_EQ(AddZarns(confirm, nicks[self], -amount), "ok");
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(accepted.load(), 0);
    // The balances as the processes tell them, once the last notices are in.
    const auto total = [&] {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < nicks.size(); ++i) {
            const auto balance = AnswerLastNumber(
                Through(sessions[i], i % 2 ? first_.Port() : second_.Port())
                    .PostFieldList("/club", {"nick=" + nicks[i], "labelzarnread=0"})
                    .body);
            if (!balance || *balance < 0)
                return std::string("bad balance");
            sum += *balance;
        }
        return std::to_string(sum);
    };
    EXPECT_EQ(Eventually(total, "300"), "300");
    EXPECT_EQ(QueryNumber(store_->Location(), "SELECT SUM(balance) FROM members"), 300);
    EXPECT_EQ(QueryNumber(store_->Location(), "SELECT COUNT(*) FROM pending_transfers"), 0);
}

} // namespace
} // namespace zentiro::test
