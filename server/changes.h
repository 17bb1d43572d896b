#pragma once
// What a write changed, as one word of the notices that server processes on one database send
// each other: a letter for the kind of data and, after a colon, the entry it keys. A word that
// a process does not know makes it drop everything it keeps.

#include <cstdint>
#include <string>
#include <string_view>

namespace zentiro::changes {

inline constexpr char kMembers = 'm';     // who exists: the member count
inline constexpr char kRatings = 'r';     // a game's records: its top ten (key: game prefix)
inline constexpr char kProfiles = 'p';    // profile texts
inline constexpr char kWorldTopTen = 'w'; // a game's World Top Ten entries (key: game number)
inline constexpr char kStatistics = 's';  // a game's usage counters (key: game number)
inline constexpr char kBalance = 'b';     // a member's Zarns (key: member id)
inline constexpr char kSessions = 'x';    // a member's sessions ended (key: member id)

inline std::string Word(char kind) {
    return std::string(1, kind);
}
inline std::string Word(char kind, std::string_view key) {
    std::string word(1, kind);
    word += ':';
    word += key;
    return word;
}
inline std::string Word(char kind, std::int64_t key) {
    return Word(kind, std::to_string(key));
}

} // namespace zentiro::changes
