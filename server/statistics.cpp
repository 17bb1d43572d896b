/*
 * Serves the per-game statistics of one gid. A request holding only gid reads the row; three exact
 * sets of fields count a start, a like, or one game's range. Reads are answered through Cached on
 * statistics_, keyed by gid. Each write is one database transaction that first spends from the
 * address's statistics allowance, then creates the row if it is missing, announces the gid's
 * change and adds the counts. A malformed form gets the refusal body without a refusal being
 * counted; only an empty allowance goes through Refused.
 */
#include "services.h"

#include "changes.h"

#include "core/field_check.h"
#include "request_support.h"

#include <array>
#include <ctime>

namespace zentiro {

Reply Services::Statistics(std::string_view body, std::string_view address) {
    constexpr const char* kWriteRefusal = "$no#";
    constexpr const char* kWriteDone = "$ok#";
    const auto form = ParseForm(body);
    if (!form || !form->count("gid"))
        return {kWriteRefusal, {}};
    const FormFields& f = *form;
    const auto gidValue = WholeNumber(Field(f, "gid"));
    // gid must be a whole number from 1 to 999999.
    if (!gidValue || *gidValue < 1 || *gidValue > 999999)
        return {kWriteRefusal, {}};
    const std::int64_t gid = *gidValue;

    if (f.size() == 1) {
        return {Cached(statistics_, gid,
                       [&] {
                           Database::Lease conn = db_->Acquire();
                           auto stmt = conn->Prepare(
                               "SELECT starts, uniques, likes, last_like, x1, x2, x3, x4, x5, x6, "
                               "x7, x8, x9, x10, x11, x12, games, last_like_date FROM statistics "
                               "WHERE gid = ?");
                           stmt.Bind(1, gid);
                           // With no row yet, the answer matches a fresh row's defaults: "$0 0 0
                           // ", then thirteen " 0", then " #*". The empty last like sits between
                           // the double space, and "#" stands where the date would be.
                           if (!stmt.Step()) {
                               // Starts, unique starts, likes, no last like, twelve ranges,
                               // games, no date.
                               std::string empty = "$0 0 0 ";
                               for (int i = 0; i < 13; ++i)
                                   empty += " 0";
                               return empty + " #*";
                           }
                           std::string answer = "$";
                           // Columns 3 and 17 are the text fields last_like and last_like_date;
                           // the other sixteen are numbers, and single spaces join them all.
                           for (int column = 0; column <= 17; ++column) {
                               if (column > 0)
                                   answer += ' ';
                               answer += (column == 3 || column == 17) ? stmt.Text(column)
                                                                       : Number(stmt.Int(column));
                           }
                           return answer + "*";
                       }),
                {}};
    }

    // Every write takes one from the address's allowance first; none left, nothing counted.
    auto ensureRow = [&](Connection& conn) {
        if (!TakeAllowance(conn, "stat", options_.guard.statistics, address))
            return false;
        conn.Prepare("INSERT INTO statistics (gid) VALUES (?) ON CONFLICT (gid) DO NOTHING")
            .Bind(1, gid)
            .Run();
        conn.Announce(changes::Word(changes::kStatistics, gid));
        return true;
    };
    auto refusedByRate = [&] { return Refused(Refusal::StatisticsRate, kWriteRefusal); };

    if (HasExactly(f, {"gid", "stat1", "stat2"})) {
        const std::string& first = Field(f, "stat2");
        // stat1 must be "1". With stat2 "1" the request also adds to uniques; with "0" it counts
        // only a start.
        if (Field(f, "stat1") != "1" || (first != "0" && first != "1"))
            return {kWriteRefusal, {}};
        const bool counted = db_->Write([&](Connection& conn) {
            if (!ensureRow(conn))
                return false;
            conn.Prepare("UPDATE statistics SET starts = starts + 1, uniques = uniques + ? "
                         "WHERE gid = ?")
                .Bind(1, static_cast<std::int64_t>(first == "1"))
                .Bind(2, gid)
                .Run();
            return true;
        });
        // An empty allowance leaves nothing counted; this is the only way a write records a
        // refusal.
        if (!counted)
            return refusedByRate();
        return {kWriteDone, {}};
    }

    if (HasExactly(f, {"gid", "stat3", "stat4"})) {
        const std::string& nick = Field(f, "stat4");
        // A like needs stat3 "1" and a nick that passes CheckFieldText; it stores that nick along
        // with today's UTC date.
        if (Field(f, "stat3") != "1" || CheckFieldText(nick, 1) == ftInvalid)
            return {kWriteRefusal, {}};
        // YYYY-MM-DD is ten characters plus the terminator, well inside 16 bytes.
        char date[16];
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
        const bool counted = db_->Write([&](Connection& conn) {
            if (!ensureRow(conn))
                return false;
            conn.Prepare("UPDATE statistics SET likes = likes + 1, last_like = ?, "
                         "last_like_date = ? WHERE gid = ?")
                .Bind(1, nick)
                .Bind(2, std::string_view(date))
                .Bind(3, gid)
                .Run();
            return true;
        });
        if (!counted)
            return refusedByRate();
        return {kWriteDone, {}};
    }

    // Thirteen fields are gid plus R1 to R12, each "0" or "1", with exactly one "1". R5=1 adds one
    // to x5 and one to games.
    if (f.size() == 13) {
        std::array<std::int64_t, 12> ranges{};
        std::int64_t total = 0;
        for (int i = 0; i < 12; ++i) {
            std::string name = "R";
            name += std::to_string(i + 1);
            const auto it = f.find(name);
            if (it == f.end() || (it->second != "0" && it->second != "1"))
                return {kWriteRefusal, {}};
            ranges[i] = it->second == "1";
            total += ranges[i];
        }
        if (total != 1)
            return {kWriteRefusal, {}};
        const bool counted = db_->Write([&](Connection& conn) {
            if (!ensureRow(conn))
                return false;
            conn.Prepare("UPDATE statistics SET x1 = x1 + ?, x2 = x2 + ?, x3 = x3 + ?, "
                         "x4 = x4 + ?, x5 = x5 + ?, x6 = x6 + ?, x7 = x7 + ?, x8 = x8 + ?, "
                         "x9 = x9 + ?, x10 = x10 + ?, x11 = x11 + ?, x12 = x12 + ?, "
                         "games = games + 1 WHERE gid = ?")
                .Bind(1, ranges[0])
                .Bind(2, ranges[1])
                .Bind(3, ranges[2])
                .Bind(4, ranges[3])
                .Bind(5, ranges[4])
                .Bind(6, ranges[5])
                .Bind(7, ranges[6])
                .Bind(8, ranges[7])
                .Bind(9, ranges[8])
                .Bind(10, ranges[9])
                .Bind(11, ranges[10])
                .Bind(12, ranges[11])
                .Bind(13, gid)
                .Run();
            return true;
        });
        if (!counted)
            return refusedByRate();
        return {kWriteDone, {}};
    }

    return {kWriteRefusal, {}};
}

} // namespace zentiro
