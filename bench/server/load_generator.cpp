// Closed-loop HTTP load for zentiro-server: N keep-alive connections, each sending one request
// after the other for a fixed time, spread over one or more server ports. Prints requests per
// second, p50 and p99 latency in milliseconds and the count of bad answers, on one line.
//
//   zentiro_load --ports 8028[,8029] --connections 32 --seconds 5 --path /club
//                (--body TEXT | --requests FILE) [--expect PREFIX] [--get]
//
// A requests FILE holds one request per line, "COOKIE<TAB>BODY" (the cookie may be empty);
// connection i sends line i modulo the line count, so each connection can be its own member.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

struct Options {
    std::vector<int> ports;
    int connections = 32;
    double seconds = 5;
    std::string path = "/club";
    std::vector<std::pair<std::string, std::string>> requests; // cookie, body
    std::string expect;
    bool get = false;
};

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one answer; returns its body, or false when the connection broke.
bool ReadAnswer(int fd, std::string& buffer, std::string& body, bool& keepAlive) {
    std::size_t headEnd;
    char chunk[16384];
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    std::string head = buffer.substr(0, headEnd);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t length = 0;
    if (const auto at = head.find("content-length:"); at != std::string::npos)
        length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
    keepAlive = head.find("connection: close") == std::string::npos;
    while (buffer.size() < headEnd + 4 + length) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    body = buffer.substr(headEnd + 4, length);
    buffer.erase(0, headEnd + 4 + length);
    return true;
}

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

int Usage() {
    std::cerr << "usage: zentiro_load --ports P[,P...] [--connections N] [--seconds S] "
                 "[--path PATH] (--body TEXT | --requests FILE) [--expect PREFIX] [--get]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--get") {
            o.get = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--ports") {
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                o.ports.push_back(std::atoi(value.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        } else if (arg == "--connections") {
            o.connections = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--seconds") {
            o.seconds = std::atof(value.c_str());
        } else if (arg == "--path") {
            o.path = value;
        } else if (arg == "--body") {
            o.requests.emplace_back("", value);
        } else if (arg == "--requests") {
            std::ifstream in(value);
            std::string line;
            while (std::getline(in, line)) {
                const auto tab = line.find('\t');
                if (tab != std::string::npos)
                    o.requests.emplace_back(line.substr(0, tab), line.substr(tab + 1));
            }
        } else if (arg == "--expect") {
            o.expect = value;
        } else {
            return Usage();
        }
    }
    if (o.ports.empty())
        return Usage();
    if (o.requests.empty())
        o.requests.emplace_back("", "");

    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(o.connections));
    std::atomic<long> bad = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(o.seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < o.connections; ++c) {
        threads.emplace_back([&, c] {
            const int port = o.ports[static_cast<std::size_t>(c) % o.ports.size()];
            const std::string request =
                Request(o, o.requests[static_cast<std::size_t>(c) % o.requests.size()]);
            auto& mine = latencies[static_cast<std::size_t>(c)];
            int fd = -1;
            std::string buffer, body;
            while (Clock::now() < end) {
                if (fd < 0) {
                    fd = Connect(port);
                    buffer.clear();
                    if (fd < 0) {
                        ++bad;
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        continue;
                    }
                }
                const auto start = Clock::now();
                bool keepAlive = true;
                if (!SendAll(fd, request) || !ReadAnswer(fd, buffer, body, keepAlive)) {
                    ++bad;
                    close(fd);
                    fd = -1;
                    continue;
                }
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (body.compare(0, o.expect.size(), o.expect) != 0)
                    ++bad;
                if (!keepAlive) {
                    close(fd);
                    fd = -1;
                }
            }
            if (fd >= 0)
                close(fd);
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::vector<double> all;
    for (const auto& mine : latencies)
        all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) {
        if (all.empty())
            return 0.0;
        const auto at = static_cast<std::size_t>(p * static_cast<double>(all.size() - 1));
        return all[at];
    };
    std::printf("%.0f %.2f %.2f %ld\n", static_cast<double>(all.size()) / o.seconds,
                percentile(0.50), percentile(0.99), bad.load());
    return all.empty() ? 1 : 0;
}
