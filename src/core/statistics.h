#pragma once
// The usage statistics exchanges: the counters record, the bodies of the three reports and the
// readers of their answers. Texts are Windows-1251 bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// This game's number at the services; the World Top Ten of the Android edition has its own.
inline constexpr std::int32_t GameId = 28;
inline constexpr std::int32_t AndroidGameId = 128;
// Sent with every World Top Ten entry.
inline constexpr std::string_view VersionText = "2.2";
// Put before the names of the club's per-game fields: this game's namespace in the club.
inline constexpr std::string_view GameFieldPrefix = "vexta";

inline constexpr int ScoreRangeCount = 12;

// The counters of one game as the statistics service reports them.
struct TZarnStat {
    std::int32_t GID = 0;   // set by the caller, not read
    std::int32_t Stat1 = 0; // starts
    std::int32_t Stat2 = 0; // unique starts (installations)
    std::int32_t Stat3 = 0; // likes
    std::string Stat4;      // nick of the last like
    // Results per score range: 0-99, 100-199, ... 900-999, 1000 and more; the twelfth is not
    // shown.
    std::array<std::int32_t, ScoreRangeCount> StatX{};
    std::int32_t StatY = 0;
    std::string StatZ;
};

// Fields 1 to 18 of the first "$"-opened, "*"-closed row. An answer without a row leaves the
// record as it is and still succeeds; a field that should be a number and is not fails (the
// fields before it are kept).
bool ReadStatAnswer(std::string_view answer, TZarnStat& stat);
// A report succeeded when the text after the last "$" that is not the final byte begins
// with "ok".
bool StatWriteSucceeded(std::string_view answer);

// The twelve range values of a finished game: a 1 at the score's range, 0 elsewhere.
std::array<int, ScoreRangeCount> ScoreRangeValues(std::int32_t score);

// Request fields, in their order.
std::vector<std::string> StatReadFields(std::int32_t game);
std::vector<std::pair<std::string, std::string>> StatStartupFields(std::int32_t game, bool first);
std::vector<std::pair<std::string, std::string>> StatLikeFields(std::int32_t game,
                                                                std::string_view nickCp1251);
std::vector<std::pair<std::string, std::string>> StatScoreRangeFields(std::int32_t game,
                                                                      std::int32_t score);
