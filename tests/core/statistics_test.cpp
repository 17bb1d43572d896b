/*
 * Checks how statistics answers are read and how statistics requests are built. ReadStatAnswer
 * fills a TZarnStat from the first row opened by "$", and StatWriteSucceeded looks for "ok" right
 * after the last "$" that opens text. The field builders give the name=value pairs each request
 * sends, and WireToInt is the strict integer reader.
 */
#include "core/answers.h"
#include "core/statistics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StatAnswer, ReadsTheEighteenFieldsOfTheFirstRow) {
    TZarnStat stat;
    // Last like from a Cyrillic nick (Windows-1251 bytes), then a second row that is ignored.
    const std::string answer = "junk$120 45 7 \xC2\xE0\xF1\xFF 1 2 3 4 5 6 7 8 9 10 11 12 13 "
                               "2026-12-01*$9 9 9 x 0 0 0 0 0 0 0 0 0 0 0 0 0 z*";
    ASSERT_TRUE(ReadStatAnswer(answer, stat));
    EXPECT_EQ(stat.Stat1, 120);
    EXPECT_EQ(stat.Stat2, 45);
    EXPECT_EQ(stat.Stat3, 7);
    EXPECT_EQ(stat.Stat4, "\xC2\xE0\xF1\xFF");
    for (int i = 0; i < ScoreRangeCount; ++i)
        EXPECT_EQ(stat.StatX[std::size_t(i)], i + 1);
    EXPECT_EQ(stat.StatY, 13);
    EXPECT_EQ(stat.StatZ, "2026-12-01");
}

TEST(StatAnswer, OutcomesOfOddAnswers) {
    struct Case {
        const char* answer;
        bool ok;
        int stat1, stat3;
        const char* stat4;
    };
    // A false result keeps the fields read before the bad one: in "$5 x 7" Stat1 stays 5 and Stat3
    // 0, while a number past 32 bits fails before Stat1 is set. An empty answer, no "$" or a row
    // cut short still succeed and leave the rest unchanged, and two spaces in a row give an empty
    // nick.
    const Case cases[] = {
        {"", true, 0, 0, ""},                                     // no row: the record as it was
        {"no statistics", true, 0, 0, ""},                        // no "$" at all
        {"$", true, 0, 0, ""},                                    // a final "$" opens nothing
        {"$5 6 7  0 0 0 0 0 0 0 0 0 0 0 0 0 #*", true, 5, 7, ""}, // no last like yet
        {"$5 6 7", true, 5, 7, ""},                               // a short row keeps the rest
        {"$5 x 7 n*", false, 5, 0, ""}, // a count that is no number stops there
        {"$5 6 1.5 n*", false, 5, 0, ""},
        {"$99999999999 0 0 n*", false, 0, 0, ""}, // past 32 bits
    };
    for (const Case& c : cases) {
        TZarnStat stat;
        EXPECT_EQ(ReadStatAnswer(c.answer, stat), c.ok) << c.answer;
        EXPECT_EQ(stat.Stat1, c.stat1) << c.answer;
        EXPECT_EQ(stat.Stat3, c.stat3) << c.answer;
        EXPECT_EQ(stat.Stat4, c.stat4) << c.answer;
    }
}

TEST(StatAnswer, WritesSucceedOnlyWithOkAfterTheLastDollar) {
    // Only the last "$" followed by text counts, so "$ok#$" passes while "$ok# and $no#" fails.
    // "ok" must follow the "$" directly and need not end with "#": "$ok" passes, but "$ ok#", "$o"
    // and a bare "ok" fail.
    const std::pair<const char*, bool> cases[] = {
        {"$ok#", true},           {"$ok", true}, {"text $no# then $ok#", true},
        {"$ok#$", true}, // the final "$" is not the last one that counts
        {"$no#", false},          {"ok", false}, {"", false},
        {"$ok# and $no#", false}, {"$o", false}, {"$ ok#", false},
    };
    for (const auto& [answer, ok] : cases)
        EXPECT_EQ(StatWriteSucceeded(answer), ok) << answer;
}

TEST(StatScoreRange, OneMarkInTheScoresRangeAndNeverInTheTwelfth) {
    const std::pair<int, int> cases[] = {{0, 0},   {99, 0},    {100, 1},    {199, 1}, {550, 5},
                                         {999, 9}, {1000, 10}, {25000, 10}, {-5, 0}};
    // Ranges are 100 points wide: 550 sets index 5, 99 and negative scores set index 0, and every
    // score from 1000 up sets index 10, so index 11 is never set. The request is gid then R1..R12,
    // so 1000 shows as R11=1.
    for (const auto& [score, range] : cases) {
        const auto values = ScoreRangeValues(score);
        for (int i = 0; i < ScoreRangeCount; ++i)
            EXPECT_EQ(values[std::size_t(i)], i == range ? 1 : 0) << score << " entry " << i + 1;
    }
    const auto fields = StatScoreRangeFields(GameId, 1000);
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(JoinRawText(fields), "gid=28&R1=0&R2=0&R3=0&R4=0&R5=0&R6=0&R7=0&R8=0&R9=0&R10=0&"
                                   "R11=1&R12=0");
}

TEST(StatFields, ReportsInTheirOrder) {
    // Each report starts with gid; stat2 carries the bool as 1 or 0 and stat4 the nick as given.
    EXPECT_EQ(JoinRawText(StatStartupFields(GameId, true)), "gid=28&stat1=1&stat2=1");
    EXPECT_EQ(JoinRawText(StatStartupFields(GameId, false)), "gid=28&stat1=1&stat2=0");
    EXPECT_EQ(JoinRawText(StatLikeFields(GameId, "Incognito")), "gid=28&stat3=1&stat4=Incognito");
    EXPECT_EQ(EncodeFieldList(StatReadFields(GameId)), "gid=28");
}

TEST(WireToInt, WholeNumbersOnly) {
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"+5", std::nullopt},
        {"1.0", std::nullopt}};
    // Only an optional minus sign and digits filling the whole text are accepted, within int32: a
    // space, a plus sign, a decimal point or 2147483648 give nullopt.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(WireToInt(text), value) << text;
}

} // namespace
