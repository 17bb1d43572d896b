// What the services keep to face a public network: sessions that end, the login throttle,
// allowances of anonymous writes per address, who was at the club from where, and the photo
// intake. State that must hold across server processes lives in the database.
#include "services.h"

#include "changes.h"
#include "core/account_field_check.h"
#include "request_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>

namespace zentiro {

namespace {

// Floor on how long Tidy keeps presence and failure rows, whatever the configured windows are.
constexpr std::int64_t kMsPerDay = 24LL * 3600 * 1000;
// A member's presence from an address is written at most this often, and at most a tenth
// of the photo rule's window stale.
constexpr std::int64_t kSeenRewriteMs = 60 * 1000;
// Tidy runs its deletions at most once per this interval across all threads of the process.
constexpr std::int64_t kTidyEveryMs = 10 * 60 * 1000;
// On reaching this many entries the presence cache is emptied whole, which bounds its memory
// without evicting entries one by one.
constexpr std::size_t kSeenCacheLimit = 100000;
// Same bound for the session cache; emptying it only sends the next lookups to the database.
constexpr std::size_t kSessionCacheLimit = 100000;

std::int64_t Count(Milliseconds duration) {
    return duration.count();
}

// Lock keys for an address (and a kind): collisions only make two addresses wait on each
// other.
std::int64_t AddressKey(std::string_view kind, std::string_view address) {
    // The NUL between kind and address keeps kind "ab" with address "c" apart from kind "a" with
    // address "bc".
    std::string key(kind);
    key += '\0';
    key += address;
    // Masked to the low 48 bits, so the key is never negative, whatever std::hash returns.
    return static_cast<std::int64_t>(std::hash<std::string>{}(key)&0xFFFFFFFFFFFF);
}

} // namespace

// Every refusal is counted before the reply is built, so the tallies match what clients were sent.
Reply Services::Refused(Refusal reason, const char* body) {
    refusals_.Add(reason);
    return {body, {}, reason};
}

// Max-Age is the idle time in whole seconds, truncated: an idle time of 90500 ms gives 90. Secure
// is added only when the options say the server sits behind TLS.
std::string Services::SessionCookie(const std::string& token) const {
    std::string cookie = std::string(kSessionCookie) + "=" + token + "; Path=/; Max-Age=" +
                         std::to_string(Count(options_.guard.sessionIdle) / 1000) +
                         "; HttpOnly; SameSite=Lax";
    if (options_.guard.behindTls)
        cookie += "; Secure";
    return cookie;
}

std::optional<Services::Session> Services::FindSession(std::string_view cookieHeader,
                                                       std::string_view address) {
    const std::string token = CookieValue(cookieHeader, kSessionCookie);
    // A token of any length other than 32 is turned away before hashing or any database read.
    if (token.size() != 32)
        return std::nullopt;
    // Only the SHA-256 of the token is looked up and cached, so neither the table nor the cache
    // holds the token itself.
    const std::string tokenHash = Sha256Hex(token);
    const std::int64_t now = NowMillis();
    const std::int64_t idle = Count(options_.guard.sessionIdle);
    // A session another process ended is dropped here by its notice; one it used lately
    // looks older here than it is, so an expiry seen here is checked with the database.
    const bool keep = KeepsAnswers();
    std::optional<Session> session;
    std::uint64_t generation = 0;
    {
        std::shared_lock lock(sessionMutex_);
        // The generation read together with the lookup lets the later insert tell whether the
        // cache changed in the meantime.
        generation = sessionGeneration_;
        const auto it = keep ? sessions_.find(tokenHash) : sessions_.end();
        // Without shared_, a cached entry is taken as it is and its expiry is decided below
        // without the database. With shared_, an entry that looks idle is read again, since
        // another process may have used it.
        if (it != sessions_.end() && (!shared_ || now - it->second.lastUsedMs < idle))
            session = it->second;
    }
    if (!session) {
        Database::Lease conn = db_->Acquire();
        auto stmt = conn->Prepare("SELECT s.id, s.member_id, s.last_used, m.nick FROM sessions s "
                                  "JOIN members m ON m.id = s.member_id WHERE s.token_hash = ?");
        stmt.Bind(1, tokenHash);
        if (!stmt.Step()) {
            // A token the database does not know is also dropped from the cache.
            std::unique_lock lock(sessionMutex_);
            sessions_.erase(tokenHash);
            return std::nullopt;
        }
        session = Session{stmt.Int(0), stmt.Int(1), stmt.Int(2), stmt.Text(3)};
    }
    // An expired session is only refused here; Tidy or EndSurplusSessions removes its rows.
    if (now - session->lastUsedMs >= idle)
        return std::nullopt;
    // Use is written coarsely: a session ends at most a thirtieth of its idle time early.
    if (now - session->lastUsedMs >= std::clamp<std::int64_t>(idle / 30, 1, 3600 * 1000)) {
        // With an idle time of 30 days, idle/30 is one day, clamped to one hour, so last_used is
        // rewritten at most hourly; with an idle time of one hour it is rewritten at most every
        // two minutes.
        db_->Write([&](Connection& conn) {
            conn.Prepare("UPDATE sessions SET last_used = ? WHERE id = ?")
                .Bind(1, now)
                .Bind(2, session->id)
                .Run();
        });
        session->lastUsedMs = now;
    }
    if (keep) {
        std::unique_lock lock(sessionMutex_);
        // If the generation moved after the shared lock was released, the fetched row may predate
        // that change, so it is not cached.
        if (sessionGeneration_ == generation) {
            if (sessions_.size() >= kSessionCacheLimit)
                sessions_.clear();
            sessions_.insert_or_assign(tokenHash, *session);
        }
    }
    // An empty address skips the presence record.
    if (!address.empty())
        RecordSeen(session->memberId, address);
    return session;
}

// Runs inside the caller's transaction. Ends a member's sessions that are idle past sessionIdle or
// fall outside the newest sessionsPerMember by id. Example: with a limit of 3 and sessions 4, 7, 9
// and 12, only 4 ends, unless one of the others is idle.
void Services::EndSurplusSessions(Connection& conn, std::int64_t memberId) {
    std::vector<std::int64_t> ended;
    {
        auto stmt = conn.Prepare(
            "SELECT id FROM sessions WHERE member_id = ? AND (last_used <= ? OR id "
            "NOT IN (SELECT id FROM sessions WHERE member_id = ? ORDER BY id DESC LIMIT ?))");
        // A limit below 1 is raised to 1, so the newest session survives unless it is idle.
        stmt.Bind(1, memberId)
            .Bind(2, NowMillis() - Count(options_.guard.sessionIdle))
            .Bind(3, memberId)
            .Bind(4, static_cast<std::int64_t>(std::max(options_.guard.sessionsPerMember, 1)));
        while (stmt.Step())
            ended.push_back(stmt.Int(0));
    }
    // Rows that name the session go first, because pending_transfers references sessions and the
    // SQLite connection enforces foreign keys.
    for (const std::int64_t id : ended) {
        conn.Prepare("DELETE FROM pending_transfers WHERE session_id = ?").Bind(1, id).Run();
        conn.Prepare("DELETE FROM rated_games WHERE session_id = ?").Bind(1, id).Run();
        conn.Prepare("DELETE FROM sessions WHERE id = ?").Bind(1, id).Run();
    }
    // One notice per member, sent only when some session was ended.
    if (!ended.empty())
        conn.Announce(changes::Word(changes::kSessions, memberId));
}

// Locks are checked before the member or the hash is looked at. A matching nick and password clear
// the pair's failures and record presence.
Services::Verified Services::CheckPassword(std::string_view nick, std::string_view password,
                                           std::string_view address) {
    const std::int64_t now = NowMillis();
    bool pairFailed = false;
    {
        Database::Lease conn = db_->Acquire();
        auto stmt = conn->Prepare("SELECT nick, locked_until FROM login_failures WHERE "
                                  "address = ? AND (nick = ? OR nick = ?)");
        // The row with the empty nick counts the whole address, so one query sees both the pair
        // record and the address record.
        stmt.Bind(1, address).Bind(2, nick).Bind(3, std::string_view());
        while (stmt.Step()) {
            const bool wholeAddress = stmt.Text(0).empty();
            if (stmt.Int(1) > now) {
                // Refused unheard: while locked, guesses cost the guesser nothing to send and
                // the server nothing to check.
                const Refusal reason = wholeAddress ? Refusal::AddressLocked : Refusal::NickLocked;
                refusals_.Add(reason);
                return {std::nullopt, reason};
            }
            // An unlocked pair row means this nick has failed from here before, which decides
            // whether a later success must delete it.
            pairFailed = pairFailed || !wholeAddress;
        }
    }
    std::optional<Member> member;
    {
        Database::Lease conn = db_->Acquire();
        member = FindMember(*conn, nick);
    }
    if (!member) {
        // An unknown nick still goes through the hasher and counts a failure against the pair and
        // the address, just as a wrong password does.
        hasher_.VerifyNothing(password);
        CountFailure(nick, address);
        refusals_.Add(Refusal::NoMember);
        return {std::nullopt, Refusal::NoMember};
    }
    if (!hasher_.Verify(nick, password, member->passwordHash)) {
        CountFailure(nick, address);
        refusals_.Add(Refusal::WrongPassword);
        return {std::nullopt, Refusal::WrongPassword};
    }
    if (pairFailed) {
        // The owner got in: this pair's count and its doubling start afresh.
        db_->Write([&](Connection& conn) {
            // Uses the same address lock key as CountFailure so the delete does not interleave
            // with a failure count. The whole-address row is left in place.
            conn.Lock(LockSpace::LoginFailures, AddressKey("login", address));
            conn.Prepare("DELETE FROM login_failures WHERE address = ? AND nick = ?")
                .Bind(1, address)
                .Bind(2, nick)
                .Run();
        });
    }
    // Presence is recorded only once the password has matched.
    RecordSeen(member->id, address);
    return {member, Refusal::None};
}

// Each failure updates two rows under one address lock: the nick-and-address pair, then the
// address as a whole.
void Services::CountFailure(std::string_view nick, std::string_view address) {
    const GuardOptions& guard = options_.guard;
    const std::int64_t now = NowMillis();
    const std::int64_t window = Count(guard.failureWindow);
    db_->Write([&](Connection& conn) {
        conn.Lock(LockSpace::LoginFailures, AddressKey("login", address));
        // The pair first, then the whole address (nick '').
        for (const std::string_view who : {nick, std::string_view()}) {
            const bool wholeAddress = who.empty();
            std::int64_t failures = 0, windowStart = now, lockedUntil = 0, lockouts = 0;
            {
                auto stmt = conn.Prepare("SELECT failures, window_start, locked_until, lockouts "
                                         "FROM login_failures WHERE address = ? AND nick = ?");
                stmt.Bind(1, address).Bind(2, who);
                if (stmt.Step()) {
                    failures = stmt.Int(0);
                    windowStart = stmt.Int(1);
                    lockedUntil = stmt.Int(2);
                    lockouts = stmt.Int(3);
                }
            }
            // A window older than failureWindow starts over, so only failures inside one window
            // add up.
            if (now - windowStart > window) {
                failures = 0;
                windowStart = now;
            }
            ++failures;
            const int limit = wholeAddress ? guard.failuresPerAddress : guard.failuresPerNick;
            // A limit of 0 or less turns locking off for that row; its failures are still stored.
            if (limit > 0 && failures >= limit) {
                std::int64_t lockout =
                    Count(wholeAddress ? guard.addressLockout : guard.nickLockout);
                // Example: nickLockout of 15 minutes, two earlier lockouts, longest of one hour:
                // 15 becomes 30, then 60, and the cap keeps it at 60.
                if (!wholeAddress) {
                    // Doubled for every lockout before, up to the longest.
                    for (std::int64_t i = 0;
                         i < lockouts && lockout < Count(guard.longestNickLockout); ++i)
                        lockout *= 2;
                    // Also caps a nickLockout that is longer than the longest to begin with.
                    lockout = std::min(lockout, Count(guard.longestNickLockout));
                }
                lockedUntil = now + lockout;
                // lockouts grows on the whole-address row too, but only the pair's count drives
                // the doubling.
                ++lockouts;
                // A lock restarts the count, so once it ends the full limit of guesses must be
                // spent again before the next lock.
                failures = 0;
                windowStart = now;
            }
            // One upsert creates the row on a first failure and overwrites it afterwards; Tidy
            // ages rows by last_failure.
            conn.Prepare("INSERT INTO login_failures (address, nick, failures, window_start, "
                         "locked_until, lockouts, last_failure) VALUES (?, ?, ?, ?, ?, ?, ?) "
                         "ON CONFLICT (address, nick) DO UPDATE SET failures = excluded.failures, "
                         "window_start = excluded.window_start, locked_until = "
                         "excluded.locked_until, lockouts = excluded.lockouts, last_failure = "
                         "excluded.last_failure")
                .Bind(1, address)
                .Bind(2, who)
                .Bind(3, failures)
                .Bind(4, windowStart)
                .Bind(5, lockedUntil)
                .Bind(6, lockouts)
                .Bind(7, now)
                .Run();
        }
    });
}

// Token bucket kept in write_allowances: a row refills at one token per interval up to burst, and
// each accepted write spends one. Example: burst 5, interval 60 s, and a row holding 0.5 tokens
// written 90 s ago reads as 2.0, so the write passes and 1.0 is stored.
bool Services::TakeAllowance(Connection& conn, const char* kind, const WriteAllowance& allowance,
                             std::string_view address) {
    if (allowance.burst <= 0)
        return true; // no limit
    const std::int64_t now = NowMillis();
    // An interval below 1 ms is raised to 1, so the refill never divides by zero.
    const std::int64_t interval = std::max<std::int64_t>(Count(allowance.interval), 1);
    conn.Lock(LockSpace::Allowance, AddressKey(kind, address));
    // An address with no row starts with a full bucket.
    double tokens = allowance.burst;
    {
        auto stmt =
            conn.Prepare("SELECT tokens, at FROM write_allowances WHERE kind = ? AND address = ?");
        stmt.Bind(1, std::string_view(kind)).Bind(2, address);
        if (stmt.Step())
            tokens = std::min<double>(allowance.burst,
                                      stmt.Real(0) + static_cast<double>(now - stmt.Int(1)) /
                                                         static_cast<double>(interval));
    }
    // A refusal writes nothing, so refill continues from the stored tokens and time.
    if (tokens < 1.0)
        return false;
    conn.Prepare("INSERT INTO write_allowances (kind, address, tokens, at) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (kind, address) DO UPDATE SET tokens = excluded.tokens, "
                 "at = excluded.at")
        .Bind(1, std::string_view(kind))
        .Bind(2, address)
        .Bind(3, tokens - 1.0)
        .Bind(4, now)
        .Run();
    return true;
}

// Opens its own write transaction; the Connection overload is for callers already inside one, as
// Statistics is.
bool Services::TakeAllowance(const char* kind, const WriteAllowance& allowance,
                             std::string_view address) {
    if (allowance.burst <= 0)
        return true;
    return db_->Write(
        [&](Connection& conn) { return TakeAllowance(conn, kind, allowance, address); });
}

// Records when a member was last seen from an address, and skips the database while the cached
// time is fresher than the rewrite interval.
void Services::RecordSeen(std::int64_t memberId, std::string_view address) {
    const std::int64_t now = NowMillis();
    std::string key = std::to_string(memberId);
    key += ' ';
    key += address;
    {
        std::lock_guard lock(seenMutex_);
        const auto it = seen_.find(key);
        // The rewrite interval is the smaller of one minute and a tenth of photoLoginWindow: a
        // five-minute window gives 30 s.
        const std::int64_t rewrite =
            std::min(kSeenRewriteMs, Count(options_.guard.photoLoginWindow) / 10);
        if (it != seen_.end() && now - it->second < rewrite)
            return;
        if (seen_.size() >= kSeenCacheLimit)
            seen_.clear();
        // The cache is stamped before the write, and the write runs after seenMutex_ is released,
        // so that lock never waits on the database.
        seen_[key] = now;
    }
    db_->Write([&](Connection& conn) {
        conn.Prepare("INSERT INTO member_logins (member_id, address, at) VALUES (?, ?, ?) "
                     "ON CONFLICT (member_id, address) DO UPDATE SET at = excluded.at")
            .Bind(1, memberId)
            .Bind(2, address)
            .Bind(3, now)
            .Run();
    });
}

// Deletes, in one write transaction, the guard rows that are no longer needed.
void Services::Tidy() {
    const std::int64_t now = NowMillis();
    std::int64_t last = lastTidyMs_.load();
    // Only one caller per kTidyEveryMs wins the compare-exchange and goes on; every other caller
    // returns at once.
    if (now - last < kTidyEveryMs || !lastTidyMs_.compare_exchange_strong(last, now))
        return;
    const GuardOptions& guard = options_.guard;
    const std::int64_t idleCutoff = now - Count(guard.sessionIdle);
    db_->Write([&](Connection& conn) {
        // Rows that name an idle session go before the sessions themselves, in the same order
        // EndSurplusSessions uses.
        conn.Prepare("DELETE FROM pending_transfers WHERE session_id IN "
                     "(SELECT id FROM sessions WHERE last_used <= ?)")
            .Bind(1, idleCutoff)
            .Run();
        conn.Prepare("DELETE FROM rated_games WHERE session_id IN "
                     "(SELECT id FROM sessions WHERE last_used <= ?)")
            .Bind(1, idleCutoff)
            .Run();
        conn.Prepare("DELETE FROM sessions WHERE last_used <= ?").Bind(1, idleCutoff).Run();
        // Presence older than the photo rule looks back, and at least a day, is of no use.
        conn.Prepare("DELETE FROM member_logins WHERE at < ?")
            .Bind(1, now - std::max(Count(guard.photoLoginWindow), kMsPerDay))
            .Run();
        // A day without failures starts a nick's doubling afresh.
        conn.Prepare("DELETE FROM login_failures WHERE last_failure < ? AND locked_until < ?")
            .Bind(1, now - std::max(Count(guard.failureWindow), kMsPerDay))
            .Bind(2, now)
            .Run();
        // A full allowance needs no row.
        std::int64_t longestRefill = 0;
        // burst times interval is how long an empty bucket takes to fill, for example 300 s for
        // burst 5 at 60 s; a row older than the slowest such time reads as full anyway.
        for (const WriteAllowance* a :
             {&guard.worldTopTenEntries, &guard.accounts, &guard.statistics})
            longestRefill = std::max(longestRefill, a->burst * Count(a->interval));
        conn.Prepare("DELETE FROM write_allowances WHERE at < ?")
            .Bind(1, now - longestRefill)
            .Run();
    });
}

// Accepts NICK.jpg only from an address where that member logged in within photoLoginWindow. The
// cheap checks on name and size come first, then the database, then the decoding.
PhotoIntakeResult Services::PhotoIntake(std::string_view name, std::string_view bytes,
                                        std::string_view address) {
    const GuardOptions& guard = options_.guard;
    auto refuse = [&](Refusal reason, const char* why) {
        refusals_.Add(reason);
        return PhotoIntakeResult{reason, why};
    };
    constexpr std::string_view kSuffix = ".jpg";
    // The name needs at least one character before ".jpg"; ".jpg" on its own is refused.
    if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return refuse(Refusal::PhotoName, "the name is not NICK.jpg");
    const std::string nick(name.substr(0, name.size() - kSuffix.size()));
    if (CheckAccountField(nick, afNick) != ftLatin)
        return refuse(Refusal::PhotoName, "the name is not NICK.jpg of a valid nick");
    if (bytes.size() > guard.photoBytes)
        return refuse(Refusal::PhotoSize, "the photo is too large");
    // An address that has no canonical form is never looked up and is refused as not present.
    const auto canonical = CanonicalAddress(address);
    bool present = false;
    if (canonical) {
        Database::Lease conn = db_->Acquire();
        auto stmt = conn->Prepare("SELECT 1 FROM members m JOIN member_logins l ON l.member_id = "
                                  "m.id WHERE m.nick = ? AND l.address = ? AND l.at >= ?");
        stmt.Bind(1, nick).Bind(2, *canonical).Bind(3, NowMillis() - Count(guard.photoLoginWindow));
        present = stmt.Step();
    }
    if (!present)
        return refuse(Refusal::PhotoNoLogin,
                      "the member has not logged in at the club from this address lately");
    // The picture is decoded only for a member who is there: strangers cost no decoding.
    const auto clean = CleanPhoto(bytes);
    if (!clean)
        return refuse(Refusal::PhotoPicture, "the photo is not a 200 x 250 JPEG");

    // Whole or not at all: written beside its place, then renamed over it.
    std::string temporary = (photoDir_ / (nick + ".jpg.part-")).string();
    // The random number and the process id in the temporary name keep concurrent intakes,
    // including ones in other processes, from writing to the same file.
    std::random_device random;
    temporary += std::to_string(random()) + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(clean->data(), static_cast<std::streamsize>(clean->size()));
        out.flush();
        // Write and flush errors both show in the stream state; the partial file is removed before
        // throwing.
        if (!out) {
            std::remove(temporary.c_str());
            throw std::runtime_error("cannot write the photo store");
        }
    }
    std::error_code ec;
    // A rename within one directory replaces the old photo in one step, so readers see either the
    // old file or the new one.
    std::filesystem::rename(temporary, photoDir_ / (nick + ".jpg"), ec);
    if (ec) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write the photo store: " + ec.message());
    }
    return {Refusal::None, "accepted"};
}

} // namespace zentiro
