/*
 * Answers the club's form requests. Club parses the body, refuses any marker field whose value is
 * not 0, and picks a handler by the exact set of field names. Handlers that need an identity check
 * the nick and password through CheckPassword, or the session cookie through FindSession. Reads
 * use a leased connection or a Cached entry keyed by member, prefix or 0. Writes run inside
 * db_->Write under member locks and announce a change word for each kind of data they touch.
 * Replies are framed text, the word ok or kRefusal, sometimes with a session cookie or a refusal
 * reason.
 */
#include "services.h"

#include "changes.h"
#include "core/account_field_check.h"
#include "core/answers.h"
#include "core/countries.h"
#include "core/rating.h"
#include "request_support.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace zentiro {

namespace {

// The profile fields in wire order, with the lengths the profile window allows.
struct ProfileField {
    const char* name;
    std::size_t limit;
};
// Fourteen fields: SaveInfo joins their values in this order with '~' between them, and ReadInfo
// hands that joined text back as it is stored.
constexpr std::array<ProfileField, 14> kProfileFields = {{
    {"namei", 20},
    {"name2", 20},
    {"about", 50},
    {"telephone", 20},
    {"emailo", 50},
    {"website", 50},
    {"skype", 50},
    {"ok", 50},
    {"vk", 50},
    {"telegram", 50},
    {"facebook", 60},
    {"twitter", 50},
    {"instagramm", 50},
    {"youtube", 50},
}};

} // namespace

Reply Services::Club(std::string_view body, std::string_view cookieHeader,
                     std::string_view address) {
    const auto form = ParseForm(body);
    if (!form)
        return {kRefusal, {}};
    // The tests below are ordered. The tests by size alone, for 1, 3 and 7 fields, come after the
    // exact sets they would also match, such as label1 alone or nick, pw and label0. A game record
    // save has nick, pw and five prefixed fields.
    const FormFields& f = *form;
    // Markers carry the value 0; any other value is not a request of the game.
    for (const char* marker :
         {"label0", "label1", "labelzarnread", "labelzarnsave", "labelinforead", "labelinfosave"}) {
        const auto it = f.find(std::string_view(marker));
        if (it != f.end() && it->second != "0")
            return {kRefusal, {}};
    }

    // Login: field list (UTF-8).
    if (HasExactly(f, {"nick", "pw", "label0"}))
        return Login(f, address);

    // Member count: raw text.
    if (HasExactly(f, {"label1"}))
        return MemberCount();

    // Zarns balance of the session's own member: field list.
    if (HasExactly(f, {"nick", "labelzarnread"}))
        return ReadZarns(f, cookieHeader, address);

    // Zarns change: raw text. Transfers, their confirming debits and prizes.
    if (HasExactly(f, {"nick", "labelzarnsave", "R04"}))
        return ChangeZarns(f, cookieHeader, address);

    // Profile information: field list; anybody may read it.
    if (HasExactly(f, {"nick", "labelinforead"}))
        return ReadInfo(f);

    // Profile save: raw text with the member's password.
    if (f.size() == 3 + kProfileFields.size() && f.count("nick") && f.count("pw") &&
        f.count("labelinfosave"))
        return SaveInfo(f, address);

    // Account creation: raw text with the set of account fields.
    if (HasExactly(f, {"nick", "pw", "city", "country1", "country2", "sex", "email", "dater", "R01",
                       "R02", "R03", "R04", "R05", "R06"}))
        return CreateAccount(f, address);

    // Per-game requests, told apart by the prefixed field names.
    if (f.size() == 1)
        return PrefixedRead(f);

    // Game record read: field list with the member's password.
    if (f.size() == 3 && f.count("nick") && f.count("pw"))
        return ReadGameRecord(f, address);

    // Game record save: raw text with the member's password, checked against the rating
    // rules (a start adds one game with score 0, an end puts in one whole score >= 0).
    if (f.size() == 7 && f.count("nick") && f.count("pw"))
        return SaveGameRecord(f, cookieHeader, address);

    return {kRefusal, {}};
}

Reply Services::Login(const FormFields& f, std::string_view address) {
    const auto nick = FromFieldList(Field(f, "nick"));
    const auto pw = FromFieldList(Field(f, "pw"));
    // Both fields are first decoded from field-list form and must then pass CheckAccountField as
    // ftLatin.
    if (!nick || !pw || CheckAccountField(*nick, afNick) != ftLatin ||
        CheckAccountField(*pw, afPassword) != ftLatin)
        return {kRefusal, {}};
    const Verified verified = CheckPassword(*nick, *pw, address);
    // A wrong password keeps the refusal reason CheckPassword gave, as the reply's third part.
    if (!verified.member)
        return {kRefusal, {}, verified.refusal};
    const std::int64_t memberId = verified.member->id;
    std::string record;
    {
        Database::Lease conn = db_->Acquire();
        auto stmt = conn->Prepare("SELECT city, country1, country2, sex, email, date_r, r01, "
                                  "r02, r03, balance, r05, r06 FROM members WHERE id = ?");
        stmt.Bind(1, memberId);
        if (!stmt.Step())
            return {kRefusal, {}};
        // Columns city through r03 are sent as text, each followed by a space; balance, r05 and
        // r06 follow as numbers, separated by spaces.
        for (int column = 0; column <= 8; ++column)
            record += stmt.Text(column) + " ";
        record += Number(stmt.Int(9)) + " " + Number(stmt.Int(10)) + " " + Number(stmt.Int(11));
    }
    // Only the token's SHA-256 hash is stored; the plain token goes back to the client in the
    // cookie.
    const std::string token = RandomHex(16);
    db_->Write([&](Connection& conn) {
        // Logins of one member take turns, so the newest sessions kept are counted right.
        conn.Lock(LockSpace::Member, memberId);
        conn.Prepare("INSERT INTO sessions (token_hash, member_id, created_at, last_used) "
                     "VALUES (?, ?, ?, ?)")
            .Bind(1, Sha256Hex(token))
            .Bind(2, memberId)
            .Bind(3, Now())
            .Bind(4, NowMillis())
            .Run();
        // Runs in the same write as the insert, after it, while the member lock is still held.
        EndSurplusSessions(conn, memberId);
    });
    Tidy();
    return {Framed(record), SessionCookie(token)};
}

Reply Services::MemberCount() {
    // Cached under key 0 in memberCounts_. The query runs only when Cached calls the lambda, and
    // the count is framed as a number.
    return {Cached(memberCounts_, 0,
                   [&] {
                       Database::Lease conn = db_->Acquire();
                       auto stmt = conn->Prepare("SELECT COUNT(*) FROM members");
                       stmt.Step();
                       return Framed(Number(stmt.Int(0)));
                   }),
            {}};
}

Reply Services::ReadZarns(const FormFields& f, std::string_view cookieHeader,
                          std::string_view address) {
    const auto nick = FromFieldList(Field(f, "nick"));
    const auto session = FindSession(cookieHeader, address);
    if (!nick || !session)
        return {kRefusal, {}};
    // A session may read only its own member's balance; a nick that differs from the session's is
    // refused.
    if (session->nick != *nick)
        return {kRefusal, {}};
    return {Cached(
                balances_, session->memberId,
                [&] {
                    Database::Lease conn = db_->Acquire();
                    auto stmt = conn->Prepare("SELECT balance FROM members WHERE id = ?");
                    stmt.Bind(1, session->memberId);
                    // A member who is gone since the session was found yields the refusal text.
                    return stmt.Step() ? Framed(Number(stmt.Int(0))) : std::string(kRefusal);
                },
                // On SQLite the admin command's payments send no notice.
                shared_ ? std::chrono::steady_clock::duration::max()
                        : std::chrono::steady_clock::duration(std::chrono::seconds(1))),
            {}};
}

Reply Services::ChangeZarns(const FormFields& f, std::string_view cookieHeader,
                            std::string_view address) {
    const std::string& nick = Field(f, "nick");
    const auto amount = WholeNumber(Field(f, "R04"));
    const auto session = FindSession(cookieHeader, address);
    // A zero or non-whole amount, a missing session or an invalid nick is refused. The nick is
    // used raw here, not decoded from field-list form.
    if (!amount || *amount == 0 || !session || CheckAccountField(nick, afNick) != ftLatin)
        return {kRefusal, {}};
    // TransferInOneStep returns no value when the backend has no such call, and the transfer then
    // falls through to the general write below. A value of true answers ok, and false answers the
    // refusal.
    if (*amount > 0 && nick != session->nick) {
        // A transfer to another member, as one database call where the backend has one.
        if (const auto moved =
                db_->TransferInOneStep(session->id, session->memberId, nick, *amount, Now()))
            return {*moved ? "ok" : kRefusal, {}};
    }
    bool prizeRefused = false;
    const bool done = db_->Write([&](Connection& conn) -> bool {
        // Reset at the start of each run of the callback, so only the run whose result counts
        // decides the reply.
        prizeRefused = false;
        const auto target = FindMember(conn, nick);
        if (!target)
            return false;
        const std::int64_t sessionMember = session->memberId;
        // Both balances (and the session's pending transfers and prizes, which belong to its
        // member) stay as read until the end; ascending order keeps two transfers between the
        // same members from waiting on each other.
        conn.Lock(LockSpace::Member, std::min(sessionMember, target->id));
        // A member acting on their own balance takes only one lock.
        if (target->id != sessionMember)
            conn.Lock(LockSpace::Member, std::max(sessionMember, target->id));
        auto balanceOf = [&](std::int64_t id) {
            auto stmt = conn.Prepare("SELECT balance FROM members WHERE id = ?");
            stmt.Bind(1, id);
            stmt.Step();
            return stmt.Int(0);
        };
        auto addBalance = [&](std::int64_t id, std::int64_t delta) {
            conn.Prepare("UPDATE members SET balance = balance + ? WHERE id = ?")
                .Bind(1, delta)
                .Bind(2, id)
                .Run();
        };
        // Example: a transfer of 30 leaves a pending row of 30 for the session. The game's
        // following -30 for the session's own nick finds that row, deletes the oldest match and
        // changes no balance. A debit with no matching row is refused.
        if (target->id == sessionMember && *amount < 0) {
            // The game's debit after a transfer only confirms it.
            std::int64_t pendingId = 0;
            {
                auto stmt = conn.Prepare("SELECT id FROM pending_transfers WHERE "
                                         "session_id = ? AND amount = ? ORDER BY id LIMIT 1");
                stmt.Bind(1, session->id).Bind(2, -static_cast<std::int64_t>(*amount));
                if (!stmt.Step())
                    return false;
                pendingId = stmt.Int(0);
            }
            conn.Prepare("DELETE FROM pending_transfers WHERE id = ?").Bind(1, pendingId).Run();
            return true;
        }
        if (target->id == sessionMember) {
            // A credit to oneself is only the prize of a rated game of this session: started
            // and ended here, its World Top Ten entry made after its end, not paid yet.
            std::int64_t gameId = 0, entryId = 0;
            {
                auto stmt = conn.Prepare(
                    "SELECT r.id, e.id FROM rated_games r JOIN wtt_entries e ON e.id = "
                    "r.entry_id WHERE r.session_id = ? AND r.paid = 0 AND e.place BETWEEN 1 AND "
                    "10 AND (CASE WHEN e.place = 1 THEN 25 ELSE 10 END) = ? ORDER BY r.id LIMIT 1");
                // The amount must be the prize for the entry's place, 25 for place 1 and 10 for
                // places 2 to 10. The oldest unpaid game of this session with such an entry is
                // taken.
                stmt.Bind(1, session->id).Bind(2, static_cast<std::int64_t>(*amount));
                if (!stmt.Step()) {
                    prizeRefused = true;
                    return false;
                }
                gameId = stmt.Int(0);
                entryId = stmt.Int(1);
            }
            {
                // Counts the prizes paid to this member in the last 24 hours. Reaching
                // options_.guard.prizesPerDay refuses with the prize reason, just as an unmatched
                // prize does.
                auto stmt = conn.Prepare("SELECT COUNT(*) FROM zarns_ledger WHERE kind = ? AND "
                                         "to_id = ? AND at > ?");
                stmt.Bind(1, std::string_view("prize"))
                    .Bind(2, sessionMember)
                    .Bind(3, Now() - 24 * 3600);
                stmt.Step();
                if (stmt.Int(0) >= options_.guard.prizesPerDay) {
                    prizeRefused = true;
                    return false;
                }
            }
            // A credit that would take the balance above INT32_MAX fails as an ordinary refusal,
            // without the prize reason.
            if (balanceOf(sessionMember) + *amount > INT32_MAX)
                return false;
            // The game and its entry are marked paid in the same write as the credit and the
            // ledger row, so a repeated request finds nothing unpaid.
            conn.Prepare("UPDATE rated_games SET paid = 1 WHERE id = ?").Bind(1, gameId).Run();
            conn.Prepare("UPDATE wtt_entries SET rewarded = 1 WHERE id = ?").Bind(1, entryId).Run();
            addBalance(sessionMember, *amount);
            Ledger(conn, "prize", std::nullopt, sessionMember, *amount);
            conn.Announce(changes::Word(changes::kBalance, sessionMember));
            return true;
        }
        if (*amount < 0)
            return false; // never take another member's Zarns
        // The sender must cover the whole amount, and the recipient's balance must stay within
        // INT32_MAX; both balances are read under the two locks.
        if (balanceOf(sessionMember) < *amount || balanceOf(target->id) + *amount > INT32_MAX)
            return false;
        addBalance(sessionMember, -static_cast<std::int64_t>(*amount));
        addBalance(target->id, *amount);
        // The pending row lets the game's later debit, sent with the sender's own nick, confirm
        // this transfer.
        conn.Prepare("INSERT INTO pending_transfers (session_id, recipient_id, amount, "
                     "created_at) VALUES (?, ?, ?, ?)")
            .Bind(1, session->id)
            .Bind(2, target->id)
            .Bind(3, static_cast<std::int64_t>(*amount))
            .Bind(4, Now())
            .Run();
        Ledger(conn, "transfer", sessionMember, target->id, *amount);
        conn.Announce(changes::Word(changes::kBalance, sessionMember));
        conn.Announce(changes::Word(changes::kBalance, target->id));
        return true;
    });
    // A prize refusal carries its reason; every other failure gets the plain refusal.
    if (prizeRefused)
        return Refused(Refusal::PrizeRefused);
    return {done ? "ok" : kRefusal, {}};
}

Reply Services::ReadInfo(const FormFields& f) {
    const auto nick = FromFieldList(Field(f, "nick"));
    if (!nick)
        return {kRefusal, {}};
    Database::Lease conn = db_->Acquire();
    // The LEFT JOIN keeps a member who has no profile row, whose column is then NULL; no row at
    // all means the nick is unknown.
    auto stmt = conn->Prepare("SELECT p.fields FROM members m LEFT JOIN profiles p ON "
                              "p.member_id = m.id WHERE m.nick = ?");
    stmt.Bind(1, *nick);
    if (!stmt.Step())
        return {kRefusal, {}};
    // Fourteen empty fields, written as the 13 tildes between them.
    const std::string fields =
        stmt.IsNull(0) ? std::string(kProfileFields.size() - 1, '~') : stmt.Text(0);
    return {Framed(fields), {}};
}

Reply Services::SaveInfo(const FormFields& f, std::string_view address) {
    std::string joined;
    for (const ProfileField& field : kProfileFields) {
        const auto it = f.find(std::string_view(field.name));
        // Each field must be present and pass ProfileText with its length limit; all are checked
        // before the password.
        if (it == f.end() || !ProfileText(it->second, field.limit))
            return {kRefusal, {}};
        // The separator goes before every field except the first, so 14 values give 13 tildes.
        if (&field != &kProfileFields[0])
            joined += '~';
        joined += it->second;
    }
    const Verified verified = CheckPassword(Field(f, "nick"), Field(f, "pw"), address);
    if (!verified.member)
        return {kRefusal, {}, verified.refusal};
    const auto& member = verified.member;
    db_->Write([&](Connection& conn) {
        // Upsert: each member has one profile row, which is replaced whole.
        conn.Prepare("INSERT INTO profiles (member_id, fields) VALUES (?, ?) "
                     "ON CONFLICT (member_id) DO UPDATE SET fields = excluded.fields")
            .Bind(1, member->id)
            .Bind(2, joined)
            .Run();
        // kProfiles is announced without a key, so the change names all profile texts.
        conn.Announce(changes::Word(changes::kProfiles));
    });
    return {"ok", {}};
}

Reply Services::CreateAccount(const FormFields& f, std::string_view address) {
    const std::string& nick = Field(f, "nick");
    const std::string& pw = Field(f, "pw");
    const std::string& country2 = Field(f, "country2");
    const std::string& sex = Field(f, "sex");
    const auto r05 = WholeNumber(Field(f, "R05"));
    const auto r06 = WholeNumber(Field(f, "R06"));
    // country1 must be the short name of the country2 code, and sex must be M or W. R04 must be
    // exactly 0, and the balance is inserted as 0. R05 and R06 must be whole numbers.
    if (CheckAccountField(nick, afNick) != ftLatin ||
        CheckAccountField(pw, afPassword) != ftLatin ||
        CheckAccountField(Field(f, "city"), afCity) == ftInvalid ||
        CheckAccountField(Field(f, "email"), afEMail) != ftLatin || !ValidCountryCode(country2) ||
        Field(f, "country1") != CountryNamesOfCode(country2).shortName ||
        (sex != "M" && sex != "W") || !DateText(Field(f, "dater")) ||
        !PlainToken(Field(f, "R01"), 20) || !PlainToken(Field(f, "R02"), 20) ||
        !PlainToken(Field(f, "R03"), 20) || Field(f, "R04") != "0" || !r05 || !r06)
        return {kRefusal, {}};
    // Before the slow hash: a flood of new accounts must not cost its hashing.
    if (!TakeAllowance("account", options_.guard.accounts, address))
        return Refused(Refusal::AccountRate);
    // Hashed outside the write, so the locks taken inside it are not held during the hashing.
    const std::string passwordHash = hasher_.Hash(pw);
    const bool created = db_->Write([&](Connection& conn) {
        // All account creations take turns on one lock key, so the check for a taken name and the
        // insert cannot interleave with another creation.
        conn.Lock(LockSpace::NewAccount, 0);
        {
            auto stmt = conn.Prepare("SELECT 1 FROM members WHERE nick_folded = ?");
            // Names are compared folded, so two nicks that FoldNick maps to the same text cannot
            // both exist.
            stmt.Bind(1, FoldNick(nick));
            if (stmt.Step())
                return false;
        }
        conn.Prepare("INSERT INTO members (nick, nick_folded, password_hash, city, country1, "
                     "country2, sex, email, date_r, r01, r02, r03, balance, r05, r06, "
                     "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)")
            .Bind(1, nick)
            .Bind(2, FoldNick(nick))
            .Bind(3, passwordHash)
            .Bind(4, Field(f, "city"))
            .Bind(5, Field(f, "country1"))
            .Bind(6, country2)
            .Bind(7, sex)
            .Bind(8, Field(f, "email"))
            .Bind(9, Field(f, "dater"))
            .Bind(10, Field(f, "R01"))
            .Bind(11, Field(f, "R02"))
            .Bind(12, Field(f, "R03"))
            .Bind(13, static_cast<std::int64_t>(*r05))
            .Bind(14, static_cast<std::int64_t>(*r06))
            .Bind(15, Now())
            .Run();
        conn.Announce(changes::Word(changes::kMembers));
        return true;
    });
    // A taken name answers "is" rather than the refusal text.
    return {created ? "ok" : "is", {}};
}

Reply Services::PrefixedRead(const FormFields& f) {
    const auto& [name, value] = *f.begin();
    // Example: a single field abckon=0 asks for the top ten of prefix abc; any value other than 0
    // is refused.
    if (EndsWith(name, "kon") && ValidPrefix(name.substr(0, name.size() - 3)) && value == "0") {
        // Top ten: field list.
        const std::string prefix = name.substr(0, name.size() - 3);
        return {
            Cached(topTens_, prefix,
                   [&] {
                       Database::Lease conn = db_->Acquire();
                       // Members with no games (kon 0) are left out. Equal ratings are ordered by
                       // rated_seq, the time of the last save, and then by member id.
                       auto stmt =
                           conn->Prepare("SELECT m.nick, m.city, m.country1, m.country2, m.sex, "
                                         "g.rating FROM game_records g JOIN members m ON m.id = "
                                         "g.member_id WHERE g.prefix = ? AND g.kon > 0 ORDER BY "
                                         "g.rating DESC, g.rated_seq, g.member_id LIMIT 10");
                       stmt.Bind(1, prefix);
                       std::string answer;
                       for (int row = 1; stmt.Step(); ++row) {
                           // Each row reads $place nick city country1 country2 sex rating*, with
                           // places counted from 1.
                           Append(answer, {"$", Number(row), " ", stmt.Text(0), " ", stmt.Text(1),
                                           " ", stmt.Text(2), " ", stmt.Text(3), " ", stmt.Text(4),
                                           " ", RatingToWire(stmt.Real(5)), "*"});
                       }
                       return answer;
                   }),
            {}};
    }
    if (EndsWith(name, "rating") && ValidPrefix(name.substr(0, name.size() - 6))) {
        // Place of a rating: raw text.
        const auto rating = WireToRating(value);
        if (!rating)
            return {kRefusal, {}};
        Database::Lease conn = db_->Acquire();
        auto stmt = conn->Prepare(
            "SELECT COUNT(*) FROM game_records WHERE prefix = ? AND kon > 0 AND rating > ?");
        // The sent rating is rounded as stored ratings are, and the place is one more than the
        // count of strictly higher ratings: with two higher, the answer is 3. Equal ratings share
        // a place.
        stmt.Bind(1, name.substr(0, name.size() - 6)).Bind(2, WireRounded(*rating));
        stmt.Step();
        return {Framed(Number(1 + stmt.Int(0))), {}};
    }
    return {kRefusal, {}};
}

Reply Services::ReadGameRecord(const FormFields& f, std::string_view address) {
    std::string prefix;
    for (const auto& [name, value] : f) {
        // The prefix comes from a field named with the prefix and best, with the value 0. With no
        // such field the prefix stays empty, and ValidPrefix decides.
        if (name != "nick" && name != "pw" && EndsWith(name, "best") && value == "0")
            prefix = name.substr(0, name.size() - 4);
    }
    const auto nick = FromFieldList(Field(f, "nick"));
    const auto pw = FromFieldList(Field(f, "pw"));
    if (!ValidPrefix(prefix) || !nick || !pw)
        return {kRefusal, {}};
    const Verified verified = CheckPassword(*nick, *pw, address);
    if (!verified.member)
        return {kRefusal, {}, verified.refusal};
    const auto& member = verified.member;
    Database::Lease conn = db_->Acquire();
    auto stmt = conn->Prepare("SELECT kon, best, rating, r1, r2, last_score FROM "
                              "game_records WHERE member_id = ? AND prefix = ?");
    stmt.Bind(1, member->id).Bind(2, prefix);
    std::string kon = "0", best = "0", rating = "0", r1 = "0", r2 = "0", score = "0";
    // A member with no record for this game gets zeros in every field.
    if (stmt.Step()) {
        kon = Number(stmt.Int(0));
        best = Number(stmt.Int(1));
        rating = RatingToWire(stmt.Real(2));
        r1 = Number(stmt.Int(3));
        r2 = Number(stmt.Int(4));
        score = Number(stmt.Int(5));
    }
    // One record serves the short read (fields 1-5) and the long read (fields 1-8).
    return {Framed(kon + " " + best + " " + rating + " " + r1 + " " + r2 + " " + score + " " + r1 +
                   " " + r2),
            {}};
}

Reply Services::SaveGameRecord(const FormFields& f, std::string_view cookieHeader,
                               std::string_view address) {
    std::string prefix;
    for (const auto& [name, value] : f) {
        if (name != "nick" && name != "pw" && EndsWith(name, "kon"))
            prefix = name.substr(0, name.size() - 3);
    }
    // All five prefixed fields must be present: kon, best, rating, R1 and R2.
    if (!ValidPrefix(prefix) || !f.count(prefix + "best") || !f.count(prefix + "rating") ||
        !f.count(prefix + "R1") || !f.count(prefix + "R2"))
        return {kRefusal, {}};
    const auto kon = WholeNumber(Field(f, prefix + "kon"));
    const auto best = WholeNumber(Field(f, prefix + "best"));
    const auto rating = WireToRating(Field(f, prefix + "rating"));
    const auto r1 = WholeNumber(Field(f, prefix + "R1"));
    const std::string& r2Text = Field(f, prefix + "R2");
    // An R2 of # is read as 0.
    const auto r2 = r2Text == "#" ? std::optional<std::int32_t>(0) : WholeNumber(r2Text);
    const std::string& nick = Field(f, "nick");
    if (!kon || !best || !rating || !r1 || !r2)
        return {kRefusal, {}};
    const Verified verified = CheckPassword(nick, Field(f, "pw"), address);
    if (!verified.member)
        return {kRefusal, {}, verified.refusal};
    const auto& member = verified.member;
    // A rated game counts for a prize only when its start and end come in one session of
    // the member.
    auto session = FindSession(cookieHeader, address);
    // A session that belongs to another member is dropped; the save is still accepted, but no
    // rated game is recorded for a prize.
    if (session && session->memberId != member->id)
        session.reset();
    const bool saved = db_->Write([&](Connection& conn) {
        // The member lock keeps the read of the old record and the write below in one turn.
        conn.Lock(LockSpace::Member, member->id);
        std::int64_t oldKon = 0, oldBest = 0;
        double oldRating = 0.0;
        bool open = false;
        {
            auto stmt = conn.Prepare("SELECT kon, best, rating, game_open FROM "
                                     "game_records WHERE member_id = ? AND prefix = ?");
            stmt.Bind(1, member->id).Bind(2, prefix);
            if (stmt.Step()) {
                oldKon = stmt.Int(0);
                oldBest = stmt.Int(1);
                oldRating = stmt.Real(2);
                open = stmt.Int(3) != 0;
            }
        }
        double newRating = 0.0;
        std::int64_t newBest = oldBest;
        std::int64_t score = 0;
        bool opens = false;
        // A start: the game count grows by exactly one, the sent rating must match
        // RatingAfterNewGame within SameRating, and best must be unchanged. The score stays 0.
        if (*kon == oldKon + 1 && oldKon < INT32_MAX) {
            newRating = RatingAfterNewGame(static_cast<std::int32_t>(oldKon), oldRating);
            if (!SameRating(*rating, newRating) || *best != oldBest)
                return false;
            opens = true;
        } else if (*kon == oldKon && open && oldKon > 0) {
            // An end of the open game keeps the count unchanged, and the score is taken from the
            // rating change. With 4 games, an old rating of 10.0 and a sent rating of 12.5, the
            // score is (12.5 - 10.0) * 4 = 10.
            const double implied = (*rating - oldRating) * static_cast<double>(oldKon);
            // Written as !(implied > -0.5) so that a NaN is refused as well; the upper bound keeps
            // the score within 32 bits.
            if (!(implied > -0.5) || implied > 2147483647.0)
                return false;
            score = std::llround(implied);
            newRating = RatingAfterGameEnd(static_cast<std::int32_t>(oldKon),
                                           static_cast<std::int32_t>(score), oldRating);
            // The rounded score must give back the sent rating through RatingAfterGameEnd, and
            // best must be the larger of the old best and this score.
            if (score < 0 || !SameRating(*rating, newRating))
                return false;
            newBest = std::max<std::int64_t>(oldBest, score);
            if (*best != newBest)
                return false;
        } else {
            // Any other count, or an end with no open game, is refused and nothing is written.
            return false;
        }
        // last_score keeps its old value when a game opens and takes the score when it ends.
        // rated_seq gets the current microseconds, which orders equal ratings in the top ten.
        conn.Prepare("INSERT INTO game_records (member_id, prefix, kon, best, rating, r1, r2, "
                     "last_score, game_open, rated_seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT (member_id, prefix) DO UPDATE SET kon = excluded.kon, "
                     "best = excluded.best, rating = excluded.rating, r1 = excluded.r1, "
                     "r2 = excluded.r2, last_score = CASE WHEN excluded.game_open <> 0 THEN "
                     "game_records.last_score ELSE excluded.last_score END, "
                     "game_open = excluded.game_open, rated_seq = excluded.rated_seq")
            .Bind(1, member->id)
            .Bind(2, prefix)
            .Bind(3, static_cast<std::int64_t>(*kon))
            .Bind(4, newBest)
            .Bind(5, WireRounded(newRating))
            .Bind(6, static_cast<std::int64_t>(*r1))
            .Bind(7, static_cast<std::int64_t>(*r2))
            .Bind(8, score)
            .Bind(9, static_cast<std::int64_t>(opens ? 1 : 0))
            .Bind(10, NowMicros())
            .Run();
        // A start first deletes every unended rated game of this member and prefix, from any
        // session. It then records a new one only when the session belongs to the member.
        if (opens) {
            // A new start abandons a game left open.
            conn.Prepare("DELETE FROM rated_games WHERE member_id = ? AND prefix = ? AND "
                         "ended_at IS NULL")
                .Bind(1, member->id)
                .Bind(2, prefix)
                .Run();
            if (session)
                conn.Prepare("INSERT INTO rated_games (session_id, member_id, prefix, "
                             "started_at) VALUES (?, ?, ?, ?)")
                    .Bind(1, session->id)
                    .Bind(2, member->id)
                    .Bind(3, prefix)
                    .Bind(4, NowMillis())
                    .Run();
        } else if (session) {
            // An end closes only an unended game that was started in this same session; without
            // one, ChangeZarns finds nothing to pay for it.
            conn.Prepare("UPDATE rated_games SET ended_at = ?, score = ? WHERE member_id = ? AND "
                         "prefix = ? AND session_id = ? AND ended_at IS NULL")
                .Bind(1, NowMillis())
                .Bind(2, score)
                .Bind(3, member->id)
                .Bind(4, prefix)
                .Bind(5, session->id)
                .Run();
        }
        // Announced for every accepted save, whether a start or an end, keyed by the game prefix.
        conn.Announce(changes::Word(changes::kRatings, prefix));
        return true;
    });
    return {saved ? "ok" : kRefusal, {}};
}

} // namespace zentiro
