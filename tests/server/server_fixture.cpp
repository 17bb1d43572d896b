#include "server_fixture.h"

#include "core/answers.h"
#include "core/rating.h"

#include <httplib.h>
#include <jpeglib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <random>

namespace zentiro::test {

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

// A transport failure becomes status -1 with an empty body, which no HTTP answer can have.
Answer Convert(const httplib::Result& result) {
    if (!result)
        return {-1, {}};
    return {result->status, result->body};
}

} // namespace

// Each call uses a fresh httplib client with a 30 s read timeout and sends the stored cookie. A
// Set-Cookie answer replaces it with the part before the first ';'; for example, "sid=abc; Path=/"
// is kept as "sid=abc".
Answer GameClient::PostBody(const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30);
    httplib::Headers headers = {{"User-Agent", "ZentiroTest"}};
    if (!cookie_.empty())
        headers.emplace("Cookie", cookie_);
    const auto result = client.Post(path.c_str(), headers, body, kFormType);
    if (result && result->has_header("Set-Cookie")) {
        const std::string value = result->get_header_value("Set-Cookie");
        cookie_ = value.substr(0, value.find(';'));
    }
    return Convert(result);
}

Answer GameClient::PostFieldList(const std::string& path, const std::vector<std::string>& entries) {
    return PostBody(path, EncodeFieldList(entries));
}

Answer GameClient::PostRawText(const std::string& path,
                               const std::vector<std::pair<std::string, std::string>>& fields) {
    return PostBody(path, JoinRawText(fields));
}

// Unlike posts, a GET neither sends nor updates the cookie.
Answer GameClient::Get(const std::string& path) {
    httplib::Client client("127.0.0.1", port_);
    return Convert(client.Get(path.c_str()));
}

// These names become the suffixes of the parameterised test names.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// The data directory gets a random name. A scratch database is created only when a cluster is
// available; otherwise database_ stays null.
TestStore::TestStore(Backend backend) : backend_(backend) {
    std::random_device random;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("zentiro-server-test-" + std::to_string(random()) + std::to_string(random()));
    if (backend_ == Backend::Postgres) {
        if (const PgCluster* cluster = Cluster())
            database_ = std::make_unique<ScratchDatabase>(*cluster);
    }
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TestStore::~TestStore() {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

// A PostgreSQL store is addressed by its URI, a SQLite one by the zentiro.db file in the data
// directory.
std::string TestStore::Location() const {
    return database_ ? database_->Uri() : (dataDir_ / "zentiro.db").string();
}

ServiceOptions TestStore::Options(int passwordIterations) const {
    ServiceOptions options;
    options.dataDir = dataDir_;
    options.passwordIterations = passwordIterations;
    options.database = database_ ? database_->Uri() : std::string();
    // These tests check answers and write far more from one address than a player would; the
    // per-address limits have tests of their own against the server process.
    for (WriteAllowance* allowance :
         {&options.guard.worldTopTenEntries, &options.guard.accounts, &options.guard.statistics})
        *allowance = {0, Milliseconds(0)};
    return options;
}

// Mirrors Options for a separate server process: --data always, and --database only when a scratch
// database exists.
std::vector<std::string> TestStore::ServerArgs() const {
    std::vector<std::string> args = {"--data", dataDir_.string()};
    if (database_) {
        args.emplace_back("--database");
        args.push_back(database_->Uri());
    }
    return args;
}

// Reads at least once, then polls every 2 ms until the answer matches or the time is up. It
// returns the last answer, so the caller's comparison can show what was seen.
std::string Eventually(const std::function<std::string()>& read, const std::string& expected,
                       std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    std::string answer = read();
    while (answer != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        answer = read();
    }
    return answer;
}

// Returns the first column of the first row, or -1 with a test failure when the query fails.
std::int64_t QueryNumber(const std::string& location, const char* sql) {
    // Straight through the database's own library, past the server's storage code.
    std::int64_t value = -1;
    if (IsPostgresLocation(location)) {
        PGconn* conn = PQconnectdb(location.c_str());
        PGresult* result = PQexec(conn, sql);
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
        else
            ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        return value;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file is reported as a failure instead of
    // producing an empty database.
    if (sqlite3_open_v2(location.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    // Both calls accept null, so this cleanup also holds when open or prepare failed.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

void ServerTest::SetUp() {
    StoreTest::SetUp();
    if (IsSkipped())
        return;
    // Few KDF rounds keep the tests quick; the hashing code is the same.
    services_ = std::make_unique<Services>(store_->Options(1000));
    // The server holds a reference to *services_, which must outlive it; TearDown relies on this
    // order.
    server_ = std::make_unique<HttpServer>(*services_, 16);
    // Port 0 lets the system pick a free port, and Bind returns it.
    port_ = server_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->Run(); });
    // The listening socket exists already; wait until the accept loop runs.
    for (int i = 0; i < 200 && NewClient().Get("/paths.txt").status != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The server is stopped and its thread joined before the server, then services, then the store
// (which removes the data directory) are destroyed, each after the one that uses it.
void ServerTest::TearDown() {
    if (server_)
        server_->Stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
    services_.reset();
    store_.reset();
}

// The registration fields of a new member. A failed ASSERT here ends only this helper, not the
// calling test.
void ServerTest::CreateMember(const std::string& nick, const std::string& pw,
                              const std::string& city) {
    const Answer answer = NewClient().PostRawText("/club", {{"nick", nick},
                                                            {"pw", pw},
                                                            {"city", city},
                                                            {"country1", "Russia"},
                                                            {"country2", "1-001"},
                                                            {"sex", "M"},
                                                            {"email", "me@mail.ru"},
                                                            {"dater", "15.12.2026"},
                                                            {"R01", "xxx"},
                                                            {"R02", "xxx"},
                                                            {"R03", "xxx"},
                                                            {"R04", "0"},
                                                            {"R05", "0"},
                                                            {"R06", "0"}});
    ASSERT_EQ(answer.body, "ok") << nick;
}

// A successful login must also leave a session cookie on the client, which later club requests
// send.
GameClient ServerTest::LoggedIn(const std::string& nick, const std::string& pw) {
    GameClient client = NewClient();
    const Answer answer = client.PostFieldList("/club", {"nick=" + nick, "pw=" + pw, "label0=0"});
    EXPECT_FALSE(AnswerHasWord(answer.body, "no")) << answer.body;
    EXPECT_FALSE(client.Cookie().empty());
    return client;
}

std::int64_t ServerTest::Balance(const std::string& nick) {
    GameClient client = LoggedIn(nick);
    const Answer answer = client.PostFieldList("/club", {"nick=" + nick, "labelzarnread=0"});
    const auto fields = AnswerFirstRecord(answer.body, ' ');
    EXPECT_EQ(fields.size(), 1u) << answer.body;
    // An answer with no fields gives a balance of -1.
    return fields.empty() ? -1 : std::strtoll(fields[0].c_str(), nullptr, 10);
}

void ServerTest::PlayRatedGame(const std::string& nick, int score, const std::string& pw) {
    GameClient client = NewClient();
    ASSERT_TRUE(test::PlayRatedGame(client, nick, score, pw));
}

// Plays a game as the game client does. It reads the record, saves the count raised by one with
// RatingAfterNewGame applied, reads the record again, then saves the better best score with
// RatingAfterGameEnd. Fields 3 and 4 of the record go back as vextaR1 and vextaR2. It returns
// false on a short record, an unreadable rating or any save that is not "ok". The two callbacks
// let it run over any transport.
bool PlayRatedGame(const std::function<std::string(const std::vector<std::string>&)>& fieldList,
                   const std::function<std::string(const Fields&)>& rawText,
                   const std::string& nick, int score, const std::string& pw) {
    auto read = [&] {
        return AnswerFirstRecord(fieldList({"nick=" + nick, "pw=" + pw, "vextabest=0"}), ' ');
    };
    auto save = [&](int kon, int best, double rating, const std::vector<std::string>& record) {
        return rawText({{"nick", nick},
                        {"pw", pw},
                        {"vextakon", std::to_string(kon)},
                        {"vextabest", std::to_string(best)},
                        {"vextarating", RatingToWire(rating)},
                        {"vextaR1", record[3]},
                        {"vextaR2", record[4]}}) == "ok";
    };
    auto record = read();
    if (record.size() < 5)
        return false;
    int kon = std::stoi(record[0]);
    const int best = std::stoi(record[1]);
    const auto rating = WireToRating(record[2]);
    if (!rating || !save(kon + 1, best, RatingAfterNewGame(kon, *rating), record))
        return false;
    record = read();
    if (record.size() < 5)
        return false;
    kon = std::stoi(record[0]);
    const auto started = WireToRating(record[2]);
    return started &&
           save(kon, std::max(best, score), RatingAfterGameEnd(kon, score, *started), record);
}

// Both callbacks post on the same client, so the login cookie is shared by every read and save.
bool PlayRatedGame(GameClient& client, const std::string& nick, int score, const std::string& pw) {
    return PlayRatedGame(
        [&](const std::vector<std::string>& entries) {
            return client.PostFieldList("/club", entries).body;
        },
        [&](const Fields& fields) { return client.PostRawText("/club", fields).body; }, nick, score,
        pw);
}

Fields EntryFields(const std::string& nick, int score, const std::string& gid,
                   const std::string& sex) {
    return {{"gid", gid},
            {"nick", nick},
            {"city", "Kazan"},
            {"country", "1-001"},
            {"score", std::to_string(score)},
            {"R7", sex},
            {"R8", "2.2"},
            {"R9", "#"},
            {"R10", "#*"}};
}

// Logs in on a server process's port with the default password "secret1"; a refusal is recorded as
// a test failure.
GameClient LoggedInAt(int port, const std::string& nick) {
    GameClient client(port);
    EXPECT_FALSE(AnswerHasWord(
        client.PostFieldList("/club", {"nick=" + nick, "pw=secret1", "label0=0"}).body, "no"));
    return client;
}

// The signed amount goes in R04, so a negative amount debits the member. The raw answer is
// returned for the caller to check.
std::string AddZarns(GameClient& client, const std::string& nick, int amount) {
    return client
        .PostRawText("/club",
                     {{"nick", nick}, {"labelzarnsave", "0"}, {"R04", std::to_string(amount)}})
        .body;
}

// Encodes an RGB picture at quality 90 into memory with libjpeg. The pixel values depend on
// position and seed, wrapping at 256, so different seeds give different bytes.
std::string EncodeJpeg(int width, int height, int seed) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x + seed);
            row[x * 3 + 1] = static_cast<unsigned char>(y * 2);
            row[x * 3 + 2] = static_cast<unsigned char>((x ^ y) + seed * 7);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // The buffer and size are complete only after finishing. The buffer is allocated by
    // jpeg_mem_dest and freed with free once it has been copied.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace zentiro::test
