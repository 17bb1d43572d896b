#pragma once
// Thin SQLite layer: pooled connections, cached prepared statements, write transactions.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zentiro {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Borrowed cached statement; resets itself when it goes out of scope.
class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view bytes);
    // True while a row is available.
    bool Step();
    void Run(); // steps to completion
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* stmt_;
};

class Connection {
public:
    explicit Connection(const std::string& path);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Statement Prepare(const char* sql);
    void Exec(const char* sql);
    std::int64_t LastInsertId() const;
    int Changes() const;

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

class Database {
public:
    // Creates the file and the schema when missing; WAL mode.
    explicit Database(std::string path);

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

    // Runs fn inside BEGIN IMMEDIATE ... COMMIT; rolls back when fn throws. Writers of this
    // process queue on a mutex; other processes (the admin command) wait on the busy time-out.
    template <typename Fn> auto Write(Fn&& fn) {
        std::lock_guard lock(writeMutex_);
        Lease conn = Acquire();
        conn->Exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(fn(*conn))>) {
                fn(*conn);
                conn->Exec("COMMIT");
            } else {
                auto result = fn(*conn);
                conn->Exec("COMMIT");
                return result;
            }
        } catch (...) {
            conn->Exec("ROLLBACK");
            throw;
        }
    }

private:
    void Release(std::unique_ptr<Connection> conn);

    std::string path_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex writeMutex_;
};

} // namespace zentiro
