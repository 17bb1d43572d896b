#include "database.h"

namespace zentiro {

Database::Lease Database::Acquire() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(conn));
        }
    }
    return Lease(*this, Connect());
}

void Database::Release(std::unique_ptr<Connection> conn) {
    if (!conn || conn->Broken())
        return;
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(conn));
}

bool IsPostgresLocation(std::string_view location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> OpenDatabase(const std::string& location) {
    return IsPostgresLocation(location) ? OpenPostgresDatabase(location)
                                        : OpenSqliteDatabase(location);
}

} // namespace zentiro
