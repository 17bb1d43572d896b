// Closed-loop HTTP load for zentiro-server: N keep-alive connections, each sending one request
// after the other for a fixed time, spread over one or more server ports and driven by a few
// threads with epoll (so that the load takes little of the cores it shares with the servers).
// Prints requests per second, p50, p99 and p99.9 latency in milliseconds and the count of bad
// answers, on one line.
//
//   zentiro_load --ports 8028[,8029] --connections 32 --seconds 5 --path /club
//                (--body TEXT | --requests FILE) [--writes FILE --write-every N]
//                [--expect PREFIX] [--expect-write PREFIX] [--get] [--threads 2]
//
// A requests FILE holds one request per line, "COOKIE<TAB>BODY" (the cookie may be empty);
// connection i sends line i modulo the line count, so each connection can be its own member.
// With --writes, every Nth request of a connection is line i of that file instead.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Parsed command line, read by every worker through a reference, so it must outlive the workers.
struct Options {
    std::vector<int> ports;
    int connections = 32;
    int threads = 2;
    double seconds = 5;
    std::string path = "/club";
    // Connection c uses entry c modulo the count; main leaves at least one entry.
    std::vector<std::pair<std::string, std::string>> requests; // cookie, body
    std::vector<std::pair<std::string, std::string>> writes;
    // 0 means no writes are sent.
    int writeEvery = 0;
    // Prefix every answer body must start with; an empty prefix accepts any body.
    std::string expect;
    std::string expectWrite;
    bool get = false;
};

// One connection's state; fd is -1 while closed, and Next opens a new one.
struct Conn {
    int fd = -1;
    int port = 0;
    std::string read;  // the whole request text
    std::string write; // every writeEvery-th instead, if any
    std::string out;   // what is being sent
    std::size_t sent = 0;
    // Received bytes not yet taken as a whole answer.
    std::string in;
    bool writing = false; // the request in flight is a write
    // Requests made so far, starting at the connection's index; it decides which requests are
    // writes.
    long count = 0;
    Clock::time_point start;
};

// Connects in blocking mode to the loopback address, then switches to non-blocking; returns -1
// when the connect fails.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    int yes = 1;
    // Small requests go out at once instead of waiting for more data (Nagle's algorithm off).
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return fd;
}

// One whole answer at the front of in: its length, and its body and whether the server keeps
// the connection; 0 while incomplete.
std::size_t Answer(const std::string& in, std::string& body, bool& keepAlive) {
    // The head is lowercased so header names match in any case. Example: head ending at offset 30
    // with a length of 5 returns 39 once 39 bytes are in.
    const std::size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return 0;
    std::string head = in.substr(0, headEnd);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t length = 0;
    // 15 is the length of "content-length:", and strtoul skips the spaces after it; without the
    // header the body is taken as empty.
    if (const auto at = head.find("content-length:"); at != std::string::npos)
        length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
    keepAlive = head.find("connection: close") == std::string::npos;
    if (in.size() < headEnd + 4 + length)
        return 0;
    body = in.substr(headEnd + 4, length);
    return headEnd + 4 + length;
}

// Built once per connection; a GET has no body and no content headers.
std::string Request(const Options& o, const std::pair<std::string, std::string>& r) {
    std::string text(o.get ? "GET " : "POST ");
    text += o.path;
    text += " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    text += "User-Agent: ZentiroLoad\r\n";
    if (!r.first.empty())
        text += "Cookie: " + r.first + "\r\n";
    if (!o.get) {
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: ";
        text += std::to_string(r.second.size()) + "\r\n";
    }
    text += "\r\n";
    if (!o.get)
        text += r.second;
    return text;
}

// Lines without a tab are skipped; a file that cannot be opened gives an empty list.
std::vector<std::pair<std::string, std::string>> ReadRequests(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> requests;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            requests.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return requests;
}

// One thread's connections and epoll set; main reads latencies and bad only after the thread is
// joined.
struct Worker {
    const Options& o;
    Clock::time_point end;
    std::vector<Conn> conns;
    std::vector<double> latencies;
    long bad = 0;
    int epollFd = -1;

    // Sends what is left of the request; false when the connection broke.
    bool Send(Conn& c) {
        // On EAGAIN the socket is also watched for room to write, and the rest is sent when
        // EPOLLOUT arrives; once everything is out, only reading is watched again, so a writable
        // socket stops waking the loop.
        while (c.sent < c.out.size()) {
            const ssize_t n =
                send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                epoll_event event{EPOLLIN | EPOLLOUT, {}};
                event.data.ptr = &c;
                epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &event);
                return true;
            } else {
                // A return of 0 or any other error means a broken connection, which the caller
                // drops.
                return false;
            }
        }
        epoll_event event{EPOLLIN, {}};
        event.data.ptr = &c;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &event);
        return true;
    }

    // The next request of the connection, on a new one when it was closed.
    bool Next(Conn& c) {
        // Bytes left over from a closed connection are cleared, as they do not belong to the new
        // one.
        if (c.fd < 0) {
            c.fd = Connect(c.port);
            if (c.fd < 0)
                return false;
            epoll_event event{EPOLLIN, {}};
            event.data.ptr = &c;
            epoll_ctl(epollFd, EPOLL_CTL_ADD, c.fd, &event);
            c.in.clear();
        }
        ++c.count;
        // Example: with writeEvery 10, connection 3 starts at count 3, so its 7th request (count
        // 10) is its first write, then every 10th.
        c.writing = o.writeEvery > 0 && !c.write.empty() && c.count % o.writeEvery == 0;
        c.out = c.writing ? c.write : c.read;
        c.sent = 0;
        c.start = Clock::now();
        return Send(c);
    }

    // Counts one bad answer; the loop in Run reconnects the connection later.
    void Drop(Conn& c) {
        ++bad;
        if (c.fd >= 0) {
            epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
            close(c.fd);
        }
        c.fd = -1;
    }

    void OnReadable(Conn& c) {
        // Reads until the socket has nothing more; end of stream or an error drops the connection.
        char chunk[16384];
        for (;;) {
            const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                c.in.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            Drop(c);
            return;
        }
        std::string body;
        bool keepAlive = true;
        // Only one answer is taken per call; 0 means more bytes are needed.
        const std::size_t length = Answer(c.in, body, keepAlive);
        if (length == 0)
            return;
        const auto now = Clock::now();
        // Latency runs from the start of sending the request to the whole answer, in milliseconds.
        latencies.push_back(std::chrono::duration<double, std::milli>(now - c.start).count());
        // Writes are checked against expectWrite when one was given, otherwise against expect.
        const std::string& expect = c.writing && !o.expectWrite.empty() ? o.expectWrite : o.expect;
        if (body.compare(0, expect.size(), expect) != 0)
            ++bad;
        c.in.erase(0, length);
        if (!keepAlive) {
            epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
            close(c.fd);
            c.fd = -1;
        }
        // After the deadline no new request is sent; the connection stays open until Run closes
        // it.
        if (now < end && !Next(c))
            Drop(c);
    }

    // The 10 ms wait lets the deadline and the reconnect pass run even when no event comes.
    void Run() {
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        for (Conn& c : conns) {
            if (!Next(c))
                Drop(c);
        }
        epoll_event events[64];
        while (Clock::now() < end) {
            const int ready = epoll_wait(epollFd, events, 64, 10);
            for (int i = 0; i < ready; ++i) {
                // data.ptr points into conns, so conns must not grow or shrink while Run is going.
                Conn& c = *static_cast<Conn*>(events[i].data.ptr);
                // Skips events for a connection dropped earlier in the same batch.
                if (c.fd < 0)
                    continue;
                // With EPOLLIN also set, the data is read first, so a last answer before a hang-up
                // still counts.
                if (events[i].events & (EPOLLERR | EPOLLHUP) && !(events[i].events & EPOLLIN)) {
                    Drop(c);
                } else if (events[i].events & EPOLLOUT && c.sent < c.out.size()) {
                    if (!Send(c))
                        Drop(c);
                } else {
                    OnReadable(c);
                }
            }
            // Connections that could not be made are tried again.
            for (Conn& c : conns) {
                // Each failed reconnection counts as bad, so a server that is down adds one per
                // closed connection on every pass.
                if (c.fd < 0 && Clock::now() < end && !Next(c))
                    ++bad;
            }
        }
        for (Conn& c : conns) {
            if (c.fd >= 0)
                close(c.fd);
        }
        close(epollFd);
    }
};

int Usage() {
    std::cerr << "usage: zentiro_load --ports P[,P...] [--connections N] [--seconds S] "
                 "[--threads T] [--path PATH] (--body TEXT | --requests FILE) "
                 "[--writes FILE --write-every N] [--expect PREFIX] [--expect-write PREFIX] "
                 "[--get]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --get is the only option without a value; every other option takes the next argument.
        if (arg == "--get") {
            o.get = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--ports") {
            // Example: "8028,8029" finds the comma at 4 and takes 8028, then at 5 finds none,
            // takes 8029 and stops at 10.
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                o.ports.push_back(std::atoi(value.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        } else if (arg == "--connections") {
            o.connections = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--threads") {
            o.threads = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--seconds") {
            o.seconds = std::atof(value.c_str());
        } else if (arg == "--path") {
            o.path = value;
        } else if (arg == "--body") {
            // --body adds one request and --requests replaces all earlier ones, so their order on
            // the command line matters.
            o.requests.emplace_back("", value);
        } else if (arg == "--requests") {
            o.requests = ReadRequests(value);
        } else if (arg == "--writes") {
            o.writes = ReadRequests(value);
        } else if (arg == "--write-every") {
            o.writeEvery = std::max(0, std::atoi(value.c_str()));
        } else if (arg == "--expect") {
            o.expect = value;
        } else if (arg == "--expect-write") {
            o.expectWrite = value;
        } else {
            return Usage();
        }
    }
    if (o.ports.empty())
        return Usage();
    // With no body given, each connection sends one empty request.
    if (o.requests.empty())
        o.requests.emplace_back("", "");
    // Otherwise threads without connections would only wait until the deadline.
    o.threads = std::min(o.threads, o.connections);

    // One deadline is shared by every worker.
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(o.seconds));
    std::vector<Worker> workers;
    workers.reserve(static_cast<std::size_t>(o.threads));
    for (int t = 0; t < o.threads; ++t)
        workers.push_back(Worker{o, end, {}, {}, 0, -1});
    for (int c = 0; c < o.connections; ++c) {
        Conn conn;
        // Round robin: connection c takes port, request and worker c modulo their counts; with 2
        // ports and 2 threads, worker 0 gets every even connection, all on the first port.
        conn.port = o.ports[static_cast<std::size_t>(c) % o.ports.size()];
        conn.read = Request(o, o.requests[static_cast<std::size_t>(c) % o.requests.size()]);
        if (!o.writes.empty())
            conn.write = Request(o, o.writes[static_cast<std::size_t>(c) % o.writes.size()]);
        // Writes of different connections fall on different moments.
        conn.count = c;
        // Connections are moved in before any thread starts, and their addresses stay fixed after
        // that.
        workers[static_cast<std::size_t>(c) % workers.size()].conns.push_back(std::move(conn));
    }
    std::vector<std::thread> threads;
    for (Worker& worker : workers)
        threads.emplace_back([&worker] { worker.Run(); });
    for (std::thread& t : threads)
        t.join();
    std::vector<double> all;
    long bad = 0;
    for (const Worker& worker : workers) {
        all.insert(all.end(), worker.latencies.begin(), worker.latencies.end());
        bad += worker.bad;
    }
    std::sort(all.begin(), all.end());
    // The index is p * (n - 1) cut down to an integer: with 1000 latencies, p99 is entry 989 and
    // p99.9 is entry 998.
    auto percentile = [&](double p) {
        if (all.empty())
            return 0.0;
        const auto at = static_cast<std::size_t>(p * static_cast<double>(all.size() - 1));
        return all[at];
    };
    // The rate divides by the requested seconds, not the measured time.
    std::printf("%.0f %.2f %.2f %.2f %ld\n", static_cast<double>(all.size()) / o.seconds,
                percentile(0.50), percentile(0.99), percentile(0.999), bad);
    // Exit status 1 when no answer came back at all.
    return all.empty() ? 1 : 0;
}
