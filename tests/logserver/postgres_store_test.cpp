// The server on PostgreSQL: one throwaway server for the whole run (started here, as an
// unprivileged user, on a socket in a temporary folder), a database of its own per test.
// Fails when the server package is missing (tools/install-deps.sh installs it: a skip would
// pass the PostgreSQL store untested); exits 77 (skipped) with the reason when the server is
// installed but cannot be started here.
#include <gtest/gtest.h>

#include <cstdio>

#include "apps/logserver/store.h"
#include "tests/logserver/checks.h"
#include "tests/logserver/pg_cluster.h"

using namespace logserver;

namespace {

testing_pg::Cluster* cluster = nullptr;

std::unique_ptr<Store> freshStore(std::string* named = nullptr) {
    static int n = 0;
    const std::string name = "test_" + std::to_string(++n);
    if (named) *named = name;
    std::string error;
    EXPECT_TRUE(cluster->createDatabase(name, error)) << error;
    auto store = openStore(cluster->address(name), OpenMode::CreateIfMissing, error);
    EXPECT_TRUE(store) << error;
    return store;
}

TEST(PostgresStore, ReportFigures) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::reportFigures(*store);
}

TEST(PostgresStore, ServerAnswers) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::serverAnswers(*store);
}

TEST(PostgresStore, SchemaIsMadeOnceAndReused) {
    std::string name;
    auto store = freshStore(&name);
    ASSERT_TRUE(store);
    Record r;
    std::string reason, error;
    ASSERT_TRUE(parseRecord(RecordKind::Die,
                            "virtual_device_id=%E6%B5%8B&app_type=22&die_score=2147483647&open_time=253402300799"
                            "&version=1&round_time=5",
                            r, reason));
    ASSERT_TRUE(store->insert(r, 1767225600, error)) << error;
    // A second server on the same database finds the tables and the record.
    auto again = openStore(cluster->address(name), OpenMode::CreateIfMissing, error);
    ASSERT_TRUE(again) << error;
    std::vector<StoredRecord> records;
    ASSERT_TRUE(again->list(RecordKind::Die, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record.values, r.values);
}

TEST(PostgresStore, AnUnreachableServerIsAClearError) {
    std::string error;
    auto store = openStore("postgresql://tessary@/none?host=/nonexistent-folder&port=1", OpenMode::CreateIfMissing, error);
    EXPECT_FALSE(store);
    EXPECT_NE(error.find("cannot connect to PostgreSQL"), std::string::npos) << error;
}

TEST(PostgresStore, LoadOfAThousandRequestsASecondLosesNothing) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::expectNothingLost(checks::load(*store, 1000, 10, 4), "PostgreSQL load");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!testing_pg::Cluster::serverInstalled()) {
        std::printf("FAIL: no PostgreSQL server for the tests (Debian package postgresql; tools/install-deps.sh installs it)\n");
        return 1;
    }
    testing_pg::Cluster c;
    std::string reason;
    if (!c.start(reason)) {
        std::printf("skipped: no PostgreSQL server for the tests: %s\n", reason.c_str());
        return 77;
    }
    cluster = &c;
    const int status = RUN_ALL_TESTS();
    c.stop();
    return status;
}
