/*
 * Validates and formats the small pieces of text that the request handlers receive and send, reads
 * the clock, and does two shared database steps: looking up a member by nick and writing a ledger
 * row. Most checks are independent predicates that scan each byte against a fixed allowed set and
 * a length cap. The number, cookie and rating helpers turn text or doubles into values that can be
 * compared and stored. Field relies on HasExactly having been called first on the same fields.
 */
#include "request_support.h"

#include "core/answers.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace zentiro {

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool HasExactly(const FormFields& fields, std::initializer_list<std::string_view> names) {
    // The size must match before the lookups, so a body with an extra field fails even when every
    // wanted name is present.
    if (fields.size() != names.size())
        return false;
    for (const std::string_view name : names) {
        if (fields.find(name) == fields.end())
            return false;
    }
    return true;
}

const std::string& Field(const FormFields& fields, std::string_view name) {
    // Dereferences the lookup without a check, so the name must be present, as HasExactly
    // guarantees for each name it was given.
    return fields.find(name)->second;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A game's namespace in the club: lower-case Latin letters.
bool ValidPrefix(std::string_view prefix) {
    if (prefix.empty() || prefix.size() > 16)
        return false;
    for (const char c : prefix) {
        if (c < 'a' || c > 'z')
            return false;
    }
    return true;
}

std::optional<std::int32_t> WholeNumber(std::string_view text) {
    // Eleven characters is the longest accepted form, "-2147483648", and that many digits still
    // fit in the 64-bit accumulator.
    if (text.empty() || text.size() > 11)
        return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-')
        value = -value;
    // The range is checked after the sign is applied, so "-2147483648" passes while "2147483648"
    // gives nothing.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Reserved texts that travel inside space-separated records.
bool PlainToken(std::string_view text, std::size_t limit) {
    if (text.empty() || text.size() > limit)
        return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Refuses space, control bytes, DEL and every byte above 0x7E, as well as '$', '*' and
        // '~'. '$' is the mark that Framed puts around payloads.
        if (c <= 0x20 || c >= 0x7F || c == '$' || c == '*' || c == '~')
            return false;
    }
    return true;
}

bool DateText(std::string_view text) {
    if (text.empty() || text.size() > 12)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '/' || c == '-'))
            return false;
    }
    return true;
}

bool ProfileText(std::string_view text, std::size_t limit) {
    // Unlike PlainToken, empty text passes, and spaces and bytes of 0x80 and above (Windows-1251
    // letters) are allowed. Only control bytes, DEL, '$' and '~' are refused.
    if (text.size() > limit)
        return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '$' || c == '~')
            return false;
    }
    return true;
}

static bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Field-list requests carry UTF-8; everything is kept as Windows-1251.
std::optional<std::string> FromFieldList(std::string_view utf8) {
    // Pure ASCII has the same bytes in both encodings, so it is copied without conversion.
    // Otherwise the strict conversion may give nothing.
    if (IsAscii(utf8))
        return std::string(utf8);
    return StrictUtf8ToCp1251(utf8);
}

std::string FoldNick(std::string_view nick) {
    std::string folded(nick);
    for (char& c : folded) {
        // Only ASCII letters are folded; bytes of 0x80 and above stay as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

void Append(std::string& out, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts)
        out.append(part);
}

// The stored rating is the one the game reads back, so comparisons never differ by the last
// bits of a binary fraction.
double WireRounded(double rating) {
    // Falls back to 0.0 when the wire text does not convert back.
    return WireToRating(RatingToWire(rating)).value_or(0.0);
}

bool SameRating(double a, double b) {
    // The tolerance is relative to b but never below 1e-9 absolute. For b = 1500 it is 1.5e-6, and
    // for b = 0.2 it is 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

std::optional<Member> FindMember(Connection& conn, std::string_view nick) {
    auto stmt = conn.Prepare("SELECT id, password_hash FROM members WHERE nick = ?");
    stmt.Bind(1, nick);
    // No row for the nick gives nothing.
    if (!stmt.Step())
        return std::nullopt;
    return Member{stmt.Int(0), stmt.Text(1)};
}

void Ledger(Connection& conn, const char* kind, std::optional<std::int64_t> from,
            std::optional<std::int64_t> to, std::int64_t amount) {
    auto stmt = conn.Prepare(
        "INSERT INTO zarns_ledger (kind, from_id, to_id, amount, at) VALUES (?, ?, ?, ?, ?)");
    stmt.Bind(1, std::string_view(kind));
    // An absent side of the transfer leaves its parameter unbound.
    if (from)
        stmt.Bind(2, *from);
    if (to)
        stmt.Bind(3, *to);
    stmt.Bind(4, amount).Bind(5, Now()).Run();
}

std::string CookieValue(std::string_view header, std::string_view name) {
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view part = header.substr(pos, end - pos);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        // The character after the name must be '='. This stops name "zs" from matching "zsid=x",
        // and "zsid=" gives an empty value.
        if (part.size() > name.size() && part.substr(0, name.size()) == name &&
            part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        // Returns the first match in the header. An empty string means no such cookie or an empty
        // value.
        pos = end + 1;
    }
    return {};
}

std::string Framed(const std::string& payload) {
    return "$" + payload + "$";
}

} // namespace zentiro
