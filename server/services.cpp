/*
 * Builds the service object around one database, creating the data and photo folders and a default
 * path list, and listens for change notices. Each notice reaches Apply, which drops the matching
 * cached answers or sessions and raises the data generations. Following turns keeping answers on
 * and off while notices come and go, dropping everything kept at each switch. Photo reads a
 * member's JPEG straight from the photo folder and keeps its decode verdict per nick.
 * AdminCreditChecked books an operator payment inside a write transaction and announces the
 * balance change, so every process drops the cached balance.
 */
#include "services.h"

#include "changes.h"
#include "core/account_field_check.h"
#include "request_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <iostream>
#include <sstream>

namespace zentiro {

namespace {

// Larger files are refused before any byte is read.
constexpr std::uintmax_t kPhotoSizeLimit = 1024 * 1024;
// When the verdict map reaches this many nicks, it is emptied whole.
constexpr std::size_t kPhotoCheckLimit = 10000;

// Written only when paths.txt does not exist; an existing file is never replaced.
constexpr const char* kDefaultPathList =
    "Zentiro path list (UTF-8). The program looks for fixed keys anywhere in this text;\n"
    "each entry is the key, one separator character, the value and a closing hash sign.\n"
    "The keys and their values are described in the README. This default moves nothing.\n";

} // namespace

namespace {

namespace fs = std::filesystem;

// The data folder and what the server makes in it are its user's alone: the database holds
// the password hashes, the folders hold uploads and the photo store.
void OwnerOnlyFolder(const fs::path& folder) {
    std::error_code ec;
    // An existing folder is only checked and warned about, never changed.
    if (fs::exists(folder, ec)) {
        const auto perms = fs::status(folder, ec).permissions();
        if (!ec && (perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
            std::cerr << "zentiro-server: warning: " << folder.string()
                      << " is open to other users; only the server's user needs it\n";
        return;
    }
    // Throws on failure. Only the last folder gets owner-only rights, not parents created along
    // the way.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

std::unique_ptr<Database> OpenStore(const ServiceOptions& options) {
    if (!options.database.empty())
        return OpenDatabase(options.database);
    // For SQLite the folder must exist before the file is opened.
    OwnerOnlyFolder(options.dataDir);
    const fs::path file = options.dataDir / "zentiro.db";
    auto db = OpenSqliteDatabase(file.string());
    // Made so by the server's file mask; an older file is closed off here.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        const fs::path part = file.string() + suffix;
        if (fs::exists(part, ec))
            fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ec);
    }
    return db;
}

} // namespace

// Members are initialised in declaration order. The paths use options_ after it has been moved
// into, and shared_ reads db_, which is declared before it.
Services::Services(ServiceOptions options)
    : options_(std::move(options)), photoDir_(options_.dataDir / "photos"),
      pathListFile_(options_.dataDir / "paths.txt"), db_(OpenStore(options_)),
      shared_(db_->SharedByProcesses()), hasher_(options_.passwordIterations) {
    OwnerOnlyFolder(options_.dataDir);
    OwnerOnlyFolder(photoDir_);
    if (!std::filesystem::exists(pathListFile_)) {
        std::ofstream out(pathListFile_, std::ios::binary);
        out << kDefaultPathList;
    }
    // The callbacks capture this; the destructor stops following before any member is destroyed.
    db_->Follow({[this](std::string_view change) { Apply(change); },
                 [this](bool following) { Following(following); }});
}

Services::~Services() {
    db_->StopFollowing();
}

void Services::Following(bool following) {
    if (following) {
        // Whatever happened while no notice came is unknown: everything kept goes once.
        DropEverything();
        following_.store(true, std::memory_order_release);
        // A message is printed only when notices return after being lost, not on the first start
        // from state 0.
        if (noticeState_.exchange(1) == 2)
            std::cerr << "zentiro-server: change notices from the database arrive again; "
                         "answers are kept in memory again\n";
        return;
    }
    // following_ goes false before the drop, so Cached stops storing. Answers already being
    // computed are blocked by the raised cache generations.
    following_.store(false, std::memory_order_release);
    DropEverything();
    // The warning is printed once per loss; repeated reports while already lost print nothing.
    if (noticeState_.exchange(2) != 2)
        std::cerr << "zentiro-server: no change notices from the database (connecting again); "
                     "every answer is read from the database until they arrive\n";
}

void Services::DropEverything() {
    // Each Invalidate raises that cache's generation, so an answer computed before the drop is not
    // stored after it.
    Invalidate(topTens_);
    Invalidate(worldTopTens_);
    Invalidate(balances_);
    Invalidate(memberCounts_);
    Invalidate(worldTopTenCounts_);
    Invalidate(statistics_);
    {
        std::unique_lock lock(sessionMutex_);
        ++sessionGeneration_;
        sessions_.clear();
    }
    // Every index from 0 to kDataDomainCount - 1 is cast to a DataDomain and bumped.
    for (std::size_t i = 0; i < kDataDomainCount; ++i)
        generations_.Bump(static_cast<DataDomain>(i));
}

void Services::DropSessionsOf(std::int64_t memberId) {
    std::unique_lock lock(sessionMutex_);
    ++sessionGeneration_;
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second.memberId == memberId; });
}

void Services::Apply(std::string_view change) {
    std::int64_t number = 0;
    // A change word is one kind character, optionally followed by ':' and a key. For "K:12" the
    // key is "12" and number is 12. A key such as "12x" is not numbered.
    const bool keyed = change.size() > 2 && change[1] == ':';
    const std::string_view key = keyed ? change.substr(2) : std::string_view();
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    const bool numbered = keyed && error == std::errc() && end == key.data() + key.size();
    if (change.size() == 1 && change[0] == changes::kMembers) {
        Invalidate(memberCounts_);
        Changed(DataDomain::Members);
    } else if (change.size() == 1 && change[0] == changes::kProfiles) {
        Changed(DataDomain::Profiles);
    } else if (keyed && change[0] == changes::kRatings && ValidPrefix(key)) {
        Invalidate(topTens_, std::string(key));
        Changed(DataDomain::Ratings);
    } else if (numbered && change[0] == changes::kWorldTopTen) {
        Invalidate(worldTopTens_, number);
        Invalidate(worldTopTenCounts_, number);
        Changed(DataDomain::WorldTopTen);
    } else if (numbered && change[0] == changes::kStatistics) {
        Invalidate(statistics_, number);
        Changed(DataDomain::Statistics);
    } else if (numbered && change[0] == changes::kBalance) {
        // A balance change drops only that member's entry and bumps no domain.
        Invalidate(balances_, number);
    } else if (numbered && change[0] == changes::kSessions) {
        DropSessionsOf(number);
    } else {
        // From a newer server, or garbled: nothing kept can be trusted.
        DropEverything();
    }
}

std::optional<std::string> Services::PathList() const {
    std::ifstream in(pathListFile_, std::ios::binary);
    // An unopenable file gives nothing. The text is returned byte for byte, without conversion.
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
    const fs::path file = photoDir_ / (std::string(nick) + ".jpg");
    // Read and judged as opened: a rename over it meanwhile does not mix two photos.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::string data;
    bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::uintmax_t>(info.st_size) <= kPhotoSizeLimit;
    if (read) {
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        // Reads until the buffer is full, retrying on EINTR. End of file or an error stops the
        // loop, and the short count then refuses the photo.
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        read = got == data.size();
    }
    close(fd);
    if (!read)
        return std::nullopt;
    // Decoding is the costly part: its verdict is kept while the file stays the same.
    const PhotoCheck seen{
        static_cast<std::uintmax_t>(info.st_ino), data.size(),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, false};
    {
        std::lock_guard lock(photoMutex_);
        // The lock is not held while decoding, so two callers may decode the same file; the later
        // insert wins.
        const auto it = photoChecks_.find(std::string(nick));
        if (it != photoChecks_.end() && it->second.inode == seen.inode &&
            it->second.size == seen.size && it->second.modified == seen.modified)
            return it->second.valid ? std::optional(std::move(data)) : std::nullopt;
    }
    PhotoCheck checked = seen;
    checked.valid = ValidJpegPhoto(data);
    {
        std::lock_guard lock(photoMutex_);
        if (photoChecks_.size() >= kPhotoCheckLimit)
            photoChecks_.clear();
        photoChecks_.insert_or_assign(std::string(nick), checked);
    }
    if (!checked.valid)
        return std::nullopt;
    return data;
}

// Every reason for refusal becomes the same empty result.
std::optional<std::int64_t> Services::AdminCredit(std::string_view nick, std::int64_t amount) {
    std::int64_t balance = 0;
    if (AdminCreditChecked(nick, amount, balance) != CreditOutcome::Booked)
        return std::nullopt;
    return balance;
}

Services::CreditOutcome Services::AdminCreditChecked(std::string_view nick, std::int64_t amount,
                                                     std::int64_t& newBalance) {
    // Both bounds are checked before any transaction starts.
    if (amount <= 0)
        return CreditOutcome::NotPositive;
    if (amount > INT32_MAX)
        return CreditOutcome::TooLarge;
    const CreditOutcome outcome = db_->Write([&](Connection& conn) {
        const auto member = FindMember(conn, nick);
        if (!member)
            return CreditOutcome::NoMember;
        // The member lock comes before the balance read, so the overflow check below uses the
        // balance that the update adds to.
        conn.Lock(LockSpace::Member, member->id);
        std::int64_t balance = 0;
        {
            auto stmt = conn.Prepare("SELECT balance FROM members WHERE id = ?");
            stmt.Bind(1, member->id);
            // The row exists because FindMember found it in the same transaction.
            stmt.Step();
            balance = stmt.Int(0);
        }
        // For example, a balance of 2147483000 plus 1000 is 2147484000, which is above INT32_MAX,
        // so the payment is refused and nothing is written.
        if (balance + amount > INT32_MAX)
            return CreditOutcome::TooLarge;
        conn.Prepare("UPDATE members SET balance = balance + ? WHERE id = ?")
            .Bind(1, amount)
            .Bind(2, member->id)
            .Run();
        // No source member; the payment comes from outside the club.
        Ledger(conn, "payment", std::nullopt, member->id, amount);
        // The announced word comes back through Apply, in this process and in others, and drops
        // the member's cached balance.
        conn.Announce(changes::Word(changes::kBalance, member->id));
        // The caller's balance is written only when the payment is booked.
        newBalance = balance + amount;
        return CreditOutcome::Booked;
    });
    return outcome;
}

} // namespace zentiro
