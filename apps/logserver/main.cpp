// tessary-logserver: keeps the game's usage records and shows them (see kUsage and
// docs/logging.md).
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Classes/GameIdentity.h"
#include "apps/logserver/leaderboard.h"
#include "apps/logserver/report.h"
#include "apps/logserver/server.h"
#include "apps/logserver/store.h"
#include "engine/settings_store.h"

using namespace logserver;

namespace {

const char* kUsage =
    "usage: tessary-logserver [serve] [--listen HOST:PORT] [--db FILE|postgresql://...] [--keep-days N] [--web-url URL]\n"
    "       tessary-logserver report [--db FILE|postgresql://...] [--days N]\n"
    "       tessary-logserver list [--db FILE|postgresql://...]\n"
    "       tessary-logserver leaderboard [--db FILE|postgresql://...] [--web-url URL]\n"
    "       tessary-logserver --help | --version\n"
    "  --listen     where to serve (default $TESSARY_LOGSERVER_LISTEN, else 127.0.0.1:8080;\n"
    "               port 0 takes a free one)\n"
    "  --db         the store (default $TESSARY_LOGSERVER_DB, else usage-records.sqlite in the\n"
    "               data folder: $TESSARY_DATA_DIR, $XDG_DATA_HOME/tessary or ~/.local/share/tessary),\n"
    "               or a PostgreSQL address without a password: libpq reads it from ~/.pgpass,\n"
    "               $PGPASSFILE or a service file (postgresql:///?service=NAME)\n"
    "  --keep-days  delete records older than N days, at start and once a day\n"
    "  --days       the report covers the last N days (UTC), today included; default all\n"
    "  --web-url    the game's web page, which the leaderboard's watch links open with\n"
    "               #replay=CODE (default " TESSARY_LOGSERVER_WEB_URL ")\n";

int usageError() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The whole text must be one decimal number: from_chars skips no spaces and takes no leading '+',
// and ptr == end refuses a tail, so "80x" fails. A number outside min to max fails too but has
// already been written to out, so callers may use out only after true.
bool parseInt(const std::string& text, long min, long max, long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= min && out <= max;
}

// The store's default home; the folder is made if missing, as the game makes it.
std::string defaultStore() {
    const std::string dir = GameIdentity::dataDir("");
    std::string partial;
    // mkdir makes one level at a time, so each parent is made in turn: for "/a/b" that is "/a" at
    // i = 2, then "/a/b" at i = 4, the end of the string. i > 0 keeps the leading '/' from giving
    // an empty name. For a folder that already exists mkdir merely fails, so its result is not
    // looked at.
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || (dir[i] == '/' && i > 0)) {
            partial = dir.substr(0, i);
            ::mkdir(partial.c_str(), 0700);
        }
    }
    return dir + "/usage-records.sqlite";
}

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Once at start and then once a day, records older than `keepDays` days are deleted.
class Pruner {
public:
    Pruner(Store& store, int keepDays) : store_(store), keepDays_(keepDays) {
        if (keepDays_ > 0) thread_ = std::thread([this] { loop(); });
    }
    ~Pruner() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // Today and the keepDays - 1 days before it stay.
            const int64_t beforeDay = nowSeconds() / 86400 - (keepDays_ - 1);
            std::string error;
            if (store_.prune(beforeDay, error))
                std::fprintf(stderr, "tessary-logserver: deleted the records from before %s\n", dayText(beforeDay).c_str());
            else
                std::fprintf(stderr, "tessary-logserver: deleting old records failed: %s\n", error.c_str());
            wake_.wait_for(lock, std::chrono::hours(24), [this] { return stopping_; });
        }
    }

    Store& store_;
    const int keepDays_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

int serve(const std::string& host, int port, const std::string& where, int keepDays, const std::string& webUrl) {
    std::string error;
    auto store = openStore(where, OpenMode::CreateIfMissing, error);
    if (!store) {
        std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
        return 1;
    }
    // Signals are taken by one thread that stops the server; the others never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    LogServer server(*store);
    server.setWebUrl(webUrl);
    server.setAccessLog([](const std::string& line) { std::fputs((line + "\n").c_str(), stderr); });
    if (!server.bind(host, port, error)) {
        std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("tessary-logserver: listening on http://%s:%d (store: %s)\n", host.c_str(), server.port(),
                store->describe().c_str());
    std::fflush(stdout);
    Pruner pruner(*store, keepDays);
    std::thread waiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.run();
    // run() also ends when the socket fails: wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::printf("tessary-logserver: stopped; %llu stored, %llu refused, %llu failed\n",
                static_cast<unsigned long long>(server.stored()), static_cast<unsigned long long>(server.refused()),
                static_cast<unsigned long long>(server.failed()));
    return 0;
}

int report(const std::string& where, int days) {
    std::string error;
    auto store = openStore(where, OpenMode::MustExist, error);
    Report r;
    // The order of the two tests matters: buildReport needs a store that opened. Days is 0 when
    // --days was not given, since the option itself takes no value below 1.
    if (!store || !buildReport(*store, days, nowSeconds(), r, error)) {
        std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
        return 1;
    }
    std::fputs(reportText(r).c_str(), stdout);
    return 0;
}

int list(const std::string& where) {
    std::string error;
    auto store = openStore(where, OpenMode::MustExist, error);
    if (!store) {
        std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
        return 1;
    }
    // Records come out grouped by kind. If a later kind cannot be read, the earlier ones have
    // already been printed, so only the exit code tells a full list from a partial one.
    for (RecordKind k : kAllKinds) {
        std::vector<StoredRecord> records;
        if (!store->list(k, records, error)) {
            std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
            return 1;
        }
        for (const auto& r : records) std::printf("%s\n", recordUrl(r.record).c_str());
    }
    return 0;
}

int leaderboard(const std::string& where, const std::string& webUrl) {
    std::string error;
    auto store = openStore(where, OpenMode::MustExist, error);
    std::vector<StoredScore> scores;
    if (!store || !store->bestScores(kLeaderboardSize, scores, error)) {
        std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
        return 1;
    }
    std::fputs(leaderboardText(scores, webUrl).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = "serve";
    if (argc > 1 && (!std::strcmp(argv[1], "serve") || !std::strcmp(argv[1], "report") || !std::strcmp(argv[1], "list") ||
                     !std::strcmp(argv[1], "leaderboard"))) {
        command = argv[1];
        --argc;
        ++argv;
        argv[0] = const_cast<char*>("tessary-logserver");
    }
    const char* envListen = std::getenv("TESSARY_LOGSERVER_LISTEN");
    const char* envDb = std::getenv("TESSARY_LOGSERVER_DB");
    std::string listen = envListen && *envListen ? envListen : "127.0.0.1:8080";
    std::string db = envDb && *envDb ? envDb : "";
    bool dbFromFlag = false;
    std::string webUrl = TESSARY_LOGSERVER_WEB_URL;
    long days = 0, keepDays = 0;
    enum { kListen = 1, kDb, kDays, kKeepDays, kVersion, kWebUrl };
    static const option kOptions[] = {{"listen", required_argument, nullptr, kListen},
                                      {"db", required_argument, nullptr, kDb},
                                      {"days", required_argument, nullptr, kDays},
                                      {"keep-days", required_argument, nullptr, kKeepDays},
                                      {"web-url", required_argument, nullptr, kWebUrl},
                                      {"help", no_argument, nullptr, 'h'},
                                      {"version", no_argument, nullptr, kVersion},
                                      {nullptr, 0, nullptr, 0}};
    int opt;
    while ((opt = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
        switch (opt) {
        case 'h': std::fputs(kUsage, stdout); return 0;
        case kVersion: std::printf("tessary-logserver %s\n", TESSARY_VERSION); return 0;
        case kDb:
            db = optarg;
            dbFromFlag = true;
            if (db.empty()) {
                std::fputs("tessary-logserver: --db needs a file or an address\n", stderr);
                return 2;
            }
            break;
        case kListen:
            if (command != "serve") return usageError();
            listen = optarg;
            break;
        case kDays:
            if (command != "report") return usageError();
            if (!parseInt(optarg, 1, 36600, days)) {
                std::fprintf(stderr, "tessary-logserver: --days takes a number of days from 1, not '%s'\n", optarg);
                return 2;
            }
            break;
        case kKeepDays:
            if (command != "serve") return usageError();
            if (!parseInt(optarg, 1, 36600, keepDays)) {
                std::fprintf(stderr, "tessary-logserver: --keep-days takes a number of days from 1, not '%s'\n", optarg);
                return 2;
            }
            break;
        case kWebUrl:
            if (command != "serve" && command != "leaderboard") return usageError();
            webUrl = optarg;
            // It goes into every watch link of a public page.
            if (!isWebAddress(webUrl)) {
                std::fprintf(stderr, "tessary-logserver: --web-url takes an http:// or https:// address, not '%s'\n", optarg);
                return 2;
            }
            break;
        default: return usageError();
        }
    }
    if (optind < argc) return usageError();
    long port = 0;
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || !parseInt(listen.substr(colon + 1), 0, 65535, port)) {
        std::fprintf(stderr, "tessary-logserver: --listen takes HOST:PORT, not '%s'\n", listen.c_str());
        return 2;
    }
    std::string host = listen.substr(0, colon);
    // [::1]:8080 names an IPv6 address.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // A password in the address would be visible to every user (ps, /proc) and in shell
    // histories and unit files: libpq takes it from its own files instead.
    if (isPostgresAddress(db) && addressHasPassword(db)) {
        std::fprintf(stderr,
                     "tessary-logserver: %s holds a password; put it in ~/.pgpass, $PGPASSFILE or a service file "
                     "instead\n",
                     dbFromFlag ? "--db" : "TESSARY_LOGSERVER_DB");
        return 2;
    }
    if (db.empty()) db = defaultStore();
    if (command == "report") return report(db, static_cast<int>(days));
    if (command == "list") return list(db);
    if (command == "leaderboard") return leaderboard(db, webUrl);
    return serve(host, static_cast<int>(port), db, static_cast<int>(keepDays), webUrl);
}
