// The server killed (SIGKILL) in the middle of a burst of transfers, prizes and World Top Ten
// entries: the database opens again, the Zarns total is exact and nothing is half-booked.
#include "bookings.h"
#include "server_fixture.h"
#include "support/server_process.h"

#include "core/answers.h"

#include <signal.h>

#include <atomic>
#include <random>
#include <thread>

namespace zentiro::test {
namespace {

constexpr int kMembers = 4;
constexpr std::int64_t kStartBalance = 1000;

std::string Nick(int i) {
    std::string nick = "Killed";
    nick += std::to_string(i);
    return nick;
}

class KillTest : public StoreTest {
protected:
    // The burst comes from one address and earns many prizes: no per-address limits here.
    std::vector<std::string> Args() const {
        std::vector<std::string> args = store_->ServerArgs();
        args.insert(args.end(), {"--world-top-ten-entries", "0", "--prizes-per-day", "1000000000"});
        return args;
    }
};

TEST_P(KillTest, KilledMidBurstLeavesNoTransferOrEntryHalfWritten) {
    ServerProcess server;
    ASSERT_TRUE(server.Start(Args())) << server.Errors();
    for (int i = 0; i < kMembers; ++i)
        ASSERT_EQ(GameClient(server.Port()).PostRawText("/club", AccountFields(Nick(i), "M")).body,
                  "ok");
    {
        Services admin(store_->Options());
        for (int i = 0; i < kMembers; ++i)
            ASSERT_EQ(admin.AdminCredit(Nick(i), kStartBalance), kStartBalance);
    }

    std::mt19937 random(std::random_device{}());
    std::int64_t entries = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (!server.Running()) {
            ASSERT_TRUE(server.Start(Args())) << server.Errors();
        }
        std::vector<GameClient> sessions;
        for (int i = 0; i < kMembers; ++i) {
            sessions.emplace_back(server.Port());
            ASSERT_FALSE(AnswerHasWord(
                sessions.back()
                    .PostFieldList("/club", {"nick=" + Nick(i), "pw=secret1", "label0=0"})
                    .body,
                "no"));
        }

        std::atomic<bool> stop = false;
        std::atomic<int> transfers = 0;
        std::atomic<int> entered = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kMembers; ++t) {
            // Transfers around the ring, each confirmed by the payer's debit.
            threads.emplace_back([&, t] {
                GameClient client = sessions[t];
                for (int i = 0; !stop; ++i) {
                    const int amount = 1 + (i * 7 + t) % 30;
                    if (AddZarns(client, Nick((t + 1) % kMembers), amount) == "ok") {
                        ++transfers;
                        AddZarns(client, Nick(t), -amount);
                    }
                }
            });
        }
        for (int t = 0; t < 2; ++t) {
            // Rated games, their entries and their prizes.
            threads.emplace_back([&, t] {
                GameClient client = sessions[t];
                for (int i = 0; !stop; ++i) {
                    const int score = 5000 - i * 3 - t;
                    if (!PlayRatedGame(client, Nick(t), score))
                        continue;
                    const std::string answer =
                        client.PostRawText("/wtt", EntryFields(Nick(t), score)).body;
                    const auto place = AnswerLastNumber(answer);
                    if (!place)
                        continue;
                    ++entered;
                    if (*place >= 1 && *place <= 10)
                        AddZarns(client, Nick(t), *place == 1 ? 25 : 10);
                }
            });
        }
        // Killed once the burst is well under way, at a random moment after that.
        for (int i = 0; i < 1000 && (transfers < 8 || entered < 4); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(random)));
        server.Stop(SIGKILL);
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_GT(transfers.load(), 0);
        EXPECT_GT(entered.load(), 0);
        entries += entered;

        ExpectWholeBookings(store_->Location(), kMembers * kStartBalance, "after the kill");
    }

    // The restarted server serves the same data.
    ASSERT_TRUE(server.Start(Args())) << server.Errors();
    GameClient client(server.Port());
    const auto count = AnswerLastNumber(client.PostFieldList("/wtt", {"rgid=28"}).body);
    ASSERT_TRUE(count);
    // Entries answered before the kill are stored; some stored ones never got their answer out.
    EXPECT_GE(*count, entries);
    EXPECT_EQ(*count, QueryNumber(store_->Location(), "SELECT COUNT(*) FROM wtt_entries"));
    std::int64_t total = 0;
    for (int i = 0; i < kMembers; ++i) {
        GameClient member(server.Port());
        member.PostFieldList("/club", {"nick=" + Nick(i), "pw=secret1", "label0=0"});
        const auto balance = AnswerLastNumber(
            member.PostFieldList("/club", {"nick=" + Nick(i), "labelzarnread=0"}).body);
        ASSERT_TRUE(balance);
        total += *balance;
    }
    EXPECT_EQ(total, QueryNumber(store_->Location(), "SELECT SUM(balance) FROM members"));
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, KillTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
