#pragma once
// Figures for the operator's monitoring, in the Prometheus text exposition format (0.0.4):
// requests by route and status, their latency, open connections, refusals by reason, database
// errors and the club's Zarns. Routes are a fixed, small set of labels; a request's path never
// becomes a label, so no client can make the figures grow.

#include "http_loop.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace zentiro {

class HttpServer;
class RefusalCounters;
class Services;

class Metrics {
public:
    enum class Route { Club, WorldTopTen, Statistics, PathList, Photos, Web, Info, Other, Count };
    static Route RouteOf(std::string_view method, std::string_view path);
    static const char* RouteName(Route route);

    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   5};

    Metrics();

    // One finished request.
    void Request(Route route, int status, std::chrono::microseconds duration);
    // A request that failed on the database.
    void DatabaseError() { databaseErrors_.fetch_add(1, std::memory_order_relaxed); }

    struct ClubTotals {
        bool known = false; // false when the database could not be read
        std::int64_t members = 0;
        std::int64_t zarns = 0;
    };
    // The exposition text of everything.
    std::string Exposition(const HttpLoopCounts& loop, const RefusalCounters& refusals,
                           const ClubTotals& club) const;

private:
    struct Histogram {
        std::array<std::atomic<std::uint64_t>, kBuckets.size()> buckets{};
        std::atomic<std::uint64_t> count{0};
        std::atomic<std::uint64_t> sumMicros{0};
    };

    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, std::uint64_t> requests_; // (route, status) -> count
    std::array<Histogram, static_cast<std::size_t>(Route::Count)> latency_;
    std::atomic<std::uint64_t> databaseErrors_{0};
    std::int64_t startedAt_; // seconds since the epoch
};

// The admin listener: GET /metrics and nothing else, on its own address (loopback unless
// the operator says otherwise), so the figures never reach the public side.
class AdminServer {
public:
    AdminServer(Metrics& metrics, Services& services, const HttpServer& server);
    ~AdminServer();
    AdminServer(const AdminServer&) = delete;
    AdminServer& operator=(const AdminServer&) = delete;

    // Port 0 picks a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    bool Run();
    void Stop();

private:
    // The member count and the Zarns of all members, read at most every few seconds.
    Metrics::ClubTotals Totals();

    Metrics& metrics_;
    Services& services_;
    const HttpServer& server_;
    std::mutex totalsMutex_;
    Metrics::ClubTotals totals_;
    std::chrono::steady_clock::time_point totalsAt_;
    std::unique_ptr<HttpLoop> loop_;
};

} // namespace zentiro
