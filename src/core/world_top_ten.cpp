/*
 * Prepares and reads the World Top Ten exchanges. EmptyWorldTopTenRows gives ten rows marked
 * unfilled, and ReadWorldTopTenRows overwrites them in order from the answer rows. The field
 * builders produce the read, count and entry requests, with the entry carrying fixed values in R8
 * to R10.
 */
#include "core/world_top_ten.h"

#include "core/answers.h"
#include "core/statistics.h"

WorldTopTenRows EmptyWorldTopTenRows(std::int32_t game) {
    WorldTopTenRows rows;
    for (TZarnRecord& row : rows)
        row.GID = game;
    return rows;
}

bool ReadWorldTopTenRows(std::string_view answer, WorldTopTenRows& rows) {
    const auto read = AnswerRows(answer);
    // Answer rows past ten are ignored. With fewer rows the rest keep their values, so rows from
    // EmptyWorldTopTenRows stay unfilled.
    for (std::size_t k = 0; k < read.size() && k < rows.size(); ++k) {
        const std::vector<std::string>& fields = read[k];
        TZarnRecord& row = rows[k];
        // Field 2 is not read, so RID and GID keep what they held.
        if (!TakeRecordInt(fields, 1, row.Place) || !TakeRecordInt(fields, 3, row.Score))
            return false;
        TakeRecordText(fields, 4, row.Nick);
        TakeRecordText(fields, 5, row.Country);
        TakeRecordText(fields, 6, row.City);
        TakeRecordText(fields, 7, row.R07);
        TakeRecordText(fields, 8, row.R08);
        TakeRecordText(fields, 9, row.R09);
        TakeRecordText(fields, 10, row.R10);
    }
    return true;
}

std::vector<std::string> WorldTopTenReadFields(std::int32_t game) {
    return {"gid=" + std::to_string(game)};
}

std::vector<std::string> WorldTopTenCountFields(std::int32_t game) {
    // The count request names the game as rgid, not gid.
    return {"rgid=" + std::to_string(game)};
}

std::vector<std::pair<std::string, std::string>>
WorldTopTenWriteFields(std::int32_t game, const WorldTopTenEntry& entry) {
    // R7 carries the sex letter and R8 this program's version text; R9 and R10 are fixed.
    return {{"gid", std::to_string(game)},
            {"nick", entry.Nick},
            {"city", entry.City},
            {"country", entry.Country},
            {"score", std::to_string(entry.Score)},
            {"R7", entry.Sex},
            {"R8", std::string(VersionText)},
            {"R9", "#"},
            {"R10", "#*"}};
}
