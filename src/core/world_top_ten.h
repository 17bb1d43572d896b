#pragma once
// The World Top Ten exchanges: the row record, the request fields and the readers of their
// answers. Texts are Windows-1251 bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int WorldTopTenRowCount = 10;

// One row of the World Top Ten.
struct TZarnRecord {
    std::int32_t RID = 0;
    std::int32_t GID = 0;
    std::int32_t Score = 0;
    std::string Nick = "#"; // "#" marks an unfilled row
    std::string Country = "#";
    std::string City = "#";
    std::string R07 = "#"; // sex letter
    std::string R08 = "#"; // version text of the sender
    std::string R09 = "#";
    std::string R10 = "#*";
    std::int32_t Place = 0;

    bool Filled() const { return Nick != "#"; }
};

using WorldTopTenRows = std::array<TZarnRecord, WorldTopTenRowCount>;

// Ten unfilled rows of the game.
WorldTopTenRows EmptyWorldTopTenRows(std::int32_t game);
// Fills the rows from the answer, row k from the k-th "$"-opened row. False as soon as a
// Place or Score field is not a whole number; the rows read before keep their values.
bool ReadWorldTopTenRows(std::string_view answer, WorldTopTenRows& rows);

std::vector<std::string> WorldTopTenReadFields(std::int32_t game);
std::vector<std::string> WorldTopTenCountFields(std::int32_t game);

// What a player sends with a finished game (Windows-1251 texts that passed the field checks).
struct WorldTopTenEntry {
    std::string Nick;
    std::string City;
    std::string Country; // country code
    std::int32_t Score = 0;
    std::string Sex; // "M" or "W"
};
// The entry body's fields in their order; R10 carries the closing "*".
std::vector<std::pair<std::string, std::string>>
WorldTopTenWriteFields(std::int32_t game, const WorldTopTenEntry& entry);
