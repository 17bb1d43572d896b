#include "services.h"

#include "club/account_field_check.h"
#include "club/rating.h"
#include "form.h"
#include "online/answers.h"
#include "online/countries.h"
#include "online/field_check.h"

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace zentiro {

namespace {

constexpr std::int64_t kSessionLifetimeSeconds = 30LL * 24 * 3600;
constexpr std::size_t kSessionCacheLimit = 100000;
constexpr std::size_t kAnswerCacheLimit = 1000;
constexpr std::uintmax_t kPhotoSizeLimit = 1024 * 1024;
constexpr const char* kRefusal = "no";

constexpr const char* kDefaultPathList =
    "Zentiro path list (UTF-8). The program looks for fixed keys anywhere in this text;\n"
    "each entry is the key, one separator character, the value and a closing hash sign.\n"
    "The keys and their values are described in the README. This default moves nothing.\n";

// The profile fields in wire order, with the lengths the profile window allows.
struct ProfileField {
    const char* name;
    std::size_t limit;
};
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

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool HasExactly(const FormFields& fields, std::initializer_list<std::string_view> names) {
    if (fields.size() != names.size())
        return false;
    for (const std::string_view name : names) {
        if (fields.find(name) == fields.end())
            return false;
    }
    return true;
}

const std::string& Field(const FormFields& fields, std::string_view name) {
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
    if (text.empty() || text.size() > 11)
        return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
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
    if (text.size() > limit)
        return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '$' || c == '~')
            return false;
    }
    return true;
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Field-list requests carry UTF-8; everything is kept as Windows-1251.
std::optional<std::string> FromFieldList(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    return StrictUtf8ToCp1251(utf8);
}

std::string FoldNick(std::string_view nick) {
    std::string folded(nick);
    for (char& c : folded) {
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
    return WireToRating(RatingToWire(rating)).value_or(0.0);
}

bool SameRating(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

struct Member {
    std::int64_t id = 0;
    std::string passwordHash;
};

std::optional<Member> FindMember(Connection& conn, std::string_view nick) {
    auto stmt = conn.Prepare("SELECT id, password_hash FROM members WHERE nick = ?");
    stmt.Bind(1, nick);
    if (!stmt.Step())
        return std::nullopt;
    return Member{stmt.Int(0), stmt.Text(1)};
}

void Ledger(Connection& conn, const char* kind, std::optional<std::int64_t> from,
            std::optional<std::int64_t> to, std::int64_t amount) {
    auto stmt = conn.Prepare(
        "INSERT INTO zarns_ledger (kind, from_id, to_id, amount, at) VALUES (?, ?, ?, ?, ?)");
    stmt.Bind(1, std::string_view(kind));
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
        if (part.size() > name.size() && part.substr(0, name.size()) == name &&
            part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        pos = end + 1;
    }
    return {};
}

std::string Framed(const std::string& payload) {
    return "$" + payload + "$";
}

} // namespace

Services::Services(ServiceOptions options)
    : options_(std::move(options)), photoDir_(options_.dataDir / "photos"),
      pathListFile_(options_.dataDir / "paths.txt"),
      db_((std::filesystem::create_directories(options_.dataDir),
           (options_.dataDir / "zentiro.db").string())),
      hasher_(options_.passwordIterations) {
    std::filesystem::create_directories(photoDir_);
    if (!std::filesystem::exists(pathListFile_)) {
        std::ofstream out(pathListFile_, std::ios::binary);
        out << kDefaultPathList;
    }
}

std::optional<Services::Session> Services::FindSession(std::string_view cookieHeader) {
    const std::string token = CookieValue(cookieHeader, kSessionCookie);
    if (token.size() != 32)
        return std::nullopt;
    const std::string tokenHash = Sha256Hex(token);
    const std::int64_t cutoff = Now() - kSessionLifetimeSeconds;
    {
        std::shared_lock lock(sessionMutex_);
        const auto it = sessions_.find(tokenHash);
        if (it != sessions_.end())
            return it->second.createdAt > cutoff ? std::optional(it->second) : std::nullopt;
    }
    Session session{};
    {
        Database::Lease conn = db_.Acquire();
        auto stmt =
            conn->Prepare("SELECT id, member_id, created_at FROM sessions WHERE token_hash = ?");
        stmt.Bind(1, tokenHash);
        if (!stmt.Step())
            return std::nullopt;
        session = {stmt.Int(0), stmt.Int(1), stmt.Int(2)};
    }
    std::unique_lock lock(sessionMutex_);
    if (sessions_.size() >= kSessionCacheLimit)
        sessions_.clear();
    sessions_.emplace(tokenHash, session);
    if (session.createdAt <= cutoff)
        return std::nullopt;
    return session;
}

template <typename Key, typename Compute>
std::string Services::Cached(AnswerCache<Key>& cache, const Key& key, Compute&& compute) {
    std::uint64_t generation = 0;
    {
        std::shared_lock lock(cache.mutex);
        const auto it = cache.answers.find(key);
        if (it != cache.answers.end())
            return it->second;
        generation = cache.generation;
    }
    std::string answer = compute();
    std::unique_lock lock(cache.mutex);
    if (cache.generation == generation && cache.answers.size() < kAnswerCacheLimit)
        cache.answers.emplace(key, answer);
    return answer;
}

template <typename Key> void Services::Invalidate(AnswerCache<Key>& cache) {
    std::unique_lock lock(cache.mutex);
    ++cache.generation;
    cache.answers.clear();
}

Reply Services::Club(std::string_view body, std::string_view cookieHeader) {
    const auto form = ParseForm(body);
    if (!form)
        return {kRefusal, {}};
    const FormFields& f = *form;

    // Login: field list (UTF-8).
    if (HasExactly(f, {"nick", "pw", "label0"})) {
        const auto nick = FromFieldList(Field(f, "nick"));
        const auto pw = FromFieldList(Field(f, "pw"));
        if (!nick || !pw || CheckAccountField(*nick, afNick) != ftLatin ||
            CheckAccountField(*pw, afPassword) != ftLatin)
            return {kRefusal, {}};
        std::string record;
        std::int64_t memberId = 0;
        std::string passwordHash;
        {
            Database::Lease conn = db_.Acquire();
            auto stmt = conn->Prepare(
                "SELECT id, password_hash, city, country1, country2, sex, email, date_r, r01, "
                "r02, r03, balance, r05, r06 FROM members WHERE nick = ?");
            stmt.Bind(1, *nick);
            if (!stmt.Step())
                return {kRefusal, {}};
            memberId = stmt.Int(0);
            passwordHash = stmt.Text(1);
            for (int column = 2; column <= 10; ++column)
                record += stmt.Text(column) + " ";
            record +=
                Number(stmt.Int(11)) + " " + Number(stmt.Int(12)) + " " + Number(stmt.Int(13));
        }
        if (!hasher_.Verify(*nick, *pw, passwordHash))
            return {kRefusal, {}};
        const std::string token = RandomHex(16);
        db_.Write([&](Connection& conn) {
            const std::int64_t cutoff = Now() - kSessionLifetimeSeconds;
            conn.Prepare("DELETE FROM pending_transfers WHERE session_id IN "
                         "(SELECT id FROM sessions WHERE member_id = ? AND created_at <= ?)")
                .Bind(1, memberId)
                .Bind(2, cutoff)
                .Run();
            conn.Prepare("DELETE FROM sessions WHERE member_id = ? AND created_at <= ?")
                .Bind(1, memberId)
                .Bind(2, cutoff)
                .Run();
            conn.Prepare("INSERT INTO sessions (token_hash, member_id, created_at) "
                         "VALUES (?, ?, ?)")
                .Bind(1, Sha256Hex(token))
                .Bind(2, memberId)
                .Bind(3, Now())
                .Run();
        });
        return {Framed(record),
                std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax"};
    }

    // Member count: raw text.
    if (HasExactly(f, {"label1"})) {
        Database::Lease conn = db_.Acquire();
        auto stmt = conn->Prepare("SELECT COUNT(*) FROM members");
        stmt.Step();
        return {Framed(Number(stmt.Int(0))), {}};
    }

    // Zarns balance of the session's own member: field list.
    if (HasExactly(f, {"nick", "labelzarnread"})) {
        const auto nick = FromFieldList(Field(f, "nick"));
        const auto session = FindSession(cookieHeader);
        if (!nick || !session)
            return {kRefusal, {}};
        Database::Lease conn = db_.Acquire();
        auto stmt = conn->Prepare("SELECT nick, balance FROM members WHERE id = ?");
        stmt.Bind(1, session->memberId);
        if (!stmt.Step() || stmt.Text(0) != *nick)
            return {kRefusal, {}};
        return {Framed(Number(stmt.Int(1))), {}};
    }

    // Zarns change: raw text. Transfers, their confirming debits and prizes.
    if (HasExactly(f, {"nick", "labelzarnsave", "R04"})) {
        const std::string& nick = Field(f, "nick");
        const auto amount = WholeNumber(Field(f, "R04"));
        const auto session = FindSession(cookieHeader);
        if (!amount || *amount == 0 || !session || CheckAccountField(nick, afNick) != ftLatin)
            return {kRefusal, {}};
        const bool done = db_.Write([&](Connection& conn) -> bool {
            const auto target = FindMember(conn, nick);
            if (!target)
                return false;
            const std::int64_t sessionMember = session->memberId;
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
                // A credit to oneself is only the prize of a World Top Ten entry of this session.
                std::int64_t entryId = 0;
                {
                    auto stmt = conn.Prepare(
                        "SELECT id FROM wtt_entries WHERE session_id = ? AND rewarded = 0 AND "
                        "place BETWEEN 1 AND 10 AND (CASE WHEN place = 1 THEN 25 ELSE 10 END) "
                        "= ? ORDER BY id LIMIT 1");
                    stmt.Bind(1, session->id).Bind(2, static_cast<std::int64_t>(*amount));
                    if (!stmt.Step())
                        return false;
                    entryId = stmt.Int(0);
                }
                if (balanceOf(sessionMember) + *amount > INT32_MAX)
                    return false;
                conn.Prepare("UPDATE wtt_entries SET rewarded = 1 WHERE id = ?")
                    .Bind(1, entryId)
                    .Run();
                addBalance(sessionMember, *amount);
                Ledger(conn, "prize", std::nullopt, sessionMember, *amount);
                return true;
            }
            if (*amount < 0)
                return false; // never take another member's Zarns
            if (balanceOf(sessionMember) < *amount || balanceOf(target->id) + *amount > INT32_MAX)
                return false;
            addBalance(sessionMember, -static_cast<std::int64_t>(*amount));
            addBalance(target->id, *amount);
            conn.Prepare("INSERT INTO pending_transfers (session_id, recipient_id, amount, "
                         "created_at) VALUES (?, ?, ?, ?)")
                .Bind(1, session->id)
                .Bind(2, target->id)
                .Bind(3, static_cast<std::int64_t>(*amount))
                .Bind(4, Now())
                .Run();
            Ledger(conn, "transfer", sessionMember, target->id, *amount);
            return true;
        });
        return {done ? "ok" : kRefusal, {}};
    }

    // Profile information: field list; anybody may read it.
    if (HasExactly(f, {"nick", "labelinforead"})) {
        const auto nick = FromFieldList(Field(f, "nick"));
        if (!nick)
            return {kRefusal, {}};
        Database::Lease conn = db_.Acquire();
        auto stmt = conn->Prepare("SELECT p.fields FROM members m LEFT JOIN profiles p ON "
                                  "p.member_id = m.id WHERE m.nick = ?");
        stmt.Bind(1, *nick);
        if (!stmt.Step())
            return {kRefusal, {}};
        const std::string fields =
            stmt.IsNull(0) ? std::string(kProfileFields.size() - 1, '~') : stmt.Text(0);
        return {Framed(fields), {}};
    }

    // Profile save: raw text with the member's password.
    if (f.size() == 3 + kProfileFields.size() && f.count("nick") && f.count("pw") &&
        f.count("labelinfosave")) {
        std::string joined;
        for (const ProfileField& field : kProfileFields) {
            const auto it = f.find(std::string_view(field.name));
            if (it == f.end() || !ProfileText(it->second, field.limit))
                return {kRefusal, {}};
            if (&field != &kProfileFields[0])
                joined += '~';
            joined += it->second;
        }
        const std::string& nick = Field(f, "nick");
        std::optional<Member> member;
        {
            Database::Lease conn = db_.Acquire();
            member = FindMember(*conn, nick);
        }
        if (!member || !hasher_.Verify(nick, Field(f, "pw"), member->passwordHash))
            return {kRefusal, {}};
        db_.Write([&](Connection& conn) {
            conn.Prepare("INSERT INTO profiles (member_id, fields) VALUES (?, ?) "
                         "ON CONFLICT (member_id) DO UPDATE SET fields = excluded.fields")
                .Bind(1, member->id)
                .Bind(2, joined)
                .Run();
        });
        return {"ok", {}};
    }

    // Account creation: raw text with the set of account fields.
    if (HasExactly(f, {"nick", "pw", "city", "country1", "country2", "sex", "email", "dater", "R01",
                       "R02", "R03", "R04", "R05", "R06"})) {
        const std::string& nick = Field(f, "nick");
        const std::string& pw = Field(f, "pw");
        const std::string& country2 = Field(f, "country2");
        const std::string& sex = Field(f, "sex");
        const auto r05 = WholeNumber(Field(f, "R05"));
        const auto r06 = WholeNumber(Field(f, "R06"));
        if (CheckAccountField(nick, afNick) != ftLatin ||
            CheckAccountField(pw, afPassword) != ftLatin ||
            CheckAccountField(Field(f, "city"), afCity) == ftInvalid ||
            CheckAccountField(Field(f, "email"), afEMail) != ftLatin ||
            !ValidCountryCode(country2) ||
            Field(f, "country1") != CountryNamesOfCode(country2).shortName ||
            (sex != "M" && sex != "W") || !DateText(Field(f, "dater")) ||
            !PlainToken(Field(f, "R01"), 20) || !PlainToken(Field(f, "R02"), 20) ||
            !PlainToken(Field(f, "R03"), 20) || Field(f, "R04") != "0" || !r05 || !r06)
            return {kRefusal, {}};
        const std::string passwordHash = hasher_.Hash(pw);
        const bool created = db_.Write([&](Connection& conn) {
            {
                auto stmt = conn.Prepare("SELECT 1 FROM members WHERE nick_folded = ?");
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
            return true;
        });
        return {created ? "ok" : "is", {}};
    }

    // Per-game requests, told apart by the prefixed field names.
    if (f.size() == 1) {
        const auto& [name, value] = *f.begin();
        if (EndsWith(name, "kon") && ValidPrefix(name.substr(0, name.size() - 3))) {
            // Top ten: field list.
            const std::string prefix = name.substr(0, name.size() - 3);
            return {Cached(topTens_, prefix,
                           [&] {
                               Database::Lease conn = db_.Acquire();
                               auto stmt = conn->Prepare(
                                   "SELECT m.nick, m.city, m.country1, m.country2, m.sex, "
                                   "g.rating FROM game_records g JOIN members m ON m.id = "
                                   "g.member_id WHERE g.prefix = ? AND g.kon > 0 ORDER BY "
                                   "g.rating DESC, g.rated_seq, g.member_id LIMIT 10");
                               stmt.Bind(1, prefix);
                               std::string answer;
                               for (int row = 1; stmt.Step(); ++row) {
                                   Append(answer,
                                          {"$", Number(row), " ", stmt.Text(0), " ", stmt.Text(1),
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
            Database::Lease conn = db_.Acquire();
            auto stmt = conn->Prepare(
                "SELECT COUNT(*) FROM game_records WHERE prefix = ? AND kon > 0 AND rating > ?");
            stmt.Bind(1, name.substr(0, name.size() - 6)).Bind(2, WireRounded(*rating));
            stmt.Step();
            return {Framed(Number(1 + stmt.Int(0))), {}};
        }
        return {kRefusal, {}};
    }

    // Game record read: field list with the member's password.
    if (f.size() == 3 && f.count("nick") && f.count("pw")) {
        std::string prefix;
        for (const auto& [name, value] : f) {
            if (name != "nick" && name != "pw" && EndsWith(name, "best"))
                prefix = name.substr(0, name.size() - 4);
        }
        const auto nick = FromFieldList(Field(f, "nick"));
        const auto pw = FromFieldList(Field(f, "pw"));
        if (!ValidPrefix(prefix) || !nick || !pw)
            return {kRefusal, {}};
        std::optional<Member> member;
        {
            Database::Lease conn = db_.Acquire();
            member = FindMember(*conn, *nick);
        }
        if (!member || !hasher_.Verify(*nick, *pw, member->passwordHash))
            return {kRefusal, {}};
        Database::Lease conn = db_.Acquire();
        auto stmt = conn->Prepare("SELECT kon, best, rating, r1, r2, last_score FROM "
                                  "game_records WHERE member_id = ? AND prefix = ?");
        stmt.Bind(1, member->id).Bind(2, prefix);
        std::string kon = "0", best = "0", rating = "0", r1 = "0", r2 = "0", score = "0";
        if (stmt.Step()) {
            kon = Number(stmt.Int(0));
            best = Number(stmt.Int(1));
            rating = RatingToWire(stmt.Real(2));
            r1 = Number(stmt.Int(3));
            r2 = Number(stmt.Int(4));
            score = Number(stmt.Int(5));
        }
        // One record serves the short read (fields 1-5) and the long read (fields 1-8).
        return {Framed(kon + " " + best + " " + rating + " " + r1 + " " + r2 + " " + score + " " +
                       r1 + " " + r2),
                {}};
    }

    // Game record save: raw text with the member's password, checked against the rating
    // rules (a start adds one game with score 0, an end puts in one whole score >= 0).
    if (f.size() == 7 && f.count("nick") && f.count("pw")) {
        std::string prefix;
        for (const auto& [name, value] : f) {
            if (name != "nick" && name != "pw" && EndsWith(name, "kon"))
                prefix = name.substr(0, name.size() - 3);
        }
        if (!ValidPrefix(prefix) || !f.count(prefix + "best") || !f.count(prefix + "rating") ||
            !f.count(prefix + "R1") || !f.count(prefix + "R2"))
            return {kRefusal, {}};
        const auto kon = WholeNumber(Field(f, prefix + "kon"));
        const auto best = WholeNumber(Field(f, prefix + "best"));
        const auto rating = WireToRating(Field(f, prefix + "rating"));
        const auto r1 = WholeNumber(Field(f, prefix + "R1"));
        const std::string& r2Text = Field(f, prefix + "R2");
        const auto r2 = r2Text == "#" ? std::optional<std::int32_t>(0) : WholeNumber(r2Text);
        const std::string& nick = Field(f, "nick");
        if (!kon || !best || !rating || !r1 || !r2)
            return {kRefusal, {}};
        std::optional<Member> member;
        {
            Database::Lease conn = db_.Acquire();
            member = FindMember(*conn, nick);
        }
        if (!member || !hasher_.Verify(nick, Field(f, "pw"), member->passwordHash))
            return {kRefusal, {}};
        const bool saved = db_.Write([&](Connection& conn) {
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
            if (*kon == oldKon + 1 && oldKon < INT32_MAX) {
                newRating = RatingAfterNewGame(static_cast<std::int32_t>(oldKon), oldRating);
                if (!SameRating(*rating, newRating) || *best != oldBest)
                    return false;
                opens = true;
            } else if (*kon == oldKon && open && oldKon > 0) {
                const double implied = (*rating - oldRating) * static_cast<double>(oldKon);
                if (!(implied > -0.5) || implied > 2147483647.0)
                    return false;
                score = std::llround(implied);
                newRating = RatingAfterGameEnd(static_cast<std::int32_t>(oldKon),
                                               static_cast<std::int32_t>(score), oldRating);
                if (score < 0 || !SameRating(*rating, newRating))
                    return false;
                newBest = std::max<std::int64_t>(oldBest, score);
                if (*best != newBest)
                    return false;
            } else {
                return false;
            }
            conn.Prepare("INSERT INTO game_records (member_id, prefix, kon, best, rating, r1, r2, "
                         "last_score, game_open, rated_seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                         "ON CONFLICT (member_id, prefix) DO UPDATE SET kon = excluded.kon, "
                         "best = excluded.best, rating = excluded.rating, r1 = excluded.r1, "
                         "r2 = excluded.r2, last_score = CASE WHEN excluded.game_open THEN "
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
            return true;
        });
        if (saved)
            Invalidate(topTens_);
        return {saved ? "ok" : kRefusal, {}};
    }

    return {kRefusal, {}};
}

Reply Services::WorldTopTen(std::string_view body, std::string_view cookieHeader) {
    const auto form = ParseForm(body);
    if (!form)
        return {kRefusal, {}};
    const FormFields& f = *form;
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
                           Database::Lease conn = db_.Acquire();
                           auto stmt = conn->Prepare(
                               "SELECT score, nick, country, city, sex, version, r9, r10 FROM "
                               "wtt_entries WHERE gid = ? ORDER BY score DESC, id LIMIT 10");
                           stmt.Bind(1, *gid);
                           std::string answer;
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
        Database::Lease conn = db_.Acquire();
        auto stmt =
            conn->Prepare("SELECT COALESCE(SUM(entries), 0) FROM wtt_score_counts WHERE gid = ?");
        stmt.Bind(1, *gid);
        stmt.Step();
        return {Framed(Number(stmt.Int(0))), {}};
    }

    if (HasExactly(f, {"gid", "nick", "city", "country", "score", "R7", "R8", "R9", "R10"})) {
        const auto gid = gameNumber(Field(f, "gid"));
        const auto score = WholeNumber(Field(f, "score"));
        std::string r10 = Field(f, "R10");
        if (!r10.empty() && r10.back() == '*')
            r10.pop_back();
        const std::string& sex = Field(f, "R7");
        if (!gid || !score || *score < 0 || CheckFieldText(Field(f, "nick"), 1) == ftInvalid ||
            CheckFieldText(Field(f, "city"), 2) == ftInvalid ||
            !ValidCountryCode(Field(f, "country")) || (sex != "M" && sex != "W") ||
            !PlainToken(Field(f, "R8"), 10) || !PlainToken(Field(f, "R9"), 20) ||
            !PlainToken(r10, 20))
            return {kRefusal, {}};
        const auto session = FindSession(cookieHeader);
        const std::int64_t place = db_.Write([&](Connection& conn) {
            std::int64_t higher = 0;
            {
                // Ties: the earlier entry keeps the better place.
                auto stmt = conn.Prepare("SELECT COALESCE(SUM(entries), 0) FROM "
                                         "wtt_score_counts WHERE gid = ? AND score >= ?");
                stmt.Bind(1, *gid).Bind(2, static_cast<std::int64_t>(*score));
                stmt.Step();
                higher = stmt.Int(0);
            }
            conn.Prepare("INSERT INTO wtt_score_counts (gid, score, entries) VALUES (?, ?, 1) "
                         "ON CONFLICT (gid, score) DO UPDATE SET entries = entries + 1")
                .Bind(1, *gid)
                .Bind(2, static_cast<std::int64_t>(*score))
                .Run();
            auto stmt = conn.Prepare(
                "INSERT INTO wtt_entries (gid, score, nick, country, city, sex, version, r9, r10, "
                "place, session_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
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
            stmt.Run();
            return higher + 1;
        });
        Invalidate(worldTopTens_);
        return {Framed(Number(place)), {}};
    }

    return {kRefusal, {}};
}

Reply Services::Statistics(std::string_view body) {
    constexpr const char* kWriteRefusal = "$no#";
    constexpr const char* kWriteDone = "$ok#";
    const auto form = ParseForm(body);
    if (!form || !form->count("gid"))
        return {kWriteRefusal, {}};
    const FormFields& f = *form;
    const auto gidValue = WholeNumber(Field(f, "gid"));
    if (!gidValue || *gidValue < 1 || *gidValue > 999999)
        return {kWriteRefusal, {}};
    const std::int64_t gid = *gidValue;

    if (f.size() == 1) {
        Database::Lease conn = db_.Acquire();
        auto stmt = conn->Prepare(
            "SELECT starts, uniques, likes, last_like, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, "
            "x11, x12, games, last_like_date FROM statistics WHERE gid = ?");
        stmt.Bind(1, gid);
        if (!stmt.Step()) {
            // Starts, unique starts, likes, no last like, twelve ranges, games, no date.
            std::string empty = "$0 0 0 ";
            for (int i = 0; i < 13; ++i)
                empty += " 0";
            return {empty + " #*", {}};
        }
        std::string answer = "$";
        for (int column = 0; column <= 17; ++column) {
            if (column > 0)
                answer += ' ';
            answer += (column == 3 || column == 17) ? stmt.Text(column) : Number(stmt.Int(column));
        }
        return {answer + "*", {}};
    }

    auto ensureRow = [&](Connection& conn) {
        conn.Prepare("INSERT INTO statistics (gid) VALUES (?) ON CONFLICT (gid) DO NOTHING")
            .Bind(1, gid)
            .Run();
    };

    if (HasExactly(f, {"gid", "stat1", "stat2"})) {
        const std::string& first = Field(f, "stat2");
        if (Field(f, "stat1") != "1" || (first != "0" && first != "1"))
            return {kWriteRefusal, {}};
        db_.Write([&](Connection& conn) {
            ensureRow(conn);
            conn.Prepare("UPDATE statistics SET starts = starts + 1, uniques = uniques + ? "
                         "WHERE gid = ?")
                .Bind(1, static_cast<std::int64_t>(first == "1"))
                .Bind(2, gid)
                .Run();
        });
        return {kWriteDone, {}};
    }

    if (HasExactly(f, {"gid", "stat3", "stat4"})) {
        const std::string& nick = Field(f, "stat4");
        if (Field(f, "stat3") != "1" || CheckFieldText(nick, 1) == ftInvalid)
            return {kWriteRefusal, {}};
        char date[16];
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
        db_.Write([&](Connection& conn) {
            ensureRow(conn);
            conn.Prepare("UPDATE statistics SET likes = likes + 1, last_like = ?, "
                         "last_like_date = ? WHERE gid = ?")
                .Bind(1, nick)
                .Bind(2, std::string_view(date))
                .Bind(3, gid)
                .Run();
        });
        return {kWriteDone, {}};
    }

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
        db_.Write([&](Connection& conn) {
            ensureRow(conn);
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
        });
        return {kWriteDone, {}};
    }

    return {kWriteRefusal, {}};
}

std::optional<std::string> Services::PathList() const {
    std::ifstream in(pathListFile_, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> Services::Photo(std::string_view nick) const {
    // The nick names the file, so it must be one the club could have accepted.
    if (CheckAccountField(nick, afNick) != ftLatin)
        return std::nullopt;
    const std::filesystem::path file = photoDir_ / (std::string(nick) + ".jpg");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > kPhotoSizeLimit || ec)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof())
        return std::nullopt;
    std::string data = bytes.str();
    if (!ValidJpegPhoto(data))
        return std::nullopt;
    return data;
}

std::optional<std::int64_t> Services::AdminCredit(std::string_view nick, std::int64_t amount) {
    if (amount <= 0 || amount > INT32_MAX)
        return std::nullopt;
    return db_.Write([&](Connection& conn) -> std::optional<std::int64_t> {
        const auto member = FindMember(conn, nick);
        if (!member)
            return std::nullopt;
        std::int64_t balance = 0;
        {
            auto stmt = conn.Prepare("SELECT balance FROM members WHERE id = ?");
            stmt.Bind(1, member->id);
            stmt.Step();
            balance = stmt.Int(0);
        }
        if (balance + amount > INT32_MAX)
            return std::nullopt;
        conn.Prepare("UPDATE members SET balance = balance + ? WHERE id = ?")
            .Bind(1, amount)
            .Bind(2, member->id)
            .Run();
        Ledger(conn, "payment", std::nullopt, member->id, amount);
        return balance + amount;
    });
}

} // namespace zentiro
