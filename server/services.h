#pragma once
// The reference services behind the HTTP routes: club, World Top Ten, statistics, path list
// and photos. Bodies and answers are byte strings; answers are Windows-1251.

#include "data_generations.h"
#include "database.h"
#include "form.h"
#include "guard.h"
#include "passwords.h"
#include "request_support.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zentiro {

struct ServiceOptions {
    // Photos and the path list; the SQLite file too unless database names another store.
    std::filesystem::path dataDir;
    int passwordIterations = 120000;
    // Empty for SQLite in dataDir, or a postgresql:// URI shared with other server processes.
    std::string database;
    GuardOptions guard;
};

struct Reply {
    std::string body;
    std::string setCookie; // full Set-Cookie value, empty for none
    Refusal refusal = Refusal::None;
};

// What became of an uploaded photo.
struct PhotoIntakeResult {
    Refusal refusal = Refusal::None; // None: accepted into the photo store
    std::string reason;              // for the upload's reply and log, never a secret
};

class Services {
public:
    // Opens the database first (throws DatabaseError, having written nothing, when it cannot be
    // reached or is newer), then creates the data folder, the photo folder and a default path
    // list.
    explicit Services(ServiceOptions options);
    // Stops hearing other processes' changes before anything it keeps goes.
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    const Database& Store() const { return *db_; }
    Database& Store() { return *db_; }

    // Every write that changes what the public pages show reports its kind of data here; so
    // does a notice that another process changed it.
    void Changed(DataDomain domain) { generations_.Bump(domain); }
    const DataGenerations& Generations() const { return generations_; }
    // Whether answers and pages may be kept in memory now: always on a database of this
    // process alone; on one shared by processes only while their change notices reach this
    // one.
    bool KeepsAnswers() const { return !shared_ || following_.load(std::memory_order_acquire); }
    const ServiceOptions& Options() const { return options_; }
    const RefusalCounters& Refusals() const { return refusals_; }

    // address is the client's, as ClientAddress() tells it; per-address limits key on it.
    Reply Club(std::string_view body, std::string_view cookieHeader, std::string_view address = {});
    Reply WorldTopTen(std::string_view body, std::string_view cookieHeader,
                      std::string_view address = {});
    Reply Statistics(std::string_view body, std::string_view address = {});

    // An upload named name (NICK.jpg) from address: into the photo store, re-encoded, when
    // the name, size and picture are right and that member was at the club from that address
    // lately.
    PhotoIntakeResult PhotoIntake(std::string_view name, std::string_view bytes,
                                  std::string_view address);

    // UTF-8 text of the operator's path list file; empty when it is missing.
    std::optional<std::string> PathList() const;
    // Bytes of the member's photo when it is a valid 200 x 250 JPEG.
    std::optional<std::string> Photo(std::string_view nick) const;

    // The operator books a payment; returns the new balance, or nothing for an unknown nick
    // or an amount that is not positive or would overflow.
    std::optional<std::int64_t> AdminCredit(std::string_view nick, std::int64_t amount);
    enum class CreditOutcome { Booked, NotPositive, NoMember, TooLarge };
    // The same, telling why a payment was not booked.
    CreditOutcome AdminCreditChecked(std::string_view nick, std::int64_t amount,
                                     std::int64_t& balance);

    const std::filesystem::path& PhotoFolder() const { return photoDir_; }
    const std::filesystem::path& PathListFile() const { return pathListFile_; }

    static constexpr const char* kSessionCookie = "zsid";

private:
    struct Session {
        std::int64_t id = 0;
        std::int64_t memberId = 0;
        std::int64_t lastUsedMs = 0;
        std::string nick;
    };
    // The outcome of a password check.
    struct Verified {
        std::optional<Member> member; // set when the password was right
        Refusal refusal = Refusal::None;
    };
    struct PhotoCheck {
        std::uintmax_t inode = 0;
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool valid = false;
    };

    // Answers of the hot reads are kept until a write (of this process or, on a shared
    // database, of any) changes what they show. The generation keeps an answer computed
    // before a write from being stored after the write's notice.
    static constexpr std::size_t kAnswerCacheLimit = 10000;

    template <typename Key> struct AnswerCache {
        struct Entry {
            std::string answer;
            std::chrono::steady_clock::time_point at;
        };
        std::shared_mutex mutex;
        std::uint64_t generation = 0;
        std::unordered_map<Key, Entry> answers;
    };

    std::optional<Session> FindSession(std::string_view cookieHeader,
                                       std::string_view address = {});
    // Password check of every request that carries one, with the login throttle in front.
    Verified CheckPassword(std::string_view nick, std::string_view password,
                           std::string_view address);
    void CountFailure(std::string_view nick, std::string_view address);
    // Takes one write of kind from the address's allowance inside a write transaction;
    // false when none is left.
    bool TakeAllowance(Connection& conn, const char* kind, const WriteAllowance& allowance,
                       std::string_view address);
    bool TakeAllowance(const char* kind, const WriteAllowance& allowance, std::string_view address);
    // The member proved who they are from address (the photo upload asks for it).
    void RecordSeen(std::int64_t memberId, std::string_view address);
    // Ends sessions of a member beyond the newest ones allowed, and idle ones.
    void EndSurplusSessions(Connection& conn, std::int64_t memberId);
    // Removes what has expired; runs at most every few minutes.
    void Tidy();
    Reply Refused(Refusal reason, const char* body = "no");
    std::string SessionCookie(const std::string& token) const;

    // Club requests, each recognised by its set of fields.
    Reply Login(const FormFields& f, std::string_view address);
    Reply MemberCount();
    Reply ReadZarns(const FormFields& f, std::string_view cookieHeader, std::string_view address);
    Reply ChangeZarns(const FormFields& f, std::string_view cookieHeader, std::string_view address);
    Reply ReadInfo(const FormFields& f);
    Reply SaveInfo(const FormFields& f, std::string_view address);
    Reply CreateAccount(const FormFields& f, std::string_view address);
    Reply PrefixedRead(const FormFields& f);
    Reply ReadGameRecord(const FormFields& f, std::string_view address);
    Reply SaveGameRecord(const FormFields& f, std::string_view cookieHeader,
                         std::string_view address);
    // maxAge bounds how late a change that sends no notice (the admin command on SQLite)
    // shows; announced changes drop the answer at once.
    template <typename Key, typename Compute>
    std::string
    Cached(AnswerCache<Key>& cache, const Key& key, Compute&& compute,
           std::chrono::steady_clock::duration maxAge = std::chrono::steady_clock::duration::max());
    template <typename Key> void Invalidate(AnswerCache<Key>& cache);
    template <typename Key> void Invalidate(AnswerCache<Key>& cache, const Key& key);
    // A change announced by a write here or a notice from another process (changes.h).
    void Apply(std::string_view change);
    void DropEverything();
    void DropSessionsOf(std::int64_t memberId);
    // The listening connection came up (true) or went down (false).
    void Following(bool following);

    ServiceOptions options_;
    std::filesystem::path photoDir_;
    std::filesystem::path pathListFile_;
    std::unique_ptr<Database> db_;
    // Other processes write the same database: answers are kept only while their notices
    // arrive.
    bool shared_;
    std::atomic<bool> following_{false};
    std::atomic<int> noticeState_{0}; // 0 not yet known, 1 arriving, 2 lost
    PasswordHasher hasher_;

    RefusalCounters refusals_;

    std::shared_mutex sessionMutex_;
    std::unordered_map<std::string, Session> sessions_; // by token hash
    std::uint64_t sessionGeneration_ = 0;               // raised by every drop
    std::mutex seenMutex_;
    std::unordered_map<std::string, std::int64_t> seen_; // member id and address -> ms written
    std::atomic<std::int64_t> lastTidyMs_{0};
    mutable std::mutex photoMutex_;
    mutable std::unordered_map<std::string, PhotoCheck> photoChecks_; // by nick
    AnswerCache<std::string> topTens_;                                // by game prefix
    AnswerCache<std::int64_t> worldTopTens_;                          // by game number
    AnswerCache<std::int64_t> balances_;                              // by member id
    AnswerCache<int> memberCounts_;                                   // one entry
    AnswerCache<std::int64_t> worldTopTenCounts_;                     // by game number
    AnswerCache<std::int64_t> statistics_;                            // by game number
    DataGenerations generations_;
};

// A 200 x 250 JPEG that decodes without damage.
bool ValidJpegPhoto(std::string_view bytes);
// The photo rewritten from its decoded coefficients (the picture unchanged, nothing but the
// image data carried over), or nothing when it is no 200 x 250 JPEG that decodes whole. Stray
// bytes between markers are forgiven: the decoder skips them and they are gone afterwards.
std::optional<std::string> CleanPhoto(std::string_view bytes);

template <typename Key, typename Compute>
inline std::string Services::Cached(AnswerCache<Key>& cache, const Key& key, Compute&& compute,
                                    std::chrono::steady_clock::duration maxAge) {
    if (!KeepsAnswers())
        return compute();
    const auto now = std::chrono::steady_clock::now();
    std::uint64_t generation = 0;
    {
        std::shared_lock lock(cache.mutex);
        const auto it = cache.answers.find(key);
        if (it != cache.answers.end() && now - it->second.at < maxAge)
            return it->second.answer;
        generation = cache.generation;
    }
    std::string answer = compute();
    std::unique_lock lock(cache.mutex);
    if (cache.generation == generation && cache.answers.size() < kAnswerCacheLimit)
        cache.answers.insert_or_assign(key, typename AnswerCache<Key>::Entry{answer, now});
    return answer;
}

template <typename Key> inline void Services::Invalidate(AnswerCache<Key>& cache) {
    std::unique_lock lock(cache.mutex);
    ++cache.generation;
    cache.answers.clear();
}

template <typename Key> inline void Services::Invalidate(AnswerCache<Key>& cache, const Key& key) {
    std::unique_lock lock(cache.mutex);
    ++cache.generation;
    cache.answers.erase(key);
}

} // namespace zentiro
