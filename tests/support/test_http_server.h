#pragma once
// A real HTTP server on 127.0.0.1 inside the test process that records every request it gets.
// Register the routes with Get/Post, then Start().

#include <QString>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string version;
        std::string body;
        httplib::Headers headers;

        std::string Header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
        bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
    };

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Routes; each request is recorded before its handler runs.
    void Get(const std::string& pattern, Handler handler) {
        server_.Get(pattern, Recording(std::move(handler)));
    }
    void Post(const std::string& pattern, Handler handler) {
        server_.Post(pattern, Recording(std::move(handler)));
    }

    ~TestHttpServer() {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }

    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only works once the server runs.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int Port() const { return port_; }

    QString Url(const std::string& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromStdString(path));
    }

    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    Handler Recording(Handler handler) {
        return [this, handler = std::move(handler)](const httplib::Request& req,
                                                    httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({req.method, req.path, req.version, req.body, req.headers});
            }
            handler(req, res);
        };
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

// A socket on a free loopback port, bound and, with a backlog, listening: the kernel then
// completes every handshake into the backlog whether or not anyone accepts. Closed with it.
class LoopbackSocket {
public:
    explicit LoopbackSocket(int backlog = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            (backlog == 0 || ::listen(fd_, backlog) == 0) &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~LoopbackSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int Fd() const { return fd_; }
    int Port() const { return port_; } // 0 when it could not be had
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// An address where nothing listens: a port bound and closed again just now.
inline QString UnreachableUrl(const std::string& path = "/") {
    const int port = LoopbackSocket().Port();
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(port == 0 ? 1 : port)
        .arg(QString::fromStdString(path));
}
