// tessary-logserver: keeps the game's usage records and shows them.
//   tessary-logserver [--listen HOST:PORT] [--db FILE|postgresql://...]   serve
//   tessary-logserver report [--db ...] [--days N]                         print the report
//   tessary-logserver list [--db ...]                                      print every record
#include <signal.h>
#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "Classes/GameIdentity.h"
#include "apps/logserver/report.h"
#include "apps/logserver/server.h"
#include "apps/logserver/store.h"
#include "engine/settings_store.h"

using namespace logserver;

namespace {

// Goes to stdout with exit code 0 when asked for by --help, and to stderr with exit code 2 when an
// option is unknown, lacks its value or belongs to another command.
const char* kUsage =
    "usage: tessary-logserver [--listen HOST:PORT] [--db FILE|postgresql://...]\n"
    "       tessary-logserver report [--db FILE|postgresql://...] [--days N]\n"
    "       tessary-logserver list [--db FILE|postgresql://...]\n"
    "  --listen  where to serve (default 127.0.0.1:8080; port 0 takes a free one)\n"
    "  --db      the store: an SQLite file (default usage-records.sqlite in the data folder:\n"
    "            $TESSARY_DATA_DIR, $XDG_DATA_HOME/tessary or ~/.local/share/tessary),\n"
    "            or a PostgreSQL address\n"
    "  --days    the report covers the last N days (UTC), today included; default all\n";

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

int serve(const std::string& host, int port, const std::string& where) {
    std::string error;
    auto store = openStore(where, OpenMode::CreateIfMissing, error);
    if (!store) {
        std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
        return 1;
    }
    // Signals are taken by one thread that stops the server; the others never see them.
    sigset_t stopSignals;
    // Blocked before the server is made and the waiter started, because a new thread inherits its
    // creator's mask. A signal that comes before the waiter runs stays pending until sigwait takes
    // it.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    LogServer server(*store);
    if (!server.bind(host, port, error)) {
        std::fprintf(stderr, "tessary-logserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("tessary-logserver: listening on http://%s:%d (store: %s)\n", host.c_str(), server.port(),
                store->describe().c_str());
    // stdout is fully buffered when it goes to a pipe or a file, and run() below holds this
    // thread: without the flush a script could not read which port was taken for port 0.
    std::fflush(stdout);
    // stop() is called from an ordinary thread, not a signal handler, so it is not limited to
    // async-signal-safe calls. The lambda holds server by reference, so the thread must be joined
    // before server goes out of scope.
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

}  // namespace

int main(int argc, char** argv) {
    std::string command = "serve";
    int first = 1;
    // A command counts only as the first argument; anywhere else the word falls through to the
    // usage error.
    if (argc > 1 && (!std::strcmp(argv[1], "report") || !std::strcmp(argv[1], "list"))) {
        command = argv[1];
        first = 2;
    }
    std::string host = "127.0.0.1", db;
    long port = 8080, days = 0;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--db" && hasValue) {
            db = argv[++i];
            if (db.empty()) {
                std::fputs("tessary-logserver: --db needs a file or an address\n", stderr);
                return 2;
            }
        } else if (arg == "--listen" && hasValue && command == "serve") {
            const std::string value = argv[++i];
            // The last colon splits host from port, so "[::1]:8080" gives host "[::1]" and port
            // 8080. An empty host, as in ":8080", is refused.
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 || !parseInt(value.substr(colon + 1), 0, 65535, port)) {
                std::fprintf(stderr, "tessary-logserver: --listen takes HOST:PORT, not '%s'\n", value.c_str());
                return 2;
            }
            host = value.substr(0, colon);
        } else if (arg == "--days" && hasValue && command == "report") {
            if (!parseInt(argv[++i], 1, 36600, days)) {
                std::fprintf(stderr, "tessary-logserver: --days takes a number of days from 1, not '%s'\n", argv[i]);
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (db.empty()) db = defaultStore();
    if (command == "report") return report(db, static_cast<int>(days));
    if (command == "list") return list(db);
    return serve(host, static_cast<int>(port), db);
}
