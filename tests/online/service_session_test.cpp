// The service session with a fresh program state against a real HTTP server in the process.

#include "online/service_session.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "platform/http_client.h"
#include "platform/test_http_server.h"
#include "state/program_state.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

std::string Enc(const std::string& plain, std::uint16_t key = kEndpointKey) {
    return CipherEncode(plain, key);
}

QString Plain(std::string_view enciphered, std::uint16_t key = kEndpointKey) {
    return FromAnsi(CipherDecode(enciphered, key));
}

class ServiceSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/paths.txt", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(document, "text/plain");
        });
        server.Start();
    }
    void Serve(const std::string& text) {
        std::lock_guard lock(mutex);
        document = text;
    }
    std::string Address() const { return Enc(server.Url("/paths.txt").toStdString()); }

    TestHttpServer server;
    std::mutex mutex;
    std::string document;
    ProgramState program;
};

TEST_F(ServiceSessionTest, StartsWithTheSettingsAddressesAndItsIdentifier) {
    program.SettingsValues.StatAddress = Enc("http://kept/stat");
    ServiceSession session(program, Address());
    EXPECT_EQ(session.StatAddress(), "http://kept/stat");
    EXPECT_EQ(session.WorldTopTenAddress(), Plain(kWorldTopTenAddressEnc));
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));
    EXPECT_EQ(session.PhotoAddress(), Plain(kPhotoAddressEnc, kClubKey));
    EXPECT_EQ(session.Client().UserAgent(), QString::fromLatin1(kClientIdentifier));
}

TEST_F(ServiceSessionTest, PathListPausesOrMovesTheServices) {
    ServiceSession session(program, Address());
    Settings& s = program.SettingsValues;
    Serve("WTGamesPatt=" + Enc("http://moved/wtt") + "#StatPath=" + Enc("http://moved/stat") +
          "#AccPath=" + Enc("http://moved/club", kClubKey) + "#");
    session.ConsultPathList();
    EXPECT_TRUE(program.WorldTopTenOpen);
    EXPECT_EQ(session.WorldTopTenAddress(), "http://moved/wtt");
    EXPECT_EQ(s.WorldTopTenAddress, Enc("http://moved/wtt"));
    EXPECT_EQ(session.StatAddress(), "http://moved/stat");
    EXPECT_EQ(s.StatAddress, Enc("http://moved/stat"));
    EXPECT_EQ(session.ClubAddress(), "http://moved/club");

    Serve("WTGamesPause WTGamesPatt=x#");
    session.ConsultPathList();
    EXPECT_FALSE(program.WorldTopTenOpen);
    EXPECT_EQ(session.WorldTopTenAddress(), "http://moved/wtt");
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));

    // Empty entries keep the addresses: an empty line 6 would cut the next reading short.
    Serve("WTGamesPatt=#StatPath=#AccPath=#");
    session.ConsultPathList();
    EXPECT_TRUE(program.WorldTopTenOpen);
    EXPECT_EQ(s.WorldTopTenAddress, Enc("http://moved/wtt"));
    EXPECT_EQ(session.WorldTopTenAddress(), "http://moved/wtt");
    EXPECT_EQ(session.StatAddress(), "http://moved/stat");
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));
}

TEST_F(ServiceSessionTest, UnreachablePathListKeepsTheAddressesOpen) {
    ServiceSession session(program, Enc(UnreachableUrl("/paths.txt").toStdString()));
    const Settings before = program.SettingsValues;
    session.ConsultPathList();
    EXPECT_TRUE(program.WorldTopTenOpen);
    EXPECT_EQ(program.SettingsValues.WorldTopTenAddress, before.WorldTopTenAddress);
    EXPECT_EQ(program.SettingsValues.StatAddress, before.StatAddress);
    EXPECT_EQ(session.ClubAddress(), Plain(kClubAddressEnc, kClubKey));
}

TEST_F(ServiceSessionTest, LinksAndNewsComeFromThePathList) {
    ServiceSession session(program, Address());
    Serve("DownLoad_Link_Zentiro=http://files/z.apk#NewsZentiro2.1=Y#first#second#http://n#x#");
    const PathListLinksAndNewsResult r = session.LinksAndNews();
    EXPECT_EQ(r.DownloadLink, "http://files/z.apk");
    EXPECT_TRUE(r.NewsOn);
    EXPECT_EQ(r.NewsText1, "first");
    EXPECT_EQ(r.NewsText2, "second");
    EXPECT_EQ(r.NewsLink, "http://n");
}

} // namespace
