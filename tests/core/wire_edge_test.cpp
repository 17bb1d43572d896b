// Edges of the number conversions and checksums that outside input can reach: ratings with
// exponents and at the ends of the double range, and champions files of many megabytes.

#include "core/answers.h"
#include "core/champions_checksum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

TEST(RatingWireEdgeTest, ReadsExponents) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1e+15", 1e15}, // what very large ratings go out as
        {"1e20", 1e20},  // not 1.2: the "e" is no decimal separator
        {"-2.5E+3", -2500.0},    {"1E-3", 0.001},
        {"7,5e2", 750.0}, // a comma writer's separator, then an exponent
        {" 4e1 ", 40.0},         {"1e5,5", std::nullopt}, // a separator after the exponent
        {"1e400", std::nullopt},                          // beyond the double range
        {"1e+", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WireToRating(c.text), c.value) << c.text;
}

TEST(RatingWireEdgeTest, EveryFiniteValueComesBack) {
    const double values[] = {1e15,
                             -1e20,
                             1.25e300,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             0.00001,
                             0.1 + 0.2,
                             100.0 / 3.0,
                             123456789012345678.0};
    for (const double value : values) {
        const std::string wire = RatingToWire(value);
        const auto back = WireToRating(wire);
        ASSERT_TRUE(back.has_value()) << wire;
        EXPECT_TRUE(std::isfinite(*back)) << wire;
        EXPECT_LE(std::fabs(*back - value), 1e-14 * std::fabs(value)) << wire;
        // The server stores what the game reads back; writing that again changes nothing.
        EXPECT_EQ(RatingToWire(*back), wire);
    }
    EXPECT_EQ(RatingToWire(1e15), "1e+15");
    EXPECT_EQ(RatingToWire(std::numeric_limits<double>::denorm_min()), "0");
}

// The sums as plain 64-bit totals, reduced at the end.
ChampionsSums ReferenceSums(const ChampionsLines& lines) {
    std::string bytes;
    for (int i = 0; i < ChampionsRowCount; ++i)
        bytes += lines[std::size_t(i)];
    bytes += lines[10].substr(0, 2);
    std::int64_t all = 0, odd = 0, third = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int value = static_cast<unsigned char>(bytes[i]);
        all += value;
        odd += (i + 1) % 2 == 1 ? value : 0;
        third += (i + 1) % 3 == 0 ? value : 0;
    }
    return {int(all % 1000000), int(odd % 1000000), int(third % 1000000)};
}

TEST(ChampionsChecksumEdgeTest, HugeLinesGiveTheWholeSumsRemainders) {
    ChampionsLines lines;
    for (int i = 0; i < ChampionsRowCount; ++i)
        lines[std::size_t(i)] = ChampionRow("Player", 1000 - i);
    lines[10] = "Z\xBB signature";
    lines[11] = "label ZEN";
    const ChampionsLines ordinary = lines;
    // 9 MiB of 0xFF: more than a 32-bit total can hold.
    lines[0] = std::string(9u << 20, '\xFF');
    const ChampionsLines* files[] = {&ordinary, &lines};
    for (const ChampionsLines* file : files) {
        const auto sums = ChampionsChecksums(*file);
        ASSERT_TRUE(sums.has_value());
        const ChampionsSums expected = ReferenceSums(*file);
        EXPECT_EQ(sums->all, expected.all);
        EXPECT_EQ(sums->odd, expected.odd);
        EXPECT_EQ(sums->third, expected.third);
    }
    StampChampionsChecksum(lines);
    EXPECT_TRUE(ChampionsLinesValid(lines, 'Z', 0xBB));
}

} // namespace
