#pragma once
// The reference services behind the HTTP routes: club, World Top Ten, statistics, path list
// and photos. Bodies and answers are byte strings; answers are Windows-1251.

#include "data_generations.h"
#include "database.h"
#include "form.h"
#include "passwords.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zentiro {

struct ServiceOptions {
    // Photos and the path list; the SQLite file too unless database names another store.
    std::filesystem::path dataDir;
    int passwordIterations = 120000;
    // Empty for SQLite in dataDir, or a postgresql:// URI shared with other server processes.
    std::string database;
};

struct Reply {
    std::string body;
    std::string setCookie; // full Set-Cookie value, empty for none
};

class Services {
public:
    // Opens the database first (throws DatabaseError, having written nothing, when it cannot be
    // reached or is newer), then creates the data folder, the photo folder and a default path
    // list.
    explicit Services(ServiceOptions options);

    const Database& Store() const { return *db_; }
    Database& Store() { return *db_; }

    // Every write that changes what the public pages show reports its kind of data here; so
    // may a notice that another process changed it.
    void Changed(DataDomain domain) { generations_.Bump(domain); }
    const DataGenerations& Generations() const { return generations_; }

    Reply Club(std::string_view body, std::string_view cookieHeader);
    Reply WorldTopTen(std::string_view body, std::string_view cookieHeader);
    Reply Statistics(std::string_view body);

    // UTF-8 text of the operator's path list file; empty when it is missing.
    std::optional<std::string> PathList() const;
    // Bytes of the member's photo when it is a valid 200 x 250 JPEG.
    std::optional<std::string> Photo(std::string_view nick) const;

    // The operator books a payment; returns the new balance, or nothing for an unknown nick
    // or an amount that is not positive or would overflow.
    std::optional<std::int64_t> AdminCredit(std::string_view nick, std::int64_t amount);

    const std::filesystem::path& PhotoFolder() const { return photoDir_; }
    const std::filesystem::path& PathListFile() const { return pathListFile_; }

    static constexpr const char* kSessionCookie = "zsid";

private:
    struct Session {
        std::int64_t id;
        std::int64_t memberId;
        std::int64_t createdAt;
        std::string nick;
    };

    // Answers of the hot reads are kept until a write changes what they show. The
    // generation keeps an answer computed before a write from being stored after it.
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

    std::optional<Session> FindSession(std::string_view cookieHeader);

    // Club requests, each recognised by its set of fields.
    Reply Login(const FormFields& f);
    Reply MemberCount();
    Reply ReadZarns(const FormFields& f, std::string_view cookieHeader);
    Reply ChangeZarns(const FormFields& f, std::string_view cookieHeader);
    Reply ReadInfo(const FormFields& f);
    Reply SaveInfo(const FormFields& f);
    Reply CreateAccount(const FormFields& f);
    Reply PrefixedRead(const FormFields& f);
    Reply ReadGameRecord(const FormFields& f);
    Reply SaveGameRecord(const FormFields& f);
    // maxAge bounds how late a change made by another process (the admin command) shows;
    // changes made here invalidate at once.
    template <typename Key, typename Compute>
    std::string
    Cached(AnswerCache<Key>& cache, const Key& key, Compute&& compute,
           std::chrono::steady_clock::duration maxAge = std::chrono::steady_clock::duration::max());
    template <typename Key> void Invalidate(AnswerCache<Key>& cache);

    ServiceOptions options_;
    std::filesystem::path photoDir_;
    std::filesystem::path pathListFile_;
    std::unique_ptr<Database> db_;
    // Answers are kept only when no other process writes the same database.
    bool cacheAnswers_;
    PasswordHasher hasher_;

    std::shared_mutex sessionMutex_;
    std::unordered_map<std::string, Session> sessions_; // by token hash
    AnswerCache<std::string> topTens_;                  // by game prefix
    AnswerCache<std::int64_t> worldTopTens_;            // by game number
    AnswerCache<std::int64_t> balances_;                // by member id
    DataGenerations generations_;
};

bool ValidJpegPhoto(std::string_view bytes);

template <typename Key, typename Compute>
inline std::string Services::Cached(AnswerCache<Key>& cache, const Key& key, Compute&& compute,
                                    std::chrono::steady_clock::duration maxAge) {
    if (!cacheAnswers_)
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

} // namespace zentiro
