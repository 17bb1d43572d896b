// A database written by the previous release (schema version 1, built here from that
// release's own schema) is upgraded in place by this server, its data intact and usable.
#include "bookings.h"
#include "passwords.h"
#include "request_support.h"
#include "server_fixture.h"
#include "support/server_process.h"

#include "core/answers.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <signal.h>

#include <fstream>
#include <sstream>

namespace zentiro::test {
namespace {

std::string SchemaV1(Backend backend) {
    std::ifstream in(std::string(ZENTIRO_SOURCE_DIR) + "/tests/server/data/schema_v1_" +
                     (backend == Backend::Sqlite ? "sqlite" : "postgresql") + ".sql");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The club as the previous release left it: three members, payments and a transfer in the
// ledger, a session, World Top Ten entries, a rated record and statistics.
std::string OldClub(Backend backend) {
    // Texts are TEXT in SQLite and BYTEA in PostgreSQL; all of these are plain ASCII.
    auto text = [backend](const std::string& value) {
        return "'" + value + "'" + (backend == Backend::Postgres ? "::bytea" : "");
    };
    const std::string hash = PasswordHasher(1000).Hash("secret1");
    std::string sql;
    const char* nicks[] = {"Alice", "Boris", "Carla"};
    const int balances[] = {300, 200, 0};
    for (int i = 0; i < 3; ++i)
        // Ids 1, 2, 3 in order, from the database's own counter.
        sql += "INSERT INTO members (nick, nick_folded, password_hash, city, country1, "
               "country2, sex, email, date_r, r01, r02, r03, balance, r05, r06, created_at) "
               "VALUES (" +
               text(nicks[i]) + ", " + text(FoldNick(nicks[i])) + ", " + text(hash) + ", " +
               text("Kazan") + ", " + text("Russia") + ", " + text("1-001") + ", " +
               text(i == 1 ? "M" : "W") + ", " + text("a@b.ru") + ", " + text("01.02.2026") + ", " +
               text("xxx") + ", " + text("xxx") + ", " + text("xxx") + ", " +
               std::to_string(balances[i]) + ", 0, 0, 1767225600);\n";
    sql += "INSERT INTO zarns_ledger (kind, from_id, to_id, amount, at) VALUES (" +
           text("payment") + ", NULL, 1, 400, 1767225700), (" + text("payment") +
           ", NULL, 2, 100, 1767225800), (" + text("transfer") + ", 1, 2, 100, 1767225900);\n";
    sql += "INSERT INTO sessions (token_hash, member_id, created_at) VALUES (" +
           text(Sha256Hex("old-token")) + ", 1, 1767226000);\n";
    sql += "INSERT INTO game_records (member_id, prefix, kon, best, rating, r1, r2, last_score, "
           "game_open, rated_seq) VALUES (1, " +
           text("ZN") + ", 4, 1800, 950.5, 0, 0, 1800, 0, 1);\n";
    sql += "INSERT INTO wtt_entries (gid, score, nick, country, city, sex, version, r9, r10, "
           "place, created_at) VALUES (28, 1800, " +
           text("Alice") + ", " + text("1-001") + ", " + text("Kazan") + ", " + text("W") + ", " +
           text("2.2") + ", " + text("#") + ", " + text("#") + ", 1, 1767226100), (28, 900, " +
           text("Boris") + ", " + text("1-001") + ", " + text("Kazan") + ", " + text("M") + ", " +
           text("2.2") + ", " + text("#") + ", " + text("#") + ", 2, 1767226200);\n";
    sql += "INSERT INTO wtt_score_counts (gid, score, entries) VALUES (28, 1800, 1), "
           "(28, 900, 1);\n";
    sql += "INSERT INTO statistics (gid, starts, uniques, likes, games) VALUES (28, 12, 5, 2, "
           "4);\n";
    return sql;
}

void BuildOldDatabase(const TestStore& store) {
    const std::string sql = SchemaV1(store.Kind()) + OldClub(store.Kind());
    if (store.Kind() == Backend::Sqlite) {
        std::filesystem::create_directories(store.DataDir());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.Location().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        // The previous release ran in WAL mode too.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    } else {
        PGconn* conn = PQconnectdb(store.Location().c_str());
        PGresult* result = PQexec(conn, sql.c_str());
        const std::string message = PQerrorMessage(conn);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        PQfinish(conn);
        ASSERT_TRUE(ok) << message;
    }
}

class UpgradeTest : public StoreTest {};

TEST_P(UpgradeTest, VersionOneIsUpgradedInPlaceWithItsData) {
    ASSERT_NO_FATAL_FAILURE(BuildOldDatabase(*store_));
    const std::string location = store_->Location();
    const char* versionQuery = GetParam() == Backend::Sqlite
                                   ? "PRAGMA user_version"
                                   : "SELECT MAX(version) FROM zentiro_schema";
    ASSERT_EQ(QueryNumber(location, versionQuery), 1);

    ServerProcess server;
    ASSERT_TRUE(server.Start(store_->ServerArgs())) << server.Errors();
    EXPECT_EQ(QueryNumber(location, versionQuery), kSchemaVersion);
    // The old session counts as used when it was made.
    EXPECT_EQ(QueryNumber(location, "SELECT last_used FROM sessions WHERE id = 1"),
              std::int64_t{1767226000} * 1000);
    ExpectWholeBookings(location, 500, "upgraded");

    // The data reads as before, through the game's own requests.
    GameClient anyone(server.Port());
    EXPECT_EQ(anyone.PostRawText("/club", {{"label1", "0"}}).body, "$3$");
    EXPECT_EQ(anyone.PostFieldList("/wtt", {"rgid=28"}).body, "$2$");
    const std::string rows = anyone.PostFieldList("/wtt", {"gid=28"}).body;
    EXPECT_EQ(rows.rfind("$1 28 1800 Alice 1-001 Kazan W 2.2 # #*$2 28 900 Boris", 0), 0u) << rows;
    EXPECT_EQ(anyone.PostFieldList("/stat", {"gid=28"}).body.rfind("$12 5 2 ", 0), 0u);

    // The old password logs in, the balance is the old one, and the new rules work on the
    // old data: a transfer is booked with both halves.
    GameClient alice(server.Port());
    const std::string login =
        alice.PostFieldList("/club", {"nick=Alice", "pw=secret1", "label0=0"}).body;
    EXPECT_NE(login.find("Kazan"), std::string::npos) << login;
    EXPECT_EQ(alice.PostFieldList("/club", {"nick=Alice", "labelzarnread=0"}).body, "$300$");
    EXPECT_EQ(AddZarns(alice, "Boris", 50), "ok");
    EXPECT_EQ(AddZarns(alice, "Alice", -50), "ok");
    EXPECT_EQ(QueryNumber(location, "SELECT balance FROM members WHERE id = 2"), 250);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    ExpectWholeBookings(location, 500, "after a transfer on the upgraded data");

    // A second start finds nothing left to upgrade.
    ASSERT_TRUE(server.Start(store_->ServerArgs())) << server.Errors();
    EXPECT_EQ(GameClient(server.Port()).PostRawText("/club", {{"label1", "0"}}).body, "$3$");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_EQ(QueryNumber(location, versionQuery), kSchemaVersion);
}

INSTANTIATE_TEST_SUITE_P(Backends, UpgradeTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
