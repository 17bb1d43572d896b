#pragma once
// HTTP front of the services: the routes, over the connection loop and its bounds.

#include "http_loop.h"

#include <memory>
#include <string>

namespace zentiro {

class AccessLog;
class Metrics;
class Services;
class WebPages;

class HttpServer {
public:
    static constexpr std::size_t kBodyLimit = 16 * 1024;

    // Default bounds, threads handling requests.
    HttpServer(Services& services, int threads);
    HttpServer(Services& services, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Port 0 picks a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop() is called from another thread.
    bool Run();
    void Stop();
    // One line per request from now on; null for none.
    void SetAccessLog(AccessLog* log) { log_ = log; }
    // Each finished request is counted there from now on; null for none.
    void SetMetrics(Metrics* metrics) { metrics_ = metrics; }
    HttpLoopCounts LoopCounts() const { return loop_.Counts(); }

private:
    AccessLog* log_ = nullptr;
    Metrics* metrics_ = nullptr;
    std::unique_ptr<WebPages> web_;
    HttpLoop loop_;
};

} // namespace zentiro
