// Backups taken while the server runs under a load of Zarns transfers, restored into a
// stopped data folder: every balance is what its ledger says and the Zarns total is what was
// paid in. A restore refuses a folder a server uses, and a backup it cannot trust.
#include "bookings.h"
#include "server_fixture.h"
#include "support/server_process.h"

#include "core/answers.h"

#include <sqlite3.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace zentiro::test {
namespace {

namespace fs = std::filesystem;

// Four members pass Zarns around a ring, and each starts with 1000. Transfers never create or
// destroy Zarns, so the total must stay 4 × 1000 = 4000.
constexpr int kMembers = 4;
constexpr std::int64_t kStartBalance = 1000;

std::string Nick(int i) {
    return "Saver" + std::to_string(i);
}

// Two random numbers make the name unlikely to be taken already. Only the name is made; the folder
// is not created.
fs::path NewFolderName(const char* what) {
    std::random_device random;
    return fs::temp_directory_path() / ("zentiro-" + std::string(what) + "-" +
                                        std::to_string(random()) + std::to_string(random()));
}

// A folder removed at the end of the test.
struct Scratch {
    // The folder is not created here; the code under test, or the test, creates it. Removal
    // ignores errors, so a folder that never came to exist is fine. Copying is deleted, so only
    // one owner removes it.
    explicit Scratch(const char* what) : path(NewFolderName(what)) {}
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    fs::path path;
};

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The parent folder must already exist. Any existing file is overwritten.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// For example, "backup" with folder /tmp/b gives {"backup", "/tmp/b", "--data", ...}, followed by
// the store's own arguments.
std::vector<std::string> Command(const std::string& verb, const fs::path& folder,
                                 const std::vector<std::string>& storeArgs) {
    std::vector<std::string> args = {verb, folder.string()};
    args.insert(args.end(), storeArgs.begin(), storeArgs.end());
    return args;
}

// The member's balance as the game reads it, through a login of its own.
std::optional<std::int64_t> ReadBalance(int port, const std::string& nick) {
    // A new client logs in first, and a "no" answer means no balance is read. The second request
    // reuses that client's session to read the balance.
    GameClient member(port);
    if (AnswerHasWord(
            member.PostFieldList("/club", {"nick=" + nick, "pw=secret1", "label0=0"}).body, "no"))
        return std::nullopt;
    return AnswerLastNumber(
        member.PostFieldList("/club", {"nick=" + nick, "labelzarnread=0"}).body);
}

TEST(SqliteBackupTest, BackupsUnderTransfersRestoreWholeBookings) {
    TestStore store(Backend::Sqlite);
    ServerProcess server;
    ASSERT_TRUE(server.Start(store.ServerArgs())) << server.Errors();
    for (int i = 0; i < kMembers; ++i)
        ASSERT_EQ(GameClient(server.Port()).PostRawText("/club", AccountFields(Nick(i), "M")).body,
                  "ok");
    {
        Services admin(store.Options());
        for (int i = 0; i < kMembers; ++i)
            ASSERT_EQ(admin.AdminCredit(Nick(i), kStartBalance), kStartBalance);
    }
    // A photo and an edited path list travel with the database.
    const std::string photo = EncodeJpeg(200, 250, 7);
    WriteFile(store.DataDir() / "photos" / (Nick(0) + ".jpg"), photo);
    // The extra line makes the path list differ from the one the store created, so the check that
    // it travels with the backup means something.
    const std::string pathList = FileBytes(store.DataDir() / "paths.txt") + "WTGamesPause\n";
    WriteFile(store.DataDir() / "paths.txt", pathList);

    std::vector<GameClient> sessions;
    // Each member gets one logged-in session, used by that member's transfer thread below.
    for (int i = 0; i < kMembers; ++i) {
        sessions.emplace_back(server.Port());
        ASSERT_FALSE(
            AnswerHasWord(sessions.back()
                              .PostFieldList("/club", {"nick=" + Nick(i), "pw=secret1", "label0=0"})
                              .body,
                          "no"));
    }
    std::atomic<bool> stop = false;
    std::atomic<int> transfers = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kMembers; ++t) {
        // Transfers around the ring, each confirmed by the payer's debit.
        threads.emplace_back([&, t] {
            // Each thread works on its own copy of the logged-in client. Thread t pays member t+1
            // (with member 0 after member 3) an amount from 1 to 30; for t=1 and i=2 that is 1 +
            // (14 + 1) % 30 = 16. Only after an "ok" does it book the matching debit on itself.
            GameClient client = sessions[t];
            for (int i = 0; !stop; ++i) {
                const int amount = 1 + (i * 7 + t) % 30;
                if (AddZarns(client, Nick((t + 1) % kMembers), amount) == "ok") {
                    ++transfers;
                    AddZarns(client, Nick(t), -amount);
                }
            }
        });
    }
    // Waits up to about 10s for at least 20 confirmed transfers, so the backups are taken under
    // real load.
    for (int i = 0; i < 1000 && transfers < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(transfers.load(), 20);

    // A deque keeps each Scratch in place as more are added. Scratch cannot be copied, and the
    // destructors remove the folders at the end.
    std::deque<Scratch> backups;
    std::vector<int> seen;
    for (int b = 0; b < 3; ++b) {
        backups.emplace_back("backup");
        // The count is taken before the backup starts, so the backup must hold at least this many
        // transfer rows.
        seen.push_back(transfers.load());
        const Finished done =
            RunServerCommand(Command("backup", backups.back().path, store.ServerArgs()));
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_NE(done.out.find("backed up database"), std::string::npos) << done.out;
        // The pause lets more transfers happen between backups, so the three backups differ.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    // The threads are joined before the server stops, so no transfer is still in flight when it
    // goes down.
    EXPECT_EQ(server.Stop(SIGTERM), 0);

    for (std::size_t b = 0; b < backups.size(); ++b) {
        SCOPED_TRACE(b);
        const std::string copy = (backups[b].path / "zentiro.db").string();
        // Each backup must balance on its own: every balance matches its ledger, and the total is
        // 4000.
        ExpectWholeBookings(copy, kMembers * kStartBalance, "in the backup");
        // The backup holds the transfers answered before it began: it is of the running club.
        EXPECT_GE(QueryNumber(copy, "SELECT COUNT(*) FROM zarns_ledger WHERE kind = 'transfer'"),
                  seen[b]);
        EXPECT_EQ(FileBytes(backups[b].path / "photos" / (Nick(0) + ".jpg")), photo);
        EXPECT_EQ(FileBytes(backups[b].path / "paths.txt"), pathList);
    }

    // The middle backup, into a folder of its own, served again.
    const fs::path& chosen = backups[1].path;
    // Restoring needs only --data. The new folder shows the backup carries everything the server
    // needs.
    Scratch restored("restored");
    const Finished done =
        RunServerCommand(Command("restore", chosen, {"--data", restored.path.string()}));
    ASSERT_EQ(done.code, 0) << done.err;
    const std::string location = (restored.path / "zentiro.db").string();
    ExpectWholeBookings(location, kMembers * kStartBalance, "restored");
    EXPECT_EQ(QueryNumber(location, "SELECT COUNT(*) FROM zarns_ledger"),
              QueryNumber((chosen / "zentiro.db").string(), "SELECT COUNT(*) FROM zarns_ledger"));
    EXPECT_EQ(FileBytes(restored.path / "photos" / (Nick(0) + ".jpg")), photo);
    EXPECT_EQ(FileBytes(restored.path / "paths.txt"), pathList);

    // The same ServerProcess is started again, this time on the restored folder only.
    ASSERT_TRUE(server.Start({"--data", restored.path.string()})) << server.Errors();
    std::int64_t total = 0;
    for (int i = 0; i < kMembers; ++i) {
        // Each balance read through the game must match the restored database, and the balances
        // together must add up to 4000.
        const auto balance = ReadBalance(server.Port(), Nick(i));
        ASSERT_TRUE(balance) << Nick(i);
        EXPECT_EQ(
            *balance,
            QueryNumber(location,
                        ("SELECT balance FROM members WHERE nick = '" + Nick(i) + "'").c_str()));
        total += *balance;
    }
    EXPECT_EQ(total, kMembers * kStartBalance);
    EXPECT_EQ(GameClient(server.Port()).Get("/photos/" + Nick(0) + ".jpg").status, 200);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST(SqliteBackupTest, RestoreWaitsForTheServerToStop) {
    TestStore store(Backend::Sqlite);
    ServerProcess server;
    ASSERT_TRUE(server.Start(store.ServerArgs())) << server.Errors();
    GameClient client(server.Port());
    // The backup is taken with one account in it. "Later" is added only after the backup.
    ASSERT_EQ(client.PostRawText("/club", AccountFields("Kept")).body, "ok");
    Scratch backup("backup");
    ASSERT_EQ(RunServerCommand(Command("backup", backup.path, store.ServerArgs())).code, 0);
    ASSERT_EQ(client.PostRawText("/club", AccountFields("Later")).body, "ok");

    const Finished refused = RunServerCommand(Command("restore", backup.path, store.ServerArgs()));
    // The restore is refused with code 1 while the server runs. label1 still counts two members,
    // so the live data was not touched.
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("stop it first"), std::string::npos) << refused.err;
    EXPECT_EQ(client.PostRawText("/club", {{"label1", "0"}}).body, "$2$");
    EXPECT_EQ(server.Stop(SIGTERM), 0);

    const Finished done = RunServerCommand(Command("restore", backup.path, store.ServerArgs()));
    ASSERT_EQ(done.code, 0) << done.err;
    ASSERT_TRUE(server.Start(store.ServerArgs())) << server.Errors();
    // After the restore and restart, only the member in the backup is left, and "Later" is gone.
    EXPECT_EQ(GameClient(server.Port()).PostRawText("/club", {{"label1", "0"}}).body, "$1$");
    // A server that runs holds the folder: a second restore waits for it too.
    EXPECT_EQ(RunServerCommand(Command("restore", backup.path, store.ServerArgs())).code, 1);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

// what labels the case, make prepares the backup folder, and message is the text the failed
// restore must print.
struct BadBackup {
    const char* what;
    std::function<void(const fs::path&)> make; // fills the backup folder
    const char* message;
};

TEST(SqliteBackupTest, UntrustworthyBackupsChangeNothing) {
    TestStore store(Backend::Sqlite);
    {
        // The account is made directly, so the database file exists with known bytes to compare
        // against after each failed restore.
        Services services(store.Options());
        ASSERT_EQ(services.Club(JoinRawText(AccountFields("Owner")), "").body, "ok");
    }
    const fs::path database = store.DataDir() / "zentiro.db";
    const std::string before = FileBytes(database);
    const std::vector<BadBackup> cases = {
        {"no such folder", [](const fs::path&) {}, "there is no backup folder"},
        {"no database", [](const fs::path& folder) { fs::create_directories(folder / "photos"); },
         "holds no zentiro.db"},
        {"not a database",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             WriteFile(folder / "zentiro.db", std::string(4096, 'x'));
         },
         "restore failed"},
        {"a cut-off database",
         [&](const fs::path& folder) {
             fs::create_directories(folder);
             WriteFile(folder / "zentiro.db", before.substr(0, before.size() / 2));
         },
         "restore failed"},
        {"a newer schema",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             sqlite3* db = nullptr;
             sqlite3_open((folder / "zentiro.db").c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE members (balance INTEGER); PRAGMA user_version = 7",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "newer than this server's"},
    };
    // Each case must exit non-zero with its message, print an error starting "zentiro-server: ",
    // leave the database byte for byte unchanged and leave no .zentiro.db.restore file behind.
    for (const BadBackup& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch backup("bad-backup");
        // In the "no such folder" case make does nothing, so the backup path never exists.
        c.make(backup.path);
        const Finished done = RunServerCommand(Command("restore", backup.path, store.ServerArgs()));
        EXPECT_NE(done.code, 0);
        EXPECT_NE(done.err.find(c.message), std::string::npos) << done.err;
        EXPECT_EQ(done.err.rfind("zentiro-server: ", 0), 0u) << done.err;
        EXPECT_EQ(FileBytes(database), before);
        EXPECT_FALSE(fs::exists(store.DataDir() / ".zentiro.db.restore"));
    }

    // A backup never lands on top of another.
    Scratch used("used-backup");
    fs::create_directories(used.path);
    WriteFile(used.path / "notes.txt", "mine");
    const Finished done = RunServerCommand(Command("backup", used.path, store.ServerArgs()));
    EXPECT_EQ(done.code, 1);
    EXPECT_NE(done.err.find("is not empty"), std::string::npos) << done.err;
    EXPECT_EQ(fs::directory_iterator(used.path)->path().filename(), "notes.txt");
}

TEST(PostgresBackupTest, TheBackupNamesPgDumpWithoutThePassword) {
    // Without a PostgreSQL cluster for the tests, the test is skipped.
    const PgCluster* cluster = Cluster();
    if (!cluster)
        GTEST_SKIP() << kNoPostgres;
    ScratchDatabase database(*cluster);
    const std::string password = cluster->password;
    ASSERT_FALSE(password.empty());
    // The password is part of the database URI, which is why the output must be checked for it.
    const std::string uri = "postgresql://zentiro:" + password +
                            "@127.0.0.1:" + std::to_string(cluster->port) + "/" + database.Name();
    Scratch data("pg-data");
    {
        // The account is made directly through Services on the PostgreSQL URI, before any backup
        // runs.
        ServiceOptions options;
        options.dataDir = data.path;
        options.database = uri;
        options.passwordIterations = 1000;
        Services services(options);
        ASSERT_EQ(services.Club(JoinRawText(AccountFields("Dumped")), "").body, "ok");
    }
    WriteFile(data.path / "photos" / "Dumped.jpg", EncodeJpeg(200, 250));
    Scratch backup("pg-backup");
    // For PostgreSQL, the backup copies the data folder's files but leaves the database dump to
    // pg_dump.
    const Finished done = RunServerCommand(
        {"backup", backup.path.string(), "--data", data.path.string(), "--database", uri});
    ASSERT_EQ(done.code, 0) << done.err;
    EXPECT_NE(done.out.find("back it up with pg_dump"), std::string::npos) << done.out;
    EXPECT_EQ(done.out.find(password), std::string::npos) << done.out;
    EXPECT_EQ(done.err.find(password), std::string::npos) << done.err;
    EXPECT_TRUE(fs::exists(backup.path / "photos" / "Dumped.jpg"));
    EXPECT_FALSE(fs::exists(backup.path / "zentiro.db"));

    // The printed command works as it stands, given the password the usual way.
    const auto line = done.out.find("  pg_dump ");
    ASSERT_NE(line, std::string::npos) << done.out;
    // Takes the printed command from "  pg_dump " up to the end of its line.
    const std::string command = done.out.substr(line, done.out.find('\n', line) - line);
    EXPECT_NE(command.find(" dbname=" + database.Name() + " "), std::string::npos) << command;
    // Looks in each folder under /usr/lib/postgresql and returns the first bin folder that has
    // pg_dump, or an empty path if none does.
    const fs::path pgBin = [] {
        for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql"))
            if (fs::exists(entry.path() / "bin/pg_dump"))
                return entry.path() / "bin";
        return fs::path();
    }();
    ASSERT_FALSE(pgBin.empty());
    // The password is given only through PGPASSWORD, so the command runs unchanged as the backup
    // printed it, and its output goes to the test log.
    const std::string shell = "PATH='" + pgBin.string() + "':\"$PATH\" PGPASSWORD='" + password +
                              "' " + command + " 2>&1";
    EXPECT_EQ(std::system(shell.c_str()), 0) << shell;
    // A successful pg_dump must have written a non-empty zentiro.pgdump into the backup folder.
    EXPECT_GT(fs::file_size(backup.path / "zentiro.pgdump"), 0u);
}

} // namespace
} // namespace zentiro::test
