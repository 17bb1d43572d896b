/*
 * Checks the path-list lookups against a document served from a local server at an address
 * enciphered with kEndpointKey. Each case serves a document and then runs every lookup, which
 * fetches it again each time, covering the pause marker, the first-wins rule for keys, separators,
 * the news fields and damaged UTF-8. An address that is unreachable, refused with an error status
 * or not enciphered at all must give the same fallbacks as a document that holds no known key.
 */
#include "online/path_list.h"

#include "build_settings_plain.h"
#include "core/cipher.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

namespace {

// The value each lookup should return for one served document.
struct Expected {
    QString worldTopTen;
    QString stat;
    QString club;
    QString download;
    QString store;
    bool newsOn = false;
    QString news1;
    QString news2;
    QString newsLink;
};

struct DocumentCase {
    const char* name;
    QByteArray document; // UTF-8 bytes as served
    Expected expected;
};

// The World Top Ten lookup falls back to "old"; every other lookup falls back to empty, with the
// news off.
const Expected Fallback{QStringLiteral("old"), {}, {}, {}, {}, false, {}, {}, {}};

std::vector<DocumentCase> DocumentCases() {
    // As these cases show, a key is followed by any one separator character, its value runs to the
    // next '#' or the end, and the first occurrence of a key wins. The news key is followed by a Y
    // or N flag and then the two texts and the link, so a shorter document fills only the fields
    // that are present. Invalid UTF-8 anywhere turns the whole document into the fallbacks.
    return {
        {"pause beats an address",
         "WTGamesPatt=Wnew#\r\nStatPath=S1#\r\nWTGamesPause\r\nAccPath=C1#",
         {"pause", "S1", "C1", {}, {}, false, {}, {}, {}}},
        {"address without pause", "x WTGamesPatt:W2# y", {"W2", {}, {}, {}, {}, false, {}, {}, {}}},
        {"nothing known", "hello#world", Fallback},
        {"key twice, first wins",
         "StatPath=first#StatPath=second#AccPath=a#AccPath=b#",
         {"old", "first", "a", {}, {}, false, {}, {}, {}}},
        {"empty value and any separator",
         "StatPath=#AccPath abc#",
         {"old", {}, "abc", {}, {}, false, {}, {}, {}}},
        {"value runs to the end", "AccPath=tail", {"old", {}, "tail", {}, {}, false, {}, {}, {}}},
        {"links and news with Y",
         "DownLoad_Link_Zentiro=http://h/z.apk#\nGoogle_Play_Link_Zentiro=http://store/z#\n"
         "NewsZentiro2.1=Y#\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xbe\xd1\x81\xd1\x82\xd0\xb8#Second "
         "line#http://h/news#unused#",
         {"old",
          {},
          {},
          "http://h/z.apk",
          "http://store/z",
          true,
          QStringLiteral(u"Новости"),
          "Second line",
          "http://h/news"}},
        {"news without Y",
         "NewsZentiro2.1=N#One#Two#http://l#x#",
         {"old", {}, {}, {}, {}, false, "One", "Two", "http://l"}},
        {"news with Y and no link",
         "NewsZentiro2.1=Y#One#Two##x#",
         {"old", {}, {}, {}, {}, true, "One", "Two", {}}},
        {"news cut short", "NewsZentiro2.1=Y#Only", {"old", {}, {}, {}, {}, true, "Only", {}, {}}},
        {"damaged text", "StatPath=S#\xff\xfe", Fallback},
    };
}

class PathListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lock is needed because Serve swaps the document from the test thread while this
        // handler runs on the server's thread.
        server.Get("/paths.txt", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(document.toStdString(), "text/plain; charset=utf-8");
        });
        // The error status comes with a body full of known keys, so the test shows that a refused
        // answer's body is never read.
        server.Get("/gone.txt", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("StatPath=S#AccPath=C#WTGamesPatt=W#", "text/plain");
        });
        server.Start();
    }

    void Serve(const QByteArray& text) {
        std::lock_guard lock(mutex);
        document = text;
    }

    static void ExpectLookups(const std::string& address, const Expected& e,
                              const std::string& label) {
        SCOPED_TRACE(label);
        EXPECT_EQ(PathListWorldTopTen(address), e.worldTopTen);
        EXPECT_EQ(PathListStat(address), e.stat);
        EXPECT_EQ(PathListClub(address), e.club);
        const PathListLinksAndNewsResult links = PathListLinksAndNews(address);
        EXPECT_EQ(links.DownloadLink, e.download);
        EXPECT_EQ(links.StoreLink, e.store);
        EXPECT_EQ(links.NewsOn, e.newsOn);
        EXPECT_EQ(links.NewsText1, e.news1);
        EXPECT_EQ(links.NewsText2, e.news2);
        EXPECT_EQ(links.NewsLink, e.newsLink);
    }

    TestHttpServer server;
    std::mutex mutex;
    QByteArray document;
};

TEST_F(PathListTest, LookupsReadServedDocuments) {
    const std::string address = Enciphered(server.Url("/paths.txt"), kEndpointKey);
    for (const DocumentCase& c : DocumentCases()) {
        Serve(c.document);
        ExpectLookups(address, c.expected, c.name);
    }
}

// The second lookup must see the newly served value, which proves nothing is kept between lookups.
TEST_F(PathListTest, EveryLookupFetchesAnew) {
    const std::string address = Enciphered(server.Url("/paths.txt"), kEndpointKey);
    Serve("StatPath=one#");
    EXPECT_EQ(PathListStat(address), "one");
    Serve("StatPath=two#");
    EXPECT_EQ(PathListStat(address), "two");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/paths.txt");
}

TEST_F(PathListTest, UnreachableOrRefusedDocumentGivesTheFallbacks) {
    ExpectLookups(Enciphered(UnreachableUrl("/paths.txt"), kEndpointKey), Fallback, "unreachable");
    ExpectLookups(Enciphered(server.Url("/gone.txt"), kEndpointKey), Fallback, "error status");
    ExpectLookups("garbled address", Fallback, "garbled address");
}

} // namespace
