#pragma once
// Copies of a server's data: a consistent backup while the server runs (SQLite's online
// backup, the photo store and the path list), a restore into a stopped data folder, and the
// folder lock that tells the two apart: every process that uses the folder holds it shared,
// a restore holds it alone.

#include "services.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace zentiro {

class DataFolderLock {
public:
    enum class Mode { Shared, Exclusive };
    // Locks an existing folder without waiting; null when another process holds it the other
    // way (error then says so) or it cannot be opened.
    static std::unique_ptr<DataFolderLock> Take(const std::filesystem::path& folder, Mode mode,
                                                std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

// Both write what they did to out and why they failed to err ("zentiro-server: ..."), and
// return the exit status.
int BackupData(const ServiceOptions& options, const std::filesystem::path& destination,
               std::ostream& out, std::ostream& err);
int RestoreData(const ServiceOptions& options, const std::filesystem::path& source,
                std::ostream& out, std::ostream& err);

// The libpq connection string of a PostgreSQL URI without its password, quoted for a shell;
// for the pg_dump and pg_restore commands the backup prints.
std::string ShellConnectionString(const std::string& uri);

} // namespace zentiro
