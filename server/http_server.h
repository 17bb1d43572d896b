#pragma once
// HTTP front of the services: routes, body limit, thread pool.

#include <memory>
#include <string>

namespace zentiro {

class Services;

class HttpServer {
public:
    static constexpr std::size_t kBodyLimit = 16 * 1024;

    HttpServer(Services& services, int threads);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Port 0 picks a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop() is called from another thread.
    bool Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zentiro
