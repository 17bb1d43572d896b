// The executable's sub-commands and its start and stop.
#include "build_settings.h"
#include "core/answers.h"
#include "core/cipher.h"
#include "http_server.h"
#include "services.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace zentiro::test {
namespace {

struct Process {
    pid_t pid = -1;
    int out = -1; // read end of its standard output
};

Process Spawn(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    Process process;
    if (posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        process.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    process.out = pipeFds[0];
    return process;
}

std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[512];
    ssize_t n = 0;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    return text;
}

int Finish(Process& process) {
    int status = 0;
    waitpid(process.pid, &status, 0);
    close(process.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the executable to its end; returns exit code and standard output.
std::pair<int, std::string> RunServer(const std::vector<std::string>& args) {
    std::vector<std::string> full = {ZENTIRO_SERVER_BINARY};
    full.insert(full.end(), args.begin(), args.end());
    Process process = Spawn(full);
    const std::string out = ReadAll(process.out);
    return {Finish(process), out};
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("zentiro-command-test-" + std::to_string(random()));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    std::filesystem::path dataDir_;
};

TEST_F(CommandTest, EncipherUsesTheKeyOfThePathListEntry) {
    struct Case {
        const char* key;
        std::uint16_t cipherKey;
        bool entry;
    };
    const std::string address = "http://example.org:8028/club";
    for (const Case c :
         {Case{"AccPath", kClubKey, true}, Case{"club", kClubKey, false},
          Case{"StatPath", kEndpointKey, true}, Case{"WTGamesPatt", kEndpointKey, true},
          Case{"endpoint", kEndpointKey, false}}) {
        auto [code, out] = RunServer({"encipher", c.key, address});
        ASSERT_EQ(code, 0) << c.key;
        ASSERT_FALSE(out.empty());
        out.pop_back(); // line end
        std::string text = out;
        if (c.entry) {
            const std::string prefix = std::string(c.key) + "=";
            ASSERT_EQ(out.rfind(prefix, 0), 0u) << out;
            ASSERT_EQ(out.back(), '#');
            text = out.substr(prefix.size(), out.size() - prefix.size() - 1);
        }
        EXPECT_EQ(CipherDecode(text, c.cipherKey), address) << c.key;
    }
    EXPECT_NE(RunServer({"encipher", "nokey", address}).first, 0);
}

TEST_F(CommandTest, AdminCreditBooksAPayment) {
    {
        Services services({dataDir_, 1000});
        ASSERT_EQ(services
                      .Club(JoinRawText({{"nick", "Payer"},
                                         {"pw", "secret1"},
                                         {"city", "Kazan"},
                                         {"country1", "Russia"},
                                         {"country2", "1-001"},
                                         {"sex", "M"},
                                         {"email", "a@b.ru"},
                                         {"dater", "15.12.2026"},
                                         {"R01", "xxx"},
                                         {"R02", "xxx"},
                                         {"R03", "xxx"},
                                         {"R04", "0"},
                                         {"R05", "0"},
                                         {"R06", "0"}}),
                            "")
                      .body,
                  "ok");
    }
    const std::string data = dataDir_.string();
    EXPECT_EQ(RunServer({"admin", "credit", "--data", data, "Payer", "150"}),
              (std::pair<int, std::string>{0, "Payer: balance 150\n"}));
    EXPECT_EQ(RunServer({"admin", "credit", "--data", data, "Payer", "50"}).second,
              "Payer: balance 200\n");
    EXPECT_NE(RunServer({"admin", "credit", "--data", data, "Nobody", "50"}).first, 0);
    EXPECT_NE(RunServer({"admin", "credit", "--data", data, "Payer", "-50"}).first, 0);
    EXPECT_NE(RunServer({"admin", "credit", "--data", data, "Payer", "x"}).first, 0);
    EXPECT_EQ(RunServer({"admin", "credit", "--data", data, "Payer", "1"}).second,
              "Payer: balance 201\n");
}

TEST_F(CommandTest, ServesUntilTerminated) {
    Process server =
        Spawn({ZENTIRO_SERVER_BINARY, "--listen", "127.0.0.1:0", "--data", dataDir_.string()});
    ASSERT_GT(server.pid, 0);
    const std::string first = ReadLine(server.out);
    const std::string prefix = "zentiro-server serving http://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    const int port = std::stoi(first.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get("/paths.txt");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(std::filesystem::exists(dataDir_ / "zentiro.db"));

    kill(server.pid, SIGTERM);
    const std::string rest = ReadAll(server.out);
    EXPECT_NE(rest.find("zentiro-server stopped"), std::string::npos) << rest;
    EXPECT_EQ(Finish(server), 0);
}

TEST_F(CommandTest, NeverSharesAPortWithAnotherServer) {
    Services services({dataDir_, 1000});
    HttpServer first(services, 2);
    const int port = first.Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    HttpServer second(services, 2);
    EXPECT_EQ(second.Bind("127.0.0.1", port), -1);
}

} // namespace
} // namespace zentiro::test
