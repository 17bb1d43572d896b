// The server's request head reader, which sees every byte a client sends before any limit of
// the connection loop applies. Besides not crashing: a head is judged by its own bytes alone,
// so no prefix of a complete head is refused, every longer buffer gives the same head, and a
// refusal found in a prefix stands once more bytes arrive.

#include "fuzz_check.h"
#include "http_request.h"

#include <cstdint>
#include <cstring>
#include <string_view>

using namespace zentiro;

namespace {

void CheckOne(std::string_view buffer, const HttpLimits& limits) {
    HttpRequest request;
    const HeadResult whole = ParseRequestHead(buffer, limits, request);
    switch (whole.state) {
    case HeadState::Complete: {
        FUZZ_CHECK(whole.length > 0 && whole.length <= buffer.size());
        FUZZ_CHECK(whole.length <= limits.maxHeadBytes);
        FUZZ_CHECK(request.contentLength <= limits.maxBodyBytes);
        FUZZ_CHECK(request.headers.size() <= limits.maxHeaders);
        HttpRequest again;
        const HeadResult own = ParseRequestHead(buffer.substr(0, whole.length), limits, again);
        FUZZ_CHECK(own.state == HeadState::Complete && own.length == whole.length);
        FUZZ_CHECK(again.method == request.method && again.path == request.path &&
                   again.headers == request.headers &&
                   again.contentLength == request.contentLength);
        break;
    }
    case HeadState::Refused:
        FUZZ_CHECK(whole.refusal >= 400 && whole.refusal < 600);
        FUZZ_CHECK(std::strcmp(HttpReason(whole.refusal), "Unknown") != 0);
        break;
    case HeadState::Incomplete:
        break;
    }
    // The connection loop parses again as bytes arrive: earlier verdicts must agree.
    for (const std::size_t cut : {buffer.size() / 3, buffer.size() / 2, buffer.size() - 1}) {
        if (cut >= buffer.size())
            continue;
        HttpRequest part;
        const HeadResult prefix = ParseRequestHead(buffer.substr(0, cut), limits, part);
        if (prefix.state == HeadState::Refused)
            FUZZ_CHECK(whole.state == HeadState::Refused);
        if (prefix.state == HeadState::Complete)
            FUZZ_CHECK(whole.state == HeadState::Complete && whole.length == prefix.length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view buffer(reinterpret_cast<const char*>(data), size);
    CheckOne(buffer, HttpLimits{});
    // Small bounds reach the refusals with short inputs.
    HttpLimits tight;
    tight.maxHeadBytes = 96;
    tight.maxHeaders = 3;
    tight.maxBodyBytes = 10;
    CheckOne(buffer, tight);
    return 0;
}
