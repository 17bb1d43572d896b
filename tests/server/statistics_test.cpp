/*
 * Checks the statistics request against every backend. A read posts only gid and gets back one
 * record line. A write posts counter fields and is answered "$ok#" or "$no#". Accepted writes move
 * the start, unique-start, like, range and game counters of their gid, while each refused write
 * leaves the record at all zeros.
 */
#include "server_fixture.h"

namespace zentiro::test {
namespace {

class StatisticsTest : public ServerTest {
protected:
    // Sends the fields as raw text from a fresh client and keeps only the answer body.
    std::string Write(const std::vector<std::pair<std::string, std::string>>& fields) {
        return NewClient().PostRawText("/stat", fields).body;
    }
    // Sends gid 28 with R1 to R12 where only R<hit> is 1; a hit outside 1..12 sends twelve zeros,
    // as Ranges(0) does.
    std::string Ranges(int hit) {
        std::vector<std::pair<std::string, std::string>> fields = {{"gid", "28"}};
        for (int i = 1; i <= 12; ++i) {
            std::string name = "R";
            name += std::to_string(i);
            fields.emplace_back(name, i == hit ? "1" : "0");
        }
        return Write(fields);
    }
};

TEST_P(StatisticsTest, CountersAndTheirRecord) {
    GameClient client = NewClient();
    // A game with no writes reads as zeros, with an empty last-like nick (the double space) and #
    // where a date would stand.
    EXPECT_EQ(client.PostFieldList("/stat", {"gid=28"}).body,
              "$0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 #*");
    EXPECT_EQ(Write({{"gid", "28"}, {"stat1", "1"}, {"stat2", "1"}}), "$ok#");
    EXPECT_EQ(Write({{"gid", "28"}, {"stat1", "1"}, {"stat2", "0"}}), "$ok#");
    EXPECT_EQ(Write({{"gid", "28"}, {"stat3", "1"}, {"stat4", "Bob"}}), "$ok#");
    EXPECT_EQ(Ranges(1), "$ok#");
    EXPECT_EQ(Ranges(11), "$ok#");
    EXPECT_EQ(Ranges(11), "$ok#");

    const std::string record = client.PostFieldList("/stat", {"gid=28"}).body;
    // Starts, unique starts, likes, last like, twelve ranges, games, date of the last like.
    EXPECT_EQ(record.substr(0, record.rfind(' ')), "$2 1 1 Bob 1 0 0 0 0 0 0 0 0 0 2 0 3");
    // The date of the last like is cut off above at the last space, so only the closing star of
    // the record is checked.
    EXPECT_EQ(record.back(), '*');
    EXPECT_EQ(client.PostFieldList("/stat", {"gid=128"}).body,
              "$0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 #*");
}

TEST_P(StatisticsTest, RefusedWrites) {
    EXPECT_EQ(Write({{"gid", "28"}, {"stat1", "5"}, {"stat2", "0"}}), "$no#");
    EXPECT_EQ(Write({{"gid", "28"}, {"stat1", "1"}, {"stat2", "2"}}), "$no#");
    EXPECT_EQ(Write({{"gid", "28"}, {"stat3", "1"}, {"stat4", "Bo b"}}), "$no#");
    EXPECT_EQ(Write({{"gid", "x"}, {"stat1", "1"}, {"stat2", "0"}}), "$no#");
    EXPECT_EQ(Write({{"stat1", "1"}}), "$no#");
    EXPECT_EQ(Ranges(0), "$no#"); // no range at all
    // None of the refused writes above left a trace in the record of gid 28.
    EXPECT_EQ(NewClient().PostFieldList("/stat", {"gid=28"}).body,
              "$0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 #*");
}

INSTANTIATE_TEST_SUITE_P(Backends, StatisticsTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
