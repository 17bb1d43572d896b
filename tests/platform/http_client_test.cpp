/*
 * Tests HttpClient and DownloadToFile against an in-process TestHttpServer. Its routes answer
 * plainly, echo, set a cookie, fail, redirect, stall, trickle or send bodies of a chosen size. The
 * server records every request, so tests check both the returned HttpResult and what went over the
 * wire: HTTP/1.0, standing headers, cookies and byte-exact bodies. Timing tests measure read and
 * total time-outs with a steady clock. The /stall handler blocks on a Gate until the test or
 * TearDown opens it.
 */
#include "platform/http_client.h"

#include "support/test_http_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Whole milliseconds elapsed since start, used to bound how long a call took.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A gate the server's handlers wait at until the test opens it (or a safety deadline passes).
class Gate {
public:
    // Sets waiting_ only while blocked, so a test can see that a handler is still parked. The 8 s
    // limit keeps a handler from hanging if nobody opens the gate.
    void Wait() {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        cv_.wait_for(lock, 8s, [this] { return open_; });
        waiting_ = false;
    }
    // open_ is never reset, so once the gate opens every later Wait returns at once.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool Waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    // Guards open_ and waiting_, which server threads and the test thread share.
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
    bool waiting_ = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& routes = server;
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello there", "text/plain");
        });
        routes.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        });
        routes.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_content("in", "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        routes.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // Captures this so the handler blocks on the fixture's gate, and "late" is sent only after
        // the gate opens or its 8 s deadline passes.
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            gate.Wait();
            res.set_content("late", "text/plain");
        });
        // Ten bytes, one every 250 ms: never silent for long, yet slow in total.
        routes.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            // Announces 10 bytes, then writes one digit per call, '0' plus the offset, so a
            // complete body reads 0123456789 after about 2.5 s.
            res.set_content_provider(10, "text/plain",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(250ms);
                                         const char byte = char('0' + offset);
                                         sink.write(&byte, 1);
                                         return true;
                                     });
        });
        // /sized/N announces N bytes; /streamed/N sends them without a length, ending with
        // the connection.
        routes.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // Builds the whole N-byte body at once, so the answer carries its length up front.
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        routes.Get(R"(/streamed/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t size = std::stoul(req.matches[1]);
            // Called with a growing offset, the provider sends up to 4096 bytes each time and
            // calls done once offset reaches size. For 65537 that is 16 full chunks and then one
            // byte.
            res.set_content_provider("text/plain", [size](size_t offset, httplib::DataSink& sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                const std::string chunk(std::min<size_t>(4096, size - offset), 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Fifty bytes, one every 100 ms.
        routes.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
            // Fifty writes 100 ms apart make the whole answer take about 5 s.
            res.set_content_provider(50, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(100ms);
                return sink.write("d", 1);
            });
        });
        // Answers after 150 ms, so the request spends real time waiting.
        routes.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(150ms);
            res.set_content("done", "text/plain");
        });
        server.Start();
    }

    // Releases any /stall handler still parked before the fixture is destroyed.
    void TearDown() override { gate.Open(); }

    TestHttpServer server;
    Gate gate;
};

// A GET must go out as HTTP/1.0 with the default Accept header and the agent set by SetUserAgent.
// It carries no Content-Type because it has no body.
TEST_F(HttpClientTest, GetSendsHttp10WithStandingHeaders) {
    HttpClient client;
    client.SetUserAgent(QStringLiteral("TestAgent/1"));
    const HttpResult result = client.Get(server.Url("/hello"));

    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, QByteArray("hello there"));
    EXPECT_TRUE(result.error.isEmpty());

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_EQ(requests[0].Header("Accept"), "text/html, */*");
    EXPECT_EQ(requests[0].Header("User-Agent"), "TestAgent/1");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
}

TEST_F(HttpClientTest, PostSendsBodyBytesUnchanged) {
    HttpClient client;
    client.SetContentType(QStringLiteral("application/x-www-form-urlencoded"));
    client.SetAccept(QStringLiteral("text/plain"));
    // The body holds high bytes, percent signs, a plus and an embedded zero. Subtracting 1 from
    // sizeof drops only the literal's terminator, so the inner zero stays. Every byte must arrive
    // and echo back unchanged, with Content-Length equal to the count.
    static const char raw[] = "nick=\xc8\xe2\xe0\xed&score=%25+1&z=\0end";
    const QByteArray body(raw, sizeof raw - 1);
    const HttpResult result = client.Post(server.Url("/echo"), body);

    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.body, body);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_EQ(requests[0].body, body.toStdString());
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("Accept"), "text/plain");
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(body.size()));
}

// The cookie set by /login goes out on the same client's next POST and GET. A new client starts
// without it, so cookies are not shared between clients.
TEST_F(HttpClientTest, CookiesLiveAsLongAsTheClient) {
    {
        HttpClient client;
        ASSERT_TRUE(client.Get(server.Url("/login")).ok);
        ASSERT_TRUE(client.Post(server.Url("/echo"), "a=1").ok);
        ASSERT_TRUE(client.Get(server.Url("/hello")).ok);
    }
    HttpClient fresh;
    ASSERT_TRUE(fresh.Get(server.Url("/hello")).ok);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_FALSE(requests[0].HasHeader("Cookie"));
    EXPECT_EQ(requests[1].Header("Cookie"), "session=abc123");
    EXPECT_EQ(requests[2].Header("Cookie"), "session=abc123");
    EXPECT_FALSE(requests[3].HasHeader("Cookie"));
}

// A 404 counts as failure but still carries its status, its body and an error text.
TEST_F(HttpClientTest, ErrorStatusIsAFailureWithItsBody) {
    HttpClient client;
    const HttpResult result = client.Get(server.Url("/missing"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(result.body, QByteArray("no such page"));
    EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(HttpClientTest, UnreachableServerAndBadAddressFailWithoutStatus) {
    HttpClient client;
    // Each address fails before any HTTP answer arrives: the one UnreachableUrl gives, an
    // unparseable string and a non-HTTP scheme. Status therefore stays 0.
    for (const QString& url : {UnreachableUrl("/x"), QStringLiteral("not an address"),
                               QStringLiteral("ftp://127.0.0.1/file")}) {
        const HttpResult result = client.Get(url);
        EXPECT_FALSE(result.ok) << url.toStdString();
        EXPECT_EQ(result.status, 0) << url.toStdString();
        EXPECT_FALSE(result.error.isEmpty()) << url.toStdString();
    }
}

TEST_F(HttpClientTest, SilentServerHitsTheReadTimeOut) {
    HttpClient client;
    // 300 ms is far shorter than the gate's 8 s deadline, so only the client's own time-out can
    // end this call.
    client.SetReadTimeoutMs(300);
    const HttpResult result = client.Get(server.Url("/stall"));
    // The handler is still holding the answer back: the client gave up by itself.
    EXPECT_TRUE(gate.Waiting());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, QStringLiteral("Read timed out"));
}

// A 1000 ms time-out must fire between 900 and 1600 ms after the call starts, neither early nor
// much late.
TEST_F(HttpClientTest, ReadTimeOutFiresWhenDue) {
    HttpClient client;
    client.SetReadTimeoutMs(1000);
    const auto start = Clock::now();
    const HttpResult result = client.Get(server.Url("/stall"));
    const auto elapsed = MsSince(start);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QStringLiteral("Read timed out"));
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 1600);
}

// The trickle takes about 2.5 s in all, longer than 1500 ms, but no gap exceeds 250 ms. A read
// time-out counted from the last byte therefore never fires.
TEST_F(HttpClientTest, ReadTimeOutCountsFromTheLastByte) {
    HttpClient client;
    client.SetReadTimeoutMs(1500);
    const HttpResult result = client.Get(server.Url("/trickle"));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray("0123456789"));
}

// A 600 ms total limit cuts the 2.5 s trickle short before all ten bytes arrive. It fails with an
// error other than the read time-out.
TEST_F(HttpClientTest, TotalLimitStopsASlowAnswer) {
    HttpClient client;
    client.SetTotalTimeoutMs(600);
    const HttpResult result = client.Get(server.Url("/trickle"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error, QStringLiteral("Read timed out"));
    EXPECT_LT(result.body.size(), 10);
}

// The drip would take 5 s, and the 500 ms total limit must stop it between 450 and 1000 ms. No
// part of the unfinished body is returned.
TEST_F(HttpClientTest, TotalLimitStopsADripFeed) {
    HttpClient client;
    client.SetTotalTimeoutMs(500);
    const auto start = Clock::now();
    const HttpResult result = client.Get(server.Url("/drip"));
    const auto elapsed = MsSince(start);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_NE(result.error, QStringLiteral("Read timed out"));
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_GE(elapsed, 450);
    EXPECT_LT(elapsed, 1000);
}

// Limiting is on by default at 65536 bytes. With the limit on, a body of exactly that size passes
// and one byte more fails with an empty body, whether the length is announced or found while
// streaming. A 4000000-byte stream is cut off too. With the limit off, larger answers arrive
// whole.
TEST_F(HttpClientTest, AnswerSizeLimit) {
    static_assert(HttpClient::MaxAnswerBytes == 65536);
    struct Case {
        const char* path;
        bool limited;
        bool ok;
        qsizetype size; // of the body when ok
    };
    const Case cases[] = {
        {"/sized/65536", true, true, 65536},       {"/sized/65537", true, false, 0},
        {"/streamed/65536", true, true, 65536},    {"/streamed/65537", true, false, 0},
        {"/streamed/4000000", true, false, 0},     {"/sized/65537", false, true, 65537},
        {"/streamed/300000", false, true, 300000},
    };
    for (const Case& c : cases) {
        HttpClient client;
        EXPECT_TRUE(client.AnswerSizeLimited());
        client.SetAnswerSizeLimited(c.limited);
        const HttpResult result = client.Get(server.Url(c.path));
        const std::string label = std::string(c.path) + (c.limited ? " limited" : " unlimited");
        EXPECT_EQ(result.ok, c.ok) << label << ": " << result.error.toStdString();
        EXPECT_EQ(result.body.size(), c.size) << label;
        // error is empty exactly when ok is true.
        EXPECT_EQ(result.error.isEmpty(), c.ok) << label;
    }
}

// The hook's first call tries a nested Get on the same client, which must be refused within 50 ms
// with status 0 and an error. The outer request still times out, the server sees only that one
// request, and a later Get succeeds.
TEST_F(HttpClientTest, WaitHookRunsWhileWaitingAndCannotStartARequest) {
    HttpClient client;
    client.SetReadTimeoutMs(300);
    int calls = 0;
    HttpResult inner;
    qint64 innerMs = -1;
    client.SetWaitHook([&] {
        if (calls++ == 0) {
            const auto start = Clock::now();
            inner = client.Get(server.Url("/hello"));
            innerMs = MsSince(start);
        }
    });
    const HttpResult outer = client.Get(server.Url("/stall"));

    EXPECT_EQ(outer.error, QStringLiteral("Read timed out"));
    EXPECT_GE(calls, 5);
    EXPECT_FALSE(inner.ok);
    EXPECT_EQ(inner.status, 0);
    EXPECT_FALSE(inner.error.isEmpty());
    EXPECT_GE(innerMs, 0);
    EXPECT_LT(innerMs, 50);
    // The refused request never went out, and the client works again afterwards.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(client.Get(server.Url("/hello")).ok);
}

// An exception from the hook stays inside the client: Get neither throws nor fails, and the full
// body still arrives.
TEST_F(HttpClientTest, ThrowingWaitHookDoesNotBreakTheRequest) {
    HttpClient client;
    int calls = 0;
    client.SetWaitHook([&] {
        ++calls;
        throw std::runtime_error("hook failed");
    });
    HttpResult result;
    EXPECT_NO_THROW(result = client.Get(server.Url("/slow")));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray("done"));
    EXPECT_GT(calls, 0);
}

// A good download writes the body. A later 404, and a trickle given 600 as its last argument, both
// fail. They leave the earlier file unchanged and no other file in the directory.
TEST_F(HttpClientTest, DownloadToFileStoresOnlyACompleteAnswer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file.txt"));

    ASSERT_TRUE(DownloadToFile(server.Url("/hello"), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello there"));
    file.close();

    EXPECT_FALSE(DownloadToFile(server.Url("/missing"), path));
    EXPECT_FALSE(DownloadToFile(server.Url("/trickle"), path, 600));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello there"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("file.txt")});
}

// The 300000-byte stream is far over HttpClient's 65536-byte answer limit, yet DownloadToFile
// stores all of it.
TEST_F(HttpClientTest, DownloadToFileTakesAnswersOverTheSizeLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    ASSERT_TRUE(DownloadToFile(server.Url("/streamed/300000"), path));
    EXPECT_EQ(QFileInfo(path).size(), 300000);
}

// Get returns the 302 itself as a failure, while DownloadToFile follows it to /hello and stores
// that body.
TEST_F(HttpClientTest, OnlyTheDownloadFollowsRedirects) {
    HttpClient client;
    const HttpResult answer = client.Get(server.Url("/moved"));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.status, 302);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("moved.txt"));
    ASSERT_TRUE(DownloadToFile(server.Url("/moved"), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello there"));
}

} // namespace
