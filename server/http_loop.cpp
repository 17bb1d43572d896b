#include "http_loop.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace zentiro {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// epoll keys below kFirstConnection name the loop's own descriptors.
constexpr std::uint64_t kListenerKey = 1;
constexpr std::uint64_t kStopKey = 2;
constexpr std::uint64_t kTimerKey = 3;
constexpr std::uint64_t kFirstConnection = 16;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr int kAcceptsPerTurn = 64;
// After a refusal the rest of what the client sends is read and dropped for a moment, so the
// close does not reset the connection before the client has read the refusal.
constexpr milliseconds kLinger{1000};
constexpr std::size_t kLingerBytes = 256 * 1024;
// Descriptors kept free for the database, photos and logs.
constexpr rlim_t kSpareFiles = 64;
// Connections are spread over shards, each with its own lock, so that a thread taking one
// connection, or a sweep, holds up only the few others in the same shard.
constexpr std::size_t kShards = 64;
// A handler running longer than this is taken to wait (database, disk, password hashing):
// another thread then takes its place at the epoll set.
constexpr milliseconds kBlockedAfter{1};
// How often the watch looks while handlers run, and while none does.
constexpr milliseconds kWatchBusy{1};
constexpr milliseconds kWatchIdle{20};

enum class Phase { Head, Body, Write, Drain };

struct Connection {
    int fd = -1;
    std::uint64_t key = 0;
    std::string peer;
    // Only the thread that set busy touches the fields below; otherwise they are guarded by
    // the lock of the connection's shard.
    bool busy = false;
    Phase phase = Phase::Head;
    Clock::time_point deadline;
    bool peerClosed = false;
    bool closeAfterWrite = false;
    bool refused = false;
    std::string in;
    HttpRequest request;
    std::string out;
    std::size_t sent = 0;
    std::size_t dropped = 0;
};

enum class Next { Read, Write, Close };

enum class Flushed { Done, Pending, Failed };

std::string PeerText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                  sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                  sizeof text);
    return text;
}

void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

// One thread's place at the epoll set. Threads beyond the number of cores wait in standby: more
// threads polling would only take turns on the cores, one switch per request. A thread whose
// handler waits longer than kBlockedAfter lends its place to a standby thread until it is back.
struct PollerSlot {
    std::atomic<std::int64_t> handlerSince{0}; // steady-clock nanoseconds; 0 outside handlers
    std::atomic<bool> lent{false};
};

std::int64_t Nanos(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

struct HttpLoop::Impl {
    HttpOptions options;
    HttpHandler handler;
    int listenFd = -1;
    int epollFd = -1;
    int stopFd = -1;
    int timerFd = -1;
    std::atomic<bool> stopping{false};
    std::size_t connectionLimit = 0;

    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    };
    std::array<Shard, kShards> shards;
    std::atomic<std::size_t> connectionCount{0};
    std::atomic<std::uint64_t> nextKey{kFirstConnection};
    std::atomic<bool> listenerPaused{false};

    // Refusals by status from 400 on, and connections closed by a deadline.
    std::array<std::atomic<std::uint64_t>, 200> refused{};
    std::atomic<std::uint64_t> idleClosed{0};
    std::atomic<std::uint64_t> writeTimedOut{0};

    std::mutex pollMutex;
    std::condition_variable standby;
    std::condition_variable watchWake;
    int pollers = 0;     // threads holding a place at the epoll set
    int pollerLimit = 0; // places: one a core, plus those lent by waiting handlers
    std::vector<PollerSlot> slots;

    Impl(HttpOptions o, HttpHandler h)
        : options(std::move(o)), handler(std::move(h)),
          slots(static_cast<std::size_t>(std::max(options.threads, 1))) {
        options.threads = std::max(options.threads, 1);
        connectionLimit = std::max<std::size_t>(options.maxConnections, 1);
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        // The stop event stays level-triggered so that it wakes every thread.
        Watch(stopFd, kStopKey, EPOLLIN, EPOLL_CTL_ADD);
        Watch(timerFd, kTimerKey, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_ADD);
    }

    ~Impl() {
        for (Shard& shard : shards) {
            for (auto& entry : shard.connections)
                CloseFd(entry.second->fd);
        }
        CloseFd(listenFd);
        CloseFd(timerFd);
        CloseFd(stopFd);
        CloseFd(epollFd);
    }

    Shard& ShardOf(std::uint64_t key) { return shards[key % kShards]; }

    bool Watch(int fd, std::uint64_t key, std::uint32_t events, int op) const {
        epoll_event event{};
        event.events = events;
        event.data.u64 = key;
        return epoll_ctl(epollFd, op, fd, &event) == 0;
    }

    // Oneshot: after each event the connection is silent until its owner re-arms it.
    void Arm(const Connection& c, Next next) const {
        Watch(c.fd, c.key, (next == Next::Write ? EPOLLOUT : EPOLLIN) | EPOLLONESHOT,
              EPOLL_CTL_MOD);
    }

    milliseconds Tick() const {
        const auto shortest = std::min({options.headTimeout, options.bodyTimeout,
                                        options.writeTimeout, milliseconds(kLinger)});
        return std::clamp(shortest / 10, milliseconds(5), milliseconds(100));
    }

    void RaiseFileLimit() {
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) != 0)
            return;
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
            getrlimit(RLIMIT_NOFILE, &files);
        }
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur > kSpareFiles)
            connectionLimit = std::min<std::size_t>(
                connectionLimit, static_cast<std::size_t>(files.rlim_cur - kSpareFiles));
    }

    void Worker(PollerSlot& slot) {
        for (;;) {
            {
                std::unique_lock lock(pollMutex);
                standby.wait(lock, [&] { return stopping.load() || pollers < pollerLimit; });
                if (stopping.load())
                    return;
                ++pollers;
            }
            if (!Poll(slot))
                return;
        }
    }

    // Takes events one at a time (a batch would wait behind a handler that waits) until the
    // stop, or until this thread's place is no longer needed: false for the stop.
    bool Poll(PollerSlot& slot) {
        while (!stopping.load()) {
            epoll_event event{};
            const int ready = epoll_wait(epollFd, &event, 1, -1);
            if (ready < 0 && errno != EINTR) {
                std::cerr << "zentiro-server: epoll_wait: " << std::strerror(errno) << "\n";
                Stop();
                return false;
            }
            if (ready > 0) {
                switch (event.data.u64) {
                case kStopKey:
                    return false;
                case kListenerKey:
                    Accept();
                    break;
                case kTimerKey:
                    Sweep();
                    break;
                default:
                    OnConnection(event.data.u64, slot);
                    break;
                }
            }
            if (slot.lent.load(std::memory_order_acquire)) {
                // Back from a handler that waited: the place lent meanwhile is taken back, and
                // of the threads now polling, this one steps aside when there is one too many.
                std::lock_guard lock(pollMutex);
                slot.lent.store(false, std::memory_order_relaxed);
                --pollerLimit;
                if (pollers > pollerLimit) {
                    --pollers;
                    return true;
                }
            }
        }
        return false;
    }

    // Lends a place at the epoll set for every handler that has waited too long.
    void WatchHandlers() {
        std::unique_lock lock(pollMutex);
        bool busy = false;
        while (!stopping.load()) {
            watchWake.wait_for(lock, busy ? kWatchBusy : kWatchIdle);
            const std::int64_t now = Nanos(Clock::now());
            const std::int64_t blocked =
                std::chrono::duration_cast<std::chrono::nanoseconds>(kBlockedAfter).count();
            busy = false;
            for (PollerSlot& slot : slots) {
                const std::int64_t since = slot.handlerSince.load(std::memory_order_relaxed);
                if (since == 0)
                    continue;
                busy = true;
                if (now - since > blocked && !slot.lent.load(std::memory_order_relaxed) &&
                    pollerLimit < options.threads) {
                    slot.lent.store(true, std::memory_order_release);
                    ++pollerLimit;
                    standby.notify_one();
                }
            }
        }
    }

    void Accept() {
        for (int i = 0; i < kAcceptsPerTurn; ++i) {
            if (connectionCount.load() >= connectionLimit) {
                // Resumed when a connection closes; until then the kernel queues.
                listenerPaused.store(true);
                ResumeListener();
                return;
            }
            sockaddr_storage from{};
            socklen_t fromSize = sizeof from;
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&from), &fromSize,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                    continue;
                // Out of descriptors or memory: try again on the next sweep.
                listenerPaused.store(true);
                return;
            }
            const int yes = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            c->peer = PeerText(from);
            c->deadline = Clock::now() + options.headTimeout;
            c->key = nextKey.fetch_add(1);
            Shard& shard = ShardOf(c->key);
            std::lock_guard lock(shard.mutex);
            if (!Watch(fd, c->key, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_ADD)) {
                close(fd);
                continue;
            }
            shard.connections.emplace(c->key, std::move(c));
            connectionCount.fetch_add(1);
        }
        Watch(listenFd, kListenerKey, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_MOD);
    }

    // After a close: a paused listener takes connections again once there is room.
    void ResumeListener() {
        if (!listenerPaused.load() || connectionCount.load() >= connectionLimit || stopping.load())
            return;
        bool paused = true;
        if (listenerPaused.compare_exchange_strong(paused, false))
            Watch(listenFd, kListenerKey, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_MOD);
    }

    void OnConnection(std::uint64_t key, PollerSlot& slot) {
        Shard& shard = ShardOf(key);
        Connection* c = nullptr;
        {
            std::lock_guard lock(shard.mutex);
            const auto it = shard.connections.find(key);
            // Gone (closed by a sweep), or taken by the thread that re-arms it when done.
            if (it == shard.connections.end() || it->second->busy)
                return;
            c = it->second.get();
            c->busy = true;
        }
        Next next = Next::Close;
        try {
            next = Serve(*c, slot);
        } catch (const std::exception& e) {
            std::cerr << "zentiro-server: connection dropped: " << e.what() << "\n";
        }
        std::unique_ptr<Connection> closing;
        {
            std::lock_guard lock(shard.mutex);
            if (next == Next::Close) {
                const auto it = shard.connections.find(key);
                closing = std::move(it->second);
                shard.connections.erase(it);
            } else {
                // Re-armed under the lock: a sweep may close the connection once busy is off.
                c->busy = false;
                Arm(*c, next);
            }
        }
        if (closing) {
            close(closing->fd);
            connectionCount.fetch_sub(1);
            ResumeListener();
        }
    }

    void Sweep() {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto got = read(timerFd, &expirations, sizeof expirations);
        const auto now = Clock::now();
        std::vector<std::unique_ptr<Connection>> closing;
        for (Shard& shard : shards) {
            std::lock_guard lock(shard.mutex);
            for (auto it = shard.connections.begin(); it != shard.connections.end();) {
                Connection& c = *it->second;
                const bool idle = c.phase == Phase::Head && c.in.empty();
                if (c.busy || now < c.deadline) {
                    ++it;
                } else if (c.phase == Phase::Body || (c.phase == Phase::Head && !idle)) {
                    // Too slow a request: refused, and the refusal goes out like any answer.
                    Refuse(c, 408);
                    c.deadline = now + kLinger;
                    Arm(c, Next::Write);
                    ++it;
                } else {
                    if (idle)
                        idleClosed.fetch_add(1, std::memory_order_relaxed);
                    else if (c.phase == Phase::Write && !c.refused)
                        writeTimedOut.fetch_add(1, std::memory_order_relaxed);
                    closing.push_back(std::move(it->second));
                    it = shard.connections.erase(it);
                }
            }
        }
        for (auto& c : closing)
            close(c->fd);
        connectionCount.fetch_sub(closing.size());
        ResumeListener();
        Watch(timerFd, kTimerKey, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_MOD);
    }

    void Stop() {
        stopping.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto put = write(stopFd, &one, sizeof one);
        std::lock_guard lock(pollMutex);
        standby.notify_all();
        watchWake.notify_all();
    }

    bool ReadAvailable(Connection& c) const {
        // Enough for any one request; more waits in the socket until this one is answered.
        const std::size_t wanted = options.limits.maxHeadBytes + options.limits.maxBodyBytes + 1;
        char buffer[kReadChunk];
        while (c.in.size() < wanted && !c.peerClosed) {
            const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                c.in.append(buffer, static_cast<std::size_t>(got));
                // A short read emptied the socket; the level-triggered arm reports any more.
                if (static_cast<std::size_t>(got) < sizeof buffer)
                    break;
            } else if (got == 0) {
                c.peerClosed = true;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            } else if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    static Flushed Flush(Connection& c) {
        while (c.sent < c.out.size()) {
            const ssize_t put =
                send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (put > 0)
                c.sent += static_cast<std::size_t>(put);
            else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Flushed::Pending;
            else if (put == 0 || errno != EINTR)
                return Flushed::Failed;
        }
        return Flushed::Done;
    }

    void Respond(Connection& c, const HttpResponse& response, bool withBody, bool keepAlive) {
        std::string& out = c.out;
        out.clear();
        out.append("HTTP/1.1 ");
        out.append(std::to_string(response.status));
        out.push_back(' ');
        out.append(HttpReason(response.status));
        out.append("\r\n");
        if (!response.contentType.empty()) {
            out.append("Content-Type: ");
            out.append(response.contentType);
            out.append("\r\n");
        }
        for (const auto& [name, value] : response.headers) {
            out.append(name);
            out.append(": ");
            out.append(value);
            out.append("\r\n");
        }
        // A 304 stands for the body the client has; its length would be that body's.
        if (response.status != 304) {
            out.append("Content-Length: ");
            out.append(std::to_string(response.body.size()));
            out.append("\r\n");
        }
        if (keepAlive) {
            out.append("Connection: keep-alive\r\nKeep-Alive: timeout=");
            out.append(std::to_string(std::max<long long>(options.headTimeout.count() / 1000, 1)));
            out.append("\r\n\r\n");
        } else {
            out.append("Connection: close\r\n\r\n");
        }
        if (withBody)
            out.append(response.body);
        c.sent = 0;
        c.phase = Phase::Write;
        c.closeAfterWrite = !keepAlive;
        c.deadline = Clock::now() + options.writeTimeout;
    }

    void Refuse(Connection& c, int status) {
        if (status >= 400 && status < 600)
            refused[static_cast<std::size_t>(status - 400)].fetch_add(1, std::memory_order_relaxed);
        HttpResponse response;
        response.status = status;
        response.contentType = "text/plain";
        Respond(c, response, true, false);
        c.in.clear();
        c.refused = true;
    }

    HttpResponse Handle(const HttpRequest& request) const {
        try {
            return handler(request);
        } catch (...) {
            // The route's own handler logs; this only keeps the connection's answer sane.
            HttpResponse response;
            response.status = 500;
            response.contentType = "text/plain";
            response.body = "error";
            return response;
        }
    }

    Next Drop(Connection& c) const {
        char buffer[kReadChunk];
        for (;;) {
            const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                c.dropped += static_cast<std::size_t>(got);
                if (c.dropped > kLingerBytes)
                    return Next::Close;
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return Next::Read;
            } else {
                return Next::Close;
            }
        }
    }

    Next Serve(Connection& c, PollerSlot& slot) {
        if (c.phase == Phase::Drain)
            return Drop(c);
        const bool idle = c.phase == Phase::Head && c.in.empty();
        if (c.phase != Phase::Write && !ReadAvailable(c))
            return Next::Close;
        // The head's time starts with its first byte.
        if (idle && !c.in.empty())
            c.deadline = Clock::now() + options.headTimeout;
        for (;;) {
            switch (c.phase) {
            case Phase::Head: {
                const HeadResult head = ParseRequestHead(c.in, options.limits, c.request);
                if (head.state == HeadState::Incomplete)
                    return c.peerClosed ? Next::Close : Next::Read;
                if (head.state == HeadState::Refused) {
                    Refuse(c, head.refusal);
                    break;
                }
                c.in.erase(0, head.length);
                c.phase = Phase::Body;
                c.deadline = Clock::now() + options.bodyTimeout;
                if (c.request.expectContinue && c.request.minorVersion >= 1 &&
                    c.in.size() < c.request.contentLength) {
                    constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                    if (send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL) !=
                        static_cast<ssize_t>(kContinue.size()))
                        return Next::Close;
                }
                break;
            }
            case Phase::Body: {
                const std::size_t length = c.request.contentLength;
                if (c.in.size() < length)
                    return c.peerClosed ? Next::Close : Next::Read;
                c.request.body.assign(c.in, 0, length);
                c.in.erase(0, length);
                c.request.peer = c.peer;
                slot.handlerSince.store(Nanos(Clock::now()), std::memory_order_relaxed);
                const HttpResponse response = Handle(c.request);
                slot.handlerSince.store(0, std::memory_order_relaxed);
                Respond(c, response, c.request.method != "HEAD",
                        c.request.keepAlive && !stopping.load());
                break;
            }
            case Phase::Write: {
                const Flushed flushed = Flush(c);
                if (flushed == Flushed::Pending)
                    return Next::Write;
                if (flushed == Flushed::Failed)
                    return Next::Close;
                if (c.closeAfterWrite) {
                    // The client may still be sending what was refused.
                    if (!c.refused || c.peerClosed)
                        return Next::Close;
                    shutdown(c.fd, SHUT_WR);
                    c.phase = Phase::Drain;
                    c.deadline = Clock::now() + kLinger;
                    return Drop(c);
                }
                c.out.clear();
                c.request = HttpRequest{};
                c.phase = Phase::Head;
                c.deadline = Clock::now() + options.headTimeout;
                // A pipelined request may be in already.
                if (c.in.empty())
                    return c.peerClosed ? Next::Close : Next::Read;
                break;
            }
            case Phase::Drain:
                return Drop(c);
            }
        }
    }
};

HttpLoop::HttpLoop(HttpOptions options, HttpHandler handler)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

HttpLoop::~HttpLoop() = default;

int HttpLoop::Bind(const std::string& host, int port) {
    Impl& impl = *impl_;
    if (impl.listenFd >= 0 || impl.epollFd < 0 || impl.stopFd < 0 || impl.timerFd < 0)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // Address reuse for quick restarts, but never two servers sharing one port.
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0)
            CloseFd(fd);
    }
    freeaddrinfo(found);
    if (fd < 0)
        return -1;
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        close(fd);
        return -1;
    }
    const int boundPort = bound.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                              : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    if (!impl.Watch(fd, kListenerKey, EPOLLIN | EPOLLONESHOT, EPOLL_CTL_ADD)) {
        close(fd);
        return -1;
    }
    impl.listenFd = fd;
    impl.RaiseFileLimit();
    return boundPort;
}

bool HttpLoop::Run() {
    Impl& impl = *impl_;
    if (impl.listenFd < 0)
        return false;
    itimerspec tick{};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(impl.Tick()).count();
    tick.it_interval.tv_sec = ns / 1000000000;
    tick.it_interval.tv_nsec = ns % 1000000000;
    tick.it_value = tick.it_interval;
    timerfd_settime(impl.timerFd, 0, &tick, nullptr);
    {
        std::lock_guard lock(impl.pollMutex);
        impl.pollerLimit =
            std::min(std::max(static_cast<int>(std::thread::hardware_concurrency()), 2),
                     impl.options.threads);
    }
    std::vector<std::thread> threads;
    for (PollerSlot& slot : impl.slots)
        threads.emplace_back([&impl, &slot] { impl.Worker(slot); });
    std::thread watch([&impl] { impl.WatchHandlers(); });
    for (auto& thread : threads)
        thread.join();
    impl.Stop();
    watch.join();
    for (Impl::Shard& shard : impl.shards) {
        std::lock_guard lock(shard.mutex);
        for (auto& entry : shard.connections)
            CloseFd(entry.second->fd);
        shard.connections.clear();
    }
    return true;
}

HttpLoopCounts HttpLoop::Counts() const {
    Impl& impl = *impl_;
    HttpLoopCounts counts;
    counts.openConnections = impl.connectionCount.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < impl.refused.size(); ++i) {
        if (const auto n = impl.refused[i].load(std::memory_order_relaxed))
            counts.refusedByStatus.emplace_back(static_cast<int>(400 + i), n);
    }
    counts.idleClosed = impl.idleClosed.load(std::memory_order_relaxed);
    counts.writeTimedOut = impl.writeTimedOut.load(std::memory_order_relaxed);
    return counts;
}

void HttpLoop::Stop() {
    impl_->Stop();
}

} // namespace zentiro
