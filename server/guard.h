#pragma once
// What the server does not take on trust from a public network: the limits an operator can
// tune (one struct, so a config file can fill it), the count of refusals by reason, and the
// client address behind a trusted reverse proxy.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentiro {

using Milliseconds = std::chrono::milliseconds;

// A refill-over-time allowance per client address: a burst, then one more every interval.
struct WriteAllowance {
    int burst = 0;
    Milliseconds interval{0};
};

struct GuardOptions {
    // Prizes: game numbers whose World Top Ten entries are kept, prizes per member a day.
    std::vector<std::int64_t> servedGames = {28, 128};
    int prizesPerDay = 10;

    // Logins: failures of one nick from one address within the window lock that pair, for a
    // lockout that doubles on repeat up to the longest; failures of one address across nicks
    // lock the address.
    int failuresPerNick = 10;
    int failuresPerAddress = 50;
    Milliseconds failureWindow = std::chrono::minutes(15);
    Milliseconds nickLockout = std::chrono::minutes(5);
    Milliseconds longestNickLockout = std::chrono::hours(1);
    Milliseconds addressLockout = std::chrono::minutes(15);

    // Sessions.
    int sessionsPerMember = 10;
    Milliseconds sessionIdle = std::chrono::hours(24 * 30);
    bool behindTls = false; // the session cookie is then Secure

    // Anonymous writes per client address.
    WriteAllowance worldTopTenEntries{15, std::chrono::minutes(1)};
    WriteAllowance accounts{5, std::chrono::minutes(15)};
    WriteAllowance statistics{20, std::chrono::seconds(10)};

    // Photos: the uploader's login must be this recent, the upload at most this large.
    Milliseconds photoLoginWindow = std::chrono::minutes(15);
    std::size_t photoBytes = 1024 * 1024;

    // Peers whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;
};

enum class Refusal : int {
    None = 0,
    NickLocked,
    AddressLocked,
    WrongPassword,
    NoMember,
    WorldTopTenRate,
    AccountRate,
    StatisticsRate,
    UnservedGame,
    PrizeRefused,
    PhotoName,
    PhotoSize,
    PhotoPicture,
    PhotoNoLogin,
    Count
};

// Short names for logs and, later, metrics labels.
const char* RefusalName(Refusal reason);

// Refusals by reason since the start, counted in one place.
class RefusalCounters {
public:
    void Add(Refusal reason) {
        if (reason != Refusal::None)
            counts_[static_cast<std::size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
    }
    std::uint64_t Get(Refusal reason) const {
        return counts_[static_cast<std::size_t>(reason)].load(std::memory_order_relaxed);
    }
    // "reason count" pairs of the reasons seen, for the log; empty when none.
    std::string Summary() const;

private:
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(Refusal::Count)> counts_{};
};

// "90", "90s", "15m", "1h", "30d", "250ms" -> the duration; nothing for anything else.
std::optional<Milliseconds> ParseDuration(std::string_view text);
// A numeric IPv4 or IPv6 address in its canonical text (IPv4-mapped IPv6 as IPv4); nothing
// for anything else.
std::optional<std::string> CanonicalAddress(std::string_view text);
// The client: the last X-Forwarded-For entry when the peer is a trusted proxy, else the peer.
std::string ClientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

} // namespace zentiro
