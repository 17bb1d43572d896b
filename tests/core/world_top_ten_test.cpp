/*
 * Tests reading the world top-ten answer and building its request fields.
 * EmptyWorldTopTenRows(gid) gives ten placeholder rows carrying that GID. ReadWorldTopTenRows
 * fills them in order from rows opened by "$", stopping at ten or at the first number it cannot
 * read, and the rows it does not reach keep their placeholder values.
 */
#include "core/answers.h"
#include "core/world_top_ten.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one space-separated answer row: place, a fixed 28, score, nick, country, city and four
// more fields, ended by "*".
std::string Row(int place, int score, const std::string& nick, const std::string& city = "Kazan") {
    return std::string("$") + std::to_string(place) + " 28 " + std::to_string(score) + " " + nick +
           " 1-001 " + city + " M 2.2 # #*";
}

TEST(WorldTopTenRows, FillsRowsInOrderAndLeavesTheRestUnfilled) {
    std::string answer = "header text ";
    for (int k = 1; k <= 5; ++k)
        answer += Row(k, 1000 - k, std::string("Player") + std::to_string(k));
    answer += " trailing text after the last row";
    // Text before the first row and after the last is ignored. Rows six to ten keep the GID given
    // here, place 0 and R10 "#*", and Filled() is false for them.
    WorldTopTenRows rows = EmptyWorldTopTenRows(28);
    ASSERT_TRUE(ReadWorldTopTenRows(answer, rows));
    for (int k = 1; k <= 5; ++k) {
        const TZarnRecord& row = rows[std::size_t(k - 1)];
        EXPECT_EQ(row.Place, k);
        EXPECT_EQ(row.Score, 1000 - k);
        EXPECT_EQ(row.Nick, std::string("Player") + std::to_string(k));
        EXPECT_EQ(row.Country, "1-001");
        EXPECT_EQ(row.R07, "M");
        EXPECT_EQ(row.R08, "2.2");
        EXPECT_TRUE(row.Filled());
    }
    // The last row runs to the end of the answer: its R10 holds the trailing text.
    EXPECT_EQ(rows[4].R10, "#");
    for (int k = 6; k <= 10; ++k) {
        const TZarnRecord& row = rows[std::size_t(k - 1)];
        EXPECT_FALSE(row.Filled());
        EXPECT_EQ(row.GID, 28);
        EXPECT_EQ(row.Place, 0);
        EXPECT_EQ(row.R10, "#*");
    }
}

TEST(WorldTopTenRows, ABadNumberStopsTheReadButKeepsTheRowsBefore) {
    const std::pair<std::string, const char*> cases[] = {
        {Row(1, 500, "Ann") + "$x 28 400 Bob 1-001 Kazan M 2.2 # #*", "place"},
        {Row(1, 500, "Ann") + "$2 28 4e2 Bob 1-001 Kazan M 2.2 # #*", "score"},
        {Row(1, 500, "Ann") + "$2 28  Bob 1-001 Kazan M 2.2 # #*", "empty score"},
        {Row(1, 500, "Ann") + "$99999999999 28 1 Bob 1-001 Kazan M 2.2 # #*", "place too large"},
    };
    // The second row fails on a place that is no number or is past 32 bits, on a score with an
    // exponent, or on an empty score. Ann's row stays filled and the second row keeps its
    // placeholder nick "#".
    for (const auto& [answer, label] : cases) {
        WorldTopTenRows rows = EmptyWorldTopTenRows(28);
        EXPECT_FALSE(ReadWorldTopTenRows(answer, rows)) << label;
        EXPECT_EQ(rows[0].Nick, "Ann") << label;
        EXPECT_EQ(rows[1].Nick, "#") << label;
    }
}

TEST(WorldTopTenRows, ElevenRowsFillTen) {
    std::string answer;
    for (int k = 1; k <= 11; ++k)
        answer += Row(k, 100 * k, std::string("P") + std::to_string(k));
    WorldTopTenRows rows = EmptyWorldTopTenRows(128);
    // Only ten rows fit: the eleventh is ignored and the read still succeeds.
    ASSERT_TRUE(ReadWorldTopTenRows(answer, rows));
    EXPECT_EQ(rows[9].Nick, "P10");
}

TEST(WorldTopTenBodies, FieldsInTheirOrder) {
    EXPECT_EQ(EncodeFieldList(WorldTopTenReadFields(128)), "gid=128");
    EXPECT_EQ(EncodeFieldList(WorldTopTenCountFields(28)), "rgid=28");
    WorldTopTenEntry entry{"Bob", "Kazan", "1-001", 1520, "M"};
    // Fields go out in a fixed order, with R8 "2.2", R9 "#" and R10 "#*" added whatever the entry
    // holds; the score is written as a decimal number.
    EXPECT_EQ(JoinRawText(WorldTopTenWriteFields(28, entry)),
              "gid=28&nick=Bob&city=Kazan&country=1-001&score=1520&R7=M&R8=2.2&R9=#&R10=#*");
    // Cyrillic texts travel as their Windows-1251 bytes.
    entry = {"\xC8\xE2\xE0\xED", "\xCA\xE0\xE7\xE0\xED\xFC", "6-054", 100, "W"};
    EXPECT_EQ(JoinRawText(WorldTopTenWriteFields(28, entry)),
              "gid=28&nick=\xC8\xE2\xE0\xED&city=\xCA\xE0\xE7\xE0\xED\xFC&country=6-054&score=100&"
              "R7=W&R8=2.2&R9=#&R10=#*");
}

} // namespace
