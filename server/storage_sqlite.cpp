// SQLite backend: one file in WAL mode, one writer at a time (BEGIN IMMEDIATE behind a mutex;
// other processes, the admin command, wait on the busy time-out).
#include "database.h"

#include <sqlite3.h>

#include <unordered_map>

namespace zentiro {

namespace {

// Base tables, created with IF NOT EXISTS, so running this over an existing file adds only what is
// missing. sessions has no last_used here; Migrate adds it.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS members (
    id INTEGER PRIMARY KEY,
    nick TEXT NOT NULL UNIQUE,
    nick_folded TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    city TEXT NOT NULL,
    country1 TEXT NOT NULL,
    country2 TEXT NOT NULL,
    sex TEXT NOT NULL,
    email TEXT NOT NULL,
    date_r TEXT NOT NULL,
    r01 TEXT NOT NULL,
    r02 TEXT NOT NULL,
    r03 TEXT NOT NULL,
    balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0),
    r05 INTEGER NOT NULL DEFAULT 0,
    r06 INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS game_records (
    member_id INTEGER NOT NULL REFERENCES members(id),
    prefix TEXT NOT NULL,
    kon INTEGER NOT NULL DEFAULT 0,
    best INTEGER NOT NULL DEFAULT 0,
    rating REAL NOT NULL DEFAULT 0,
    r1 INTEGER NOT NULL DEFAULT 0,
    r2 INTEGER NOT NULL DEFAULT 0,
    last_score INTEGER NOT NULL DEFAULT 0,
    game_open INTEGER NOT NULL DEFAULT 0,
    rated_seq INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (member_id, prefix)
);
CREATE INDEX IF NOT EXISTS game_records_rank ON game_records (prefix, rating DESC, rated_seq);
CREATE TABLE IF NOT EXISTS profiles (
    member_id INTEGER PRIMARY KEY REFERENCES members(id),
    fields TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY,
    token_hash TEXT NOT NULL UNIQUE,
    member_id INTEGER NOT NULL REFERENCES members(id),
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS pending_transfers (
    id INTEGER PRIMARY KEY,
    session_id INTEGER NOT NULL REFERENCES sessions(id),
    recipient_id INTEGER NOT NULL REFERENCES members(id),
    amount INTEGER NOT NULL CHECK (amount > 0),
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS wtt_entries (
    id INTEGER PRIMARY KEY,
    gid INTEGER NOT NULL,
    score INTEGER NOT NULL,
    nick TEXT NOT NULL,
    country TEXT NOT NULL,
    city TEXT NOT NULL,
    sex TEXT NOT NULL,
    version TEXT NOT NULL,
    r9 TEXT NOT NULL,
    r10 TEXT NOT NULL,
    place INTEGER NOT NULL,
    session_id INTEGER,
    rewarded INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS wtt_entries_rank ON wtt_entries (gid, score DESC, id);
CREATE INDEX IF NOT EXISTS wtt_entries_session ON wtt_entries (session_id) WHERE session_id IS NOT NULL;
-- Entries per score, so that an entry's place is a sum over distinct scores, not a scan.
CREATE TABLE IF NOT EXISTS wtt_score_counts (
    gid INTEGER NOT NULL,
    score INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    PRIMARY KEY (gid, score)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS statistics (
    gid INTEGER PRIMARY KEY,
    starts INTEGER NOT NULL DEFAULT 0,
    uniques INTEGER NOT NULL DEFAULT 0,
    likes INTEGER NOT NULL DEFAULT 0,
    last_like TEXT NOT NULL DEFAULT '',
    last_like_date TEXT NOT NULL DEFAULT '#',
    x1 INTEGER NOT NULL DEFAULT 0, x2 INTEGER NOT NULL DEFAULT 0, x3 INTEGER NOT NULL DEFAULT 0,
    x4 INTEGER NOT NULL DEFAULT 0, x5 INTEGER NOT NULL DEFAULT 0, x6 INTEGER NOT NULL DEFAULT 0,
    x7 INTEGER NOT NULL DEFAULT 0, x8 INTEGER NOT NULL DEFAULT 0, x9 INTEGER NOT NULL DEFAULT 0,
    x10 INTEGER NOT NULL DEFAULT 0, x11 INTEGER NOT NULL DEFAULT 0, x12 INTEGER NOT NULL DEFAULT 0,
    games INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS zarns_ledger (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    from_id INTEGER,
    to_id INTEGER,
    amount INTEGER NOT NULL,
    at INTEGER NOT NULL
);
)sql";

// Version 2: what the server keeps to face a public network. Times in milliseconds.
constexpr const char* kSchemaGuard = R"sql(
CREATE INDEX IF NOT EXISTS sessions_member ON sessions (member_id);
-- A rated game started in a session, then ended in it, its World Top Ten entry and its prize.
CREATE TABLE IF NOT EXISTS rated_games (
    id INTEGER PRIMARY KEY,
    session_id INTEGER NOT NULL,
    member_id INTEGER NOT NULL REFERENCES members(id),
    prefix TEXT NOT NULL,
    started_at INTEGER NOT NULL,
    ended_at INTEGER,
    score INTEGER,
    entry_id INTEGER,
    paid INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS rated_games_session ON rated_games (session_id);
CREATE INDEX IF NOT EXISTS rated_games_member ON rated_games (member_id, prefix);
-- When a member last proved who they are from an address.
CREATE TABLE IF NOT EXISTS member_logins (
    member_id INTEGER NOT NULL REFERENCES members(id),
    address TEXT NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (member_id, address)
) WITHOUT ROWID;
-- Failed logins of a nick from an address; the nick '' counts the whole address.
CREATE TABLE IF NOT EXISTS login_failures (
    address TEXT NOT NULL,
    nick TEXT NOT NULL,
    failures INTEGER NOT NULL,
    window_start INTEGER NOT NULL,
    locked_until INTEGER NOT NULL,
    lockouts INTEGER NOT NULL,
    last_failure INTEGER NOT NULL,
    PRIMARY KEY (address, nick)
) WITHOUT ROWID;
-- What is left of an address's allowance of anonymous writes of a kind.
CREATE TABLE IF NOT EXISTS write_allowances (
    kind TEXT NOT NULL,
    address TEXT NOT NULL,
    tokens REAL NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (kind, address)
) WITHOUT ROWID;
)sql";

// SQLITE_OK, SQLITE_DONE and SQLITE_ROW all count as success. Any other code throws with the
// connection's message, or with a generic one when there is no handle.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "error"));
}

// Owns one prepared statement and finalizes it on destruction. Instances live in a connection's
// cache and are reused by later Prepare calls with the same SQL.
class SqliteStatement final : public StatementImpl {
public:
    explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void BindInt(int index, std::int64_t value) override {
        Check(sqlite3_bind_int64(stmt_, index, value), sqlite3_db_handle(stmt_), "bind");
    }
    void BindReal(int index, double value) override {
        Check(sqlite3_bind_double(stmt_, index, value), sqlite3_db_handle(stmt_), "bind");
    }
    void BindText(int index, std::string_view bytes) override {
        // An empty view may have no data at all, which SQLite would take for NULL.
        Check(sqlite3_bind_text(stmt_, index, bytes.data() ? bytes.data() : "",
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
              sqlite3_db_handle(stmt_), "bind");
    }
    // SQLITE_DONE gives false. Any error throws, including busy once the time-out has passed.
    bool Step() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        Check(rc, sqlite3_db_handle(stmt_), "step");
        return false;
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double Real(int column) const override { return sqlite3_column_double(stmt_, column); }
    // Read as a blob so the bytes come back as stored. The size is taken after the pointer, as
    // SQLite requires, and NULL yields an empty string.
    std::string Text(int column) const override {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        const int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }
    bool IsNull(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }
    // The bindings are cleared as well, so a reused statement never carries values from its last
    // use.
    void Reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_;
};

// One SQLite handle opened without SQLite's own mutex, so no two threads may use a connection at
// once; it caches its prepared statements.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open";
            sqlite3_close(db_);
            throw DatabaseError("cannot open the database " + path + ": " + message);
        }
        // Waits up to five seconds on a lock held by another connection or process before a step
        // fails with busy.
        sqlite3_busy_timeout(db_, 5000);
        // SQLite leaves foreign keys off by default and sets them per connection, so every
        // connection turns them on here.
        Exec("PRAGMA foreign_keys = ON");
        Exec("PRAGMA synchronous = NORMAL");
    }
    ~SqliteConnection() override {
        // The statements are finalized before the close, since sqlite3_close will not close a
        // handle that still has live statements.
        statements_.clear();
        sqlite3_close(db_);
    }

    void Exec(const char* sql) override {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            const std::string message = error ? error : "exec failed";
            sqlite3_free(error);
            throw DatabaseError(message);
        }
    }
    // The lock key is ignored, because every write already holds the whole file from BEGIN
    // IMMEDIATE.
    void Lock(LockSpace, std::int64_t) override {} // BEGIN IMMEDIATE holds the whole file

protected:
    // Statements are cached by the SQL pointer, not its text. A string literal is therefore
    // prepared once per connection, while equal text at another address is prepared again.
    StatementImpl* PrepareImpl(const char* sql) override {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            sqlite3_stmt* stmt = nullptr;
            // SQLITE_PREPARE_PERSISTENT marks the statement as long-lived, which fits the cache.
            Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), db_,
                  "prepare");
            it = statements_.emplace(sql, std::make_unique<SqliteStatement>(stmt)).first;
        }
        return it->second.get();
    }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> statements_;
};

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}

    // Brings the file up to kSchemaVersion, and refuses a file written by a newer server.
    void Migrate() {
        Lease conn = Acquire();
        // The version check and the schema are one transaction: a newer file stays untouched.
        conn->Exec("BEGIN IMMEDIATE");
        try {
            std::int64_t version = 0;
            {
                auto stmt = conn->Prepare("PRAGMA user_version");
                if (stmt.Step())
                    version = stmt.Int(0);
            }
            if (version > kSchemaVersion)
                throw DatabaseError("the database " + path_ + " has schema version " +
                                    std::to_string(version) + ", newer than this server's " +
                                    std::to_string(kSchemaVersion) +
                                    "; run a newer zentiro-server");
            // Version 0 is a new file or one written before versions were kept: the schema
            // statements create only what is missing.
            if (version < kSchemaVersion) {
                conn->Exec(kSchema);
                // Files from before the guard schema lack sessions.last_used; existing sessions
                // get created_at times 1000 as their last use.
                if (!HasColumn(*conn, "sessions", "last_used")) {
                    conn->Exec("ALTER TABLE sessions ADD COLUMN last_used INTEGER NOT NULL "
                               "DEFAULT 0");
                    conn->Exec("UPDATE sessions SET last_used = created_at * 1000");
                }
                conn->Exec(kSchemaGuard);
                conn->Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
            }
            conn->Exec("COMMIT");
        } catch (...) {
            // A failing ROLLBACK is swallowed, so the original error is the one that propagates.
            try {
                conn->Exec("ROLLBACK");
            } catch (const DatabaseError&) {
            }
            throw;
        }
        // Switched after the commit, because SQLite cannot change to WAL inside a transaction; the
        // mode then stays with the file.
        conn->Exec("PRAGMA journal_mode = WAL");
    }

    bool SharedByProcesses() const override { return false; }
    std::string Describe() const override { return path_; }

    static bool HasColumn(Connection& conn, const char* table, std::string_view column) {
        auto stmt = conn.Prepare("SELECT name FROM pragma_table_info(?)");
        stmt.Bind(1, std::string_view(table));
        while (stmt.Step()) {
            if (stmt.Text(0) == column)
                return true;
        }
        return false;
    }

protected:
    std::unique_ptr<Connection> Connect() override {
        return std::make_unique<SqliteConnection>(path_);
    }

    // writeMutex_ lets only one thread of this process write at a time. BEGIN IMMEDIATE then takes
    // the file's write lock before fn runs, so other processes wait on the busy time-out instead
    // of failing midway. An exception from fn rolls the transaction back and is rethrown.
    void RunWrite(const std::function<void(Connection&)>& fn) override {
        std::lock_guard lock(writeMutex_);
        Lease conn = Acquire();
        conn->Exec("BEGIN IMMEDIATE");
        try {
            fn(*conn);
            conn->Exec("COMMIT");
        } catch (...) {
            try {
                conn->Exec("ROLLBACK");
            } catch (const DatabaseError&) {
            }
            throw;
        }
    }

private:
    std::string path_;
    std::mutex writeMutex_;
};

} // namespace

// Migration runs before the database is handed out, so a caller gets either the current schema or
// an exception.
std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path) {
    auto db = std::make_unique<SqliteDatabase>(path);
    db->Migrate();
    return db;
}

} // namespace zentiro
