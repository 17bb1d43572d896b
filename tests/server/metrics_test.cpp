// GET /metrics on the admin address: valid Prometheus text whose figures follow what the
// server was sent, with routes as a fixed set of labels whatever paths clients ask for.
#include "server_fixture.h"
#include "support/server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace zentiro::test {
namespace {

// Opens a plain TCP connection to the given port on the loopback address. It returns the
// descriptor, or -1 if the connect fails. The caller closes it.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends bytes on a connection of its own and returns the status of the answer.
int RawStatus(int port, const std::string& bytes) {
    const int fd = Connect(port);
    if (fd < 0)
        return -1;
    // MSG_NOSIGNAL keeps a server that closes early from raising SIGPIPE, which would end the test
    // process.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buffer[512] = {};
    const ssize_t got = recv(fd, buffer, sizeof buffer - 1, 0);
    close(fd);
    // In "HTTP/1.1 431 ..." the status starts at offset 9. More than 12 bytes means all three
    // digits arrived.
    return got > 12 ? std::atoi(buffer + 9) : -1;
}

// Sample keys are the metric name plus its label block exactly as printed. The same name with
// other labels is therefore a separate key.
struct Exposition {
    std::map<std::string, double> samples; // "name{labels}" -> value
    std::vector<std::string> lines;
};

// Reads the text and checks its form: every sample belongs to a family announced by HELP and
// TYPE before it; counters end in _total; histograms give _bucket, _sum and _count.
Exposition Parse(const std::string& text) {
    Exposition result;
    std::map<std::string, std::string> types;
    std::set<std::string> helped;
    // A name, an optional label block, one space and a number or +Inf. A line with a trailing
    // timestamp does not match and is reported as a failure.
    const std::regex sample(R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[^}]*\})? (-?[0-9.e+]+|\+Inf)$)");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        result.lines.push_back(line);
        std::smatch m;
        if (line.rfind("# HELP ", 0) == 0) {
            // The family name is the text between "# HELP " and the next space.
            helped.insert(line.substr(7, line.find(' ', 7) - 7));
        } else if (line.rfind("# TYPE ", 0) == 0) {
            std::istringstream fields(line.substr(7));
            std::string name, type;
            fields >> name >> type;
            EXPECT_TRUE(helped.count(name)) << "TYPE before HELP: " << line;
            EXPECT_TRUE(type == "counter" || type == "gauge" || type == "histogram") << line;
            if (type == "counter") {
                EXPECT_TRUE(name.size() > 6 && name.substr(name.size() - 6) == "_total") << line;
            }
            types[name] = type;
        } else if (std::regex_match(line, m, sample)) {
            std::string family = m[1];
            // The suffix is stripped only when the full name was not itself announced and its stem
            // is a histogram. For example, zentiro_http_request_duration_seconds_bucket resolves
            // to zentiro_http_request_duration_seconds.
            for (const char* suffix : {"_bucket", "_sum", "_count"}) {
                const std::string s = suffix;
                if (!types.count(family) && family.size() > s.size() &&
                    family.substr(family.size() - s.size()) == s &&
                    types[family.substr(0, family.size() - s.size())] == "histogram")
                    family = family.substr(0, family.size() - s.size());
            }
            EXPECT_TRUE(types.count(family)) << "a sample of no announced family: " << line;
            result.samples[m[1].str() + m[2].str()] = std::stod(m[3]);
        } else {
            ADD_FAILURE() << "not a line of the text format: " << line;
        }
    }
    return result;
}

class MetricsTest : public StoreTest {
protected:
    // Starts a server process with an admin listener on port 0 and the access log off. The admin
    // port is read from the number that follows the fixed prefix in the server's startup output.
    void SetUp() override {
        StoreTest::SetUp();
        // The store fixture skips the test when its backend is unavailable, and then no server is
        // started.
        if (IsSkipped())
            return;
        std::vector<std::string> args = store_->ServerArgs();
        args.insert(args.end(), {"--admin-listen", "127.0.0.1:0", "--access-log", "none"});
        ASSERT_TRUE(server_.Start(args)) << server_.Errors();
        const std::string out = server_.Output();
        const std::string prefix = "metrics        http://127.0.0.1:";
        const auto at = out.find(prefix);
        ASSERT_NE(at, std::string::npos) << out;
        adminPort_ = std::stoi(out.substr(at + prefix.size()));
    }
    // Each scrape opens a new client, and parsing fails the test on any malformed line.
    Exposition Scrape() {
        const Answer answer = GameClient(adminPort_).Get("/metrics");
        EXPECT_EQ(answer.status, 200);
        return Parse(answer.body);
    }
    ServerProcess server_;
    int adminPort_ = 0;
};

TEST_P(MetricsTest, FiguresFollowTheRequests) {
    {
        Services admin(store_->Options());
        // The account is created over HTTP, but the credit goes through Services directly. The
        // club's 200 count is therefore three: this account, the failed login and the member
        // count.
        GameClient(server_.Port()).PostRawText("/club", AccountFields("Counted"));
        ASSERT_EQ(admin.AdminCredit("Counted", 100), 100);
    }
    GameClient client(server_.Port());
    EXPECT_NE(client.PostFieldList("/club", {"nick=Counted", "pw=wrong99", "label0=0"}).body, "");
    EXPECT_EQ(client.PostRawText("/club", {{"label1", "0"}}).body, "$1$");
    EXPECT_EQ(client.Get("/paths.txt").status, 200);
    EXPECT_EQ(client.Get("/paths.txt").status, 200);
    // Paths nobody has, each different: counted under one label, never named.
    std::mt19937 random(std::random_device{}());
    std::vector<std::string> tokens;
    // Forty random paths that no route knows; each must be folded into route="other" and never
    // appear in a key.
    for (int i = 0; i < 40; ++i) {
        tokens.push_back("probe" + std::to_string(random()));
        EXPECT_EQ(client.Get("/" + tokens.back()).status, 404);
    }
    // A head beyond the bound, refused by the loop itself.
    EXPECT_EQ(RawStatus(server_.Port(), "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " +
                                            std::string(9000, 'a') + "\r\n\r\n"),
              431);
    // Connections held open, sending nothing yet.
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(Connect(server_.Port()));

    // The server takes connections as its threads get to them.
    Exposition figures = Scrape();
    // Polls at most 100 times, 50 ms apart, until the gauge reaches the three idle connections.
    for (int i = 0; i < 100 && figures.samples["zentiro_http_open_connections"] < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        figures = Scrape();
    }
    for (int fd : idle)
        close(fd);
    // A missing key fails the test and gives -1, so the comparison that follows fails as well.
    auto value = [&](const std::string& key) {
        const auto it = figures.samples.find(key);
        EXPECT_NE(it, figures.samples.end()) << key;
        return it == figures.samples.end() ? -1.0 : it->second;
    };
    EXPECT_EQ(value("zentiro_http_requests_total{route=\"other\",status=\"404\"}"), 40);
    EXPECT_EQ(value("zentiro_http_requests_total{route=\"paths\",status=\"200\"}"), 2);
    // The account, the failed login and the member count.
    EXPECT_EQ(value("zentiro_http_requests_total{route=\"club\",status=\"200\"}"), 3);
    EXPECT_EQ(value("zentiro_refusals_total{reason=\"wrong-password\"}"), 1);
    EXPECT_EQ(value("zentiro_refusals_total{reason=\"head-too-large\"}"), 1);
    EXPECT_GE(value("zentiro_http_open_connections"), 3);
    EXPECT_EQ(value("zentiro_club_members"), 1);
    EXPECT_EQ(value("zentiro_club_zarns"), 100);
    EXPECT_EQ(value("zentiro_database_errors_total"), 0);

    // The club's latency histogram: cumulative buckets up to the count.
    double previous = 0;
    // Each bucket must be at least the one before it. The +Inf bucket ends at 3, the same as the
    // count.
    for (const char* bound : {"0.001", "0.0025", "0.005", "0.01", "0.025", "0.05", "0.1", "0.25",
                              "0.5", "1", "2.5", "5", "+Inf"}) {
        const double bucket =
            value(std::string("zentiro_http_request_duration_seconds_bucket{route=\"club\",le=\"") +
                  bound + "\"}");
        EXPECT_GE(bucket, previous) << bound;
        previous = bucket;
    }
    EXPECT_EQ(previous, 3);
    EXPECT_EQ(value("zentiro_http_request_duration_seconds_count{route=\"club\"}"), 3);
    EXPECT_GT(value("zentiro_http_request_duration_seconds_sum{route=\"club\"}"), 0);

    // What clients sent never becomes a label.
    std::set<std::string> routes;
    // The route set must be exactly these eight, including routes this test never called (wtt,
    // stat, photos, web, info). Every route is therefore reported whether used or not.
    for (const auto& [key, count] : figures.samples) {
        for (const std::string& token : tokens)
            EXPECT_EQ(key.find(token), std::string::npos) << key;
        const auto at = key.find("route=\"");
        if (at != std::string::npos)
            routes.insert(key.substr(at + 7, key.find('"', at + 7) - at - 7));
    }
    EXPECT_EQ(routes, (std::set<std::string>{"club", "wtt", "stat", "paths", "photos", "web",
                                             "info", "other"}));
    // A SIGTERM must end the server with exit status 0.
    EXPECT_EQ(server_.Stop(SIGTERM), 0);
}

// The game port does not serve /metrics, and the admin port serves neither the game's files nor
// its club route.
TEST_P(MetricsTest, EachAddressServesItsOwnSide) {
    EXPECT_EQ(GameClient(server_.Port()).Get("/metrics").status, 404);
    EXPECT_EQ(GameClient(adminPort_).Get("/paths.txt").status, 404);
    EXPECT_EQ(GameClient(adminPort_).PostRawText("/club", {{"label1", "0"}}).status, 404);
    EXPECT_EQ(server_.Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, MetricsTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
