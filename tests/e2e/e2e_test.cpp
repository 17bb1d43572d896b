// The game's path list lookups, HTTP client, body forms and answer readers against the real
// reference server, started as its own process on a free loopback port.

#include "reference_server.h"

#include "build_settings.h"
#include "core/answers.h"
#include "core/cipher.h"
#include "online/path_list.h"
#include "platform/ansi_text.h"
#include "platform/http_client.h"
#include "support/account_fields.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The path list is one document: a heading line, enciphered entries moving the club and World Top
// Ten addresses, a download link and a news entry. Each lookup reads it back through the running
// server.
TEST_F(ReferenceServer, PathListMovesAddressesAndDeliversLinksAndNews) {
    const QString club = QStringLiteral("http://club.example.org/club");
    const QString wtt = QStringLiteral("http://wtt.example.org/wtt");
    QByteArray doc = "Moved services\n" + EncipherEntry("AccPath", club) + "\n" +
                     EncipherEntry("WTGamesPatt", wtt) + "\n" +
                     "DownLoad_Link_Zentiro=http://files.example.org/Zentiro.apk#\n"
                     "NewsZentiro2.1=Y#Новая версия!#Second line#http://news.example.org#x#\n";
    WritePathList(doc);

    // The club and World Top Ten lookups return their values still enciphered, so each is
    // deciphered with its own key before it is compared: kClubKey for the club, kEndpointKey for
    // the World Top Ten.
    QString clubValue = PathListClub(PathListAddress());
    EXPECT_EQ(FromAnsi(CipherDecode(ToAnsi(clubValue), kClubKey)), club);
    QString wttValue = PathListWorldTopTen(PathListAddress());
    EXPECT_EQ(FromAnsi(CipherDecode(ToAnsi(wttValue), kEndpointKey)), wtt);
    // No StatPath entry was written, so the statistics lookup gives an empty string.
    EXPECT_EQ(PathListStat(PathListAddress()), QString());

    // The news entry is split at "#": "Y" turns the news on, then come two text lines and the
    // link. No store link entry exists, so StoreLink stays empty.
    PathListLinksAndNewsResult news = PathListLinksAndNews(PathListAddress());
    EXPECT_EQ(news.DownloadLink, "http://files.example.org/Zentiro.apk");
    EXPECT_EQ(news.StoreLink, QString());
    EXPECT_TRUE(news.NewsOn);
    EXPECT_EQ(news.NewsText1, QString::fromUtf8("Новая версия!"));
    EXPECT_EQ(news.NewsText2, "Second line");
    EXPECT_EQ(news.NewsLink, "http://news.example.org");

    // The operator pauses the World Top Ten while the server runs.
    WritePathList(doc + "WTGamesPause\n");
    // Appending the pause line alone turns the World Top Ten answer into "pause" instead of the
    // address.
    EXPECT_EQ(PathListWorldTopTen(PathListAddress()), "pause");
}

TEST_F(ReferenceServer, StoppedServerLeavesEveryAddressAsItWas) {
    // The address is taken before Stop, so the lookups go to a port where nothing listens. The
    // World Top Ten lookup then falls back to "old", the others to empty, and the news stays off.
    std::string address = PathListAddress();
    Stop();
    EXPECT_EQ(PathListWorldTopTen(address), "old");
    EXPECT_EQ(PathListStat(address), QString());
    EXPECT_EQ(PathListClub(address), QString());
    EXPECT_FALSE(PathListLinksAndNews(address).NewsOn);
}

TEST_F(ReferenceServer, ClubAccountOverTheGamesClientAndReaders) {
    HttpClient client;
    client.SetUserAgent(QString::fromLatin1(kClientIdentifier));
    client.SetContentType(QStringLiteral("application/x-www-form-urlencoded"));
    const QString club = base + QStringLiteral("/club");
    // The answer readers work on std::string, so each body is converted first.
    auto text = [](const HttpResult& r) { return r.body.toStdString(); };

    // A city with "no" inside must not read as a refusal.
    using zentiro::test::With;
    // The account's city is set to Snowdon, which holds "no", before JoinRawText turns the fields
    // into the form body.
    std::string create =
        JoinRawText(With(With(zentiro::test::AccountFields("Bruno", "M"), "city", "Snowdon"),
                         "email", "bruno@nomail.org"));
    HttpResult created = client.Post(club, QByteArray::fromStdString(create));
    ASSERT_TRUE(created.ok) << created.error.toStdString();
    EXPECT_TRUE(AnswerHasWord(text(created), "ok"));
    // "is" marks a taken nick, so a fresh account must not carry it.
    EXPECT_FALSE(AnswerHasWord(text(created), "is"));

    // Posting the same body again hits the now taken nick.
    HttpResult again = client.Post(club, QByteArray::fromStdString(create));
    EXPECT_TRUE(AnswerHasWord(text(again), "is"));

    HttpResult login = client.Post(
        club, QByteArray::fromStdString(EncodeFieldList({"nick=Bruno", "pw=secret1", "label0=0"})));
    ASSERT_TRUE(login.ok);
    ASSERT_FALSE(AnswerHasWord(text(login), "no")) << text(login);
    std::vector<std::string> fields = AnswerFirstRecord(text(login), ' ');
    // At least 12 blank-separated fields are required before the ones below are indexed.
    ASSERT_GE(fields.size(), 12u);
    EXPECT_EQ(fields[0], "Snowdon");
    EXPECT_EQ(fields[2], "1-001");
    EXPECT_EQ(fields[4], "bruno@nomail.org");

    // The balance is read with the session cookie the client kept from the login.
    HttpResult zarns = client.Post(
        club, QByteArray::fromStdString(EncodeFieldList({"nick=Bruno", "labelzarnread=0"})));
    ASSERT_FALSE(AnswerHasWord(text(zarns), "no")) << text(zarns);
    // With '\0' as separator the whole first record is expected as one field, the balance, which
    // is 0 for a new account.
    std::vector<std::string> balance = AnswerFirstRecord(text(zarns), '\0');
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0], "0");

    // A second client shares no cookie with the first, and its wrong password is refused with
    // "no".
    HttpClient stranger;
    HttpResult wrong = stranger.Post(
        club, QByteArray::fromStdString(EncodeFieldList({"nick=Bruno", "pw=guess", "label0=0"})));
    EXPECT_TRUE(AnswerHasWord(text(wrong), "no"));
}

} // namespace
