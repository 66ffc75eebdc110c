// A throwaway PostgreSQL server for tests: Debian's initdb and postgres in a temporary
// folder, run as an unprivileged user, listening on a socket in that folder only.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_pg {

class Cluster {
public:
    Cluster() = default;
    ~Cluster();
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    // False with the reason when no server can be started here (no package, no user).
    // durable: flush commits to disk as a production server does (tests need not).
    bool start(std::string& reason, bool durable = false);
    // Whether Debian's PostgreSQL server (initdb and postgres) is installed at all.
    static bool serverInstalled();
    void stop();
    // The address of a database; "postgres" exists from the start.
    std::string address(const std::string& database = "postgres") const;
    // A new empty database, so each test has tables of its own.
    bool createDatabase(const std::string& name, std::string& error);

private:
    std::string folder_;
    pid_t pid_ = -1;
};

}  // namespace testing_pg
