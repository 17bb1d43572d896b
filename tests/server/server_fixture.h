#pragma once
// A fresh server on an ephemeral loopback port per test, on each storage backend, and a small
// client that speaks the game's two body forms and keeps its session cookie like the game's
// HTTP client does.

#include "http_server.h"
#include "pg_cluster.h"
#include "services.h"
#include "support/account_fields.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
    // The same session sent to another server process.
    void SetPort(int port) { port_ = port; }

private:
    int port_;
    std::string cookie_;
};

enum class Backend { Sqlite, Postgres };

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
inline auto AllBackends() {
    return ::testing::Values(Backend::Sqlite, Backend::Postgres);
}

// Where one test keeps its data: a fresh folder, and on PostgreSQL a fresh database as well.
class TestStore {
public:
    explicit TestStore(Backend backend);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // False for PostgreSQL when it is not installed: the test skips.
    bool Available() const { return backend_ == Backend::Sqlite || database_ != nullptr; }
    Backend Kind() const { return backend_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    // The SQLite file, or the PostgreSQL URI.
    std::string Location() const;
    // The PostgreSQL database's name in the test cluster; empty on SQLite.
    std::string DatabaseName() const { return database_ ? database_->Name() : std::string(); }
    ServiceOptions Options(int passwordIterations = 1000) const;
    // --data DIR [--database URI]
    std::vector<std::string> ServerArgs() const;

private:
    Backend backend_;
    std::filesystem::path dataDir_;
    std::unique_ptr<ScratchDatabase> database_;
};

// The message of a skipped PostgreSQL case.
inline constexpr const char* kNoPostgres =
    "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): the PostgreSQL "
    "variant is skipped";

// Sum of a whole-number query over the store, read directly from its database.
std::int64_t QueryNumber(const std::string& location, const char* sql);

// What read answers once it answers expected, or its last answer when that has not happened
// within the time: a change made through another server process shows there once its notice
// has arrived.
std::string Eventually(const std::function<std::string()>& read, const std::string& expected,
                       std::chrono::milliseconds within = std::chrono::seconds(10));

// A World Top Ten entry as the game's entry window sends it.
Fields EntryFields(const std::string& nick, int score, const std::string& gid = "28",
                   const std::string& sex = "M");
// A client of the server at port logged in as nick (the session cookie kept).
GameClient LoggedInAt(int port, const std::string& nick);
// A Zarns booking for nick through the client's session; the server's answer.
std::string AddZarns(GameClient& client, const std::string& nick, int amount);
// One rated game of the member through the client (and its session, if any), the way the
// course of a game plays it: read, start save, read, end save. False when a step failed.
bool PlayRatedGame(GameClient& client, const std::string& nick, int score,
                   const std::string& pw = "secret1");
// The same through any client: fieldList and rawText post to the club and return the body.
bool PlayRatedGame(const std::function<std::string(const std::vector<std::string>&)>& fieldList,
                   const std::function<std::string(const Fields&)>& rawText,
                   const std::string& nick, int score, const std::string& pw);
// A baseline JPEG of that size with a pattern (seed varies it), the form a member's photo takes.
std::string EncodeJpeg(int width, int height, int seed = 0);

// A fresh store on the backend of the parameter; the test skips where PostgreSQL is missing.
class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        store_.emplace(GetParam());
        if (!store_->Available())
            GTEST_SKIP() << kNoPostgres;
    }
    std::optional<TestStore> store_;
};

// The services in this process behind an HTTP server on a free loopback port, on a fresh store.
class ServerTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    GameClient NewClient() const { return GameClient(port_); }
    int Port() const { return port_; }
    Services& Service() { return *services_; }
    const std::filesystem::path& DataDir() const { return store_->DataDir(); }
    const TestStore& Store() const { return *store_; }

    // Creates a member through the club (the way the account window does).
    void CreateMember(const std::string& nick, const std::string& pw = "secret1",
                      const std::string& city = "Kazan");
    // A client logged in as nick (the session cookie is kept).
    GameClient LoggedIn(const std::string& nick, const std::string& pw = "secret1");
    std::int64_t Balance(const std::string& nick);
    // Plays one rated game of the member the way the course of a game does: start, end.
    void PlayRatedGame(const std::string& nick, int score, const std::string& pw = "secret1");

private:
    std::unique_ptr<Services> services_;
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace zentiro::test
