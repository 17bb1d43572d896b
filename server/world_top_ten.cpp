/*
 * Answers the world top-ten requests and tells them apart by the exact set of form fields sent.
 * "gid" alone reads a game's ten best entries, "rgid" alone reads how many entries a game has, and
 * the nine-field set submits an entry. Both reads go through Cached, keyed by game number, with
 * the database query in the lambda passed to it. A submission is checked field by field and
 * against the served games, then stored in one write that charges the address allowance, locks the
 * game, counts equal or better scores, bumps the per-score count and stores the entry with its
 * place. Any other field set is refused.
 */
#include "services.h"

#include "changes.h"

#include "core/countries.h"
#include "core/field_check.h"
#include "request_support.h"

#include <algorithm>

namespace zentiro {

Reply Services::WorldTopTen(std::string_view body, std::string_view cookieHeader,
                            std::string_view address) {
    const auto form = ParseForm(body);
    if (!form)
        return {kRefusal, {}};
    const FormFields& f = *form;
    // Game numbers are whole numbers from 1 to 999999. Anything else, including text WholeNumber
    // rejects, gives nullopt, which every caller turns into a refusal.
    auto gameNumber = [](const std::string& text) -> std::optional<std::int64_t> {
        const auto value = WholeNumber(text);
        if (!value || *value < 1 || *value > 999999)
            return std::nullopt;
        return *value;
    };

    if (HasExactly(f, {"gid"})) {
        const auto gid = gameNumber(Field(f, "gid"));
        if (!gid)
            return {kRefusal, {}};
        return {Cached(worldTopTens_, *gid,
                       [&] {
                           Database::Lease conn = db_->Acquire();
                           auto stmt = conn->Prepare(
                               "SELECT score, nick, country, city, sex, version, r9, r10 FROM "
                               "wtt_entries WHERE gid = ? ORDER BY score DESC, id LIMIT 10");
                           stmt.Bind(1, *gid);
                           std::string answer;
                           // Each row becomes "$place gid score", then the seven text columns each
                           // after a space, closed by "*". For example, the second row of game 5
                           // with score 900 starts "$2 5 900 ". A game with no rows gives an empty
                           // answer.
                           for (int place = 1; stmt.Step(); ++place) {
                               Append(answer, {"$", Number(place), " ", Number(*gid), " ",
                                               Number(stmt.Int(0))});
                               for (int column = 1; column <= 7; ++column)
                                   Append(answer, {" ", stmt.Text(column)});
                               answer += '*';
                           }
                           return answer;
                       }),
                {}};
    }

    if (HasExactly(f, {"rgid"})) {
        const auto gid = gameNumber(Field(f, "rgid"));
        if (!gid)
            return {kRefusal, {}};
        return {Cached(worldTopTenCounts_, *gid,
                       [&] {
                           Database::Lease conn = db_->Acquire();
                           // Summing the per-score counts gives the game's number of entries
                           // without reading wtt_entries. COALESCE turns the case of no rows into
                           // 0.
                           auto stmt = conn->Prepare("SELECT COALESCE(SUM(entries), 0) FROM "
                                                     "wtt_score_counts WHERE gid = ?");
                           stmt.Bind(1, *gid);
                           stmt.Step();
                           return Framed(Number(stmt.Int(0)));
                       }),
                {}};
    }

    if (HasExactly(f, {"gid", "nick", "city", "country", "score", "R7", "R8", "R9", "R10"})) {
        const auto gid = gameNumber(Field(f, "gid"));
        const auto score = WholeNumber(Field(f, "score"));
        std::string r10 = Field(f, "R10");
        // A trailing "*" on R10 is dropped before it is checked and stored, so "abc*" is kept as
        // "abc"; only one star is removed.
        if (!r10.empty() && r10.back() == '*')
            r10.pop_back();
        const std::string& sex = Field(f, "R7");
        // All must hold: a game number in range, a score of zero or more, nick and city not
        // ftInvalid under their checks, a known country code, sex exactly "M" or "W", and R8, R9
        // and R10 passing PlainToken with 10, 20 and 20.
        if (!gid || !score || *score < 0 || CheckFieldText(Field(f, "nick"), 1) == ftInvalid ||
            CheckFieldText(Field(f, "city"), 2) == ftInvalid ||
            !ValidCountryCode(Field(f, "country")) || (sex != "M" && sex != "W") ||
            !PlainToken(Field(f, "R8"), 10) || !PlainToken(Field(f, "R9"), 20) ||
            !PlainToken(r10, 20))
            return {kRefusal, {}};
        const auto& served = options_.guard.servedGames;
        if (std::find(served.begin(), served.end(), *gid) == served.end())
            return Refused(Refusal::UnservedGame);
        // Without a session, mayEarn stays false and parameter 11 is never bound for the insert
        // below.
        const auto session = FindSession(cookieHeader, address);
        // An entry under another member's nick earns its sender nothing.
        bool mayEarn = false;
        if (session) {
            const std::string folded = FoldNick(Field(f, "nick"));
            // Nicks are compared after FoldNick, so spellings that fold alike count as the
            // session's own. A different nick still earns when no member holds that folded nick.
            mayEarn = folded == FoldNick(session->nick);
            if (!mayEarn) {
                Database::Lease conn = db_->Acquire();
                auto stmt = conn->Prepare("SELECT 1 FROM members WHERE nick_folded = ?");
                stmt.Bind(1, folded);
                mayEarn = !stmt.Step();
            }
        }
        const std::int64_t place = db_->Write([&](Connection& conn) -> std::int64_t {
            // Returning 0 stores nothing and becomes the WorldTopTenRate refusal below; a stored
            // entry always returns a place of at least 1.
            if (!TakeAllowance(conn, "wtt", options_.guard.worldTopTenEntries, address))
                return 0;
            // Entries of one game take their places one after another.
            conn.Lock(LockSpace::WorldTopTenGame, *gid);
            // Counts every stored entry scoring at least this score. With 900, 800 and 800 stored,
            // a new 800 finds 3 and takes place 4.
            std::int64_t higher = 0;
            {
                // Ties: the earlier entry keeps the better place.
                auto stmt = conn.Prepare("SELECT COALESCE(SUM(entries), 0) FROM "
                                         "wtt_score_counts WHERE gid = ? AND score >= ?");
                stmt.Bind(1, *gid).Bind(2, static_cast<std::int64_t>(*score));
                stmt.Step();
                higher = stmt.Int(0);
            }
            // The count is read before this upsert, so the new entry never counts itself. The
            // first entry with a score creates its row with 1, and later ones add 1.
            conn.Prepare(
                    "INSERT INTO wtt_score_counts (gid, score, entries) VALUES (?, ?, 1) "
                    "ON CONFLICT (gid, score) DO UPDATE SET entries = wtt_score_counts.entries + 1")
                .Bind(1, *gid)
                .Bind(2, static_cast<std::int64_t>(*score))
                .Run();
            auto stmt = conn.Prepare(
                "INSERT INTO wtt_entries (gid, score, nick, country, city, sex, version, r9, r10, "
                "place, session_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "RETURNING id");
            stmt.Bind(1, *gid)
                .Bind(2, static_cast<std::int64_t>(*score))
                .Bind(3, Field(f, "nick"))
                .Bind(4, Field(f, "country"))
                .Bind(5, Field(f, "city"))
                .Bind(6, sex)
                .Bind(7, Field(f, "R8"))
                .Bind(8, Field(f, "R9"))
                .Bind(9, r10)
                .Bind(10, higher + 1)
                .Bind(12, Now());
            if (session)
                stmt.Bind(11, session->id);
            stmt.Step();
            const std::int64_t entryId = stmt.Int(0);
            stmt.Run();
            conn.Announce(changes::Word(changes::kWorldTopTen, *gid));
            if (mayEarn) {
                // The entry of the rated game this session ended last with this score, if that
                // game has none yet.
                std::int64_t gameId = 0;
                {
                    auto game = conn.Prepare(
                        "SELECT id FROM rated_games WHERE session_id = ? AND ended_at IS NOT NULL "
                        "AND entry_id IS NULL AND paid = 0 AND score = ? ORDER BY id DESC LIMIT 1");
                    game.Bind(1, session->id).Bind(2, static_cast<std::int64_t>(*score));
                    if (game.Step())
                        gameId = game.Int(0);
                }
                // A gameId of 0 means no ended, unpaid, unlinked game of this session has this
                // score, so nothing is linked.
                if (gameId != 0)
                    conn.Prepare("UPDATE rated_games SET entry_id = ? WHERE id = ?")
                        .Bind(1, entryId)
                        .Bind(2, gameId)
                        .Run();
            }
            return higher + 1;
        });
        // Only the refused allowance gives a place of 0.
        if (place == 0)
            return Refused(Refusal::WorldTopTenRate);
        return {Framed(Number(place)), {}};
    }

    return {kRefusal, {}};
}

} // namespace zentiro
