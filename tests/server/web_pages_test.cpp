// The public pages over HTTP on both storage backends: routes and their answers, the safety
// headers, members named in addresses, the language, kept pages dropped by the game's writes,
// conditional requests and photos.
#include "server_fixture.h"
#include "web_pages.h"

#include "core/club.h"
#include "core/statistics.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <thread>

namespace zentiro::test {
namespace {

// Drives the public /web pages over real HTTP against a running test server, once for each storage
// backend. Fixture helpers create members, profiles, World Top Ten entries and statistics through
// the game's own POST routes, or write photo files into the data directory. Fetch then reads a
// page with a fresh httplib client into a Fetched. The tests cover route statuses, safety headers,
// stored texts and nicks, language choice, when kept pages refresh, ETag and HEAD handling, and
// photos. A final test builds Services and WebPages directly to check that edition pages follow
// the served games.
struct Fetched {
    // Stays -1 when the request got no response at all, which no HTTP status can be.
    int status = -1;
    std::string body;
    httplib::Headers headers;

    // A missing header gives an empty string, so a comparison with an expected value fails
    // readably instead of throwing.
    std::string Header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    // Separates an absent header from one that is present but empty, which Header cannot.
    bool Has(const std::string& name) const { return headers.count(name) > 0; }
    // Plain substring search over the raw body; markup around the text has to be part of the
    // searched string when position matters.
    bool Shows(const std::string& text) const { return body.find(text) != std::string::npos; }
};

// Every address under /web/static/ a page or stylesheet names.
std::set<std::string> StaticAddresses(const std::string& text) {
    std::set<std::string> found;
    // The character class stops a match at a quote, query sign or parenthesis, so attribute and
    // url() endings are cut off; the set keeps each asset once.
    const std::regex address("/web/static/[A-Za-z0-9._-]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), address);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// Encodes every byte, unreserved ones too, so the server's query decoding is exercised for each
// character of a nick; for example "Why?" becomes "%57%68%79%3F".
std::string PercentEncoded(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        // High nibble first, then low: byte 0x28 gives '2' then '8'.
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

// Parameterized over backends by the instantiation at the end; Port, NewClient, DataDir, Store and
// the field builders come from ServerTest.
class WebPagesTest : public ServerTest {
protected:
    Fetched Fetch(const std::string& target, const httplib::Headers& headers = {},
                  bool head = false) {
        // A new client per fetch, so no connection state carries from one request to the next.
        httplib::Client client("127.0.0.1", Port());
        // Sends the target byte for byte, so tests can pass broken escapes such as %zz or B%2 and
        // ready-encoded nicks without the client rewriting them.
        client.set_url_encode(false);
        client.set_read_timeout(10);
        // head selects HEAD, used to compare its Content-Length with the GET body size.
        const auto result = head ? client.Head(target, headers) : client.Get(target, headers);
        Fetched fetched;
        // Without a result the Fetched keeps status -1 and an empty body and headers.
        if (result) {
            fetched.status = result->status;
            fetched.body = result->body;
            fetched.headers = result->headers;
        }
        return fetched;
    }

    // Creates an account through /club. Country1 follows the code: "1-001" gives Russia and any
    // other code gives Germany. A failed ASSERT here returns only from this helper, and the
    // calling test goes on.
    void Member(const std::string& nick, const std::string& city = "Kazan",
                const std::string& sex = "M", const std::string& country = "1-001") {
        TZarnUser user;
        user.Nick = nick;
        user.Pw = "secret1";
        user.City = city;
        user.Country2 = country;
        user.Country1 = country == "1-001" ? "Russia" : "Germany";
        user.Sex = sex;
        user.EMail = "me@mail.ru";
        user.DateR = "15.12.2026";
        user.R01 = user.R02 = user.R03 = "xxx";
        // Later helpers such as Profile log in with this same password, so the two must stay in
        // step.
        ASSERT_EQ(NewClient().PostRawText("/club", CreateAccountFields(user)).body, "ok") << nick;
    }

    // Only works for a nick Member created, since it reuses Member's password.
    void Profile(const std::string& nick, const TInfo14& info) {
        ASSERT_EQ(NewClient().PostRawText("/club", SaveInfoFields(nick, "secret1", info)).body,
                  "ok");
    }

    // Posts a World Top Ten entry for edition gid, replacing only the city field that EntryFields
    // filled in.
    void Entry(const std::string& nick, int score, const std::string& gid = "28",
               const std::string& city = "Kazan") {
        Fields fields = EntryFields(nick, score, gid);
        for (auto& [name, value] : fields) {
            if (name == "city")
                value = city;
        }
        const std::string answer = NewClient().PostRawText("/wtt", fields).body;
        // The game answers a stored entry with text starting with '$'; the whole answer is printed
        // on mismatch.
        ASSERT_EQ(answer.front(), '$') << answer;
    }

    // Writes the file straight into the data directory, bypassing the game routes. The temporary
    // stream closes at the end of the statement, so the file is complete before the next fetch.
    void PutPhoto(const std::string& nick, const std::string& bytes) {
        std::ofstream(DataDir() / "photos" / (nick + ".jpg"), std::ios::binary) << bytes;
    }
};

TEST_P(WebPagesTest, RoutesAnswerWithTheirStatus) {
    Member("Bob");
    // Paths match exactly: a trailing slash, a leading zero, a percent-encoded letter or ".."
    // gives 404. The stylesheet has no fixed name, and Bob has no photo. A repeated or badly
    // escaped parameter, or an unknown lang, gives 400, while unrelated parameters such as
    // utm_source are ignored.
    const struct {
        std::string target;
        int status;
        std::string type; // Content-Type, or Location for redirects
    } cases[] = {
        {"/", 302, "/web/"},
        {"/?lang=ru", 302, "/web/?lang=ru"},
        {"/web", 301, "/web/"},
        {"/web/", 200, "text/html; charset=utf-8"},
        {"/web/club", 200, "text/html; charset=utf-8"},
        {"/web/stats", 200, "text/html; charset=utf-8"},
        {"/web/wtt/28", 200, "text/html; charset=utf-8"},
        {"/web/wtt/128", 200, "text/html; charset=utf-8"},
        {"/web/member?nick=Bob", 200, "text/html; charset=utf-8"},
        {"/web/club?utm_source=x&lang=en", 200, "text/html; charset=utf-8"},
        {"/web/wtt/29", 404, "text/html; charset=utf-8"},
        {"/web/wtt/028", 404, "text/html; charset=utf-8"},
        {"/web/wtt/", 404, "text/html; charset=utf-8"},
        {"/web/club/", 404, "text/html; charset=utf-8"},
        {"/web/%63lub", 404, "text/html; charset=utf-8"},
        {"/web/nothing", 404, "text/html; charset=utf-8"},
        {"/web/member", 404, "text/html; charset=utf-8"},
        {"/web/member?nick=Nobody", 404, "text/html; charset=utf-8"},
        {"/web/static/style.css", 404, "text/html; charset=utf-8"},
        {"/web/static/../club", 404, "text/html; charset=utf-8"},
        {"/web/photo?nick=Bob", 404, "text/html; charset=utf-8"},
        {"/web/club?lang=de", 400, "text/html; charset=utf-8"},
        {"/web/club?lang=en&lang=ru", 400, "text/html; charset=utf-8"},
        {"/web/club?lang=%zz", 400, "text/html; charset=utf-8"},
        {"/web/member?nick=Bob&nick=Bob", 400, "text/html; charset=utf-8"},
        {"/web/member?nick=B%2", 400, "text/html; charset=utf-8"},
    };
    for (const auto& c : cases) {
        const Fetched page = Fetch(c.target);
        EXPECT_EQ(page.status, c.status) << c.target;
        // Redirects are checked by their Location, every other answer by its Content-Type.
        EXPECT_EQ(page.Header(c.status / 100 == 3 ? "Location" : "Content-Type"), c.type)
            << c.target;
        // Error answers must still be whole HTML documents, not bare text.
        if (c.status != 200 && c.status / 100 != 3) {
            EXPECT_TRUE(page.Shows("<!DOCTYPE html>")) << c.target;
        }
    }
    // The game's own routes are untouched; a page is never a POST.
    EXPECT_EQ(Fetch("/paths.txt").status, 200);
    EXPECT_EQ(Fetch("/site").status, 200);
    // A POST to the page root must not be served as a page.
    EXPECT_EQ(NewClient().PostBody("/web/", "x=1").status, 404);
}

TEST_P(WebPagesTest, EveryAnswerIsLockedDownAndSetsNoCookie) {
    Member("Bob");
    GameClient session = LoggedIn("Bob");
    // Guards that the cookie rows below really send a session.
    ASSERT_FALSE(session.Cookie().empty());
    const Fetched home = Fetch("/web/");
    std::vector<std::string> targets = {"/",          "/web/",           "/web/club",
                                        "/web/stats", "/web/wtt/28",     "/web/member?nick=Bob",
                                        "/web/x",     "/web/club?lang=x"};
    // Adds every asset the home page names, so stylesheets and pictures get the same header
    // checks.
    for (const std::string& asset : StaticAddresses(home.body))
        targets.push_back(asset);
    // With eight fixed targets this demands at least three assets, so an empty regex match cannot
    // pass the test quietly.
    ASSERT_GT(targets.size(), 10u);
    for (const std::string& target : targets) {
        for (const bool withCookie : {false, true}) {
            httplib::Headers headers;
            if (withCookie)
                headers.emplace("Cookie", session.Cookie());
            const Fetched page = Fetch(target, headers);
            const std::string policy = page.Header("Content-Security-Policy");
            EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << target;
            EXPECT_NE(policy.find("script-src 'none'"), std::string::npos) << target;
            // Rejected anywhere in the policy, whichever directive it would relax.
            EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << target;
            EXPECT_EQ(page.Header("X-Content-Type-Options"), "nosniff") << target;
            EXPECT_EQ(page.Header("Referrer-Policy"), "no-referrer") << target;
            EXPECT_FALSE(page.Has("Set-Cookie")) << target;
        }
        // The member's own session changes nothing a page shows.
        httplib::Headers headers = {{"Cookie", session.Cookie()}};
        // The same body with and without the login cookie proves the pages do not vary by viewer.
        EXPECT_EQ(Fetch(target, headers).body, Fetch(target).body) << target;
    }
    // Pages carry no script and no inline style for the policy to refuse.
    for (const char* target : {"/web/", "/web/club", "/web/stats", "/web/member?nick=Bob"}) {
        const std::string body = Fetch(target).body;
        EXPECT_EQ(body.find("<script"), std::string::npos) << target;
        EXPECT_EQ(body.find(" style="), std::string::npos) << target;
        EXPECT_EQ(body.find("<style"), std::string::npos) << target;
    }
}

TEST_P(WebPagesTest, PagesShowWhatTheGameStored) {
    const std::string kazan = "\xCA\xE0\xE7\xE0\xED\xFC"; // Windows-1251
    Member("Ann", kazan, "W");
    Member("Boris", "Moscow", "M", "1-016");
    Member("Quiet");
    PlayRatedGame("Ann", 300);
    PlayRatedGame("Boris", 900);
    // Cid goes to edition 28 by default, and Dee goes to 128, which keeps Dee off the edition 28
    // page below.
    Entry("Cid", 1520);
    Entry("\xC8\xE2\xE0\xED", 2000, "28", "\xD1\xE0\xEC\xE0\xF0\xE0"); // Иван from Самара
    Entry("Dee", 640, "128");
    GameClient stat = NewClient();
    // Two starts, only the first flagged true, give the counts of 2 starts and 1 unique start
    // checked below.
    ASSERT_EQ(stat.PostRawText("/stat", StatStartupFields(GameId, true)).body, "$ok#");
    ASSERT_EQ(stat.PostRawText("/stat", StatStartupFields(GameId, false)).body, "$ok#");
    // A score of 1234 falls into the ">=1000" chart bar with 1 game.
    ASSERT_EQ(stat.PostRawText("/stat", StatScoreRangeFields(GameId, 1234)).body, "$ok#");
    ASSERT_EQ(stat.PostRawText("/stat", StatLikeFields(GameId, "Boris")).body, "$ok#");

    const Fetched club = Fetch("/web/club");
    // Ranked by rating: Boris (901) above Ann (301); members without rated games are counted.
    const auto boris = club.body.find(">Boris</a>");
    const auto ann = club.body.find(">Ann</a>");
    ASSERT_NE(boris, std::string::npos) << club.body;
    ASSERT_NE(ann, std::string::npos);
    EXPECT_LT(boris, ann);
    EXPECT_FALSE(club.Shows(">Quiet</a>"));
    EXPECT_TRUE(club.Shows("Казань"));
    EXPECT_TRUE(club.Shows("901.000"));
    EXPECT_TRUE(club.Shows("Club members: <strong>3</strong>"));
    // Boris's country code "1-016" shows up as the flag classes fc1 and fe16.
    EXPECT_TRUE(club.Shows("class=\"flag fc1 fe16\""));

    const Fetched world = Fetch("/web/wtt/28");
    // Sorted by score: 2000 comes before 1520.
    EXPECT_LT(world.body.find("Иван"), world.body.find("Cid"));
    EXPECT_TRUE(world.Shows("Самара"));
    EXPECT_TRUE(world.Shows("2,000"));
    EXPECT_FALSE(world.Shows("Dee"));
    // Counts only edition 28's two entries; Dee's edition 128 entry is left out.
    EXPECT_TRUE(world.Shows("All games: <strong>2</strong>"));
    EXPECT_TRUE(Fetch("/web/wtt/128").Shows("Dee"));

    const Fetched member = Fetch("/web/member?nick=Ann");
    EXPECT_TRUE(member.Shows("Казань"));
    EXPECT_TRUE(member.Shows("<dd>301.000</dd>"));
    EXPECT_TRUE(member.Shows("<dd>300</dd>"));
    EXPECT_TRUE(member.Shows("GAcNoF.")); // no photo: the woman's placeholder

    const Fetched stats = Fetch("/web/stats");
    EXPECT_TRUE(stats.Shows("Number of starts</dt><dd>2</dd>"));
    EXPECT_TRUE(stats.Shows("Number of unique starts</dt><dd>1</dd>"));
    EXPECT_TRUE(stats.Shows("Likes</dt><dd>1</dd>"));
    EXPECT_TRUE(stats.Shows("<svg class=\"chart\""));
    EXPECT_TRUE(stats.Shows("<title>&gt;=1000: 1 games</title>"));

    // The home page gathers both editions' entries and the club's members.
    const Fetched home = Fetch("/web/");
    EXPECT_TRUE(home.Shows("Иван"));
    EXPECT_TRUE(home.Shows("Dee"));
    EXPECT_TRUE(home.Shows(">Boris</a>"));
}

TEST_P(WebPagesTest, ProfileTextsStayTextAndOnlyWebAddressesLink) {
    Member("Eve");
    TInfo14 info;
    info.Name1 = "<b>Eve</b>";
    info.About = "<script>alert(1)</script>";
    info.Telephone = "+7 900 000";
    info.EMailO = "eve@mail.ru";
    info.WebSite = "https://example.org/eve?a=1&b=2";
    info.OK = "javascript:alert(1)";
    info.VK = "\"><img src=x onerror=alert(1)>";
    info.FaceBook = "data:text/html,x";
    // Fifty letters with no break must show intact, not cut off.
    info.YouTube = std::string(50, 'W');
    Profile("Eve", info);

    const Fetched page = Fetch("/web/member?nick=Eve");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.Shows("&lt;b&gt;Eve&lt;/b&gt;"));
    EXPECT_TRUE(page.Shows("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(page.Shows("<a href=\"https://example.org/eve?a=1&amp;b=2\" "
                           "rel=\"nofollow noopener\">"));
    EXPECT_TRUE(page.Shows("javascript:alert(1)"));
    EXPECT_FALSE(page.Shows("href=\"javascript"));
    EXPECT_FALSE(page.Shows("href=\"data:"));
    EXPECT_TRUE(page.Shows("\"&gt;&lt;img src=x onerror=alert(1)&gt;"));
    EXPECT_FALSE(page.Shows("<img src=x"));
    EXPECT_FALSE(page.Shows("<script"));
    EXPECT_TRUE(page.Shows(info.YouTube));
    // Direct contacts stay within the game's club.
    EXPECT_FALSE(page.Shows("900 000"));
    EXPECT_FALSE(page.Shows("eve@mail.ru"));
}

TEST_P(WebPagesTest, MembersAreNamedByTheirNickInTheQuery) {
    // Nicks are Latin letters, digits and ! ( ) , - . ? @ _ : each must reach its page.
    const std::string nicks[] = {"R(a)in!", "a@b,c_d-e.", "Why?", "..", "Bob"};
    for (const std::string& nick : nicks)
        Member(nick);
    for (const std::string& nick : nicks) {
        // Fully percent-encoded, so the server's decoding is tested for every character of the
        // nick.
        const Fetched page = Fetch("/web/member?nick=" + PercentEncoded(nick));
        EXPECT_EQ(page.status, 200) << nick;
        // The nick must show in the page heading as sent, with none of its punctuation escaped.
        EXPECT_TRUE(page.Shows("<span>" + nick + "</span></h1>")) << nick;
    }
    // Unreserved characters need no escape.
    EXPECT_EQ(Fetch("/web/member?nick=a@b,c_d-e.").status, 200);
    EXPECT_EQ(Fetch("/web/member?nick=..").status, 200);
    // The club page links each member with the nick escaped for the query.
    PlayRatedGame("R(a)in!", 100);
    PlayRatedGame("Why?", 90);
    const Fetched club = Fetch("/web/club");
    EXPECT_TRUE(club.Shows("href=\"/web/member?nick=R%28a%29in%21\"")) << club.body;
    EXPECT_TRUE(club.Shows("href=\"/web/member?nick=Why%3F\""));

    // Exact nicks only; names no member can have find nothing, like names nobody has.
    const Fetched missing = Fetch("/web/member?nick=Nobody");
    EXPECT_EQ(missing.status, 404);
    // The 404 page does not echo the requested name back.
    EXPECT_FALSE(missing.Shows("Nobody"));
    for (const std::string target : {
             "/web/member?nick=bob",                      // letter case
             "/web/member?nick=%D0%98%D0%B2%D0%B0%D0%BD", // Cyrillic (UTF-8): nicks are Latin
             "/web/member?nick=%C8%E2",                   // Windows-1251 bytes: not UTF-8
             "/web/member?nick=Bob%00",                   // a byte no nick has
             "/web/member?nick=B+ob",                     // "+" is no blank here
             "/web/member?nick=",                         //
             "/web/member?nick=ThirteenChars",            // longer than a nick may be
         }) {
        const Fetched page = Fetch(target);
        EXPECT_EQ(page.status, 404) << target;
        // Every failed lookup returns a body identical to the 404 for an unknown nick, so the
        // answer never shows why a name was refused.
        EXPECT_EQ(page.body, missing.body) << target;
    }
}

TEST_P(WebPagesTest, LanguageFromTheBrowserOrTheSwitch) {
    Member("Bob");
    const Fetched russian = Fetch("/web/club", {{"Accept-Language", "ru-RU,ru;q=0.9,en;q=0.8"}});
    EXPECT_TRUE(russian.Shows("<html lang=\"ru\">"));
    EXPECT_TRUE(russian.Shows("Членов клуба:"));
    EXPECT_EQ(russian.Header("Content-Language"), "ru");
    // Vary is sent when the header chose the language; a lang parameter instead drops it, as
    // checked below.
    EXPECT_EQ(russian.Header("Vary"), "Accept-Language");
    // Links keep following the browser; the switch names both languages.
    EXPECT_TRUE(russian.Shows("href=\"/web/stats\""));
    EXPECT_TRUE(russian.Shows("href=\"/web/club?lang=en\""));
    EXPECT_TRUE(russian.Shows("href=\"/web/club?lang=ru\""));

    const Fetched english = Fetch("/web/club", {{"Accept-Language", "en-GB,en;q=0.9"}});
    EXPECT_TRUE(english.Shows("<html lang=\"en\">"));
    EXPECT_TRUE(english.Shows("Club members:"));
    EXPECT_EQ(Fetch("/web/club").body, english.body); // no header: English

    // A chosen language wins over the browser's and stays in every link.
    const Fetched chosen = Fetch("/web/member?nick=Bob&lang=ru", {{"Accept-Language", "en"}});
    EXPECT_TRUE(chosen.Shows("<html lang=\"ru\">"));
    EXPECT_FALSE(chosen.Has("Vary"));
    EXPECT_TRUE(chosen.Shows("href=\"/web/stats?lang=ru\""));
    // The second parameter is joined with &amp; because it sits inside an attribute.
    EXPECT_TRUE(chosen.Shows("href=\"/web/member?nick=Bob&amp;lang=en\""));
    // Differs from the browser-chosen Russian page, because here every link carries lang=ru.
    EXPECT_NE(chosen.body, Fetch("/web/member?nick=Bob", {{"Accept-Language", "ru"}}).body);
}

TEST_P(WebPagesTest, KeptPagesAreDroppedWhenTheGameWrites) {
    Member("Ann");
    Member("Bob");
    const struct {
        const char* what;
        std::string target;
        std::function<void()> change;
        std::string shows;
    } cases[] = {
        {"rated game", "/web/club", [&] { PlayRatedGame("Ann", 500); }, ">Ann</a>"},
        {"rated game", "/web/member?nick=Ann", [&] { PlayRatedGame("Ann", 700); }, "<dd>700</dd>"},
        {"rated game", "/web/", [&] { PlayRatedGame("Bob", 2000); }, ">Bob</a>"},
        {"account", "/web/club", [&] { Member("Cid"); }, "Club members: <strong>3</strong>"},
        {"account", "/web/member?nick=Dee", [&] { Member("Dee"); }, "<span>Dee</span></h1>"},
        {"profile", "/web/member?nick=Bob",
         [&] {
             TInfo14 info;
             info.About = "Plays at night";
             Profile("Bob", info);
         },
         "Plays at night"},
        {"entry", "/web/wtt/28", [&] { Entry("Eve", 4321); }, "4,321"},
        {"entry", "/web/", [&] { Entry("Fay", 999, "128"); }, "Fay"},
        {"start", "/web/stats",
         [&] { NewClient().PostRawText("/stat", StatStartupFields(GameId, true)); },
         "Number of starts</dt><dd>1</dd>"},
        {"like", "/web/stats",
         [&] { NewClient().PostRawText("/stat", StatLikeFields(GameId, "Gil")); }, "Gil"},
        {"photo", "/web/member?nick=Ann", [&] { PutPhoto("Ann", EncodeJpeg(200, 250)); },
         "/web/photo?nick=Ann&amp;v="},
    };
    // Each case needs its target to lack the text first, so change alone must make it appear;
    // Dee's page is a 404 until the account exists.
    for (const auto& c : cases) {
        const Fetched before = Fetch(c.target);
        EXPECT_FALSE(before.Shows(c.shows)) << c.what << " " << c.target;
        // Two fetches with nothing changed in between must give the same ETag, so the page is
        // stable until a write.
        EXPECT_EQ(Fetch(c.target).Header("ETag"), before.Header("ETag")) << c.target;
        c.change();
        const Fetched after = Fetch(c.target);
        EXPECT_TRUE(after.Shows(c.shows)) << c.what << " " << c.target;
        // Besides the new text, the body as a whole must differ from the one kept before the
        // change.
        EXPECT_NE(after.body, before.body) << c.what << " " << c.target;
    }
}

TEST_P(WebPagesTest, PagesAnswerFromMemory) {
    Entry("Bob", 700);
    const Fetched first = Fetch("/web/wtt/28");
    ASSERT_TRUE(first.Shows("Bob"));
    // Changed behind the services' back: only a write of the game drops the kept page.
    ASSERT_EQ(QueryNumber(Store().Location(),
                          "UPDATE wtt_entries SET nick = 'Zed' WHERE nick = 'Bob' RETURNING 1"),
              1);
    // Also on PostgreSQL: other processes' writes arrive as notices, a change with none
    // does not.
    EXPECT_EQ(Fetch("/web/wtt/28").body, first.body);
    // Any write of the game through the services drops the kept page, so it is rebuilt and shows
    // the direct change as well.
    Entry("Cid", 100);
    EXPECT_TRUE(Fetch("/web/wtt/28").Shows("Zed"));
}

TEST_P(WebPagesTest, ConditionalAndHeadRequests) {
    Member("Bob");
    for (const char* target : {"/web/", "/web/club", "/web/member?nick=Bob"}) {
        const Fetched page = Fetch(target);
        const std::string tag = page.Header("ETag");
        ASSERT_FALSE(tag.empty()) << target;
        // Browsers must revalidate each page with its ETag before reusing it.
        EXPECT_EQ(page.Header("Cache-Control"), "no-cache");
        const Fetched same = Fetch(target, {{"If-None-Match", tag}});
        EXPECT_EQ(same.status, 304) << target;
        EXPECT_TRUE(same.body.empty());
        EXPECT_EQ(same.Header("ETag"), tag);
        // A 304 carries no body, so it must not announce a length either.
        EXPECT_FALSE(same.Has("Content-Length"));
        // A list matches if any tag does, and a W/ weak prefix still counts as a match.
        EXPECT_EQ(Fetch(target, {{"If-None-Match", "\"other\", W/" + tag}}).status, 304);
        EXPECT_EQ(Fetch(target, {{"If-None-Match", "\"other\""}}).status, 200);
        const Fetched head = Fetch(target, {}, true);
        EXPECT_EQ(head.status, 200);
        EXPECT_TRUE(head.body.empty());
        // HEAD reports the length the GET body has, without sending that body.
        EXPECT_EQ(head.Header("Content-Length"), std::to_string(page.body.size()));
    }
    // Pictures and the stylesheet are named by their contents and kept for good; everything the
    // stylesheet names is there.
    const Fetched home = Fetch("/web/");
    std::set<std::string> assets = StaticAddresses(home.body);
    // Asset names are derived from their contents, so the stylesheet is found by the "/style."
    // part of its name.
    const std::string style = *std::find_if(assets.begin(), assets.end(), [](const auto& a) {
        return a.find("/style.") != std::string::npos;
    });
    const Fetched css = Fetch(style);
    EXPECT_EQ(css.Header("Content-Type"), "text/css; charset=utf-8");
    // Assets that only the stylesheet names, such as pictures it uses, are added to the check as
    // well.
    for (const std::string& asset : StaticAddresses(css.body))
        assets.insert(asset);
    EXPECT_GE(assets.size(), 15u);
    for (const std::string& asset : assets) {
        const Fetched file = Fetch(asset);
        EXPECT_EQ(file.status, 200) << asset;
        // 31536000 seconds is 365 days; the name changes when the contents change, so this long
        // caching does no harm.
        EXPECT_EQ(file.Header("Cache-Control"), "public, max-age=31536000, immutable") << asset;
        EXPECT_FALSE(file.body.empty()) << asset;
        EXPECT_EQ(Fetch(asset, {{"If-None-Match", file.Header("ETag")}}).status, 304) << asset;
    }
}

TEST_P(WebPagesTest, PhotosOnlyWhenTheStoreHoldsAValidOne) {
    Member("Ann", "Kazan", "W");
    Member("Bob");
    const std::string photo = EncodeJpeg(200, 250);
    PutPhoto("Ann", photo);
    // A file that is not a JPEG counts as no photo, and the member page falls back to the
    // placeholder.
    PutPhoto("Bob", "not a picture");

    const Fetched ann = Fetch("/web/member?nick=Ann");
    std::smatch found;
    // The v value in the photo link is a lowercase hex version of the photo.
    ASSERT_TRUE(
        std::regex_search(ann.body, found, std::regex("/web/photo\\?nick=Ann&amp;v=([0-9a-f]+)")))
        << ann.body;
    const std::string version = found[1];
    const Fetched image = Fetch("/web/photo?nick=Ann&v=" + version);
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.Header("Content-Type"), "image/jpeg");
    EXPECT_EQ(image.Header("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(image.body, photo);
    // An old address still gets the photo, but not for good.
    const Fetched stale = Fetch("/web/photo?nick=Ann&v=0123");
    EXPECT_EQ(stale.body, photo);
    EXPECT_EQ(stale.Header("Cache-Control"), "no-cache");

    const Fetched bob = Fetch("/web/member?nick=Bob");
    EXPECT_FALSE(bob.Shows("/web/photo?"));
    EXPECT_TRUE(bob.Shows("GAcNoM."));
    EXPECT_EQ(Fetch("/web/photo?nick=Bob").status, 404);
    // A decodable 100 by 100 JPEG is refused too, while Ann's 200 by 250 one is accepted.
    PutPhoto("Bob", EncodeJpeg(100, 100));
    EXPECT_FALSE(Fetch("/web/member?nick=Bob").Shows("/web/photo?"));
    EXPECT_EQ(Fetch("/web/photo?nick=Bob").status, 404);

    // A new photo gets a new address.
    PutPhoto("Ann", EncodeJpeg(200, 250) + std::string(16, '\0'));
    const Fetched again = Fetch("/web/member?nick=Ann");
    EXPECT_TRUE(again.Shows("/web/photo?nick=Ann&amp;v="));
    EXPECT_FALSE(again.Shows(version));
}

// The World Top Ten pages follow the editions the server serves: a known one by its name, any
// other by its number, each once; an edition not served has no page.
TEST(WebPagesEditions, FollowTheServedGames) {
    TestStore store(Backend::Sqlite);
    ServiceOptions options = store.Options();
    // Edition 7 is listed twice, so the link count below shows duplicates are merged.
    options.guard.servedGames = {7, 28, 7};
    Services services(options);
    WebPages pages(services);
    const auto get = [&](const std::string& path) {
        HttpRequest request;
        request.method = "GET";
        // Target and path are the same because there is no query string.
        request.target = request.path = path;
        request.peer = "127.0.0.1";
        // Answer returns an empty result when WebPages does not take the request, which the
        // ASSERT_TRUE below rules out.
        return pages.Answer(request);
    };
    const struct {
        std::string path;
        int status;
    } cases[] = {{"/web/wtt/7", 200}, {"/web/wtt/28", 200}, {"/web/wtt/128", 404}};
    for (const auto& c : cases) {
        const auto answer = get(c.path);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path;
    }
    const std::string page = get("/web/wtt/7")->body;
    // An edition without a known name is titled by its number.
    EXPECT_NE(page.find("<span>Edition 7</span>"), std::string::npos) << page;
    EXPECT_EQ(page.find("/web/wtt/128"), std::string::npos);
    std::size_t links = 0;
    for (std::size_t at = page.find("href=\"/web/wtt/7\""); at != std::string::npos;
         at = page.find("href=\"/web/wtt/7\"", at + 1))
        ++links;
    // Two links means the menu link plus one edition link; without merging, the repeated 7 would
    // give three.
    EXPECT_EQ(links, 2u) << "the menu and one edition link";
    const std::string main = get("/web/")->body;
    EXPECT_NE(main.find("/web/wtt/7"), std::string::npos);
    EXPECT_EQ(main.find("/web/wtt/128"), std::string::npos);
}

// Runs every WebPagesTest once for each backend from AllBackends, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, WebPagesTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
