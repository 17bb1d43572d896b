#pragma once
// Storage of the services: one interface over two databases. SQLite (a file in the data folder,
// one server process) and PostgreSQL (several server processes on one database). Statements
// are written once with "?" placeholders; connections are pooled and statements prepared once
// per connection.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zentiro {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    // Five-character SQLSTATE of a PostgreSQL error, empty otherwise.
    const std::string& SqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// The schema version this server writes; a database of a higher one is refused at start.
inline constexpr int kSchemaVersion = 2;

// One backend's prepared statement; the handle below resets it after use.
class StatementImpl {
public:
    virtual ~StatementImpl() = default;
    virtual void BindInt(int index, std::int64_t value) = 0;
    virtual void BindReal(int index, double value) = 0;
    virtual void BindText(int index, std::string_view bytes) = 0;
    virtual bool Step() = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    virtual void Reset() = 0;
};

// Borrowed cached statement; resets itself when it goes out of scope.
class Statement {
public:
    explicit Statement(StatementImpl* impl) : impl_(impl) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { impl_->Reset(); }

    Statement& Bind(int index, std::int64_t value) {
        impl_->BindInt(index, value);
        return *this;
    }
    Statement& Bind(int index, double value) {
        impl_->BindReal(index, value);
        return *this;
    }
    // Texts are Windows-1251 bytes, stored and compared byte for byte.
    Statement& Bind(int index, std::string_view bytes) {
        impl_->BindText(index, bytes);
        return *this;
    }
    // True while a row is available.
    bool Step() { return impl_->Step(); }
    void Run() {
        while (Step()) {
        }
    }
    std::int64_t Int(int column) const { return impl_->Int(column); }
    double Real(int column) const { return impl_->Real(column); }
    std::string Text(int column) const { return impl_->Text(column); }
    bool IsNull(int column) const { return impl_->IsNull(column); }

private:
    StatementImpl* impl_;
};

// What a write transaction serialises on. SQLite has one writer at a time anyway; PostgreSQL
// runs writers concurrently, so every read-then-write takes the lock of what it reads first.
enum class LockSpace : std::int64_t {
    Member = 1,
    WorldTopTenGame = 2,
    NewAccount = 3,
    Allowance = 4,    // a client address's write allowance
    LoginFailures = 5 // a client address's failed logins
};

class Connection {
public:
    virtual ~Connection() = default;
    // sql must be a string literal: its address identifies the cached statement.
    Statement Prepare(const char* sql) { return Statement(PrepareImpl(sql)); }
    virtual void Exec(const char* sql) = 0;
    // Held until the transaction ends. Callers take several in ascending order.
    virtual void Lock(LockSpace space, std::int64_t key) = 0;
    // A connection that lost its server is dropped instead of going back to the pool.
    virtual bool Broken() const { return false; }

    // Inside Database::Write: what the transaction changes, as a short word without spaces
    // that names what cached answers depend on it. Once the transaction commits, this process
    // drops those answers at once and every other process on the same data when the
    // database's notice reaches it.
    void Announce(std::string change) { announced_.push_back(std::move(change)); }
    const std::vector<std::string>& Announced() const { return announced_; }
    void ClearAnnounced() { announced_.clear(); }

protected:
    virtual StatementImpl* PrepareImpl(const char* sql) = 0;

private:
    std::vector<std::string> announced_;
};

// Where a process hears of changes to its data: its own writes' at commit, and on a database
// shared by processes the other processes' as their notices arrive.
struct ChangeFollower {
    std::function<void(std::string_view change)> changed;
    // True once notices flow (everything from before may be stale); false when they may be
    // lost, until the next true.
    std::function<void(bool following)> following;
};

class Database {
public:
    virtual ~Database() = default;

    class Lease {
    public:
        Lease(Database& db, std::unique_ptr<Connection> conn) : db_(db), conn_(std::move(conn)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { db_.Release(std::move(conn_)); }
        Connection& operator*() { return *conn_; }
        Connection* operator->() { return conn_.get(); }

    private:
        Database& db_;
        std::unique_ptr<Connection> conn_;
    };

    Lease Acquire();

    // Runs fn in one transaction; rolls back when fn throws. fn may run more than once (a
    // PostgreSQL transaction that lost a deadlock is retried), so it keeps its results in
    // what it returns.
    template <typename Fn> auto Write(Fn&& fn) {
        using Result = decltype(fn(std::declval<Connection&>()));
        if constexpr (std::is_void_v<Result>) {
            RunAnnouncing([&](Connection& conn) { fn(conn); });
        } else {
            std::optional<Result> result;
            RunAnnouncing([&](Connection& conn) { result.emplace(fn(conn)); });
            return std::move(*result);
        }
    }

    // From now on the changes that writes announce go to follower: this process's at once
    // after their commit, and where other processes write the same data, theirs as they
    // arrive (from a thread of its own). Call once, before serving.
    void Follow(ChangeFollower follower);
    // Ends the following; no call reaches the follower afterwards.
    virtual void StopFollowing() {}

    // A transfer of amount (> 0) from the session's member to the member toNick, with the same
    // rules as the statement-by-statement one (recipient exists and is another member, the
    // payer's cover, the recipient's 32-bit limit, the pending confirmation and the ledger),
    // done by the database in one call: true when booked, false when refused. Nothing when
    // this backend has no such call.
    virtual std::optional<bool> TransferInOneStep(std::int64_t sessionId, std::int64_t fromId,
                                                  std::string_view toNick, std::int64_t amount,
                                                  std::int64_t now) {
        (void)sessionId, (void)fromId, (void)toNick, (void)amount, (void)now;
        return std::nullopt;
    }

    // True when other processes write the same data, so no answer may be cached here.
    virtual bool SharedByProcesses() const = 0;
    // Where the data lives, for messages: never a password.
    virtual std::string Describe() const = 0;

protected:
    virtual std::unique_ptr<Connection> Connect() = 0;
    // Runs fn in one transaction, the changes it announced sent to the other processes
    // before the commit.
    virtual void RunWrite(const std::function<void(Connection&)>& fn) = 0;
    // Starts hearing other processes' changes, where there are any.
    virtual void StartFollowing() {}
    // Hands changes that this process wrote (or may have) to the follower.
    void Committed(const std::vector<std::string>& changes);
    const ChangeFollower& Follower() const { return follower_; }
    // Requests beyond this many open connections wait briefly for one to come back: every
    // PostgreSQL connection is a process of the database server, and more of them than cores
    // only adds switching. Zero for no bound.
    void BoundConnections(int limit) { connectionLimit_ = limit; }

private:
    void Release(std::unique_ptr<Connection> conn);
    void RunAnnouncing(const std::function<void(Connection&)>& fn);

    ChangeFollower follower_;

    std::mutex poolMutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;
    int connectionLimit_ = 0;
};

// A postgresql:// or postgres:// URI opens PostgreSQL; anything else is the path of an SQLite
// file. Creates or upgrades the
// schema in one transaction; throws DatabaseError when the database cannot be reached or has
// a newer schema, having written nothing.
std::unique_ptr<Database> OpenDatabase(const std::string& location);
bool IsPostgresLocation(std::string_view location);

std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path);
std::unique_ptr<Database> OpenPostgresDatabase(const std::string& uri);

} // namespace zentiro
