#pragma once
// Checks and small pieces shared by the request handlers of the services.

#include "database.h"
#include "form.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zentiro {

// Every refusal that has no answer form of its own.
inline constexpr const char* kRefusal = "no";

std::int64_t Now();
std::int64_t NowMillis();
std::int64_t NowMicros();

// The body holds exactly these field names.
bool HasExactly(const FormFields& fields, std::initializer_list<std::string_view> names);
// The value of a field known to be present.
const std::string& Field(const FormFields& fields, std::string_view name);
bool EndsWith(std::string_view text, std::string_view suffix);
// A game's namespace in the club: lower-case Latin letters.
bool ValidPrefix(std::string_view prefix);
// Optional "-" and decimal digits that fit 32 bits.
std::optional<std::int32_t> WholeNumber(std::string_view text);
// Reserved texts that travel inside space-separated records.
bool PlainToken(std::string_view text, std::size_t limit);
bool DateText(std::string_view text);
bool ProfileText(std::string_view text, std::size_t limit);
// Field-list requests carry UTF-8; everything is kept as Windows-1251.
std::optional<std::string> FromFieldList(std::string_view utf8);
std::string FoldNick(std::string_view nick);
std::string Number(std::int64_t value);
void Append(std::string& out, std::initializer_list<std::string_view> parts);
// The stored rating is the one the game reads back.
double WireRounded(double rating);
bool SameRating(double a, double b);

struct Member {
    std::int64_t id = 0;
    std::string passwordHash;
};
std::optional<Member> FindMember(Connection& conn, std::string_view nick);
void Ledger(Connection& conn, const char* kind, std::optional<std::int64_t> from,
            std::optional<std::int64_t> to, std::int64_t amount);

std::string CookieValue(std::string_view header, std::string_view name);
std::string Framed(const std::string& payload);

} // namespace zentiro
