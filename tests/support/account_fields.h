#pragma once
// Form fields as the game sends them to the club: a new member's account, and one field
// changed in a set of them.

#include <string>
#include <utility>
#include <vector>

namespace zentiro::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A new member's account as the game's account window sends it.
inline Fields AccountFields(const std::string& nick, const std::string& sex = "W") {
    return {{"nick", nick},        {"pw", "secret1"}, {"city", "Kazan"},   {"country1", "Russia"},
            {"country2", "1-001"}, {"sex", sex},      {"email", "a@b.ru"}, {"dater", "15.12.2026"},
            {"R01", "xxx"},        {"R02", "xxx"},    {"R03", "xxx"},      {"R04", "0"},
            {"R05", "0"},          {"R06", "0"}};
}

// A new member's first rated game started: the game record's save that counts one game.
inline Fields RatedStartFields(const std::string& nick) {
    return {{"nick", nick},       {"pw", "secret1"}, {"vextakon", "1"}, {"vextabest", "0"},
            {"vextarating", "1"}, {"vextaR1", "0"},  {"vextaR2", "0"}};
}

// The fields with the named one's value replaced.
inline Fields With(Fields fields, const std::string& name, const std::string& value) {
    for (auto& [n, v] : fields) {
        if (n == name)
            v = value;
    }
    return fields;
}

} // namespace zentiro::test
