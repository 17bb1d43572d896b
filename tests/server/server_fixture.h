#pragma once
// A fresh server on an ephemeral loopback port per test, and a small client that speaks the
// game's two body forms and keeps its session cookie like the game's HTTP client does.

#include "http_server.h"
#include "services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zentiro::test {

struct Answer {
    int status = 0;
    std::string body;
};

class GameClient {
public:
    explicit GameClient(int port) : port_(port) {}

    // Field-list form: UTF-8 entries "name=value", percent-encoded.
    Answer PostFieldList(const std::string& path, const std::vector<std::string>& entries);
    // Raw-text form: Windows-1251 values with "&", "=", "+", "%" escaped.
    Answer PostRawText(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& fields);
    Answer PostBody(const std::string& path, const std::string& body);
    Answer Get(const std::string& path);

    const std::string& Cookie() const { return cookie_; }

private:
    int port_;
    std::string cookie_;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GameClient NewClient() const { return GameClient(port_); }
    Services& Service() { return *services_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }

    // Creates a member through the club (the way the account window does).
    void CreateMember(const std::string& nick, const std::string& pw = "secret1",
                      const std::string& city = "Kazan");
    // A client logged in as nick (the session cookie is kept).
    GameClient LoggedIn(const std::string& nick, const std::string& pw = "secret1");
    std::int64_t Balance(const std::string& nick);
    // Plays one rated game of the member the way the course of a game does: start, end.
    void PlayRatedGame(const std::string& nick, int score, const std::string& pw = "secret1");

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace zentiro::test
