#pragma once
// A misbehaving server on a real loopback socket inside the test process. Every connection
// gets the same treatment, chosen by the mode; the HTTP modes read the request first, the FTP
// modes speak first as an FTP server does. What a well-formed answer would carry comes from
// the payload function, by request path.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

enum class Hostile {
    Good,         // a proper answer with its length: the control
    Silent,       // takes the request and never answers
    Drip,         // the header at once, then the body one byte a second, for ever
    Huge,         // 100 MB of body without a length
    HeaderFlood,  // header lines without end, as fast as they are taken
    HugeDeclared, // 100 MB of body, announced
    Garbage,      // binary bytes instead of an answer
    CutShort,     // announces more body than it sends, then closes
    RedirectFile, // sends the client to file:///etc/passwd
    RedirectHost, // sends the client to the same path on another host
    GiantPhoto,   // a JPEG whose header claims 65000 x 65000, whatever was asked
    FtpSilent,    // FTP: never greets
    FtpDrip,      // FTP: the greeting one byte a second, never ending
    FtpGarbage,   // FTP: binary bytes instead of a greeting
    FtpHuge,      // FTP: a greeting line of 100 MB
    FtpCutShort,  // FTP: half a greeting, then closes
    FtpMute,      // FTP: lets the client log in, then never answers again
    FtpDripReply, // FTP: lets the client log in, then answers one byte a second
};

inline const char* HostileName(Hostile mode) {
    switch (mode) {
    case Hostile::Good:
        return "Good";
    case Hostile::Silent:
        return "Silent";
    case Hostile::Drip:
        return "Drip";
    case Hostile::Huge:
        return "Huge";
    case Hostile::HeaderFlood:
        return "HeaderFlood";
    case Hostile::HugeDeclared:
        return "HugeDeclared";
    case Hostile::Garbage:
        return "Garbage";
    case Hostile::CutShort:
        return "CutShort";
    case Hostile::RedirectFile:
        return "RedirectFile";
    case Hostile::RedirectHost:
        return "RedirectHost";
    case Hostile::GiantPhoto:
        return "GiantPhoto";
    case Hostile::FtpSilent:
        return "FtpSilent";
    case Hostile::FtpDrip:
        return "FtpDrip";
    case Hostile::FtpGarbage:
        return "FtpGarbage";
    case Hostile::FtpHuge:
        return "FtpHuge";
    case Hostile::FtpCutShort:
        return "FtpCutShort";
    case Hostile::FtpMute:
        return "FtpMute";
    case Hostile::FtpDripReply:
        return "FtpDripReply";
    }
    return "?";
}

inline bool SpeaksFirst(Hostile mode) {
    return mode >= Hostile::FtpSilent;
}

constexpr std::int64_t HugeBytes = 100LL * 1000 * 1000;

// SOI and a baseline frame header of 65000 x 65000, three components, then the end.
inline std::string GiantJpegHeader() {
    const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFD,
                                   0xE8, 0xFD, 0xE8, 0x03, 0x01, 0x22, 0x00, 0x02,
                                   0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class HostileServer {
public:
    using Payload = std::function<std::string(const std::string& path)>;

    // host: the loopback address to listen on; redirectBase: "http://host:port" for
    // RedirectHost.
    HostileServer(Hostile mode, Payload payload, const std::string& host = "127.0.0.1",
                  std::string redirectBase = {})
        : mode_(mode), payload_(std::move(payload)), host_(host),
          redirectBase_(std::move(redirectBase)) {
        if (::pipe(wake_) != 0)
            wake_[0] = wake_[1] = -1;
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        socklen_t length = sizeof address;
        if (listener_ >= 0 &&
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_, 512) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        if (port_ != 0)
            acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~HostileServer() {
        stop_ = true;
        if (wake_[1] >= 0)
            (void)!::write(wake_[1], "x", 1);
        if (acceptor_.joinable())
            acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (std::thread& t : connections)
            t.join();
        for (int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int Port() const { return port_; }
    std::string Base() const { return "http://" + host_ + ':' + std::to_string(port_); }
    std::string HostPort() const { return host_ + ':' + std::to_string(port_); }
    int Connections() const { return accepted_; }

private:
    void AcceptLoop() {
        while (!stop_) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
                continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++accepted_;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] {
                Serve(fd);
                ::close(fd);
            });
        }
    }

    // Waits up to ms for the socket to become ready; false when stopping or on timeout.
    bool Wait(int fd, short events, int ms) {
        pollfd fds[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
        return ::poll(fds, 2, ms) > 0 && !stop_ && !(fds[1].revents & POLLIN) &&
               (fds[0].revents & (events | POLLHUP | POLLERR));
    }

    bool Pause(int ms) {
        pollfd wake{wake_[0], POLLIN, 0};
        return ::poll(&wake, 1, ms) == 0 && !stop_;
    }

    bool Send(int fd, const char* data, size_t size) {
        while (size > 0) {
            if (!Wait(fd, POLLOUT, 30000))
                return false;
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    bool Send(int fd, const std::string& text) { return Send(fd, text.data(), text.size()); }

    // The request line's path, after the head and any announced body have come in.
    std::string ReadRequest(int fd) {
        std::string request;
        char chunk[4096];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        while (request.size() < (1 << 20)) {
            if (headEnd == std::string::npos) {
                headEnd = request.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const size_t at = request.find("Content-Length:");
                    if (at != std::string::npos && at < headEnd)
                        wanted = std::stoul(request.substr(at + 15));
                }
            }
            if (headEnd != std::string::npos && request.size() >= headEnd + 4 + wanted)
                break;
            if (!Wait(fd, POLLIN, 10000))
                return {};
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return {};
            request.append(chunk, size_t(n));
        }
        const size_t start = request.find(' ');
        const size_t end = request.find(' ', start + 1);
        return start == std::string::npos || end == std::string::npos
                   ? std::string()
                   : request.substr(start + 1, end - start - 1);
    }

    // One command line of an FTP client; empty when none came.
    std::string Command(int fd) {
        std::string line;
        char c = 0;
        while (line.size() < 1024 && Wait(fd, POLLIN, 10000) && ::recv(fd, &c, 1, 0) == 1) {
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }

    // Greets, takes any user name and password and tells the folder: the client is then
    // connected and waits for each reply with its reply time-out.
    bool LogIn(int fd) {
        return Send(fd, "220 welcome\r\n") && Command(fd).rfind("USER", 0) == 0 &&
               Send(fd, "331 password please\r\n") && Command(fd).rfind("PASS", 0) == 0 &&
               Send(fd, "230 logged in\r\n") && Command(fd).rfind("PWD", 0) == 0 &&
               Send(fd, "257 \"/\"\r\n");
    }

    // Sends count bytes of filler after prefix, as fast as the client takes them.
    void Flood(int fd, const std::string& prefix, std::int64_t count) {
        if (!Send(fd, prefix))
            return;
        const std::string block(64 * 1024, 'A');
        while (count > 0) {
            const size_t n = size_t(std::min<std::int64_t>(count, std::int64_t(block.size())));
            if (!Send(fd, block.data(), n))
                return;
            count -= std::int64_t(n);
        }
    }

    void DripBytes(int fd, const std::string& text) {
        for (size_t i = 0; !stop_; ++i) {
            const char c = i < text.size() ? text[i] : 'x';
            if (!Send(fd, &c, 1) || !Pause(1000))
                return;
        }
    }

    void HoldOpen(int fd) {
        // Until the client gives up or the test ends; whatever the client sends is ignored.
        char chunk[4096];
        while (Wait(fd, POLLIN, 60000) && ::recv(fd, chunk, sizeof chunk, 0) > 0) {
        }
    }

    static std::string Garbage(size_t size) {
        std::mt19937 random(17);
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = char(random() & 0xFF);
        bytes[0] = char(0x80); // never the start of a status line
        return bytes;
    }

    void Serve(int fd) {
        const std::string path = SpeaksFirst(mode_) ? std::string() : ReadRequest(fd);
        if (!SpeaksFirst(mode_) && path.empty())
            return;
        const std::string body = payload_ ? payload_(path) : std::string();
        const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n";
        switch (mode_) {
        case Hostile::Good:
            Send(fd, ok + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
            return;
        case Hostile::Silent:
        case Hostile::FtpSilent:
            HoldOpen(fd);
            return;
        case Hostile::Drip:
            if (Send(fd, ok + "\r\n"))
                DripBytes(fd, body);
            return;
        case Hostile::Huge:
            Flood(fd, ok + "\r\n" + body, HugeBytes);
            return;
        case Hostile::HeaderFlood: {
            if (!Send(fd, "HTTP/1.0 200 OK\r\n"))
                return;
            const std::string lines = [] {
                std::string block;
                while (block.size() < 60000)
                    block += "X-Filler: " + std::string(100, 'h') + "\r\n";
                return block;
            }();
            for (std::int64_t sent = 0; sent < HugeBytes && Send(fd, lines);)
                sent += std::int64_t(lines.size());
            return;
        }
        case Hostile::HugeDeclared:
            Flood(fd, ok + "Content-Length: " + std::to_string(HugeBytes) + "\r\n\r\n", HugeBytes);
            return;
        case Hostile::Garbage:
        case Hostile::FtpGarbage:
            Send(fd, Garbage(64 * 1024));
            return;
        case Hostile::CutShort:
            Send(fd,
                 ok + "Content-Length: " + std::to_string(body.size() + 1000) + "\r\n\r\n" + body);
            return;
        case Hostile::RedirectFile:
            Send(fd, "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n"
                     "Content-Length: 0\r\n\r\n");
            return;
        case Hostile::RedirectHost:
            Send(fd, "HTTP/1.0 302 Found\r\nLocation: " + redirectBase_ + path +
                         "\r\nContent-Length: 0\r\n\r\n");
            return;
        case Hostile::GiantPhoto: {
            const std::string jpeg = GiantJpegHeader();
            Send(fd, ok + "Content-Length: " + std::to_string(jpeg.size()) + "\r\n\r\n" + jpeg);
            return;
        }
        case Hostile::FtpDrip:
            DripBytes(fd, "220 welcome");
            return;
        case Hostile::FtpHuge:
            Flood(fd, "220 ", HugeBytes);
            return;
        case Hostile::FtpCutShort:
            Send(fd, "220 wel");
            return;
        case Hostile::FtpMute:
            if (LogIn(fd))
                HoldOpen(fd);
            return;
        case Hostile::FtpDripReply:
            if (LogIn(fd) && Wait(fd, POLLIN, 10000))
                DripBytes(fd, "250 done\r\n");
            return;
        }
    }

    const Hostile mode_;
    const Payload payload_;
    const std::string host_;
    const std::string redirectBase_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};
