/*
 * Supports the guard settings. It names and tallies refusals for the log and parses duration
 * settings. It also works out the client address: the peer's canonical text is compared with the
 * trusted-proxy list, and only then is X-Forwarded-For consulted.
 */
#include "guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace zentiro {

const char* RefusalName(Refusal reason) {
    switch (reason) {
    case Refusal::None:
        return "none";
    case Refusal::NickLocked:
        return "nick-locked";
    case Refusal::AddressLocked:
        return "address-locked";
    case Refusal::WrongPassword:
        return "wrong-password";
    case Refusal::NoMember:
        return "no-member";
    case Refusal::WorldTopTenRate:
        return "wtt-rate";
    case Refusal::AccountRate:
        return "account-rate";
    case Refusal::StatisticsRate:
        return "stat-rate";
    case Refusal::UnservedGame:
        return "unserved-game";
    case Refusal::PrizeRefused:
        return "prize-refused";
    case Refusal::PhotoName:
        return "photo-name";
    case Refusal::PhotoSize:
        return "photo-size";
    case Refusal::PhotoPicture:
        return "photo-picture";
    case Refusal::PhotoNoLogin:
        return "photo-no-login";
    // Count is not a reason; it and any value outside the enum fall through to "unknown".
    case Refusal::Count:
        break;
    }
    return "unknown";
}

std::string RefusalCounters::Summary() const {
    std::string text;
    // Starts at 1 to skip None and lists only reasons seen, in enum order, for example
    // "wrong-password 3, wtt-rate 1".
    for (int i = 1; i < static_cast<int>(Refusal::Count); ++i) {
        const auto reason = static_cast<Refusal>(i);
        if (const std::uint64_t count = Get(reason)) {
            if (!text.empty())
                text += ", ";
            text += RefusalName(reason);
            text += ' ';
            text += std::to_string(count);
        }
    }
    return text;
}

std::optional<Milliseconds> ParseDuration(std::string_view text) {
    std::int64_t value = 0;
    // from_chars accepts no sign or leading space, so "+5" and " 5" fail; the value < 0 test
    // catches "-5".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() || value < 0)
        return std::nullopt;
    const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    // An empty unit means seconds: "90" gives 90000 ms, and "15m" gives 900000.
    std::int64_t scale = 0;
    if (unit == "ms")
        scale = 1;
    else if (unit.empty() || unit == "s")
        scale = 1000;
    else if (unit == "m")
        scale = 60 * 1000;
    else if (unit == "h")
        scale = 3600 * 1000;
    else if (unit == "d")
        scale = 24 * 3600 * 1000;
    else
        return std::nullopt;
    // Ten years is more than any limit needs.
    if (value > std::int64_t{10} * 366 * 24 * 3600 * 1000 / scale)
        return std::nullopt;
    // The bound is divided by scale before the comparison, so this multiplication cannot overflow;
    // for days it allows at most 3660.
    return Milliseconds(value * scale);
}

std::optional<std::string> CanonicalAddress(std::string_view text) {
    // INET6_ADDRSTRLEN covers the longest textual address plus its terminator, so longer input
    // cannot parse; the copy gives inet_pton a terminated string.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
        return std::nullopt;
    const std::string copy(text);
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
        inet_ntop(AF_INET, &v4, out, sizeof out);
        return std::string(out);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, copy.c_str(), &v6) != 1)
        return std::nullopt;
    // An IPv4-mapped address holds the IPv4 address in its last four bytes, so it comes out in
    // plain dotted form, equal to the same peer seen over IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&v4.s_addr));
        inet_ntop(AF_INET, &v4, out, sizeof out);
    } else {
        // The text is rebuilt from the binary address, so different spellings of one IPv6 address
        // give the same string.
        inet_ntop(AF_INET6, &v6, out, sizeof out);
    }
    return std::string(out);
}

std::string ClientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    // A peer that is not a numeric address is kept as given; the trusted-proxy test is an exact
    // string comparison against this text.
    std::string client = CanonicalAddress(peer).value_or(std::string(peer));
    if (forwardedFor.empty() ||
        std::find(trustedProxies.begin(), trustedProxies.end(), client) == trustedProxies.end())
        return client;
    // The proxy appends the address it saw last; what comes before it, a client may have sent.
    const std::size_t comma = forwardedFor.rfind(',');
    std::string_view last =
        comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t'))
        last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t'))
        last.remove_suffix(1);
    // For "A, B" only B is considered; when B is not a numeric address, the peer stands.
    if (const auto forwarded = CanonicalAddress(last))
        return *forwarded;
    return client;
}

} // namespace zentiro
