/*
 * Tests the club layer that turns server answers into TZarnUser, TZarnGame, top-ten rows, balances
 * and TInfo14 profiles, and builds the request fields for each call. Readers fill fields in record
 * order and return false on a refusal or an unreadable number, leaving the fields before it
 * already written. The defaults functions, run before reading, give the fields an answer does not
 * reach their starting values.
 */
#include "core/answers.h"
#include "core/club.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ClubAnswers, AccountCreationStatus) {
    // "is" anywhere outside a record means the nick is taken even beside "ok"; "ok" alone means
    // created; anything else fails.
    const std::pair<const char*, CreateStatus> cases[] = {
        {"ok", CreateStatus::Created},      {"is", CreateStatus::NickTaken},
        {"ok is", CreateStatus::NickTaken}, {"", CreateStatus::Failed},
        {"error", CreateStatus::Failed},    {"$city$ok", CreateStatus::Created}};
    for (const auto& [answer, status] : cases)
        EXPECT_EQ(ReadCreateAccountAnswer(answer), status) << answer;
}

TEST(ClubAnswers, LoginFillsTheAccountOrKeepsItsFirstSettings) {
    TZarnUser user;
    user.PwC = "kept";
    SetLoginDefaults(user, "Bruno", "secret1");
    ASSERT_TRUE(
        ReadLoginAnswer("$Snowdon Russia 1-001 M bruno@nomail.org 15.12.2026 a b c 40 0 7$", user));
    EXPECT_EQ(user.City, "Snowdon"); // "no" inside a record is no refusal
    EXPECT_EQ(user.Country2, "1-001");
    EXPECT_EQ(user.Sex, "M");
    EXPECT_EQ(user.EMail, "bruno@nomail.org");
    EXPECT_EQ(user.R03, "c");
    EXPECT_EQ(user.R04, 40);
    EXPECT_EQ(user.R06, 7);
    EXPECT_EQ(user.PwC, "kept");

    struct Case {
        const char* answer;
        bool ok;
        const char* city;
        const char* sex;
        int r04;
        const char* dateR;
    };
    // An empty answer succeeds and keeps the defaults; an empty sex field keeps '#'; an unreadable
    // R04 fails, but the fields before it are already written.
    const Case cases[] = {
        {"no", false, "#", "#", 0, "00.00.0000"}, // refused
        {"", true, "#", "#", 0, "00.00.0000"},    // no record: the defaults
        {"$Kazan Russia 1-001  e d a b c 5 0 0$", true, "Kazan", "#", 5, "d"}, // empty sex kept
        {"$Kazan Russia 1-001 W e d a b c x 0 0$", false, "Kazan", "W", 0, "d"},
    };
    for (const Case& c : cases) {
        TZarnUser u;
        SetLoginDefaults(u, "Ann", "pw12");
        EXPECT_EQ(ReadLoginAnswer(c.answer, u), c.ok) << c.answer;
        EXPECT_EQ(u.City, c.city) << c.answer;
        EXPECT_EQ(u.Sex, c.sex) << c.answer;
        EXPECT_EQ(u.R04, c.r04) << c.answer;
        EXPECT_EQ(u.DateR, c.dateR) << c.answer;
        EXPECT_EQ(u.Nick, "Ann");
    }
}

// Each row is index, nick, city, an unused fourth field, country code, sex and rating; an empty
// sex becomes "M", and rows the answer does not reach keep an empty nick, "M" and rating 0.
TEST(ClubAnswers, TopTenRowsSkipTheFourthFieldAndKeepUnfilledRows) {
    ClubTop10Rows rows;
    ASSERT_TRUE(ReadTop10Answer("$1 Ann Kazan Russia 1-001 W 251.5*$2 Bob Harare x 6-054  104*"
                                "$3 Cy Lima y 4-010 M 12*",
                                rows));
    EXPECT_EQ(rows[0].Nick, "Ann");
    EXPECT_EQ(rows[0].City, "Kazan");
    EXPECT_EQ(rows[0].Country, "1-001");
    EXPECT_EQ(rows[0].Sex, "W");
    EXPECT_DOUBLE_EQ(rows[0].Rating, 251.5);
    EXPECT_EQ(rows[1].Sex, "M"); // empty field
    EXPECT_DOUBLE_EQ(rows[1].Rating, 104);
    for (std::size_t k = 3; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].Nick, "");
        EXPECT_EQ(rows[k].Sex, "M");
        EXPECT_EQ(rows[k].Rating, 0);
    }
    // One malformed rating makes the whole read fail.
    EXPECT_FALSE(ReadTop10Answer("$1 Ann Kazan Russia 1-001 W 1.2.3*", rows));
}

TEST(ClubAnswers, GameRecordShortAndLongReads) {
    TZarnGame game;
    game.Best = 99;
    SetGameRecordDefaults(game);
    // The short form is Kon, Best, Rating, R1, R2, with PlayNow set to "N"; the long form puts
    // Sessions, KonL and Score before R1, moving R1 and R2 to the seventh and eighth fields.
    ASSERT_TRUE(ReadGameRecordAnswer("$3 180 103.25 7 tag 9 10 11$", game, false));
    EXPECT_EQ(game.Kon, 3);
    EXPECT_EQ(game.Best, 180);
    EXPECT_DOUBLE_EQ(game.Rating, 103.25);
    EXPECT_EQ(game.R1, 7);
    EXPECT_EQ(game.R2, "tag");
    EXPECT_EQ(game.PlayNow, "N");

    TZarnGame longGame;
    ASSERT_TRUE(ReadGameRecordAnswer("$3 180 103.25 7 8 9 10 11$", longGame, true));
    EXPECT_EQ(longGame.Sessions, 7);
    EXPECT_EQ(longGame.KonL, 8);
    EXPECT_EQ(longGame.Score, 9);
    EXPECT_EQ(longGame.R1, 10);
    EXPECT_EQ(longGame.R2, "11");

    TZarnGame fresh; // a member's first game: no record, all zero
    EXPECT_TRUE(ReadGameRecordAnswer("", fresh, false));
    EXPECT_EQ(fresh.Kon, 0);
    TZarnGame stale;
    stale.Best = 500;
    stale.Kon = 9;
    // SetGameRecordDefaults zeroes counters that already held values, so a refused read leaves
    // zeros.
    SetGameRecordDefaults(stale);
    EXPECT_EQ(stale.Best, 0);
    EXPECT_FALSE(ReadGameRecordAnswer("no", stale, false)); // a wrong password
    EXPECT_EQ(stale.Kon, 0);
    TZarnGame bad;
    // A Best of "x" fails after Kon has been stored, and "inf" is rejected as a rating.
    EXPECT_FALSE(ReadGameRecordAnswer("$3 x 1 0 #$", bad, false));
    EXPECT_EQ(bad.Kon, 3);
    EXPECT_FALSE(ReadGameRecordAnswer("$3 1 inf 0 #$", bad, false));
}

TEST(ClubAnswers, ZarnsBalance) {
    // Leading blanks and '+' are accepted, but trailing characters, an empty payload or a value
    // past 32 bits give nullopt.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"$ -15$", -15},      {"$15$", 15},          {"$15x$", std::nullopt},
        {"no", std::nullopt}, {"", std::nullopt},    {"$$", std::nullopt},
        {"$  +7$", 7},        {"$ $", std::nullopt}, {"$99999999999$", std::nullopt}};
    for (const auto& [answer, balance] : cases)
        EXPECT_EQ(ReadZarnsAnswer(answer), balance) << answer;
}

TEST(ClubAnswers, ProfileOfFourteenOrFewerFields) {
    TInfo14 info;
    // Fields split on '~' go in order name, second name, about, telephone, e-mail, web site, then
    // the eight contact fields; '&' and '?' inside a field pass through.
    ASSERT_TRUE(ReadInfoAnswer(
        "$Ann~Lee~About me~+7 900~ann@x.org~http://a.org/?x=1&y=2~sk~ok~vk~tg~fb~tw~in~yt$", info));
    EXPECT_EQ(info.About, "About me");
    EXPECT_EQ(info.WebSite, "http://a.org/?x=1&y=2"); // the web site comes before Skype
    EXPECT_EQ(info.Skype, "sk");
    EXPECT_EQ(info.YouTube, "yt");

    TInfo14 partial;
    partial.YouTube = "old";
    // Thirteen fields leave the fourteenth untouched.
    ASSERT_TRUE(ReadInfoAnswer("$A~B~C~D~E~F~G~H~I~J~K~L~M$", partial));
    EXPECT_EQ(partial.Instagramm, "M");
    EXPECT_EQ(partial.YouTube, "old");

    TInfo14 refused;
    refused.Name1 = "kept";
    // A refusal returns false and changes nothing.
    EXPECT_FALSE(ReadInfoAnswer("no", refused));
    EXPECT_EQ(refused.Name1, "kept");
}

TEST(ClubBodies, FieldsInTheirOrder) {
    TZarnUser user;
    user.Nick = "Bob";
    user.Pw = "pa&ss";
    user.City = "Kazan";
    user.EMail = "b@x.org";
    user.DateR = "15.12.2026";
    user.R01 = user.R02 = user.R03 = std::string("xxx");
    // A default TZarnUser supplies Russia, 1-001, sex M and zero R04 to R06; only the '&' in the
    // password is escaped because JoinRawText is used.
    EXPECT_EQ(JoinRawText(CreateAccountFields(user)),
              "nick=Bob&pw=pa%26ss&city=Kazan&country1=Russia&country2=1-001&sex=M&email=b@x.org&"
              "dater=15.12.2026&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0");
    EXPECT_EQ(EncodeFieldList(LoginFields("Bob", "p w")), "nick=Bob&pw=p+w&label0=0");
    EXPECT_EQ(EncodeFieldList(Top10Fields()), "vextakon=0");
    // Ratings pass through RatingToWire, so 0.000001 is sent as 0.
    EXPECT_EQ(JoinRawText(PlaceFields(0.000001)), "vextarating=0");
    EXPECT_EQ(JoinRawText(PlaceFields(104.5)), "vextarating=104.5");
    EXPECT_EQ(JoinRawText(MemberCountFields()), "label1=0");
    EXPECT_EQ(EncodeFieldList(GameRecordFields("Bob", "pw12")), "nick=Bob&pw=pw12&vextabest=0");
    TZarnGame game;
    game.Kon = 4;
    game.Best = 250;
    game.Rating = 79;
    game.R1 = 2;
    EXPECT_EQ(JoinRawText(SaveGameRecordFields("Bob", "pw12", game)),
              "nick=Bob&pw=pw12&vextakon=4&vextabest=250&vextarating=79&vextaR1=2&vextaR2=#");
    EXPECT_EQ(EncodeFieldList(ReadZarnsFields("Bob")), "nick=Bob&labelzarnread=0");
    EXPECT_EQ(JoinRawText(AddZarnsFields("Bob", -25)), "nick=Bob&labelzarnsave=0&R04=-25");
    EXPECT_EQ(EncodeFieldList(ReadInfoFields("Bob")), "nick=Bob&labelinforead=0");
    TInfo14 info;
    info.Name1 = "Ann";
    info.WebSite = "w";
    info.Skype = "s";
    // Every profile field is sent, empty ones as a bare "name=".
    EXPECT_EQ(JoinRawText(SaveInfoFields("Bob", "pw12", info)),
              "nick=Bob&pw=pw12&labelinfosave=0&namei=Ann&name2=&about=&telephone=&emailo=&"
              "website=w&skype=s&ok=&vk=&telegram=&facebook=&twitter=&instagramm=&youtube=");
}

TEST(ClubPassword, SavedPasswordTurnsBlanksHashAndDollarIntoDashes) {
    EXPECT_EQ(SavedPasswordForLogin("a b#c$d"), "a-b-c-d");
    EXPECT_EQ(SavedPasswordForLogin("plain"), "plain");
}

} // namespace
