/*
 * Tests the country table: how many entries each continent holds, lookups of full and short names
 * by continent and entry, and validation of "D-NNN" country codes. Continents or entries outside
 * the table fall back to "Unknown".
 */
#include "core/countries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CountriesTest, CountsPerContinent) {
    // Continents 0 and 7 hold no entries.
    const int expected[] = {0, 49, 52, 36, 15, 24, 55, 0};
    for (int continent = 0; continent <= 7; ++continent)
        EXPECT_EQ(CountryCount(continent), expected[continent]) << continent;
}

TEST(CountriesTest, Lookups) {
    struct Case {
        int continent;
        int entry;
        const char* name;
        const char* shortName;
    };
    // Entry 49 of continent 1, entry -1 and continent 7 all lie outside the table and give
    // "Unknown".
    const Case cases[] = {
        {1, 1, "Russia", "Russia"},
        {1, 7, "Bosnia & Herzegovina", "Bosnia_Herz."},
        {1, 48, "United Kingdom", "United_Kingdom"},
        {1, 49, "Unknown", "Unknown"},
        {2, 48, "United Arab Emirates", "UAE"},
        {3, 34, "USA", "USA"},
        {4, 0, "Unknown", "Unknown"},
        {5, 23, "Wallis and Futuna", "Wallis-Futuna"},
        {6, 12, "Congo Republic", "Congo_Republic"},
        {6, 54, "Zimbabwe", "Zimbabwe"},
        {7, 1, "Unknown", "Unknown"},
        {1, -1, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        const CountryName names = CountryNames(c.continent, c.entry);
        EXPECT_STREQ(names.name, c.name) << c.continent << "/" << c.entry;
        EXPECT_STREQ(names.shortName, c.shortName) << c.continent << "/" << c.entry;
    }
}

// Short names are sent inside blank-separated answers, so none may be empty or hold a blank, '$',
// '*' or '~'.
TEST(CountriesTest, ShortNamesSurviveSpaceSeparatedAnswers) {
    for (int continent = 1; continent <= 6; ++continent) {
        for (int entry = 0; entry < CountryCount(continent); ++entry) {
            const std::string shortName = CountryNames(continent, entry).shortName;
            EXPECT_FALSE(shortName.empty()) << continent << "/" << entry;
            EXPECT_EQ(shortName.find_first_of(" $*~"), std::string::npos) << shortName;
        }
    }
}

TEST(CountriesTest, CodeValidation) {
    struct Case {
        const char* code;
        bool valid;
    };
    // A code is one continent digit from 1 to 6, '-', and exactly three digits below that
    // continent's count: "1-049" fails because continent 1 has 49 entries, numbered 0 to 48.
    const Case cases[] = {
        {"1-001", true},  {"1-000", true},   {"6-054", true},  {"6-055", false},
        {"1-049", false}, {"7-001", false},  {"0-001", false}, {"1_001", false},
        {"1-01", false},  {"1-0011", false}, {"1-0a1", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidCountryCode(c.code), c.valid) << c.code;
    EXPECT_STREQ(CountryNamesOfCode("6-054").name, "Zimbabwe");
    // An invalid code gives the "Unknown" names.
    EXPECT_STREQ(CountryNamesOfCode("x").shortName, "Unknown");
}

} // namespace
