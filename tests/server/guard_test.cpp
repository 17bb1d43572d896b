// The pure pieces of the server's guard: durations of its options, client addresses behind a
// trusted proxy, and log lines no request can forge.
#include "access_log.h"
#include "guard.h"

#include <gtest/gtest.h>

namespace zentiro {
namespace {

using std::chrono::milliseconds;

// A bare number counts as seconds, and the suffixes ms, s, m, h and d scale it. For example, "15m"
// gives 15 × 60000 = 900000 ms. Signs, inner spaces, fractions, unknown units, empty text and a
// day count as large as 99999999999 all yield nullopt.
TEST(GuardTest, DurationsOfOptions) {
    const struct {
        const char* text;
        std::optional<milliseconds> value;
    } cases[] = {
        {"90", milliseconds(90000)},
        {"90s", milliseconds(90000)},
        {"15m", milliseconds(900000)},
        {"1h", milliseconds(3600000)},
        {"30d", milliseconds(2592000000)},
        {"250ms", milliseconds(250)},
        {"", std::nullopt},
        {"m", std::nullopt},
        {"-5s", std::nullopt},
        {"5 s", std::nullopt},
        {"5w", std::nullopt},
        {"1.5h", std::nullopt},
        {"99999999999d", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDuration(c.text), c.value) << c.text;
}

TEST(GuardTest, ClientAddressTrustsOnlyTheConfiguredProxy) {
    const std::vector<std::string> proxies = {"127.0.0.1", "::1"};
    const struct {
        const char* peer;
        const char* forwarded;
        const char* client;
    } cases[] = {
        {"127.0.0.1", "198.51.100.7", "198.51.100.7"},
        // The proxy appends what it saw; what the client sent before it does not count.
        {"127.0.0.1", "10.9.9.9, 198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", " 2001:db8::1 ", "2001:db8::1"},
        {"::1", "::ffff:198.51.100.7", "198.51.100.7"},
        {"::ffff:127.0.0.1", "198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "unknown", "127.0.0.1"},
        {"127.0.0.1", "198.51.100.7, nonsense", "127.0.0.1"},
        // Anyone else's header is their own word.
        {"127.0.0.2", "198.51.100.7", "127.0.0.2"},
        {"203.0.113.5", "127.0.0.1", "203.0.113.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientAddress(c.peer, c.forwarded, proxies), c.client)
            << c.peer << " / " << c.forwarded;
    // With no proxies configured, the header never counts.
    EXPECT_EQ(ClientAddress("127.0.0.1", "198.51.100.7", {}), "127.0.0.1");
}

// Mapped IPv4 is unwrapped, and IPv6 is shortened and lower-cased. Host names, ports, short or
// out-of-range IPv4 and a double "::" are refused.
TEST(GuardTest, CanonicalAddresses) {
    EXPECT_EQ(CanonicalAddress("127.0.0.2"), "127.0.0.2");
    EXPECT_EQ(CanonicalAddress("::FFFF:127.0.0.2"), "127.0.0.2");
    EXPECT_EQ(CanonicalAddress("2001:0db8:0000::0001"), "2001:db8::1");
    for (const char* bad : {"", "localhost", "127.0.0.256", "1.2.3", "::1::2", "127.0.0.1:80"})
        EXPECT_EQ(CanonicalAddress(bad), std::nullopt) << bad;
}

// Newlines, quotes, backslashes, control bytes and non-ASCII bytes become \xNN in lower-case hex.
// A requested path therefore cannot end the line and start a fake one.
TEST(GuardTest, LoggedTextCannotForgeALine) {
    EXPECT_EQ(LoggedText("/photos/Bob.jpg"), "/photos/Bob.jpg");
    EXPECT_EQ(LoggedText("/x\n2026-01-01 1.2.3.4 \"GET /\" 200"),
              "/x\\x0a2026-01-01 1.2.3.4 \\x22GET /\\x22 200");
    // The string is built with an explicit length of 6, so the embedded NUL byte is kept rather
    // than ending the text.
    EXPECT_EQ(LoggedText(std::string("a\0b\r\\\xC8", 6)), "a\\x00b\\x0d\\x5c\\xc8");
}

// Refusal::None is not counted, and an empty counter set gives an empty summary.
TEST(GuardTest, RefusalsAreCountedByReason) {
    RefusalCounters counters;
    EXPECT_EQ(counters.Summary(), "");
    counters.Add(Refusal::NickLocked);
    counters.Add(Refusal::NickLocked);
    counters.Add(Refusal::WorldTopTenRate);
    counters.Add(Refusal::None);
    EXPECT_EQ(counters.Get(Refusal::NickLocked), 2u);
    EXPECT_EQ(counters.Summary(), "nick-locked 2, wtt-rate 1");
}

} // namespace
} // namespace zentiro
