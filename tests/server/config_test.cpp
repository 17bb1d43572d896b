// The server's configuration file: a bad line or value stops the start with the reason and
// nothing written; a good file is used, and the command line wins over it.
#include "server_fixture.h"
#include "support/server_process.h"

#include <signal.h>

#include <fstream>
#include <random>

namespace zentiro::test {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        std::random_device random;
        path = fs::temp_directory_path() /
               ("zentiro-config-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct BadSetting {
    const char* what;
    std::string file;               // the configuration file's text
    std::vector<std::string> extra; // options after --config
    std::string message;            // in the reason, after "zentiro-server: "
};

TEST(ConfigFileTest, BadSettingsStopTheStartWithNothingWritten) {
    const std::vector<BadSetting> cases = {
        {"an unknown name", "listne = 127.0.0.1:8028\n", {}, ":1: unknown setting \"listne\""},
        {"no equals sign",
         "# the address\nlisten 127.0.0.1:8028\n",
         {},
         ":2: expected name = value"},
        {"no name", " = 5\n", {}, ":1: expected name = value"},
        {"a setting twice",
         "threads = 4\n\nthreads = 8\n",
         {},
         ":3: threads is set twice (first on line 1)"},
        {"a command-line option in the file",
         "from = 127.0.0.1\n",
         {},
         ":1: from is given on the command line only"},
        {"a word for a number",
         "login-failures-per-nick = ten\n",
         {},
         ":1: bad value for login-failures-per-nick: \"ten\""},
        {"a count below its least",
         "sessions-per-member = 0\n",
         {},
         "bad value for sessions-per-member: \"0\""},
        {"a count too large", "prizes-per-day = 99999999999\n", {}, "bad value for prizes-per-day"},
        {"a duration with a unit it lacks",
         "session-idle = 30 days\n",
         {},
         "bad value for session-idle: \"30 days\""},
        {"a zero duration", "nick-lockout = 0\n", {}, "bad value for nick-lockout: \"0\""},
        {"an allowance without interval", "accounts = 5\n", {}, "bad value for accounts: \"5\""},
        {"an allowance in words",
         "statistics-writes = 20 per 10s\n",
         {},
         "bad value for statistics-writes"},
        {"an address without port", "listen = 127.0.0.1\n", {}, "bad value for listen"},
        {"a port out of range", "listen = 127.0.0.1:70000\n", {}, "bad value for listen"},
        {"IPv6 without brackets", "listen = ::1:8028\n", {}, "bad value for listen"},
        {"an admin address that is no address",
         "admin-listen = metrics\n",
         {},
         "bad value for admin-listen"},
        {"a proxy by name",
         "trusted-proxy = 127.0.0.1\ntrusted-proxy = proxy.example.org\n",
         {},
         ":2: bad value for trusted-proxy: \"proxy.example.org\""},
        {"a yes-or-no that is neither", "behind-tls = maybe\n", {}, "bad value for behind-tls"},
        {"an empty game number", "served-games = 28,,128\n", {}, "bad value for served-games"},
        {"no photo at all", "photo-max-size = 0\n", {}, "bad value for photo-max-size"},
        {"threads beyond the bound", "threads = 5000\n", {}, "bad value for threads"},
        {"a database that is no PostgreSQL URI",
         "database = mysql://zentiro:Sw0rdfish@127.0.0.1/zentiro\n",
         {},
         ":1: bad value for database: expected a postgresql:// URI"},
        {"a bad value on the command line over a good file",
         "threads = 4\n",
         {"--threads", "0"},
         "bad value for threads: \"0\""},
        {"an unknown option on the command line",
         "threads = 4\n",
         {"--thread", "4"},
         "unknown option --thread"},
    };
    for (const BadSetting& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const fs::path config = folder.path / "server.conf";
        WriteFile(config, c.file + "data = data\n");
        std::vector<std::string> args = {"--config", config.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Finished done = RunServerCommand(args);
        EXPECT_EQ(done.code, 2);
        EXPECT_EQ(done.err.rfind("zentiro-server: ", 0), 0u) << done.err;
        EXPECT_NE(done.err.find(c.message), std::string::npos) << done.err;
        // A secret in a bad address is never repeated.
        EXPECT_EQ(done.err.find("Sw0rdfish"), std::string::npos) << done.err;
        EXPECT_EQ(done.out, "");
        // Nothing written: not even the data folder.
        EXPECT_FALSE(fs::exists(folder.path / "data"));
    }
}

TEST(ConfigFileTest, AFileThatCannotBeReadStopsTheStart) {
    Folder folder;
    for (const fs::path& config : {folder.path / "missing.conf", folder.path}) {
        const Finished done = RunServerCommand({"--config", config.string()});
        EXPECT_EQ(done.code, 2);
        EXPECT_NE(
            done.err.find("zentiro-server: cannot read the configuration file " + config.string()),
            std::string::npos)
            << done.err;
    }
}

TEST(ConfigFileTest, TheFileIsUsedAndTheCommandLineWins) {
    Folder folder;
    const fs::path config = folder.path / "server.conf";
    // The test's server is started with --listen 127.0.0.1:0, which must win over the file's.
    WriteFile(config, "# a club\n"
                      "listen = 127.0.0.1:1\n"
                      "\tadmin-listen = 127.0.0.1:0   \n"
                      "data = club-data\n"
                      "access-log = none\n"
                      "trusted-proxy = 127.0.0.9\n"
                      "trusted-proxy = ::1\n"
                      "accounts = 1/1h\n"
                      "behind-tls = yes\n");
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--config", config.string(), "--accounts", "2/1h"}))
        << server.Errors();
    EXPECT_NE(server.Port(), 1);
    const std::string out = server.Output();
    // Relative paths are the file's folder's.
    EXPECT_TRUE(fs::exists(folder.path / "club-data" / "zentiro.db"));
    EXPECT_NE(out.find("access log     none"), std::string::npos) << out;
    EXPECT_NE(out.find("metrics        http://127.0.0.1:"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(folder.path / "club-data" / "access.log"));

    // Two accounts from one address (the command line's allowance, not the file's one), and
    // the third refused.
    GameClient client(server.Port());
    EXPECT_EQ(client.PostRawText("/club", AccountFields("First")).body, "ok");
    EXPECT_EQ(client.PostRawText("/club", AccountFields("Second")).body, "ok");
    EXPECT_NE(client.PostRawText("/club", AccountFields("Third")).body, "ok");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

} // namespace
} // namespace zentiro::test
