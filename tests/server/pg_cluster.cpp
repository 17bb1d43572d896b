/*
 * Supplies PostgreSQL to the server tests. Cluster() settles once per process on a cluster: either
 * a shared one named by ZENTIRO_TEST_PG_CLUSTER, or one started by the services script in a fresh
 * temporary directory. Either way, its uri, port and password are read from files in that
 * directory. A static OwnCluster stops a self-started cluster when the program exits.
 * ScratchDatabase creates a randomly named database on construction and drops it on destruction,
 * and each ClusterExec statement uses a libpq connection of its own.
 */
#include "pg_cluster.h"

#include <libpq-fe.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zentiro::test {

namespace {

// Only the first line is read; a missing file gives an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

// Two random values in lower-case hex, joined. With the "zt_" prefix, the result can be used
// unquoted as a database name.
std::string RandomName() {
    std::random_device random;
    std::ostringstream name;
    name << std::hex << random() << random();
    return name.str();
}

// The uri and port are required, and the password may be empty.
bool LoadCluster(const std::filesystem::path& dir, PgCluster& cluster) {
    cluster.dir = dir.string();
    cluster.uri = ReadFile(dir / "uri");
    const std::string port = ReadFile(dir / "port");
    if (cluster.uri.empty() || port.empty())
        return false;
    cluster.port = std::atoi(port.c_str());
    cluster.socketDir = (dir / "run").string();
    cluster.password = ReadFile(dir / "password");
    return true;
}

// A cluster this program started itself; stopped when the program ends.
struct OwnCluster {
    std::filesystem::path dir;
    // Runs during static destruction, and only when this program started the cluster; the script's
    // output is discarded.
    ~OwnCluster() {
        if (!dir.empty())
            std::system((std::string(ZENTIRO_SOURCE_DIR) + "/scripts/services pg-stop " +
                         dir.string() + " >/dev/null 2>&1")
                            .c_str());
    }
};

} // namespace

bool PostgresInstalled() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb", ec))
            return true;
    }
    return false;
}

// call_once lets concurrent callers share one attempt. A failed attempt is not retried, so every
// later call also gets null.
const PgCluster* Cluster() {
    static std::once_flag once;
    static PgCluster cluster;
    static OwnCluster own;
    static bool ready = false;
    std::call_once(once, [] {
        if (!PostgresInstalled())
            return;
        if (const char* shared = std::getenv("ZENTIRO_TEST_PG_CLUSTER");
            shared && LoadCluster(shared, cluster)) {
            ready = true;
            return;
        }
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("zentiro-test-pg-" + RandomName());
        const std::string command = "ZENTIRO_PG_FAST=1 " + std::string(ZENTIRO_SOURCE_DIR) +
                                    "/scripts/services pg-start " + dir.string() + " >/dev/null";
        const int status = std::system(command.c_str());
        // The directory is recorded even when the start failed, so the stop command still runs at
        // exit.
        own.dir = dir;
        ready = WIFEXITED(status) && WEXITSTATUS(status) == 0 && LoadCluster(dir, cluster);
    });
    return ready ? &cluster : nullptr;
}

void ClusterExec(const PgCluster& cluster, const std::string& sql) {
    PGconn* conn = PQconnectdb(cluster.uri.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("test cluster: " + message);
    }
    PGresult* result = PQexec(conn, sql.c_str());
    // Both a command result and a row result count as success.
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    // The message is copied before PQfinish frees the connection that owns it.
    const std::string message = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("test cluster: " + sql + ": " + message);
}

ScratchDatabase::ScratchDatabase(const PgCluster& cluster)
    : cluster_(cluster), name_("zt_" + RandomName()) {
    // The random hex name needs no quoting in the statement.
    ClusterExec(cluster_, "CREATE DATABASE " + name_);
    // Connects as zentiro over the cluster's socket directory and port, with no password.
    uri_ = "postgresql://zentiro@/" + name_ + "?host=" + cluster_.socketDir +
           "&port=" + std::to_string(cluster_.port);
}

ScratchDatabase::~ScratchDatabase() {
    try {
        // WITH (FORCE) drops the database even if server connections linger. Errors are swallowed
        // because a destructor must not throw.
        ClusterExec(cluster_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // A database left behind goes with the throwaway cluster.
    }
}

} // namespace zentiro::test
