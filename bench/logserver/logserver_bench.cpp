// The record server measured for real: records sent over HTTP on 127.0.0.1 to a LogServer
// on a real store, while four clients fetch /report over and over, and the /report time
// on a generated store of 3 M records. Prints one JSON line a measure (see bench/table.py).
//   tessary-logserver-bench WORK_FOLDER [RECORDS]   (RECORDS in the generated store, default 3000000)
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apps/logserver/schema.h"
#include "apps/logserver/server.h"
#include "apps/logserver/store.h"
#include "tests/logserver/pg_cluster.h"

using namespace logserver;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kLastDay = 20454;  // 2026-01-01
constexpr int kDays = 365;
constexpr int kDevices = 20000;

// Of 20 records: 2 launches (Device and Game time), 6 game overs, 10 ads shown, 2 clicked.
const RecordKind kMix[20] = {RecordKind::Device, RecordKind::GameTime, RecordKind::Die,     RecordKind::Die,
                             RecordKind::Die,    RecordKind::Die,      RecordKind::Die,     RecordKind::Die,
                             RecordKind::AdShow, RecordKind::AdShow,   RecordKind::AdShow,  RecordKind::AdShow,
                             RecordKind::AdShow, RecordKind::AdShow,   RecordKind::AdShow,  RecordKind::AdShow,
                             RecordKind::AdShow, RecordKind::AdShow,   RecordKind::AdClick, RecordKind::AdClick};

// A record as the game sends it.
std::string recordTarget(RecordKind k, const std::string& device, int64_t i) {
    const std::string n = std::to_string(i);
    switch (k) {
    case RecordKind::Device:
        return "/Device.php?virtual_device_id=" + device + "&system_type=1&frame_width=1080&frame_height=1920&idfa=&app_type=22";
    case RecordKind::GameTime:
        return "/GameTimeLog.php?virtual_device_id=" + device + "&app_type=22&open_time=" + std::to_string(1767225600 + i) +
               "&update_time=1767225600&version=1.0.0";
    case RecordKind::AdShow:
    case RecordKind::AdClick:
        return std::string(k == RecordKind::AdShow ? "/app/AdShow.php" : "/app/AdClick.php") + "?app_type=22&virtual_device_id=" +
               device + "&version=1.0.0&ad_type=" + std::to_string(i % 2 + 1);
    case RecordKind::Die:
        return "/DieLog.php?virtual_device_id=" + device + "&app_type=22&die_score=" + std::to_string(i % 500 * 10) +
               "&open_time=1767225600&version=1.0.0&round_time=61";
    }
    return "/";
}

bool exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "logserver bench: %s: %s\n", sql.c_str(), message ? message : "?");
    sqlite3_free(message);
    return false;
}

int64_t count(Store& store) {
    int64_t total = 0;
    for (RecordKind k : kAllKinds) {
        IntRows rows;
        std::string error;
        if (store.queryInts(std::string("SELECT COUNT(*) FROM ") + formatOf(k).table, {}, rows, error) && !rows.empty())
            total += rows[0][0];
    }
    return total;
}

// A year of records from 20,000 devices, written straight into the record tables as a
// store of the first schema version; opening it then builds the totals (as an upgrade would).
bool generate(const std::string& path, int64_t records) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "BEGIN");
    for (const std::string& sql : migrationSql(1, false)) ok = ok && exec(db, sql);
    sqlite3_stmt* inserts[5] = {};
    for (RecordKind k : kAllKinds)
        ok = ok && sqlite3_prepare_v2(db, insertSql(k).c_str(), -1, &inserts[static_cast<size_t>(k)], nullptr) == SQLITE_OK;
    std::mt19937 random(7);
    const auto pick = [&random](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    for (int64_t i = 0; ok && i < records; ++i) {
        const RecordKind k = kMix[i % 20];
        sqlite3_stmt* s = inserts[static_cast<size_t>(k)];
        const int64_t at = (kLastDay - kDays + 1 + pick(0, kDays - 1)) * kDay + pick(0, 86399);
        const std::string device = "device-" + std::to_string(pick(0, kDevices - 1));
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, at);
        const auto text = [s](int n, const std::string& t) { sqlite3_bind_text(s, n, t.c_str(), -1, SQLITE_TRANSIENT); };
        switch (k) {
        case RecordKind::Device:
            text(2, device), sqlite3_bind_int64(s, 3, 1), sqlite3_bind_double(s, 4, 1080), sqlite3_bind_double(s, 5, 1920);
            text(6, ""), sqlite3_bind_int64(s, 7, 22);
            break;
        case RecordKind::GameTime:
            text(2, device), sqlite3_bind_int64(s, 3, 22), sqlite3_bind_int64(s, 4, at - pick(0, 600));
            sqlite3_bind_int64(s, 5, at), text(6, "1.0.0");
            break;
        case RecordKind::AdShow:
        case RecordKind::AdClick:
            sqlite3_bind_int64(s, 2, 22), text(3, device), text(4, "1.0.0"), sqlite3_bind_int64(s, 5, pick(1, 2));
            break;
        case RecordKind::Die:
            text(2, device), sqlite3_bind_int64(s, 3, 22), sqlite3_bind_int64(s, 4, pick(0, 500) * 10);
            sqlite3_bind_int64(s, 5, at - 300), text(6, "1.0.0"), sqlite3_bind_int64(s, 7, pick(20, 900));
            break;
        }
        ok = sqlite3_step(s) == SQLITE_DONE;
    }
    for (auto* s : inserts) sqlite3_finalize(s);
    ok = ok && exec(db, "PRAGMA user_version = 1") && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Outcome {
    double recordsPerSecond = 0;
    double reportSeconds = 0;  // median beside the records
    int64_t lost = 0;
};

// `senders` connections send records of the game's mix back to back for `seconds` while `pollers` fetch /report.
Outcome underLoad(Store& store, int senders, int pollers, int seconds) {
    LogServer server(store, [] { return kLastDay * kDay + 43200; });
    std::string error;
    Outcome out;
    if (!server.bind("127.0.0.1", 0, error)) return out;
    std::thread serving([&] { server.run(); });
    while (!server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t before = count(store);
    std::atomic<bool> done{false};
    std::atomic<int64_t> answered{0};
    std::vector<std::vector<double>> reportTimes(static_cast<size_t>(pollers));
    std::vector<std::thread> threads;
    for (int p = 0; p < pollers; ++p)
        threads.emplace_back([&, p] {
            httplib::Client c("127.0.0.1", server.port());
            c.set_read_timeout(60, 0);
            while (!done) {
                const auto t0 = Clock::now();
                auto res = c.Get("/report");
                if (res && res->status == 200)
                    reportTimes[static_cast<size_t>(p)].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            }
        });
    const auto start = Clock::now();
    for (int s = 0; s < senders; ++s)
        threads.emplace_back([&, s] {
            httplib::Client c("127.0.0.1", server.port());
            c.set_keep_alive(true);
            c.set_read_timeout(10, 0);
            for (int64_t i = 0; !done; ++i) {
                auto res = c.Get(recordTarget(kMix[i % 20], "bench-" + std::to_string(s * 1000 + i % 1000), i).c_str());
                if (res && res->status == 200) ++answered;
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    done = true;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& t : threads) t.join();
    server.stop();
    serving.join();
    const int64_t stored = count(store) - before;
    std::vector<double> all;
    for (auto& v : reportTimes) all.insert(all.end(), v.begin(), v.end());
    out.recordsPerSecond = static_cast<double>(stored) / elapsed;
    out.reportSeconds = median(all);
    out.lost = answered - stored;
    std::fprintf(stderr, "logserver bench: %lld stored in %.1f s beside %zu reports (median %.3f s), %lld answered but not stored\n",
                 static_cast<long long>(stored), elapsed, all.size(), out.reportSeconds,
                 static_cast<long long>(out.lost));
    return out;
}

void line(const std::string& name, double value, const char* unit, const char* goal, const char* better) {
    std::printf("{\"name\":\"%s\",\"value\":%.6g,\"unit\":\"%s\",\"goal\":%s,\"better\":\"%s\"}\n", name.c_str(), value, unit,
                goal, better);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessary-logserver-bench WORK_FOLDER [RECORDS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int64_t records = argc > 2 ? std::atoll(argv[2]) : 3000000;
    ::mkdir(folder.c_str(), 0700);
    // The generated store is kept for the next run and never written by the load, which
    // runs on a copy.
    const std::string generated = folder + "/records-" + std::to_string(records) + ".sqlite";
    const std::string path = folder + "/work.sqlite";
    std::string error;
    bool fresh = true;
    {
        struct stat st{};
        if (::stat(generated.c_str(), &st) == 0) {
            auto kept = openStore(generated, OpenMode::MustExist, error);
            fresh = !kept || count(*kept) != records;
        }
    }
    if (fresh) {
        const auto t0 = Clock::now();
        if (!generate(generated, records)) return 1;
        const auto t1 = Clock::now();
        if (!openStore(generated, OpenMode::MustExist, error)) {
            std::fprintf(stderr, "logserver bench: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "logserver bench: %lld records generated in %.1f s, totals built in %.1f s\n",
                     static_cast<long long>(records), std::chrono::duration<double>(t1 - t0).count(),
                     std::chrono::duration<double>(Clock::now() - t1).count());
    }
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
    std::filesystem::copy_file(generated, path);
    auto store = openStore(path, OpenMode::MustExist, error);
    if (!store) {
        std::fprintf(stderr, "logserver bench: %s\n", error.c_str());
        return 1;
    }
    const std::string size = records % 1000000 == 0 ? std::to_string(records / 1000000) + " M" : std::to_string(records);
    {
        // Alone: five fetches, the median.
        LogServer server(*store, [] { return kLastDay * kDay + 43200; });
        if (!server.bind("127.0.0.1", 0, error)) return 1;
        std::thread serving([&] { server.run(); });
        while (!server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        httplib::Client c("127.0.0.1", server.port());
        c.set_read_timeout(120, 0);
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            auto res = c.Get("/report");
            if (!res || res->status != 200) return 1;
            times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
        server.stop();
        serving.join();
        line("logserver /report on " + size + " records (SQLite)", median(times), "s", "1", "lower");
    }
    Outcome sqlite = underLoad(*store, 16, 4, 10);
    line("logserver records a second beside 4 clients polling /report (SQLite, " + size + " records)", sqlite.recordsPerSecond,
         "records/s", "1000", "higher");
    line("logserver /report beside the records (SQLite, " + size + " records)", sqlite.reportSeconds, "s", "1", "lower");
    if (sqlite.lost != 0) return 1;

    testing_pg::Cluster cluster;
    // Commits flushed to disk, as on a production server.
    if (!cluster.start(error, true)) {
        std::fprintf(stderr, "logserver bench: no PostgreSQL here: %s\n", error.c_str());
        return 1;
    }
    if (!cluster.createDatabase("bench", error)) return 1;
    auto pg = openStore(cluster.address("bench"), OpenMode::CreateIfMissing, error);
    if (!pg) {
        std::fprintf(stderr, "logserver bench: %s\n", error.c_str());
        return 1;
    }
    Outcome postgres = underLoad(*pg, 16, 4, 10);
    line("logserver records a second beside 4 clients polling /report (PostgreSQL, fsync on)", postgres.recordsPerSecond, "records/s",
         "1000", "higher");
    return postgres.lost == 0 ? 0 : 1;
}
