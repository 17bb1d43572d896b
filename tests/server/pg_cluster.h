#pragma once
// The PostgreSQL side of the server tests: the test run's throwaway cluster and a fresh
// database per test in it.

#include <memory>
#include <string>

namespace zentiro::test {

bool PostgresInstalled();

struct PgCluster {
    std::string dir;
    std::string uri; // the cluster's own "zentiro" database over the socket
    std::string socketDir;
    int port = 0;
    std::string password; // of the superuser "zentiro", for TCP logins
};

// The cluster ctest started for the run (ZENTIRO_TEST_PG_CLUSTER), or one this program starts
// on first use and stops when it ends; null when PostgreSQL is missing or would not start.
const PgCluster* Cluster();

// An empty database of its own in the cluster, dropped again at the end of the test.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const PgCluster& cluster);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& Name() const { return name_; }
    // Over the socket, trusted.
    const std::string& Uri() const { return uri_; }

private:
    const PgCluster& cluster_;
    std::string name_;
    std::string uri_;
};

// Runs one statement on the cluster's own database as its superuser; throws on failure.
void ClusterExec(const PgCluster& cluster, const std::string& sql);

} // namespace zentiro::test
