// The executable's sub-commands and its start and stop.
#include "build_settings.h"
#include "core/answers.h"
#include "core/cipher.h"
#include "http_server.h"
#include "server_fixture.h"
#include "services.h"
#include "support/server_process.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace zentiro::test {
namespace {

// Runs the executable to its end; returns exit code and standard output.
std::pair<int, std::string> RunServer(const std::vector<std::string>& args) {
    const Finished finished = RunServerCommand(args);
    return {finished.code, finished.out};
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

// The sub-commands and the serving process on each backend.
class CommandStoreTest : public StoreTest {
protected:
    // --data DIR [--database URI]
    std::vector<std::string> With(std::vector<std::string> args) const {
        const auto store = store_->ServerArgs();
        args.insert(args.begin() + 2, store.begin(), store.end());
        return args;
    }
};

TEST_P(CommandStoreTest, AdminCreditBooksAPayment) {
    {
        Services services(store_->Options());
        ASSERT_EQ(services.Club(JoinRawText(AccountFields("Payer", "M")), "").body, "ok");
    }
    EXPECT_EQ(RunServer(With({"admin", "credit", "Payer", "150"})),
              (std::pair<int, std::string>{0, "Payer: balance 150\n"}));
    EXPECT_EQ(RunServer(With({"admin", "credit", "Payer", "50"})).second, "Payer: balance 200\n");
    EXPECT_NE(RunServer(With({"admin", "credit", "Nobody", "50"})).first, 0);
    EXPECT_NE(RunServer(With({"admin", "credit", "Payer", "-50"})).first, 0);
    EXPECT_NE(RunServer(With({"admin", "credit", "Payer", "x"})).first, 0);
    EXPECT_EQ(RunServer(With({"admin", "credit", "Payer", "1"})).second, "Payer: balance 201\n");
}

TEST_P(CommandStoreTest, ServesUntilTerminated) {
    ServerProcess server;
    ASSERT_TRUE(server.Start(store_->ServerArgs())) << server.Errors();
    httplib::Client client("127.0.0.1", server.Port());
    const auto result = client.Get("/paths.txt");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(std::filesystem::exists(store_->DataDir() / "photos"));
    EXPECT_EQ(std::filesystem::exists(store_->DataDir() / "zentiro.db"),
              GetParam() == Backend::Sqlite);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_NE(server.Output().find("zentiro-server stopped"), std::string::npos) << server.Output();
}

INSTANTIATE_TEST_SUITE_P(Backends, CommandStoreTest, AllBackends(), BackendName);

TEST_F(CommandTest, NeverSharesAPortWithAnotherServer) {
    ServiceOptions options;
    options.dataDir = dataDir_;
    options.passwordIterations = 1000;
    Services services(options);
    HttpServer first(services, 2);
    const int port = first.Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    HttpServer second(services, 2);
    EXPECT_EQ(second.Bind("127.0.0.1", port), -1);
}

} // namespace
} // namespace zentiro::test
