/*
 * Exercises the server's /wtt endpoint on every backend. Posting an entry's fields answers with
 * its place as "$N$", or "no" when the entry is refused. "gid=N" lists the stored rows for that
 * game id, and "rgid=N" answers their count. Each test uses a fresh client and checks the ranking
 * order, the ten-row limit of the listing, and that refused posts leave the count at zero.
 */
#include "server_fixture.h"

namespace zentiro::test {
namespace {

class WorldTopTenTest : public ServerTest {};

TEST_P(WorldTopTenTest, EntriesRankedWithTiesEarlierFirst) {
    GameClient client = NewClient();
    // Before any entry, the listing is empty and the count is "$0$".
    EXPECT_EQ(client.PostFieldList("/wtt", {"gid=28"}).body, "");
    EXPECT_EQ(client.PostFieldList("/wtt", {"rgid=28"}).body, "$0$");

    EXPECT_EQ(client.PostRawText("/wtt", EntryFields("Bob", 1520)).body, "$1$");
    EXPECT_EQ(client.PostRawText("/wtt", EntryFields("Ann", 2000)).body, "$1$");
    // Cid ties Bob at 1520 and gets place 3, so of two equal scores the one stored earlier ranks
    // higher.
    EXPECT_EQ(client.PostRawText("/wtt", EntryFields("Cid", 1520)).body, "$3$"); // tie: after Bob
    EXPECT_EQ(client.PostRawText("/wtt", EntryFields("Dee", 100)).body, "$4$");
    // A non-ASCII nick is stored and listed byte for byte, and the changed R7 value shows as W in
    // its row where the others show M.
    EXPECT_EQ(client.PostRawText("/wtt", With(EntryFields("\xC8\xE2", 150), "R7", "W")).body,
              "$4$");

    EXPECT_EQ(client.PostFieldList("/wtt", {"gid=28"}).body,
              "$1 28 2000 Ann 1-001 Kazan M 2.2 # #*"
              "$2 28 1520 Bob 1-001 Kazan M 2.2 # #*"
              "$3 28 1520 Cid 1-001 Kazan M 2.2 # #*"
              "$4 28 150 \xC8\xE2 1-001 Kazan W 2.2 # #*"
              "$5 28 100 Dee 1-001 Kazan M 2.2 # #*");
    EXPECT_EQ(client.PostFieldList("/wtt", {"rgid=28"}).body, "$5$");
    // Counts are kept per game id, so 128 has none here.
    EXPECT_EQ(client.PostFieldList("/wtt", {"rgid=128"}).body, "$0$");
}

TEST_P(WorldTopTenTest, TenRowsAtMost) {
    GameClient client = NewClient();
    // Scores rise from 100 to 111, so each new entry beats every earlier one and answers place 1.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(client.PostRawText("/wtt", EntryFields("Player", 100 + i, "128")).body, "$1$");
    const std::string rows = client.PostFieldList("/wtt", {"gid=128"}).body;
    // Each row ends with one "*", so ten stars means only ten of the twelve stored rows are
    // listed: 111 down to 102, with 102 in tenth place.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '*'), 10);
    EXPECT_EQ(rows.rfind("$10 128 102 ", std::string::npos) != std::string::npos, true);
    EXPECT_EQ(client.PostFieldList("/wtt", {"rgid=128"}).body, "$12$");
}

TEST_P(WorldTopTenTest, RefusedEntriesAreNotStored) {
    GameClient client = NewClient();
    const Fields refused[] = {
        With(EntryFields("Bob", 100), "nick", "Bo b"),
        With(EntryFields("Bob", 100), "nick", "Bo$b"),
        With(EntryFields("Bob", 100), "nick", "B"),
        With(EntryFields("Bob", 100), "city", "Very long city name"),
        With(EntryFields("Bob", 100), "city", "Ka*an"),
        With(EntryFields("Bob", 100), "country", "9-001"),
        With(EntryFields("Bob", 100), "score", "-5"),
        With(EntryFields("Bob", 100), "score", "12a"),
        With(EntryFields("Bob", 100), "R7", "X"),
        With(EntryFields("Bob", 100), "R9", "a b"),
        With(EntryFields("Bob", 100), "gid", "0"),
    };
    // Each refused variant changes one field of an otherwise valid entry; the second field's value
    // is streamed to tell failing cases apart.
    for (const Fields& fields : refused)
        EXPECT_EQ(client.PostRawText("/wtt", fields).body, "no") << fields[1].second;
    // A body with a field given twice is refused as well.
    EXPECT_EQ(client.PostBody("/wtt", "gid=28&gid=28").body, "no");
    EXPECT_EQ(client.PostFieldList("/wtt", {"rgid=28"}).body, "$0$");
}

INSTANTIATE_TEST_SUITE_P(Backends, WorldTopTenTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
