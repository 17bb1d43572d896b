#pragma once
// The connection side of the HTTP front. All sockets are non-blocking and sit in one epoll
// set shared by a pool of threads: a thread takes a connection only when bytes or room for
// bytes arrive, reads what is there, and runs the handler once a whole request is in. A slow
// or silent client therefore holds no thread, only its socket, and deadlines close it. One
// thread a core waits at the epoll set, so that a busy server answers without switching
// threads for every request; the others stand by and step in while a handler waits (on the
// database, the disk or a password hash) longer than a millisecond.

#include "http_request.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zentiro {

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // besides type, length, connection
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// What the loop did on its own, without the handler, for the operator's metrics.
struct HttpLoopCounts {
    std::size_t openConnections = 0;
    std::vector<std::pair<int, std::uint64_t>> refusedByStatus; // refusals the loop answered
    std::uint64_t idleClosed = 0;    // closed after sending nothing for the head time
    std::uint64_t writeTimedOut = 0; // closed when an answer did not leave in time
};

struct HttpOptions {
    // Threads that may run handlers at once; a handler that waits holds one.
    int threads = 8;
    HttpLimits limits;
    // From the first byte of a request until its whole head is in; a connection that sends
    // nothing (new, or kept alive after an answer) is closed after the same time.
    std::chrono::milliseconds headTimeout{5000};
    // From the end of the head until the whole body is in.
    std::chrono::milliseconds bodyTimeout{5000};
    // For the whole answer to leave.
    std::chrono::milliseconds writeTimeout{10000};
    // Beyond this (or the process's file limit) new connections wait in the listen queue.
    std::size_t maxConnections = 10000;
};

class HttpLoop {
public:
    HttpLoop(HttpOptions options, HttpHandler handler);
    ~HttpLoop();
    HttpLoop(const HttpLoop&) = delete;
    HttpLoop& operator=(const HttpLoop&) = delete;

    // Port 0 picks a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves on options.threads threads until Stop(); false when nothing is bound.
    bool Run();
    // Callable from any thread, also before Run(); requests being handled are finished.
    void Stop();
    HttpLoopCounts Counts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zentiro
