/*
 * Backs up and restores a server's data folder: the SQLite database, the photo store and the path
 * list. A PostgreSQL database is left to pg_dump and pg_restore, and the commands for them are
 * printed. A backup holds the folder lock shared and copies the database through SQLite's online
 * backup in one step, so it can run beside a live server. A restore first checks the backup copy
 * whole, then takes the lock exclusively and swaps each piece in through a hidden staged name and
 * a rename. Under root, reads act as the folder's owner and restored files are given to that
 * owner.
 */
#include "backup.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace zentiro {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDatabaseFile = "zentiro.db";
constexpr const char* kPgDumpFile = "zentiro.pgdump";

// Must be called right after the failing call, before anything else can change errno.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Best effort: open or fsync failures are ignored. Used on a directory, it makes the names created
// or renamed in it durable.
void SyncPath(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A copy that is on disk before it is named: written to a new file, synced.
void CopySynced(const fs::path& from, const fs::path& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw std::runtime_error(SystemError("cannot read " + from.string()));
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        throw std::runtime_error(SystemError("cannot write " + to.string()));
    }
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        // A read interrupted by a signal is retried; any other read error stops the copy.
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // The inner loop handles short writes; a zero-byte write counts as a failure, so the loop
        // cannot spin.
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = write(out, buffer + put, static_cast<std::size_t>(got - put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            put += n;
        }
        if (!ok)
            break;
    }
    // The message is taken now, while errno still belongs to the failed read or write; the fsync
    // and close calls below could overwrite it.
    const std::string failure = ok ? "" : SystemError("cannot copy " + from.string());
    // Skipped after a failed copy. A failed fsync or close instead reports that the destination
    // cannot be written, with that call's errno.
    if (ok && fsync(out) != 0)
        ok = false;
    close(in);
    if (close(out) != 0)
        ok = false;
    if (!ok)
        throw std::runtime_error(failure.empty() ? SystemError("cannot write " + to.string())
                                                 : failure);
}

// The photo store's files (NICK.jpg), without the intake's hidden temporary files.
int CopyPhotos(const fs::path& from, const fs::path& to) {
    // The destination is created and limited to its owner even when the source folder is missing;
    // the result is then an empty folder and a count of 0.
    fs::create_directories(to);
    fs::permissions(to, fs::perms::owner_all, fs::perm_options::replace);
    int copied = 0;
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        return copied;
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        // Dot-named entries and anything that is not a regular file are left out; any copy failure
        // throws and ends the whole walk.
        if (name.empty() || name.front() == '.' || !entry.is_regular_file())
            continue;
        CopySynced(entry.path(), to / name);
        ++copied;
    }
    SyncPath(to);
    return copied;
}

// While it lives, a root process reads the data folder as the folder's owner, so that what
// SQLite makes beside the database (its shared-memory and log files) stays the server's.
class ActingAsOwner {
public:
    explicit ActingAsOwner(const fs::path& folder) {
        struct stat info {};
        // Nothing changes when the process is not root, when the folder cannot be read, or when
        // the folder itself belongs to root.
        if (geteuid() != 0 || stat(folder.c_str(), &info) != 0 || info.st_uid == 0)
            return;
        // The group is switched first, because once the effective user is no longer root, setegid
        // would be refused. If seteuid fails, the group is put back to root.
        if (setegid(info.st_gid) != 0)
            return;
        if (seteuid(info.st_uid) != 0) {
            [[maybe_unused]] const int back = setegid(0);
            return;
        }
        switched_ = true;
    }
    ~ActingAsOwner() {
        if (switched_) {
            // The user goes back to root first, since only then may the group be changed back.
            [[maybe_unused]] const int user = seteuid(0);
            [[maybe_unused]] const int group = setegid(0);
        }
    }
    ActingAsOwner(const ActingAsOwner&) = delete;
    ActingAsOwner& operator=(const ActingAsOwner&) = delete;

private:
    bool switched_ = false;
};

// What a root process restored belongs to the data folder's owner, as the server runs.
void GiveToOwner(const fs::path& folder, const std::vector<fs::path>& paths) {
    struct stat info {};
    // Same conditions as ActingAsOwner: only a root process changes owners, and only to a non-root
    // owner.
    if (geteuid() != 0 || stat(folder.c_str(), &info) != 0 || info.st_uid == 0)
        return;
    for (const fs::path& path : paths) {
        std::error_code ec;
        if (!fs::exists(path, ec))
            continue;
        // lchown changes a symbolic link itself, not what it points to; directories are walked so
        // that every entry under them changes owner too.
        if (lchown(path.c_str(), info.st_uid, info.st_gid) != 0)
            throw std::runtime_error(SystemError("cannot give " + path.string() + " to the owner"));
        if (fs::is_directory(path, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(path)) {
                if (lchown(entry.path().c_str(), info.st_uid, info.st_gid) != 0)
                    throw std::runtime_error(
                        SystemError("cannot give " + entry.path().string() + " to the owner"));
            }
        }
    }
}

class SqliteFile {
public:
    SqliteFile(const std::string& location, int flags) {
        if (sqlite3_open_v2(location.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("cannot open " + location + ": " + message);
        }
        // Waits up to ten seconds for a locked database before a call returns busy.
        sqlite3_busy_timeout(db_, 10000);
    }
    ~SqliteFile() { sqlite3_close(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    sqlite3* get() const { return db_; }

    void Exec(const char* sql) {
        char* error = nullptr;
        // The error text from sqlite3_exec is preferred and then freed; otherwise the connection's
        // last message is used.
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }
    // The first column of the first row as text; empty when there is none.
    std::string Text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        std::string text;
        // Only one step runs, so any further rows are ignored, and a NULL first column reads as
        // empty. The statement is finalized before any error is thrown.
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto* data = sqlite3_column_text(stmt, 0);
            text = data ? reinterpret_cast<const char*>(data) : "";
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return text;
    }

private:
    sqlite3* db_ = nullptr;
};

// What a database holds, in a line for the operator; throws when it is damaged.
std::string Summary(SqliteFile& db, const fs::path& file, long long& version) {
    // integrity_check answers the single row "ok" for a sound file; otherwise the first reported
    // problem goes into the error.
    const std::string check = db.Text("PRAGMA integrity_check");
    if (check != "ok")
        throw std::runtime_error(file.string() + " is damaged: " + check);
    const std::string versionText = db.Text("PRAGMA user_version");
    // An unset user_version reads as 0. The caller gets the number through the reference, as
    // RestoreData does for its schema check.
    version = versionText.empty() ? 0 : std::stoll(versionText);
    if (db.Text("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'members'").empty())
        throw std::runtime_error(file.string() + " holds no club");
    // Example line: "12 members, 3400 Zarns, schema version 5".
    return db.Text("SELECT COUNT(*) FROM members") + " members, " +
           db.Text("SELECT COALESCE(SUM(balance), 0) FROM members") + " Zarns, schema version " +
           std::to_string(version);
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Inside single quotes a shell takes everything literally, so each quote closes the string,
    // adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool EmptyOrMissing(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return true;
    // An existing file that is not a folder counts as neither empty nor missing, so it is refused
    // as a destination.
    return fs::is_directory(folder, ec) && fs::is_empty(folder, ec);
}

// Status 2 is used when the data folder option is missing, and 1 for every other failure.
int Fail(std::ostream& err, const std::string& message, int status = 1) {
    err << "zentiro-server: " << message << "\n";
    return status;
}

} // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::Take(const fs::path& folder, Mode mode,
                                                     std::string& error) {
    // The folder's own descriptor carries the flock, which is held until the DataFolderLock is
    // destroyed and the descriptor is closed.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot open the data folder " + folder.string());
        return nullptr;
    }
    // LOCK_NB makes a conflict fail at once with EWOULDBLOCK. For a shared request that means a
    // restore holds the lock exclusively; for an exclusive request it means some other user holds
    // it in either mode.
    if (flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK
                    ? (mode == Mode::Shared
                           ? "the data folder " + folder.string() + " is being restored"
                           : "a server or another zentiro-server command is using the data "
                             "folder " +
                                 folder.string() + "; stop it first")
                    : SystemError("cannot lock the data folder " + folder.string());
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    close(fd_);
}

std::string ShellConnectionString(const std::string& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        const std::string message = error ? error : "bad address";
        PQfreemem(error);
        throw std::runtime_error("bad PostgreSQL address: " + message);
    }
    std::string conninfo;
    // PQconninfoParse returns every known option, ending at a null keyword. Options with no value
    // are left out, and so is the password.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val || std::strcmp(o->keyword, "password") == 0)
            continue;
        if (!conninfo.empty())
            conninfo += ' ';
        conninfo += o->keyword;
        conninfo += '=';
        const std::string value = o->val;
        // Quoted only where libpq needs it.
        if (value.find_first_of(" '\\") == std::string::npos) {
            conninfo += value;
            continue;
        }
        conninfo += '\'';
        for (const char c : value) {
            if (c == '\'' || c == '\\')
                conninfo += '\\';
            conninfo += c;
        }
        conninfo += '\'';
    }
    PQconninfoFree(options);
    // The whole string is then quoted for the shell, so it stays one argument of --dbname.
    return ShellQuoted(conninfo);
}

int BackupData(const ServiceOptions& options, const fs::path& destination, std::ostream& out,
               std::ostream& err) {
    const fs::path& data = options.dataDir;
    if (data.empty())
        return Fail(err, "backup needs the data folder (--data DIR or --config FILE)", 2);
    std::error_code ec;
    if (!fs::is_directory(data, ec))
        return Fail(err, "there is no data folder " + data.string());
    // The destination must be new or empty, so no older backup's files are mixed with this one.
    if (!EmptyOrMissing(destination))
        return Fail(err, "the backup folder " + destination.string() +
                             " exists and is not empty; name a new one");
    std::string lockError;
    // Shared mode: a running server also holds the lock shared, so the backup can run beside it,
    // and only a restore in progress stops it.
    const auto lock = DataFolderLock::Take(data, DataFolderLock::Mode::Shared, lockError);
    if (!lock)
        return Fail(err, lockError);
    try {
        const bool postgres = !options.database.empty();
        // Without PostgreSQL, the live database file must exist before anything is created at the
        // destination.
        if (!postgres && !fs::exists(data / kDatabaseFile))
            return Fail(err, "the data folder " + data.string() + " holds no database");
        fs::create_directories(destination);
        fs::permissions(destination, fs::perms::owner_all, fs::perm_options::replace);

        std::string what;
        if (!postgres) {
            const fs::path copy = destination / kDatabaseFile;
            {
                // The copy's connection outlives the live one; it is closed at the end of this
                // block, before the copy is synced.
                SqliteFile target(copy.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                // No journal file beside the copy: it may be written as another user below.
                target.Exec("PRAGMA journal_mode = MEMORY");
                {
                    ActingAsOwner owner(data);
                    SqliteFile live((data / kDatabaseFile).string(), SQLITE_OPEN_READONLY);
                    // One step: the whole copy is one read transaction, a snapshot the running
                    // server's writes do not change.
                    int rc = SQLITE_BUSY;
                    // Up to 50 attempts, 100 milliseconds apart, on top of each connection's
                    // ten-second busy wait; a fresh backup object is started for each attempt.
                    for (int attempt = 0;
                         attempt < 50 && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED); ++attempt) {
                        sqlite3_backup* backup =
                            sqlite3_backup_init(target.get(), "main", live.get(), "main");
                        if (!backup)
                            throw std::runtime_error(sqlite3_errmsg(target.get()));
                        // A count of -1 copies every page in this one call, so SQLITE_DONE means
                        // the copy is complete.
                        rc = sqlite3_backup_step(backup, -1);
                        sqlite3_backup_finish(backup);
                        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                            std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                    if (rc != SQLITE_DONE)
                        throw std::runtime_error("cannot copy the database: " +
                                                 std::string(sqlite3_errstr(rc)));
                }
                // A copy with no log of its own: one file holds everything.
                target.Exec("PRAGMA journal_mode = DELETE");
                long long version = 0;
                // Summary runs on the copy, so a damaged copy, or one without a club, throws here
                // and the backup fails.
                what = "database " + copy.string() + " (" + Summary(target, copy, version) + ")";
            }
            SyncPath(copy);
        }
        // Photos and the path list are copied even for PostgreSQL, where they are all this backup
        // holds.
        const int photos = CopyPhotos(data / "photos", destination / "photos");
        const bool pathList = fs::exists(data / "paths.txt");
        if (pathList)
            CopySynced(data / "paths.txt", destination / "paths.txt");
        // Syncing the destination folder makes the names of everything just written durable.
        SyncPath(destination);
        if (!what.empty())
            out << "backed up " << what << "\n";
        out << "backed up " << photos << " photos" << (pathList ? " and the path list" : "")
            << " to " << destination.string() << "\n";
        if (postgres)
            out << "the club's database is in PostgreSQL, which this backup does not hold; "
                   "back it up with pg_dump:\n  pg_dump --format=custom --file="
                << ShellQuoted((destination / kPgDumpFile).string())
                << " --dbname=" << ShellConnectionString(options.database) << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Files already written stay in the destination after a failure.
        return Fail(err, std::string("backup failed: ") + e.what());
    }
}

int RestoreData(const ServiceOptions& options, const fs::path& source, std::ostream& out,
                std::ostream& err) {
    const fs::path& data = options.dataDir;
    if (data.empty())
        return Fail(err, "restore needs the data folder (--data DIR or --config FILE)", 2);
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return Fail(err, "there is no backup folder " + source.string());
    const bool postgres = !options.database.empty();
    const fs::path backupFile = source / kDatabaseFile;
    if (!postgres && !fs::exists(backupFile))
        return Fail(err, source.string() + " holds no " + kDatabaseFile +
                             ": it is no backup of a club kept in SQLite");
    try {
        std::string what;
        if (!postgres) {
            // Checked whole before anything is replaced.
            SqliteFile copy("file:" + backupFile.string() + "?immutable=1",
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            long long version = 0;
            // The backup is opened with immutable=1, read-only and without locking or side files.
            // Summary then checks it whole, and a schema newer than kSchemaVersion is refused
            // before the data folder is touched.
            what = Summary(copy, backupFile, version);
            if (version > kSchemaVersion)
                return Fail(err, backupFile.string() + " has schema version " +
                                     std::to_string(version) + ", newer than this server's " +
                                     std::to_string(kSchemaVersion) +
                                     "; restore it with a newer zentiro-server");
        }
        // A missing data folder is created owner-only, so that the lock below can open it.
        if (!fs::exists(data)) {
            fs::create_directories(data);
            fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
        }
        std::string lockError;
        // Exclusive mode: this fails while a server, a backup or another command holds the folder
        // in any mode.
        const auto lock = DataFolderLock::Take(data, DataFolderLock::Mode::Exclusive, lockError);
        if (!lock)
            return Fail(err, lockError);

        std::vector<fs::path> restored;
        if (!postgres) {
            const fs::path staged = data / ".zentiro.db.restore";
            // The new database is written in full and synced under a hidden name before the old
            // one is touched.
            CopySynced(backupFile, staged);
            // The old database's log must go first: laid over the new file it would corrupt it.
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                fs::remove(data / (std::string(kDatabaseFile) + suffix));
            // The rename swaps the database in at once: the name holds either the old file or the
            // complete new one.
            fs::rename(staged, data / kDatabaseFile);
            restored.push_back(data / kDatabaseFile);
        }
        const fs::path stagedPhotos = data / ".photos.restore";
        const fs::path oldPhotos = data / ".photos.old";
        // Leftovers of an earlier interrupted restore are cleared first, so CopyPhotos and the
        // renames start from nothing.
        fs::remove_all(stagedPhotos);
        fs::remove_all(oldPhotos);
        // A backup without a photos folder still yields an empty staged folder, so the restored
        // data then holds no photos.
        const int photos = CopyPhotos(source / "photos", stagedPhotos);
        // The old store is moved aside rather than deleted, and it is removed only after the
        // staged one has been renamed into place.
        if (fs::exists(data / "photos"))
            fs::rename(data / "photos", oldPhotos);
        fs::rename(stagedPhotos, data / "photos");
        fs::remove_all(oldPhotos);
        restored.push_back(data / "photos");
        const bool pathList = fs::exists(source / "paths.txt");
        if (pathList) {
            CopySynced(source / "paths.txt", data / ".paths.txt.restore");
            fs::rename(data / ".paths.txt.restore", data / "paths.txt");
            restored.push_back(data / "paths.txt");
        }
        // Runs after every piece is in place, so the copies a root process made end up owned by
        // the folder's owner.
        GiveToOwner(data, restored);
        SyncPath(data);
        out << "restored " << data.string() << " from " << source.string() << ": ";
        if (!postgres)
            out << "the database (" << what << "), ";
        out << photos << " photos" << (pathList ? " and the path list" : "") << "\n";
        if (postgres)
            out << "the club's database is in PostgreSQL, which this restore does not touch; "
                   "restore it with pg_restore (into an empty database, the server stopped):\n"
                   "  pg_restore --no-owner --dbname="
                << ShellConnectionString(options.database) << " "
                << ShellQuoted((source / kPgDumpFile).string()) << "\n";
        else
            out << "a database of an older schema is upgraded when the server starts\n";
        return 0;
    } catch (const std::exception& e) {
        // A failure part way through leaves in place whatever pieces were already swapped in; the
        // lock is released when the function returns.
        return Fail(err, std::string("restore failed: ") + e.what());
    }
}

} // namespace zentiro
