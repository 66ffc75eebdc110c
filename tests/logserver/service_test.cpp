// What an operator sees: /healthz, and the access log's lines.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "apps/logserver/server.h"
#include "apps/logserver/store.h"

using namespace logserver;

namespace {

// A store whose every call fails, or only its inserts.
class FailingStore : public Store {
public:
    explicit FailingStore(bool readsFail) : readsFail_(readsFail) {}
    bool insert(const Record&, int64_t, std::string& error) override {
        error = "disk full";
        return false;
    }
    bool insertScore(const VerifiedScore&, int64_t, bool&, std::string& error) override {
        error = "disk full";
        return false;
    }
    bool bestScores(int, std::vector<StoredScore>&, std::string& error) override {
        error = "disk I/O error";
        return !readsFail_;
    }
    bool queryInts(const std::string&, const std::vector<int64_t>&, IntRows& rows, std::string& error) override {
        rows = {{0}};
        error = "disk I/O error";
        return !readsFail_;
    }
    bool list(RecordKind, std::vector<StoredRecord>&, std::string&) override { return !readsFail_; }
    bool prune(int64_t, std::string&) override { return false; }
    bool check(std::string& state) override {
        state = readsFail_ ? "failing: disk I/O error" : "ok: a test store";
        return !readsFail_;
    }
    std::string describe() const override { return "a failing store"; }

private:
    bool readsFail_;
};

const std::string kDie =
    "/DieLog.php?virtual_device_id=secret-device&app_type=22&die_score=70&open_time=1&version=1&round_time=9";

TEST(LogserverHealth, AFailingStoreIsReported) {
    FailingStore unreadable(true);
    LogServer down(unreadable);
    const HttpResponse a = down.respond({"GET", "/healthz", {}});
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.body, "failing: disk I/O error\n");

    // Readable, but the last record could not be stored: failing until one is.
    FailingStore unwritable(false);
    LogServer full(unwritable);
    EXPECT_EQ(full.respond({"GET", "/healthz", {}}).status, 200);
    EXPECT_EQ(full.respond({"GET", kDie, {}}).status, 503);
    const HttpResponse b = full.respond({"GET", "/healthz", {}});
    EXPECT_EQ(b.status, 503);
    EXPECT_NE(b.body.find("could not be stored"), std::string::npos) << b.body;
}

TEST(LogserverAccessLog, LinesNameTheKindNeverTheDeviceOrTheQuery) {
    const struct {
        const char* what;
        HttpRequest request;
        int status;
        const char* method;
        const char* path;
    } cases[] = {
        {"a record", {"GET", kDie, {}}, 200, "GET", "/DieLog.php"},
        {"the report", {"GET", "/report?days=7", {}}, 200, "GET", "/report"},
        {"health", {"GET", "/healthz", {}}, 200, "GET", "/healthz"},
        {"an unknown path", {"GET", "/secret-device/x?virtual_device_id=secret-device", {}}, 400, "GET", "other"},
        {"an unknown method", {"SECRET-DEVICE", kDie, {}}, 405, "other", "/DieLog.php"},
        {"a request the front refused", {"", "", {}}, 408, "", "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = LogServer::accessLine(1767225600123456, c.request, c.status, 42);
        EXPECT_EQ(line, std::string("{\"time\":\"2026-01-01T00:00:00.123456Z\",\"method\":\"") + c.method +
                            "\",\"path\":\"" + c.path + "\",\"status\":" + std::to_string(c.status) + ",\"us\":42}");
        EXPECT_EQ(line.find("secret"), std::string::npos);
    }
}

}  // namespace

namespace {

// Pages on other origins: every answer on a record path lets them read it, and a
// preflight is answered without storing anything.
TEST(LogserverCors, RecordPathsAnswerAnyOrigin) {
    class CountingStore : public FailingStore {
    public:
        CountingStore() : FailingStore(false) {}
        bool insert(const Record&, int64_t, std::string&) override { return ++inserts > 0; }
        int inserts = 0;
    } store;
    LogServer server(store);
    const struct {
        const char* what;
        HttpRequest request;
        int status;
        bool anyOrigin;
    } cases[] = {
        {"a record", {"GET", kDie, {}}, 200, true},
        {"a refused record", {"GET", "/DieLog.php?x=1", {}}, 400, true},
        {"a preflight", {"OPTIONS", kDie, {{"Origin", "http://elsewhere"}, {"Access-Control-Request-Method", "GET"}}}, 204, true},
        {"a HEAD", {"HEAD", kDie, {}}, 405, true},
        {"the report", {"GET", "/report", {}}, 200, false},
        {"a preflight of the report", {"OPTIONS", "/report", {}}, 405, false},
        {"an unknown path", {"GET", "/other", {}}, 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpResponse r = server.respond(c.request);
        EXPECT_EQ(r.status, c.status);
        bool anyOrigin = false;
        for (const auto& [name, value] : r.headers) anyOrigin = anyOrigin || (name == "Access-Control-Allow-Origin" && value == "*");
        EXPECT_EQ(anyOrigin, c.anyOrigin);
    }
    EXPECT_EQ(store.inserts, 1) << "only the GET of a record stores it";

    const HttpResponse pre = server.respond(
        {"OPTIONS", kDie, {{"Access-Control-Request-Method", "GET"}, {"Access-Control-Request-Headers", "x-requested-with"}}});
    std::map<std::string, std::string> headers(pre.headers.begin(), pre.headers.end());
    EXPECT_EQ(headers["Access-Control-Allow-Methods"], "GET");
    EXPECT_EQ(headers["Access-Control-Allow-Headers"], "x-requested-with");
    EXPECT_TRUE(pre.body.empty());
    // Asked headers that are not plain names are not echoed back.
    const HttpResponse odd = server.respond({"OPTIONS", kDie, {{"Access-Control-Request-Headers", "a:b"}}});
    for (const auto& [name, value] : odd.headers) EXPECT_NE(name, "Access-Control-Allow-Headers");
}

}  // namespace
