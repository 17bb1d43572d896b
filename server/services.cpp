#include "services.h"

#include "core/account_field_check.h"
#include "request_support.h"

#include <climits>
#include <fstream>
#include <sstream>

namespace zentiro {

namespace {

constexpr std::size_t kSessionCacheLimit = 100000;
constexpr std::uintmax_t kPhotoSizeLimit = 1024 * 1024;

constexpr const char* kDefaultPathList =
    "Zentiro path list (UTF-8). The program looks for fixed keys anywhere in this text;\n"
    "each entry is the key, one separator character, the value and a closing hash sign.\n"
    "The keys and their values are described in the README. This default moves nothing.\n";

} // namespace

namespace {

std::unique_ptr<Database> OpenStore(const ServiceOptions& options) {
    if (!options.database.empty())
        return OpenDatabase(options.database);
    std::filesystem::create_directories(options.dataDir);
    return OpenSqliteDatabase((options.dataDir / "zentiro.db").string());
}

} // namespace

Services::Services(ServiceOptions options)
    : options_(std::move(options)), photoDir_(options_.dataDir / "photos"),
      pathListFile_(options_.dataDir / "paths.txt"), db_(OpenStore(options_)),
      cacheAnswers_(!db_->SharedByProcesses()), hasher_(options_.passwordIterations) {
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
        Database::Lease conn = db_->Acquire();
        auto stmt = conn->Prepare("SELECT s.id, s.member_id, s.created_at, m.nick FROM sessions s "
                                  "JOIN members m ON m.id = s.member_id WHERE s.token_hash = ?");
        stmt.Bind(1, tokenHash);
        if (!stmt.Step())
            return std::nullopt;
        session = {stmt.Int(0), stmt.Int(1), stmt.Int(2), stmt.Text(3)};
    }
    std::unique_lock lock(sessionMutex_);
    if (sessions_.size() >= kSessionCacheLimit)
        sessions_.clear();
    sessions_.emplace(tokenHash, session);
    if (session.createdAt <= cutoff)
        return std::nullopt;
    return session;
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
    const auto newBalance = db_->Write([&](Connection& conn) -> std::optional<std::int64_t> {
        const auto member = FindMember(conn, nick);
        if (!member)
            return std::nullopt;
        conn.Lock(LockSpace::Member, member->id);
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
    Invalidate(balances_);
    return newBalance;
}

} // namespace zentiro
