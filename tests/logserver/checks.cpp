// The shared test bodies: a store is judged by what the report and the server make of it.
#include "tests/logserver/checks.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <random>
#include <chrono>
#include <map>
#include <thread>

#include "apps/logserver/report.h"
#include "apps/logserver/server.h"
#include "tests/logserver/running_server.h"

using namespace logserver;

namespace checks {

namespace {

// Builds query strings in the form a game client sends and drives a store with them, either
// directly through the parser or over HTTP against a server on a local port. The direct path
// checks report figures worked out by hand; the HTTP paths compare answers with the rows in the
// store. The query builders serve both paths, and a server object runs on its own thread for the
// length of a test body. The row count over the record tables is the common measure of what was
// stored.
constexpr int64_t kDay = 86400;
// Days since the Unix epoch: 20454 * 86400 = 1767225600, the open time used in several queries
// below.
constexpr int64_t kDay0 = 20454;  // 2026-01-01

// Uses EXPECT because gtest's ASSERT macros need a void function; after a failure the caller still
// gets a record, filled only as far as the parser came.
Record parsed(RecordKind kind, const std::string& query) {
    Record r;
    std::string reason;
    EXPECT_TRUE(parseRecord(kind, query, r, reason)) << query << ": " << reason;
    return r;
}

// A failed ASSERT leaves this function only, so the calling test goes on with its next record.
void put(Store& store, int64_t at, RecordKind kind, const std::string& query) {
    std::string error;
    ASSERT_TRUE(store.insert(parsed(kind, query), at, error)) << error;
}

// Key order matters here and in the builders below, as the server must refuse keys out of order.
// Text goes in as given, so callers pass it already percent-encoded.
std::string die(const std::string& device, int score, int seconds) {
    return "virtual_device_id=" + device + "&app_type=22&die_score=" + std::to_string(score) +
           "&open_time=1767225600&version=1.0&round_time=" + std::to_string(seconds);
}

std::string ad(const std::string& device, int type) {
    return "app_type=22&virtual_device_id=" + device + "&version=1.0&ad_type=" + std::to_string(type);
}

std::string device(const std::string& id) {
    return "virtual_device_id=" + id + "&system_type=1&frame_width=1080&frame_height=1920&idfa=&app_type=22";
}

// The update time repeats the open time; tests vary only the open time, which with the device
// tells launches apart.
std::string gameTime(const std::string& id, int64_t open) {
    return "virtual_device_id=" + id + "&app_type=22&open_time=" + std::to_string(open) +
           "&update_time=" + std::to_string(open) + "&version=1.0";
}


}  // namespace

// A query that fails marks the test as failed and adds nothing, so the total may then be too low.
int64_t storedCount(Store& store) {
    int64_t total = 0;
    for (RecordKind k : kAllKinds) {
        IntRows rows;
        std::string error;
        EXPECT_TRUE(store.queryInts(std::string("SELECT COUNT(*) FROM ") + formatOf(k).table, {}, rows, error)) << error;
        if (!rows.empty() && !rows[0].empty()) total += rows[0][0];
    }
    return total;
}

void reportFigures(Store& store) {
    // One hour into day 0, so the offsets of a few seconds stay within that day and adding kDay
    // lands in the next.
    const int64_t t0 = kDay0 * kDay + 3600;
    // Day 0: devices a and b; day 1: c, and a again (not new).
    put(store, t0, RecordKind::Device, device("a"));
    put(store, t0 + 10, RecordKind::Device, device("b"));
    put(store, t0 + kDay, RecordKind::Device, device("c"));
    put(store, t0 + kDay, RecordKind::Device, device("a"));
    // Three launches, one of them reported twice (same device and open time).
    put(store, t0, RecordKind::GameTime, gameTime("a", 100));
    put(store, t0 + 5, RecordKind::GameTime, gameTime("a", 100));
    put(store, t0 + 6, RecordKind::GameTime, gameTime("b", 100));
    put(store, t0 + kDay, RecordKind::GameTime, gameTime("a", 900));
    // Ten games: scores 10..100 over two days, 60 s each.
    for (int i = 1; i <= 10; ++i) put(store, t0 + (i <= 4 ? 0 : kDay), RecordKind::Die, die("a", i * 10, 60));
    // Day 0 gets one show of type 1 and two of type 2; day 1 gets one show and one click of type
    // 1.
    put(store, t0, RecordKind::AdShow, ad("a", 1));
    put(store, t0, RecordKind::AdShow, ad("a", 2));
    put(store, t0, RecordKind::AdShow, ad("b", 2));
    put(store, t0 + kDay, RecordKind::AdShow, ad("c", 1));
    put(store, t0 + kDay, RecordKind::AdClick, ad("c", 1));

    Report r;
    std::string error;
    // A day count of 0 takes in everything stored: both days appear in the figures.
    ASSERT_TRUE(buildReport(store, 0, t0 + kDay, r, error)) << error;
    EXPECT_EQ(r.devices, 3);
    EXPECT_EQ(r.newDevicesPerDay, (std::vector<std::pair<int64_t, int64_t>>{{kDay0, 2}, {kDay0 + 1, 1}}));
    // Four launches went in, but the two from a with open time 100 count as one.
    EXPECT_EQ(r.sessions, 3);
    // 10 games * 60 s.
    EXPECT_EQ(r.playSeconds, 600);
    EXPECT_EQ(r.scores.games, 10);
    EXPECT_DOUBLE_EQ(r.scores.mean, 55.0);
    // Percentiles are scores that occurred, not averages between two: of ten sorted scores the
    // 1st, 5th and 9th are 10, 50 and 90. An averaged median would be 55.
    EXPECT_EQ(r.scores.p10, 10);
    EXPECT_EQ(r.scores.median, 50);
    EXPECT_EQ(r.scores.p90, 90);
    EXPECT_EQ(r.scores.max, 100);
    EXPECT_EQ(r.gamesPerDay, (std::vector<std::pair<int64_t, int64_t>>{{kDay0, 4}, {kDay0 + 1, 6}}));
    ASSERT_EQ(r.ads.size(), 2u);
    EXPECT_EQ(r.ads[0].day, kDay0);
    // Shows and clicks are indexed by the ad type itself.
    EXPECT_EQ(r.ads[0].shows[1], 1);
    EXPECT_EQ(r.ads[0].shows[2], 2);
    EXPECT_EQ(r.ads[1].shows[1], 1);
    EXPECT_EQ(r.ads[1].clicks[1], 1);
    EXPECT_EQ(r.ads[1].clicks[2], 0);

    // The last day only: a is counted as a device but is not new; c is.
    ASSERT_TRUE(buildReport(store, 1, t0 + kDay, r, error)) << error;
    EXPECT_EQ(r.devices, 2);
    EXPECT_EQ(r.newDevicesPerDay, (std::vector<std::pair<int64_t, int64_t>>{{kDay0 + 1, 1}}));
    EXPECT_EQ(r.sessions, 1);
    EXPECT_EQ(r.scores.games, 6);
    // Day 1 holds the scores 50 to 100; the third of the six is 70.
    EXPECT_EQ(r.scores.median, 70);
    ASSERT_EQ(r.ads.size(), 1u);

    const std::string text = reportText(r);
    // Day kDay0 + 1 written as a date.
    EXPECT_NE(text.find("2026-01-02"), std::string::npos) << text;
    EXPECT_NE(text.find("median 70"), std::string::npos) << text;
    const std::string html = reportHtml(r);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

void serverAnswers(Store& store) {
    Running running(store);
    httplib::Client client("127.0.0.1", running.server.port());
    client.set_read_timeout(10, 0);
    const std::string good[] = {
        "/Device.php?" + device("dev%20one"),
        "/GameTimeLog.php?" + gameTime("dev%20one", 1767225600),
        "/app/AdShow.php?" + ad("dev%20one", 1),
        "/app/AdClick.php?" + ad("dev%20one", 1),
        "/DieLog.php?" + die("dev%20one", 1230, 95),
    };
    for (const auto& target : good) {
        auto res = client.Get(target.c_str());
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, 200) << target << ": " << res->body;
    }
    ASSERT_EQ(storedCount(store), 5);
    for (RecordKind k : kAllKinds) {
        std::vector<StoredRecord> records;
        std::string error;
        ASSERT_TRUE(store.list(k, records, error)) << error;
        ASSERT_EQ(records.size(), 1u) << formatOf(k).path;
        // Stored decoded, written back as the client wrote it.
        EXPECT_EQ(recordUrl(records[0].record), good[static_cast<size_t>(k)]);
    }

    const struct {
        const char* what;
        std::string target;
    } malformed[] = {
        {"missing key", "/Device.php?virtual_device_id=d&system_type=1&frame_width=1&frame_height=1&idfa="},
        {"keys out of order", "/app/AdShow.php?virtual_device_id=d&app_type=22&version=1&ad_type=1"},
        {"non-numeric integer", "/DieLog.php?virtual_device_id=d&app_type=22&die_score=x&open_time=1&version=1&round_time=1"},
        {"overlong text", "/app/AdClick.php?" + ad(std::string(129, 'd'), 1)},
        {"unknown path", "/Other.php?" + ad("d", 1)},
        {"path in another case", "/device.php?" + device("d")},
        {"encoded path", "/Device%2Ephp?" + device("d")},
        {"bad percent-encoding", "/app/AdShow.php?" + ad("d%G1", 1)},
        {"integer out of range", "/app/AdShow.php?" + ad("d", 9)},
        {"extra key", "/app/AdShow.php?" + ad("d", 1) + "&more=1"},
        {"no query", "/DieLog.php"},
        {"report with other queries", "/report?x=1"},
    };
    for (const auto& m : malformed) {
        auto res = client.Get(m.target.c_str());
        ASSERT_TRUE(res) << m.what;
        EXPECT_EQ(res->status, 400) << m.what << ": " << res->body;
        // One line of reason.
        EXPECT_FALSE(res->body.empty()) << m.what;
        EXPECT_EQ(res->body.find('\n'), res->body.size() - 1) << m.what << ": " << res->body;
    }
    // A HEAD is answered without storing anything.
    auto head = client.Head(good[0].c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405);
    EXPECT_EQ(storedCount(store), 5) << "a refused request was stored";
    EXPECT_EQ(running.server.stored(), 5u);
    EXPECT_EQ(running.server.refused(), std::size(malformed) + 1);

    auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body.rfind("ok: ", 0), 0u) << health->body;
    EXPECT_EQ(health->body.find('\n'), health->body.size() - 1) << health->body;

    auto page = client.Get("/report?days=30");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page->body.find("<svg"), std::string::npos);
}

namespace {
// The load of load(), its connections taking the servers at `ports` in turn.
LoadOutcome loadOver(const std::vector<int>& ports, Store& store, int rate, int seconds, int connections);
}  // namespace

LoadOutcome load(Store& store, int rate, int seconds, int connections) {
    Running running(store);
    return loadOver({running.server.port()}, store, rate, seconds, connections);
}

LoadOutcome loadSpread(Store& first, Store& second, int rate, int seconds, int connections) {
    Running a(first), b(second);
    LoadOutcome out = loadOver({a.server.port(), b.server.port()}, first, rate, seconds, connections);
    out.storedByServer = {a.server.stored(), b.server.stored()};
    return out;
}

namespace {
LoadOutcome loadOver(const std::vector<int>& ports, Store& store, int rate, int seconds, int connections) {
    const int64_t before = storedCount(store);
    const int64_t cap = static_cast<int64_t>(rate) * seconds;
    std::atomic<int64_t> sent{0}, ok{0}, other{0}, none{0};
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    const std::string targets[] = {
        "/Device.php?" + device("load"), "/GameTimeLog.php?" + gameTime("load", 1767225600),
        "/app/AdShow.php?" + ad("load", 2), "/app/AdClick.php?" + ad("load", 2), "/DieLog.php?" + die("load", 420, 61)};
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[static_cast<size_t>(c) % ports.size()]);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(2, 0);
            client.set_read_timeout(5, 0);
            // Request i of this connection is due at start + (i * connections + c) / rate.
            for (int64_t i = 0;; ++i) {
                const int64_t n = i * connections + c;
                if (n >= cap) break;
                const auto due = start + std::chrono::microseconds(n * 1000000 / rate);
                // Behind schedule or not, the run ends at its deadline.
                if (due >= deadline || std::chrono::steady_clock::now() >= deadline) break;
                std::this_thread::sleep_until(due);
                ++sent;
                auto res = client.Get(targets[n % 5].c_str());
                if (!res) ++none;
                else if (res->status == 200) ++ok;
                else ++other;
            }
        });
    }
    for (auto& t : threads) t.join();
    LoadOutcome out;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.sent = sent;
    out.answered200 = ok;
    out.otherAnswers = other;
    out.noAnswer = none;
    out.stored = storedCount(store) - before;
    return out;
}
}  // namespace

namespace {

bool scanPairs(Store& store, const std::string& sql, int64_t p, std::vector<std::pair<int64_t, int64_t>>& out) {
    IntRows rows;
    std::string error;
    EXPECT_TRUE(store.queryInts(sql, {p}, rows, error)) << error;
    out.clear();
    for (const auto& r : rows) out.emplace_back(r[0], r[1]);
    return true;
}

int64_t scanOne(Store& store, const std::string& sql, int64_t p) {
    IntRows rows;
    std::string error;
    EXPECT_TRUE(store.queryInts(sql, {p}, rows, error)) << error;
    return rows.empty() ? 0 : rows[0][0];
}

// The report counted from every record, as the server did before it kept totals.
Report scanReport(Store& store, int days, int64_t now) {
    Report r;
    r.days = days;
    int64_t since = 0;
    if (days > 0) {
        r.firstDay = now / kDay - (days - 1);
        since = std::max<int64_t>(0, r.firstDay * kDay);
    }
    r.devices = scanOne(store, "SELECT COUNT(DISTINCT virtual_device_id) FROM device_records WHERE received_at >= ?", since);
    scanPairs(store,
              "SELECT day, COUNT(*) FROM (SELECT MIN(received_at) / 86400 AS day FROM device_records "
              "GROUP BY virtual_device_id) AS firsts WHERE day >= ? GROUP BY day ORDER BY day",
              since / kDay, r.newDevicesPerDay);
    r.sessions = scanOne(store,
                         "SELECT COUNT(*) FROM (SELECT DISTINCT virtual_device_id, open_time FROM game_time_records "
                         "WHERE received_at >= ?) AS runs",
                         since);
    r.playSeconds = scanOne(store, "SELECT COALESCE(SUM(round_time), 0) FROM die_records WHERE received_at >= ?", since);
    scanPairs(store,
              "SELECT die_score, COUNT(*) FROM die_records WHERE received_at >= ? GROUP BY die_score ORDER BY die_score",
              since, r.scoreCounts);
    r.scores = summarize(r.scoreCounts);
    scanPairs(store, "SELECT received_at / 86400, COUNT(*) FROM die_records WHERE received_at >= ? GROUP BY 1 ORDER BY 1",
              since, r.gamesPerDay);
    std::map<int64_t, AdDay> ads;
    for (const char* table : {"ad_show_records", "ad_click_records"}) {
        IntRows rows;
        std::string error;
        EXPECT_TRUE(store.queryInts(std::string("SELECT received_at / 86400, ad_type, COUNT(*) FROM ") + table +
                                        " WHERE received_at >= ? GROUP BY 1, 2 ORDER BY 1, 2",
                                    {since}, rows, error))
            << error;
        for (const auto& row : rows) {
            AdDay& d = ads[row[0]];
            d.day = row[0];
            (std::string(table) == "ad_show_records" ? d.shows : d.clicks)[static_cast<size_t>(row[1])] += row[2];
        }
    }
    for (auto& [day, d] : ads) r.ads.push_back(d);
    return r;
}

void expectSameReport(const Report& a, const Report& b, const std::string& what) {
    EXPECT_EQ(a.devices, b.devices) << what;
    EXPECT_EQ(a.newDevicesPerDay, b.newDevicesPerDay) << what;
    EXPECT_EQ(a.sessions, b.sessions) << what;
    EXPECT_EQ(a.playSeconds, b.playSeconds) << what;
    EXPECT_EQ(a.scoreCounts, b.scoreCounts) << what;
    EXPECT_EQ(a.gamesPerDay, b.gamesPerDay) << what;
    ASSERT_EQ(a.ads.size(), b.ads.size()) << what;
    for (size_t i = 0; i < a.ads.size(); ++i) {
        EXPECT_EQ(a.ads[i].day, b.ads[i].day) << what;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.ads[i].shows[k], b.ads[i].shows[k]) << what << " day " << a.ads[i].day;
            EXPECT_EQ(a.ads[i].clicks[k], b.ads[i].clicks[k]) << what << " day " << a.ads[i].day;
        }
    }
}

}  // namespace

void putMixedRecords(Store& store, int count, unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&random](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    for (int i = 0; i < count; ++i) {
        // Forty days, and one in fifty records from a clock twenty years ahead.
        const int64_t at = (pick(0, 49) == 0 ? (kDay0 + 7300) * kDay : kDay0 * kDay) + pick(0, 40) * kDay + pick(0, 86399);
        const std::string dev = "dev" + std::to_string(pick(0, 29));
        put(store, at, RecordKind::Device, device(dev));
        put(store, at, RecordKind::GameTime, gameTime(dev, 1767225600 + pick(0, 20)));
        put(store, at, RecordKind::AdShow, ad(dev, pick(1, 2)));
        put(store, at, RecordKind::AdClick, ad(dev, pick(1, 2)));
        put(store, at, RecordKind::Die, die(dev, pick(0, 40) * 10, pick(0, 300)));
    }
}

void expectTotalsMatchRecords(Store& store) {
    int64_t last = 0;
    IntRows rows;
    std::string error;
    ASSERT_TRUE(store.queryInts("SELECT COALESCE(MAX(received_at), 0) FROM die_records", {}, rows, error)) << error;
    last = rows[0][0];
    for (int64_t now : {last, kDay0 * kDay + 20 * kDay}) {
        for (int days : {0, 1, 7, 30, 36600}) {
            Report fromTotals;
            ASSERT_TRUE(buildReport(store, days, now, fromTotals, error)) << error;
            expectSameReport(fromTotals, scanReport(store, days, now),
                             "days=" + std::to_string(days) + " now=" + std::to_string(now));
        }
    }
}

void pruneKeepsTheRest(Store& store) {
    putMixedRecords(store, 300, 3);
    const int64_t beforeDay = kDay0 + 20;
    const int64_t total = storedCount(store);
    std::string error;
    ASSERT_TRUE(store.prune(beforeDay, error)) << error;
    const int64_t kept = storedCount(store);
    EXPECT_LT(kept, total);
    EXPECT_GT(kept, 0);
    for (RecordKind k : kAllKinds) {
        IntRows rows;
        ASSERT_TRUE(store.queryInts(std::string("SELECT COUNT(*) FROM ") + formatOf(k).table + " WHERE received_at < ?",
                                    {beforeDay * kDay}, rows, error))
            << error;
        EXPECT_EQ(rows[0][0], 0) << formatOf(k).table;
    }
    for (const char* sql : {"SELECT COUNT(*) FROM game_days WHERE day < ?", "SELECT COUNT(*) FROM ad_days WHERE day < ?",
                            "SELECT COUNT(*) FROM device_days WHERE first_day < ?",
                            "SELECT COUNT(*) FROM launches WHERE last_day < ?"}) {
        IntRows rows;
        ASSERT_TRUE(store.queryInts(sql, {beforeDay}, rows, error)) << error;
        EXPECT_EQ(rows[0][0], 0) << sql;
    }
    expectTotalsMatchRecords(store);
    // Records keep being counted after a prune.
    putMixedRecords(store, 20, 4);
    expectTotalsMatchRecords(store);
}

void reportsBesideRecords(Store& store, int pollers) {
    std::atomic<bool> done{false};
    std::atomic<int> reports{0}, badReports{0};
    LoadOutcome outcome;
    {
        Running running(store);
        std::vector<std::thread> threads;
        for (int i = 0; i < pollers; ++i)
            threads.emplace_back([&] {
                httplib::Client client("127.0.0.1", running.server.port());
                client.set_read_timeout(10, 0);
                while (!done) {
                    auto res = client.Get("/report");
                    ++(res && res->status == 200 ? reports : badReports);
                }
            });
        outcome = load(store, 300, 3, 4);
        done = true;
        for (auto& t : threads) t.join();
    }
    std::printf("%d reports fetched beside the records\n", reports.load());
    expectNothingLost(outcome, "records beside reports");
    EXPECT_GT(reports.load(), 0);
    EXPECT_EQ(badReports.load(), 0);
    expectTotalsMatchRecords(store);
}

void expectNothingLost(const LoadOutcome& o, const char* what) {
    std::printf("%s: %lld requests in %.2f s over the connections: %.0f a second; %lld answered 200, %lld stored, "
                "%lld other answers, %lld unanswered\n",
                what, static_cast<long long>(o.sent), o.seconds, static_cast<double>(o.sent) / o.seconds,
                static_cast<long long>(o.answered200), static_cast<long long>(o.stored),
                static_cast<long long>(o.otherAnswers), static_cast<long long>(o.noAnswer));
    // With nothing sent, the two equalities below would hold as 0 == 0.
    EXPECT_GT(o.sent, 0);
    EXPECT_EQ(o.stored, o.answered200) << "records answered 200 but not stored, or stored unanswered";
    EXPECT_EQ(o.answered200, o.sent) << "requests not answered 200";
}

}  // namespace checks
