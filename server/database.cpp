/*
 * Pools backend connections and passes announced changes to the follower. Acquire hands out a
 * Lease whose destructor calls Release, which puts healthy connections back in idle_ and wakes one
 * waiter. Write goes through RunAnnouncing, which collects what the transaction announced and
 * hands it to Committed. Follow stores the follower before StartFollowing, so notices from the
 * backend's own thread find it set.
 */
#include "database.h"

#include <chrono>

namespace zentiro {

Database::Lease Database::Acquire() {
    std::unique_lock lock(poolMutex_);
    // The wait happens only when nothing is idle and the bound is reached; after the timeout a new
    // connection is opened anyway, so the bound can be exceeded.
    if (idle_.empty() && connectionLimit_ > 0 && open_ >= connectionLimit_) {
        // Bounded wait: a caller that already holds a connection must never wait for itself.
        returned_.wait_for(lock, std::chrono::milliseconds(200), [this] { return !idle_.empty(); });
    }
    if (!idle_.empty()) {
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(conn));
    }
    // Counted before unlocking, so concurrent callers see the slot as taken; it is undone below
    // when Connect throws.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, Connect());
    } catch (...) {
        lock.lock();
        --open_;
        throw;
    }
}

void Database::Release(std::unique_ptr<Connection> conn) {
    if (!conn)
        return;
    {
        std::lock_guard lock(poolMutex_);
        // A broken connection frees its slot instead of returning to the pool.
        if (conn->Broken())
            --open_;
        else
            idle_.push_back(std::move(conn));
    }
    returned_.notify_one();
}

void Database::RunAnnouncing(const std::function<void(Connection&)>& fn) {
    std::vector<std::string> changes;
    try {
        RunWrite([&](Connection& conn) {
            // Cleared at the start of each attempt, so a retried transaction reports only the
            // changes of its last run.
            conn.ClearAnnounced();
            fn(conn);
            changes = conn.Announced();
        });
    } catch (...) {
        // A commit whose answer was lost may still have happened; dropping is always safe.
        Committed(changes);
        throw;
    }
    Committed(changes);
}

void Database::Follow(ChangeFollower follower) {
    follower_ = std::move(follower);
    StartFollowing();
}

void Database::Committed(const std::vector<std::string>& changes) {
    if (!follower_.changed)
        return;
    for (const std::string& change : changes)
        follower_.changed(change);
}

bool IsPostgresLocation(std::string_view location) {
    // Case-sensitive prefix tests: rfind starting at position 0 can only match at the start.
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> OpenDatabase(const std::string& location) {
    return IsPostgresLocation(location) ? OpenPostgresDatabase(location)
                                        : OpenSqliteDatabase(location);
}

} // namespace zentiro
