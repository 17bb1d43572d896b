#include "server_fixture.h"

#include "core/answers.h"

#include <string>

namespace zentiro::test {
namespace {

Fields Account(const std::string& nick, const std::string& city = "Kazan") {
    return With(With(With(AccountFields(nick), "city", city), "R05", "3"), "R06", "4");
}

class ClubTest : public ServerTest {};

TEST_P(ClubTest, AccountCreationAndLoginAnswers) {
    GameClient client = NewClient();
    EXPECT_EQ(client.PostRawText("/club", Account("Anna")).body, "ok");
    EXPECT_EQ(client.PostRawText("/club", Account("Anna")).body, "is");
    EXPECT_EQ(client.PostRawText("/club", Account("anna")).body, "is"); // letter case only

    const Answer login = client.PostFieldList("/club", {"nick=Anna", "pw=secret1", "label0=0"});
    EXPECT_EQ(login.body, "$Kazan Russia 1-001 W a@b.ru 15.12.2026 xxx xxx xxx 0 3 4$");
    EXPECT_EQ(client.Cookie().rfind("zsid=", 0), 0u);

    EXPECT_EQ(client.PostRawText("/club", {{"label1", "0"}}).body, "$1$");
}

TEST_P(ClubTest, CyrillicCityTravelsAsWindows1251) {
    // Raw text carries Windows-1251; the field list carries UTF-8; answers are Windows-1251.
    const std::string kazan1251 = "\xCA\xE0\xE7\xE0\xED\xFC";
    GameClient client = NewClient();
    ASSERT_EQ(client.PostRawText("/club", Account("Ivan", kazan1251)).body, "ok");
    const Answer login = client.PostFieldList("/club", {"nick=Ivan", "pw=secret1", "label0=0"});
    EXPECT_EQ(AnswerFirstRecord(login.body, ' ').at(0), kazan1251);
}

TEST_P(ClubTest, RefusedLoginsAndReads) {
    CreateMember("Bob");
    GameClient client = NewClient();
    struct Case {
        std::vector<std::string> entries;
        const char* answer;
    };
    const Case cases[] = {
        {{"nick=Bob", "pw=wrong12", "label0=0"}, "no"},
        {{"nick=Nobody", "pw=secret1", "label0=0"}, "no"},
        {{"nick=Bob", "pw=wrong12", "vextabest=0"}, "no"},
        {{"nick=Nobody", "labelinforead=0"}, "no"},
        {{"nick=Bob", "labelzarnread=0"}, "no"},                    // no session
        {{"nick=Bob\xE2\x82\xAC", "pw=secret1", "label0=0"}, "no"}, // not in the code page
    };
    for (const Case& c : cases)
        EXPECT_EQ(client.PostFieldList("/club", c.entries).body, c.answer) << c.entries[0];
    EXPECT_TRUE(client.Cookie().empty());
}

TEST_P(ClubTest, MalformedAndUncheckedFieldsAreNeverStored) {
    GameClient client = NewClient();
    const Fields refused[] = {
        With(Account("Carl"), "city", "New York"), // space
        With(Account("Carl"), "city", "Ka$an"),    // "$"
        With(Account("Ca$l"), "city", "Kazan"),
        With(Account("C"), "city", "Kazan"), // one character
        With(Account("Carl"), "pw", "abc"),  // too short
        With(Account("Carl"), "email", "@b.ru"),
        With(Account("Carl"), "country2", "7-001"),
        With(Account("Carl"), "country1", "Spain"), // not the code's country
        With(Account("Carl"), "sex", "X"),
        With(Account("Carl"), "R04", "500"), // no Zarns from nothing
        With(Account("Carl"), "R01", "a b"),
        With(Account("Carl"), "dater", "15 12"),
    };
    for (const Fields& fields : refused) {
        const Answer answer = client.PostRawText("/club", fields);
        EXPECT_FALSE(AnswerHasWord(answer.body, "ok")) << JoinRawText(fields);
        EXPECT_FALSE(AnswerHasWord(answer.body, "is")) << JoinRawText(fields);
    }
    const std::string bodies[] = {
        "nick=Carl&nick=Carl&pw=secret1&label0=0", // repeated field
        "nick=Carl&pw=secret1&label0=0&extra=1",   // unknown set of fields
        "nick=Carl&pw=secret1",                    // no marker
        "",
        "&&&",
        "vexta1kon=0", // not a game prefix
    };
    for (const std::string& body : bodies)
        EXPECT_EQ(client.PostBody("/club", body).body, "no") << body;
    EXPECT_EQ(client.PostRawText("/club", {{"label1", "0"}}).body, "$0$");
}

TEST_P(ClubTest, MarkersCarryZero) {
    CreateMember("Mia");
    GameClient client = LoggedIn("Mia");
    const std::vector<std::string> requests[] = {
        {"label1=1"},
        {"vextakon=1"},
        {"nick=Mia", "pw=secret1", "label0=1"},
        {"nick=Mia", "pw=secret1", "vextabest=1"},
        {"nick=Mia", "labelinforead=x"},
        {"nick=Mia", "labelzarnread=1"},
    };
    for (const auto& entries : requests) {
        EXPECT_EQ(client.PostFieldList("/club", entries).body, "no") << entries.back();
        auto withZero = entries;
        withZero.back() = withZero.back().substr(0, withZero.back().find('=')) + "=0";
        EXPECT_NE(client.PostFieldList("/club", withZero).body, "no") << withZero.back();
    }
}

TEST_P(ClubTest, OversizedBodyIsRefused) {
    GameClient client = NewClient();
    const std::string body = "label1=0&pad=" + std::string(HttpServer::kBodyLimit, 'a');
    const Answer answer = client.PostBody("/club", body);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(client.PostBody("/club", "label1=0").body, "$0$");
}

TEST_P(ClubTest, GameRecordFollowsTheRatingRules) {
    CreateMember("Dan");
    GameClient client = NewClient();
    auto read = [&] {
        return client.PostFieldList("/club", {"nick=Dan", "pw=secret1", "vextabest=0"}).body;
    };
    auto save = [&](const char* kon, const char* best, const char* rating) {
        return client
            .PostRawText("/club", {{"nick", "Dan"},
                                   {"pw", "secret1"},
                                   {"vextakon", kon},
                                   {"vextabest", best},
                                   {"vextarating", rating},
                                   {"vextaR1", "0"},
                                   {"vextaR2", "0"}})
            .body;
    };
    EXPECT_EQ(read(), "$0 0 0 0 0 0 0 0$");
    EXPECT_EQ(save("1", "0", "2"), "no"); // wrong rating for a start
    EXPECT_EQ(save("2", "0", "2"), "no"); // two games at once
    EXPECT_EQ(save("1", "5", "1"), "no"); // a start keeps Best
    EXPECT_EQ(save("0", "0", "0"), "no"); // an end without a started game
    EXPECT_EQ(save("1", "0", "1"), "ok"); // start
    EXPECT_EQ(read(), "$1 0 1 0 0 0 0 0$");
    EXPECT_EQ(save("1", "0", "0.5"), "no"); // a negative score
    EXPECT_EQ(save("1", "0", "1.5"), "no"); // not a whole score
    EXPECT_EQ(save("1", "0", "251"), "no"); // Best must rise with a higher score
    EXPECT_EQ(save("1", "250", "251"), "ok");
    EXPECT_EQ(save("1", "250", "251"), "no"); // once per game
    EXPECT_EQ(read(), "$1 250 251 0 0 250 0 0$");

    // From 1 game (251): start -> 2 games, (251 - 1) * 1 / 2 + 2 = 127; end with 100 -> 177.
    EXPECT_EQ(save("2", "250", "127"), "ok");
    EXPECT_EQ(save("2", "250", "177"), "ok");
    EXPECT_EQ(read(), "$2 250 177 0 0 100 0 0$");

    // The wrong password never saves.
    EXPECT_EQ(client
                  .PostRawText("/club", {{"nick", "Dan"},
                                         {"pw", "wrong12"},
                                         {"vextakon", "3"},
                                         {"vextabest", "250"},
                                         {"vextarating", "120"},
                                         {"vextaR1", "0"},
                                         {"vextaR2", "0"}})
                  .body,
              "no");
}

TEST_P(ClubTest, TopTenAndPlacesWithTies) {
    for (const char* nick : {"Ann", "Ben", "Cid", "Dee"})
        CreateMember(nick);
    CreateMember("Eve");       // never plays: not ranked
    PlayRatedGame("Ben", 300); // 301
    PlayRatedGame("Ann", 500); // 501
    PlayRatedGame("Cid", 300); // 301, later than Ben
    PlayRatedGame("Dee", 100); // 101

    GameClient client = NewClient();
    EXPECT_EQ(client.PostFieldList("/club", {"vextakon=0"}).body,
              "$1 Ann Kazan Russia 1-001 M 501*$2 Ben Kazan Russia 1-001 M 301*"
              "$3 Cid Kazan Russia 1-001 M 301*$4 Dee Kazan Russia 1-001 M 101*");
    struct Case {
        const char* rating;
        const char* place;
    };
    for (const Case c : {Case{"501", "$1$"}, Case{"301", "$2$"}, Case{"300", "$4$"},
                         Case{"101", "$4$"}, Case{"0", "$5$"}, Case{"1000", "$1$"}})
        EXPECT_EQ(client.PostRawText("/club", {{"vextarating", c.rating}}).body, c.place)
            << c.rating;
    // Another game's prefix has its own table.
    EXPECT_EQ(client.PostFieldList("/club", {"otherkon=0"}).body, "");
    EXPECT_EQ(client.PostRawText("/club", {{"label1", "0"}}).body, "$5$");
}

TEST_P(ClubTest, ProfileInformation) {
    CreateMember("Fay");
    GameClient client = NewClient();
    EXPECT_EQ(client.PostFieldList("/club", {"nick=Fay", "labelinforead=0"}).body,
              "$~~~~~~~~~~~~~$");
    std::vector<std::pair<std::string, std::string>> save = {{"nick", "Fay"},
                                                             {"pw", "secret1"},
                                                             {"labelinfosave", "0"},
                                                             {"namei", "Fay"},
                                                             {"name2", "Snow"},
                                                             {"about", "R&D = 100% + fun"},
                                                             {"telephone", "+7 123"},
                                                             {"emailo", "fay@nomail.org"},
                                                             {"website", "fay.example"},
                                                             {"skype", "fay.s"},
                                                             {"ok", ""},
                                                             {"vk", "id1"},
                                                             {"telegram", "@fay"},
                                                             {"facebook", ""},
                                                             {"twitter", ""},
                                                             {"instagramm", ""},
                                                             {"youtube", "yt"}};
    EXPECT_EQ(client.PostRawText("/club", save).body, "ok");
    EXPECT_EQ(client.PostFieldList("/club", {"nick=Fay", "labelinforead=0"}).body,
              "$Fay~Snow~R&D = 100% + fun~+7 123~fay@nomail.org~fay.example~fay.s~~id1~@fay~~~~"
              "yt$");

    auto changed = [&](const std::string& name, const std::string& value) {
        auto fields = save;
        for (auto& [n, v] : fields) {
            if (n == name)
                v = value;
        }
        return client.PostRawText("/club", fields).body;
    };
    EXPECT_EQ(changed("about", "a~b"), "no");
    EXPECT_EQ(changed("about", "a$b"), "no");
    EXPECT_EQ(changed("namei", std::string(21, 'x')), "no");
    EXPECT_EQ(changed("pw", "wrong12"), "no");
    EXPECT_EQ(changed("facebook", std::string(60, 'f')), "ok");
}

INSTANTIATE_TEST_SUITE_P(Backends, ClubTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
