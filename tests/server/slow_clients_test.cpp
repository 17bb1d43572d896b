// The HTTP front under slow, silent and oversized clients: a slow client holds no thread,
// deadlines close it, the bounds refuse what is too large, and ordinary requests (the game's
// HTTP/1.0 ones, kept-alive and pipelined ones) keep their answers.

#include "http_request.h"
#include "http_server.h"
#include "services.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zentiro::test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Form encoding that every request built by Post declares, whatever its body.
constexpr const char* kFormType = "application/x-www-form-urlencoded";

// One server answer as the test client parsed it, split into status, head and body.
struct RawAnswer {
    // Also -1 when the answer was cut off mid-head or mid-body; Read then leaves the partial bytes
    // in the Wire buffer.
    int status = -1; // -1: none arrived in time, or the connection ended first
    // Runs from the status line through the CRLF that ends the last header line, so every header
    // line, the last included, sits between two CRLFs.
    std::string head;
    std::string body;

    // Matches whole header lines only, exactly as written, case included. The status line has no
    // CRLF before it, so it never matches.
    bool HasHeaderLine(const std::string& line) const {
        return head.find("\r\n" + line + "\r\n") != std::string::npos;
    }
};

// One client connection on loopback that writes exact bytes and reads whole answers.
class Wire {
public:
    // If socket fails, fd_ is -1, connect fails too, and Connected() reports false. Tests must
    // check Connected before relying on the wire.
    explicit Wire(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        // A blocking connect on loopback: the kernel completes it from the listen backlog, so it
        // succeeds even while every server thread is busy.
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Wire() { close(fd_); }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    bool Connected() const { return connected_; }

    // Loops because send may take only part of the bytes. It returns false as soon as the peer
    // refuses more, for example after the server closed the connection.
    bool Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a write to a connection the server already closed fail with an
            // error instead of raising SIGPIPE, which would end the whole test process.
            const ssize_t put = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            sent += static_cast<std::size_t>(put);
        }
        return true;
    }

    // The next whole answer (a "100 Continue" counts as one).
    RawAnswer Read(milliseconds timeout) { return ReadBy(Clock::now() + timeout); }
    // Answers are framed by the head's end and its Content-Length alone, with no chunked framing.
    // Bytes past one answer stay in buffer_ for the next call, which is how pipelined answers are
    // read one at a time.
    RawAnswer ReadBy(Clock::time_point until) {
        RawAnswer answer;
        std::size_t headEnd = std::string::npos;
        while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill(until))
                return answer;
        }
        // Keeps the final CRLF of the last header line (headEnd + 2) but not the blank line. This
        // lets the Content-Length search and HasHeaderLine see that header like any other.
        const std::string head = buffer_.substr(0, headEnd + 2);
        std::size_t length = 0;
        // Case-sensitive and with exactly one space, so it finds only the header spelling this
        // server writes. 18 is the length of the searched text; stoul reads the digits and stops
        // at the CR.
        const auto at = head.find("\r\nContent-Length: ");
        if (at != std::string::npos)
            length = std::stoul(head.substr(at + 18));
        // A HEAD answer announces the length of a body it never sends, and a 100 Continue has
        // none. Counting that length in either case would wait for bytes that never come.
        const bool headOnly = lastMethodHead_ || head.compare(0, 12, "HTTP/1.1 100") == 0;
        // For example, a head whose blank line starts at offset 40 with Content-Length: 2 needs 40
        // + 4 + 2 = 46 buffered bytes.
        const std::size_t total = headEnd + 4 + (headOnly ? 0 : length);
        while (buffer_.size() < total) {
            if (!Fill(until))
                return answer;
        }
        // "HTTP/1.1 " is nine bytes, so the three status digits start at offset 9.
        answer.status = std::stoi(head.substr(9, 3));
        answer.head = head;
        answer.body = buffer_.substr(headEnd + 4, total - headEnd - 4);
        // Only this answer is removed; any following pipelined answer stays buffered.
        buffer_.erase(0, total);
        return answer;
    }

    // Whether the server ends the connection (end of stream or reset) within timeout; any
    // answer bytes before the end are skipped.
    bool EndsWithin(milliseconds timeout) { return EndsBy(Clock::now() + timeout); }
    // Drains until Fill fails. The result is true only if the failure came from end of stream or
    // reset, and false if time ran out with the connection still open.
    bool EndsBy(Clock::time_point until) {
        while (Fill(until)) {
        }
        return ended_;
    }

    // Nothing to read and no end yet, without waiting.
    bool Quiet() {
        // A zero timeout makes poll return at once. End of stream also reports POLLIN, so a closed
        // connection is not quiet.
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }

    // Must be set before reading a HEAD answer, and it stays set for every later Read on this
    // wire.
    void ExpectHeadOnly(bool headOnly) { lastMethodHead_ = headOnly; }

private:
    // Reads what arrives before until; false once the time is up or the stream ended.
    bool Fill(Clock::time_point until) {
        // After the end was seen, no further recv is tried, so EndsBy and Read return at once.
        if (ended_)
            return false;
        // The wait shrinks with each call, so many Fill calls together never pass until. A
        // deadline already past is clamped to a zero-wait poll.
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0)
            return false;
        char chunk[16384];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        // Zero means the server closed the stream; a negative result covers a reset. Both count as
        // the end.
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool ended_ = false;
    bool lastMethodHead_ = false;
    std::string buffer_;
};

// Each line in extra must end in CRLF. The blank line and body follow it, with Content-Length
// taken from the body's byte count. HTTP/1.0 is the default, so the server closes after answering
// unless asked otherwise.
std::string Post(const std::string& path, const std::string& body,
                 const std::string& version = "HTTP/1.0", const std::string& extra = "") {
    return "POST " + path + " " + version + "\r\nHost: 127.0.0.1\r\nContent-Type: " + kFormType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// Also adds Host, so a request built here has one header more than extra holds.
std::string Get(const std::string& path, const std::string& version = "HTTP/1.0",
                const std::string& extra = "") {
    return "GET " + path + " " + version + "\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// A real server with its services on an ephemeral loopback port.
class LiveServer {
public:
    // threads > 0: the server as zentiro-server builds it, with the default bounds.
    explicit LiveServer(int threads) {
        // threads is captured by reference; this is sound because Start calls the lambda before
        // the constructor returns.
        Start([&](Services& s) { return std::make_unique<HttpServer>(s, threads); });
    }
    explicit LiveServer(const HttpOptions& options) {
        Start([&](Services& s) { return std::make_unique<HttpServer>(s, options); });
    }
    // Stop comes before join so that Run returns. The server is destroyed before the Services it
    // was built from, and only then is the data folder removed.
    ~LiveServer() {
        if (server_)
            server_->Stop();
        if (thread_.joinable())
            thread_.join();
        server_.reset();
        services_.reset();
        // The error_code overload keeps remove_all from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    int Port() const { return port_; }

    // A normal request of the game on a new connection, and how long its answer took.
    std::pair<RawAnswer, milliseconds> Timed(const std::string& request) const {
        const auto start = Clock::now();
        Wire wire(port_);
        // A failed send gives an answer with status -1. The time measured includes connecting, so
        // it covers the whole wait a client sees.
        RawAnswer answer = wire.Send(request) ? wire.Read(10s) : RawAnswer{};
        return {answer, std::chrono::duration_cast<milliseconds>(Clock::now() - start)};
    }

private:
    // Each server gets its own data folder, named from two random_device values so that concurrent
    // runs do not share one.
    template <typename Make> void Start(Make make) {
        std::random_device random;
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("zentiro-slow-test-" + std::to_string(random()) + std::to_string(random()));
        ServiceOptions options;
        options.dataDir = dataDir_;
        options.passwordIterations = 1000;
        services_ = std::make_unique<Services>(options);
        server_ = make(*services_);
        // Port 0 lets the system pick a free port; Bind returns the port chosen.
        port_ = server_->Bind("127.0.0.1", 0);
        // On failure the ASSERT returns from Start only, before the serving thread is made, so the
        // destructor has no thread to join.
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->Run(); });
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    int port_ = 0;
};

// One deadline for head, body and write, so each timing test can check it within seconds rather
// than the default five.
HttpOptions ShortDeadlines(int threads, milliseconds deadline = 400ms) {
    HttpOptions options;
    options.threads = threads;
    options.headTimeout = deadline;
    options.bodyTimeout = deadline;
    options.writeTimeout = deadline;
    return options;
}

// --- the head reader on its own --------------------------------------------------------------

struct HeadCase {
    const char* name;
    std::string head;
    // Which of the parser's three outcomes the head must give.
    HeadState state;
    // The status the parser refuses with, 0 when the head is read or incomplete.
    int refusal;
};

TEST(HttpHead, ReadsOrRefusesEachForm) {
    const HttpLimits limits;
    // 64 bytes of value: long but far inside the head bound, checked by the last case.
    const std::string many(64, 'x');
    std::string headers64;
    // Header names X-0 to X-63 make exactly 64 distinct headers; the 65 headers case adds one
    // more.
    for (int i = 0; i < 64; ++i)
        headers64 += "X-" + std::to_string(i) + ": 1\r\n";
    // The 8200-byte cases exceed the head bound whether or not the blank line arrived, so a head
    // that never ends is refused as soon as it grows too large. A request line alone that long is
    // refused with 414 rather than 431.
    const HeadCase cases[] = {
        {"plain", "GET / HTTP/1.1\r\n\r\n", HeadState::Complete, 0},
        {"bare line feeds", "GET / HTTP/1.0\n\n", HeadState::Complete, 0},
        {"blank lines first", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", HeadState::Complete, 0},
        {"64 headers", "GET / HTTP/1.1\r\n" + headers64 + "\r\n", HeadState::Complete, 0},
        {"65 headers", "GET / HTTP/1.1\r\n" + headers64 + "X: 1\r\n\r\n", HeadState::Refused, 431},
        {"head too long", "GET / HTTP/1.1\r\nX: " + std::string(8200, 'a') + "\r\n\r\n",
         HeadState::Refused, 431},
        {"unfinished head too long", "GET / HTTP/1.1\r\nX: " + std::string(8200, 'a'),
         HeadState::Refused, 431},
        {"request line too long", "GET /" + std::string(8200, 'a'), HeadState::Refused, 414},
        {"no version", "GET /\r\n\r\n", HeadState::Refused, 400},
        {"two spaces", "GET  / HTTP/1.1\r\n\r\n", HeadState::Refused, 400},
        {"relative target", "GET paths.txt HTTP/1.1\r\n\r\n", HeadState::Refused, 400},
        {"other major version", "GET / HTTP/2.0\r\n\r\n", HeadState::Refused, 505},
        {"not http", "GET / FTP/1.0\r\n\r\n", HeadState::Refused, 400},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", HeadState::Refused, 400},
        {"space before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", HeadState::Refused, 400},
        {"folded line", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", HeadState::Refused, 400},
        {"control byte in value", std::string("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 27),
         HeadState::Refused, 400},
        {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         HeadState::Refused, 501},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
         HeadState::Refused, 400},
        {"same length twice", "POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n",
         HeadState::Complete, 0},
        {"signed length", "POST / HTTP/1.1\r\nContent-Length: +2\r\n\r\n", HeadState::Refused, 400},
        {"body at the limit", "POST / HTTP/1.1\r\nContent-Length: 16384\r\n\r\n",
         HeadState::Complete, 0},
        {"body over the limit", "POST / HTTP/1.1\r\nContent-Length: 16385\r\n\r\n",
         HeadState::Refused, 413},
        {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         HeadState::Refused, 413},
        {"other expectation", "POST / HTTP/1.1\r\nExpect: magic\r\n\r\n", HeadState::Refused, 417},
        {"unfinished", "GET / HTTP/1.1\r\nHost: a\r\n", HeadState::Incomplete, 0},
        {"unfinished line", "GET / HT", HeadState::Incomplete, 0},
        {"long value within bounds", "GET / HTTP/1.1\r\nX: " + many + "\r\n\r\n",
         HeadState::Complete, 0},
    };
    // Each case gets a fresh HttpRequest so fields from a previous case cannot leak into it.
    for (const auto& c : cases) {
        HttpRequest request;
        const HeadResult result = ParseRequestHead(c.head, limits, request);
        EXPECT_EQ(result.state, c.state) << c.name;
        EXPECT_EQ(result.refusal, c.refusal) << c.name;
        if (c.state == HeadState::Complete) {
            // No body follows in these inputs, so a complete head must consume the whole string,
            // including any leading blank lines.
            EXPECT_EQ(result.length, c.head.size()) << c.name;
        }
    }
}

TEST(HttpHead, HeadOfExactlyTheLimitIsRead) {
    const HttpLimits limits;
    const std::string start = "GET / HTTP/1.1\r\nX: ";
    const std::string end = "\r\n\r\n";
    // Pads a single header value so the head is exactly limits.maxHeadBytes long, blank line
    // included.
    const std::string fits =
        start + std::string(limits.maxHeadBytes - start.size() - end.size(), 'a') + end;
    HttpRequest request;
    EXPECT_EQ(ParseRequestHead(fits, limits, request).state, HeadState::Complete);
    // One byte longer than fits: the smallest head the bound must refuse.
    const std::string over =
        start + std::string(fits.size() - start.size() - end.size() + 1, 'a') + end;
    const HeadResult refused = ParseRequestHead(over, limits, request);
    EXPECT_EQ(refused.state, HeadState::Refused);
    EXPECT_EQ(refused.refusal, 431);
}

TEST(HttpHead, CompleteOnlyOnceTheBlankLineIsIn) {
    const std::string head =
        "POST /club?x=1 HTTP/1.0\r\nContent-Length: 5\r\nCookie: zsid=1\r\n\r\n";
    const std::string wire = head + "a=b&c";
    HttpRequest request;
    // Every prefix up to the one lacking only the final LF must stay incomplete; none may be taken
    // as complete or refused early.
    for (std::size_t size = 0; size < head.size(); ++size) {
        const HeadResult partial = ParseRequestHead(wire.substr(0, size), HttpLimits{}, request);
        ASSERT_EQ(partial.state, HeadState::Incomplete) << size;
    }
    const HeadResult whole = ParseRequestHead(wire, HttpLimits{}, request);
    ASSERT_EQ(whole.state, HeadState::Complete);
    // The length covers the head alone; the five body bytes after it belong to the body reader.
    EXPECT_EQ(whole.length, head.size());
    EXPECT_EQ(request.method, "POST");
    // The query string is dropped from the path.
    EXPECT_EQ(request.path, "/club");
    EXPECT_EQ(request.contentLength, 5u);
    // The header was sent as "Cookie", so the lookup by lower-case name shows that header names
    // are matched without regard to case.
    EXPECT_EQ(request.Header("cookie"), "zsid=1");
    // HTTP/1.0 without a Connection header does not keep the connection.
    EXPECT_FALSE(request.keepAlive);
}

TEST(HttpHead, KeepAliveFollowsVersionAndConnection) {
    // Connection is read as a comma-separated token list in which close wins over keep-alive in
    // either version. Without the header, 1.0 closes and 1.1 keeps.
    const struct {
        std::string head;
        bool keepAlive;
    } cases[] = {
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: TE, close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive, close\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        ASSERT_EQ(ParseRequestHead(c.head, HttpLimits{}, request).state, HeadState::Complete);
        EXPECT_EQ(request.keepAlive, c.keepAlive) << c.head;
    }
}

TEST(HttpHead, PathIsDecodedAndFreedOfQueryAndHost) {
    // Percent escapes decode in either letter case, an invalid or cut-short escape is kept as
    // written, and an absolute target keeps only its path, or "/" when it has none.
    const struct {
        std::string target;
        std::string path;
    } cases[] = {
        {"/photos/a%3Fb.jpg", "/photos/a?b.jpg"}, {"/photos/%2e%2E.jpg", "/photos/...jpg"},
        {"/paths.txt?v=2", "/paths.txt"},         {"/bad%zz%4", "/bad%zz%4"},
        {"http://example.org/club", "/club"},     {"http://example.org", "/"},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        ASSERT_EQ(
            ParseRequestHead("GET " + c.target + " HTTP/1.1\r\n\r\n", HttpLimits{}, request).state,
            HeadState::Complete)
            << c.target;
        EXPECT_EQ(request.path, c.path) << c.target;
    }
}

// --- the server over sockets --------------------------------------------------------------

// The defaults zentiro-server runs with: 200 clients that send a header line every second
// hold none of the 16 threads, each is cut after the five seconds its head may take, and a
// request of the game meanwhile gets its answer at once.
TEST(SlowClients, ManySlowHeadsNeitherDelayOthersNorStay) {
    // 16 threads with default bounds, as in the comment above the test.
    LiveServer server(16);
    constexpr int kSlow = 200;
    std::vector<std::unique_ptr<Wire>> slow;
    // Each slow client sends a request line and Host but never the blank line, so its head stays
    // unfinished for the whole test.
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<Wire>(server.Port()));
        ASSERT_TRUE(slow.back()->Connected());
        ASSERT_TRUE(slow.back()->Send("POST /club HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    const auto opened = Clock::now();
    milliseconds slowest{0};
    // Each second every slow client adds one header line, and a game request on a fresh connection
    // is timed. It alternates between a GET and a POST.
    for (int second = 1; second <= 6; ++second) {
        std::this_thread::sleep_until(opened + std::chrono::seconds(second));
        for (int i = 0; i < kSlow; ++i)
            slow[i]->Send("X-Line-" + std::to_string(second) + ": 1\r\n");
        const auto [answer, took] =
            server.Timed(second % 2 ? Get("/paths.txt") : Post("/stat", "Id=1&R=0"));
        EXPECT_EQ(answer.status, 200) << "second " << second;
        slowest = std::max(slowest, took);
        // At second three, midway to the five-second deadline, no slow connection may yet have an
        // answer or an end.
        if (second == 3) {
            int quiet = 0;
            for (const auto& wire : slow)
                quiet += wire->Quiet() ? 1 : 0;
            EXPECT_EQ(quiet, kSlow) << "slow heads were cut before their deadline";
        }
    }
    // Under a second for every game request, while 200 heads were in progress, shows the slow
    // connections held no thread.
    EXPECT_LT(slowest, 1000ms);
    // Every head is past its five seconds, though its last line came a moment ago: each was
    // refused and its connection ended.
    const auto until = opened + 6500ms;
    int timedOut = 0;
    int ended = 0;
    for (const auto& wire : slow) {
        // ReadBy and EndsBy share one absolute deadline, so the loop over 200 wires waits at most
        // until 6.5 s after opening in total, not 200 timeouts.
        timedOut += wire->ReadBy(until).status == 408 ? 1 : 0;
        ended += wire->EndsBy(until) ? 1 : 0;
    }
    EXPECT_EQ(timedOut, kSlow);
    EXPECT_EQ(ended, kSlow);
}

struct MissingBodyCase {
    const char* name;
    std::string sent;
};

// A body announced but not sent is refused after the body deadline; meanwhile the only thread
// serves others, so the waiting connection holds none.
TEST(SlowClients, BodyThatDoesNotArriveIsRefusedWithoutHoldingAThread) {
    // A one-second body deadline on a server with a single thread.
    constexpr milliseconds kDeadline{1000};
    LiveServer server(ShortDeadlines(1, kDeadline));
    // Both cases announce 100 body bytes: one sends none and one stops at 50.
    const MissingBodyCase cases[] = {
        {"no body", "POST /stat HTTP/1.0\r\nContent-Length: 100\r\n\r\n"},
        {"half a body",
         "POST /stat HTTP/1.0\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'a')},
    };
    for (const auto& c : cases) {
        Wire waiting(server.Port());
        ASSERT_TRUE(waiting.Send(c.sent));
        const auto start = Clock::now();
        const auto [answer, took] = server.Timed(Get("/paths.txt"));
        EXPECT_EQ(answer.status, 200) << c.name;
        // The only thread answered another client within the deadline, so it was not held by the
        // connection waiting for its body.
        EXPECT_LT(took, kDeadline) << c.name;
        // Answered while the waiting request still waits: it held no thread.
        EXPECT_TRUE(waiting.Quiet()) << c.name;
        EXPECT_EQ(waiting.Read(3s).status, 408) << c.name;
        EXPECT_TRUE(waiting.EndsWithin(2s)) << c.name;
        const auto refusedAfter = Clock::now() - start;
        // Allows 20 ms of slack because start is taken after the send, a moment after the server
        // may have started the body deadline.
        EXPECT_GE(refusedAfter, kDeadline - 20ms) << c.name;
        EXPECT_LT(refusedAfter, kDeadline + 1500ms) << c.name;
    }
}

TEST(SlowClients, SilentAndSlowConnectionsEndAtTheHeadDeadline) {
    // One thread and 400 ms deadlines.
    LiveServer server(ShortDeadlines(1));
    Wire silent(server.Port());
    Wire dripping(server.Port());
    Wire keptAlive(server.Port());
    // The kept-alive connection is answered once and then left idle to see whether idle time also
    // ends it.
    ASSERT_TRUE(keptAlive.Send(Get("/paths.txt", "HTTP/1.1")));
    EXPECT_EQ(keptAlive.Read(1s).status, 200);
    const auto start = Clock::now();
    // A line every 100 ms for 1.2 s: the refusal is there before the lines stop.
    for (int i = 0; i < 12 && dripping.Send(i == 0 ? "GET / HTTP/1.1\r\n" : "X: 1\r\n"); ++i)
        std::this_thread::sleep_for(100ms);
    // The 408 is already buffered by now, so a zero wait is enough to read it.
    EXPECT_EQ(dripping.Read(0ms).status, 408);
    EXPECT_TRUE(dripping.EndsWithin(1500ms));
    // Nothing asked: closed without an answer, like a kept-alive connection left idle.
    EXPECT_TRUE(silent.EndsWithin(1s));
    // EndsWithin buffered every byte that came before the end. None came, so there is no answer to
    // parse.
    EXPECT_EQ(silent.Read(0ms).status, -1);
    EXPECT_TRUE(keptAlive.EndsWithin(1s));
    EXPECT_LT(Clock::now() - start, 2s);
}

// The head's time starts with its first byte: a kept-alive connection idle for most of its
// time may still send its next request at an ordinary pace.
TEST(SlowClients, HeadTimeStartsWithItsFirstByte) {
    // The deadline is 400 ms; below, 300 ms idle plus a 150 ms head passes it only if the idle
    // time is not counted.
    LiveServer server(ShortDeadlines(1));
    Wire wire(server.Port());
    ASSERT_TRUE(wire.Send(Get("/paths.txt", "HTTP/1.1")));
    EXPECT_EQ(wire.Read(1s).status, 200);
    // Idle after the first answer, but shorter than the 400 ms deadline, so the connection stays
    // open.
    std::this_thread::sleep_for(300ms);
    // The head's first byte; from here the head takes about 150 ms, inside its deadline.
    ASSERT_TRUE(wire.Send("GET /paths.txt HTTP/1.1\r\n"));
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(wire.Send("Host: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(wire.Read(1s).status, 200);
}

TEST(SlowClients, BodyLimitIsSixteenKibibytes) {
    LiveServer server(4);
    const struct {
        std::size_t size;
        int status;
    } cases[] = {{16 * 1024, 200}, {16 * 1024 + 1, 413}, {100 * 1024, 413}};
    for (const auto& c : cases) {
        // A top-ten read padded with a field the service ignores or refuses.
        std::string body = "vextakon=0&pad=";
        // Pads the fields with 'a' so the whole body is exactly the case size.
        body.resize(c.size, 'a');
        Wire wire(server.Port());
        ASSERT_TRUE(wire.Send(Post("/club", body)));
        const RawAnswer answer = wire.Read(2s);
        EXPECT_EQ(answer.status, c.status) << c.size;
        // Every case ends because the request is HTTP/1.0 or was refused.
        EXPECT_TRUE(wire.EndsWithin(2s)) << c.size;
    }
    // Announced too large with Expect: refused before the body is invited.
    Wire expecting(server.Port());
    ASSERT_TRUE(expecting.Send(
        "POST /club HTTP/1.1\r\nContent-Length: 20000\r\nExpect: 100-continue\r\n\r\n"));
    // The 413 comes in place of a 100 Continue, so the client never sends the 20000 bytes.
    EXPECT_EQ(expecting.Read(2s).status, 413);
    EXPECT_TRUE(expecting.EndsWithin(2s));
}

TEST(SlowClients, HeadBoundsAreEnforcedOnTheWire) {
    LiveServer server(4);
    // With Host, Headers(63) makes the 64 a request may have.
    const auto Headers = [](int count) {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "X-" + std::to_string(i) + ": 1\r\n";
        return lines;
    };
    const struct {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"64 headers", Get("/paths.txt", "HTTP/1.0", Headers(63)), 200},
        {"65 headers", Get("/paths.txt", "HTTP/1.0", Headers(64)), 431},
        {"too large a header",
         Get("/paths.txt", "HTTP/1.0", "X: " + std::string(9000, 'a') + "\r\n"), 431},
        {"too long a target", Get("/" + std::string(9000, 'a')), 414},
        {"garbage", "\x16\x03\x01\x02\xfc\x03\x03\r\n\r\n", 400},
        {"chunked body", "POST /stat HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"unknown method", "PUT /club HTTP/1.0\r\n\r\n", 501},
        {"unknown route", Get("/nothing"), 404},
    };
    // Each case on a fresh connection, which must be answered and then ended.
    for (const auto& c : cases) {
        Wire wire(server.Port());
        ASSERT_TRUE(wire.Send(c.request)) << c.name;
        EXPECT_EQ(wire.Read(2s).status, c.status) << c.name;
        EXPECT_TRUE(wire.EndsWithin(2s)) << c.name;
    }
}

// The game's own exchange: HTTP/1.0 on a new connection, its session cookie kept.
TEST(SlowClients, GameRequestsKeepTheirAnswersAndCookie) {
    LiveServer server(4);
    // Account fields for creating Ann; the first Timed request posts them and expects "ok".
    const std::string account =
        "nick=Ann&pw=secret1&city=Kazan&country1=Russia&country2=1-001&sex=M&email=a@mail.ru"
        "&dater=15.12.2026&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0";
    EXPECT_EQ(server.Timed(Post("/club", account)).first.body, "ok");
    Wire login(server.Port());
    // The login request, whose answer must carry the session cookie.
    ASSERT_TRUE(login.Send(Post("/club", "nick=Ann&pw=secret1&label0=0")));
    const RawAnswer answer = login.Read(2s);
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.HasHeaderLine("Content-Type: text/plain; charset=windows-1251"));
    EXPECT_TRUE(answer.HasHeaderLine("Connection: close"));
    const auto at = answer.head.find("\r\nSet-Cookie: zsid=");
    ASSERT_NE(at, std::string::npos) << answer.head;
    // 14 is the length of "\r\nSet-Cookie: ", so cookie starts at "zsid=" and runs up to the first
    // ';'. That is the name=value form a Cookie header sends back.
    const std::string cookie = answer.head.substr(at + 14, answer.head.find(';', at) - at - 14);
    EXPECT_TRUE(login.EndsWithin(1s));

    // The Zarns read needs the session: refused without the cookie, answered with it.
    const std::string read = "nick=Ann&labelzarnread=0";
    // Without the cookie the read is refused with "no".
    EXPECT_EQ(server.Timed(Post("/club", read)).first.body, "no");
    const auto zarns =
        server.Timed(Post("/club", read, "HTTP/1.0", "Cookie: " + cookie + "\r\n")).first;
    // With it, the answer starts with '$'.
    EXPECT_EQ(zarns.body.substr(0, 1), "$") << zarns.body;
}

TEST(SlowClients, KeptAliveAndPipelinedRequestsAreAnsweredInOrder) {
    LiveServer server(4);
    Wire wire(server.Port());
    // Three requests in one write: answers come back in the order asked.
    ASSERT_TRUE(wire.Send(Get("/paths.txt", "HTTP/1.1") + Post("/stat", "x", "HTTP/1.1") +
                          Get("/site", "HTTP/1.1")));
    const RawAnswer paths = wire.Read(2s);
    const RawAnswer stat = wire.Read(2s);
    const RawAnswer info = wire.Read(2s);
    EXPECT_EQ(paths.status, 200);
    EXPECT_TRUE(paths.HasHeaderLine("Content-Type: text/plain; charset=utf-8"));
    EXPECT_TRUE(paths.HasHeaderLine("Connection: keep-alive"));
    EXPECT_EQ(stat.status, 200);
    EXPECT_TRUE(stat.HasHeaderLine("Content-Type: text/plain; charset=windows-1251"));
    EXPECT_EQ(info.status, 200);
    EXPECT_NE(info.body.find("<html>"), std::string::npos);
    // No fourth answer and no end: the connection stays open after pipelined HTTP/1.1 requests.
    EXPECT_TRUE(wire.Quiet());

    // HTTP/1.0 asking to keep the connection.
    Wire old(server.Port());
    // Two requests in turn on one HTTP/1.0 connection: the second is answered only if keep-alive
    // held after the first.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(old.Send(Get("/paths.txt", "HTTP/1.0", "Connection: keep-alive\r\n")));
        const RawAnswer again = old.Read(2s);
        EXPECT_EQ(again.status, 200) << i;
        EXPECT_TRUE(again.HasHeaderLine("Connection: keep-alive")) << i;
    }
    // HEAD: the length of the page, no page.
    Wire head(server.Port());
    // Without this, Read would wait for the advertised body length and time out.
    head.ExpectHeadOnly(true);
    ASSERT_TRUE(head.Send("HEAD /site HTTP/1.1\r\nConnection: close\r\n\r\n"));
    const RawAnswer headAnswer = head.Read(2s);
    EXPECT_EQ(headAnswer.status, 200);
    EXPECT_TRUE(headAnswer.body.empty());
    // The head must announce the length of the real page, not zero.
    EXPECT_EQ(headAnswer.head.find("Content-Length: 0"), std::string::npos);
    EXPECT_TRUE(head.EndsWithin(1s));

    // Expect: the interim answer, then the real one once the body is in.
    Wire expecting(server.Port());
    ASSERT_TRUE(
        expecting.Send("POST /stat HTTP/1.1\r\nContent-Length: 1\r\nExpect: 100-continue\r\n\r\n"));
    // The interim answer is read as its own answer because Read treats a 100 as having no body.
    EXPECT_EQ(expecting.Read(2s).status, 100);
    ASSERT_TRUE(expecting.Send("x"));
    EXPECT_EQ(expecting.Read(2s).status, 200);
}

// Uses HttpLoop directly with a handler defined here, so the test controls exactly how long each
// handler blocks.
TEST(SlowHandlers, HandlersThatWaitHoldNoOtherRequest) {
    // All threads but one wait in their handlers (as on the database or a password hash) until
    // the quick request has its answer: the waiting ones must not keep it from being taken.
    constexpr int kThreads = 8;
    std::mutex mutex;
    std::condition_variable changed;
    // Counts handlers blocked on /wait; both it and release are guarded by mutex.
    int waiting = 0;
    bool release = false;
    HttpOptions options;
    options.threads = kThreads;
    HttpLoop loop(options, [&](const HttpRequest& request) {
        HttpResponse response;
        response.contentType = "text/plain";
        if (request.path == "/wait") {
            std::unique_lock lock(mutex);
            ++waiting;
            changed.notify_all();
            // Capped at 20 s so that a failing test still releases its threads and ends.
            changed.wait_for(lock, 20s, [&] { return release; });
        }
        response.body = request.path;
        return response;
    });
    const int port = loop.Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread serving([&] { loop.Run(); });
    std::vector<std::unique_ptr<Wire>> waits;
    // One request per thread but one, each on its own connection, to occupy kThreads - 1 threads.
    for (int i = 0; i < kThreads - 1; ++i) {
        waits.push_back(std::make_unique<Wire>(port));
        EXPECT_TRUE(waits.back()->Send(Get("/wait", "HTTP/1.1")));
    }
    {
        std::unique_lock lock(mutex);
        // Waits until all seven handlers are blocked before sending the quick request, so that it
        // can only be served by the last free thread.
        EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return waiting == kThreads - 1; }));
    }
    Wire quick(port);
    ASSERT_TRUE(quick.Send(Get("/quick", "HTTP/1.1")));
    // Read before release: the answer must come while the other handlers are still blocked.
    const RawAnswer answer = quick.Read(10s);
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that no waiting handler checks the predicate between the change
        // and the notify.
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "/quick");
    // After release, every blocked handler finishes and answers its own path.
    for (auto& wait : waits)
        EXPECT_EQ(wait->Read(10s).body, "/wait");
    // Stop before join; otherwise Run does not return.
    loop.Stop();
    serving.join();
}

} // namespace

} // namespace zentiro::test
