/*
 * Checks the club's zarn balance rules through /club requests on every backend. SetUp creates
 * members Payer and Payee and credits Payer 100 through the admin service. Tests then send changes
 * through AddZarns as logged-in clients and read balances back. A transfer is a credit to the
 * recipient followed by a debit of the sender that confirms it. A credit to oneself is a prize: it
 * needs a rated game of the same session plus its world top-ten entry, and the amount must match
 * what that place pays.
 */
#include "server_fixture.h"

#include "core/answers.h"

#include <atomic>
#include <thread>

namespace zentiro::test {
namespace {

class ZarnsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skipped backend or a fatal failure in the base setup leaves nothing to create members
        // on.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateMember("Payer");
        CreateMember("Payee");
        ASSERT_EQ(Service().AdminCredit("Payer", 100), 100);
    }

    // Posts a fixed Payer entry for game id 28 with the given score and returns the body: "$N$"
    // with its place, or "no".
    static std::string EnterWorldTopTen(GameClient& client, int score) {
        return client
            .PostRawText("/wtt", {{"gid", "28"},
                                  {"nick", "Payer"},
                                  {"city", "Kazan"},
                                  {"country", "1-001"},
                                  {"score", std::to_string(score)},
                                  {"R7", "M"},
                                  {"R8", "2.2"},
                                  {"R9", "#"},
                                  {"R10", "#*"}})
            .body;
    }
};

TEST_P(ZarnsTest, TransferMovesTheAmountOnceAndTheDebitConfirmsIt) {
    GameClient payer = LoggedIn("Payer");
    EXPECT_EQ(payer.PostFieldList("/club", {"nick=Payer", "labelzarnread=0"}).body, "$100$");
    // The game's transfer: credit the recipient, then debit itself, then read.
    EXPECT_EQ(AddZarns(payer, "Payee", 30), "ok");
    EXPECT_EQ(AddZarns(payer, "Payer", -30), "ok");
    EXPECT_EQ(payer.PostFieldList("/club", {"nick=Payer", "labelzarnread=0"}).body, "$70$");
    EXPECT_EQ(Balance("Payee"), 30);
    // A second debit has no transfer left to confirm.
    EXPECT_EQ(AddZarns(payer, "Payer", -30), "no");
    EXPECT_EQ(Balance("Payer"), 70);
}

TEST_P(ZarnsTest, RefusedChanges) {
    GameClient payer = LoggedIn("Payer");
    GameClient stranger = NewClient();
    EXPECT_EQ(AddZarns(stranger, "Payee", 10), "no"); // no session
    EXPECT_EQ(AddZarns(payer, "Payee", -10), "no");   // debit of another member
    EXPECT_EQ(AddZarns(payer, "Payee", 101), "no");   // no cover
    EXPECT_EQ(AddZarns(payer, "Nobody", 10), "no");   // no such member
    EXPECT_EQ(AddZarns(payer, "Payee", 0), "no");     // empty transfer
    EXPECT_EQ(AddZarns(payer, "Payer", 25), "no");    // prize without an entry
    EXPECT_EQ(AddZarns(payer, "Payer", -5), "no");    // debit that confirms nothing
    // A member may read only their own balance.
    EXPECT_EQ(payer.PostFieldList("/club", {"nick=Payee", "labelzarnread=0"}).body, "no");
    EXPECT_EQ(Balance("Payer"), 100);
    EXPECT_EQ(Balance("Payee"), 0);
}

TEST_P(ZarnsTest, PrizeNeedsARatedGameOfTheSessionAndItsEntry) {
    GameClient other = NewClient();
    // An entry of another session (here none) earns nothing for this one.
    ASSERT_EQ(EnterWorldTopTen(other, 900), "$1$");
    GameClient payer = LoggedIn("Payer");
    EXPECT_EQ(AddZarns(payer, "Payer", 25), "no");

    ASSERT_TRUE(test::PlayRatedGame(payer, "Payer", 1000));
    ASSERT_EQ(EnterWorldTopTen(payer, 1000), "$1$");
    // The prize must equal what the place pays: 25 for place 1, 10 for place 2 below, giving 100 +
    // 25 + 10 = 135.
    EXPECT_EQ(AddZarns(payer, "Payer", 10), "no"); // place 1 earns 25
    EXPECT_EQ(AddZarns(payer, "Payer", 25), "ok");
    EXPECT_EQ(AddZarns(payer, "Payer", 25), "no"); // once per game
    ASSERT_TRUE(test::PlayRatedGame(payer, "Payer", 950));
    ASSERT_EQ(EnterWorldTopTen(payer, 950), "$2$");
    EXPECT_EQ(AddZarns(payer, "Payer", 25), "no");
    EXPECT_EQ(AddZarns(payer, "Payer", 10), "ok");
    EXPECT_EQ(Balance("Payer"), 135);

    // Ten 2000 entries, plus 1000, 950 and 900 already stored, put thirteen scores above 100, so
    // it lands at place 14.
    for (int i = 0; i < 10; ++i)
        EnterWorldTopTen(other, 2000);
    ASSERT_TRUE(test::PlayRatedGame(payer, "Payer", 100));
    ASSERT_EQ(EnterWorldTopTen(payer, 100), "$14$");
    EXPECT_EQ(AddZarns(payer, "Payer", 10), "no"); // outside the ten
}

TEST_P(ZarnsTest, ConcurrentTransfersConserveTheTotal) {
    CreateMember("Third");
    ASSERT_EQ(Service().AdminCredit("Payee", 100), 100);
    ASSERT_EQ(Service().AdminCredit("Third", 100), 100);
    const std::vector<std::string> nicks = {"Payer", "Payee", "Third"};
    std::vector<GameClient> clients;
    for (const std::string& nick : nicks)
        clients.push_back(LoggedIn(nick));

    constexpr int kPerThread = 40;
    std::atomic<int> accepted = 0;
    std::vector<std::thread> threads;
    // Six threads, two per member. Thread t sends from nicks[t%3] to nicks[(t+1+t/3)%3]. Threads 0
    // to 2 pay the next member and threads 3 to 5 the one after, for example t=3 gives Payer to
    // Third, so every pair is exercised in both directions.
    for (std::size_t t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            GameClient client = clients[t % nicks.size()];
            const std::string& self = nicks[t % nicks.size()];
            const std::string& other = nicks[(t + 1 + t / 3) % nicks.size()];
            for (int i = 0; i < kPerThread; ++i) {
                // Amounts range from 1 to 45; for example, i=6 and t=2 gives (42+2)%45+1 = 45.
                const int amount = 1 + (i * 7 + static_cast<int>(t)) % 45;
                if (AddZarns(client, other, amount) == "ok") {
                    ++accepted;
                    // The debit follows only an accepted credit, as in the game's transfer; its
                    // answer is not checked, since the totals are compared at the end.
                    AddZarns(client, self, -amount);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(accepted.load(), 0);
    std::int64_t total = 0;
    for (const std::string& nick : nicks) {
        const std::int64_t balance = Balance(nick);
        EXPECT_GE(balance, 0);
        total += balance;
    }
    // The three members started with 100 each, and the test expects accepted credits and debits to
    // cancel out while refused ones change nothing.
    EXPECT_EQ(total, 300);
}

INSTANTIATE_TEST_SUITE_P(Backends, ZarnsTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
