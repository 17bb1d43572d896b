// The server's request bodies: form splitting and percent-decoding, the field checks and
// charset conversion the handlers apply, and the bodies the game's encoders make, which must
// arrive as they were sent. Then the body goes to each service as a request.

#include "core/answers.h"
#include "core/cp1251.h"
#include "form.h"
#include "fuzz_check.h"
#include "request_support.h"
#include "scratch_folder.h"
#include "services.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace zentiro;

namespace {

void CheckDecoding(std::string_view body) {
    const std::string decoded = PercentDecode(body);
    FUZZ_CHECK(decoded.size() <= body.size());
    FUZZ_CHECK(PercentDecode(EncodeFormField(body)) == body);
    FUZZ_CHECK(PercentDecode(EscapeRawTextValue(body)) == body);

    if (const auto narrowed = StrictUtf8ToCp1251(body))
        FUZZ_CHECK(Cp1251ToUtf8(*narrowed) == body);
    if (const auto kept = FromFieldList(body))
        FUZZ_CHECK(kept->size() <= body.size());
    if (const auto number = WholeNumber(body))
        FUZZ_CHECK(std::to_string(*number) == body || body.front() == '-' || body.front() == '0');
    (void)PlainToken(body, 30);
    (void)DateText(body);
    (void)ProfileText(body, 60);
    (void)ValidPrefix(body);
    FUZZ_CHECK(FoldNick(body).size() == body.size());
    (void)CookieValue(body, Services::kSessionCookie);
}

// Entries split at NUL bytes, as the game's field lists would carry them.
void CheckFieldListRoundTrip(std::string_view input) {
    std::vector<std::string> entries;
    FormFields expected;
    bool unique = true;
    std::size_t start = 0;
    while (start <= input.size() && entries.size() < 16) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        const std::string entry(input.substr(start, end - start));
        entries.push_back(entry);
        if (!entry.empty()) {
            const std::size_t eq = entry.find('=');
            std::string name = entry.substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
            unique = expected.emplace(std::move(name), std::move(value)).second && unique;
        }
        start = end + 1;
    }
    const auto parsed = ParseForm(EncodeFieldList(entries));
    if (unique)
        FUZZ_CHECK(parsed.has_value() && *parsed == expected);
    else
        FUZZ_CHECK(!parsed.has_value());
}

Services& TheServices() {
    static const std::unique_ptr<Services> services = [] {
        ServiceOptions options;
        options.dataDir = ScratchFolder() / "data";
        options.passwordIterations = 1; // the same code, without the deliberate slowness
        // Every input comes from one address: without this the handlers behind the per-address
        // limits and lockouts would soon be refused unheard and fuzzed no further.
        GuardOptions& guard = options.guard;
        guard.worldTopTenEntries = guard.accounts = guard.statistics = WriteAllowance{};
        guard.failuresPerNick = guard.failuresPerAddress = std::numeric_limits<int>::max();
        guard.prizesPerDay = std::numeric_limits<int>::max();
        return std::make_unique<Services>(options);
    }();
    return *services;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    CheckDecoding(body);
    CheckFieldListRoundTrip(body);
    Services& services = TheServices();
    (void)services.Club(body, body);
    (void)services.WorldTopTen(body, body);
    (void)services.Statistics(body);
    return 0;
}
