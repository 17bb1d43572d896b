/*
 * Counts answered requests by route and status, times them per route, and renders these figures as
 * Prometheus text together with the HTTP loop's counts, the refusal counters and the club's
 * totals. Request() may be called from any thread: the (route, status) map is guarded by mutex_,
 * while each route's histogram uses relaxed atomics that Exposition() reads one at a time without
 * a lock. AdminServer runs its own single-threaded HttpLoop. On each GET or HEAD of /metrics, its
 * handler builds the text with Exposition() and passes in club totals from Totals(), which reuses
 * its last database read for five seconds.
 */
#include "metrics.h"

#include "http_server.h"
#include "services.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#ifndef ZENTIRO_VERSION
#define ZENTIRO_VERSION "unknown"
#endif

namespace zentiro {

namespace {

// The club figures are one cheap query; a scraper every few seconds reads them at most once
// in this time.
constexpr auto kTotalsAge = std::chrono::seconds(5);

// True when path is root itself or continues with a folder separator or a query, so "/web",
// "/web/a.js" and "/web?x" match "/web" but "/website" does not.
bool StartsWithFolder(std::string_view path, std::string_view root) {
    return path.substr(0, root.size()) == root &&
           (path.size() == root.size() || path[root.size()] == '/' || path[root.size()] == '?');
}

// Refusals the HTTP loop answers itself, by status.
std::string LoopReason(int status) {
    // Statuses that have a name merge their counts into a reason shared with the club's refusals;
    // any other status, such as 503, becomes "http-503".
    switch (status) {
    case 400:
        return "bad-request";
    case 408:
        return "deadline";
    case 413:
        return "body-too-large";
    case 414:
        return "uri-too-long";
    case 417:
        return "expectation";
    case 431:
        return "head-too-large";
    case 501:
        return "not-implemented";
    default:
        return "http-" + std::to_string(status);
    }
}

void Header(std::string& out, const char* name, const char* type, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// The double overload serves only the histogram sums; counts go through the integer overload so
// large totals print exactly.
void Sample(std::string& out, const char* name, const std::string& labels, double value) {
    // Seconds to the microsecond the figures are measured in.
    char number[64];
    std::snprintf(number, sizeof number, "%.6f", value);
    out += name;
    if (!labels.empty()) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    out += number;
    out += '\n';
}

void Sample(std::string& out, const char* name, const std::string& labels, std::uint64_t value) {
    out += name;
    if (!labels.empty()) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    out += std::to_string(value);
    out += '\n';
}

std::string Label(const char* name, const std::string& value) {
    // Label values here are our own words and numbers: nothing to escape.
    return std::string(name) + "=\"" + value + "\"";
}

} // namespace

// Every method other than POST falls to the path checks, so GET and HEAD share routes. A POST to
// any path outside the three club endpoints is Other.
Metrics::Route Metrics::RouteOf(std::string_view method, std::string_view path) {
    if (method == "POST") {
        if (path == "/club")
            return Route::Club;
        if (path == "/wtt")
            return Route::WorldTopTen;
        if (path == "/stat")
            return Route::Statistics;
        return Route::Other;
    }
    if (path == "/paths.txt")
        return Route::PathList;
    // Any path under /photos/ counts here, but "/photos" alone does not; this is a plain prefix
    // test, not StartsWithFolder.
    if (path.substr(0, 8) == "/photos/")
        return Route::Photos;
    if (path == "/" || StartsWithFolder(path, "/web"))
        return Route::Web;
    if (StartsWithFolder(path, "/help") || StartsWithFolder(path, "/site") ||
        StartsWithFolder(path, "/pay"))
        return Route::Info;
    return Route::Other;
}

// Count never names a real request, so it shares the "other" label with Other rather than
// producing a label of its own.
const char* Metrics::RouteName(Route route) {
    switch (route) {
    case Route::Club:
        return "club";
    case Route::WorldTopTen:
        return "wtt";
    case Route::Statistics:
        return "stat";
    case Route::PathList:
        return "paths";
    case Route::Photos:
        return "photos";
    case Route::Web:
        return "web";
    case Route::Info:
        return "info";
    case Route::Other:
    case Route::Count:
        break;
    }
    return "other";
}

Metrics::Metrics() : startedAt_(static_cast<std::int64_t>(std::time(nullptr))) {}

void Metrics::Request(Route route, int status, std::chrono::microseconds duration) {
    // Rejects Count or an out-of-range cast, since latency_ has one histogram per real route.
    const auto index = static_cast<std::size_t>(route);
    if (index >= latency_.size())
        return;
    {
        std::lock_guard lock(mutex_);
        ++requests_[{static_cast<int>(route), status}];
    }
    Histogram& histogram = latency_[index];
    const double seconds = static_cast<double>(duration.count()) / 1e6;
    // Each duration is stored only in the first bucket whose bound holds it, and Exposition makes
    // the counts cumulative. For example, 3000 µs is 0.003 s and lands in the 0.005 bucket. A
    // duration over 5 s increments no bucket, so it shows up only in count, the +Inf line.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) {
            histogram.buckets[i].fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    // A negative duration adds nothing to the sum, but it still counts and lands in the first
    // bucket.
    histogram.sumMicros.fetch_add(
        static_cast<std::uint64_t>(std::max<std::int64_t>(duration.count(), 0)),
        std::memory_order_relaxed);
    histogram.count.fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::Exposition(const HttpLoopCounts& loop, const RefusalCounters& refusals,
                                const ClubTotals& club) const {
    std::string out;
    out.reserve(8192);

    Header(out, "zentiro_http_requests_total", "counter",
           "Requests answered, by route and status.");
    {
        // The lock covers only the request map; histograms are atomic and are read after it is
        // released.
        std::lock_guard lock(mutex_);
        for (const auto& [key, count] : requests_)
            Sample(out, "zentiro_http_requests_total",
                   Label("route", RouteName(static_cast<Route>(key.first))) + "," +
                       Label("status", std::to_string(key.second)),
                   count);
    }

    Header(out, "zentiro_http_request_duration_seconds", "histogram",
           "Time from a whole request to its answer, by route.");
    // Every route's histogram is printed, even one with no requests, so each series exists from
    // the first scrape.
    for (std::size_t r = 0; r < latency_.size(); ++r) {
        const Histogram& histogram = latency_[r];
        const std::uint64_t count = histogram.count.load(std::memory_order_relaxed);
        const std::string route = Label("route", RouteName(static_cast<Route>(r)));
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < kBuckets.size(); ++i) {
            char bound[32];
            // %g prints the bounds as "0.001", "0.0025", "1", "2.5".
            std::snprintf(bound, sizeof bound, "%g", kBuckets[i]);
            cumulative += histogram.buckets[i].load(std::memory_order_relaxed);
            Sample(out, "zentiro_http_request_duration_seconds_bucket",
                   route + "," + Label("le", bound), cumulative);
        }
        Sample(out, "zentiro_http_request_duration_seconds_bucket",
               route + "," + Label("le", "+Inf"), count);
        Sample(out, "zentiro_http_request_duration_seconds_sum", route,
               static_cast<double>(histogram.sumMicros.load(std::memory_order_relaxed)) / 1e6);
        Sample(out, "zentiro_http_request_duration_seconds_count", route, count);
    }

    Header(out, "zentiro_http_open_connections", "gauge", "Client connections open now.");
    Sample(out, "zentiro_http_open_connections", "",
           static_cast<std::uint64_t>(loop.openConnections));

    Header(out, "zentiro_refusals_total", "counter",
           "Requests and connections refused, by reason: the club's rules (lockouts, write "
           "limits, prizes, photos) and the HTTP bounds (deadlines, sizes).");
    // Starts at 1, so the Refusal value 0 never gets a line of its own.
    for (int r = 1; r < static_cast<int>(Refusal::Count); ++r) {
        const auto reason = static_cast<Refusal>(r);
        Sample(out, "zentiro_refusals_total", Label("reason", RefusalName(reason)),
               refusals.Get(reason));
    }
    // These four reasons are seeded with zero so their lines appear before the loop has refused
    // anything. Statuses that map to the same reason add up, and 414, 417 and 501 appear only once
    // they occur.
    std::map<std::string, std::uint64_t> loopReasons = {
        {"deadline", 0}, {"head-too-large", 0}, {"body-too-large", 0}, {"bad-request", 0}};
    for (const auto& [status, count] : loop.refusedByStatus)
        loopReasons[LoopReason(status)] += count;
    // Plain assignment: these two come from their own loop counters, not from refusedByStatus.
    loopReasons["idle-connection"] = loop.idleClosed;
    loopReasons["write-deadline"] = loop.writeTimedOut;
    for (const auto& [reason, count] : loopReasons)
        Sample(out, "zentiro_refusals_total", Label("reason", reason), count);

    Header(out, "zentiro_database_errors_total", "counter",
           "Requests that failed because the database did.");
    Sample(out, "zentiro_database_errors_total", "",
           databaseErrors_.load(std::memory_order_relaxed));

    Header(out, "zentiro_club_figures_ok", "gauge",
           "1 when the last read of the club's figures from the database succeeded.");
    Sample(out, "zentiro_club_figures_ok", "", std::uint64_t{club.known ? 1u : 0u});
    // The member and Zarn lines are left out, rather than reported as zero, when the read failed;
    // zarns_ok tells which.
    if (club.known) {
        Header(out, "zentiro_club_members", "gauge", "Members of the club.");
        Sample(out, "zentiro_club_members", "",
               static_cast<std::uint64_t>(std::max<std::int64_t>(club.members, 0)));
        Header(out, "zentiro_club_zarns", "gauge", "Zarns held by all members together.");
        Sample(out, "zentiro_club_zarns", "",
               static_cast<std::uint64_t>(std::max<std::int64_t>(club.zarns, 0)));
    }

    Header(out, "zentiro_build_info", "gauge", "The server's version.");
    Sample(out, "zentiro_build_info", Label("version", ZENTIRO_VERSION), std::uint64_t{1});
    Header(out, "process_start_time_seconds", "gauge",
           "Start time of the process since the epoch, in seconds.");
    Sample(out, "process_start_time_seconds", "", static_cast<std::uint64_t>(startedAt_));
    return out;
}

AdminServer::AdminServer(Metrics& metrics, Services& services, const HttpServer& server)
    : metrics_(metrics), services_(services), server_(server) {
    // One thread serves scrapes one after another, so Totals() is never awaited by a second scrape
    // on this listener.
    HttpOptions options;
    options.threads = 1;
    options.maxConnections = 64;
    loop_ = std::make_unique<HttpLoop>(options, [this](const HttpRequest& request) {
        HttpResponse response;
        if ((request.method == "GET" || request.method == "HEAD") &&
            (request.path == "/metrics" || request.path.rfind("/metrics?", 0) == 0)) {
            response.contentType = "text/plain; version=0.0.4; charset=utf-8";
            response.body =
                metrics_.Exposition(server_.LoopCounts(), services_.Refusals(), Totals());
        } else {
            response.status = 404;
            response.contentType = "text/plain";
            response.body = "only /metrics here\n";
        }
        return response;
    });
}

AdminServer::~AdminServer() = default;

int AdminServer::Bind(const std::string& host, int port) {
    return loop_->Bind(host, port);
}

bool AdminServer::Run() {
    return loop_->Run();
}

void AdminServer::Stop() {
    loop_->Stop();
}

Metrics::ClubTotals AdminServer::Totals() {
    std::lock_guard lock(totalsMutex_);
    const auto now = std::chrono::steady_clock::now();
    // A default time point means no read has happened yet. Otherwise, answers are reused while
    // younger than kTotalsAge: reading at 0 s, returning the cache at 3 s, reading again at 6 s.
    if (totalsAt_ != std::chrono::steady_clock::time_point() && now - totalsAt_ < kTotalsAge)
        return totals_;
    Metrics::ClubTotals totals;
    // The query runs under totalsMutex_, so any other caller waits and then gets the fresh cached
    // answer.
    try {
        Database::Lease conn = services_.Store().Acquire();
        auto stmt = conn->Prepare("SELECT COUNT(*), COALESCE(SUM(balance), 0) FROM members");
        // With no row, known stays false.
        if (stmt.Step()) {
            totals.members = stmt.Int(0);
            totals.zarns = stmt.Int(1);
            totals.known = true;
        }
    } catch (const std::exception&) {
        totals.known = false;
    }
    // A failed read is cached too, so a broken database is queried at most once per kTotalsAge.
    totals_ = totals;
    totalsAt_ = now;
    return totals;
}

} // namespace zentiro
