// The game's answer readers take the server's answers apart as the club requests expect.
#include "server_fixture.h"

#include "core/answers.h"

namespace zentiro::test {
namespace {

// Runs every test below against each storage backend through the in-process server.
class ReadersTest : public ServerTest {};

// "Snowdon" contains the letters "no", so AnswerHasWord must match whole words only; otherwise
// this login would read as a refusal.
TEST_P(ReadersTest, LoginOfAMemberFromSnowdonIsNotARefusal) {
    CreateMember("Bruno", "secret1", "Snowdon");
    GameClient client = NewClient();
    const std::string answer =
        client.PostFieldList("/club", {"nick=Bruno", "pw=secret1", "label0=0"}).body;
    EXPECT_FALSE(AnswerHasWord(answer, "no"));
    // The login answer's first record holds 12 space-separated fields: city first, the country
    // code at 2 and the Zarns balance at 9.
    const auto fields = AnswerFirstRecord(answer, ' ');
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(fields[0], "Snowdon");
    EXPECT_EQ(fields[2], "1-001");
    EXPECT_EQ(fields[9], "0"); // Zarns

    EXPECT_TRUE(AnswerHasWord(
        client.PostFieldList("/club", {"nick=Bruno", "pw=wrong12", "label0=0"}).body, "no"));
}

// Two rated games, scored 250 and 0, give a game count of 2, a best of 250 and a rating of 250 / 2
// + 2 = 127.
TEST_P(ReadersTest, RecordsRowsAndNumbers) {
    CreateMember("Ann");
    PlayRatedGame("Ann", 250);
    PlayRatedGame("Ann", 0);
    GameClient client = NewClient();

    const std::string record =
        client.PostFieldList("/club", {"nick=Ann", "pw=secret1", "vextabest=0"}).body;
    const auto fields = AnswerFirstRecord(record, ' ');
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], "2");
    EXPECT_EQ(fields[1], "250");
    EXPECT_DOUBLE_EQ(*WireToRating(fields[2]), 250.0 / 2 + 2);
    // The long read takes fields 4 to 7 as whole numbers.
    for (int i : {3, 4, 5, 6}) {
        EXPECT_FALSE(fields[i].empty()) << i;
        EXPECT_EQ(fields[i].find_first_not_of("0123456789"), std::string::npos) << fields[i];
    }

    // One row per member, with 7 columns: nick at 1, country code at 4 and rating at 6, which
    // repeats the 127.
    const auto rows = AnswerRows(client.PostFieldList("/club", {"vextakon=0"}).body);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 7u);
    EXPECT_EQ(rows[0][1], "Ann");
    EXPECT_EQ(rows[0][4], "1-001");
    EXPECT_EQ(*WireToRating(rows[0][6]), 127.0);

    // Posting the member's own rating back gives place 1, since Ann is the only rated member.
    const auto place =
        AnswerLastNumber(client.PostRawText("/club", {{"vextarating", fields[2]}}).body);
    EXPECT_EQ(place, 1);
    EXPECT_EQ(AnswerLastNumber(client.PostRawText("/club", {{"label1", "0"}}).body), 1);
}

// A profile save must carry every field, so the unused ones are sent empty. The about text
// consists entirely of refusal words, yet the read must still be taken as a profile.
TEST_P(ReadersTest, ProfileTextsWithRefusalWordsStillRead) {
    CreateMember("Nora");
    GameClient client = NewClient();
    std::vector<std::pair<std::string, std::string>> save = {
        {"nick", "Nora"},  {"pw", "secret1"}, {"labelinfosave", "0"},
        {"namei", "Nora"}, {"name2", "Snow"}, {"about", "no ok is"}};
    for (const char* name : {"telephone", "emailo", "website", "skype", "ok", "vk", "telegram",
                             "facebook", "twitter", "instagramm", "youtube"})
        save.emplace_back(name, "");
    EXPECT_TRUE(AnswerHasWord(client.PostRawText("/club", save).body, "ok"));
    const std::string answer = client.PostFieldList("/club", {"nick=Nora", "labelinforead=0"}).body;
    EXPECT_FALSE(AnswerHasWord(answer, "no"));
    // The profile answer is split on '~' into 14 fields, with the about text at index 2.
    const auto fields = AnswerFirstRecord(answer, '~');
    ASSERT_EQ(fields.size(), 14u);
    EXPECT_EQ(fields[2], "no ok is");
}

// An entry sent with R10 "#*" is read back with "#" in that column, and the row has ten fields
// starting with the place.
TEST_P(ReadersTest, WorldTopTenAndStatistics) {
    GameClient client = NewClient();
    const auto place = AnswerLastNumber(client
                                            .PostRawText("/wtt", {{"gid", "28"},
                                                                  {"nick", "Bob"},
                                                                  {"city", "Kazan"},
                                                                  {"country", "1-001"},
                                                                  {"score", "1520"},
                                                                  {"R7", "M"},
                                                                  {"R8", "2.2"},
                                                                  {"R9", "#"},
                                                                  {"R10", "#*"}})
                                            .body);
    EXPECT_EQ(place, 1);
    const auto rows = AnswerRows(client.PostFieldList("/wtt", {"gid=28"}).body);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "28", "1520", "Bob", "1-001", "Kazan", "M",
                                                 "2.2", "#", "#"}));
    // rgid asks for the number of stored entries of that game.
    EXPECT_EQ(AnswerLastNumber(client.PostFieldList("/wtt", {"rgid=28"}).body), 1);

    // Statistics writes: "ok" after the last "$" that is not the final byte.
    const std::string written =
        client.PostRawText("/stat", {{"gid", "28"}, {"stat3", "1"}, {"stat4", "Bob"}}).body;
    EXPECT_EQ(written.substr(written.rfind('$') + 1, 2), "ok");
    const auto stats = AnswerRows(client.PostFieldList("/stat", {"gid=28"}).body);
    ASSERT_EQ(stats.size(), 1u);
    // A statistics row has 18 columns; stat3 lands at index 2 and stat4 at index 3.
    ASSERT_EQ(stats[0].size(), 18u);
    EXPECT_EQ(stats[0][2], "1");
    EXPECT_EQ(stats[0][3], "Bob");
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadersTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
