#include "bookings.h"

#include "server_fixture.h"

#include <gtest/gtest.h>

namespace zentiro::test {

void ExpectWholeBookings(const std::string& location, std::int64_t paidIn, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(QueryNumber(location, "SELECT COALESCE(SUM(amount), 0) FROM zarns_ledger "
                                    "WHERE kind = 'payment'"),
              paidIn);
    const std::int64_t prizes = QueryNumber(
        location, "SELECT COALESCE(SUM(amount), 0) FROM zarns_ledger WHERE kind = 'prize'");
    EXPECT_EQ(QueryNumber(location, "SELECT COALESCE(SUM(balance), 0) FROM members"),
              paidIn + prizes);
    // Each balance is what its ledger says: both halves of every transfer, or neither.
    EXPECT_EQ(QueryNumber(location,
                          "SELECT COUNT(*) FROM members m WHERE m.balance <> "
                          "(SELECT COALESCE(SUM(amount), 0) FROM zarns_ledger WHERE to_id = m.id) "
                          "- (SELECT COALESCE(SUM(amount), 0) FROM zarns_ledger "
                          "WHERE from_id = m.id)"),
              0);
    EXPECT_EQ(QueryNumber(location, "SELECT COUNT(*) FROM members WHERE balance < 0"), 0);
    // Each rewarded entry, and each paid rated game, has its prize booked, and no prize lacks
    // them.
    EXPECT_EQ(QueryNumber(location, "SELECT COUNT(*) FROM wtt_entries WHERE rewarded <> 0"),
              QueryNumber(location, "SELECT COUNT(*) FROM zarns_ledger WHERE kind = 'prize'"));
    EXPECT_EQ(QueryNumber(location, "SELECT COUNT(*) FROM rated_games WHERE paid <> 0"),
              QueryNumber(location, "SELECT COUNT(*) FROM zarns_ledger WHERE kind = 'prize'"));
    // Each entry counted once for its place, and complete.
    EXPECT_EQ(QueryNumber(location, "SELECT COUNT(*) FROM wtt_score_counts c WHERE c.entries <> "
                                    "(SELECT COUNT(*) FROM wtt_entries e WHERE e.gid = c.gid AND "
                                    "e.score = c.score)"),
              0);
    EXPECT_EQ(QueryNumber(location, "SELECT COUNT(*) FROM wtt_entries e WHERE NOT EXISTS "
                                    "(SELECT 1 FROM wtt_score_counts c WHERE c.gid = e.gid AND "
                                    "c.score = e.score)"),
              0);
    EXPECT_EQ(QueryNumber(location, "SELECT COUNT(*) FROM wtt_entries WHERE place < 1 OR "
                                    "length(nick) = 0 OR length(r10) = 0"),
              0);
}

} // namespace zentiro::test
