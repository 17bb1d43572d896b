/*
 * Parses an HTTP/1.x request head from a byte buffer into an HttpRequest, with no I/O.
 * ParseRequestHead walks the buffer line by line: the first line goes to ReadRequestLine, which
 * splits method, target and version and uses ReadTarget and DecodePath for the path. Each later
 * line must be a token name, a colon and a clean field value, and four names (Content-Length,
 * Transfer-Encoding, Connection, Expect) set request fields or refuse. A refusal is an HTTP status
 * that HttpReason names, and the bounds come from HttpLimits. Each call resets the request and
 * starts again from the buffer's beginning.
 */
#include "http_request.h"

#include "ascii.h"

#include <cstring>

namespace zentiro {

namespace {

bool IsTokenChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    // The c != 0 test is needed because strchr also finds the string's terminating NUL, so a zero
    // byte would otherwise pass as a token character.
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!IsTokenChar(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Field values may hold tabs and bytes above 127, never other control bytes.
bool IsFieldValue(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Space and bytes from 0x80 up pass; an empty value passes too, so "X-A:" is accepted with
        // an empty value.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

bool IsTarget(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Rejects space as well, which is what lets ReadRequestLine treat spaces purely as
        // separators.
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    return !text.empty();
}

// A broken escape stays as it was sent; the routes check what they get.
std::string DecodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The escape needs two bytes after the '%'. "%41" at the start of a three-byte path gives
        // 0 + 2 < 3, so it is read; a trailing "%4" is copied unchanged.
        if (path[i] == '%' && i + 2 < path.size()) {
            const int high = HexValue(path[i + 1]);
            const int low = HexValue(path[i + 2]);
            // A pair that HexValue does not read as hex digits, as in "%zz", is left as sent.
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Skips the two hex digits; the loop's own ++i then moves past them.
                i += 2;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

// Whether a comma-separated list holds the token (any case).
bool HasToken(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        // When there is no comma, substr(0, npos) takes the rest of the list, so the last entry is
        // compared too; "keep-alive, Upgrade" matches "upgrade" on its second entry.
        const auto comma = list.find(',');
        if (EqualsNoCase(Trim(list.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// Origin form "/path?query"; the absolute form "http://host/path" is reduced to it.
bool ReadTarget(std::string_view target, HttpRequest& request) {
    if (!IsTarget(target))
        return false;
    // The target is kept as sent before any absolute form is reduced; only path is built from the
    // reduced form.
    request.target = std::string(target);
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (StartsNoCase(target, scheme)) {
            target.remove_prefix(scheme.size());
            const auto slash = target.find('/');
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
            break;
        }
    }
    // Forms that do not start with '/', such as "*" or "host:443", end here and ReadRequestLine
    // answers them with 400.
    if (target.front() != '/')
        return false;
    // The query is cut off before decoding, so an encoded "%3F" stays in the path as '?'.
    request.path = DecodePath(target.substr(0, target.find('?')));
    return true;
}

// "METHOD SP target SP HTTP/1.x"; returns 0 or the status of the refusal.
int ReadRequestLine(std::string_view line, HttpRequest& request) {
    const auto first = line.find(' ');
    const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Exactly two spaces are allowed: "GET / HTTP/1.1" passes, while "GET  / HTTP/1.1" or a
    // trailing space gives 400.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return 400;
    const auto method = line.substr(0, first);
    const auto target = line.substr(first + 1, second - first - 1);
    const auto version = line.substr(second + 1);
    if (!IsToken(method) || !ReadTarget(target, request))
        return 400;
    request.method = std::string(method);
    // Only "HTTP/d.d" is accepted: "HTTP/1.1" passes, "HTTP/11" is 400, and "HTTP/2.0" passes this
    // check but is refused with 505 below.
    const bool digits = version.size() == 8 && version[5] >= '0' && version[5] <= '9' &&
                        version[6] == '.' && version[7] >= '0' && version[7] <= '9';
    if (!digits || version.substr(0, 5) != "HTTP/")
        return 400;
    if (version[5] != '1')
        return 505;
    // "HTTP/1.0" gives 0 and "HTTP/1.1" gives 1; ParseRequestHead uses this for the keep-alive
    // default.
    request.minorVersion = version[7] - '0';
    return 0;
}

// Digits only; anything above the limit reads as limit + 1.
bool ReadLength(std::string_view text, std::size_t limit, std::size_t& length) {
    if (text.empty())
        return false;
    length = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Accumulating stops once the value passes the limit, which keeps it from growing further.
        // With limit 16384, "100000" reaches 100000 and stays there, then becomes 16385.
        if (length <= limit)
            length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    // Any oversized value reads as the same number, so two equal oversized Content-Length headers
    // still agree and end in 413, not 400.
    if (length > limit)
        length = limit + 1;
    return true;
}

} // namespace

// A linear search that returns the first match, so with repeated headers the later ones are never
// seen here.
std::string_view HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name))
            return value;
    }
    return {};
}

HeadResult ParseRequestHead(std::string_view buffer, const HttpLimits& limits,
                            HttpRequest& request) {
    // Starting from an empty request keeps fields from an earlier, incomplete call from leaking
    // into this one.
    request = HttpRequest{};
    const auto refuse = [](int status) { return HeadResult{HeadState::Refused, 0, status}; };
    std::size_t pos = 0;
    // Blank lines before a request are tolerated: some clients end a body with one.
    while (pos < buffer.size() && (buffer[pos] == '\r' || buffer[pos] == '\n'))
        ++pos;
    bool haveRequestLine = false;
    bool haveLength = false;
    bool closeAsked = false;
    bool keepAliveAsked = false;
    for (;;) {
        const auto end = buffer.find('\n', pos);
        // The count covers skipped blank lines and the line in progress, so an overlong line is
        // refused before its newline arrives.
        const std::size_t headSoFar = end == std::string_view::npos ? buffer.size() : end + 1;
        // Overflow before the request line is done is taken as an overlong target (414); after it,
        // as too many header bytes (431).
        if (headSoFar > limits.maxHeadBytes)
            return refuse(haveRequestLine ? 431 : 414);
        // No newline yet: a default HeadResult, which is Incomplete, asks for more bytes.
        if (end == std::string_view::npos)
            return {};
        std::string_view line = buffer.substr(pos, end - pos);
        // Lines may end in CRLF or a bare LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = end + 1;
        if (!haveRequestLine) {
            if (const int status = ReadRequestLine(line, request))
                return refuse(status);
            haveRequestLine = true;
            continue;
        }
        if (line.empty())
            break;
        // Checked before a header is added: with maxHeaders 64, the 65th header line is refused.
        if (request.headers.size() >= limits.maxHeaders)
            return refuse(431);
        // A name is a token right up to the colon: no folded lines, no space before it.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
            return refuse(400);
        const auto name = line.substr(0, colon);
        const auto value = Trim(line.substr(colon + 1));
        if (!IsFieldValue(value))
            return refuse(400);
        if (EqualsNoCase(name, "Content-Length")) {
            std::size_t length = 0;
            // Repeated Content-Length headers must agree: "5" twice passes, "5" then "6" is
            // refused with 400.
            if (!ReadLength(value, limits.maxBodyBytes, length) ||
                (haveLength && length != request.contentLength))
                return refuse(400);
            haveLength = true;
            request.contentLength = length;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // Bodies come with a length; a second way to frame them only invites smuggling.
            return refuse(501);
        } else if (EqualsNoCase(name, "Connection")) {
            // Tokens gather across all Connection headers; a close anywhere beats keep-alive
            // below.
            closeAsked = closeAsked || HasToken(value, "close");
            keepAliveAsked = keepAliveAsked || HasToken(value, "keep-alive");
        } else if (EqualsNoCase(name, "Expect")) {
            if (!EqualsNoCase(value, "100-continue"))
                return refuse(417);
            request.expectContinue = true;
        }
        // Every header, including those handled above, is kept for Header() lookups.
        request.headers.emplace_back(std::string(name), std::string(value));
    }
    // A length read above maxBodyBytes is limit + 1, so it is caught here once the whole head is
    // in.
    if (request.contentLength > limits.maxBodyBytes)
        return refuse(413);
    // HTTP/1.1 keeps the connection unless close is asked; HTTP/1.0 keeps it only with keep-alive,
    // and close wins over both.
    request.keepAlive = !closeAsked && (request.minorVersion >= 1 || keepAliveAsked);
    // pos now points past the blank line and includes any leading blank lines, so the body starts
    // at buffer[pos].
    return {HeadState::Complete, pos, 0};
}

const char* HttpReason(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 417:
        return "Expectation Failed";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    // Any status outside this table is sent with the reason "Unknown".
    default:
        return "Unknown";
    }
}

} // namespace zentiro
