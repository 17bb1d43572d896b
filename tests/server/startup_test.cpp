// A server that cannot use its database says why and ends, having written nothing.
#include "server_fixture.h"
#include "support/server_process.h"
#include "support/unused_port.h"

#include "core/answers.h"

#include <sqlite3.h>

#include <signal.h>

#include <fstream>
#include <random>
#include <sstream>

namespace zentiro::test {
namespace {

// Reads the whole file as raw bytes, so two snapshots compare byte for byte.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Parameterized by backend through StoreTest, so the test below runs once for SQLite and once for
// PostgreSQL.
class StartupTest : public StoreTest {};

// A database written by a later server: a schema version above ours and none of our tables.
TEST_P(StartupTest, NewerSchemaIsRefusedAndLeftAsItWas) {
    // SQLite gets a fresh file with only user_version set to 7. PostgreSQL gets a current schema
    // with members dropped and the recorded version raised to 7.
    const bool sqlite = GetParam() == Backend::Sqlite;
    const std::filesystem::path sqliteFile = store_->DataDir() / "zentiro.db";
    if (sqlite) {
        std::filesystem::create_directories(store_->DataDir());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(sqliteFile.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    } else {
        const auto db = OpenDatabase(store_->Location()); // today's schema
        Database::Lease conn = db->Acquire();
        conn->Exec("DROP TABLE members CASCADE");
        conn->Exec("UPDATE zentiro_schema SET version = 7");
    }
    // Snapshot of the SQLite file to compare after the refused start; PostgreSQL is checked by
    // query instead.
    const std::string before = sqlite ? FileBytes(sqliteFile) : std::string();

    ServerProcess server;
    EXPECT_FALSE(server.Start(store_->ServerArgs()));
    EXPECT_NE(server.Errors().find("schema version 7, newer than this server's"), std::string::npos)
        << server.Errors();
    // An admin credit command with the same store arguments must be refused for the same reason as
    // the server.
    std::vector<std::string> credit = {"admin", "credit"};
    for (const std::string& arg : store_->ServerArgs())
        credit.push_back(arg);
    credit.insert(credit.end(), {"Payer", "5"});
    const Finished admin = RunServerCommand(credit);
    EXPECT_NE(admin.code, 0);
    EXPECT_NE(admin.err.find("newer"), std::string::npos) << admin.err;

    // Nothing written: no photo folder or path list, the database as it was.
    EXPECT_FALSE(std::filesystem::exists(store_->DataDir() / "photos"));
    EXPECT_FALSE(std::filesystem::exists(store_->DataDir() / "paths.txt"));
    // The SQLite file must match its snapshot byte for byte. For PostgreSQL, the version is still
    // 7 and members is still absent.
    if (sqlite) {
        EXPECT_EQ(FileBytes(sqliteFile), before);
    } else {
        EXPECT_EQ(QueryNumber(store_->Location(), "SELECT MAX(version) FROM zentiro_schema"), 7);
        EXPECT_EQ(QueryNumber(store_->Location(),
                              "SELECT COUNT(*) FROM pg_tables WHERE tablename = 'members'"),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StartupTest, AllBackends(), BackendName);

// A file from before schema versions were kept gets its version and keeps its data.
TEST(SqliteStartupTest, FileWithoutVersionIsTakenOver) {
    TestStore store(Backend::Sqlite);
    const std::string file = store.Location();
    {
        Services services(store.Options());
        ASSERT_EQ(services.Club(JoinRawText(AccountFields("Old", "M")), "").body, "ok");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Setting user_version to 0 makes the file look as if it were written before versions were
    // kept, while its data stays.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ServerProcess server;
    ASSERT_TRUE(server.Start(store.ServerArgs())) << server.Errors();
    // The server answers from the data written before the version was removed.
    EXPECT_EQ(GameClient(server.Port()).PostRawText("/club", {{"label1", "0"}}).body, "$1$");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    // After a clean stop, the file carries the current schema version.
    EXPECT_EQ(QueryNumber(file, "PRAGMA user_version"), kSchemaVersion);
}

struct BadAddress {
    const char* what;
    std::string uri;
    std::vector<std::string> environment;
    const char* message;
};

TEST(PostgresStartupTest, UnreachableOrRefusedDatabaseEndsTheServer) {
    // Two addresses fail without any database: a port where nothing listens, with a five-second
    // connect timeout, and a socket folder that does not exist.
    std::vector<BadAddress> cases = {
        {"nothing listens",
         "postgresql://zentiro@127.0.0.1:" + std::to_string(UnusedLoopbackPort()) +
             "/zentiro?connect_timeout=5",
         {},
         "cannot connect to the PostgreSQL database postgresql://zentiro@127.0.0.1:"},
        {"no such socket folder",
         "postgresql://zentiro@/zentiro?host=/nonexistent/zentiro",
         {},
         "cannot connect to the PostgreSQL database"},
    };
    const PgCluster* cluster = Cluster();
    const std::string tcp =
        cluster ? "127.0.0.1:" + std::to_string(cluster->port) + "/zentiro" : std::string();
    // The wrong-password cases need a running cluster; the password comes from the address or from
    // PGPASSWORD.
    if (cluster) {
        cases.push_back({"wrong password in the address",
                         "postgresql://zentiro:Wr0ngSecret@" + tcp,
                         {},
                         "password authentication failed"});
        cases.push_back({"wrong password from the environment",
                         "postgresql://zentiro@" + tcp,
                         {"PGPASSWORD=Wr0ngSecret"},
                         "password authentication failed"});
    }
    for (const BadAddress& c : cases) {
        std::random_device random;
        // A fresh data folder path per case, which the failed start must not create.
        const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                           ("zentiro-startup-" + std::to_string(random()));
        ServerProcess server;
        EXPECT_FALSE(server.Start({"--data", data.string(), "--database", c.uri}, c.environment))
            << c.what;
        const std::string errors = server.Errors();
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ": " << errors;
        // The error must not repeat the password given.
        EXPECT_EQ(errors.find("Wr0ngSecret"), std::string::npos) << c.what << ": " << errors;
        EXPECT_FALSE(std::filesystem::exists(data)) << c.what;
    }
    // The skip comes after the loop, so the cases without a cluster have already run.
    if (!cluster)
        GTEST_SKIP() << kNoPostgres << " (the wrong-password cases)";

    // The right password from the environment: the same address serves.
    ScratchDatabase database(*cluster);
    // A SQLite store used only for its data folder; the database is the PostgreSQL address below.
    TestStore folder(Backend::Sqlite);
    ServerProcess server;
    // Same address form as the wrong-password cases, with the right password supplied only through
    // PGPASSWORD.
    ASSERT_TRUE(server.Start(
        {"--data", folder.DataDir().string(), "--database",
         "postgresql://zentiro@127.0.0.1:" + std::to_string(cluster->port) + "/" + database.Name()},
        {"PGPASSWORD=" + cluster->password}))
        << server.Errors();
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

} // namespace
} // namespace zentiro::test
