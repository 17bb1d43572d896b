#pragma once
// Reading an HTTP/1.x request head within fixed bounds: what the connection loop needs to
// route a request and to know how much body follows. Pure code, no sockets.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentiro {

struct HttpLimits {
    std::size_t maxHeadBytes = 8 * 1024; // request line, header lines and the blank line
    std::size_t maxHeaders = 64;
    std::size_t maxBodyBytes = 16 * 1024;
};

struct HttpRequest {
    std::string method;
    std::string target; // as sent
    std::string path;   // percent-decoded, without the query
    int minorVersion = 1;
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t contentLength = 0;
    bool keepAlive = false;
    bool expectContinue = false;
    std::string body;
    std::string peer; // numeric address of the connection's other end

    // Value of the first header of that name (any case); empty when there is none.
    std::string_view Header(std::string_view name) const;
};

enum class HeadState { Incomplete, Complete, Refused };

struct HeadResult {
    HeadState state = HeadState::Incomplete;
    std::size_t length = 0; // bytes the head takes in the buffer, blank line included
    int refusal = 0;        // HTTP status of the refusal
};

// Reads the head at the start of buffer into request. Incomplete while more bytes may still
// make a valid head; refused as soon as the bytes break a rule or a bound.
HeadResult ParseRequestHead(std::string_view buffer, const HttpLimits& limits,
                            HttpRequest& request);

const char* HttpReason(int status);

} // namespace zentiro
