// PostgreSQL refuses to run as root, and CI runs as root: then the server runs as `nobody`,
// which owns the temporary folder. Nothing listens on TCP (listen_addresses is empty).
#include "tests/logserver/pg_cluster.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace testing_pg {

namespace {

// Sets up a throwaway PostgreSQL server for tests and removes it again. Starting finds the
// installed programs, makes a temporary folder, runs initdb there to completion, then launches
// postgres and polls until it accepts connections. Both programs go through the same fork and exec
// helper and write to one log, whose end becomes the failure reason. The process id and folder are
// the state that stopping works from, so they are set as soon as each exists.
constexpr const char* kPort = "5432";  // only names the socket file inside our folder

std::string newestBin(const char* program) {
    glob_t g{};
    std::vector<std::string> found;
    const std::string pattern = std::string("/usr/lib/postgresql/*/bin/") + program;
    if (::glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i) found.emplace_back(g.gl_pathv[i]);
    ::globfree(&g);
    // Versions are numbers: 9.6 < 15, so compare by the number after "postgresql/".
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return std::atof(a.c_str() + 19) < std::atof(b.c_str() + 19);
    });
    // An empty string means the program is not installed; start() turns that into its reason.
    return found.empty() ? "" : found.back();
}

// With drop false the child keeps the caller's ids, and uid and gid are not used.
struct User {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Runs argv as the user, output to the log; returns the child's pid.
pid_t spawn(const std::vector<std::string>& args, const User& user, const std::string& folder, const std::string& log) {
    // The pointers borrow from args, which stays alive in the child until exec replaces it.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string home = "HOME=" + folder;
    // A failed fork gives -1, which also goes back to the caller here.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Opened before the ids are dropped: the descriptor stays writable afterwards, even though the
    // log belongs to the launching user.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    // Groups and gid go first, because after setuid the process may no longer change them.
    if (user.drop && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)) ::_exit(126);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::putenv(const_cast<char*>(home.c_str()));
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Polls every 20 ms. True means the child was reaped and status is filled; false means time ran
// out, and the child may still be running.
bool waitFor(pid_t pid, int seconds, int& status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The last 600 bytes at most; a log that cannot be opened gives an empty text.
std::string tail(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

}  // namespace

Cluster::~Cluster() { stop(); }

bool Cluster::serverInstalled() { return !newestBin("initdb").empty() && !newestBin("postgres").empty(); }

bool Cluster::start(std::string& reason, bool durable) {
    const std::string initdb = newestBin("initdb"), postgres = newestBin("postgres");
    if (initdb.empty() || postgres.empty()) {
        reason = "no PostgreSQL server package (/usr/lib/postgresql/*/bin/postgres); install postgresql";
        return false;
    }
    User user;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("nobody");
        if (!pw) {
            reason = "running as root and there is no user 'nobody' to run PostgreSQL as";
            return false;
        }
        user = {true, pw->pw_uid, pw->pw_gid};
    }
    char pattern[] = "/tmp/tessary-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        reason = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    if (user.drop && ::chown(folder_.c_str(), user.uid, user.gid) != 0) {
        reason = "cannot hand the temporary folder to 'nobody'";
        return false;
    }
    const std::string data = folder_ + "/data", log = folder_ + "/server.log";
    int status = 0;
    const pid_t init = spawn({initdb, "-D", data, "-A", "trust", "-U", "tessary", "-E", "UTF8", "--locale=C", "-N"},
                             user, folder_, log);
    if (init < 0 || !waitFor(init, 120, status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        reason = "initdb failed: " + tail(log);
        return false;
    }
    // fsync off: a test cluster holds nothing worth a disk flush, and commits stay fast on slow disks.
    pid_ = spawn({postgres, "-D", data, "-k", folder_, "-p", kPort, "-c", "listen_addresses=", "-c",
                  durable ? "fsync=on" : "fsync=off", "-c", "max_connections=100"},
                 user, folder_, log);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (PQping(address().c_str()) == PQPING_OK) return true;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            reason = "postgres exited: " + tail(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    reason = "postgres did not answer within 60 s: " + tail(log);
    return false;
}

void Cluster::stop() {
    if (pid_ > 0) {
        // SIGINT is the fast shutdown: sessions are ended, nothing waits for clients.
        ::kill(pid_, SIGINT);
        int status = 0;
        // After 20 s the server is killed, and the blocking wait then reaps it.
        if (!waitFor(pid_, 20, status)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        // Only after the server has gone, as it works in this folder. Clearing both members makes
        // a second stop(), such as the destructor's, do nothing.
        std::filesystem::remove_all(folder_, ec);
        folder_.clear();
    }
}

std::string Cluster::address(const std::string& database) const {
    // The host is given as a parameter because a value starting with a slash means a socket
    // folder. Of use only after start() has set the folder.
    return "postgresql://tessary@/" + database + "?host=" + folder_ + "&port=" + kPort;
}

bool Cluster::createDatabase(const std::string& name, std::string& error) {
    PGconn* conn = PQconnectdb(address().c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        // The name is the test's own; CREATE DATABASE takes no parameters.
        PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) error = PQresultErrorMessage(r);
        PQclear(r);
    } else {
        // PQconnectdb returns an object even when connecting fails; it holds the message and still
        // needs PQfinish.
        error = PQerrorMessage(conn);
    }
    PQfinish(conn);
    return ok;
}

}  // namespace testing_pg
