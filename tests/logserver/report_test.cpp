// The report's pages over stores whose receive times are far apart (a server clock that
// jumped, a record stored while the clock read the future).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "apps/logserver/report.h"
#include "apps/logserver/server.h"
#include "apps/logserver/store.h"
#include "tests/logserver/scratch_folder.h"

using namespace logserver;

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kNow = 20454 * kDay + 3600;  // 2026-01-01 01:00 UTC

class ReportSpanTest : public ::testing::Test {
protected:
    void SetUp() override { freshStore(); }
    // An empty store in place of the one there was.
    void freshStore() {
        ASSERT_FALSE(folder.empty()) << "no temporary folder";
        store.reset();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        std::string error;
        store = openStore(folder + "/records.sqlite", OpenMode::CreateIfMissing, error);
        ASSERT_TRUE(store) << error;
    }
    void put(RecordKind kind, const std::string& query, int64_t at) {
        Record r;
        std::string reason, error;
        ASSERT_TRUE(parseRecord(kind, query, r, reason)) << reason;
        ASSERT_TRUE(store->insert(r, at, error)) << error;
    }
    void putEveryKind(int64_t at) {
        put(RecordKind::Device, "virtual_device_id=d&system_type=1&frame_width=720&frame_height=1280&idfa=&app_type=22", at);
        put(RecordKind::AdShow, "app_type=22&virtual_device_id=d&version=1&ad_type=1", at);
        put(RecordKind::AdClick, "app_type=22&virtual_device_id=d&version=1&ad_type=2", at);
        put(RecordKind::Die, "virtual_device_id=d&app_type=22&die_score=70&open_time=1&version=1&round_time=9", at);
    }
    checks::ScratchFolder scratch{"report"};
    const std::string folder = scratch.path();
    std::unique_ptr<Store> store;
};

// Spans around the old limit of the charts' day range, with the clock before, inside and past it.
TEST_F(ReportSpanTest, EverySpanOfReceiveTimesIsAnswered) {
    const struct {
        const char* what;
        int64_t otherAt;
    } cases[] = {
        {"one day", kNow},
        {"3,660 days back", kNow - 3660 * kDay},
        {"3,661 days back", kNow - 3661 * kDay},
        {"the first second of 1970", 0},
        {"a record from the future", kNow + 20000 * kDay},
        {"the year 9999", 253402300799},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshStore();
        putEveryKind(kNow);
        putEveryKind(c.otherAt);
        LogServer server(*store, [] { return kNow; });
        for (const char* target : {"/report", "/report?days=7", "/report?days=36600", "/"}) {
            const LogServer::Answer a = server.answer(target);
            EXPECT_EQ(a.status, 200) << target;
            EXPECT_NE(a.body.find("</html>"), std::string::npos) << target;
        }
    }
}

TEST(ReportPage, AWideSpanChartsItsLatestDaysAndSaysSo) {
    Report r;
    r.gamesPerDay = {{0, 3}, {20454, 5}};
    r.scoreCounts = {{70, 8}};
    r.scores = summarize(r.scoreCounts);
    r.ads.push_back(AdDay{20454, {0, 1, 0}, {0, 0, 1}});
    const std::string html = reportHtml(r);
    // The latest day is charted and listed; the day 56 years before is beyond the charts.
    EXPECT_NE(html.find("<td>2026-01-01</td>"), std::string::npos);
    EXPECT_EQ(html.find("<td>1970-01-01</td>"), std::string::npos);
    EXPECT_NE(html.find("not charted"), std::string::npos);
}

}  // namespace

namespace {

// On a phone: the page asks for the device's width, charts scale with it (no fixed size),
// each y axis says what it counts, and the clicks have a chart beside the shows.
TEST(ReportPage, FitsAPhone) {
    Report r;
    r.gamesPerDay = {{20454, 5}, {20455, 2}};
    r.scoreCounts = {{70, 7}};
    r.scores = summarize(r.scoreCounts);
    r.ads.push_back(AdDay{20454, {0, 4, 3}, {0, 2, 1}});
    const std::string html = reportHtml(r);
    EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
    size_t charts = 0;
    for (size_t p = html.find("<svg"); p != std::string::npos; p = html.find("<svg", p + 1)) {
        const std::string tag = html.substr(p, html.find('>', p) - p);
        EXPECT_NE(tag.find("viewBox="), std::string::npos) << tag;
        EXPECT_EQ(tag.find(" width="), std::string::npos) << "a chart of fixed width: " << tag;
        ++charts;
    }
    EXPECT_EQ(charts, 4u);
    for (const char* axis : {">games</text>", ">ads shown</text>", ">ads clicked</text>"})
        EXPECT_NE(html.find(axis), std::string::npos) << axis;
    const size_t clicks = html.find("Ads clicked per day");
    ASSERT_NE(clicks, std::string::npos);
    EXPECT_NE(html.find("<title>01-01: 2 interstitial</title>", clicks), std::string::npos);
    EXPECT_NE(html.find("<title>01-01: 1 rewarded video</title>", clicks), std::string::npos);
}

}  // namespace
