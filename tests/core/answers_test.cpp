/*
 * Tests the helpers that read server answers and build request bodies. Answers hold records
 * between '$' signs: AnswerHasWord searches only outside them, AnswerLastNumber reads after the
 * last '$', and AnswerFirstRecord and AnswerRows split payloads into fields. Ratings go out
 * through RatingToWire and come back through WireToRating. Form bodies are either fully
 * percent-encoded (EncodeFieldList) or have only four characters escaped (JoinRawText).
 */
#include "core/answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// The word is matched case-sensitively as a substring of the text outside records, so it may sit
// inside a longer word, and an unclosed record hides everything after its '$'.
TEST(AnswerHasWordTest, FindsWordsOutsideRecords) {
    struct Case {
        const char* answer;
        const char* word;
        bool found;
    };
    const Case cases[] = {
        {"ok", "ok", true},
        {"no", "no", true},
        {"nothing here", "no", true}, // part of a longer word, no record
        {"", "no", false},
        {"is ok", "is", true},
        {"$Snowdon Russia 1-001 M a@b.c 01.01.2020 # # # 5 0 0$", "no", false},
        {"$Bruno", "no", false},   // an unclosed record runs to the end
        {"no$City$", "no", true},  // before the record
        {"$City$ no", "no", true}, // after the record
        {"$a$no$b$", "no", true},  // between two records
        {"n$x$o", "no", false},    // a record never joins its neighbours
        {"OK", "ok", false},       // case matters
        {"text$", "$", true},      // a final "$" opens nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerHasWord(c.answer, c.word), c.found) << c.answer << " / " << c.word;
}

// Digits are read from just after the last usable '$' up to the first non-digit, so "$12ab" gives
// 12; no digit there, or a value above 2147483647, gives nullopt.
TEST(AnswerLastNumberTest, ReadsDigitsAfterLastDollar) {
    struct Case {
        const char* answer;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"$17$", 17},
        {"$42", 42}, // runs to the end
        {"x$3$y$12$", 12},
        {"$$", std::nullopt},     // "$" followed by "$"
        {"$a", std::nullopt},     // followed by a letter
        {"$-5$", std::nullopt},   // a minus sign is not a digit
        {"$7$abc", std::nullopt}, // only the last usable "$" is tried
        {"", std::nullopt},
        {"$", std::nullopt},
        {"no", std::nullopt},
        {"$2147483647$", 2147483647},
        {"$2147483648$", std::nullopt}, // does not fit
        {"$12ab", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerLastNumber(c.answer), c.value) << c.answer;
}

// Only the text between the first '$' and the next '$' (or the end) is split; adjacent separators
// keep an empty field, "$$" gives one empty field, and a '$' with nothing after it gives no
// fields.
TEST(AnswerFirstRecordTest, SplitsTheFirstPayload) {
    EXPECT_EQ(AnswerFirstRecord("$a b c$", ' '), (Fields{"a", "b", "c"}));
    EXPECT_EQ(AnswerFirstRecord("$a  c$", ' '), (Fields{"a", "", "c"}));
    EXPECT_EQ(AnswerFirstRecord("junk$a b$ ignored $x y$", ' '), (Fields{"a", "b"}));
    EXPECT_EQ(AnswerFirstRecord("$a b", ' '), (Fields{"a", "b"}));
    EXPECT_EQ(AnswerFirstRecord("$A b~C~~d$", '~'), (Fields{"A b", "C", "", "d"}));
    EXPECT_EQ(AnswerFirstRecord("$$", ' '), (Fields{""}));
    EXPECT_TRUE(AnswerFirstRecord("no", ' ').empty());
    EXPECT_TRUE(AnswerFirstRecord("trailing$", ' ').empty());
}

// Each row runs from a '$' to the following '*' or the end and splits on blanks; text before the
// first '$' is skipped and reading stops after ten rows.
TEST(AnswerRowsTest, ReadsUpToTenRows) {
    const auto rows = AnswerRows("head$1 Ann Kazan*$2 Bob Omsk*");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Fields{"1", "Ann", "Kazan"}));
    EXPECT_EQ(rows[1], (Fields{"2", "Bob", "Omsk"}));

    std::string eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.append("$").append(std::to_string(i)).append(" x*");
    const auto limited = AnswerRows(eleven);
    ASSERT_EQ(limited.size(), 10u);
    EXPECT_EQ(limited[9][0], "10");

    EXPECT_TRUE(AnswerRows("").empty());
    EXPECT_TRUE(AnswerRows("none$").empty());
    EXPECT_EQ(AnswerRows("$last row"), (std::vector<Fields>{{"last", "row"}}));
}

// Magnitudes as small as 0.000001 print as 0, and at most 15 significant digits are kept with
// trailing zeros dropped: 100/3 gives 33.3333333333333, two digits before the point and thirteen
// after.
TEST(RatingWireTest, WritesWithDotAndFifteenDigits) {
    EXPECT_EQ(RatingToWire(0.000001), "0");
    EXPECT_EQ(RatingToWire(-0.000001), "0");
    EXPECT_EQ(RatingToWire(0.0), "0");
    EXPECT_EQ(RatingToWire(1234.5), "1234.5");
    EXPECT_EQ(RatingToWire(12.5), "12.5");
    EXPECT_EQ(RatingToWire(79.0), "79");
    EXPECT_EQ(RatingToWire(-3.25), "-3.25");
    EXPECT_EQ(RatingToWire(100.0 / 3.0), "33.3333333333333");
}

// Comma and dot both serve as the decimal point and surrounding blanks are allowed; a second point
// or a stray sign gives nullopt.
TEST(RatingWireTest, ReadsLikeTheProgramDid) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"37.25", 37.25},
        {"37,25", 37.25},
        {"", 0.0},
        {"-5", -5.0},
        {"12", 12.0},
        {" 7 ", 7.0},
        {"1.2.3", std::nullopt},
        {"abc", std::nullopt},
        {"1-2", std::nullopt},
        {"-", std::nullopt},
        {"1.5e3", 1500.0}, // the exponent after the decimal point belongs to the number
        {"1e3", 1000.0},   // an "e" after a digit starts an exponent, never a decimal point
    };
    for (const Case& c : cases)
        EXPECT_EQ(WireToRating(c.text), c.value) << c.text;
    // With a default supplied, empty text returns that default instead of 0.0.
    EXPECT_EQ(WireToRating("", 4.5), 4.5);
}

TEST(RatingWireTest, RoundTripKeepsTheValue) {
    // A relative tolerance of 1e-12 fits the 15 significant digits that RatingToWire keeps.
    for (double rating : {1.0, 251.0, 79.0, 104.0, 100.0 / 3.0, 1e-4, 98765.4321, 1.25e15})
        EXPECT_NEAR(*WireToRating(RatingToWire(rating)), rating, 1e-12 * rating);
}

// Letters, digits and "*-._" pass unchanged, a blank becomes '+', and every other byte becomes '%'
// plus two uppercase hex digits; EncodeFieldList encodes the text on each side of an entry's first
// '=' and joins entries with '&'.
TEST(FormEncodingTest, FieldListEncoding) {
    EXPECT_EQ(EncodeFormField("Az09*-._"), "Az09*-._");
    EXPECT_EQ(EncodeFormField("a b"), "a+b");
    EXPECT_EQ(EncodeFormField("a&b=c+d%"), "a%26b%3Dc%2Bd%25");
    EXPECT_EQ(EncodeFormField("\xD0\xBC"), "%D0%BC"); // UTF-8 "м"
    EXPECT_EQ(EncodeFormField("~/"), "%7E%2F");
    EXPECT_EQ(EncodeFieldList({"nick=Bob Y", "pw=a=b", "label0=0"}),
              "nick=Bob+Y&pw=a%3Db&label0=0");
    EXPECT_EQ(EncodeFieldList({"bare entry"}), "bare+entry");
}

// Blanks, '$', '#', '?' and high bytes stay raw here, and JoinRawText writes name=value pairs
// joined by '&'.
TEST(FormEncodingTest, RawTextEscapesExactlyFourCharacters) {
    EXPECT_EQ(EscapeRawTextValue("a&b=c+d%e"), "a%26b%3Dc%2Bd%25e");
    EXPECT_EQ(EscapeRawTextValue("plain text ~*$#?\xE0"), "plain text ~*$#?\xE0");
    EXPECT_EQ(JoinRawText({{"nick", "Bob"}, {"about", "R&D 100%"}}), "nick=Bob&about=R%26D 100%25");
}

} // namespace
